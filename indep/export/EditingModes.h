#pragma once
// The editing modes of Tandrel's project settings, chosen from a composition's
// frame size, frame rate and pixel aspect ratio, with the capture format that
// belongs to each mode.
#include <cstdint>

#include "qelcore/Guid.h"
#include "qelmediatypes/PixelAspectRatio.h"
#include "qelmediatypes/TickTime.h"

namespace Tandrel {

namespace EditingModes {
extern const qelcore::Guid kDefault;            // 9678AF98-A7B7-4bdb-B477-7AC9C8DF4A4E
extern const qelcore::Guid kNTSC720x480;        // 0F3C7317-CF5D-44e8-8B19-1BC6D7B05CE6
extern const qelcore::Guid kPAL720x576;         // E2E6D6B0-7E3D-4455-BF93-0D9C3C791E4E
extern const qelcore::Guid k23976_720x480;      // 7429196E-B800-4662-BCE0-8AB2B5C223F1
extern const qelcore::Guid kHD1920x1080;        // 1B90EC9C-344A-42d2-8B34-E4391919B532
extern const qelcore::Guid k23976_1920x1080;    // 5C9682BA-D9C7-4189-A5B8-26674E4061D2
extern const qelcore::Guid kNTSCHD1280x720;     // 76A0F529-A7F6-4c16-9B68-59F8B6F61EFF
extern const qelcore::Guid kNTSC720x486;        // 08FB40FD-7312-4d98-ADCC-E92D0B92F840
extern const qelcore::Guid kHD1440x1080;        // A3D8B249-05D3-43b8-8443-B74608FD0638
extern const qelcore::Guid kHD1280x720;         // C7198254-00C4-446d-BEB0-2F506EABC549
/// A mode that the capture formats know but that no frame format selects.
extern const qelcore::Guid kUnselected;         // 6E7F2ECA-ECB1-4fb9-93A3-0D2EFDD101E9

extern const qelcore::Guid kCaptureFormatA;     // 0AE2B9B7-6EFC-424f-AADF-1A2DEDD5E8FF
extern const qelcore::Guid kCaptureFormatB;     // DE3875DB-8246-46c9-AF7C-F3F5305C4873
extern const qelcore::Guid kCaptureFormatC;     // AE351743-B529-451e-A2D4-9CCF1AD8D8B6
}  // namespace EditingModes

/// An editing mode with the field code it comes with (0, 1 or 2).
struct EditingModeChoice {
  qelcore::Guid mode;
  int32_t fieldCode = 0;
};

/// The first rule of the frame size that matches the rate and ratio exactly;
/// the default mode with field code 0 when none does.
EditingModeChoice ChooseEditingMode(uint32_t width, uint32_t height, qelmediatypes::FrameRate rate,
                                    qelmediatypes::PixelAspectRatio par);

/// The capture format of the mode's group; the all-zero GUID for another mode.
qelcore::Guid ChooseCaptureFormat(const qelcore::Guid& mode);

}  // namespace Tandrel
