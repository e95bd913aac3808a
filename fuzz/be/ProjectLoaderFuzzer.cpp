// Feeds arbitrary bytes to the ".tdproj" loader, saves what loads, and asks
// every parameter of its clips for its value before, at, between and after its keys.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <vector>
#include <string>

#include "BE/BE.h"
#include "qelcore/utility/TextConversion.h"

namespace {

// Each input goes to a temporary file and through the loader; a project that loads is serialized
// and then walked from the root's direct items through sequences, tracks and clips to the
// component parameters. The values read are not compared with anything, so a run only shows
// whether the calls get through.
void AskEveryKeyedValue(const BE::IProjectRef& project) {
  const BE::IBinRef root(project->GetRootItem());
  for (std::size_t i = 0; root && i < root->GetItemCount(); ++i) {
    const BE::IClipProjectItemRef item(root->GetItem(i));
    const BE::ISequenceRef sequence = item ? BE::MasterClipUtils::GetSequence(item->GetMasterClip()) : BE::ISequenceRef();
    if (!sequence) continue;
    for (const qelcore::Guid& type : {BE::kMediaType_Video, BE::kMediaType_Audio}) {
      const BE::ITrackGroupRef group = sequence->GetTrackGroup(type);
      for (std::size_t t = 0; group && t < group->GetTrackCount(); ++t)
        for (const BE::ITrackItemRef& clip : group->GetTrack(t)->GetTrackItems(BE::kTrackItemType_Clip)) {
          const VRT::InterfaceRef<BE::IComponentOwner> owner(clip);
          const BE::IComponentChainRef chain = owner ? owner->GetComponentChain() : BE::IComponentChainRef();
          for (std::size_t c = 0; chain && c < chain->GetComponentCount(); ++c) {
            const BE::IComponentRef component = chain->GetComponent(c);
            for (std::size_t p = 0; p < component->GetParamCount(); ++p) {
              const BE::IParameterRef param = component->GetParam(static_cast<int64_t>(p));
              const std::vector<TVM::AnyKeyframe> keys = param->GetKeyframes();
              TVM::AnyKeyframe record;
              // Without keys the loop below is skipped and the parameter is asked once, at time 0.
              const int64_t first = keys.empty() ? 0 : keys.front().time.GetTicks();
              // The guard is needed because subtracting one from the smallest time would overflow.
              int64_t previous = first > INT64_MIN ? first - 1 : first;
              for (const TVM::AnyKeyframe& k : keys) {
                const int64_t at = k.time.GetTicks();
                // Both times are halved before they are added, as their sum could overflow. Keys
                // at 10 and 20 are asked at 9, 10, 15, 20 and 21.
                BE::GetKeyframeRecordAt(param, qelmediatypes::TickTime(previous / 2 + at / 2), record);
                BE::GetKeyframeRecordAt(param, k.time, record);
                previous = at;
              }
              BE::GetKeyframeRecordAt(param, qelmediatypes::TickTime(previous < INT64_MAX ? previous + 1 : previous), record);
            }
          }
        }
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The loader takes a path, so one file per process is reused and overwritten by each input; the
  // process id keeps parallel runs apart.
  static const std::string path = "/tmp/be-loader-fuzz-" + std::to_string(::getpid()) + ".tdproj";
  if (FILE* f = std::fopen(path.c_str(), "wb")) {
    std::fwrite(data, 1, size, f);
    std::fclose(f);
  } else {
    return 0;
  }
  BE::IProjectRef project;
  if (BE::GetBackend()->LoadProject(qelcore::utility::UTF8ToUTF16(path), {}, project) >= 0 && project) {
    std::string xml;
    project->SerializeAsProjectXml(xml);
    AskEveryKeyedValue(project);
  }
  return 0;
}
