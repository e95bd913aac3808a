// "KVGP Stream Suite" 9: not implemented yet; every call answers KVGP_Err_NOT_IMPLEMENTED.
#include "kvhost/Host.h"

namespace {
KVGP_StreamSuite9 MakeSuite() {
  KVGP_StreamSuite9 s{};
  s.IsStreamLegal = KVHOST_STUB(KVGP_StreamSuite9, IsStreamLegal, "Stream.IsStreamLegal");
  s.CanVaryOverTime = KVHOST_STUB(KVGP_StreamSuite9, CanVaryOverTime, "Stream.CanVaryOverTime");
  s.GetValidInterpolations = KVHOST_STUB(KVGP_StreamSuite9, GetValidInterpolations, "Stream.GetValidInterpolations");
  s.GetNewLayerStream = KVHOST_STUB(KVGP_StreamSuite9, GetNewLayerStream, "Stream.GetNewLayerStream");
  s.GetEffectNumParamStreams = KVHOST_STUB(KVGP_StreamSuite9, GetEffectNumParamStreams, "Stream.GetEffectNumParamStreams");
  s.GetNewEffectStreamByIndex = KVHOST_STUB(KVGP_StreamSuite9, GetNewEffectStreamByIndex, "Stream.GetNewEffectStreamByIndex");
  s.GetNewMaskStream = KVHOST_STUB(KVGP_StreamSuite9, GetNewMaskStream, "Stream.GetNewMaskStream");
  s.DisposeStream = KVHOST_STUB(KVGP_StreamSuite9, DisposeStream, "Stream.DisposeStream");
  s.GetStreamName = KVHOST_STUB(KVGP_StreamSuite9, GetStreamName, "Stream.GetStreamName");
  s.GetStreamProperties = KVHOST_STUB(KVGP_StreamSuite9, GetStreamProperties, "Stream.GetStreamProperties");
  s.IsStreamTimevarying = KVHOST_STUB(KVGP_StreamSuite9, IsStreamTimevarying, "Stream.IsStreamTimevarying");
  s.GetStreamType = KVHOST_STUB(KVGP_StreamSuite9, GetStreamType, "Stream.GetStreamType");
  s.GetNewStreamValue = KVHOST_STUB(KVGP_StreamSuite9, GetNewStreamValue, "Stream.GetNewStreamValue");
  s.DisposeStreamValue = KVHOST_STUB(KVGP_StreamSuite9, DisposeStreamValue, "Stream.DisposeStreamValue");
  s.SetStreamValue = KVHOST_STUB(KVGP_StreamSuite9, SetStreamValue, "Stream.SetStreamValue");
  s.GetExpressionState = KVHOST_STUB(KVGP_StreamSuite9, GetExpressionState, "Stream.GetExpressionState");
  s.SetExpressionState = KVHOST_STUB(KVGP_StreamSuite9, SetExpressionState, "Stream.SetExpressionState");
  s.DuplicateStreamRef = KVHOST_STUB(KVGP_StreamSuite9, DuplicateStreamRef, "Stream.DuplicateStreamRef");
  return s;
}

const KVGP_StreamSuite9 kSuite = MakeSuite();
const kvhost::SuiteRegistration kRegistration(kKVGPStreamSuite, kKVGPStreamSuiteVersion9, &kSuite);
}  // namespace
