#pragma once
// Reads of host streams that the parameter and component exporters share:
// a stream's value at its layer's in-point, a keyframe's value and time, and
// the numbers a host value holds.
#include <cstdint>

#include "BE/Component.h"
#include "export/HostReads.h"
#include "host/KvStreamValue.h"

class KvStream;

namespace Tandrel {

/// The numbers of a host value: one, two or three dimensions, or a colour's alpha, red, green, blue.
void HostNumbers(const KvStreamValue& value, double (&v)[4]);
/// The stream's value at the layer's in-point: the in-point taken in
/// composition time and asked for as a layer time (as constant streams need
/// it); the in-point in ticks at frame goes to ticks when asked for.
KvStreamValue ValueAtInPoint(const SuiteRegistry& r, const HostReads::Layer& layer, const KvStream& stream,
                             qelmediatypes::FrameRate frame, int64_t* ticks = nullptr);
/// Keyframe k of the stream: its value, and its layer time in ticks, exact to the tick.
KvStreamValue KeyframeValue(const SuiteRegistry& r, const KvStream& stream, int32_t k);
int64_t KeyframeTicks(const SuiteRegistry& r, const KvStream& stream, int32_t k, qelmediatypes::FrameRate frame);

/// A keyframe record holding value: linear, no temporal mode, zero eases; a
/// point's spatial part bezier with auto-bezier tangents of zero length.
TVM::AnyKeyframe NewKeyframeRecord(const TVM::AnyValue& value);
/// Ends the export with ExportRefusedError for a value (or a keyframe's ease
/// speed or tangent) that is not a finite number, which no project file holds.
void CheckWritable(const TVM::AnyValue& value);
void CheckWritable(const TVM::AnyKeyframe& record);
/// The parameter's start value; a refusal of the library, or a value no file holds, ends the export.
void SetParamStartValue(const BE::IParameterRef& param, const TVM::AnyValue& value);

}  // namespace Tandrel
