/*
 * Keeps the stations and one shared queue of tasks in a single hub behind one mutex. Posting a
 * message wraps it in a task that remembers the station's name; the station and its listeners are
 * looked up only when ProcessPendingMessages runs that task. Tasks, factories and listeners are
 * called after the lock is released, so they can post, join or leave in turn.
 */
#include "VRT/Messaging.h"

#include <algorithm>
#include <deque>
#include <map>
#include <mutex>
#include <vector>

namespace VRT {
namespace {

struct Station {
  int registrations = 0;
  // Borrowed pointers in joining order, which is also the order of delivery; AddListener keeps
  // them unique.
  std::vector<Listener*> listeners;
};

struct Hub {
  std::recursive_mutex mutex;
  std::map<StationID, Station> stations;
  std::deque<std::function<void()>> queue;
};

Hub& GetHub() {
  static Hub* hub = new Hub;  // lives to the end of the process
  return *hub;
}

}  // namespace

MessageID HashMessageTypeNameToMessageID(const char* typeName) {
  // 32-bit FNV-1a over the name's bytes.
  uint32_t h = 2166136261u;
  for (const char* p = typeName ? typeName : ""; *p; ++p) {
    h ^= static_cast<unsigned char>(*p);
    h *= 16777619u;
  }
  return h == 0 ? 1 : h;  // 0 means "not computed yet" to callers
}

StationID StationRegistry::RegisterStation(const qelcore::ImmutableString& name, StationFactory factory) {
  Hub& hub = GetHub();
  bool made = false;
  {
    std::lock_guard<std::recursive_mutex> lock(hub.mutex);
    Station& s = hub.stations[name];
    // Only the registration that finds the count at 0 makes the station; a second one finds 1 and
    // skips the factory.
    made = s.registrations++ == 0;
  }
  // Runs unlocked with the station already in the map, so the factory can add listeners to it.
  if (made && factory) factory(name);
  return name;
}

void StationRegistry::DisposeStation(const StationID& station) {
  Hub& hub = GetHub();
  std::lock_guard<std::recursive_mutex> lock(hub.mutex);
  auto it = hub.stations.find(station);
  if (it == hub.stations.end()) return;
  // Erasing the station also drops the listeners still on it.
  if (--it->second.registrations <= 0) hub.stations.erase(it);
}

bool StationRegistry::IsRegistered(const StationID& station) {
  Hub& hub = GetHub();
  std::lock_guard<std::recursive_mutex> lock(hub.mutex);
  return hub.stations.count(station) != 0;
}

void StationUtils::AddListener(const StationID& station, Listener* listener) {
  if (!listener) return;
  Hub& hub = GetHub();
  std::lock_guard<std::recursive_mutex> lock(hub.mutex);
  auto it = hub.stations.find(station);
  // Joining does not create a station: an unknown name is ignored.
  if (it == hub.stations.end()) return;
  auto& l = it->second.listeners;
  if (std::find(l.begin(), l.end(), listener) == l.end()) l.push_back(listener);
}

void StationUtils::RemoveListener(const StationID& station, Listener* listener) {
  Hub& hub = GetHub();
  std::lock_guard<std::recursive_mutex> lock(hub.mutex);
  auto it = hub.stations.find(station);
  if (it == hub.stations.end()) return;
  auto& l = it->second.listeners;
  l.erase(std::remove(l.begin(), l.end(), listener), l.end());
}

std::size_t StationUtils::CountListeners(const StationID& station) {
  Hub& hub = GetHub();
  std::lock_guard<std::recursive_mutex> lock(hub.mutex);
  auto it = hub.stations.find(station);
  return it == hub.stations.end() ? 0 : it->second.listeners.size();
}

void StationUtils::PostMessage(const StationID& station, MessagePtr message) {
  if (!message) return;
  PostToUIThread([station, message] {
    Hub& hub = GetHub();
    std::vector<Listener*> listeners;
    {
      std::lock_guard<std::recursive_mutex> lock(hub.mutex);
      auto it = hub.stations.find(station);
      if (it == hub.stations.end()) return;
      // Delivery walks a copy, because a listener that joins or leaves meanwhile would invalidate
      // iterators into the live list. One that joins during delivery first hears the next message.
      listeners = it->second.listeners;
    }
    for (Listener* l : listeners) {
      // A listener that an earlier one removed is skipped.
      {
        std::lock_guard<std::recursive_mutex> lock(hub.mutex);
        auto it = hub.stations.find(station);
        // An earlier listener may have disposed of the whole station, which ends the delivery.
        if (it == hub.stations.end()) return;
        auto& now = it->second.listeners;
        if (std::find(now.begin(), now.end(), l) == now.end()) continue;
      }
      l->DispatchMessage(*message);
    }
  });
}

void PostToUIThread(std::function<void()> task) {
  if (!task) return;
  Hub& hub = GetHub();
  std::lock_guard<std::recursive_mutex> lock(hub.mutex);
  hub.queue.push_back(std::move(task));
}

std::size_t ProcessPendingMessages() {
  Hub& hub = GetHub();
  std::size_t count = 0;
  for (;;) {
    std::function<void()> task;
    {
      std::lock_guard<std::recursive_mutex> lock(hub.mutex);
      if (hub.queue.empty()) break;
      // Taken off the queue before it runs, so whatever the task posts is appended behind the rest
      // and reached by this same loop.
      task = std::move(hub.queue.front());
      hub.queue.pop_front();
    }
    task();
    ++count;
  }
  return count;
}

void DiscardPendingMessages() {
  Hub& hub = GetHub();
  std::lock_guard<std::recursive_mutex> lock(hub.mutex);
  hub.queue.clear();
}

}  // namespace VRT
