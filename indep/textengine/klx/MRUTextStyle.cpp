/*
 * Keeps the last text style used: a StyleRun for the character fields, with leading and shadow
 * beside it. The constructor asks the font server for its default font name, so the server has to
 * be initialised first for new text to start with a font. Colours are stored as floats and
 * converted to and from bytes in the colour accessors. Accessors lock one recursive mutex, and the
 * object itself is shared through the singleton road.
 */
#include "textengine/klx/MRUTextStyle.h"

#include "qelcore/RecursiveMutex.h"
#include "textengine/klx/FontServer.h"
#include "textengine/klx/SingletonRoad.h"

namespace KLX {
namespace {

qelcore::RecursiveMutex g_textStyleMutex;
using Lock = qelcore::RecursiveMutexLock;

using Road = SingletonRoad<MRUTextStyle, &ReferenceHolder::GetMRUTextStyle, &ReferenceHolder::HasMRUTextStyle,
                           &ReferenceHolder::SetMRUTextStyle>;

// A component outside 0..1 (or not a number) is clamped first, so that it
// never wraps around and its conversion is always defined.
uint8_t ToByte(float component) {
  // Written as a negated test so that NaN, for which every comparison is false, becomes 0 as well;
  // `component < 0.0f` would let it through to the integer conversion.
  if (!(component > 0.0f)) component = 0.0f;
  if (component > 1.0f) component = 1.0f;
  // The fraction is cut, not rounded: 0.5 gives 127.5 and so 127. After the clamp the product lies
  // in 0..255, so the mask changes nothing.
  return static_cast<uint8_t>(static_cast<int>(component * 255.0f) & 0xFF);
}
// Divides in double and narrows afterwards: 255 gives exactly 1, 51 gives about 0.2.
float ToComponent(uint8_t byte) { return static_cast<float>(byte / 255.0); }

Color ToColor(float r, float g, float b) { return Color{ToByte(r), ToByte(g), ToByte(b), 0}; }
void FromColor(const Color& c, float& r, float& g, float& b) {
  r = ToComponent(c.red);
  g = ToComponent(c.green);
  b = ToComponent(c.blue);
}

std::u16string DefaultFontName() {
  // The local reference keeps the server alive during the call even if it is terminated meanwhile.
  boost::shared_ptr<FontServer> server = FontServer::GetInstance();
  return server ? server->GetDefaultFontName() : std::u16string();
}

}  // namespace

MRUTextStyle::MRUTextStyle()
    : leading_(0.0f),
      shadowVisible_(false),
      shadowRed_(0.0f),
      shadowGreen_(0.0f),
      shadowBlue_(0.0f),
      shadowOpacity_(100.0f),
      shadowAngle_(135.0f),
      shadowOffset_(10.0f),
      shadowBlur_(0.0f) {
  // Read once, here: a later change of the font set does not alter the name. Init does not run
  // this constructor when the holder already has a text style, so the shared object's current name
  // is used then.
  run_.mFontName = DefaultFontName();
  run_.mFontSize = 100.0f;
  // Three components of 1 make white, read back as bytes 255, 255, 255; the shadow's zeros make
  // black.
  run_.mFillRed = run_.mFillGreen = run_.mFillBlue = 1.0f;
  run_.mFillVisible = true;
  run_.mStrokeRed = run_.mStrokeGreen = run_.mStrokeBlue = 1.0f;
  run_.mStrokeVisible = false;
  run_.mStrokeWidth = 1.0f;
  run_.mKerning = run_.mTracking = run_.mTsumi = run_.mBaselineShift = 0.0f;
  run_.mFillOverStroke = true;
}

MRUTextStyle::~MRUTextStyle() = default;

bool MRUTextStyle::Init() { return Road::Init(); }
// Drops this module's reference; a style left in the reference holder stays there with its current
// values, and a later Init picks it up again.
void MRUTextStyle::Terminate() { Road::Terminate(); }
boost::shared_ptr<MRUTextStyle> MRUTextStyle::GetInstance() { return Road::GetInstance(); }

// Makes a locked getter and setter for one field, which may be a member of run_ or of this class.
// Values pass by copy and are stored unchecked, which suits the floats and flags below; the font
// name and colours are written out by hand.
#define KLX_TEXT_FIELD(Type, Name, field)                                  \
  Type MRUTextStyle::Get##Name() {                                         \
    Lock lock(g_textStyleMutex);                                           \
    return field;                                                          \
  }                                                                        \
  void MRUTextStyle::Set##Name(Type value) {                               \
    Lock lock(g_textStyleMutex);                                           \
    field = value;                                                         \
  }

KLX_TEXT_FIELD(float, FontSize, run_.mFontSize)
KLX_TEXT_FIELD(float, Kerning, run_.mKerning)
KLX_TEXT_FIELD(float, Tracking, run_.mTracking)
KLX_TEXT_FIELD(float, Tsumi, run_.mTsumi)
KLX_TEXT_FIELD(float, BaselineShift, run_.mBaselineShift)
KLX_TEXT_FIELD(float, StrokeWidth, run_.mStrokeWidth)
KLX_TEXT_FIELD(float, Leading, leading_)
KLX_TEXT_FIELD(float, ShadowOpacity, shadowOpacity_)
KLX_TEXT_FIELD(float, ShadowAngle, shadowAngle_)
KLX_TEXT_FIELD(float, ShadowOffset, shadowOffset_)
KLX_TEXT_FIELD(float, ShadowBlur, shadowBlur_)
KLX_TEXT_FIELD(bool, FillVisible, run_.mFillVisible)
KLX_TEXT_FIELD(bool, StrokeVisible, run_.mStrokeVisible)
KLX_TEXT_FIELD(bool, FillOverStroke, run_.mFillOverStroke)
KLX_TEXT_FIELD(bool, ShadowVisible, shadowVisible_)
#undef KLX_TEXT_FIELD

std::u16string MRUTextStyle::GetFontName() {
  Lock lock(g_textStyleMutex);
  // The copy is made while the lock is held, so the caller never reads a string that another
  // thread is assigning.
  return run_.mFontName;
}

void MRUTextStyle::SetFontName(const std::u16string& name) {
  Lock lock(g_textStyleMutex);
  if (&name != &run_.mFontName) run_.mFontName = name;
}

Color MRUTextStyle::GetFillColor() {
  // One lock spans the three components, so a colour never mixes two writes.
  Lock lock(g_textStyleMutex);
  return ToColor(run_.mFillRed, run_.mFillGreen, run_.mFillBlue);
}
Color MRUTextStyle::GetStrokeColor() {
  Lock lock(g_textStyleMutex);
  return ToColor(run_.mStrokeRed, run_.mStrokeGreen, run_.mStrokeBlue);
}
Color MRUTextStyle::GetShadowColor() {
  Lock lock(g_textStyleMutex);
  return ToColor(shadowRed_, shadowGreen_, shadowBlue_);
}
void MRUTextStyle::SetFillColor(const Color& c) {
  Lock lock(g_textStyleMutex);
  // Stores the components inside run_, so the new colour also shows in GetStyleRun, and a later
  // SetStyleRun replaces it. The shadow colour lives outside run_ and is not affected.
  FromColor(c, run_.mFillRed, run_.mFillGreen, run_.mFillBlue);
}
void MRUTextStyle::SetStrokeColor(const Color& c) {
  Lock lock(g_textStyleMutex);
  FromColor(c, run_.mStrokeRed, run_.mStrokeGreen, run_.mStrokeBlue);
}
void MRUTextStyle::SetShadowColor(const Color& c) {
  Lock lock(g_textStyleMutex);
  FromColor(c, shadowRed_, shadowGreen_, shadowBlue_);
}

StyleRun MRUTextStyle::GetStyleRun() {
  Lock lock(g_textStyleMutex);
  return run_;
}

void MRUTextStyle::SetStyleRun(StyleRun run) {
  Lock lock(g_textStyleMutex);
  // The parameter is already the caller's copy, so it can be moved in. Components are not clamped
  // here: a red of 1.5 comes back as 1.5 from GetStyleRun but as 255 from GetFillColor.
  run_ = std::move(run);
}

}  // namespace KLX
