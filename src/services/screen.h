// The screen model: rows of cells with a cursor, drawn with the wrap and
// scroll rules of a PC text screen, and sent to the terminal as it changes
// so that the terminal's cursor always stands where the model's does.
// Nothing here happens when no screen is present.
#pragma once

#include <string_view>

#include "services/console_state.h"

namespace huevox {

// Draws at the cursor with wrap and scroll. `scrolled` counts the rows
// scrolled away, if given.
void screenWrite(std::string_view text, int* scrolled = nullptr);
void screenLineEnd(int* scrolled = nullptr);
void screenMoveTo(int row, int column);
// Blanks every row, cursor to the window's top row, column 1.
void screenClear();
void setCursorShape(CursorShape shape);
void screenBeep();
// Sends what the model has drawn since to the terminal.
void flushScreen();

// When the terminal changed (resized, or given back after a stop): the model
// takes its new size, keeping the rows that fit with the cursor's row among
// them (`rowsDropped` left at the top), and is drawn again whole, cursor
// included.
struct ScreenChange {
  bool changed = false;
  int rowsDropped = 0;
};
ScreenChange followTerminal();

// Blanks cells of the model without drawing them, for what is about to be
// drawn again whole.
void forgetCells(int row, int column, int count);

// A blank model of `rows` by `columns` (clamped to what the state holds),
// the window all rows but the last, the cursor at the top left.
void resetScreenModel(ConsoleState& console, int rows, int columns);

}  // namespace huevox
