// The editing mode, field code and capture format chosen for a frame format.
#include <gtest/gtest.h>

#include "export/EditingModes.h"

namespace Tandrel {
namespace {

using qelmediatypes::FrameRate;
using qelmediatypes::PixelAspectRatio;
namespace M = EditingModes;

// One row of the table: a frame format and the three answers expected for it. The identifiers are
// held as pointers to the named constants and followed only when compared.
struct ModeCase {
  uint32_t width, height;
  FrameRate rate;
  PixelAspectRatio par;
  const qelcore::Guid* mode;
  int32_t field;
  const qelcore::Guid* capture;
};

const FrameRate kNTSC = qelmediatypes::kFrameRate_VideoNTSC;
const FrameRate kPAL = qelmediatypes::kFrameRate_VideoPAL;
const FrameRate k23976 = qelmediatypes::kFrameRate_23976;
const FrameRate kNTSCHD = qelmediatypes::kFrameRate_VideoNTSC_HD;
const FrameRate k30 = qelmediatypes::kFrameRate_Video30;

// Size alone does not settle the mode: 720x480 at kNTSC gives kNTSC720x480 with field 2 for pixels
// of 10:11 or 40:33, but kDefault with field 0 for 1:1. In these rows a format without a match,
// even 0x0 at rate zero, gets kDefault, field 0 and kCaptureFormatA.
TEST(ChooseEditingMode, Table) {
  const ModeCase cases[] = {
      {720, 480, kNTSC, {10, 11}, &M::kNTSC720x480, 2, &M::kCaptureFormatA},
      {720, 480, kNTSC, {40, 33}, &M::kNTSC720x480, 2, &M::kCaptureFormatA},
      {720, 480, kNTSC, {1, 1}, &M::kDefault, 0, &M::kCaptureFormatA},
      {720, 480, k23976, {40, 33}, &M::k23976_720x480, 2, &M::kCaptureFormatA},
      {720, 480, k30, {10, 11}, &M::kDefault, 0, &M::kCaptureFormatA},
      {720, 576, kPAL, {768, 702}, &M::kPAL720x576, 2, &M::kCaptureFormatA},
      {720, 576, kPAL, {1024, 702}, &M::kPAL720x576, 2, &M::kCaptureFormatA},
      {720, 576, kPAL, {1, 1}, &M::kDefault, 0, &M::kCaptureFormatA},
      {720, 486, kNTSC, {10, 11}, &M::kNTSC720x486, 0, &M::kCaptureFormatB},
      {720, 486, kNTSC, {40, 33}, &M::kDefault, 0, &M::kCaptureFormatA},
      {1920, 1080, kNTSC, {1, 1}, &M::kHD1920x1080, 1, &M::kCaptureFormatB},
      {1920, 1080, kPAL, {1, 1}, &M::kHD1920x1080, 1, &M::kCaptureFormatB},
      {1920, 1080, k23976, {1, 1}, &M::k23976_1920x1080, 0, &M::kCaptureFormatB},
      {1920, 1080, k30, {1, 1}, &M::kDefault, 0, &M::kCaptureFormatA},
      {1280, 720, kNTSCHD, {1, 1}, &M::kNTSCHD1280x720, 0, &M::kCaptureFormatB},
      {1280, 720, kPAL, {1, 1}, &M::kHD1280x720, 0, &M::kCaptureFormatC},
      {1280, 720, kNTSC, {1, 1}, &M::kHD1280x720, 0, &M::kCaptureFormatC},
      {1440, 1080, kNTSC, {1920, 1440}, &M::kHD1440x1080, 1, &M::kCaptureFormatC},
      {1440, 1080, kPAL, {1, 1}, &M::kDefault, 0, &M::kCaptureFormatA},
      {640, 480, kNTSC, {1, 1}, &M::kDefault, 0, &M::kCaptureFormatA},
      {0, 0, qelmediatypes::kFrameRate_Zero, {1, 1}, &M::kDefault, 0, &M::kCaptureFormatA},
  };
  for (const ModeCase& c : cases) {
    // Names the row in a failure, since the loop runs the same checks for each one.
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " @" << c.rate.GetTicksPerFrame() << " "
                                    << c.par.numerator << ":" << c.par.denominator);
    const EditingModeChoice choice = ChooseEditingMode(c.width, c.height, c.rate, c.par);
    EXPECT_EQ(choice.mode, *c.mode);
    EXPECT_EQ(choice.fieldCode, c.field);
    // The capture format is looked up from the mode just returned, not from the expected one, so
    // this checks the two functions chained together.
    EXPECT_EQ(ChooseCaptureFormat(choice.mode), *c.capture);
  }
}

TEST(ChooseCaptureFormat, FourteenIdentifiers) {
  EXPECT_EQ(ChooseCaptureFormat(M::kUnselected), M::kCaptureFormatB);
  // A capture format is not an editing mode, so passing one in gives the empty Guid, as the empty
  // Guid itself does.
  EXPECT_EQ(ChooseCaptureFormat(M::kCaptureFormatA), qelcore::Guid());
  EXPECT_EQ(ChooseCaptureFormat(qelcore::Guid()), qelcore::Guid());
  // The table compares constants with themselves, so only a spelled-out text notices a changed
  // digit.
  EXPECT_EQ(M::kDefault.ToString(), "9678AF98-A7B7-4BDB-B477-7AC9C8DF4A4E");
  EXPECT_EQ(M::kCaptureFormatC.ToString(), "AE351743-B529-451E-A2D4-9CCF1AD8D8B6");
}

}  // namespace
}  // namespace Tandrel
