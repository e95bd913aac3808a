// "PF Handle Suite" 2: handles of arbitrary data.
#include <map>
#include <memory>

#include "kvhost/Host.h"
#include "kvhost/ProjectModel.h"

namespace {
using kvhost::Host;

// The storage behind one handle. A handle is the address of data, so one dereference gives the
// start of bytes. Code that may reallocate bytes has to store data again, or the handle would lead
// to freed memory.
struct DataBlock {
  void* data = nullptr;  // the handle points at this member
  std::vector<uint8_t> bytes;
};

// A function-local static is built on first use, so the order in which static objects of different
// files start up doesn't matter. The map owns the blocks: erasing an entry frees its bytes.
std::map<KVGP_DataHandle, std::unique_ptr<DataBlock>>& Blocks() {
  static std::map<KVGP_DataHandle, std::unique_ptr<DataBlock>> blocks;
  return blocks;
}

// Searches by the handle's address without dereferencing it, so a null, unknown or disposed handle
// gives nullptr instead of a bad read.
DataBlock* Find(KVGP_DataHandle h) {
  auto it = Blocks().find(h);
  return it == Blocks().end() ? nullptr : it->second.get();
}

KVGP_Err NewHandle(uint64_t size, KVGP_DataHandle* handleP) {
  KVHOST_ENTER("Handle.NewHandle");
  if (!handleP) return KVGP_Err_BAD_PARAMETER;
  *handleP = nullptr;
  // Exactly 4294967296 bytes still passes and one more is refused. Size 0 also gets a handle that
  // can be found and disposed of.
  if (size > (uint64_t(1) << 32)) return KVGP_Err_OUT_OF_MEMORY;
  auto block = std::make_unique<DataBlock>();
  block->bytes.assign(static_cast<std::size_t>(size), 0);
  block->data = block->bytes.data();
  // The address stays good after the move below, because only the unique_ptr changes hands while
  // the block stays where it is on the heap.
  KVGP_DataHandle h = &block->data;
  Blocks()[h] = std::move(block);
  *handleP = h;
  return KVGP_Err_NONE;
}

KVGP_Err LockHandle(KVGP_DataHandle handle, void** ptrP) {
  KVHOST_ENTER("Handle.LockHandle");
  DataBlock* b = Find(handle);
  if (!b || !ptrP) return KVGP_Err_BAD_HANDLE;
  *ptrP = b->bytes.data();
  return KVGP_Err_NONE;
}

KVGP_Err UnlockHandle(KVGP_DataHandle handle) {
  KVHOST_ENTER("Handle.UnlockHandle");
  return Find(handle) ? KVGP_Err_NONE : KVGP_Err_BAD_HANDLE;
}

KVGP_Err DisposeHandle(KVGP_DataHandle handle) {
  KVHOST_ENTER("Handle.DisposeHandle");
  return Blocks().erase(handle) ? KVGP_Err_NONE : KVGP_Err_BAD_HANDLE;
}

KVGP_Err GetHandleSize(KVGP_DataHandle handle, uint64_t* sizeP) {
  KVHOST_ENTER("Handle.GetHandleSize");
  DataBlock* b = Find(handle);
  if (!b || !sizeP) return KVGP_Err_BAD_HANDLE;
  *sizeP = b->bytes.size();
  return KVGP_Err_NONE;
}

KVGP_Err SetHandleSize(KVGP_DataHandle handle, uint64_t size) {
  KVHOST_ENTER("Handle.SetHandleSize");
  DataBlock* b = Find(handle);
  if (!b) return KVGP_Err_BAD_HANDLE;
  if (size > (uint64_t(1) << 32)) return KVGP_Err_OUT_OF_MEMORY;
  // Leading bytes are kept and added ones are zero: growing from 4 to 6 appends two zeros. The
  // buffer may move, so a pointer from an earlier LockHandle must be fetched again.
  b->bytes.resize(static_cast<std::size_t>(size), 0);
  b->data = b->bytes.data();
  return KVGP_Err_NONE;
}

}  // namespace

namespace kvhost::model {

KVGP_DataHandle NewDataHandle(const std::vector<uint8_t>& bytes) {
  auto block = std::make_unique<DataBlock>();
  block->bytes = bytes;
  block->data = block->bytes.data();
  KVGP_DataHandle h = &block->data;
  Blocks()[h] = std::move(block);
  return h;
}

// The result points into the block itself, so it is valid until the handle is disposed of or the
// reset hook runs.
const std::vector<uint8_t>* FindDataHandle(KVGP_DataHandle handle) {
  const DataBlock* b = Find(handle);
  return b ? &b->bytes : nullptr;
}

bool DisposeDataHandle(KVGP_DataHandle handle) { return Blocks().erase(handle) != 0; }

std::size_t LiveDataHandles() { return Blocks().size(); }

}  // namespace kvhost::model

namespace {

const KVGP_HandleSuite2 kSuite = {NewHandle, LockHandle, UnlockHandle, DisposeHandle, GetHandleSize, SetHandleSize};
const kvhost::SuiteRegistration kRegistration(kPFHandleSuite, kPFHandleSuiteVersion2, &kSuite);
// The comma expression registers the hook during static initialisation and yields true for the
// constant. After a reset, Find no longer knows the older handles.
const bool kResetHook = (Host::Get().AddResetHook([] { Blocks().clear(); }), true);
}  // namespace
