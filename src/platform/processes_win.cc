// Windows side of processes.h: programs found along PATH (with their .exe),
// started with CreateProcessW and a command line quoted as the C library
// of the program splits it, an environment block of our own, and waited for.
// The program runs in a job object of ours that ends every process in it
// when its last handle closes (JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE): at the
// end of runProgram, or when the system closes our handles as this process
// ends, however it ends, so that nothing the program started outlives us.
//
// Windows side of a measured run: CreateProcessW, then the process's peak
// working set (GetProcessMemoryInfo) and its user and kernel times
// (GetProcessTimes) once it has ended.
#include "platform/processes.h"

#include <windows.h>
// After windows.h, whose types it uses.
#include <psapi.h>

#include <atomic>
#include <cstring>
#include <random>
#include <string>

#include "platform/files.h"
#include "platform/system_win.h"

// Shared by the Windows calls of this layer that start programs.
namespace huevox::platform::windows {

// One argument as CommandLineToArgvW and the C library read it back:
// quoted when it holds a blank or a quote, backslashes before a quote (and
// before the closing quote) doubled.
std::wstring quotedArgument(const std::wstring& argument);

}  // namespace huevox::platform::windows

namespace huevox::platform {

namespace windows {

std::wstring quotedArgument(const std::wstring& argument) {
  if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
    return argument;
  }
  std::wstring text = L"\"";
  std::size_t backslashes = 0;
  for (wchar_t c : argument) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    text.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
    backslashes = 0;
    text.push_back(c);
  }
  text.append(2 * backslashes, L'\\');
  text.push_back(L'"');
  return text;
}

}  // namespace windows

namespace {

using windows::isAbsoluteName;
using windows::isSeparator;

std::string lastErrorText() {
  return fileErrorText(windows::lastStatus());
}

HANDLE inheritable(const wchar_t* name, DWORD access, DWORD disposition) {
  SECURITY_ATTRIBUTES attributes{sizeof attributes, nullptr, TRUE};
  return ::CreateFileW(name, access, FILE_SHARE_READ | FILE_SHARE_WRITE, &attributes, disposition,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
}

std::wstring systemFolder(UINT (*get)(LPWSTR, UINT)) {
  wchar_t buffer[MAX_PATH];
  const UINT length = get(buffer, MAX_PATH);
  return length > 0 && length < MAX_PATH ? std::wstring(buffer, length) : std::wstring();
}

}  // namespace

std::vector<std::string> searchDirectories() {
  std::vector<std::string> directories;
  const DWORD length = ::GetEnvironmentVariableW(L"PATH", nullptr, 0);
  if (length == 0) return directories;
  std::wstring wide(length, L'\0');
  wide.resize(::GetEnvironmentVariableW(L"PATH", wide.data(), length));
  const std::string path = windows::narrowName(wide);
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find(';', start);
    if (end == std::string::npos) end = path.size();
    const std::string entry = path.substr(start, end - start);
    if (isAbsoluteName(entry)) directories.push_back(entry);
    start = end + 1;
  }
  return directories;
}

std::string searchPathValue(const std::vector<std::string>& directories) {
  if (directories.empty()) {
    return windows::narrowName(systemFolder(::GetSystemDirectoryW) + L";" +
                               systemFolder(::GetWindowsDirectoryW));
  }
  std::string value;
  for (const std::string& directory : directories) {
    value += (value.empty() ? "" : ";") + directory;
  }
  return value;
}

std::optional<std::string> findExecutable(std::string_view name,
                                          const std::vector<std::string>& directories) {
  if (name.empty() || name.find_first_of("/\\:") != std::string_view::npos) return std::nullopt;
  const bool hasExtension = name.find('.') != std::string_view::npos;
  for (const std::string& directory : directories) {
    if (!isAbsoluteName(directory)) continue;
    const std::string base =
        directory + (isSeparator(directory.back()) ? "" : "\\") + std::string(name);
    for (const std::string& candidate :
         hasExtension ? std::vector<std::string>{base} : std::vector<std::string>{base + ".exe"}) {
      const DWORD attributes = ::GetFileAttributesW(windows::wideName(candidate).c_str());
      if (attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        return candidate;
      }
    }
  }
  return std::nullopt;
}

std::optional<std::string> absolutePath(const std::string& name, std::string& error) {
  HANDLE file = ::CreateFileW(windows::wideName(name).c_str(), 0,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    error = lastErrorText();
    return std::nullopt;
  }
  std::wstring path(MAX_PATH, L'\0');
  DWORD length = ::GetFinalPathNameByHandleW(file, path.data(), MAX_PATH, 0);
  if (length >= MAX_PATH) {
    path.resize(length + 1);
    length = ::GetFinalPathNameByHandleW(file, path.data(), length + 1, 0);
  }
  if (length == 0) error = lastErrorText();
  ::CloseHandle(file);
  if (length == 0) return std::nullopt;
  path.resize(length);
  if (path.rfind(L"\\\\?\\", 0) == 0) path.erase(0, 4);
  return windows::narrowName(path);
}

namespace {

// The program's command line: its name, then its arguments, each quoted as
// the program's C library splits the line.
std::wstring commandLineOf(const std::wstring& program, const std::vector<std::string>& arguments) {
  std::wstring commandLine = windows::quotedArgument(program);
  for (const std::string& argument : arguments) {
    commandLine += L" " + windows::quotedArgument(windows::wideText(argument));
  }
  return commandLine;
}

// The environment block of `variables` ("NAME=value"), each ended by a
// null and the block by another.
std::wstring environmentBlock(const std::vector<std::string>& variables) {
  std::wstring environment;
  bool hasSystemRoot = false;
  for (const std::string& variable : variables) {
    environment += windows::wideText(variable);
    environment.push_back(L'\0');
    hasSystemRoot = hasSystemRoot || ::_strnicmp(variable.c_str(), "SYSTEMROOT=", 11) == 0;
  }
  // Windows' own libraries find themselves through SystemRoot: a program
  // started without it may fail in the system's code, so it is passed on.
  wchar_t systemRoot[MAX_PATH];
  const DWORD rootLength = ::GetEnvironmentVariableW(L"SystemRoot", systemRoot, MAX_PATH);
  if (!hasSystemRoot && rootLength > 0 && rootLength < MAX_PATH) {
    environment += L"SystemRoot=" + std::wstring(systemRoot, rootLength);
    environment.push_back(L'\0');
  }
  environment.push_back(L'\0');
  return environment;
}

// Waits for the started program and tells how it ended; its handles are
// closed.
void waitForEnd(const PROCESS_INFORMATION& started, ProgramEnd& end) {
  ::CloseHandle(started.hThread);
  DWORD code = 0;
  if (::WaitForSingleObject(started.hProcess, INFINITE) != WAIT_OBJECT_0 ||
      !::GetExitCodeProcess(started.hProcess, &code)) {
    end.startError = lastErrorText();
  } else if (code >= 0xC0000000u) {
    // Ended by an exception of the system (an access violation and such).
    end.signal = static_cast<int>(code & 0x7FFFFFFF);
    char words[32];
    std::snprintf(words, sizeof words, "exception 0x%08lX", static_cast<unsigned long>(code));
    end.signalName = words;
  } else {
    end.exited = true;
    end.exitStatus = static_cast<int>(code);
  }
  ::CloseHandle(started.hProcess);
}

// A job that ends its processes when its handle closes; the handle is not
// inherited, so only this process holds it. Null when none can be made.
HANDLE endingJob() {
  HANDLE job = ::CreateJobObjectW(nullptr, nullptr);
  if (job == nullptr) return nullptr;
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
  limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
  if (!::SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof limits)) {
    ::CloseHandle(job);
    return nullptr;
  }
  return job;
}

}  // namespace

ProgramEnd runProgram(const ProgramRun& run) {
  ProgramEnd end;
  const std::wstring program = windows::wideName(run.program);
  std::wstring commandLine = commandLineOf(program, run.arguments);
  std::wstring environment = environmentBlock(run.environment);
  HANDLE input = inheritable(L"NUL", GENERIC_READ, OPEN_EXISTING);
  HANDLE output =
      inheritable(windows::wideName(run.outputFile).c_str(), GENERIC_WRITE, CREATE_ALWAYS);
  if (input == INVALID_HANDLE_VALUE || output == INVALID_HANDLE_VALUE) {
    end.startError = lastErrorText();
    if (input != INVALID_HANDLE_VALUE) ::CloseHandle(input);
    if (output != INVALID_HANDLE_VALUE) ::CloseHandle(output);
    return end;
  }
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = input;
  startup.hStdOutput = output;
  startup.hStdError = output;
  PROCESS_INFORMATION started{};
  // As system(3) does: a Ctrl-C at the console ends the program, not us.
  ::SetConsoleCtrlHandler(nullptr, TRUE);
  const std::wstring directory = windows::wideName(run.workingDirectory);
  // Started suspended, so that it is in the job before it can start
  // anything of its own.
  HANDLE job = endingJob();
  const BOOL made =
      ::CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE,
                       CREATE_UNICODE_ENVIRONMENT | CREATE_SUSPENDED, environment.data(),
                       directory.empty() ? nullptr : directory.c_str(), &startup, &started);
  if (!made) end.startError = lastErrorText();
  ::CloseHandle(input);
  ::CloseHandle(output);
  if (made) {
    if (job != nullptr) ::AssignProcessToJobObject(job, started.hProcess);
    ::ResumeThread(started.hThread);
    waitForEnd(started, end);
  }
  if (job != nullptr) ::CloseHandle(job);  // ends what the program left running
  ::SetConsoleCtrlHandler(nullptr, FALSE);
  return end;
}

namespace {

// The console event that came while held (holdEndingSignals), or 0. Set by
// the handler's own thread, so atomic.
std::atomic<DWORD> g_heldEvent{0};

BOOL WINAPI noteControl(DWORD event) {
  DWORD none = 0;
  g_heldEvent.compare_exchange_strong(none, event + 1);
  return TRUE;
}

}  // namespace

// Ctrl-C and Ctrl-Break are noted. While runProgram waits, this process
// ignores them and the program gets them from the console itself, as it
// did before.
void holdEndingSignals() {
  ::SetConsoleCtrlHandler(noteControl, TRUE);
}

bool heldSignalCame() {
  return g_heldEvent.load() != 0;
}

void endByHeldSignal() {
  if (heldSignalCame()) ::ExitProcess(130);  // the status of a break
}

std::optional<std::string> makeScratchDirectory(const std::string& prefix, std::string& error) {
  wchar_t temp[MAX_PATH + 1];
  const DWORD length = ::GetTempPathW(MAX_PATH + 1, temp);
  if (length == 0 || length > MAX_PATH) {
    error = lastErrorText();
    return std::nullopt;
  }
  std::random_device seed;
  std::mt19937_64 names(seed());
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::wstring candidate = std::wstring(temp, length) + windows::wideText(prefix) +
                                   std::to_wstring(names() % 1000000007);
    if (::CreateDirectoryW(candidate.c_str(), nullptr)) return windows::narrowName(candidate);
    if (::GetLastError() != ERROR_ALREADY_EXISTS) break;
  }
  error = lastErrorText();
  return std::nullopt;
}

namespace {

// Empties and removes `folder`; a link (a reparse point) is removed itself,
// never followed.
bool removeFolder(const std::wstring& folder) {
  bool whole = true;
  WIN32_FIND_DATAW found;
  HANDLE search = ::FindFirstFileW((folder + L"\\*").c_str(), &found);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      const std::wstring name = found.cFileName;
      if (name == L"." || name == L"..") continue;
      const std::wstring path = folder + L"\\" + name;
      const DWORD attributes = found.dwFileAttributes;
      if (attributes & FILE_ATTRIBUTE_READONLY) {
        ::SetFileAttributesW(path.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY);
      }
      if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
        whole = ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) ? ::RemoveDirectoryW(path.c_str()) != 0
                                                             : removeFolder(path)) &&
                whole;
      } else {
        whole = ::DeleteFileW(path.c_str()) != 0 && whole;
      }
    } while (::FindNextFileW(search, &found));
    ::FindClose(search);
  }
  return ::RemoveDirectoryW(folder.c_str()) != 0 && whole;
}

}  // namespace

bool removeTree(const std::string& directory) {
  const std::wstring folder = windows::wideName(directory);
  const DWORD attributes = ::GetFileAttributesW(folder.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return false;
  if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) return ::RemoveDirectoryW(folder.c_str()) != 0;
  return removeFolder(folder);
}

namespace {

// psapi.dll's GetProcessMemoryInfo, looked up when a run is measured: the
// programs link this file too, and import no DLL for a call that only the
// benchmark makes.
using MemoryInfoCall = BOOL(WINAPI*)(HANDLE, PPROCESS_MEMORY_COUNTERS, DWORD);
MemoryInfoCall memoryInfoCall() {
  HMODULE psapi = ::LoadLibraryW(L"psapi.dll");
  if (psapi == nullptr) return nullptr;
  return reinterpret_cast<MemoryInfoCall>(
      reinterpret_cast<void*>(::GetProcAddress(psapi, "GetProcessMemoryInfo")));
}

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
  const MemoryInfoCall memoryInfo = memoryInfoCall();
  if (memoryInfo && memoryInfo(started.hProcess, &memory, sizeof memory)) {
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
