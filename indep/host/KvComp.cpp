/*
 * Wraps a host composition handle: it creates compositions, adds layers to them and reads or
 * changes their settings through the host's suites. Arguments are turned into host types first,
 * then the call is made, and Check throws a failing result as an integer before any output is
 * used. Times cross the boundary as ticks on one side and value/scale fractions on the other,
 * converted with a frame rate. Settings are asked of the host on each call rather than cached
 * here, so a getter reflects the composition's current state. New layers carry a frame duration
 * along for their own conversions.
 */
#include "host/KvComp.h"

#include <limits>

#include "host/SuiteRegistry.h"
#include "host/TimeConversion.h"
#include "kvinternal/T_Time.h"

KvComp KvComp::Create(const KvItem& parent, const std::u16string& name, const BE::FrameRect& frame,
                      const qelmediatypes::PixelAspectRatio& pixelAspectRatio, TickTime duration,
                      FrameRate frameDuration) {
  const KVGP_Time hostFrame = TickTimeToHostTime(frameDuration, frameDuration.GetFrameDuration());
  KVGP_Time hostDuration = TickTimeToHostTime(frameDuration, duration);
  // The test is on the converted time, since that is what the host receives; a zero duration is
  // replaced by a default length.
  if (hostDuration.value == 0) {
    // Three hours; at a scale too fine for 32 bits the same time at scale 1.
    const int64_t value = static_cast<int64_t>(hostDuration.scale) * 10800;
    // Three hours are 10800 seconds, so scale 30 gives 324000/30. The product is formed in 64 bits
    // because it passes the 32-bit value once the scale exceeds 198841; from there 10800/1 states
    // the same length.
    hostDuration = value <= std::numeric_limits<int32_t>::max() ? KVGP_Time{static_cast<int32_t>(value), hostDuration.scale}
                                                                : KVGP_Time{10800, 1};
  }
  // The denominator becomes unsigned on the next line, where a negative one would turn into a huge
  // positive number and zero would make no ratio.
  if (pixelAspectRatio.denominator <= 0) throw static_cast<HostErrorCode>(T_Err_BAD_VALUE);
  const KVGP_Ratio par{pixelAspectRatio.numerator, static_cast<uint32_t>(pixelAspectRatio.denominator)};
  // The rate as the rational {scale, value} of the host frame duration.
  if (hostFrame.value <= 0 || hostFrame.scale > static_cast<uint32_t>(std::numeric_limits<int32_t>::max()))
    throw static_cast<HostErrorCode>(T_Err_BAD_VALUE);
  // A rate is the inverse of a frame duration, so the fields swap places: 1001/30000 of a second
  // becomes 30000/1001 frames per second. The scale lands in a signed numerator and the value in
  // the denominator, hence the two range checks before this.
  const KVGP_Ratio rate{static_cast<int32_t>(hostFrame.scale), static_cast<uint32_t>(hostFrame.value)};
  KVGP_CompH comp = nullptr;
  Check(SuiteRegistry::Get().CompSuite()->CreateComp(parent.GetHandle(), name.c_str(), frame.Width(), frame.Height(),
                                                     &par, &hostDuration, &rate, &comp));
  return KvComp(comp);
}

KvLayer KvComp::CreateSolid(const std::u16string& name, const KVGP_Rect& rect, ColorBytes color,
                            FrameRate frameDuration, TickTime duration) const {
  const KVGP_Color hostColor = ByteColorToHostColor(color);
  const KVGP_Time hostFrame = TickTimeToHostTime(frameDuration, frameDuration.GetFrameDuration());
  const KVGP_Time hostDuration = TickTimeToHostTime(frameDuration, duration);
  KVGP_LayerH layer = nullptr;
  Check(SuiteRegistry::Get().CompSuite()->CreateSolidInComp(mHandle, name.c_str(), &rect, &hostColor, &hostFrame,
                                                            &hostDuration, &layer));
  // The layer keeps the caller's frame duration, the same one that converted the times above; it
  // is not read back from the composition.
  return KvLayer(layer, frameDuration);
}

KvLayer KvComp::CreateTextLayer(FrameRate d) const {
  KVGP_LayerH layer = nullptr;
  Check(SuiteRegistry::Get().CompSuite()->CreateTextLayerInComp(mHandle, 1, &layer));
  return KvLayer(layer, d);
}

KvLayer KvComp::CreateBoxTextLayer(FrameRate d, double boxWidth, double boxHeight) const {
  KVGP_LayerH layer = nullptr;
  Check(SuiteRegistry::Get().CompSuite()->CreateBoxTextLayerInComp(mHandle, 1, KVGP_FloatPoint{boxWidth, boxHeight}, &layer));
  return KvLayer(layer, d);
}

KvLayer KvComp::CreateShapeLayer(FrameRate d) const {
  KVGP_LayerH layer = nullptr;
  Check(SuiteRegistry::Get().CompSuite()->CreateVectorLayerInComp(mHandle, &layer));
  return KvLayer(layer, d);
}

KvLayer KvComp::AddLayer(const KvItem& item, FrameRate d) const {
  KVGP_LayerH layer = nullptr;
  Check(SuiteRegistry::Get().LayerSuite()->AddLayer(item.GetHandle(), mHandle, &layer));
  return KvLayer(layer, d);
}

// Asks the host whether AddLayer would be valid for this item, without adding anything.
bool KvComp::CanAddLayer(const KvItem& item) const {
  KVGP_Boolean valid = 0;
  Check(SuiteRegistry::Get().LayerSuite()->IsAddLayerValid(item.GetHandle(), mHandle, &valid));
  return valid != 0;
}

KvLayer KvComp::GetLayer(int32_t index) const {
  KVGP_LayerH layer = nullptr;
  Check(SuiteRegistry::Get().LayerSuite()->GetCompLayerByIndex(mHandle, index, &layer));
  // Unlike the creating methods, this takes the frame duration from the composition itself, at the
  // price of another host call that can also throw.
  return KvLayer(layer, GetFrameDuration());
}

int32_t KvComp::GetNumLayers() const {
  int32_t n = 0;
  Check(SuiteRegistry::Get().LayerSuite()->GetCompNumLayers(mHandle, &n));
  return n;
}

KvItem KvComp::GetItem() const {
  KVGP_ItemH item = nullptr;
  Check(SuiteRegistry::Get().CompSuite()->GetItemFromComp(mHandle, &item));
  return KvItem(item);
}

void KvComp::GetDimensions(int32_t& width, int32_t& height) const {
  // Both outputs are cleared first, so a null composition answers 0 x 0 instead of throwing.
  width = height = 0;
  if (!mHandle) return;
  GetItem().GetDimensions(width, height);
}

TickTime KvComp::GetDuration() const {
  KVGP_Time duration{0, 1};
  // The host keeps the duration on the composition's item, so the item is fetched first; the
  // composition's own frame rate then converts the result to ticks.
  Check(SuiteRegistry::Get().ItemSuite()->GetItemDuration(GetItem().GetHandle(), &duration));
  return HostTimeToTicks(GetFrameDuration(), duration);
}

// The caller chooses the rate for the conversion; pass the same one to SetDisplayStartTime when a
// value is read and written back.
TickTime KvComp::GetDisplayStartTime(FrameRate d) const {
  KVGP_Time t{0, 1};
  Check(SuiteRegistry::Get().CompSuite()->GetCompDisplayStartTime(mHandle, &t));
  return HostTimeToTicks(d, t);
}

void KvComp::SetDisplayStartTime(TickTime t, FrameRate d) const {
  const KVGP_Time hostTime = TickTimeToHostTime(d, t);
  Check(SuiteRegistry::Get().CompSuite()->SetCompDisplayStartTime(mHandle, &hostTime));
}

void KvComp::SetDuration(TickTime duration, FrameRate d) const {
  const KVGP_Time hostTime = TickTimeToHostTime(d, duration);
  Check(SuiteRegistry::Get().CompSuite()->SetCompDuration(mHandle, &hostTime));
}

bool KvComp::GetDisplayDropFrame() const {
  KVGP_Boolean dropFrame = 0;
  Check(SuiteRegistry::Get().CompSuite()->GetCompDisplayDropFrame(mHandle, &dropFrame));
  return dropFrame != 0;
}

void KvComp::SetDisplayDropFrame(bool dropFrame) const {
  Check(SuiteRegistry::Get().CompSuite()->SetCompDisplayDropFrame(mHandle, dropFrame ? 1 : 0));
}

FrameRate KvComp::GetFrameDuration() const {
  double fps = 0.0;
  Check(SuiteRegistry::Get().CompSuite()->GetCompFramerate(mHandle, &fps));
  return HostFrameRateToTickDuration(fps);
}

// Starts from the same host rate as GetFrameDuration but goes through a fixed-point rate and the
// host's own helper, giving a host time without passing through ticks.
KVGP_Time KvComp::GetFrameDurationHostTime() const {
  double fps = 0.0;
  Check(SuiteRegistry::Get().CompSuite()->GetCompFramerate(mHandle, &fps));
  KVGP_Time duration{};
  Check(T_FrameRate2Duration(FrameRateToFixed16(fps), &duration));
  return duration;
}

ColorBytes KvComp::GetBackgroundColor() const {
  KVGP_Color color{};
  Check(SuiteRegistry::Get().CompSuite()->GetCompBGColor(mHandle, &color));
  return HostColorToPackedColor(color);
}

KvCollection KvComp::NewSelectionCollection() const {
  const SuiteRegistry& registry = SuiteRegistry::Get();
  KVGP_CollectionH collection = nullptr;
  Check(registry.CompSuite()->GetNewCollectionFromCompSelection(registry.PluginID(), mHandle, &collection));
  // The host makes a new collection under the plug-in id, and KvCollection takes ownership, so the
  // last copy disposes it.
  return KvCollection(collection);
}

void KvComp::SetSelection(const KvCollection& collection) const {
  SuiteRegistry::Get().CompSuite()->SetSelection(mHandle, collection.GetHandle());
}

// Only the composition and an index are passed, so the layers to move must already be selected,
// for instance through SetSelection.
void KvComp::ReorderSelection(int32_t index) const {
  Check(SuiteRegistry::Get().CompSuite()->ReorderCompSelection(mHandle, index));
}

KvStream KvComp::NewMarkerStream() const {
  const SuiteRegistry& registry = SuiteRegistry::Get();
  KVGP_StreamH stream = nullptr;
  Check(registry.CompSuite()->GetNewCompMarkerStream(registry.PluginID(), mHandle, &stream));
  return KvStream(stream);
}
