/*
 * Wraps a host stream reference: its life, its properties, its values and its keyframes. Calls use
 * the Stream or Keyframe suite, some with the plug-in's id, and Check throws on a host error. What
 * the host allocates along the way is wrapped at once: names in a KvMemHandle, values in an owned
 * KvStreamValue. Copying is the exception to throwing, as a refused duplicate just gives a null
 * stream.
 */
#include "host/KvStream.h"

#include "host/KvKeyframe.h"
#include "host/KvMemHandle.h"
#include "host/SuiteRegistry.h"

// Passing a null handle through here is harmless and needs no registry, so empty streams can be
// copied at any time.
KVGP_StreamH KvStream::Duplicate(KVGP_StreamH h) {
  if (!h) return nullptr;
  const SuiteRegistry& registry = SuiteRegistry::Get();
  KVGP_StreamH copy = nullptr;
  if (registry.StreamSuite()->DuplicateStreamRef(registry.PluginID(), h, &copy) != 0) return nullptr;
  return copy;
}

KvStream::KvStream(const KvStream& other) : mHandle(Duplicate(other.mHandle)) {}

KvStream& KvStream::operator=(const KvStream& other) {
  if (this != &other) {
    // Taken before Dispose, so an exception from the registry leaves this stream as it was. A
    // refused duplicate still replaces the old handle with null.
    KVGP_StreamH copy = Duplicate(other.mHandle);
    Dispose();
    mHandle = copy;
  }
  return *this;
}

KvStream& KvStream::operator=(KvStream&& other) noexcept {
  // A self-move would otherwise dispose the reference and lose it.
  if (this != &other) {
    Dispose();
    mHandle = other.mHandle;
    other.mHandle = nullptr;
  }
  return *this;
}

KvStream::~KvStream() { Dispose(); }

void KvStream::Dispose() noexcept {
  if (!mHandle) return;
  try {
    SuiteRegistry::Get().StreamSuite()->DisposeStream(mHandle);
  } catch (...) {
    // No registry any more: nothing to dispose through.
  }
  mHandle = nullptr;
}

std::u16string KvStream::GetName(bool forceEnglish) const {
  const SuiteRegistry& registry = SuiteRegistry::Get();
  KVGP_MemHandle nameH = nullptr;
  Check(registry.StreamSuite()->GetStreamName(registry.PluginID(), mHandle, forceEnglish ? 1 : 0, &nameH));
  // The text is copied out before the temporary handle frees the host's block at the end of the
  // statement.
  return KvMemHandle(nameH).ToUTF16();
}

KVGP_StreamProperties KvStream::GetFlags() const {
  KVGP_StreamProperties properties{};
  Check(SuiteRegistry::Get().StreamSuite()->GetStreamProperties(mHandle, &properties));
  return properties;
}

bool KvStream::IsTimeVarying() const {
  KVGP_Boolean varies = 0;
  Check(SuiteRegistry::Get().StreamSuite()->IsStreamTimevarying(mHandle, &varies));
  return varies != 0;
}

bool KvStream::HasActiveExpression() const {
  const SuiteRegistry& registry = SuiteRegistry::Get();
  KVGP_Boolean canVary = 0;
  Check(registry.StreamSuite()->CanVaryOverTime(mHandle, &canVary));
  // The expression state is asked for only when the stream can vary, so for other streams that
  // host call is never made and cannot fail.
  if (!canVary) return false;
  KVGP_Boolean on = 0;
  Check(registry.StreamSuite()->GetExpressionState(registry.PluginID(), mHandle, &on));
  return on != 0;
}

int32_t KvStream::GetValidInterpolations() const {
  int32_t mask = 0;
  Check(SuiteRegistry::Get().StreamSuite()->GetValidInterpolations(mHandle, &mask));
  return mask;
}

int32_t KvStream::GetStreamType() const {
  int32_t type = 0;
  Check(SuiteRegistry::Get().StreamSuite()->GetStreamType(mHandle, &type));
  return type;
}

// preExpression counts as set only when it is exactly 1; 0, 2 or -1 all ask for the value with the
// expression applied.
KvStreamValue KvStream::GetValue(KVGP_TimeMode mode, const KVGP_Time& time, int32_t preExpression) const {
  const SuiteRegistry& registry = SuiteRegistry::Get();
  KVGP_StreamValue value{};
  Check(registry.StreamSuite()->GetNewStreamValue(registry.PluginID(), mHandle, mode, &time,
                                                  preExpression == 1 ? 1 : 0, &value));
  // Ownership starts only after Check has passed, so a failed call leaves no value to be handed
  // back to the host.
  return KvStreamValue::FromHost(value);
}

void KvStream::SetValue(const KvStreamValue& value) const {
  const SuiteRegistry& registry = SuiteRegistry::Get();
  // Passes the shared record itself, not a copy, and ownership of the value stays with the
  // KvStreamValue.
  Check(registry.StreamSuite()->SetStreamValue(registry.PluginID(), mHandle, &value.GetRecord()));
}

int32_t KvStream::GetNumKeyframes() const {
  int32_t n = 0;
  Check(SuiteRegistry::Get().KeyframeSuite()->GetStreamNumKFs(mHandle, &n));
  return n;
}

int32_t KvStream::GetTemporalDimensionality() const {
  int32_t n = 0;
  Check(SuiteRegistry::Get().KeyframeSuite()->GetStreamTemporalDimensionality(mHandle, &n));
  return n;
}

KvKeyframe KvStream::GetKeyframe(int32_t index) const { return KvKeyframe(*this, index); }

// The host chooses the index from the time and reports it back; the returned keyframe is built
// from this stream and that index.
KvKeyframe KvStream::InsertKeyframe(KVGP_TimeMode mode, const KVGP_Time& time) const {
  int32_t index = 0;
  Check(SuiteRegistry::Get().KeyframeSuite()->InsertKeyframe(mHandle, mode, &time, &index));
  return KvKeyframe(*this, index);
}
