#pragma once
// The media-type library's named rates and times, as the framework names them.
#include "qelmediatypes/TickTime.h"

namespace VRT {

using qelmediatypes::kFrameRate_23976;
using qelmediatypes::kFrameRate_Video24;
using qelmediatypes::kFrameRate_Video30;
using qelmediatypes::kFrameRate_Video50;
using qelmediatypes::kFrameRate_Video60;
using qelmediatypes::kFrameRate_VideoNTSC;
using qelmediatypes::kFrameRate_VideoNTSC_HD;
using qelmediatypes::kFrameRate_VideoPAL;
using qelmediatypes::kFrameRate_Zero;
using qelmediatypes::kTime_Max;
using qelmediatypes::kTime_Zero;

}  // namespace VRT
