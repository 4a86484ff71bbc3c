// The console's operations over the screen model, the key input and the
// console's device.
#include "services/console.h"

#include <algorithm>

#include "platform/files.h"
#include "services/console_internal.h"
#include "services/key_input.h"
#include "services/run_end.h"
#include "services/screen.h"
#include "services/text.h"

namespace huevox {
namespace {

ConsoleState g_console;
ConsoleDevice* g_device = &systemConsoleDevice();

// The redirected output.
void writeRedirected(std::string_view bytes) {
  if (g_console.holdOutput) {
    g_console.heldOutput.append(bytes);
  } else {
    g_device->writeOutput(bytes);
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

ConsoleDevice& console_internal::device() {
  return *g_device;
}

const ConsoleState& consoleState() {
  return g_console;
}

void startConsole(const std::vector<std::string>& arguments) {
  std::string joined;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    if (i > 0) joined += ' ';
    joined += arguments[i];
  }
  startConsole(systemConsoleDevice(), std::move(joined));
}

void startConsole(ConsoleDevice& device, std::string arguments) {
  g_device = &device;
  const DeviceStart found = device.start();
  ConsoleState console;
  console.arguments = std::move(arguments);
  console.outputRedirected = found.outputRedirected;
  console.inputRedirected = found.inputRedirected;
  console.teletype = found.terminal && !found.addressesCursor;
  console.screenPresent = found.terminal && !console.teletype;
  resetScreenModel(console, found.size.rows, found.size.columns);
  console.drawOnTerminal = console.screenPresent;
  console.terminalHeld = found.terminal;
  g_console = std::move(console);
  if (g_console.drawOnTerminal) {
    device.beginScreen(g_console.windowBottom);
    flushScreen();
  }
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
    result += platform::upperCaseLetter(c);
  }
  return result;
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
  if (g_console.outputRedirected) {
    writeRedirected("\a");
  } else if (g_console.screenPresent) {
    screenBeep();
  } else if (g_console.teletype) {
    g_device->bell();
    g_device->flush();
  }
}

void teletypeWrite(std::string_view bytes) {
  if (!g_console.teletype) return;
  g_device->draw(bytes);
  g_device->flush();
}

void teletypeReturn() {
  if (!g_console.teletype) return;
  g_device->carriageReturn();
  g_device->flush();
}

void teletypeLineEnd() {
  if (!g_console.teletype) return;
  g_device->newLine();
  g_device->flush();
}

void runClosingStep() {
  if (g_console.inputRedirected || g_console.outputRedirected) return;
  if (g_console.teletype) {
    writeOutputLineEnd();
    writeOutput(messageText(errors::kHitAnyKey));
    g_device->dropTypedKeys();
    while (!g_device->waitForKeyPress()) followTerminal();
    writeOutputLineEnd();
    return;
  }
  if (!g_console.screenPresent) return;
  setCursorShape(CursorShape::Hidden);
  screenLineEnd();
  screenWrite(messageText(errors::kHitAnyKey));
  flushScreen();
  if (g_console.drawOnTerminal) {
    g_device->dropTypedKeys();
    while (!g_device->waitForKeyPress()) followTerminal();
  }
  screenLineEnd();
  flushScreen();
}

void stopConsole() {
  flushScreen();
  if (g_console.inputRedirected) g_device->leaveInput();
  if (g_console.terminalHeld) g_device->restore();
  g_console.terminalHeld = false;
  g_console.drawOnTerminal = false;
}

}  // namespace huevox
