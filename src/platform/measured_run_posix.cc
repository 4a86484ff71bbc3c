// POSIX side of measured_run.h: fork, exec and wait4 for its resource use.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/measured_run.h"

namespace huevox::platform {
namespace {

double seconds(const timeval& t) {
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
}

}  // namespace

MeasuredRun runMeasured(const std::vector<std::string>& command) {
  MeasuredRun run;
  if (command.empty()) {
    run.failure = std::strerror(EINVAL);
    return run;
  }
  // Built before the fork: the child only calls what is safe there.
  std::vector<char*> arguments;
  for (const std::string& argument : command)
    arguments.push_back(const_cast<char*>(argument.c_str()));
  arguments.push_back(nullptr);
  const pid_t child = ::fork();
  if (child < 0) {
    run.failure = std::strerror(errno);
    return run;
  }
  if (child == 0) {
    const int null = ::open("/dev/null", O_RDWR);
    if (null < 0 || ::dup2(null, 0) < 0 || ::dup2(null, 1) < 0) ::_exit(127);
    ::execv(arguments[0], arguments.data());
    ::_exit(127);
  }
  int status = 0;
  struct rusage usage {};
  while (::wait4(child, &status, 0, &usage) < 0) {
    if (errno != EINTR) {
      run.failure = std::strerror(errno);
      return run;
    }
  }
  run.exited = WIFEXITED(status);
  run.exitStatus = run.exited ? WEXITSTATUS(status) : 0;
  run.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  run.peakMemoryKiB = usage.ru_maxrss;  // in KiB on Linux
  run.processorSeconds = seconds(usage.ru_utime) + seconds(usage.ru_stime);
  return run;
}

}  // namespace huevox::platform
