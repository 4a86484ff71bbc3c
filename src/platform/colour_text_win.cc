// Windows side of colour_text.h. A standard output that is a console takes
// the 24-bit colour sequences where it accepts virtual-terminal processing
// (SetConsoleMode with ENABLE_VIRTUAL_TERMINAL_PROCESSING succeeds: Windows 10
// and later) and then parses them: a console that takes the mode but shows
// the sequence ESC [ 0 m as cells (Wine's does) has its cursor moved by it,
// and counts as one without. On such a console each run is written in the
// nearest of the console's 16 colours (its own colour table, from
// GetConsoleScreenBufferInfoEx) with SetConsoleTextAttribute, and the
// attributes it had are set again after. A redirected output (GetConsoleMode
// fails) gets the sequences' bytes, as on every other system. Text reaches a
// console through WriteConsoleW, so its code page does not matter.
//
// The progress line is cleared with the console API on every console host:
// FillConsoleOutputCharacterW and FillConsoleOutputAttribute over the row,
// then SetConsoleCursorPosition to its start.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "platform/colour_text.h"
#include "platform/console_colours.h"
#include "platform/terminal_win.h"

namespace huevox::platform {
namespace {

// The console's attributes now and its 16 colours (the classic ones where
// it does not tell them).
void readConsoleColours(HANDLE console, WORD& attributes, ConsoleColours& colours) {
  colours = kClassicConsoleColours;
  attributes = FOREGROUND_RED | FOREGROUND_GREEN | FOREGROUND_BLUE;
  CONSOLE_SCREEN_BUFFER_INFOEX extended{};
  extended.cbSize = sizeof extended;
  if (::GetConsoleScreenBufferInfoEx(console, &extended)) {
    attributes = extended.wAttributes;
    ConsoleColours told;
    for (std::size_t i = 0; i < told.size(); ++i) {
      const COLORREF colour = extended.ColorTable[i];
      told[i] = ConsoleRgb{GetRValue(colour), GetGValue(colour), GetBValue(colour)};
    }
    colours = toldOrClassicColours(told);
    return;
  }
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (::GetConsoleScreenBufferInfo(console, &info)) attributes = info.wAttributes;
}

}  // namespace

namespace windows {

bool showsSequences(HANDLE console, DWORD mode) {
  if (!::SetConsoleMode(console,
                        mode | ENABLE_PROCESSED_OUTPUT | ENABLE_VIRTUAL_TERMINAL_PROCESSING)) {
    return false;
  }
  CONSOLE_SCREEN_BUFFER_INFO before;
  CONSOLE_SCREEN_BUFFER_INFO after;
  if (::GetConsoleScreenBufferInfo(console, &before)) {
    windows::writeConsole(console, "\x1b[0m");
    if (::GetConsoleScreenBufferInfo(console, &after)) {
      const COORD from = before.dwCursorPosition;
      const COORD to = after.dwCursorPosition;
      if (from.X == to.X && from.Y == to.Y) return true;
      const long cells = (static_cast<long>(to.Y) - from.Y) * before.dwSize.X + to.X - from.X;
      if (cells > 0) {
        DWORD done = 0;
        ::FillConsoleOutputCharacterW(console, L' ', static_cast<DWORD>(cells), from, &done);
        ::FillConsoleOutputAttribute(console, before.wAttributes, static_cast<DWORD>(cells), from,
                                     &done);
      }
      ::SetConsoleCursorPosition(console, from);
    }
  }
  ::SetConsoleMode(console, mode);
  return false;
}

}  // namespace windows

void writeColourSequences(std::string_view bytes) {
  std::fflush(stdout);
  HANDLE output = ::GetStdHandle(STD_OUTPUT_HANDLE);
  DWORD mode = 0;
  if (!::GetConsoleMode(output, &mode)) {
    std::fwrite(bytes.data(), 1, bytes.size(), stdout);
    return;
  }
  if (windows::showsSequences(output, mode)) {
    windows::writeConsole(output, bytes);
    ::SetConsoleMode(output, mode);
    return;
  }
  WORD defaults = 0;
  ConsoleColours colours;
  readConsoleColours(output, defaults, colours);
  for (const AttributeRun& run : attributeRuns(bytes, defaults, colours)) {
    ::SetConsoleTextAttribute(output, run.attributes);
    windows::writeConsole(output, run.text);
  }
  ::SetConsoleTextAttribute(output, defaults);
}

void writeProgressLine(std::string_view text) {
  std::fputc('\r', stderr);
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fflush(stderr);
}

void clearProgressLine() {
  std::fflush(stderr);
  HANDLE error = ::GetStdHandle(STD_ERROR_HANDLE);
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!::GetConsoleScreenBufferInfo(error, &info)) return;
  const COORD start{0, info.dwCursorPosition.Y};
  const auto width = static_cast<DWORD>(std::max<SHORT>(info.dwSize.X, 0));
  DWORD done = 0;
  ::FillConsoleOutputCharacterW(error, L' ', width, start, &done);
  ::FillConsoleOutputAttribute(error, info.wAttributes, width, start, &done);
  ::SetConsoleCursorPosition(error, start);
}

}  // namespace huevox::platform
