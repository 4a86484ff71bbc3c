// The screen model and its drawing on the terminal.
#include "services/screen.h"

#include <algorithm>
#include <string>
#include <vector>

#include "services/console_internal.h"

namespace huevox {
namespace {

ConsoleState& console() {
  return console_internal::state();
}

ConsoleDevice& device() {
  return console_internal::device();
}

void blankRow(int row) {
  console().screen[static_cast<std::size_t>(row - 1)].assign(console().screenWidth, ' ');
}

void moveTerminalCursor(int row, int column) {
  if (console().drawOnTerminal) device().moveCursor(row, column);
}

void scrollWindow() {
  auto& rows = console().screen;
  auto top = rows.begin() + (console().windowTop - 1);
  auto bottom = rows.begin() + console().windowBottom;  // one past windowBottom
  std::rotate(top, top + 1, bottom);
  blankRow(console().windowBottom);
}

// Text output never writes the last row: a cursor found below the window
// stands on the window's bottom.
void intoWindow() {
  ConsoleState& c = console();
  if (c.cursorRow <= c.windowBottom) return;
  c.cursorRow = c.windowBottom;
  moveTerminalCursor(c.cursorRow, c.cursorColumn);
}

void drawByte(unsigned char byte, int* scrolled) {
  ConsoleState& c = console();
  if (c.cursorColumn > c.screenWidth) {
    screenLineEnd(scrolled);
  } else {
    intoWindow();
  }
  c.screen[c.cursorRow - 1][c.cursorColumn - 1] = static_cast<char>(byte);
  if (c.drawOnTerminal) {
    const char cell = static_cast<char>(byte);
    device().draw(std::string_view(&cell, 1));
  }
  ++c.cursorColumn;
}

// The model at a new size; returns the rows dropped at the top.
int resizeModel(int rows, int columns) {
  ConsoleState& c = console();
  rows = std::clamp(rows, 2, 255);
  columns = std::clamp(columns, 1, 255);
  const int bottom = rows - 1;
  const int cursorRow = std::min<int>(c.cursorRow, c.windowBottom);
  const int dropped = std::max(0, cursorRow - bottom);
  std::vector<std::string> screen(static_cast<std::size_t>(rows), std::string(columns, ' '));
  auto copyRow = [&](int from, int to) {
    const std::string& cells = c.screen[static_cast<std::size_t>(from - 1)];
    screen[static_cast<std::size_t>(to - 1)].replace(
        0, std::min<std::size_t>(cells.size(), columns), cells, 0, columns);
  };
  for (int row = 1; row <= bottom && row + dropped <= c.windowBottom; ++row) {
    copyRow(row + dropped, row);
  }
  copyRow(c.screenHeight, rows);  // the last row, outside the window
  c.screen = std::move(screen);
  c.screenHeight = static_cast<std::uint8_t>(rows);
  c.screenWidth = static_cast<std::uint8_t>(columns);
  c.windowTop = 1;
  c.windowBottom = static_cast<std::uint8_t>(bottom);
  c.cursorRow = static_cast<std::uint8_t>(cursorRow - dropped);
  c.cursorColumn = static_cast<std::uint8_t>(std::min<int>(c.cursorColumn, columns + 1));
  return dropped;
}

// Draws the whole model on the terminal, as after a clear.
void redraw() {
  ConsoleState& c = console();
  if (!c.drawOnTerminal) return;
  device().beginScreen(c.windowBottom);
  device().eraseScreen();
  for (int row = 1; row <= c.screenHeight; ++row) {
    std::string_view cells = c.screen[static_cast<std::size_t>(row - 1)];
    const std::size_t used = cells.find_last_not_of(' ');
    if (used == std::string_view::npos) continue;
    device().moveCursor(row, 1);
    device().draw(cells.substr(0, used + 1));
  }
  device().moveCursor(c.cursorRow, std::min<int>(c.cursorColumn, c.screenWidth));
  // A hidden cursor is as the set-up left it.
  if (c.cursorShape != CursorShape::Hidden) device().setCursorShape(c.cursorShape);
}

}  // namespace

ScreenChange followTerminal() {
  ConsoleState& c = console();
  if (!device().takeResize()) return {};
  const ScreenSize size = device().screenSize();
  if (c.teletype) {  // no screen: only the fit rule's width follows
    c.screenWidth = static_cast<std::uint8_t>(std::clamp(size.columns, 1, 255));
    return {};
  }
  if (!c.drawOnTerminal) return {};
  ScreenChange change{true, resizeModel(size.rows, size.columns)};
  redraw();
  flushScreen();
  return change;
}

void forgetCells(int row, int column, int count) {
  ConsoleState& c = console();
  if (!c.screenPresent || row < 1 || row > c.screenHeight || column < 1) return;
  std::string& cells = c.screen[static_cast<std::size_t>(row - 1)];
  const std::size_t from = static_cast<std::size_t>(column - 1);
  if (from >= cells.size()) return;
  cells.replace(from, std::min<std::size_t>(count, cells.size() - from),
                std::min<std::size_t>(count, cells.size() - from), ' ');
}

void resetScreenModel(ConsoleState& state, int rows, int columns) {
  rows = std::clamp(rows, 2, 255);
  columns = std::clamp(columns, 1, 255);
  state.screenHeight = static_cast<std::uint8_t>(rows);
  state.screenWidth = static_cast<std::uint8_t>(columns);
  state.windowTop = 1;
  state.windowBottom = static_cast<std::uint8_t>(rows - 1);
  state.cursorRow = 1;
  state.cursorColumn = 1;
  state.screen.assign(static_cast<std::size_t>(rows), std::string(columns, ' '));
}

void screenWrite(std::string_view text, int* scrolled) {
  if (!console().screenPresent) return;
  for (char c : text) drawByte(static_cast<unsigned char>(c), scrolled);
}

void screenLineEnd(int* scrolled) {
  ConsoleState& c = console();
  if (!c.screenPresent) return;
  if (c.cursorRow >= c.windowBottom) {
    intoWindow();
    scrollWindow();
    if (scrolled) ++*scrolled;
  } else {
    ++c.cursorRow;
  }
  c.cursorColumn = 1;
  if (c.drawOnTerminal) device().newLine();
}

void screenMoveTo(int row, int column) {
  ConsoleState& c = console();
  if (!c.screenPresent) return;
  c.cursorRow = static_cast<std::uint8_t>(std::clamp(row, 1, int(c.screenHeight)));
  c.cursorColumn = static_cast<std::uint8_t>(std::clamp(column, 1, c.screenWidth + 1));
  // The terminal's cursor cannot stand past the last column; it waits on it.
  moveTerminalCursor(c.cursorRow, std::min<int>(c.cursorColumn, c.screenWidth));
}

void screenClear() {
  ConsoleState& c = console();
  for (int row = 1; row <= c.screenHeight; ++row) blankRow(row);
  c.cursorRow = c.windowTop;
  c.cursorColumn = 1;
  if (c.drawOnTerminal) {
    device().eraseScreen();
    device().moveCursor(c.windowTop, 1);
  }
}

void setCursorShape(CursorShape shape) {
  ConsoleState& c = console();
  if (!c.screenPresent || shape == c.cursorShape) return;
  c.cursorShape = shape;
  if (c.drawOnTerminal) device().setCursorShape(shape);
}

void screenBeep() {
  if (console().drawOnTerminal) device().bell();
}

void flushScreen() {
  if (console().drawOnTerminal) device().flush();
}

}  // namespace huevox
