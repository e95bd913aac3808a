// The backend, the media-info probe, and saving a project to a file.
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <sndfile.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "Model.h"
#include "qelcore/File.h"
#include "qelcore/utility/TextConversion.h"

namespace BE {
namespace impl {
namespace {

/// Why this thread's last load or exchange parse was refused (empty after a success).
thread_local std::string tLastLoadDiagnostic;
/// Why this thread's last save failed (empty after a success).
thread_local std::string tLastSaveDiagnostic;

/// Answers a refusal and keeps its diagnostic for LastLoadDiagnostic.
Result Refuse(Result r, std::string diagnostic) {
  tLastLoadDiagnostic = std::move(diagnostic);
  return r;
}

class BackendImpl : public VRT::Object<IBackend, IPropertySet> {
public:
  PropertyStore prefs;

  Result LoadProject(const std::u16string& path, const IProgressRef& progress, IProjectRef& project) override {
    project.Reset();
    tLastLoadDiagnostic.clear();
    const std::string native = qelcore::FileUtils::ToNativePath(path);
    std::ifstream in(native, std::ios::binary);
    if (!in) return Refuse(kErrorFileAccess, "the file cannot be opened for reading: " + std::string(std::strerror(errno)));
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    if (size < 0) return Refuse(kErrorFileAccess, "the file cannot be read (it is not a regular file)");
    if (static_cast<uint64_t>(size) > GetReadLimits().maxBytes)
      return Refuse(kErrorMalformedProject, "the file is larger than " + std::to_string(GetReadLimits().maxBytes) + " bytes");
    in.seekg(0);
    std::string data(static_cast<std::size_t>(size), '\0');
    if (size > 0 && !in.read(data.data(), size)) return Refuse(kErrorFileAccess, "the file cannot be read to its end");
    Ref<ProjectImpl> p;
    const Result r = ReadProjectXml(data.data(), data.size(), nullptr, progress, p, tLastLoadDiagnostic);
    if (r < 0) return r;
    if (p->name.empty()) {  // a project without a name is named after its file
      std::u16string file = qelcore::FileUtils::GetPathFileName(path);
      const std::u16string ext = qelcore::FileUtils::GetPathExtension(file);
      p->name = file.substr(0, file.size() - ext.size());
    }
    project = IProjectRef(static_cast<IProject*>(p.Get()));
    return kSuccess;
  }

  IProjectRef CreateProject(const std::u16string& name, const IProjectSettingsRef& settings, const VRT::InterfaceRef<VRT::IUnknown>&,
                            bool) override {
    auto p = VRT::MakeObjectRef<ProjectImpl>();
    p->name = name;
    if (settings) p->settings->CopyFrom(*settings);
    return IProjectRef(static_cast<IProject*>(p.Get()));
  }

  Result CreateProjectFromExchangeXml(const std::string& text, IProjectRef& project, const qelcore::ImmutableString& exchangeName) override {
    project.Reset();
    tLastLoadDiagnostic.clear();
    if (text.size() > GetReadLimits().maxBytes)
      return Refuse(kErrorMalformedProject, "the text is larger than " + std::to_string(GetReadLimits().maxBytes) + " bytes");
    Ref<ProjectImpl> p;
    const Result r = ReadProjectXml(text.data(), text.size(), &exchangeName, {}, p, tLastLoadDiagnostic);
    if (r < 0) return r;
    project = IProjectRef(static_cast<IProject*>(p.Get()));
    return kSuccess;
  }

  BE_IMPLEMENT_PROPERTY_SET(prefs)
};

/// The format of a sound file as libsndfile, which the playback engine reads
/// sound with, reads it: false when it reads none (a picture, a movie, a
/// damaged file) or more channels than a project holds.
bool ProbeSound(const std::string& path, int32_t& channels, int32_t& rate, int64_t& frames) {
  // Only a regular file: opening a fifo or a device could wait for ever.
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error)) return false;
  SF_INFO info;
  std::memset(&info, 0, sizeof info);
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  if (!file) return false;
  sf_close(file);
  if (info.channels < 1 || info.channels > kMaxAudioChannels || info.samplerate <= 0 || info.frames < 0) return false;
  channels = info.channels;
  rate = info.samplerate;
  frames = info.frames;
  return true;
}

class MediaInfoImpl : public VRT::Object<IMediaInfo> {
public:
  std::u16string path;
  bool audio = false, video = false;
  FrameRect rect;
  PixelAspectRatio par;
  int64_t sampleDuration = kAudioSampleDuration48k;
  int32_t channels = 0;
  int64_t duration = 0;

  Result Initialize(const std::u16string& p, FrameRate, int64_t, const FrameRect& r, PixelAspectRatio pa, bool,
                    const std::map<std::u16string, std::u16string>&, bool, bool) override {
    path = p, rect = r, par = pa;
    if (!qelcore::File::Exists(p)) return kErrorFileAccess;
    int32_t ch = 0, rate = 0;
    int64_t frames = 0;
    if (ProbeSound(qelcore::FileUtils::ToNativePath(p), ch, rate, frames)) {
      audio = true;
      channels = ch;
      sampleDuration = qelmediatypes::kTicksPerSecond / rate;
      const __int128 ticks = static_cast<__int128>(frames) * qelmediatypes::kTicksPerSecond / rate;
      duration = static_cast<int64_t>(std::min<__int128>(ticks, qelmediatypes::kTime_Max.GetTicks()));
      return kSuccess;
    }
    // Any other file has no sound that can be played; video when it has a frame.
    video = r.Width() > 0 && r.Height() > 0;
    return kSuccess;
  }
  TVM::BinaryData GetBinaryData() const override {
    const std::string utf8 = qelcore::utility::UTF16ToUTF8(path);
    return TVM::BinaryData(utf8.data(), utf8.size());
  }
  std::u16string GetPath() const override { return path; }
  bool HasAudio() const override { return audio; }
  bool HasVideo() const override { return video; }
  FrameRect GetFrameRect() const override { return rect; }
  PixelAspectRatio GetPixelAspectRatio() const override { return par; }
  int64_t GetAudioSampleDuration() const override { return sampleDuration; }
  int32_t GetAudioChannelCount() const override { return channels; }
  int64_t GetDuration() const override { return duration; }
};

// Registered by its text: kMediaInfoClassID lives in another source file, whose
// statics may not be made yet when this one's are.
const VRT::ClassRegistration kMediaInfoClass(qelcore::Guid::FromString("ABBB22E3-1D4D-4c87-8BFF-3162577F0528"), [] {
  return VRT::InterfaceRef<VRT::IUnknown>(static_cast<IMediaInfo*>(new MediaInfoImpl));
});

/// Writes all of data to fd; false on any failure.
bool WriteAll(int fd, const std::string& data) {
  std::size_t done = 0;
  while (done < data.size()) {
    const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

/// The process's file-creation mask, read without changing it (another
/// thread may create files meanwhile); set and restored where the system
/// does not tell it.
mode_t CurrentUmask() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("Umask:", 0) == 0) return static_cast<mode_t>(std::strtoul(line.c_str() + 6, nullptr, 8) & 0777);
  const mode_t mask = ::umask(022);
  ::umask(mask);
  return mask;
}

/// Gives the new content of a file the permissions the file had (and its
/// owner and group where the process may), or those of a new file.
bool TakeOverPermissions(int fd, const std::string& target) {
  struct stat old;
  if (::stat(target.c_str(), &old) != 0) return ::fchmod(fd, 0666 & ~CurrentUmask()) == 0;
  bool sameOwner = old.st_uid == ::geteuid() && old.st_gid == ::getegid();
  if (!sameOwner) {
    // Only a privileged process may give a file away; another one keeps at
    // least the group where it belongs to it, and saves the content as its own,
    // as an editor that replaces a file does.
    if (::fchown(fd, old.st_uid, old.st_gid) == 0) sameOwner = true;
    else if (errno != EPERM) return false;
    else if (::fchown(fd, static_cast<uid_t>(-1), old.st_gid) != 0 && errno != EPERM) return false;
  }
  // Set-id bits stay only on a file whose owner and group were kept.
  return ::fchmod(fd, old.st_mode & (sameOwner ? 07777 : 0777)) == 0;
}

/// The folder part of a native path ("." for a bare name).
std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

/// What a file that is not a regular one is, for a refusal.
const char* KindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISFIFO(mode)) return "a fifo";
  if (S_ISSOCK(mode)) return "a socket";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  return "not a regular file";
}

/// Where a save to path writes, looked at without following links: a
/// symbolic link is followed to the file it names (which may not be there
/// yet), so that the link stays and its file gets the content. Answers false,
/// with why, for a target that is there and is not a regular file, and for
/// links that never end.
bool SaveTarget(const std::string& named, std::string& target, std::string& why) {
  constexpr int kMaxLinks = 40;  // as many as the system follows itself
  std::string path = named;
  for (int links = 0;; ++links) {
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0) {
      target = path;  // nothing there: a new file (or a folder that fails later)
      return true;
    }
    if (S_ISREG(st.st_mode)) {
      target = path;
      return true;
    }
    if (!S_ISLNK(st.st_mode)) {
      why = path + " is " + KindOf(st.st_mode) + ", not a regular file: it is left as it is";
      return false;
    }
    if (links == kMaxLinks) {
      why = named + " is a symbolic link in a chain of more than " + std::to_string(kMaxLinks) + " links";
      return false;
    }
    std::string to(PATH_MAX, '\0');
    const ssize_t n = ::readlink(path.c_str(), to.data(), to.size());
    if (n <= 0 || static_cast<std::size_t>(n) >= to.size()) {
      why = path + " is a symbolic link that cannot be read: " + std::strerror(n < 0 ? errno : n == 0 ? EINVAL : ENAMETOOLONG);
      return false;
    }
    to.resize(static_cast<std::size_t>(n));
    path = to.front() == '/' ? to : FolderOf(path) + "/" + to;
  }
}

/// Answers r for a save, keeping why it failed for LastSaveDiagnostic.
Result SaveFailed(Result r, std::string why) {
  tLastSaveDiagnostic = std::move(why);
  return r;
}

}  // namespace

Result ProjectImpl::SaveToPath(const std::u16string& path, int32_t, VRT::InterfaceRef<VRT::IUnknown>*, bool, const SaveCompletion& completion) {
  auto finish = [&](Result r) {
    if (completion) completion(r);
    return r;
  };
  tLastSaveDiagnostic.clear();
  if (path.empty()) return finish(SaveFailed(kErrorInvalidArgument, "no file was named"));
  std::string target, why;
  if (!SaveTarget(qelcore::FileUtils::ToNativePath(path), target, why)) return finish(SaveFailed(kErrorFileAccess, why));
  const std::string folder = FolderOf(target);
  std::string xml;
  const Result r = SerializeAsProjectXml(xml);
  if (r < 0) return finish(SaveFailed(r, "the project cannot be written as a project file"));
  // The new content goes to a temporary file beside the target that is renamed
  // over it only when completely written, so a failure never damages the old file.
  std::string temp = folder + "/.tdproj-save-XXXXXX";
  const int fd = ::mkstemp(temp.data());
  if (fd < 0) return finish(SaveFailed(kErrorFileAccess, "no new file can be made in " + folder + ": " + std::strerror(errno)));
  bool ok = TakeOverPermissions(fd, target) && WriteAll(fd, xml) && ::fsync(fd) == 0;
  int error = ok ? 0 : errno;
  ok = (::close(fd) == 0) && ok;
  if (ok && ::rename(temp.c_str(), target.c_str()) != 0) ok = false;
  if (!ok) {
    if (!error) error = errno;
    ::unlink(temp.c_str());
    return finish(SaveFailed(kErrorFileAccess, target + " cannot be written: " + std::strerror(error)));
  }
  return finish(kSuccess);
}

Result ProjectImpl::SerializeAsExchangeXml(VRT::InterfaceRef<VRT::IUnknown>*, const qelcore::ImmutableString& exchangeName, std::string& xml) {
  try {
    xml = WriteProjectXml(*this, &exchangeName);
    return kSuccess;
  } catch (const std::exception&) {
    return kErrorInvalidArgument;
  }
}

Result ProjectImpl::SerializeAsProjectXml(std::string& xml) {
  try {
    xml = WriteProjectXml(*this, nullptr);
    return kSuccess;
  } catch (const std::exception&) {
    return kErrorInvalidArgument;
  }
}

}  // namespace impl

IBackendRef GetBackend() {
  static const IBackendRef backend = [] {
    auto b = VRT::MakeObject<impl::BackendImpl>();
    return b;
  }();
  return backend;
}

std::string LastLoadDiagnostic() { return impl::tLastLoadDiagnostic; }

std::string LastSaveDiagnostic() { return impl::tLastSaveDiagnostic; }

ReadLimits& GetReadLimits() {
  static ReadLimits limits;
  return limits;
}

IMediaRef MediaFactory::CreateFileMedia(const IMediaInfoRef& info, const TVM::BinaryData& data, const std::map<std::u16string, std::u16string>&,
                                        FrameRate defaultRate, bool videoOff, bool audioOff, int32_t, int32_t) {
  if (!info) return {};
  MediaDescription d;
  d.path = info->GetPath();
  d.name = qelcore::FileUtils::GetPathFileName(d.path);
  d.importerData = data;
  d.hasVideo = info->HasVideo() && !videoOff;
  if (d.hasVideo) {
    d.video.frameRect = info->GetFrameRect();
    d.video.frameDuration = defaultRate.GetTicksPerFrame();
    d.video.duration = info->GetDuration();
    d.video.par = d.video.sourcePar = info->GetPixelAspectRatio();
  }
  if (info->HasAudio() && !audioOff) {
    OfflineAudioStreamInfo a;
    a.sampleDuration = info->GetAudioSampleDuration();
    a.duration = info->GetDuration();
    a.channelValue = std::max(0, info->GetAudioChannelCount() - 1);
    d.audio.push_back(a);
  }
  if (!d.hasVideo && d.audio.empty()) return {};
  return CreateMedia(d);
}

}  // namespace BE
