#pragma once
// The host's info panel on the command line. On a terminal the module's
// progress is one live line: a bar, the percent and the current step, redrawn
// in place; elsewhere (a file, a pipe) every text is a plain line of its own.
#include <iosfwd>
#include <string>

namespace kvtool {

class InfoPanel {
public:
  InfoPanel(std::ostream& out, bool terminal) : mOut(out), mTerminal(terminal) {}
  ~InfoPanel() { Finish(); }
  InfoPanel(const InfoPanel&) = delete;
  InfoPanel& operator=(const InfoPanel&) = delete;

  /// One text the module put into the info panel.
  void Line(const std::string& line);
  /// Ends the live line, so that what is printed next starts on a line of its own.
  void Finish();

private:
  void Draw();

  std::ostream& mOut;
  bool mTerminal;
  bool mOpen = false;  // the live line is on the screen
  int mPercent = 0;
  std::string mStep;
};

}  // namespace kvtool
