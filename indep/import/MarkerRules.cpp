#include "import/MarkerRules.h"

#include "import/ClipTiming.h"
#include "qelmediatypes/TickTime.h"

namespace Tandrel {
namespace {
int64_t Sub(int64_t a, int64_t b) { return (qelmediatypes::TickTime(a) - qelmediatypes::TickTime(b)).GetTicks(); }
int64_t Add(int64_t a, int64_t b) { return (qelmediatypes::TickTime(a) + qelmediatypes::TickTime(b)).GetTicks(); }
}  // namespace

MarkerTexts MakeMarkerTexts(const std::u16string& name, const std::u16string& comments, const std::u16string& typeText,
                            bool isChapter, bool isCue) {
  MarkerTexts t;
  std::u16string comment = comments;
  if (isCue) t.cueName = name;
  if (isChapter) t.chapter = name;
  if (!name.empty() && !isCue && !isChapter) comment = comment.empty() ? name : comment + u" (" + name + u")";
  if (comment.empty() && name.empty()) comment = typeText;
  t.comment = comment;
  return t;
}

int64_t MarkerTime(int64_t ms, const std::optional<ClipMarkerContext>& clip) {
  const double m = clip ? UsableSpeed(clip->speed) : 1.0;
  // Marker starts and in points count on the timeline's scale, the source's
  // length in media time: the length is taken to the timeline's scale first.
  if (clip && clip->hasClip && clip->still) {
    const int64_t length = SourceLengthOnTimeline(clip->dur, m);
    const int64_t t = clip->reversed ? Sub(Sub(length, ms), clip->in) : Sub(ms, clip->in);
    return Add(ScaleTicks(t, m), clip->itemStart);
  }
  if (clip && clip->hasClip && clip->reversed) return Sub(clip->dur, ScaleTicks(Add(ms, clip->in), m));
  return ScaleTicks(ms, m);
}

}  // namespace Tandrel
