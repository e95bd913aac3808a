#include "ImportFixture.h"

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
