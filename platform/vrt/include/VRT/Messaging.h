#pragma once
// The family's messaging: named stations that listeners join and senders post
// to. Posted messages wait in the user-interface queue and are delivered on the
// host's thread when the host drains it (ProcessPendingMessages); nothing is
// ever delivered on a thread of the library's own. A message goes to the
// listeners that are on the station when it is delivered, so a listener that
// leaves receives nothing further.
#include <cstdint>
#include <functional>
#include <memory>

#include "qelcore/ImmutableString.h"

namespace VRT {

using MessageID = uint32_t;

/// The message-type id of a (decorated) message class name; senders and
/// listeners hash the same name to agree on a type.
MessageID HashMessageTypeNameToMessageID(const char* typeName);

class Message {
public:
  explicit Message(MessageID type) : mType(type) {}
  virtual ~Message() = default;
  MessageID GetType() const { return mType; }

private:
  MessageID mType;
};

using MessagePtr = std::shared_ptr<const Message>;

class Listener {
public:
  virtual ~Listener() = default;
  /// Message dispatch: hands the message to OnMessage.
  virtual void DispatchMessage(const Message& message) { OnMessage(message); }

protected:
  virtual void OnMessage(const Message& message) = 0;
};

/// A registered station. Stations are shared by name and counted: each
/// RegisterStation is matched by one DisposeStation, and the station goes when
/// the last registration is disposed.
using StationID = qelcore::ImmutableString;

class StationRegistry {
public:
  /// The factory, when given, is called once when the station is first made.
  using StationFactory = std::function<void(const StationID&)>;
  static StationID RegisterStation(const qelcore::ImmutableString& name, StationFactory factory = nullptr);
  static void DisposeStation(const StationID& station);
  static bool IsRegistered(const StationID& station);
};

class StationUtils {
public:
  /// The listener is borrowed; it must leave before it is destroyed.
  static void AddListener(const StationID& station, Listener* listener);
  static void RemoveListener(const StationID& station, Listener* listener);
  static std::size_t CountListeners(const StationID& station);
  /// Queues the message for the station's listeners.
  static void PostMessage(const StationID& station, MessagePtr message);
  /// The same; the name says where it is delivered.
  static void PostMessageToUIThread(const StationID& station, MessagePtr message) { PostMessage(station, std::move(message)); }
};

/// Queues a task to run on the user-interface (host) thread.
void PostToUIThread(std::function<void()> task);
/// Runs every queued message and task, in posting order, on the calling thread
/// (including those posted while draining). Answers how many were run.
std::size_t ProcessPendingMessages();
/// Drops everything queued without delivering it.
void DiscardPendingMessages();

}  // namespace VRT
