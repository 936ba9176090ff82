#pragma once
// Runs a program as a child process for end-to-end tests.
#include <sys/types.h>

#include <string>
#include <vector>

class ChildProcess {
public:
  // Starts the program with extra "NAME=value" environment entries and the
  // given arguments; with an output file, its standard output and error go there.
  ChildProcess(const std::string& path, const std::vector<std::string>& environment = {},
               const std::vector<std::string>& arguments = {}, const std::string& outputFile = "");
  ~ChildProcess();  // kills the child if it still runs
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  bool started() const { return pid_ > 0; }
  // Waits up to timeoutMs; true with the exit code when the child exited normally.
  bool waitExit(int timeoutMs, int& exitCode);
  // Sends the signal and waits up to timeoutMs for the child to end.
  bool stop(int signal, int timeoutMs);
  pid_t pid() const { return pid_; }

  // The path of the running test program, for running parts of it in a child.
  static std::string thisProgram();

private:
  pid_t pid_ = -1;
};
