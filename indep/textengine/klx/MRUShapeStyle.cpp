/*
 * Keeps the last shape style used as eleven separate fields and hands it out singly or as one
 * ShapeStyle record. Init gets the object through the shared singleton road, then installs two
 * callbacks through which shape-style records load and store it. Terminate takes the callbacks
 * away before dropping the module's reference. The accessors lock one recursive mutex, so a single
 * call is consistent, while several calls in a row are not one unit.
 */
#include "textengine/klx/MRUShapeStyle.h"

#include "qelcore/RecursiveMutex.h"
#include "textengine/klx/SingletonRoad.h"

namespace KLX {
namespace {

// One mutex serves every object of the class.
qelcore::RecursiveMutex g_shapeStyleMutex;
using Lock = qelcore::RecursiveMutexLock;

using Road = SingletonRoad<MRUShapeStyle, &ReferenceHolder::GetMRUShapeStyle, &ReferenceHolder::HasMRUShapeStyle,
                           &ReferenceHolder::SetMRUShapeStyle>;

}  // namespace

// Runs before the object is published, so it takes no lock. The fourth colour byte is 0 for the
// visible fill as well as the hidden stroke and shadow; whether something shows is held in the
// separate flags.
MRUShapeStyle::MRUShapeStyle()
    : fillColor_{255, 0, 0, 0},
      fillVisible_(true),
      strokeColor_{255, 255, 255, 0},
      strokeVisible_(false),
      strokeWidth_(1.0f),
      shadowColor_{0, 0, 0, 0},
      shadowVisible_(false),
      shadowOpacity_(100.0f),
      shadowAngle_(135.0f),
      shadowOffset_(10.0f),
      shadowBlur_(0.0f) {}

MRUShapeStyle::~MRUShapeStyle() = default;

bool MRUShapeStyle::Init() {
  // Comes first so that the callbacks find an object as soon as they are installed; if it throws,
  // no access is installed.
  Road::Init();
  // The shape-style records read and write the kept style through this access.
  SetMRUShapeStyleAccess({[](ShapeStyle& style) {
                            // Looked up at each use, not captured, so the callback itself keeps no
                            // object alive. The local reference holds the object through the copy
                            // even if Terminate runs meanwhile. With no object the record is left
                            // untouched and false is returned.
                            boost::shared_ptr<MRUShapeStyle> kept = GetInstance();
                            if (!kept) return false;
                            // GetStyle stamps its record with version 1, so the record's own
                            // version is put aside and restored: a record of version 3 gets the
                            // kept fields and stays 3.
                            uint32_t version = style.GetVersion();
                            style = kept->GetStyle();
                            style.SetVersion(version);
                            return true;
                          },
                          [](const ShapeStyle& style) {
                            // Without an object the style is dropped silently.
                            if (boost::shared_ptr<MRUShapeStyle> kept = GetInstance()) kept->SetStyle(style);
                          }});
  return true;
}

void MRUShapeStyle::Terminate() {
  // A second call, or one without Init, ends here and leaves the access alone.
  if (!Road::GetInstance()) return;
  // Withdrawn before the reference goes, so records stop asking for a style this module no longer
  // holds. The object itself lives on if the reference holder or another owner still has it.
  SetMRUShapeStyleAccess({});
  Road::Terminate();
}

boost::shared_ptr<MRUShapeStyle> MRUShapeStyle::GetInstance() { return Road::GetInstance(); }

// The value is copied out under the lock. To read or change several fields that must belong
// together, use GetStyle or SetStyle, which cover them with one lock.
Color MRUShapeStyle::GetFillColor() { Lock lock(g_shapeStyleMutex); return fillColor_; }
Color MRUShapeStyle::GetStrokeColor() { Lock lock(g_shapeStyleMutex); return strokeColor_; }
Color MRUShapeStyle::GetShadowColor() { Lock lock(g_shapeStyleMutex); return shadowColor_; }
void MRUShapeStyle::SetFillColor(const Color& c) { Lock lock(g_shapeStyleMutex); fillColor_ = c; }
void MRUShapeStyle::SetStrokeColor(const Color& c) { Lock lock(g_shapeStyleMutex); strokeColor_ = c; }
void MRUShapeStyle::SetShadowColor(const Color& c) { Lock lock(g_shapeStyleMutex); shadowColor_ = c; }
bool MRUShapeStyle::GetFillVisible() { Lock lock(g_shapeStyleMutex); return fillVisible_; }
bool MRUShapeStyle::GetStrokeVisible() { Lock lock(g_shapeStyleMutex); return strokeVisible_; }
bool MRUShapeStyle::GetShadowVisible() { Lock lock(g_shapeStyleMutex); return shadowVisible_; }
// Visibility is independent of the other fields: setting a colour or width does not show the
// stroke, and hiding it loses neither.
void MRUShapeStyle::SetFillVisible(bool v) { Lock lock(g_shapeStyleMutex); fillVisible_ = v; }
void MRUShapeStyle::SetStrokeVisible(bool v) { Lock lock(g_shapeStyleMutex); strokeVisible_ = v; }
void MRUShapeStyle::SetShadowVisible(bool v) { Lock lock(g_shapeStyleMutex); shadowVisible_ = v; }
float MRUShapeStyle::GetStrokeWidth() { Lock lock(g_shapeStyleMutex); return strokeWidth_; }
float MRUShapeStyle::GetShadowOpacity() { Lock lock(g_shapeStyleMutex); return shadowOpacity_; }
float MRUShapeStyle::GetShadowAngle() { Lock lock(g_shapeStyleMutex); return shadowAngle_; }
float MRUShapeStyle::GetShadowOffset() { Lock lock(g_shapeStyleMutex); return shadowOffset_; }
float MRUShapeStyle::GetShadowBlur() { Lock lock(g_shapeStyleMutex); return shadowBlur_; }
// The numeric setters store the value as given, with no range check.
void MRUShapeStyle::SetStrokeWidth(float v) { Lock lock(g_shapeStyleMutex); strokeWidth_ = v; }
void MRUShapeStyle::SetShadowOpacity(float v) { Lock lock(g_shapeStyleMutex); shadowOpacity_ = v; }
void MRUShapeStyle::SetShadowAngle(float v) { Lock lock(g_shapeStyleMutex); shadowAngle_ = v; }
void MRUShapeStyle::SetShadowOffset(float v) { Lock lock(g_shapeStyleMutex); shadowOffset_ = v; }
void MRUShapeStyle::SetShadowBlur(float v) { Lock lock(g_shapeStyleMutex); shadowBlur_ = v; }

ShapeStyle MRUShapeStyle::GetStyle() {
  // One lock for all eleven reads, so the record cannot mix fields from before and after a
  // concurrent SetStyle.
  Lock lock(g_shapeStyleMutex);
  ShapeStyle style;
  style.SetVersion(1);
  style.SetFillColor(fillColor_);
  style.SetFillVisible(fillVisible_);
  style.SetStrokeColor(strokeColor_);
  style.SetStrokeVisible(strokeVisible_);
  style.SetStrokeWidth(strokeWidth_);
  style.SetShadowColor(shadowColor_);
  style.SetShadowVisible(shadowVisible_);
  style.SetShadowOpacity(shadowOpacity_);
  style.SetShadowAngle(shadowAngle_);
  style.SetShadowOffset(shadowOffset_);
  style.SetShadowBlur(shadowBlur_);
  return style;
}

void MRUShapeStyle::SetStyle(const ShapeStyle& style) {
  Lock lock(g_shapeStyleMutex);
  // Colours are written straight into the members through a reference, while flags and numbers
  // come back as results. A new field needs a line here, in GetStyle and in the constructor, or it
  // is lost on the way through a record.
  style.GetFillColor(fillColor_);
  fillVisible_ = style.GetFillVisible();
  style.GetStrokeColor(strokeColor_);
  strokeVisible_ = style.GetStrokeVisible();
  strokeWidth_ = style.GetStrokeWidth();
  style.GetShadowColor(shadowColor_);
  shadowVisible_ = style.GetShadowVisible();
  shadowOpacity_ = style.GetShadowOpacity();
  shadowAngle_ = style.GetShadowAngle();
  shadowOffset_ = style.GetShadowOffset();
  shadowBlur_ = style.GetShadowBlur();
}

}  // namespace KLX
