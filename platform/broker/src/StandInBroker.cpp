// The stand-in interface broker. One recursive lock guards all of its state;
// callbacks into clients run outside it where a client might call back in.
#include "KNB/StandInBroker.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <tuple>
#include <unordered_map>

namespace knbstandin {
namespace {

struct Error {
  std::string message;
  std::string component;
  uint32_t id = 0;
  uint32_t values[3] = {0, 0, 0};
  int32_t refs = 1;
  bool core = false;
};

struct Atom {
  std::string text;
  int32_t refs = 1;
};

// A broker object. The signature pointer is the second pointer of the
// object, since the primary-instance offset that the broker answers is 0.
struct Object {
  void* header = nullptr;
  const char* signature = nullptr;
  std::string className;
  int32_t refs = 1;
  bool dead = false;
  bool isBuffer = false;
  KNBSharedBufferDesc buffer{};
  std::unique_ptr<ClientRecord> client;
  KNBClientDestroyProc destroy = nullptr;
};

using NameTriple = std::tuple<std::string, std::string, std::string>;

struct State {
  std::recursive_mutex lock;
  std::map<NameTriple, KNBProc> procs;
  std::set<std::string> answerUnknown;
  std::set<std::pair<std::string, std::string>> hiddenPairs;
  std::set<std::string> hiddenInterfaces;
  uint64_t lookups = 0;
  std::map<std::string, uint64_t> lookupsByInterface;
  std::map<std::string, uint64_t> calls;
  std::vector<std::string> reported;

  std::set<Error*> errors;
  Error* core[2] = {nullptr, nullptr};
  std::set<uint32_t> hiddenCore;
  uint32_t nextErrorID = 100;

  std::map<std::string, Atom*> atoms;
  std::map<const Atom*, std::string> atomTexts;
  int32_t atomSuccessesLeft = -1;

  std::map<void*, size_t> blocks;
  int32_t allocSuccessesLeft = -1;

  std::set<Object*> objects;
  std::map<std::string, KNBStringAtom> classSignatures;
  std::map<std::string, std::map<std::pair<std::string, std::string>, KNBProc>> classMethods;
  uint64_t getMethodCalls = 0;
  std::string failNextGetMethod;
  void (*getMethodHook)() = nullptr;
  std::string failFactory;
  int32_t destroyedClients = 0;

  std::vector<std::pair<KNBClientPurgeProc, int32_t>> purges;
  bool failNewCacheID = false;
  std::map<void*, int32_t> cacheIDs;
  int32_t markNoPurgeCalls = 0;
};

// The count lives apart from the state so that clients read it without the lock.
uint32_t g_unregisterCount = 1;

State& S() {
  static State* state = new State();  // never destroyed: clients may call in at exit
  return *state;
}

using Guard = std::lock_guard<std::recursive_mutex>;

void Count(const char* proc) { ++S().calls[proc]; }

// ---- errors ----
KNBError NewErrorLocked(const std::string& message, const std::string& component, uint32_t id) {
  auto* e = new Error();
  e->message = message;
  e->component = component;
  e->id = id;
  S().errors.insert(e);
  return reinterpret_cast<KNBError>(e);
}

Error* AsError(KNBError h) { return reinterpret_cast<Error*>(h); }

bool IsLiveError(Error* e) { return e && (S().errors.count(e) || e == S().core[0] || e == S().core[1]); }

void ReleaseError(KNBError h) {
  Guard g(S().lock);
  Count("KNBErrorReleaseProc");
  Error* e = AsError(h);
  if (!IsLiveError(e)) {
    std::fprintf(stderr, "stand-in broker: release of an unknown error\n");
    std::abort();
  }
  if (--e->refs == 0 && !e->core) {
    S().errors.erase(e);
    delete e;
  }
}

// ---- atoms ----
KNBStringAtom NewAtomLocked(const char* text) {
  State& s = S();
  if (s.atomSuccessesLeft == 0) return nullptr;
  if (s.atomSuccessesLeft > 0) --s.atomSuccessesLeft;
  std::string key = text ? text : "";
  auto it = s.atoms.find(key);
  if (it != s.atoms.end()) {
    ++it->second->refs;
    return reinterpret_cast<KNBStringAtom>(it->second);
  }
  auto* a = new Atom();
  a->text = key;
  s.atoms[key] = a;
  s.atomTexts[a] = key;
  return reinterpret_cast<KNBStringAtom>(a);
}

Atom* AsAtom(KNBStringAtom h) {
  auto* a = reinterpret_cast<Atom*>(h);
  if (!a || !S().atomTexts.count(a)) {
    std::fprintf(stderr, "stand-in broker: use of an unknown atom\n");
    std::abort();
  }
  return a;
}

void DeleteAtomLocked(KNBStringAtom h) {
  Atom* a = AsAtom(h);
  if (--a->refs == 0) {
    S().atoms.erase(a->text);
    S().atomTexts.erase(a);
    delete a;
  }
}

// ---- objects ----
Object* AsObject(KNBObject o) {
  auto* obj = static_cast<Object*>(o);
  return S().objects.count(obj) ? obj : nullptr;
}

Object* NewObjectLocked(const std::string& className, bool withSignature = true) {
  State& s = S();
  auto* obj = new Object();
  obj->className = className;
  if (withSignature) {
    auto it = s.classSignatures.find(className);
    if (it == s.classSignatures.end())
      it = s.classSignatures.emplace(className, NewAtomLocked(className.c_str())).first;
    obj->signature = AsAtom(it->second)->text.c_str();
  }
  s.objects.insert(obj);
  return obj;
}

// Drops one count; answers the destroy call to make outside the lock.
void ReleaseObject(KNBObject o) {
  KNBClientDestroyProc destroy = nullptr;
  void* client = nullptr;
  KNBSharedBufferDesc buffer{};
  bool isBuffer = false;
  {
    Guard g(S().lock);
    Object* obj = AsObject(o);
    if (!obj) {
      std::fprintf(stderr, "stand-in broker: release of an unknown object\n");
      std::abort();
    }
    if (--obj->refs > 0) return;
    if (obj->client) {
      destroy = obj->destroy;
      client = obj->client->client;
    }
    isBuffer = obj->isBuffer;
    buffer = obj->buffer;
    S().objects.erase(obj);
    delete obj;
  }
  if (destroy && client) {
    {
      Guard g(S().lock);
      ++S().destroyedClients;
    }
    destroy(client);
  }
  if (isBuffer && buffer.refProc) buffer.refProc(buffer.clientData, 0);
}

[[noreturn]] void NeverCalled() {
  std::fprintf(stderr, "stand-in broker: a procedure that no client calls was called\n");
  std::abort();
}
extern "C" void UnusedProc() { NeverCalled(); }

// ================= "KNB" =================
extern "C" int32_t KNBRegisterProcAddressImpl(const char* i, const char* m, const char* p, KNBProc a) {
  Guard g(S().lock);
  Count("KNBRegisterProcAddress");
  if (!i || !m || !p || !a || !*i) return 0;
  S().procs[NameTriple(i, m, p)] = a;
  return 1;
}
extern "C" void KNBReportErrorImpl(const char* text) {
  Guard g(S().lock);
  Count("KNBReportError");
  S().reported.push_back(text ? text : "");
}
extern "C" int32_t KNBUnregisterInterfaceImpl(const char* iface) {
  Guard g(S().lock);
  Count("KNBUnregisterInterface");
  bool found = false;
  for (auto it = S().procs.begin(); it != S().procs.end();) {
    if (std::get<0>(it->first) == iface) {
      it = S().procs.erase(it);
      found = true;
    } else {
      ++it;
    }
  }
  __atomic_add_fetch(&g_unregisterCount, 1, __ATOMIC_RELEASE);
  return found ? 1 : 0;
}
extern "C" uint32_t* KNBGetUnregisterCountAddrImpl() {
  Guard g(S().lock);
  Count("KNBGetUnregisterCountAddr");
  return &g_unregisterCount;
}
extern "C" int32_t KNBIsMultiThreadedImpl() {
  Count("KNBIsMultiThreaded");
  return 1;
}

// ================= "KNBErrorInterface" =================
extern "C" KNBError NewErrorImpl(const char* message, const char* component, uint32_t v1, uint32_t v2,
                                 uint32_t v3) {
  Guard g(S().lock);
  Count("KNBNewErrorProc");
  if (S().atomSuccessesLeft == 0) return nullptr;  // memory exhausted alike
  KNBError h = NewErrorLocked(message ? message : "", component ? component : "", S().nextErrorID++);
  AsError(h)->values[0] = v1;
  AsError(h)->values[1] = v2;
  AsError(h)->values[2] = v3;
  return h;
}
extern "C" KNBError GetCoreErrorImpl(uint32_t code) {
  Guard g(S().lock);
  Count("KNBGetCoreErrorProc");
  if (code > 1 || S().hiddenCore.count(code)) return nullptr;
  ++S().core[code]->refs;
  return reinterpret_cast<KNBError>(S().core[code]);
}
extern "C" void ErrorAddRefImpl(KNBError h) {
  Guard g(S().lock);
  Count("KNBErrorAddRefProcV2");
  if (!IsLiveError(AsError(h))) NeverCalled();
  ++AsError(h)->refs;
}
extern "C" void ErrorReleaseImpl(KNBError h) { ReleaseError(h); }
extern "C" KNBStringAtom ErrorGetMessageImpl(KNBError h) {
  Guard g(S().lock);
  Count("KNBErrorGetMessageProc");
  return NewAtomLocked(AsError(h)->message.c_str());
}
extern "C" KNBStringAtom ErrorGetComponentImpl(KNBError h) {
  Guard g(S().lock);
  Count("KNBErrorGetComponentProc");
  return NewAtomLocked(AsError(h)->component.c_str());
}
extern "C" uint32_t ErrorGetIDImpl(KNBError h) {
  Guard g(S().lock);
  Count("KNBErrorGetIDProc");
  return AsError(h)->id;
}
extern "C" void GetErrorInfoImpl(KNBError h, uint32_t* v1, uint32_t* v2, uint32_t* v3) {
  Guard g(S().lock);
  Error* e = AsError(h);
  if (v1) *v1 = e->values[0];
  if (v2) *v2 = e->values[1];
  if (v3) *v3 = e->values[2];
}

// ================= "KNBStringInterface" =================
extern "C" KNBStringAtom NewStringAtomImpl(const char* text) {
  Guard g(S().lock);
  Count("KNBNewStringAtomProc");
  return NewAtomLocked(text);
}
extern "C" void DeleteStringAtomImpl(KNBStringAtom atom) {
  Guard g(S().lock);
  Count("KNBDeleteStringAtomProc");
  DeleteAtomLocked(atom);
}
extern "C" const char* GetCStringImpl(KNBStringAtom atom) {
  Guard g(S().lock);
  return AsAtom(atom)->text.c_str();
}
extern "C" void AddRefStringAtomImpl(KNBStringAtom atom) {
  Guard g(S().lock);
  ++AsAtom(atom)->refs;
}

// ================= "KNBMemoryInterface" =================
extern "C" void* MemAllocImpl(size_t size) {
  Guard g(S().lock);
  Count("KNBMemAllocProc");
  State& s = S();
  if (s.allocSuccessesLeft == 0) return nullptr;
  if (s.allocSuccessesLeft > 0) --s.allocSuccessesLeft;
  void* p = std::malloc(size ? size : 1);
  if (p) s.blocks[p] = size;
  return p;
}
extern "C" void MemFreeImpl(void* block) {
  Guard g(S().lock);
  Count("KNBMemFreeProc");
  if (!block) return;
  if (!S().blocks.erase(block)) {
    std::fprintf(stderr, "stand-in broker: free of an unknown block\n");
    std::abort();
  }
  std::free(block);
}
extern "C" void* MemReallocImpl(void* block, size_t size) {
  Guard g(S().lock);
  void* p = MemAllocImpl(size);
  if (p && block) {
    std::memcpy(p, block, std::min(size, S().blocks[block]));
    MemFreeImpl(block);
  }
  return p;
}
extern "C" size_t MemGetBlockSizeImpl(void* block) {
  Guard g(S().lock);
  auto it = S().blocks.find(block);
  return it == S().blocks.end() ? 0 : it->second;
}

// ================= "KNBContainerInterface" =================
extern "C" KNBError NewFullContainerImpl(KNBObject* out, const char* className, void*) {
  Guard g(S().lock);
  *out = NewObjectLocked(className ? className : "");
  return nullptr;
}
extern "C" KNBError NewContainerImpl(KNBObject* out, const char* className) {
  Guard g(S().lock);
  Count("KNBNewContainerV2Proc");
  if (S().failFactory == "KNBNewContainerV2Proc")
    return NewErrorLocked("container refused", "KNB", S().nextErrorID++);
  *out = NewObjectLocked(className ? className : "");
  return nullptr;
}
extern "C" KNBError CloneContainerImpl(KNBObject* out, KNBObject object) {
  Guard g(S().lock);
  Object* obj = AsObject(object);
  *out = obj ? NewObjectLocked(obj->className) : nullptr;
  return nullptr;
}
extern "C" int32_t AddRefContainerImpl(KNBObject object) {
  Guard g(S().lock);
  Count("KNBAddRefContainerV2Proc");
  Object* obj = AsObject(object);
  if (!obj || obj->dead) return 0;
  ++obj->refs;
  return 1;
}
extern "C" void ReleaseContainerImpl(KNBObject object) {
  Count("KNBReleaseContainerProc");
  ReleaseObject(object);
}
extern "C" void DecrementWithoutDeleteImpl(KNBObject object) {
  Guard g(S().lock);
  if (Object* obj = AsObject(object)) --obj->refs;
}
extern "C" void DeleteUnownedContainerImpl(KNBObject object) {
  Guard g(S().lock);
  Count("KNBDeleteUnownedContainerProc");
  if (Object* obj = AsObject(object)) {
    S().objects.erase(obj);
    delete obj;
  }
}
extern "C" KNBError RegisterInterfaceImpl(const char*, const char*) { return nullptr; }
extern "C" KNBError RegisterInstanceImpl(KNBObject, const char*, void*) { return nullptr; }
extern "C" KNBError GetMethodImpl(KNBProc* out, KNBObject object, KNBStringAtom method, KNBStringAtom proc,
                                  int32_t optional) {
  void (*hook)() = nullptr;
  {
    Guard g(S().lock);
    hook = S().getMethodHook;
  }
  if (hook) hook();
  Guard g(S().lock);
  State& s = S();
  ++s.getMethodCalls;
  *out = nullptr;
  if (!s.failNextGetMethod.empty()) {
    std::string message;
    message.swap(s.failNextGetMethod);
    return NewErrorLocked(message, "KNB", s.nextErrorID++);
  }
  Object* obj = AsObject(object);
  if (!obj) return NewErrorLocked("invalid object", "KNB", s.nextErrorID++);
  const auto& methods = s.classMethods[obj->className];
  auto it = methods.find({AsAtom(method)->text, AsAtom(proc)->text});
  // A method that the class lacks is answered with null, optional or not.
  (void)optional;
  if (it == methods.end()) return nullptr;
  *out = it->second;
  return nullptr;
}
extern "C" KNBError GetParentMethodImpl(KNBProc* out, KNBObject, KNBStringAtom, KNBStringAtom, int32_t) {
  *out = nullptr;
  return nullptr;
}
extern "C" KNBError GetInstanceImpl(void** out, KNBObject object, const char*) {
  *out = object;
  return nullptr;
}
extern "C" KNBError NGetInstanceImpl(KNBObject* out, KNBObject object, const char*, int32_t index) {
  Guard g(S().lock);
  Count("KNBNGetInstanceProc");
  Object* obj = AsObject(object);
  if (!obj) return NewErrorLocked("invalid object", "KNB", S().nextErrorID++);
  if (index != 0) {
    *out = nullptr;
    return nullptr;
  }
  ++obj->refs;
  *out = obj;
  return nullptr;
}
extern "C" const char* GetSignatureImpl(KNBObject object) {
  Guard g(S().lock);
  Object* obj = AsObject(object);
  return obj ? obj->signature : nullptr;
}
extern "C" int32_t* GetRefCountAddrImpl(KNBObject object) {
  Guard g(S().lock);
  Object* obj = AsObject(object);
  return obj ? &obj->refs : nullptr;
}
extern "C" int32_t GetOffsetToPrimaryInstImpl() {
  Count("KNBGetOffsetToPrimaryInstProc");
  return 0;
}

// ================= "KNBCacheInterface" =================
extern "C" void* CacheNewCacheIDImpl(int32_t) {
  Guard g(S().lock);
  if (S().failNewCacheID) return nullptr;
  auto* id = new int(0);
  S().cacheIDs[id] = 1;
  return id;
}
extern "C" void CacheAddRefImpl(void* id) {
  Guard g(S().lock);
  auto it = S().cacheIDs.find(id);
  if (it == S().cacheIDs.end()) NeverCalled();
  ++it->second;
}
extern "C" void CacheReleaseImpl(void* id) {
  Guard g(S().lock);
  auto it = S().cacheIDs.find(id);
  if (it == S().cacheIDs.end()) NeverCalled();
  if (--it->second == 0) {
    delete static_cast<int*>(id);
    S().cacheIDs.erase(it);
  }
}
extern "C" void CacheMarkNoPurgeImpl(void*, void*, int32_t) {
  Guard g(S().lock);
  ++S().markNoPurgeCalls;
}
extern "C" KNBError CacheAddRemoveClientPurgeImpl(KNBClientPurgeProc purge, int32_t value) {
  Guard g(S().lock);
  Count("KNBCacheAddRemoveClientPurgeProcV2");
  S().purges.emplace_back(purge, value);
  return nullptr;
}

// ================= "KNBSharedBuffInterface" =================
extern "C" void* SharedBuffNewBufferImpl(const KNBSharedBufferDesc* desc) {
  Guard g(S().lock);
  Count("KNBSharedBuffNewBufferV3Proc");
  if (S().allocSuccessesLeft == 0) return nullptr;
  Object* obj = NewObjectLocked("KNBSharedBuffer");
  obj->isBuffer = true;
  obj->buffer = *desc;
  return obj;
}
extern "C" void SharedBuffAddRefImpl(void* buffer) { AddRefContainerImpl(buffer); }
extern "C" void SharedBuffReleaseImpl(void* buffer) { ReleaseObject(buffer); }
extern "C" void SharedBuffDelUnownedImpl(void* buffer) { ReleaseObject(buffer); }
extern "C" void* SharedBuffGetBufferImpl(void* buffer) {
  Guard g(S().lock);
  Object* obj = AsObject(buffer);
  return obj ? obj->buffer.data : nullptr;
}
extern "C" size_t SharedBuffGetSizeImpl(void* buffer) {
  Guard g(S().lock);
  Object* obj = AsObject(buffer);
  return obj ? obj->buffer.size : 0;
}

// ================= client-object factories =================
KNBError MakeClientObject(const char* procName, const char* className, KNBObject* out, void* client,
                          std::vector<KNBProc> callbacks, KNBClientDestroyProc destroy, KNBObject target = nullptr) {
  Guard g(S().lock);
  Count(procName);
  *out = nullptr;
  if (S().failFactory == procName) return NewErrorLocked("factory refused", "KNB", S().nextErrorID++);
  Object* obj = NewObjectLocked(className);
  obj->client = std::make_unique<ClientRecord>();
  obj->client->factory = procName;
  obj->client->client = client;
  obj->client->callbacks = std::move(callbacks);
  obj->client->target = target;
  obj->destroy = destroy;
  *out = obj;
  return nullptr;
}
template <class F>
KNBProc P(F f) {
  return reinterpret_cast<KNBProc>(f);
}

extern "C" KNBError NewClientSimpleStreamImpl(KNBObject* out, void* client, KNBClientReadProc read,
                                              KNBClientWriteProc write, KNBClientDestroyProc destroy) {
  return MakeClientObject("KNBNewClientSimpleStreamProc", "KNBClientSimpleStream", out, client,
                          {P(read), P(write), P(destroy)}, destroy);
}
extern "C" KNBError NewClientRewindableStreamImpl(KNBObject* out, void* client, KNBClientReadProc read,
                                                  KNBClientWriteProc write, KNBClientNewStreamProc independent,
                                                  KNBClientRewindProc rewind, KNBClientDestroyProc destroy) {
  return MakeClientObject("KNBNewClientRewindableStreamProc", "KNBClientRewindableStream", out, client,
                          {P(read), P(write), P(independent), P(rewind), P(destroy)}, destroy);
}
extern "C" KNBError NewClientPositionableStreamImpl(KNBObject* out, void* client, KNBClientReadProc read,
                                                    KNBClientWriteProc write, KNBClientNewStreamProc ir,
                                                    KNBClientRewindProc rewind, KNBClientNewStreamProc ip,
                                                    KNBClientMarkProc mark, KNBClientSeekProc seek,
                                                    KNBClientDestroyProc destroy) {
  return MakeClientObject("KNBNewClientPositionableStreamProc", "KNBClientPositionableStream", out, client,
                          {P(read), P(write), P(ir), P(rewind), P(ip), P(mark), P(seek), P(destroy)}, destroy);
}
extern "C" KNBError NewPositionableMemoryStreamImpl(KNBObject* out, size_t) {
  Guard g(S().lock);
  *out = NewObjectLocked("KNBMemoryStream");
  return nullptr;
}
extern "C" KNBError NewPositionableBufferStreamImpl(KNBObject* out, void*, size_t) {
  return NewPositionableMemoryStreamImpl(out, 0);
}
extern "C" KNBError NewPositionableFileStreamImpl(KNBObject* out, const char*) {
  return NewPositionableMemoryStreamImpl(out, 0);
}

extern "C" KNBError FilterNewClientDataSinkImpl(KNBObject* out, void* client, KNBClientWriteProc put,
                                                KNBClientDestroyProc destroy) {
  return MakeClientObject("KNBFilterNewClientDataSinkV2Proc", "KNBClientDataSink", out, client,
                          {P(put), P(destroy)}, destroy);
}
extern "C" KNBError FilterNewClientFilterImpl(KNBObject* out, KNBObject target, void* client,
                                              KNBClientWriteProc write, KNBClientVoidProc close,
                                              KNBClientValueProc state, KNBClientDestroyProc destroy) {
  return MakeClientObject("KNBFilterNewClientFilterV2Proc", "KNBClientFilter", out, client,
                          {P(write), P(close), P(state), P(destroy)}, destroy, target);
}
extern "C" KNBError FilterNewFilterJPEGImpl(KNBObject* out, KNBObject target, void* client, KNBClientWriteProc write,
                                            KNBClientVoidProc close, KNBClientValueProc state,
                                            KNBClientDestroyProc destroy, KNBClientParamsProc image,
                                            KNBClientParamsProc compression) {
  return MakeClientObject("KNBFilterNewFilterJPEGV2Proc", "KNBFilterJPEG", out, client,
                          {P(write), P(close), P(state), P(destroy), P(image), P(compression)}, destroy, target);
}
extern "C" KNBError FilterAddRefImpl(KNBObject filter) {
  Guard g(S().lock);
  Count("KNBFilterAddRefV2Proc");
  if (!AddRefContainerImpl(filter)) return NewErrorLocked("invalid filter", "KNB", S().nextErrorID++);
  return nullptr;
}
extern "C" void FilterReleaseImpl(KNBObject filter) {
  Count("KNBFilterReleaseProc");
  ReleaseObject(filter);
}
extern "C" KNBObject FilterPeekTargetImpl(KNBObject filter) {
  Guard g(S().lock);
  Count("KNBFilterPeekTargetProc");
  Object* obj = AsObject(filter);
  return obj && obj->client ? obj->client->target : nullptr;
}

extern "C" KNBError ProgressNewNullProgressImpl(KNBObject* out) {
  Guard g(S().lock);
  *out = NewObjectLocked("KNBNullProgress");
  return nullptr;
}
extern "C" KNBObject ProgressNewClientProgressImpl(void* client, KNBClientProgressProc update,
                                                   KNBClientDestroyProc destroy) {
  KNBObject out = nullptr;
  KNBError e = MakeClientObject("KNBProgressNewClientProgressProc", "KNBClientProgress", &out, client,
                                {P(update), P(destroy)}, destroy);
  if (e) {
    ReleaseError(e);
    return nullptr;
  }
  return out;
}
extern "C" void ProgressAddRefImpl(KNBObject progress) {
  Count("KNBProgressAddRefProc");
  AddRefContainerImpl(progress);
}
extern "C" void ProgressReleaseImpl(KNBObject progress) {
  Count("KNBProgressReleaseProc");
  ReleaseObject(progress);
}
extern "C" uint8_t ProgressUpdateImpl(KNBObject progress, float fraction) {
  KNBClientProgressProc update = nullptr;
  void* client = nullptr;
  {
    Guard g(S().lock);
    Object* obj = AsObject(progress);
    if (!obj || !obj->client) return 1;
    update = reinterpret_cast<KNBClientProgressProc>(obj->client->callbacks[0]);
    client = obj->client->client;
  }
  return update(client, fraction);
}

// ================= registration of the broker's own interfaces =================
struct Entry {
  const char* method;
  const char* proc;
  KNBProc address;
};

void RegisterTable(const char* iface, std::initializer_list<Entry> entries) {
  for (const Entry& e : entries) S().procs[NameTriple(iface, e.method, e.proc)] = e.address;
}

void RegisterOwnInterfaces() {
  const char* coreNames[] = {"KNBRegisterProcAddress", "KNBReportError", "KNBUnregisterInterface",
                             "KNBGetUnregisterCountAddr", "KNBIsMultiThreaded"};
  KNBProc coreProcs[] = {P(KNBRegisterProcAddressImpl), P(KNBReportErrorImpl), P(KNBUnregisterInterfaceImpl),
                         P(KNBGetUnregisterCountAddrImpl), P(KNBIsMultiThreadedImpl)};
  for (int i = 0; i < 5; ++i) S().procs[NameTriple("KNB", coreNames[i], coreNames[i])] = coreProcs[i];

  RegisterTable("KNBContainerInterface",
                {{"NewFullContainer", "KNBNewFullContainerV5Proc", P(NewFullContainerImpl)},
                 {"NewContainer", "KNBNewContainerV2Proc", P(NewContainerImpl)},
                 {"CloneContainer", "KNBCloneContainerProc", P(CloneContainerImpl)},
                 {"AddRef", "KNBAddRefContainerV2Proc", P(AddRefContainerImpl)},
                 {"Release", "KNBReleaseContainerProc", P(ReleaseContainerImpl)},
                 {"DecrementWithoutDelete", "KNBDecrementWithoutDeleteProc", P(DecrementWithoutDeleteImpl)},
                 {"DeleteUnownedContainer", "KNBDeleteUnownedContainerProc", P(DeleteUnownedContainerImpl)},
                 {"RegisterInterface", "KNBRegisterInterfaceV2Proc", P(RegisterInterfaceImpl)},
                 {"RegisterInstance", "KNBRegisterInstanceV2Proc", P(RegisterInstanceImpl)},
                 {"GetMethod", "KNBGetMethodV3Proc", P(GetMethodImpl)},
                 {"GetParentMethod", "KNBGetParentMethodV2Proc", P(GetParentMethodImpl)},
                 {"GetInstance", "KNBGetInstanceProc", P(GetInstanceImpl)},
                 {"NGetInstance", "KNBNGetInstanceProc", P(NGetInstanceImpl)},
                 {"GetSignature", "KNBGetSignatureProc", P(GetSignatureImpl)},
                 {"DebugGetRefCountAddr", "KNBGetRefCountAddrProc", P(GetRefCountAddrImpl)},
                 {"GetOffsetToPrimaryInstance", "KNBGetOffsetToPrimaryInstProc", P(GetOffsetToPrimaryInstImpl)}});
  RegisterTable("KNBErrorInterface", {{"NewError", "KNBNewErrorProc", P(NewErrorImpl)},
                                      {"GetCoreError", "KNBGetCoreErrorProc", P(GetCoreErrorImpl)},
                                      {"AddRef", "KNBErrorAddRefProcV2", P(ErrorAddRefImpl)},
                                      {"Release", "KNBErrorReleaseProc", P(ErrorReleaseImpl)},
                                      {"GetErrorMessage", "KNBErrorGetMessageProc", P(ErrorGetMessageImpl)},
                                      {"GetComponent", "KNBErrorGetComponentProc", P(ErrorGetComponentImpl)},
                                      {"GetID", "KNBErrorGetIDProc", P(ErrorGetIDImpl)},
                                      {"GetErrorInfo", "KNBGetErrorInfoProc", P(GetErrorInfoImpl)}});
  RegisterTable("KNBStringInterface", {{"NewStringAtom", "KNBNewStringAtomProc", P(NewStringAtomImpl)},
                                       {"DeleteStringAtom", "KNBDeleteStringAtomProc", P(DeleteStringAtomImpl)},
                                       {"GetCString", "KNBGetCStringProc", P(GetCStringImpl)},
                                       {"AddRef", "KNBAddRefStringAtomProc", P(AddRefStringAtomImpl)}});
  RegisterTable("KNBMemoryInterface", {{"Alloc", "KNBMemAllocProc", P(MemAllocImpl)},
                                       {"Realloc", "KNBMemReallocProc", P(MemReallocImpl)},
                                       {"Free", "KNBMemFreeProc", P(MemFreeImpl)},
                                       {"GetBlockSize", "KNBMemGetBlockSizeProc", P(MemGetBlockSizeImpl)}});
  RegisterTable("KNBCacheInterface",
                {{"NewCacheID", "KNBCacheNewCacheIDProc", P(CacheNewCacheIDImpl)},
                 {"AddRef", "KNBCacheAddRefProc", P(CacheAddRefImpl)},
                 {"Release", "KNBCacheReleaseProc", P(CacheReleaseImpl)},
                 {"MarkNoPurge", "KNBCacheMarkNoPurgeProcV2", P(CacheMarkNoPurgeImpl)},
                 {"AddClientPurge", "KNBCacheAddRemoveClientPurgeProcV2", P(CacheAddRemoveClientPurgeImpl)},
                 {"RemoveClientPurge", "KNBCacheAddRemoveClientPurgeProcV2", P(CacheAddRemoveClientPurgeImpl)}});
  AnswerUnknownPairs("KNBCacheInterface");
  RegisterTable("KNBSharedBuffInterface",
                {{"NewBuffer", "KNBSharedBuffNewBufferV3Proc", P(SharedBuffNewBufferImpl)},
                 {"DeleteUnowned", "KNBSharedBuffDelUnownedProc", P(SharedBuffDelUnownedImpl)},
                 {"AddRef", "KNBSharedBuffAddRefProc", P(SharedBuffAddRefImpl)},
                 {"Release", "KNBSharedBuffReleaseProc", P(SharedBuffReleaseImpl)},
                 {"GetBuffer", "KNBSharedBuffGetBufferProc", P(SharedBuffGetBufferImpl)},
                 {"GetSize", "KNBSharedBuffGetSizeProc", P(SharedBuffGetSizeImpl)}});
  RegisterTable("KNBStreamFactoryInterface",
                {{"NewPositionableMemoryStream", "KNBNewPositionableMemoryStreamProc", P(NewPositionableMemoryStreamImpl)},
                 {"NewPositionableBufferStream", "KNBNewPositionableBufferStreamProc", P(NewPositionableBufferStreamImpl)},
                 {"NewPositionableFileStream", "KNBNewPositionableFileStreamProc", P(NewPositionableFileStreamImpl)},
                 {"NewClientSimpleStream", "KNBNewClientSimpleStreamProc", P(NewClientSimpleStreamImpl)},
                 {"NewClientRewindableStream", "KNBNewClientRewindableStreamProc", P(NewClientRewindableStreamImpl)},
                 {"NewClientPositionableStream", "KNBNewClientPositionableStreamProc",
                  P(NewClientPositionableStreamImpl)}});
  RegisterTable("KNBFilterInterface",
                {{"NewClientDataSink", "KNBFilterNewClientDataSinkV2Proc", P(FilterNewClientDataSinkImpl)},
                 {"NewClientFilter", "KNBFilterNewClientFilterV2Proc", P(FilterNewClientFilterImpl)},
                 {"NewFilterJPEG", "KNBFilterNewFilterJPEGV2Proc", P(FilterNewFilterJPEGImpl)},
                 {"AddRef", "KNBFilterAddRefV2Proc", P(FilterAddRefImpl)},
                 {"Release", "KNBFilterReleaseProc", P(FilterReleaseImpl)},
                 {"PeekTarget", "KNBFilterPeekTargetProc", P(FilterPeekTargetImpl)}});
  AnswerUnknownPairs("KNBFilterInterface");
  RegisterTable("KNBProgressInterface",
                {{"NewNullProgress", "KNBProgressNewNullProgressProc", P(ProgressNewNullProgressImpl)},
                 {"NewClientProgress", "KNBProgressNewClientProgressProc", P(ProgressNewClientProgressImpl)},
                 {"AddRef", "KNBProgressAddRefProc", P(ProgressAddRefImpl)},
                 {"Release", "KNBProgressReleaseProc", P(ProgressReleaseImpl)},
                 {"Update", "KNBProgressUpdateProc", P(ProgressUpdateImpl)}});
}

void EnsureBuilt() {
  State& s = S();
  if (s.core[0]) return;
  auto* e0 = new Error();
  e0->message = "Undescribed failure";
  e0->component = "KNB";
  e0->id = 0;
  e0->core = true;
  auto* e1 = new Error();
  e1->message = "Out of memory";
  e1->component = "QOR";
  e1->id = 1;
  e1->core = true;
  s.core[0] = e0;
  s.core[1] = e1;
  RegisterOwnInterfaces();
}

extern "C" KNBProc LookupImpl(const char* iface, const char* method, const char* proc) {
  Guard g(S().lock);
  State& s = S();
  EnsureBuilt();
  ++s.lookups;
  ++s.lookupsByInterface[iface ? iface : ""];
  if (!iface || !method || !proc) return nullptr;
  if (s.hiddenInterfaces.count(iface) || s.hiddenPairs.count({iface, method})) return nullptr;
  auto it = s.procs.find(NameTriple(iface, method, proc));
  if (it != s.procs.end()) return it->second;
  if (s.answerUnknown.count(iface)) return P(UnusedProc);
  return nullptr;
}

}  // namespace

KNBLookupProc Lookup() { return &LookupImpl; }

void Reset() {
  Guard g(S().lock);
  State& s = S();
  for (Error* e : s.errors) delete e;
  for (auto& a : s.atomTexts) delete a.first;
  for (Object* o : s.objects) delete o;
  for (auto& id : s.cacheIDs) delete static_cast<int*>(id.first);
  for (auto& b : s.blocks) std::free(b.first);
  delete s.core[0];
  delete s.core[1];
  State* fresh = new State();
  // The lock itself stays; everything else starts again.
  s.procs = std::move(fresh->procs);
  s.answerUnknown.clear();
  s.hiddenPairs.clear();
  s.hiddenInterfaces.clear();
  s.lookups = 0;
  s.lookupsByInterface.clear();
  s.calls.clear();
  s.reported.clear();
  s.errors.clear();
  s.core[0] = s.core[1] = nullptr;
  s.hiddenCore.clear();
  s.nextErrorID = 100;
  s.atoms.clear();
  s.atomTexts.clear();
  s.atomSuccessesLeft = -1;
  s.blocks.clear();
  s.allocSuccessesLeft = -1;
  s.objects.clear();
  s.classSignatures.clear();
  s.classMethods.clear();
  s.getMethodCalls = 0;
  s.failNextGetMethod.clear();
  s.getMethodHook = nullptr;
  s.failFactory.clear();
  s.destroyedClients = 0;
  s.purges.clear();
  s.failNewCacheID = false;
  s.cacheIDs.clear();
  s.markNoPurgeCalls = 0;
  delete fresh;
  __atomic_add_fetch(&g_unregisterCount, 1, __ATOMIC_RELEASE);
  EnsureBuilt();
}

void Register(const std::string& i, const std::string& m, const std::string& p, KNBProc address) {
  Guard g(S().lock);
  EnsureBuilt();
  S().procs[NameTriple(i, m, p)] = address;
}
void AnswerUnknownPairs(const std::string& i) {
  Guard g(S().lock);
  S().answerUnknown.insert(i);
}
void HidePair(const std::string& i, const std::string& m) {
  Guard g(S().lock);
  S().hiddenPairs.insert({i, m});
}
void HideInterface(const std::string& i) {
  Guard g(S().lock);
  S().hiddenInterfaces.insert(i);
}
void ShowAll() {
  Guard g(S().lock);
  S().hiddenPairs.clear();
  S().hiddenInterfaces.clear();
}
void BumpUnregisterCount() { __atomic_add_fetch(&g_unregisterCount, 1, __ATOMIC_RELEASE); }
void SetUnregisterCount(uint32_t count) { __atomic_store_n(&g_unregisterCount, count, __ATOMIC_RELEASE); }
uint32_t UnregisterCount() { return __atomic_load_n(&g_unregisterCount, __ATOMIC_ACQUIRE); }
uint64_t LookupCount(const std::string& i) {
  Guard g(S().lock);
  if (i.empty()) return S().lookups;
  auto it = S().lookupsByInterface.find(i);
  return it == S().lookupsByInterface.end() ? 0 : it->second;
}
uint64_t CallCount(const std::string& p) {
  Guard g(S().lock);
  auto it = S().calls.find(p);
  return it == S().calls.end() ? 0 : it->second;
}
std::vector<std::string> ReportedErrors() {
  Guard g(S().lock);
  return S().reported;
}

KNBError MakeError(const std::string& message, const std::string& component, uint32_t id) {
  Guard g(S().lock);
  EnsureBuilt();
  return NewErrorLocked(message, component, id);
}
int32_t ErrorRefs(KNBError error) {
  Guard g(S().lock);
  Error* e = AsError(error);
  return IsLiveError(e) ? e->refs : 0;
}
std::string ErrorMessage(KNBError error) {
  Guard g(S().lock);
  Error* e = AsError(error);
  return IsLiveError(e) ? e->message : std::string();
}
int32_t LiveErrors() {
  Guard g(S().lock);
  return static_cast<int32_t>(S().errors.size());
}
void HideCoreError(uint32_t code) {
  Guard g(S().lock);
  S().hiddenCore.insert(code);
}
int32_t CoreErrorRefs(uint32_t code) {
  Guard g(S().lock);
  EnsureBuilt();
  return code > 1 ? 0 : S().core[code]->refs - 1;
}

int32_t LiveAtoms() {
  Guard g(S().lock);
  // The class signatures that the broker keeps are its own.
  return static_cast<int32_t>(S().atoms.size() - S().classSignatures.size());
}
int32_t AtomRefs(const std::string& text) {
  Guard g(S().lock);
  auto it = S().atoms.find(text);
  if (it == S().atoms.end()) return 0;
  return it->second->refs - (S().classSignatures.count(text) ? 1 : 0);
}
void FailAtomsAfter(int32_t successes) {
  Guard g(S().lock);
  S().atomSuccessesLeft = successes;
}

int64_t LiveBlocks() {
  Guard g(S().lock);
  return static_cast<int64_t>(S().blocks.size());
}
void FailAllocsAfter(int32_t successes) {
  Guard g(S().lock);
  S().allocSuccessesLeft = successes;
}

KNBObject NewObject(const std::string& className) {
  Guard g(S().lock);
  EnsureBuilt();
  return NewObjectLocked(className);
}
KNBObject NewObjectWithoutSignature() {
  Guard g(S().lock);
  return NewObjectLocked("KNBUnsigned", false);
}
void SetClassMethod(const std::string& c, const std::string& m, const std::string& p, KNBProc address) {
  Guard g(S().lock);
  S().classMethods[c][{m, p}] = address;
}
int32_t ObjectRefs(KNBObject object) {
  Guard g(S().lock);
  Object* obj = AsObject(object);
  return obj ? obj->refs : 0;
}
int32_t LiveObjects() {
  Guard g(S().lock);
  return static_cast<int32_t>(S().objects.size());
}
void KillObject(KNBObject object) {
  Guard g(S().lock);
  if (Object* obj = AsObject(object)) obj->dead = true;
}
uint64_t GetMethodCalls() {
  Guard g(S().lock);
  return S().getMethodCalls;
}
void FailNextGetMethod(const std::string& message) {
  Guard g(S().lock);
  S().failNextGetMethod = message;
}
void SetGetMethodHook(void (*hook)()) {
  Guard g(S().lock);
  S().getMethodHook = hook;
}

const ClientRecord* FindClientRecord(KNBObject object) {
  Guard g(S().lock);
  Object* obj = AsObject(object);
  return obj ? obj->client.get() : nullptr;
}
void FailFactory(const std::string& procName) {
  Guard g(S().lock);
  S().failFactory = procName;
}
int32_t DestroyedClients() {
  Guard g(S().lock);
  return S().destroyedClients;
}

std::vector<std::pair<KNBClientPurgeProc, int32_t>> PurgeRegistrations() {
  Guard g(S().lock);
  return S().purges;
}
void FailNewCacheID(bool fail) {
  Guard g(S().lock);
  S().failNewCacheID = fail;
}
int32_t CacheIDRefs(void* cacheID) {
  Guard g(S().lock);
  auto it = S().cacheIDs.find(cacheID);
  return it == S().cacheIDs.end() ? 0 : it->second;
}
int32_t MarkNoPurgeCalls() {
  Guard g(S().lock);
  return S().markNoPurgeCalls;
}

void ReleaseBuffer(void* buffer) { ReleaseObject(buffer); }
void AddRefBuffer(void* buffer) { AddRefContainerImpl(buffer); }

}  // namespace knbstandin
