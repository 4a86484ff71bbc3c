// The console's operations over the screen model, the key input and the
// platform's standard output.
#include "services/console.h"

#include <algorithm>

#include "platform/key_input.h"
#include "platform/pause.h"
#include "platform/signals.h"
#include "platform/terminal.h"
#include "services/console_internal.h"
#include "services/key_input.h"
#include "services/run_end.h"
#include "services/screen.h"
#include "services/text.h"

namespace huevox {
namespace {

ConsoleState g_console;

// A redirected output, or a test console's stand-in for it.
void writeRedirected(std::string_view bytes) {
  if (g_console.holdOutput) {
    g_console.heldOutput.append(bytes);
  } else if (!g_console.testConsole) {
    platform::writeStandardOutput(bytes);
  } else if (g_console.testOutput) {
    g_console.testOutput->append(bytes);
  }
}

void advanceOutputColumn(std::string_view text) {
  std::size_t column = g_console.outputColumn + text.size();
  g_console.outputColumn = static_cast<std::uint8_t>(std::min<std::size_t>(column, 255));
  std::string& line = g_console.outputLine;
  line.append(text.substr(0, 255 - std::min<std::size_t>(line.size(), 255)));
}

void printText(std::string_view text, bool lineEnd) {
  followTerminal();
  const int column = plainOutput() ? g_console.outputColumn : g_console.cursorColumn;
  const int room = g_console.screenWidth - (column - 1);
  if ((text.size() >= 256 || static_cast<int>(text.size()) > room) && column != 1) {
    writeOutputLineEnd();
  }
  writeOutput(text);
  if (lineEnd) writeOutputLineEnd();
  if (!g_console.holdOutput) flushScreen();
}

}  // namespace

ConsoleState& console_internal::state() {
  return g_console;
}

const ConsoleState& consoleState() {
  return g_console;
}

void startConsole(int argc, const char* const* argv) {
  platform::installSignalHandlers();
  ConsoleState console;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) console.arguments += ' ';
    console.arguments += argv[i];
  }
  console.outputRedirected = !platform::isTerminal(platform::StandardStream::Output);
  console.inputRedirected = !platform::isTerminal(platform::StandardStream::Input);
  const bool terminal = platform::openTerminal();
  console.teletype = terminal && !platform::terminalAddressesCursor();
  console.screenPresent = terminal && !console.teletype;
  const platform::TerminalSize size =
      terminal ? platform::terminalSize() : platform::TerminalSize{};
  resetScreenModel(console, size.rows, size.columns);
  console.drawOnTerminal = console.screenPresent;
  console.terminalHeld = terminal;
  g_console = std::move(console);
  if (g_console.drawOnTerminal) {
    platform::beginScreen(g_console.windowBottom);
    flushScreen();
  }
}

void startConsoleForTest(const ConsoleSetup& setup) {
  ConsoleState console;
  console.inputRedirected = setup.inputRedirected;
  console.outputRedirected = setup.outputRedirected;
  console.screenPresent = setup.withScreen;
  console.arguments = setup.arguments;
  console.testConsole = true;
  console.testOutput = setup.output;
  console.teletype = setup.teletype && !setup.withScreen;
  console.testEcho = setup.echo;
  console.testInput = setup.input;
  resetScreenModel(console, setup.rows, setup.columns);
  for (std::size_t row = 0; row < setup.screenRows.size() && row < console.screen.size(); ++row) {
    std::string& cells = console.screen[row];
    const std::string_view text = std::string_view(setup.screenRows[row]).substr(0, cells.size());
    cells.replace(0, text.size(), text);
  }
  g_console = std::move(console);
}

void resizeTestTerminal(int rows, int columns) {
  if (!g_console.testConsole) return;
  g_console.testResizeRows = rows;
  g_console.testResizeColumns = columns;
}

void printLine(std::string_view text) {
  printText(text, true);
}

void printInline(std::string_view text) {
  printText(text, false);
}

void printInlineRepeated(std::string_view text, std::size_t count) {
  if (count == 0) return;
  // Sends what was held however the prints end.
  struct Release {
    ~Release() {
      g_console.holdOutput = false;
      std::string held;
      held.swap(g_console.heldOutput);
      if (!held.empty()) writeRedirected(held);
      flushScreen();
    }
  };
  g_console.holdOutput = true;
  const Release release;
  for (std::size_t i = 0; i < count; ++i) printText(text, false);
}

void clearScreen() {
  followTerminal();
  screenClear();
  flushScreen();
}

std::string pollKey() {
  const EntryKey key = readPolledKey();
  if (key.kind == EntryKey::EndOfInput) endRun(ExitStatus::NotPatched);
  return key.kind == EntryKey::Key ? key.text : std::string();
}

std::string commandTail() {
  return commandTailOf(g_console.arguments);
}

std::string commandTailOf(std::string_view arguments) {
  std::string_view tail = arguments;
  if (tail.size() > 126) tail = tail.substr(0, 126);
  std::size_t start = tail.find_first_not_of(' ');
  if (start == std::string_view::npos) return {};
  std::string result;
  for (char c : tail.substr(start)) {
    if (c == '\r' || c == '\0') break;
    result += toUpper(c);
  }
  return result;
}

bool standardErrorIsConsole() {
  return platform::isTerminal(platform::StandardStream::Error);
}

bool plainOutput() {
  return g_console.outputRedirected || g_console.teletype;
}

void writeOutput(std::string_view text) {
  if (plainOutput()) {
    writeRedirected(text);
    advanceOutputColumn(text);
  } else {
    screenWrite(text);
  }
}

void writeOutputLineEnd() {
  if (plainOutput()) {
    writeRedirected("\r\n");
    g_console.outputColumn = 1;
    g_console.outputLine.clear();
  } else {
    screenLineEnd();
  }
}

void beep() {
  if (g_console.screenPresent) {
    screenBeep();
  } else if (g_console.teletype && g_console.testConsole) {
    if (g_console.testEcho) g_console.testEcho->push_back('\a');
  } else if (g_console.teletype) {
    platform::ringBell();
    platform::flushTerminal();
  } else if (g_console.outputRedirected && !g_console.inputRedirected) {
    writeRedirected("\a");
  }
}

void teletypeWrite(std::string_view bytes) {
  if (!g_console.teletype) return;
  if (g_console.testConsole) {
    if (g_console.testEcho) g_console.testEcho->append(bytes);
    return;
  }
  platform::drawText(bytes);
  platform::flushTerminal();
}

void teletypeReturn() {
  if (!g_console.teletype) return;
  if (g_console.testConsole) {
    if (g_console.testEcho) g_console.testEcho->push_back('\r');
    return;
  }
  platform::carriageReturn();
  platform::flushTerminal();
}

void teletypeLineEnd() {
  if (!g_console.teletype) return;
  if (g_console.testConsole) {
    if (g_console.testEcho) g_console.testEcho->append("\r\n");
    return;
  }
  platform::newLine();
  platform::flushTerminal();
}

void runClosingStep() {
  if (g_console.inputRedirected || g_console.outputRedirected) return;
  if (g_console.teletype) {
    writeOutputLineEnd();
    writeOutput(messageText(errors::kHitAnyKey));
    if (!g_console.testConsole) {
      platform::pauseMilliseconds(200);  // so a key held down does not answer
      platform::discardTypedKeys();
      while (!platform::waitForKeyPress()) followTerminal();
    }
    writeOutputLineEnd();
    return;
  }
  if (!g_console.screenPresent) return;
  setCursorShape(CursorShape::Hidden);
  screenLineEnd();
  screenWrite(messageText(errors::kHitAnyKey));
  flushScreen();
  if (g_console.drawOnTerminal) {
    platform::pauseMilliseconds(200);  // so a key held down does not answer
    platform::discardTypedKeys();
    while (!platform::waitForKeyPress()) followTerminal();
  }
  screenLineEnd();
  flushScreen();
}

void stopConsole() {
  flushScreen();
  if (g_console.terminalHeld) platform::restoreTerminal();
  g_console.terminalHeld = false;
  g_console.drawOnTerminal = false;
}

}  // namespace huevox
