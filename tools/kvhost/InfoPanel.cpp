#include "InfoPanel.h"

#include <algorithm>
#include <cstdlib>
#include <ostream>

namespace kvtool {
namespace {
constexpr const char* kProgressSuffix = " % done.";
constexpr int kBarWidth = 20;
}  // namespace

void InfoPanel::Line(const std::string& line) {
  if (line.empty()) return;
  if (!mTerminal) {
    mOut << line << "\n";
    return;
  }
  if (line.find(kProgressSuffix) != std::string::npos)
    mPercent = std::clamp(std::atoi(line.c_str()), 0, 100);
  else
    mStep = line;
  Draw();
}

void InfoPanel::Draw() {
  const int filled = mPercent * kBarWidth / 100;
  // Back to the start of the line and clear it, then the bar, the percent and the step.
  mOut << "\r\x1b[K[" << std::string(std::size_t(filled), '#') << std::string(std::size_t(kBarWidth - filled), ' ')
       << "] " << mPercent << " %";
  if (!mStep.empty()) mOut << "  " << mStep;
  mOut << std::flush;
  mOpen = true;
}

void InfoPanel::Finish() {
  if (mOpen) mOut << "\n" << std::flush;
  mOpen = false;
}

}  // namespace kvtool
