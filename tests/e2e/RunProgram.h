#pragma once
// Runs a command line through the shell and collects what it printed.
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <string>

struct ProgramRun {
  int exitCode = -1;
  std::string output;  // standard output and standard error together
};

inline std::string BinDir() {
  const char* bin = std::getenv("TANDREL_BIN");
  return bin ? bin : ".";
}

inline ProgramRun RunProgram(const std::string& commandLine) {
  ProgramRun run;
  FILE* pipe = popen((commandLine + " 2>&1").c_str(), "r");
  if (!pipe) return run;
  char buffer[4096];
  std::size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) run.output.append(buffer, n);
  const int status = pclose(pipe);
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

inline ProgramRun RunKvhost(const std::string& arguments) { return RunProgram("'" + BinDir() + "/kvhost' " + arguments); }
