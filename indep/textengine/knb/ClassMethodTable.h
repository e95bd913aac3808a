#pragma once
// Per-class method tables of broker objects: one table per class signature
// and object interface, kept in a list guarded by a spin lock and refreshed
// when the broker's unregister count moves. The procedures that a lookup
// answers are never written again, so that holders may read them without the
// lock: a refresh that finds other procedures publishes them in a new block.
#include <atomic>
#include <cstdint>

#include "KNB/KNBProcs.h"
#include "textengine/knb/BrokerRefs.h"
#include "textengine/knb/DoubleLinkedList.h"
#include "textengine/knb/KNBClient.h"
#include "textengine/knb/ProcTable.h"

namespace KNB_T_MT {

struct CKNBClientBasePMT {};
struct KNBVTabListGeneric;

/// The procedures of one object interface for one class. Lives in a block
/// of the broker's memory: made by NewClassMethodTable, ended by Destroy.
class KNBVTabGeneric : public double_linked_list_element<KNBVTabGeneric, CKNBClientBasePMT> {
public:
  /// Releases the class atom, unlinks the table and frees its block and the
  /// blocks of procedures published after the first.
  static void Destroy(KNBVTabGeneric* table) noexcept;

  KNBStringAtom ClassAtom() const noexcept { return classAtom_; }
  /// The class signature's text that identifies the class.
  const char* ClassKey() const noexcept { return classKey_; }
  uint32_t Stamp() const noexcept { return stamp_; }
  bool Resolved() const noexcept { return resolved_ != 0; }
  /// The procedures last resolved in full, null before the first. They are
  /// never written again: they stay readable, unchanged, until the table is
  /// destroyed, also after a refresh has published others.
  const KNBProc* Procs() const noexcept { return procs_; }

private:
  friend KNBVTabGeneric* NewClassMethodTable(int64_t methodCount, KNBVTabListGeneric& list);
  friend void RefreshClassMethodTable(KNBVTabGeneric& table, KNBObject object,
                                      int32_t (*resolver)(KNBObject, int32_t, KNBProc*));
  struct ProcBlock;
  explicit KNBVTabGeneric(int64_t methodCount) noexcept : methodCount_(methodCount) {}
  virtual ~KNBVTabGeneric();
  /// The storage that comes with the table, for its first procedures.
  KNBProc* FirstProcs() noexcept { return reinterpret_cast<KNBProc*>(this + 1); }
  /// Makes `procs` the table's procedures: kept as they are when equal to
  /// the published ones, else copied into storage that nobody has been given.
  void Publish(const KNBProc* procs);

  KNBStringAtom classAtom_ = nullptr;
  const char* classKey_ = nullptr;
  uint32_t stamp_ = 0;
  uint8_t resolved_ = 0;
  int64_t methodCount_;
  KNBProc* procs_ = nullptr;
  ProcBlock* laterBlocks_ = nullptr;  ///< blocks published after the first storage, newest first
};

/// The method-table list of one object interface.
struct KNBVTabListGeneric {
  constexpr explicit KNBVTabListGeneric(int64_t methods) noexcept : methodCount(methods) {}
  KNBVTabListGeneric(const KNBVTabListGeneric&) = delete;
  KNBVTabListGeneric& operator=(const KNBVTabListGeneric&) = delete;

  double_linked_list_head<KNBVTabGeneric> tables;  ///< head (most recent first) and count
  std::atomic<uint32_t> lock{0};
  int64_t methodCount;

  /// Destroys every table (each unlinks itself).
  void DestroyAll() noexcept;
  /// Drops every table without calling the broker (it has gone away).
  void ForgetAll() noexcept;
};

/// A resolver: fills out with the object's procedures of one interface; 1 or 0.
using MethodResolver = int32_t (*)(KNBObject object, int32_t required, KNBProc* out);

/// A method-table list that is a lazy-termination element of its own.
class DelVTabListGeneric : public LazyTerminate, public KNBVTabListGeneric {
public:
  explicit DelVTabListGeneric(int64_t methods) noexcept : KNBVTabListGeneric(methods) {}
  bool Init() override { return true; }
  void Terminate() override { DestroyAll(); }
  void Forget() override { ForgetAll(); }
};

/// A lazily terminated list together with the resolver of its interface.
class TDelVTabList : public DelVTabListGeneric {
public:
  TDelVTabList(int64_t methods, MethodResolver resolver) noexcept
      : DelVTabListGeneric(methods), resolver_(resolver) {}
  MethodResolver Resolver() const noexcept { return resolver_; }

private:
  MethodResolver resolver_;
};

/// The procedures of the object's class for a list's interface, or null when
/// the class lacks a required method. A null object or signature throws
/// "couldn't get signature" before the lock is taken. The answer may be read
/// without the lock until the client stops: it is never rewritten.
const KNBProc* FindClassMethodTable(KNBVTabListGeneric& list, KNBObject object, MethodResolver resolver);
/// A new table for a list's method count, linked at the front of the list.
KNBVTabGeneric* NewClassMethodTable(int64_t methodCount, KNBVTabListGeneric& list);
/// Resolves a table against an object: class atom and key, procedures, resolved flag, stamp.
/// The procedures are resolved aside and published whole.
void RefreshClassMethodTable(KNBVTabGeneric& table, KNBObject object, MethodResolver resolver);
/// Resolves an object's methods from the first pair to the last through "GetMethod".
int32_t ResolveObjectMethods(const NamePair* table, int32_t count, KNBObject object, int32_t required,
                             KNBProc* out);
/// The object's class signature text; null when it has none.
const char* ObjectSignature(KNBObject object) noexcept;

// The object interfaces' lists and resolvers.
KNBVTabListGeneric& SimpleStreamMethods() noexcept;
KNBVTabListGeneric& RewindableStreamMethods() noexcept;
KNBVTabListGeneric& PositionableStreamMethods() noexcept;
TDelVTabList& DataBlockStreamMethods() noexcept;
TDelVTabList& DataStoreMethods() noexcept;
TDelVTabList& SizedDataStoreMethods() noexcept;
int32_t ResolveSimpleStream(KNBObject object, int32_t required, KNBProc* out);
int32_t ResolveRewindableStream(KNBObject object, int32_t required, KNBProc* out);
int32_t ResolvePositionableStream(KNBObject object, int32_t required, KNBProc* out);
int32_t ResolveDataBlockStream(KNBObject object, int32_t required, KNBProc* out);
int32_t ResolveDataStore(KNBObject object, int32_t required, KNBProc* out);
int32_t ResolveSizedDataStore(KNBObject object, int32_t required, KNBProc* out);

enum SimpleStreamMethod { kStreamRead, kStreamWrite };
enum RewindableStreamMethod { kStreamCreateIndependentlyRewindable, kStreamRewind };
enum PositionableStreamMethod { kStreamCreateIndependentlyPositionable, kStreamMark, kStreamSeek };

/// A broker stream with the method tables of the levels bound so far.
struct StreamRef {
  ContainerRef stream;
  const KNBProc* simple = nullptr;
  const KNBProc* rewindable = nullptr;
  const KNBProc* positionable = nullptr;
};
enum class StreamLevel { Simple, Rewindable, Positionable };
/// Binds one level's table to the stream; a class without it throws "invalid container".
void BindStreamMethods(StreamRef& stream, StreamLevel level);

}  // namespace KNB_T_MT
