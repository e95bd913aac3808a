/*
 * Resets the one shared reference host around each test and runs whole imports on it. SetUp resets
 * the host before it builds the suite registry from the host's basic suite, and TearDown drops
 * that registry again. ImportProjectText goes through a temporary file and turns a thrown
 * HostErrorCode into its return value.
 */
#include "ImportFixture.h"

#include <unistd.h>

#include <fstream>

#include "host/HostErrorCode.h"
#include "import/ProjectImportSession.h"
#include "kvhost/Model.h"
#include "qelcore/utility/TextConversion.h"
#include "qelui/ModalDriver.h"

void ImportFixture::SetUp() {
  host().Reset();
  qelui::SetModalDriver(nullptr);
  mRegistry = std::make_unique<SuiteRegistry>(host().GetBasicSuite(), kPluginID);
}

void ImportFixture::TearDown() {
  mRegistry.reset();
  qelui::SetModalDriver(nullptr);
}

std::vector<std::string> ImportFixture::InfoLines() const {
  std::vector<std::string> lines;
  for (const std::string& line : host().Shell().infoTexts)
    if (!line.empty()) lines.push_back(line);
  return lines;
}

int ImportFixture::ImportProjectText(const std::string& stem, const std::string& tdproj) {
  const std::string path = ::testing::TempDir() + stem + "_" + std::to_string(::getpid()) + ".tdproj";
  // The unnamed stream is destroyed at the end of this statement, so the text is flushed and the
  // file closed before the session opens it.
  std::ofstream(path, std::ios::trunc) << tdproj;
  KVGP_ItemH root = nullptr;
  EXPECT_EQ(registry().ProjSuite()->GetProjectRootFolder(kvhost::model::ProjectByIndex(0), &root), 0);
  Tandrel::ProjectImportSession session(kPluginID, &registry(), root, nullptr);
  try {
    session.LoadProject(qelcore::utility::UTF8ToUTF16(path));
  } catch (HostErrorCode e) {
    return e;
  }
  return 0;
}
