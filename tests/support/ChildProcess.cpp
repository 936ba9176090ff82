/*
 * Forks a child and execs a program in it, with extra environment entries and an optional file for
 * its output. pid_ holds the child while it runs and is set to -1 once the child is reaped, which
 * makes later waits, stops and the destructor do nothing. waitExit polls with WNOHANG every 10 ms
 * until the timeout, and stop sends a signal and then waits the same way.
 */
#include "support/ChildProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/Clock.h"

ChildProcess::ChildProcess(const std::string& path, const std::vector<std::string>& environment,
                           const std::vector<std::string>& arguments, const std::string& outputFile) {
  // argv is built before the fork, so the child only uses memory that was prepared in the parent.
  std::vector<char*> argv{const_cast<char*>(path.c_str())};
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  pid_ = fork();
  if (pid_ != 0) return;
  // putenv keeps the pointer rather than a copy; the strings stay alive in the child until execv
  // replaces the process.
  for (const std::string& entry : environment) putenv(const_cast<char*>(entry.c_str()));
  if (!outputFile.empty()) {
    const int fd = open(outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // The child ends with _exit(127) on failure, so no exit handlers or stdio buffers copied from
    // the parent run or flush twice.
    if (fd < 0) _exit(127);
    dup2(fd, 1);
    dup2(fd, 2);
    close(fd);
  }
  execv(path.c_str(), argv.data());
  _exit(127);
}

ChildProcess::~ChildProcess() {
  if (pid_ <= 0) return;
  kill(pid_, SIGKILL);
  waitpid(pid_, nullptr, 0);
}

bool ChildProcess::stop(int signal, int timeoutMs) {
  if (pid_ <= 0) return true;
  kill(pid_, signal);
  int exitCode = 0;
  // A child that died from the signal makes waitExit return false, but it is reaped and pid_
  // becomes -1, so stop still reports success.
  return waitExit(timeoutMs, exitCode) || pid_ <= 0;
}

bool ChildProcess::waitExit(int timeoutMs, int& exitCode) {
  if (pid_ <= 0) return false;
  uint32_t start = platform::timeGetTime();
  for (;;) {
    int status = 0;
    pid_t done = waitpid(pid_, &status, WNOHANG);
    if (done == pid_) {
      pid_ = -1;
      if (!WIFEXITED(status)) return false;
      exitCode = WEXITSTATUS(status);
      return true;
    }
    // The unsigned subtraction gives the right elapsed time even if the millisecond timer wraps.
    if (platform::timeGetTime() - start > static_cast<uint32_t>(timeoutMs)) return false;
    platform::sleepMs(10);
  }
}

std::string ChildProcess::thisProgram() {
  char path[4096];
  const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  return n > 0 ? std::string(path, size_t(n)) : "";
}
