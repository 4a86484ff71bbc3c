// A program for the Windows end-to-end tests only (never in the zip), with
// two commands:
//   test_shell run PROGRAM [ARGUMENT...]
//     starts PROGRAM in this console and waits for it, as cmd does, and
//     ends with its exit code: the program then shares its console with a
//     shell, as one started from cmd, PowerShell or Windows Terminal does.
//     A break (Ctrl-C) is the program's alone.
//   test_shell hold FILE MILLISECONDS
//     opens FILE with no sharing at all (as some viewers and scanners do),
//     says "held" on its standard output, keeps it open that long, closes it.
#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include <cstdio>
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

int run(wchar_t** words) {
  std::wstring commandLine = tailAfterTwoWords(::GetCommandLineW());
  ::SetConsoleCtrlHandler(keepRunning, TRUE);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!::CreateProcessW(words[2], commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                        &startup, &process)) {
    std::fprintf(stderr, "test_shell: cannot start the program (error %lu)\n", ::GetLastError());
    return 127;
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

}  // namespace

int main() {
  int count = 0;
  wchar_t** words = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  if (words != nullptr && count >= 3 && std::wstring(words[1]) == L"run") return run(words);
  if (words != nullptr && count == 4 && std::wstring(words[1]) == L"hold") return hold(words);
  std::fprintf(stderr, "usage: test_shell run PROGRAM [ARGUMENT...] | hold FILE MILLISECONDS\n");
  return 2;
}
