// The Windows side of coloured text, on a console screen buffer of the
// test's own that stands in for the standard output: what its cells hold
// afterwards, characters and attributes.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/colour_text.h"
#include "platform/console_colours.h"

namespace huevox::platform {
namespace {

HANDLE newScreenBuffer() {
  return ::CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                     CONSOLE_TEXTMODE_BUFFER, nullptr);
}

// A screen buffer of this process's console, the standard output while it
// lives. A process without a console is given one of its own for the while,
// its standard handles put back after.
class ConsoleOutput {
 public:
  ConsoleOutput()
      : savedInput_(::GetStdHandle(STD_INPUT_HANDLE)),
        savedOutput_(::GetStdHandle(STD_OUTPUT_HANDLE)),
        savedError_(::GetStdHandle(STD_ERROR_HANDLE)),
        buffer_(newScreenBuffer()) {
    if (buffer_ == INVALID_HANDLE_VALUE) {
      ::FreeConsole();
      allocated_ = ::AllocConsole() != 0;
      if (allocated_) buffer_ = newScreenBuffer();
    }
    if (buffer_ != INVALID_HANDLE_VALUE) ::SetStdHandle(STD_OUTPUT_HANDLE, buffer_);
  }
  ~ConsoleOutput() {
    if (buffer_ != INVALID_HANDLE_VALUE) ::CloseHandle(buffer_);
    if (allocated_) ::FreeConsole();
    ::SetStdHandle(STD_INPUT_HANDLE, savedInput_);
    ::SetStdHandle(STD_OUTPUT_HANDLE, savedOutput_);
    ::SetStdHandle(STD_ERROR_HANDLE, savedError_);
  }
  ConsoleOutput(const ConsoleOutput&) = delete;
  ConsoleOutput& operator=(const ConsoleOutput&) = delete;

  bool open() const { return buffer_ != INVALID_HANDLE_VALUE; }
  HANDLE handle() const { return buffer_; }

  std::wstring characters(SHORT row, DWORD count) const {
    std::wstring text(count, L'\0');
    DWORD read = 0;
    ::ReadConsoleOutputCharacterW(buffer_, text.data(), count, COORD{0, row}, &read);
    text.resize(read);
    return text;
  }
  std::vector<WORD> attributes(SHORT row, DWORD count) const {
    std::vector<WORD> cells(count);
    DWORD read = 0;
    ::ReadConsoleOutputAttribute(buffer_, cells.data(), count, COORD{0, row}, &read);
    cells.resize(read);
    return cells;
  }
  WORD current() const {
    CONSOLE_SCREEN_BUFFER_INFO info;
    return ::GetConsoleScreenBufferInfo(buffer_, &info) ? info.wAttributes : 0;
  }

 private:
  HANDLE savedInput_;
  HANDLE savedOutput_;
  HANDLE savedError_;
  HANDLE buffer_;
  bool allocated_ = false;
};

// Whether the console parses 24-bit colour sequences, or shows them as cells.
bool parsesSequences(HANDLE console) {
  DWORD mode = 0;
  if (!::GetConsoleMode(console, &mode) ||
      !::SetConsoleMode(console, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING)) {
    return false;
  }
  CONSOLE_SCREEN_BUFFER_INFO before;
  CONSOLE_SCREEN_BUFFER_INFO after;
  DWORD written = 0;
  ::GetConsoleScreenBufferInfo(console, &before);
  ::WriteConsoleW(console, L"\x1b[0m", 4, &written, nullptr);
  ::GetConsoleScreenBufferInfo(console, &after);
  ::SetConsoleMode(console, mode);
  ::SetConsoleCursorPosition(console, COORD{0, 0});
  return after.dwCursorPosition.X == before.dwCursorPosition.X;
}

TEST(WindowsColourText, TheConsoleShowsTheTextInItsColoursWithoutTheSequences) {
  ConsoleOutput console;
  if (!console.open()) GTEST_SKIP() << "no console could be had for this process";
  const bool sequences = parsesSequences(console.handle());
  // Grey on black, as a console starts.
  const WORD defaults = FOREGROUND_RED | FOREGROUND_GREEN | FOREGROUND_BLUE;
  if (!::SetConsoleTextAttribute(console.handle(), defaults)) {
    GTEST_SKIP() << "the console takes no attributes (Wine's, where no terminal is its input)";
  }

  ColourText text;
  text.lines.push_back({{" 176", Rgb{0, 0, 0}, Rgb{255, 0, 0}},
                        {" ", std::nullopt, std::nullopt},
                        {"\u2580", Rgb{0, 255, 0}, Rgb{0, 0, 255}}});
  text.plainText = "legend";
  writeColourText(text);

  EXPECT_EQ(console.characters(0, 8), std::wstring(L" 176 \u2580  "));
  EXPECT_EQ(console.characters(1, 7), std::wstring(L"legend "));
  EXPECT_EQ(console.current(), defaults);
  if (sequences) return;  // the console's own rendering of 24-bit colour
  CONSOLE_SCREEN_BUFFER_INFOEX info{};
  info.cbSize = sizeof info;
  ConsoleColours colours = kClassicConsoleColours;
  if (::GetConsoleScreenBufferInfoEx(console.handle(), &info)) {
    for (std::size_t i = 0; i < 16; ++i) {
      colours[i] = {GetRValue(info.ColorTable[i]), GetGValue(info.ColorTable[i]),
                    GetBValue(info.ColorTable[i])};
    }
  }
  const auto red = static_cast<WORD>(nearestConsoleColour({255, 0, 0}, colours) << 4);
  const auto black = static_cast<WORD>(nearestConsoleColour({0, 0, 0}, colours));
  const auto halfBlock = static_cast<WORD>(nearestConsoleColour({0, 0, 255}, colours) << 4 |
                                           nearestConsoleColour({0, 255, 0}, colours));
  const std::vector<WORD> expected = {static_cast<WORD>(red | black),
                                      static_cast<WORD>(red | black),
                                      static_cast<WORD>(red | black),
                                      static_cast<WORD>(red | black),
                                      defaults,
                                      halfBlock,
                                      defaults};
  EXPECT_EQ(console.attributes(0, 7), expected);
}

}  // namespace
}  // namespace huevox::platform
