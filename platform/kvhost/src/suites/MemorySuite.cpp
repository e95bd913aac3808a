// "KVGP Memory Suite" 1: named memory handles. The host keeps every live
// handle, so a stale or foreign handle is refused instead of being read.
#include <map>
#include <memory>

#include "kvhost/Host.h"
#include "kvhost/Memory.h"

namespace kvhost {
namespace {

// Gives plug-ins blocks of memory through opaque handles and lets the host build and read the same
// blocks directly. A handle is the block's own address, and the map behind Blocks() owns the
// block, so Find() accepts a handle only while its entry is there. Each block stores two zero
// bytes more than its stated size: the code that creates or resizes a block adds them, and the
// code that reports its size or content takes them off again. A lock count above zero keeps
// ResizeMemHandle from moving the bytes under a locked pointer.
struct MemBlock {
  std::string name;
  std::vector<uint8_t> bytes;
  int locks = 0;
};

std::map<KVGP_MemHandle, std::unique_ptr<MemBlock>>& Blocks() {
  static std::map<KVGP_MemHandle, std::unique_ptr<MemBlock>> blocks;
  return blocks;
}

MemBlock* Find(KVGP_MemHandle h) {
  auto it = Blocks().find(h);
  return it == Blocks().end() ? nullptr : it->second.get();
}

// Each block keeps one spare zero byte past its end, so a text read up to its
// terminator never runs off the block.
KVGP_Err NewMemHandle(KVGP_PluginID, const char* whatZ, uint64_t size, int32_t, KVGP_MemHandle* memHP) {
  KVHOST_ENTER("Memory.NewMemHandle");
  if (!memHP) return KVGP_Err_BAD_PARAMETER;
  *memHP = nullptr;
  // A size of exactly 2^32 is still accepted; with larger ones refused here, adding 2 below cannot
  // wrap around.
  if (size > (uint64_t(1) << 32)) return KVGP_Err_OUT_OF_MEMORY;
  auto block = std::make_unique<MemBlock>();
  block->name = whatZ ? whatZ : "";
  block->bytes.assign(static_cast<std::size_t>(size) + 2, 0);
  // Taken before the move on the next line empties block. The object itself stays at this address,
  // since the map holds only a pointer to it.
  auto* h = reinterpret_cast<KVGP_MemHandle>(block.get());
  Blocks()[h] = std::move(block);
  *memHP = h;
  return KVGP_Err_NONE;
}

KVGP_Err FreeMemHandle(KVGP_MemHandle memH) {
  KVHOST_ENTER("Memory.FreeMemHandle");
  return Blocks().erase(memH) ? KVGP_Err_NONE : KVGP_Err_BAD_HANDLE;
}

KVGP_Err LockMemHandle(KVGP_MemHandle memH, void** ptrP) {
  KVHOST_ENTER("Memory.LockMemHandle");
  MemBlock* b = Find(memH);
  if (!b || !ptrP) return KVGP_Err_BAD_HANDLE;
  ++b->locks;
  *ptrP = b->bytes.data();
  return KVGP_Err_NONE;
}

KVGP_Err UnlockMemHandle(KVGP_MemHandle memH) {
  KVHOST_ENTER("Memory.UnlockMemHandle");
  MemBlock* b = Find(memH);
  // An unlock without a matching lock is refused, so the count stays at zero or above.
  if (!b || b->locks == 0) return KVGP_Err_BAD_HANDLE;
  --b->locks;
  return KVGP_Err_NONE;
}

KVGP_Err GetMemHandleSize(KVGP_MemHandle memH, uint64_t* sizeP) {
  KVHOST_ENTER("Memory.GetMemHandleSize");
  MemBlock* b = Find(memH);
  if (!b || !sizeP) return KVGP_Err_BAD_HANDLE;
  *sizeP = b->bytes.size() - 2;
  return KVGP_Err_NONE;
}

KVGP_Err ResizeMemHandle(const char*, uint64_t newSize, KVGP_MemHandle memH) {
  KVHOST_ENTER("Memory.ResizeMemHandle");
  MemBlock* b = Find(memH);
  if (!b || b->locks > 0) return KVGP_Err_BAD_HANDLE;
  if (newSize > (uint64_t(1) << 32)) return KVGP_Err_OUT_OF_MEMORY;
  b->bytes.resize(static_cast<std::size_t>(newSize) + 2, 0);
  // Shrinking can leave old content in the last two places: from 10 bytes to 4, the vector goes
  // from 12 to 6, and bytes 4 and 5 keep their data until they are zeroed here.
  b->bytes[b->bytes.size() - 1] = b->bytes[b->bytes.size() - 2] = 0;
  return KVGP_Err_NONE;
}

const KVGP_MemorySuite1 kSuite = {NewMemHandle,    FreeMemHandle,    LockMemHandle,
                                  UnlockMemHandle, GetMemHandleSize, ResizeMemHandle};
const SuiteRegistration kRegistration(kKVGPMemorySuite, kKVGPMemorySuiteVersion1, &kSuite);
const bool kResetHook = (Host::Get().AddResetHook([] { Blocks().clear(); }), true);
}  // namespace

std::size_t LiveMemHandleCount() { return Blocks().size(); }

std::optional<MemHandleContent> ReadMemHandle(KVGP_MemHandle memH) {
  const MemBlock* b = Find(memH);
  if (!b) return std::nullopt;
  return MemHandleContent{b->name, std::vector<uint8_t>(b->bytes.begin(), b->bytes.end() - 2)};
}

// The map keeps ownership, so the block lives until FreeMemHandle or the reset hook removes it.
KVGP_MemHandle MakeMemHandle(const std::string& name, const std::vector<uint8_t>& bytes) {
  auto block = std::make_unique<MemBlock>();
  block->name = name;
  block->bytes = bytes;
  block->bytes.push_back(0);
  block->bytes.push_back(0);
  auto* h = reinterpret_cast<KVGP_MemHandle>(block.get());
  Blocks()[h] = std::move(block);
  return h;
}

}  // namespace kvhost
