// "KVGP Marker Suite" 2: not implemented yet; every call answers KVGP_Err_NOT_IMPLEMENTED.
#include "kvhost/Host.h"

namespace {
KVGP_MarkerSuite2 MakeSuite() {
  KVGP_MarkerSuite2 s{};
  s.NewMarker = KVHOST_STUB(KVGP_MarkerSuite2, NewMarker, "Marker.NewMarker");
  s.DisposeMarker = KVHOST_STUB(KVGP_MarkerSuite2, DisposeMarker, "Marker.DisposeMarker");
  s.DuplicateMarker = KVHOST_STUB(KVGP_MarkerSuite2, DuplicateMarker, "Marker.DuplicateMarker");
  s.GetMarkerFlag = KVHOST_STUB(KVGP_MarkerSuite2, GetMarkerFlag, "Marker.GetMarkerFlag");
  s.SetMarkerFlag = KVHOST_STUB(KVGP_MarkerSuite2, SetMarkerFlag, "Marker.SetMarkerFlag");
  s.GetMarkerString = KVHOST_STUB(KVGP_MarkerSuite2, GetMarkerString, "Marker.GetMarkerString");
  s.SetMarkerString = KVHOST_STUB(KVGP_MarkerSuite2, SetMarkerString, "Marker.SetMarkerString");
  s.GetMarkerDuration = KVHOST_STUB(KVGP_MarkerSuite2, GetMarkerDuration, "Marker.GetMarkerDuration");
  s.SetMarkerDuration = KVHOST_STUB(KVGP_MarkerSuite2, SetMarkerDuration, "Marker.SetMarkerDuration");
  s.CountCuePointParams = KVHOST_STUB(KVGP_MarkerSuite2, CountCuePointParams, "Marker.CountCuePointParams");
  s.GetIndCuePointParam = KVHOST_STUB(KVGP_MarkerSuite2, GetIndCuePointParam, "Marker.GetIndCuePointParam");
  s.InsertCuePointParam = KVHOST_STUB(KVGP_MarkerSuite2, InsertCuePointParam, "Marker.InsertCuePointParam");
  s.SetIndCuePointParam = KVHOST_STUB(KVGP_MarkerSuite2, SetIndCuePointParam, "Marker.SetIndCuePointParam");
  s.DeleteIndCuePointParam = KVHOST_STUB(KVGP_MarkerSuite2, DeleteIndCuePointParam, "Marker.DeleteIndCuePointParam");
  return s;
}

const KVGP_MarkerSuite2 kSuite = MakeSuite();
const kvhost::SuiteRegistration kRegistration(kKVGPMarkerSuite, kKVGPMarkerSuiteVersion2, &kSuite);
}  // namespace
