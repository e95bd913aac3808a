/*
 * Wraps a marker's own reads and action factories so that callers may pass an empty marker. A read
 * then answers an empty name or false, and a factory hands back an action whose Do fails with
 * kErrorInvalidArgument, so the error shows when the action is run, not when it is made. The
 * conform check at the end is separate: it answers from two process-wide atomics that
 * SetNeedsConformForTesting fills.
 */
#include "ML/Markers.h"

#include <atomic>

#include "ML/ConformUtils.h"

namespace ML {

const qelcore::ImmutableString kMatchnameShape = qelcore::ImmutableString::Static("ML.Graphic.Shape");
const qelcore::ImmutableString kMatchnameText = qelcore::ImmutableString::Static("ML.Graphic.Text");

namespace {
class FailedAction : public VRT::Object<BE::IAction> {
public:
  BE::Result Do() override { return BE::kErrorInvalidArgument; }
};
BE::IActionRef Failed() { return VRT::MakeObject<FailedAction>(); }
}  // namespace

std::u16string GetMarkerTextName(const BE::IMarkerRef& m) { return m ? m->GetName() : std::u16string(); }
bool IsChapterMarker(const BE::IMarkerRef& m) { return m && m->IsChapter(); }
bool IsVessaCueMarkerEnabled(const BE::IMarkerRef& m) { return m && m->IsCueEnabled(); }
bool IsWebLinkMarker(const BE::IMarkerRef& m) { return m && m->IsWebLinkEnabled(); }

BE::IActionRef CreateSetMarkerTextNameAction(const BE::IMarkerRef& m, const std::u16string& name) {
  return m ? m->CreateSetNameAction(name) : Failed();
}
BE::IActionRef CreateEnableVessaCueMarkerAction(const BE::IMarkerRef& m, bool enable) {
  return m ? m->CreateSetCueEnabledAction(enable) : Failed();
}
BE::IActionRef CreateSetIsChapterMarkerAction(const BE::IMarkerRef& m, bool chapter) {
  return m ? m->CreateSetChapterAction(chapter) : Failed();
}
BE::IActionRef CreateEnableWebLinkMarkerAction(const BE::IMarkerRef& m, bool enable) {
  return m ? m->CreateSetWebLinkEnabledAction(enable) : Failed();
}
BE::IActionRef CreateSetWebLinkMarkerDataAction(const BE::IMarkerRef& m, const std::u16string& url, const std::u16string& target) {
  return m ? m->CreateSetWebLinkDataAction(url, target) : Failed();
}

namespace {
std::atomic<bool> gNeedsConform{false};
std::atomic<int> gNeedsConformCount{0};
}  // namespace

bool ConformUtils::NeedsConform(const VRT::InterfaceRef<VRT::IUnknown>&, bool, const VRT::StationID&, const VRT::InterfaceRef<VRT::IUnknown>&,
                                const VRT::InterfaceRef<VRT::IUnknown>&) {
  // The count is how many more calls get the stored value: after (true, 2) the answers are true,
  // true, then false. A negative count is not decremented, so the value then holds until the next
  // set.
  int count = gNeedsConformCount.load();
  if (count == 0) return false;
  if (count > 0) gNeedsConformCount.fetch_sub(1);
  return gNeedsConform.load();
}

void ConformUtils::SetNeedsConformForTesting(bool value, int count) {
  // Stored before the count, so a thread that sees the new count also sees the new value.
  gNeedsConform = value;
  gNeedsConformCount = count;
}

}  // namespace ML
