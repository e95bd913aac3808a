// Feeds arbitrary bytes to the host project's JSON reader. A text that loads
// is written back, read again and written once more: the two writes must be
// the same bytes. A text that is refused must leave the open project as it was.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "kvhost/ProjectJson.h"
#include "kvhost/ProjectModel.h"

namespace {

using namespace kvhost::model;

[[noreturn]] void Stop(const char* what, const std::string& detail) {
  std::fprintf(stderr, "%s\n%s\n", what, detail.c_str());
  std::abort();
}

// The project every input starts from, so that a refused text can be checked
// against it.
const std::string& Baseline() {
  static const std::string text = [] {
    std::string error;
    const char* kSeed = R"({"name": "Baseline", "items": [{"id": 1, "type": "folder", "name": "a", "parent": null}]})";
    if (!LoadProjectJson(kSeed, &error)) Stop("the baseline project does not load", error);
    return SaveProjectJson(*Current());
  }();
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string& baseline = Baseline();
  std::string error;
  if (!LoadProjectJson(baseline, &error)) Stop("the baseline project does not load", error);

  const std::string input(reinterpret_cast<const char*>(data), size);
  if (!LoadProjectJson(input, &error)) {
    if (error.empty()) Stop("a refused text gave no message", input);
    if (!Current() || SaveProjectJson(*Current()) != baseline) Stop("a refused text changed the open project", error);
    return 0;
  }
  const std::string first = SaveProjectJson(*Current());
  if (!LoadProjectJson(first, &error)) Stop("the written project does not load again", error + "\n" + first);
  const std::string second = SaveProjectJson(*Current());
  if (second != first) Stop("the second write differs from the first", first + "\n----\n" + second);
  return 0;
}
