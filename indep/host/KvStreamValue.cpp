/*
 * Keeps a host stream value in a record shared by all copies, with a flag that says whether the
 * host must get it back. FromHost sets the flag; default values and SetRaw leave it off.
 * DisposeRecord acts on it when the shared record ends.
 */
#include "host/KvStreamValue.h"

#include "host/KvMaskOutline.h"
#include "host/SuiteRegistry.h"

KvStreamValue::KvStreamValue() : KvStreamValue(KVGP_StreamValue{}, false) {}

KvStreamValue::KvStreamValue(const KVGP_StreamValue& value, bool owned) : mShared(Record{value, owned}) {}

KvStreamValue KvStreamValue::FromHost(const KVGP_StreamValue& value) { return KvStreamValue(value, true); }

void KvStreamValue::SetRaw(const KVGP_StreamVal& raw) {
  KVGP_StreamValue value{};
  // Read before the assignment below, which gives up this object's share of the old record. Other
  // copies keep that record and do not see the new value.
  value.stream = mShared.Get()->value.stream;
  value.val = raw;
  *this = KvStreamValue(value, false);
}

// Reads the mask field without asking for the stream's type, so the caller must know that the
// value is a mask outline.
KvMaskOutline KvStreamValue::GetMaskOutline() const { return KvMaskOutline(mShared.Get()->value.val.mask); }

void KvStreamValue::DisposeRecord(Record& record) noexcept {
  // An unowned record may hold handles that belong to someone else, so it is left alone.
  if (!record.owned) return;
  try {
    SuiteRegistry::Get().StreamSuite()->DisposeStreamValue(&record.value);
  } catch (...) {
    // No registry any more: nothing to dispose through.
  }
}
