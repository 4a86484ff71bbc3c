// A program for the Windows end-to-end tests only (never in the zip), with
// these commands:
//   test_shell run PROGRAM [ARGUMENT...]
//     starts PROGRAM in this console and waits for it, as cmd does, and
//     ends with its exit code: the program then shares its console with a
//     shell, as one started from cmd, PowerShell or Windows Terminal does.
//     A break (Ctrl-C) is the program's alone.
//   explorer.exe alone PROGRAM [ARGUMENT...]   (a copy named explorer.exe)
//     the stand-in for Explorer's double-click: starts PROGRAM on this
//     console, leaves the console before the program runs, so that the
//     program is its only process, and waits for it, ending with its code.
//   test_shell hold FILE MILLISECONDS
//     opens FILE with no sharing at all (as some viewers and scanners do),
//     says "held" on its standard output, keeps it open that long, closes it.
//   test_shell chain FILE COUNT PROGRAM
//     writes FILE's bytes into a pipe of Windows' own and closes its writing
//     end, starts PROGRAM COUNT times one after the other with the pipe as
//     its standard input (its output to NUL), writes each exit code on the
//     standard error, one a line, then copies what is left in the pipe to
//     the standard output: `( PROGRAM; PROGRAM; cat ) < FILE` through a
//     pipe (Wine's own pipes, unlike a Unix pipe, can be looked into).
//   test_shell words [ARGUMENT...]
//     writes each argument as the program reads it (CommandLineToArgvW), in
//     UTF-8 between [ and ], one a line: what a typed line handed on.
//   ENGINE.exe -iwad IWAD (-file | -merge) PWAD   (a copy named as an engine)
//     the stand-in for a game engine that a guide's line starts: says
//     "played" and ends with 0 when IWAD begins as an IWAD and PWAD as a
//     PWAD, else says why and ends with 1.
#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include <cstdio>
#include <cstring>
#include <cwchar>
#include <string>

namespace {

BOOL WINAPI keepRunning(DWORD) {
  return TRUE;
}

// The command line less its first two words (this program's name and
// "run"), as it stands: the program's own command line, quoted as it was.
std::wstring tailAfterTwoWords(const wchar_t* line) {
  std::wstring text(line);
  std::size_t at = 0;
  for (int word = 0; word < 2; ++word) {
    while (at < text.size() && (text[at] == L' ' || text[at] == L'\t')) ++at;
    if (at < text.size() && text[at] == L'"') {
      const std::size_t close = text.find(L'"', at + 1);
      at = close == std::wstring::npos ? text.size() : close + 1;
    } else {
      while (at < text.size() && text[at] != L' ' && text[at] != L'\t') ++at;
    }
  }
  while (at < text.size() && (text[at] == L' ' || text[at] == L'\t')) ++at;
  return text.substr(at);
}

int run(wchar_t** words, bool alone) {
  std::wstring commandLine = tailAfterTwoWords(::GetCommandLineW());
  ::SetConsoleCtrlHandler(keepRunning, TRUE);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!::CreateProcessW(words[2], commandLine.data(), nullptr, nullptr, TRUE,
                        alone ? CREATE_SUSPENDED : 0, nullptr, nullptr, &startup, &process)) {
    std::fprintf(stderr, "test_shell: cannot start the program (error %lu)\n", ::GetLastError());
    return 127;
  }
  if (alone) {
    ::FreeConsole();
    ::ResumeThread(process.hThread);
  }
  ::CloseHandle(process.hThread);
  ::WaitForSingleObject(process.hProcess, INFINITE);
  DWORD code = 1;
  ::GetExitCodeProcess(process.hProcess, &code);
  ::CloseHandle(process.hProcess);
  return static_cast<int>(code);
}

int hold(wchar_t** words) {
  HANDLE file = ::CreateFileW(words[2], GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    std::fprintf(stderr, "test_shell: cannot open the file (error %lu)\n", ::GetLastError());
    return 1;
  }
  std::printf("held\n");
  std::fflush(stdout);
  ::Sleep(static_cast<DWORD>(std::wcstoul(words[3], nullptr, 10)));
  ::CloseHandle(file);
  return 0;
}

int chain(wchar_t** words) {
  std::string data;
  if (std::FILE* file = ::_wfopen(words[2], L"rb")) {
    char block[4096];
    while (const std::size_t n = std::fread(block, 1, sizeof block, file)) data.append(block, n);
    std::fclose(file);
  }
  SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE readEnd = nullptr;
  HANDLE writeEnd = nullptr;
  const auto size = static_cast<DWORD>(data.size() + 4096);
  if (!::CreatePipe(&readEnd, &writeEnd, &inherited, size)) return 1;
  ::SetHandleInformation(writeEnd, HANDLE_FLAG_INHERIT, 0);
  DWORD written = 0;
  ::WriteFile(writeEnd, data.data(), static_cast<DWORD>(data.size()), &written, nullptr);
  ::CloseHandle(writeEnd);
  const HANDLE nowhere = ::CreateFileW(L"NUL", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                       &inherited, OPEN_EXISTING, 0, nullptr);
  const unsigned long count = std::wcstoul(words[3], nullptr, 10);
  for (unsigned long n = 0; n < count; ++n) {
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = readEnd;
    startup.hStdOutput = nowhere;
    startup.hStdError = nowhere;
    std::wstring commandLine = L"\"" + std::wstring(words[4]) + L"\"";
    PROCESS_INFORMATION process{};
    if (!::CreateProcessW(words[4], commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                          &startup, &process)) {
      std::fprintf(stderr, "test_shell: cannot start the program (error %lu)\n", ::GetLastError());
      return 127;
    }
    ::CloseHandle(process.hThread);
    ::WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 1;
    ::GetExitCodeProcess(process.hProcess, &code);
    ::CloseHandle(process.hProcess);
    std::fprintf(stderr, "%lu\n", code);
  }
  char block[4096];
  DWORD got = 0;
  while (::ReadFile(readEnd, block, sizeof block, &got, nullptr) && got > 0) {
    DWORD out = 0;
    ::WriteFile(::GetStdHandle(STD_OUTPUT_HANDLE), block, got, &out, nullptr);
  }
  return 0;
}

// Whether the file begins with these four bytes.
bool beginsWith(const wchar_t* name, const char* magic) {
  std::FILE* file = ::_wfopen(name, L"rb");
  if (file == nullptr) return false;
  char bytes[4] = {};
  const bool read = std::fread(bytes, 1, 4, file) == 4;
  std::fclose(file);
  return read && std::memcmp(bytes, magic, 4) == 0;
}

int play(wchar_t** words) {
  const std::wstring with(words[3]);
  if (with != L"-file" && with != L"-merge") {
    std::fprintf(stderr, "engine: -file or -merge expected\n");
    return 1;
  }
  if (!beginsWith(words[2], "IWAD") || !beginsWith(words[4], "PWAD")) {
    std::fprintf(stderr, "engine: not an IWAD and a PWAD\n");
    return 1;
  }
  std::printf("played\n");
  return 0;
}

int words(wchar_t** words, int count) {
  for (int i = 2; i < count; ++i) {
    const std::wstring word(words[i]);
    std::string utf8(
        static_cast<std::size_t>(::WideCharToMultiByte(
            CP_UTF8, 0, word.data(), static_cast<int>(word.size()), nullptr, 0, nullptr, nullptr)),
        '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, word.data(), static_cast<int>(word.size()), utf8.data(),
                          static_cast<int>(utf8.size()), nullptr, nullptr);
    std::printf("[%s]\n", utf8.c_str());
  }
  return 0;
}

}  // namespace

int main() {
  int count = 0;
  wchar_t** words = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  if (words != nullptr && count >= 3 && std::wstring(words[1]) == L"run") return run(words, false);
  if (words != nullptr && count >= 3 && std::wstring(words[1]) == L"alone") return run(words, true);
  if (words != nullptr && count == 5 && std::wstring(words[1]) == L"-iwad") return play(words);
  if (words != nullptr && count == 4 && std::wstring(words[1]) == L"hold") return hold(words);
  if (words != nullptr && count == 5 && std::wstring(words[1]) == L"chain") return chain(words);
  if (words != nullptr && count >= 2 && std::wstring(words[1]) == L"words") {
    return ::words(words, count);
  }
  std::fprintf(stderr,
               "usage: test_shell run|alone PROGRAM [ARGUMENT...] | hold FILE MILLISECONDS | "
               "words [ARGUMENT...] | -iwad IWAD -file|-merge PWAD\n");
  return 2;
}
