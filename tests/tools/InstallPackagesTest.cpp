// tools/install-packages.sh, run with --dry-run as root, as a user with sudo
// and as a user without it: the user it runs as is played by a stand-in
// `id` (and `sudo`) on a PATH of the test's own.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "RunProgram.h"

namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

class InstallPackages : public testing::Test {
protected:
  void SetUp() override {
    // Only what the script needs, so that no sudo of the machine is found.
    for (const char* tool : {"sh", "dirname", "grep", "tr"}) {
      const ProgramRun where = RunProgram(std::string("command -v ") + tool);
      ASSERT_EQ(where.exitCode, 0) << tool;
      fs::create_symlink(where.output.substr(0, where.output.find('\n')), bin / tool);
    }
  }
  void Script(const std::string& name, const std::string& body) const {
    std::ofstream(bin / name) << "#!" << (bin / "sh").string() << "\n" << body << "\n";
    fs::permissions(bin / name, fs::perms::owner_all);
  }
  ProgramRun DryRun() const {
    return RunProgram("PATH='" + bin.string() + "' '" + (bin / "sh").string() + "' '" + SourceDir() +
                      "/tools/install-packages.sh' --dry-run");
  }
  ScratchFolder scratch{"install-packages"};
  const fs::path& bin = scratch.Path();
};

TEST_F(InstallPackages, AsRootCallsAptDirectly) {
  Script("id", "echo 0");
  const ProgramRun run = DryRun();
  ASSERT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(run.output.substr(0, run.output.find('\n')), "env DEBIAN_FRONTEND=noninteractive apt-get update");
  // Every package of the list, in its order, and not the list's comment.
  std::string packages;
  std::ifstream list(SourceDir() + "/.ci/packages");
  for (std::string line; std::getline(list, line);)
    if (!line.empty() && line[0] != '#') packages += " " + line;
  EXPECT_THAT(run.output, HasSubstr("\nenv DEBIAN_FRONTEND=noninteractive apt-get install -y" + packages + "\n"));
  EXPECT_THAT(run.output, testing::Not(HasSubstr("#")));
}

TEST_F(InstallPackages, AsAUserGoesThroughSudo) {
  Script("id", "echo 1000");
  Script("sudo", "exec \"$@\"");
  const ProgramRun run = DryRun();
  ASSERT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(run.output.substr(0, run.output.find('\n')), "sudo env DEBIAN_FRONTEND=noninteractive apt-get update");
  EXPECT_THAT(run.output, HasSubstr("\nsudo env DEBIAN_FRONTEND=noninteractive apt-get install -y cmake "));
}

TEST_F(InstallPackages, AsAUserWithoutSudoSaysWhatIsNeeded) {
  Script("id", "echo 1000");
  const ProgramRun run = DryRun();
  EXPECT_EQ(run.exitCode, 1) << run.output;
  EXPECT_THAT(run.output, HasSubstr("needs root: run it as root or install sudo"));
}

}  // namespace
