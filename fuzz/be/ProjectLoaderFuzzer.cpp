// Feeds arbitrary bytes to the ".tdproj" loader, and saves what loads.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "BE/BE.h"
#include "qelcore/utility/TextConversion.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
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
  }
  return 0;
}
