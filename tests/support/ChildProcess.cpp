#include "support/ChildProcess.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/Clock.h"

ChildProcess::ChildProcess(const std::string& path, const std::vector<std::string>& environment,
                           const std::vector<std::string>& arguments) {
  std::vector<char*> argv{const_cast<char*>(path.c_str())};
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  pid_ = fork();
  if (pid_ != 0) return;
  for (const std::string& entry : environment) putenv(const_cast<char*>(entry.c_str()));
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
    if (platform::timeGetTime() - start > static_cast<uint32_t>(timeoutMs)) return false;
    platform::sleepMs(10);
  }
}
