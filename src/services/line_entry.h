// The prompted line entry: "? ", a one-line editor, and the item rule that
// answers "Redo from start" until the line holds exactly one item.
//
// The editor is a plain state machine (`LineEditor`: text, cursor, mode) fed
// one key at a time; `EntryView` draws its state on the console's screen
// model. `enterLine` joins the two with the console's key input.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "services/key_input.h"

namespace huevox {

// The longest line the editor holds.
inline constexpr std::size_t kLineCapacity = 255;

// What a key asks of the caller beyond the editor's own change.
enum class EditEffect {
  None,   // applied (or ignored silently)
  Beep,   // refused or a key without a use: sound the beep
  Enter,  // the line is finished
  Break   // Ctrl-C: end the run
};

// The line being edited. Keys are the console's key texts: one character,
// or the byte 0 and a PC scan code for an extended key.
class LineEditor {
 public:
  EditEffect apply(std::string_view key);

  const std::string& text() const { return text_; }
  std::size_t cursor() const { return cursor_; }
  bool insertMode() const { return insert_; }

 private:
  EditEffect applyCharacter(unsigned char c);
  EditEffect applyExtended(unsigned char scanCode);
  // Writes `bytes` at the cursor (over the text, or inserted); refused
  // whole when the text would grow past its capacity.
  EditEffect put(std::string_view bytes);
  // Cursor moves by the movement keys also end insert mode.
  void moveTo(std::size_t position);
  std::size_t previousWordStart() const;
  std::size_t nextWordStart() const;

  std::string text_;
  std::size_t cursor_ = 0;
  bool insert_ = false;  // every entry starts in overwrite mode
};

// The editor's text as shown: on the screen, where the entry starts, what is
// shown, and the cursor (redrawn only from the first cell that changed,
// wrapped past the last column, following the window when it scrolls); or on
// a teletype, echoed plainly, its line written again from its start when an
// edit is more than typing at the end.
class EntryView {
 public:
  // Starts at the console's cursor. An invisible view shows nothing.
  explicit EntryView(bool visible);

  // Brings what is shown up to date with the editor, cursor and its shape
  // included (`showCursor`: a person is waiting at the keyboard).
  void show(const LineEditor& editor, bool showCursor);
  // Puts the cursor after the last character shown.
  void moveToEnd();
  // The line end of a view apart from the output (the output redirected).
  void lineEnd();
  // Follows a change of the terminal: the screen is drawn again at its new
  // size and the entry laid out anew from where it starts (show() then draws
  // it).
  void followTerminal();

 private:
  struct Cell {
    int row, column;
  };
  // Where the character at `index` of the text stands (or would stand).
  Cell cellOf(std::size_t index) const;
  void moveToIndex(std::size_t index);
  void draw(std::string_view bytes);
  void showOnTeletype(const LineEditor& editor);
  // The teletype's line from its start: what stood before the entry, then
  // the first `length` characters shown.
  void retype(std::size_t length);

  enum class Mode { Hidden, Screen, Teletype } mode_;
  int startRow_ = 1;     // may fall above the window when it scrolls
  int startOffset_ = 0;  // columns before the first character (0-based)
  std::string shown_;
  std::string lineStart_;       // teletype: the line's text before the entry
  std::size_t echoCursor_ = 0;  // teletype: where its cursor stands in the text
};

// Writes `prompt` and "? ", lets the user edit a line, and returns its one
// text item. Ctrl-C or a break ends the run with "*Break*"; the end of a
// redirected input ends it with "Input past end of file".
std::string enterLine(std::string_view prompt);

// The item of a typed line; false when the line does not hold exactly one.
bool takeItem(std::string_view line, std::string& item);

}  // namespace huevox
