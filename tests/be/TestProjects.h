#pragma once
// Builds small projects through the library's factories and actions, the way the exporter does.
#include <string>

#include <gtest/gtest.h>

#include <cstdlib>

#include "BE/BE.h"
#include "VRT/ClassFactory.h"
#include "qelcore/File.h"
#include "VRT/Time.h"

namespace betest {

inline void Run(const BE::IActionExecutorRef& executor, const BE::IActionRef& action) {
  ASSERT_TRUE(action);
  ASSERT_EQ(executor->Execute(action, 0, 0), BE::kSuccess);
}

/// Ticks of s seconds.
inline int64_t Sec(double s) { return static_cast<int64_t>(s * qelmediatypes::kTicksPerSecond); }

/// Where the repository's files are.
inline std::string SourceDir() {
  const char* s = std::getenv("TANDREL_SOURCE");
  return s ? s : "/work/main";
}

/// A media with video (and audio when asked).
inline BE::IMediaRef MakeMedia(const std::u16string& path, bool audio, int64_t duration = Sec(10)) {
  BE::MediaFactory::MediaDescription d;
  d.path = path;
  d.name = qelcore::FileUtils::GetPathFileName(path);
  d.hasVideo = true;
  d.video.frameRect = {0, 0, 1920, 1080};
  d.video.frameDuration = qelmediatypes::kFrameRate_VideoNTSC.GetTicksPerFrame();
  d.video.duration = duration;
  if (audio) {
    BE::MediaFactory::OfflineAudioStreamInfo a;
    a.sampleDuration = BE::kAudioSampleDuration48k;
    a.duration = duration;
    d.audio.push_back(a);
  }
  return BE::MediaFactory::CreateMedia(d);
}

}  // namespace betest

namespace betest {

/// The component chain of a track item or clip.
template <class T>
BE::IComponentChainRef Chain(const T& owner) {
  return VRT::InterfaceRef<BE::IComponentOwner>(owner)->GetComponentChain();
}

/// The markers of a sequence or clip.
template <class T>
BE::IMarkerCollectionRef Markers(const T& owner) {
  return VRT::InterfaceRef<BE::IMarkerOwner>(owner)->GetMarkers();
}

}  // namespace betest
