// Linked into every test program: sets TANDREL_BIN (the folder of the built
// programs and libraries) and TANDREL_SOURCE (the source tree) unless the
// caller's environment already names them, so a test program finds the
// built module and the fixtures however it is started.
#include <cstdlib>

namespace {
struct TestEnvironment {
  TestEnvironment() {
    ::setenv("TANDREL_BIN", TANDREL_DEFAULT_BIN, 0);
    ::setenv("TANDREL_SOURCE", TANDREL_DEFAULT_SOURCE, 0);
  }
} gTestEnvironment;
}  // namespace
