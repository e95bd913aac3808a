/*
 * Maps a frame format to an editing mode and field code, and a mode to its capture format.
 * ChooseEditingMode walks kModeRules from the top and answers the first row whose size, rate and
 * ratio all fit; ChooseCaptureFormat looks a mode up in three fixed groups. Every mode the first
 * can answer, the default included, is in one of those groups, so its result can go straight to
 * the second. A new mode therefore needs a GUID, an enumerator, a case in ModeGuid, a table row
 * and a place in a group.
 */
#include "export/EditingModes.h"

#include <array>

namespace Tandrel {

namespace EditingModes {
const qelcore::Guid kDefault = qelcore::Guid::FromString("9678AF98-A7B7-4bdb-B477-7AC9C8DF4A4E");
const qelcore::Guid kNTSC720x480 = qelcore::Guid::FromString("0F3C7317-CF5D-44e8-8B19-1BC6D7B05CE6");
const qelcore::Guid kPAL720x576 = qelcore::Guid::FromString("E2E6D6B0-7E3D-4455-BF93-0D9C3C791E4E");
const qelcore::Guid k23976_720x480 = qelcore::Guid::FromString("7429196E-B800-4662-BCE0-8AB2B5C223F1");
const qelcore::Guid kHD1920x1080 = qelcore::Guid::FromString("1B90EC9C-344A-42d2-8B34-E4391919B532");
const qelcore::Guid k23976_1920x1080 = qelcore::Guid::FromString("5C9682BA-D9C7-4189-A5B8-26674E4061D2");
const qelcore::Guid kNTSCHD1280x720 = qelcore::Guid::FromString("76A0F529-A7F6-4c16-9B68-59F8B6F61EFF");
const qelcore::Guid kNTSC720x486 = qelcore::Guid::FromString("08FB40FD-7312-4d98-ADCC-E92D0B92F840");
const qelcore::Guid kHD1440x1080 = qelcore::Guid::FromString("A3D8B249-05D3-43b8-8443-B74608FD0638");
const qelcore::Guid kHD1280x720 = qelcore::Guid::FromString("C7198254-00C4-446d-BEB0-2F506EABC549");
const qelcore::Guid kUnselected = qelcore::Guid::FromString("6E7F2ECA-ECB1-4fb9-93A3-0D2EFDD101E9");
const qelcore::Guid kCaptureFormatA = qelcore::Guid::FromString("0AE2B9B7-6EFC-424f-AADF-1A2DEDD5E8FF");
const qelcore::Guid kCaptureFormatB = qelcore::Guid::FromString("DE3875DB-8246-46c9-AF7C-F3F5305C4873");
const qelcore::Guid kCaptureFormatC = qelcore::Guid::FromString("AE351743-B529-451e-A2D4-9CCF1AD8D8B6");
}  // namespace EditingModes

namespace {

using qelmediatypes::FrameRate;
using qelmediatypes::PixelAspectRatio;

// The rules name modes by enumerator, so kModeRules can be constexpr without reading the GUID
// objects, which are made from strings.
enum class Mode { NTSC720x480, PAL720x576, R23976_720x480, HD1920x1080, R23976_1920x1080, NTSCHD1280x720, NTSC720x486,
                  HD1440x1080, HD1280x720 };

// The reference is to a constant at namespace scope, so it stays valid after the call.
const qelcore::Guid& ModeGuid(Mode m) {
  switch (m) {
    case Mode::NTSC720x480: return EditingModes::kNTSC720x480;
    case Mode::PAL720x576: return EditingModes::kPAL720x576;
    case Mode::R23976_720x480: return EditingModes::k23976_720x480;
    case Mode::HD1920x1080: return EditingModes::kHD1920x1080;
    case Mode::R23976_1920x1080: return EditingModes::k23976_1920x1080;
    case Mode::NTSCHD1280x720: return EditingModes::kNTSCHD1280x720;
    case Mode::NTSC720x486: return EditingModes::kNTSC720x486;
    case Mode::HD1440x1080: return EditingModes::kHD1440x1080;
    case Mode::HD1280x720: return EditingModes::kHD1280x720;
  }
  // Reached only by a value that is no enumerator. With no default label, a compiler can warn when
  // a new mode lacks its case.
  return EditingModes::kDefault;
}

// Fills the unused slots of a rule. Accepts skips them, so a composition with a zero rate matches
// no rule instead of every rule with an empty slot.
constexpr FrameRate kNone{0};
constexpr PixelAspectRatio kNoRatio{0, 0};

// One rule: a frame size, up to two rates and two ratios that it accepts, the mode and field code.
struct ModeRule {
  // Compared exactly and in this order: 480x720 does not match a 720x480 rule.
  uint32_t width, height;
  FrameRate rates[2];
  PixelAspectRatio ratios[2];
  Mode mode;
  int32_t fieldCode;
};

// Rows of one size are told apart by rate: 1920x1080 with square pixels gives field code 1 at the
// PAL rate and 0 at the 23.976 rate. Where two rows accept the same format, the upper one wins.
constexpr std::array<ModeRule, 9> kModeRules{{
    {720, 480, {qelmediatypes::kFrameRate_VideoNTSC, kNone}, {{10, 11}, {40, 33}}, Mode::NTSC720x480, 2},
    {720, 480, {qelmediatypes::kFrameRate_23976, kNone}, {{10, 11}, {40, 33}}, Mode::R23976_720x480, 2},
    {720, 576, {qelmediatypes::kFrameRate_VideoPAL, kNone}, {{768, 702}, {1024, 702}}, Mode::PAL720x576, 2},
    {720, 486, {qelmediatypes::kFrameRate_VideoNTSC, kNone}, {{10, 11}, kNoRatio}, Mode::NTSC720x486, 0},
    {1920, 1080, {qelmediatypes::kFrameRate_VideoNTSC, qelmediatypes::kFrameRate_VideoPAL}, {{1, 1}, kNoRatio}, Mode::HD1920x1080, 1},
    {1920, 1080, {qelmediatypes::kFrameRate_23976, kNone}, {{1, 1}, kNoRatio}, Mode::R23976_1920x1080, 0},
    {1280, 720, {qelmediatypes::kFrameRate_VideoNTSC_HD, kNone}, {{1, 1}, kNoRatio}, Mode::NTSCHD1280x720, 0},
    {1280, 720, {qelmediatypes::kFrameRate_VideoNTSC, qelmediatypes::kFrameRate_VideoPAL}, {{1, 1}, kNoRatio}, Mode::HD1280x720, 0},
    {1440, 1080, {qelmediatypes::kFrameRate_VideoNTSC, qelmediatypes::kFrameRate_VideoPAL}, {{1920, 1440}, kNoRatio}, Mode::HD1440x1080, 1},
}};

bool Accepts(const FrameRate (&rates)[2], FrameRate rate) {
  for (FrameRate r : rates)
    if (r != kNone && r == rate) return true;
  return false;
}

bool Accepts(const PixelAspectRatio (&ratios)[2], PixelAspectRatio par) {
  for (PixelAspectRatio r : ratios)
    if (r != kNoRatio && r == par) return true;
  return false;
}

}  // namespace

EditingModeChoice ChooseEditingMode(uint32_t width, uint32_t height, FrameRate rate, PixelAspectRatio par) {
  for (const ModeRule& rule : kModeRules) {
    if (rule.width != width || rule.height != height) continue;
    // One row must accept both values. A 720x480 frame at the NTSC rate with a 1:1 ratio fits no
    // row and ends at the default mode with field code 0.
    if (Accepts(rule.rates, rate) && Accepts(rule.ratios, par)) return {ModeGuid(rule.mode), rule.fieldCode};
  }
  return {EditingModes::kDefault, 0};
}

qelcore::Guid ChooseCaptureFormat(const qelcore::Guid& mode) {
  using namespace EditingModes;
  for (const qelcore::Guid* g : {&kDefault, &kNTSC720x480, &kPAL720x576, &k23976_720x480})
    if (mode == *g) return kCaptureFormatA;
  // Frame size alone does not decide the group: of the two 1280x720 modes, kNTSCHD1280x720 belongs
  // here and kHD1280x720 to the next group.
  for (const qelcore::Guid* g : {&kHD1920x1080, &k23976_1920x1080, &kNTSCHD1280x720, &kNTSC720x486, &kUnselected})
    if (mode == *g) return kCaptureFormatB;
  for (const qelcore::Guid* g : {&kHD1440x1080, &kHD1280x720})
    if (mode == *g) return kCaptureFormatC;
  // No result of ChooseEditingMode gets this far; only a mode from elsewhere does.
  return qelcore::Guid();
}

}  // namespace Tandrel
