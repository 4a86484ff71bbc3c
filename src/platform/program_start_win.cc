// The standard streams as on every other system, from the start, before
// main: binary mode, so that the programs' bytes and line ends are their own
// (no CR added before LF, no Ctrl-Z taken as the end of input); and a
// standard output that is a console reads UTF-8, for the text that
// huevox2-map writes there (its colours are terminal_win.cc's matter).
// The console's own modes and code page are put back at the end. A console
// that is the program's own (started from Explorer, by a double-click)
// waits for a key before its window closes with the program's last lines,
// unless the program has just waited for one itself.
// CMake compiles this file into each program itself, so the linker never
// leaves it out.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <string>

#include "platform/standard_streams.h"
#include "platform/system_win.h"

namespace huevox::platform {
namespace {

HANDLE g_console = INVALID_HANDLE_VALUE;
DWORD g_savedMode = 0;
UINT g_savedCodePage = 0;

bool isModifier(WORD key) {
  return key == VK_SHIFT || key == VK_CONTROL || key == VK_MENU || key == VK_CAPITAL ||
         key == VK_NUMLOCK || key == VK_LWIN || key == VK_RWIN;
}

// Says so on a line of its own and waits for a key (Ctrl-C among them).
void waitBeforeClosing() {
  HANDLE input =
      ::CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, 0, nullptr);
  if (input == INVALID_HANDLE_VALUE) return;
  DWORD inputMode = 0;
  if (!::GetConsoleMode(input, &inputMode)) {
    ::CloseHandle(input);
    return;
  }
  std::fflush(stdout);
  std::fflush(stderr);
  std::wstring line = L"Press any key to close this window.";
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (::GetConsoleScreenBufferInfo(g_console, &info) && info.dwCursorPosition.X != 0) {
    line.insert(0, L"\r\n");
  }
  DWORD written = 0;
  ::WriteConsoleW(g_console, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
  ::SetConsoleMode(input, 0);
  ::FlushConsoleInputBuffer(input);
  INPUT_RECORD record;
  DWORD read = 0;
  while (::ReadConsoleInputW(input, &record, 1, &read) && read == 1) {
    if (record.EventType == KEY_EVENT && record.Event.KeyEvent.bKeyDown &&
        !isModifier(record.Event.KeyEvent.wVirtualKeyCode)) {
      break;
    }
  }
  ::SetConsoleMode(input, inputMode);
  ::CloseHandle(input);
}

void giveConsoleBack() {
  if (!windows::waitedForClosingKey() && consoleWindowIsOwn()) waitBeforeClosing();
  ::SetConsoleMode(g_console, g_savedMode);
  if (g_savedCodePage != 0) ::SetConsoleOutputCP(g_savedCodePage);
}

struct StandardStreams {
  StandardStreams() {
    for (std::FILE* stream : {stdin, stdout, stderr}) _setmode(_fileno(stream), _O_BINARY);
    HANDLE output = ::GetStdHandle(STD_OUTPUT_HANDLE);
    DWORD mode = 0;
    if (!::GetConsoleMode(output, &mode)) return;  // redirected
    g_console = output;
    g_savedMode = mode;
    g_savedCodePage = ::GetConsoleOutputCP();
    ::SetConsoleMode(output, mode | ENABLE_PROCESSED_OUTPUT);
    ::SetConsoleOutputCP(CP_UTF8);
    std::atexit(giveConsoleBack);
  }
};

const StandardStreams g_standardStreams;

}  // namespace
}  // namespace huevox::platform
