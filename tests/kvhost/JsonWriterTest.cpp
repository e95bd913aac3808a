// The host project's JSON text is pinned: a project holding every kind of
// value the model keeps (texts that need escaping, numbers of every size,
// keyframes with eases and tangents, markers, masks, effects, proxies) is
// written exactly as tests/kvhost/expected/every-value.json holds it.
// TANDREL_UPDATE_EXPECTED=1 writes the file anew after a change meant to
// change it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "kvhost/Host.h"
#include "kvhost/ProjectJson.h"

namespace {

namespace fs = std::filesystem;
using namespace kvhost::model;

fs::path SourceDir() {
  const char* source = std::getenv("TANDREL_SOURCE");
  return fs::path(source ? source : ".") / "tests" / "kvhost";
}

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(JsonWriterTest, WritesEveryValueAsPinned) {
  kvhost::Host::Get().Reset();
  std::string error;
  ASSERT_TRUE(LoadProjectFile((SourceDir() / "fixtures" / "every-value.json").string(), &error)) << error;
  const std::string written = SaveProjectJson(*Current());
  const fs::path expected = SourceDir() / "expected" / "every-value.json";
  if (std::getenv("TANDREL_UPDATE_EXPECTED")) std::ofstream(expected, std::ios::binary) << written;
  EXPECT_EQ(written, ReadFile(expected));
}

}  // namespace
