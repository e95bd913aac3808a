// The direct writers of the vector streams of shape layers, each one keyframe
// batch of the host's vector-shape library.
#include <functional>

#include "host/HostErrorCode.h"
#include "import/GraphicImporter.h"
#include "kvinternal/U_Utility.h"

namespace Tandrel {
namespace {

// One batch: started, and until it ended the guard deletes its working
// stream, so that a failure on the way writes nothing.
class AddKeyframesBatch {
public:
  // Nothing reaches the host here; the batch opens in Start, so a guard that was never started has
  // nothing to undo.
  AddKeyframesBatch(KVGP_LayerH layer, const TDB_StreamIDPath& path, bool makeConstant)
      : mLayer(layer), mPath(path), mMakeConstant(makeConstant) {}
  ~AddKeyframesBatch() {
    // A throw between Start and End lands here. Once End was called this is skipped, even if the
    // host refused it, so the working stream is not deleted after being handed back.
    if (mStarted && !mEnded) {
      delete mInfo.stream;
      mInfo.stream = nullptr;
      mEnded = true;
    }
  }
  // Two guards holding the same info record would both delete its stream.
  AddKeyframesBatch(const AddKeyframesBatch&) = delete;
  AddKeyframesBatch& operator=(const AddKeyframesBatch&) = delete;

  TDB_Stream& Start() {
    Check(BEE_StartAddKeyframes(mLayer, mPath, mMakeConstant, &mInfo));
    // Set only after the host accepted the start; a refused start leaves the destructor idle.
    mStarted = true;
    if (!mInfo.stream) throw static_cast<HostErrorCode>(KVGP_Err_BAD_HANDLE);
    return *mInfo.stream;
  }
  void End() {
    // Marked before the call, because Check may throw and the destructor must then leave the
    // stream alone.
    mEnded = true;
    Check(BEE_EndAddKeyframes(&mInfo));
  }

private:
  KVGP_LayerH mLayer;
  TDB_StreamIDPath mPath;
  bool mMakeConstant;
  BEE_AddKeyframesInfo mInfo;
  bool mStarted = false;
  bool mEnded = false;
};

// The setters below share this path and differ only in the expected class and the value call. The
// order matters: class check, constant flag, value, end. Any throw before End unwinds through the
// batch, which drops the working stream.
void SetHostStreamValue(KVGP_LayerH layer, const TDB_StreamIDPath& path, uint8_t makeConstant,
                        TDB_StreamClass expected, const std::function<KVGP_Err(TDB_Stream&)>& set) {
  AddKeyframesBatch batch(layer, path, makeConstant != 0);
  TDB_Stream& stream = batch.Start();
  if (stream.GetClass() != expected) {
    U_ReportError(0, 8, "invalid stream type.");
    throw kErrorWrongStreamClass;
  }
  if (makeConstant) Check(TDB_SetConstant(&stream, 0, 1));
  Check(set(stream));
  batch.End();
}

}  // namespace

void SetFillColorStream(KVGP_LayerH layer, const TDB_StreamIDPath& path, const KVGP_Time& time, uint8_t makeConstant,
                        const double* argb) {
  // The lambda may capture by reference, since it runs before this call returns.
  SetHostStreamValue(layer, path, makeConstant, TDB_StreamClass::kFillColor,
                     [&](TDB_Stream& s) { return s.SetColorValue(time, argb); });
}

void SetStrokeColorStream(KVGP_LayerH layer, const TDB_StreamIDPath& path, const KVGP_Time& time,
                          uint8_t makeConstant, const double* argb) {
  SetHostStreamValue(layer, path, makeConstant, TDB_StreamClass::kStrokeColor,
                     [&](TDB_Stream& s) { return s.SetColorValue(time, argb); });
}

void SetOpacityStream(KVGP_LayerH layer, const TDB_StreamIDPath& path, const KVGP_Time& time, uint8_t makeConstant,
                      const float* opacity) {
  // The pointer is read only after the class check passed, and the float is widened because the
  // stream takes doubles.
  SetHostStreamValue(layer, path, makeConstant, TDB_StreamClass::kOpacity,
                     [&](TDB_Stream& s) { return s.SetFloatValue(time, static_cast<double>(*opacity)); });
}

void SetStrokeWidthStream(KVGP_LayerH layer, const TDB_StreamIDPath& path, const KVGP_Time& time,
                          uint8_t makeConstant, const double* width) {
  SetHostStreamValue(layer, path, makeConstant, TDB_StreamClass::kStrokeWidth,
                     [&](TDB_Stream& s) { return s.SetFloatValue(time, *width); });
}

void SetShapeStream(KVGP_LayerH layer, const TDB_StreamIDPath& path, const KVGP_Time& time, uint8_t makeConstant,
                    const OM_Shape* shape) {
  SetHostStreamValue(layer, path, makeConstant, TDB_StreamClass::kShape,
                     [&](TDB_Stream& s) { return s.SetShapeValue(time, *shape); });
}

}  // namespace Tandrel
