// Windows side of measured_run.h: CreateProcessW, then the process's peak
// working set (GetProcessMemoryInfo) and its user and kernel times
// (GetProcessTimes) once it has ended.
#include <windows.h>
// After windows.h, whose types it uses.
#include <psapi.h>

#include "platform/file_handles.h"
#include "platform/file_names_win.h"
#include "platform/file_status_win.h"
#include "platform/measured_run.h"
#include "platform/process_win.h"

namespace huevox::platform {
namespace {

double seconds(const FILETIME& time) {
  const auto ticks =
      (static_cast<unsigned long long>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
  return static_cast<double>(ticks) / 1e7;  // 100 ns units
}

}  // namespace

MeasuredRun runMeasured(const std::vector<std::string>& command) {
  MeasuredRun run;
  if (command.empty()) {
    run.failure = "no program";
    return run;
  }
  const std::wstring program = windows::wideName(command[0]);
  std::wstring commandLine;
  for (const std::string& word : command) {
    commandLine +=
        (commandLine.empty() ? L"" : L" ") + windows::quotedArgument(windows::wideText(word));
  }
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE nothing =
      ::CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    &inherit, OPEN_EXISTING, 0, nullptr);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = nothing;
  startup.hStdOutput = nothing;
  startup.hStdError = ::GetStdHandle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION started{};
  if (!::CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr,
                        nullptr, &startup, &started)) {
    if (nothing != INVALID_HANDLE_VALUE) ::CloseHandle(nothing);
    run.exited = true;
    run.exitStatus = 127;
    return run;
  }
  if (nothing != INVALID_HANDLE_VALUE) ::CloseHandle(nothing);
  ::CloseHandle(started.hThread);
  DWORD code = 0;
  if (::WaitForSingleObject(started.hProcess, INFINITE) != WAIT_OBJECT_0 ||
      !::GetExitCodeProcess(started.hProcess, &code)) {
    run.failure = fileErrorText(windows::lastStatus());
    ::CloseHandle(started.hProcess);
    return run;
  }
  run.exited = true;
  run.exitStatus = static_cast<int>(code);
  PROCESS_MEMORY_COUNTERS memory{};
  memory.cb = sizeof memory;
  if (::GetProcessMemoryInfo(started.hProcess, &memory, sizeof memory)) {
    run.peakMemoryKiB = static_cast<std::int64_t>(memory.PeakWorkingSetSize / 1024);
  }
  FILETIME created, ended, kernel, user;
  if (::GetProcessTimes(started.hProcess, &created, &ended, &kernel, &user)) {
    run.processorSeconds = seconds(kernel) + seconds(user);
  }
  ::CloseHandle(started.hProcess);
  return run;
}

}  // namespace huevox::platform
