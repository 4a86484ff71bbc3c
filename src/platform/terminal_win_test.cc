// What Windows decides of the terminal by itself (terminal_test.cc has the
// contract of every system): a console addresses its cursor and shows
// 24-bit colour whatever the environment says, and a stop from outside is
// nothing, as the system has none; and coloured text, on a console screen
// buffer of the test's own that stands in for the standard output: what its
// cells hold afterwards, characters and attributes.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "platform/console_codes.h"
#include "platform/terminal.h"
#include "platform/test_system.h"

namespace huevox::platform {
namespace {

std::optional<std::string> environmentVariable(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? std::optional<std::string>(value) : std::nullopt;
}

TEST(WindowsTerminal, TheConsoleAddressesItsCursorAndShowsFullColourWhateverTheEnvironmentSays) {
  const std::optional<std::string> type = environmentVariable("TERM");
  const std::optional<std::string> colours = environmentVariable("COLORTERM");
  for_tests::setEnvironmentVariable("TERM", "dumb");
  for_tests::setEnvironmentVariable("COLORTERM", std::nullopt);
  EXPECT_TRUE(terminalAddressesCursor());
  EXPECT_TRUE(terminalShowsFullColour());
  for_tests::setEnvironmentVariable("TERM", type);
  for_tests::setEnvironmentVariable("COLORTERM", colours);
}

TEST(WindowsTerminal, AStopIsNothingOnASystemWithoutOne) {
  stopProcess();
  EXPECT_FALSE(takeTerminalChange());
}

HANDLE newScreenBuffer() {
  return ::CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                     CONSOLE_TEXTMODE_BUFFER, nullptr);
}

// A screen buffer of this process's console, the standard output while it
// lives.
class ConsoleOutput {
 public:
  ConsoleOutput() : saved_(::GetStdHandle(STD_OUTPUT_HANDLE)), buffer_(newScreenBuffer()) {
    if (buffer_ != INVALID_HANDLE_VALUE) ::SetStdHandle(STD_OUTPUT_HANDLE, buffer_);
  }
  ~ConsoleOutput() {
    ::SetStdHandle(STD_OUTPUT_HANDLE, saved_);
    if (buffer_ != INVALID_HANDLE_VALUE) ::CloseHandle(buffer_);
  }
  ConsoleOutput(const ConsoleOutput&) = delete;
  ConsoleOutput& operator=(const ConsoleOutput&) = delete;

  // Whether the console takes attributes; Wine's does not where no terminal
  // is the process's input.
  bool works(WORD attributes) const {
    return buffer_ != INVALID_HANDLE_VALUE && ::SetConsoleTextAttribute(buffer_, attributes);
  }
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
  HANDLE saved_;
  HANDLE buffer_;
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

constexpr wchar_t kInCopy[] = L"HUEVOX2_TEST_IN_COPY";

// Runs the current test in a copy of this process that has a console of its
// own (hidden: CREATE_NO_WINDOW) and this one's standard handles; its exit
// code, or -1 when it could not start.
int exitCodeOfCopyWithConsole() {
  const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
  const std::string filter = std::string(test->test_suite_name()) + "." + test->name();
  wchar_t self[MAX_PATH];
  if (::GetModuleFileNameW(nullptr, self, MAX_PATH) == 0) return -1;
  std::wstring command = L"\"" + std::wstring(self) + L"\" --gtest_filter=" +
                         std::wstring(filter.begin(), filter.end());
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = ::GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = ::GetStdHandle(STD_OUTPUT_HANDLE);
  startup.hStdError = ::GetStdHandle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION process{};
  ::SetEnvironmentVariableW(kInCopy, L"1");
  const BOOL started = ::CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE,
                                        CREATE_NO_WINDOW, nullptr, nullptr, &startup, &process);
  ::SetEnvironmentVariableW(kInCopy, nullptr);
  if (!started) return -1;
  ::WaitForSingleObject(process.hProcess, INFINITE);
  DWORD code = 0;
  ::GetExitCodeProcess(process.hProcess, &code);
  ::CloseHandle(process.hThread);
  ::CloseHandle(process.hProcess);
  return static_cast<int>(code);
}

TEST(WindowsColourText, TheConsoleShowsTheTextInItsColoursWithoutTheSequences) {
  // Grey on black, as a console starts.
  const WORD defaults = FOREGROUND_RED | FOREGROUND_GREEN | FOREGROUND_BLUE;
  ConsoleOutput console;
  if (!console.works(defaults)) {
    if (::GetEnvironmentVariableW(kInCopy, nullptr, 0) != 0) {
      GTEST_SKIP() << "no working console, even in a process with one of its own";
    }
    const int code = exitCodeOfCopyWithConsole();
    ASSERT_NE(code, -1) << "no copy of the tests could be started with a console";
    EXPECT_EQ(code, 0) << "the test failed in a copy with a console of its own (its report above)";
    return;
  }
  const bool sequences = parsesSequences(console.handle());
  ASSERT_TRUE(::SetConsoleTextAttribute(console.handle(), defaults));

  writeColourSequences(
      "\x1b[38;2;0;0;0m\x1b[48;2;255;0;0m 176"
      "\x1b[0m "
      "\x1b[0m\x1b[38;2;0;255;0m\x1b[48;2;0;0;255m\u2580"
      "\x1b[0m\n"
      "legend");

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
    colours = toldOrClassicColours(colours);
  }
  // Whatever the table, the cell of 176 is not one colour on itself.
  ASSERT_NE(nearestConsoleColour({255, 0, 0}, colours), nearestConsoleColour({0, 0, 0}, colours));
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
