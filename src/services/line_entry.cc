// The prompted line entry.
#include "services/line_entry.h"

#include <algorithm>

#include "platform/console_codes.h"
#include "services/console.h"
#include "services/run_end.h"
#include "services/screen.h"

namespace huevox {
namespace {

namespace scan = platform::scan;

constexpr unsigned char kCtrlB = 0x02;
constexpr unsigned char kCtrlC = 0x03;
constexpr unsigned char kCtrlE = 0x05;
constexpr unsigned char kCtrlF = 0x06;
constexpr unsigned char kCtrlG = 0x07;
constexpr unsigned char kBackspace = 0x08;
constexpr unsigned char kTab = 0x09;
constexpr unsigned char kLineFeed = 0x0A;
constexpr unsigned char kCtrlK = 0x0B;
constexpr unsigned char kCtrlL = 0x0C;
constexpr unsigned char kEnter = 0x0D;
constexpr unsigned char kCtrlN = 0x0E;
constexpr unsigned char kCtrlR = 0x12;
constexpr unsigned char kCtrlT = 0x14;
constexpr unsigned char kCtrlU = 0x15;
constexpr unsigned char kEscape = 0x1B;
constexpr unsigned char kCtrlBackslash = 0x1C;
constexpr unsigned char kCtrlBracket = 0x1D;

constexpr std::size_t kTabStop = 8;

bool isWordCharacter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

// Alt with a letter: the scan codes of the three letter rows.
bool isAltLetter(unsigned char scanCode) {
  return (scanCode >= 0x10 && scanCode <= 0x19) || (scanCode >= 0x1E && scanCode <= 0x26) ||
         (scanCode >= 0x2C && scanCode <= 0x32);
}

}  // namespace

// --- The editor -------------------------------------------------------------

EditEffect LineEditor::apply(std::string_view key) {
  if (key.size() == 1) return applyCharacter(static_cast<unsigned char>(key[0]));
  if (key.size() == 2 && key[0] == '\0') return applyExtended(static_cast<unsigned char>(key[1]));
  return EditEffect::None;  // a key the console dropped
}

EditEffect LineEditor::applyCharacter(unsigned char c) {
  switch (c) {
    case kEnter:
      return EditEffect::Enter;
    case kCtrlC:
      return EditEffect::Break;
    case kLineFeed:
      return EditEffect::None;
    case kCtrlBracket:
      moveTo(cursor_ > 0 ? cursor_ - 1 : 0);
      return EditEffect::None;
    case kCtrlBackslash:
      moveTo(std::min(cursor_ + 1, text_.size()));
      return EditEffect::None;
    case kCtrlB:
      moveTo(previousWordStart());
      return EditEffect::None;
    case kCtrlF:
      moveTo(nextWordStart());
      return EditEffect::None;
    case kCtrlK:
      moveTo(0);
      return EditEffect::None;
    case kCtrlN:
      moveTo(text_.size());
      return EditEffect::None;
    case kBackspace:
      // At the start of the line it takes the character under the cursor.
      if (cursor_ > 0) --cursor_;
      text_.erase(cursor_, 1);
      return EditEffect::None;
    case kCtrlR:
      insert_ = !insert_;
      return EditEffect::None;
    case kEscape:
    case kCtrlU:
      text_.clear();
      moveTo(0);
      return EditEffect::None;
    case kCtrlE:
      text_.erase(cursor_);
      moveTo(cursor_);
      return EditEffect::None;
    case kTab:
      return put(std::string(kTabStop - cursor_ % kTabStop, ' '));
    case kCtrlG:
    case kCtrlL:
      return EditEffect::Beep;
    case kCtrlT:
      // The function-key label row of the original has nothing to show
      // here (no function key carries a text), so the key does nothing.
      return EditEffect::None;
    default: {
      const char byte = static_cast<char>(c);
      return put(std::string_view(&byte, 1));
    }
  }
}

EditEffect LineEditor::applyExtended(unsigned char scanCode) {
  switch (scanCode) {
    case scan::kLeft:
      moveTo(cursor_ > 0 ? cursor_ - 1 : 0);
      return EditEffect::None;
    case scan::kRight:
      moveTo(std::min(cursor_ + 1, text_.size()));
      return EditEffect::None;
    case scan::kCtrlLeft:
      moveTo(previousWordStart());
      return EditEffect::None;
    case scan::kCtrlRight:
      moveTo(nextWordStart());
      return EditEffect::None;
    case scan::kHome:
      moveTo(0);
      return EditEffect::None;
    case scan::kEnd:
      moveTo(text_.size());
      return EditEffect::None;
    case scan::kDelete:
      if (cursor_ < text_.size()) text_.erase(cursor_, 1);
      return EditEffect::None;
    case scan::kInsert:
      insert_ = !insert_;
      return EditEffect::None;
    case scan::kCtrlEnd:
      text_.erase(cursor_);
      moveTo(cursor_);
      return EditEffect::None;
    case scan::kUp:
    case scan::kDown:
    case scan::kCtrlHome:
    case scan::kCtrlPageDown:
      return EditEffect::Beep;
    default:
      // Function keys, PgUp, PgDn, Shift-Tab and the rest change nothing.
      return isAltLetter(scanCode) ? EditEffect::Beep : EditEffect::None;
  }
}

EditEffect LineEditor::put(std::string_view bytes) {
  const std::size_t length =
      insert_ ? text_.size() + bytes.size() : std::max(text_.size(), cursor_ + bytes.size());
  if (length > kLineCapacity) return EditEffect::Beep;
  if (insert_) {
    text_.insert(cursor_, bytes);
  } else {
    text_.replace(cursor_, std::min(bytes.size(), text_.size() - cursor_), bytes);
  }
  cursor_ += bytes.size();
  return EditEffect::None;
}

void LineEditor::moveTo(std::size_t position) {
  cursor_ = position;
  insert_ = false;
}

std::size_t LineEditor::previousWordStart() const {
  std::size_t i = cursor_;
  while (i > 0 && !isWordCharacter(text_[i - 1])) --i;
  while (i > 0 && isWordCharacter(text_[i - 1])) --i;
  return i;
}

std::size_t LineEditor::nextWordStart() const {
  std::size_t i = cursor_;
  while (i < text_.size() && isWordCharacter(text_[i])) ++i;
  while (i < text_.size() && !isWordCharacter(text_[i])) ++i;
  return i;
}

// --- The view ---------------------------------------------------------------

EntryView::EntryView(bool visible) {
  const ConsoleState& console = consoleState();
  if (!visible) {
    mode_ = Mode::Hidden;
  } else if (console.teletype) {
    mode_ = Mode::Teletype;
    // Apart from the output, the echo starts a line of its own.
    if (!console.outputRedirected) lineStart_ = console.outputLine;
  } else {
    mode_ = Mode::Screen;
    startRow_ = console.cursorRow;
    startOffset_ = console.cursorColumn - 1;
  }
}

EntryView::Cell EntryView::cellOf(std::size_t index) const {
  const ConsoleState& console = consoleState();
  const int width = console.screenWidth;
  const int offset = startOffset_ + static_cast<int>(index);
  Cell cell{startRow_ + offset / width, offset % width + 1};
  // A position past the text shown that begins a row is the place just past
  // the last column of the row above, as after a written character: the
  // line end after the entry then moves down one row, and the bottom row
  // does not scroll before a character is typed there.
  if (cell.column == 1 && offset > 0 && index >= shown_.size()) {
    --cell.row;
    cell.column = width + 1;
  }
  return cell;
}

void EntryView::moveToIndex(std::size_t index) {
  const Cell cell = cellOf(index);
  const int top = consoleState().windowTop;
  if (cell.row < top) {
    screenMoveTo(top, 1);  // scrolled away above the window
  } else {
    screenMoveTo(cell.row, cell.column);
  }
}

void EntryView::draw(std::string_view bytes) {
  int scrolled = 0;
  screenWrite(bytes, &scrolled);
  startRow_ -= scrolled;
}

void EntryView::retype(std::size_t length) {
  teletypeReturn();
  teletypeWrite(lineStart_);
  teletypeWrite(std::string_view(shown_).substr(0, length));
  echoCursor_ = length;
}

void EntryView::showOnTeletype(const LineEditor& editor) {
  const std::string& text = editor.text();
  const std::size_t cursor = editor.cursor();
  if (text == shown_) {  // the cursor moved: over the text, or back from the start
    if (cursor >= echoCursor_) {
      teletypeWrite(std::string_view(text).substr(echoCursor_, cursor - echoCursor_));
      echoCursor_ = cursor;
    } else {
      retype(cursor);
    }
    return;
  }
  if (text.starts_with(shown_) && echoCursor_ == shown_.size()) {
    teletypeWrite(std::string_view(text).substr(shown_.size()));  // typed at the end
    shown_ = text;
    echoCursor_ = text.size();
    if (cursor != text.size()) retype(cursor);
    return;
  }
  // Anything else: the line again from its start, blanks over what was
  // longer, and again up to the cursor where it does not stand at the end.
  const std::size_t blanks = shown_.size() > text.size() ? shown_.size() - text.size() : 0;
  shown_ = text;
  retype(text.size());
  if (blanks > 0) teletypeWrite(std::string(blanks, ' '));
  if (blanks > 0 || cursor != text.size()) retype(cursor);
}

void EntryView::show(const LineEditor& editor, bool showCursor) {
  if (mode_ == Mode::Teletype) showOnTeletype(editor);
  if (mode_ != Mode::Screen) return;
  const std::string& text = editor.text();
  const std::size_t longest = std::max(text.size(), shown_.size());
  std::size_t first = 0;
  while (first < text.size() && first < shown_.size() && text[first] == shown_[first]) ++first;
  if (first < longest) {
    const int top = consoleState().windowTop;
    while (first < longest && cellOf(first).row < top) ++first;
    if (first < longest) {
      moveToIndex(first);
      if (first < text.size()) draw(std::string_view(text).substr(first));
      if (shown_.size() > text.size()) {
        draw(std::string(shown_.size() - std::max(first, text.size()), ' '));
      }
    }
    shown_ = text;
  }
  moveToIndex(editor.cursor());
  if (showCursor) {
    setCursorShape(editor.insertMode() ? CursorShape::Block : CursorShape::Underline);
  }
}

void EntryView::moveToEnd() {
  if (mode_ == Mode::Screen) moveToIndex(shown_.size());
  if (mode_ == Mode::Teletype && echoCursor_ < shown_.size()) {
    teletypeWrite(std::string_view(shown_).substr(echoCursor_));
    echoCursor_ = shown_.size();
  }
}

void EntryView::lineEnd() {
  if (mode_ == Mode::Screen) screenLineEnd();
  if (mode_ == Mode::Teletype) teletypeLineEnd();
}

void EntryView::followTerminal() {
  if (mode_ != Mode::Screen) {
    huevox::followTerminal();
    return;
  }
  // The text is taken off the model at the old width, so no piece of it
  // stays behind where the new width puts other cells.
  for (std::size_t i = 0; i < shown_.size(); ++i) {
    const Cell cell = cellOf(i);
    forgetCells(cell.row, cell.column, 1);
  }
  const ScreenChange change = huevox::followTerminal();
  if (!change.changed) {
    shown_.clear();
    return;
  }
  startRow_ -= change.rowsDropped;
  startOffset_ = std::min(startOffset_, int(consoleState().screenWidth));
  shown_.clear();
}

// --- The entry --------------------------------------------------------------

namespace {

[[noreturn]] void breakEntry(EntryView& view) {
  view.moveToEnd();
  setCursorShape(CursorShape::Hidden);
  breakRun();
}

}  // namespace

std::string enterLine(std::string_view prompt) {
  const ConsoleState& console = consoleState();
  // Typed characters go to the screen only, never into a redirected output;
  // with both handles redirected nobody watches them.
  const bool showTyping = (console.screenPresent || console.teletype) &&
                          !(console.inputRedirected && console.outputRedirected);
  // The cursor shows while a person is expected to type.
  const bool showCursor = showTyping && !console.inputRedirected;
  for (;;) {
    writeOutput(prompt);
    writeOutput("? ");
    LineEditor editor;
    EntryView view(showTyping);
    view.show(editor, showCursor);
    for (;;) {
      const EntryKey key = readEntryKey();
      if (key.kind == EntryKey::Break) breakEntry(view);
      if (key.kind == EntryKey::ScreenChanged) {
        view.followTerminal();
        view.show(editor, showCursor);
        continue;
      }
      if (key.kind == EntryKey::EndOfInput) {
        setCursorShape(CursorShape::Hidden);
        fatalError(errors::kInputPastEndOfFile);
      }
      const EditEffect effect = editor.apply(key.text);
      if (effect == EditEffect::Enter) break;
      if (effect == EditEffect::Break) breakEntry(view);
      if (effect == EditEffect::Beep) beep();
      view.show(editor, showCursor);
    }
    view.moveToEnd();
    setCursorShape(CursorShape::Hidden);
    writeOutputLineEnd();
    if (console.outputRedirected) view.lineEnd();
    std::string item;
    if (takeItem(editor.text(), item)) {
      flushScreen();
      return item;
    }
    writeOutputLineEnd();
    writeOutput(messageText(errors::kRedoFromStart));
    writeOutputLineEnd();
  }
}

bool takeItem(std::string_view line, std::string& item) {
  auto isBlank = [](char c) { return c == ' ' || c == '\t' || c == '\n'; };
  std::size_t i = 0;
  while (i < line.size() && isBlank(line[i])) ++i;
  if (i < line.size() && line[i] == '"') {
    const std::size_t close = line.find('"', i + 1);
    if (close == std::string_view::npos) {
      item.assign(line.substr(i + 1));
      return true;
    }
    item.assign(line.substr(i + 1, close - i - 1));
    i = close + 1;
  } else {
    const std::size_t comma = line.find(',', i);
    std::string_view raw = line.substr(i, comma == std::string_view::npos ? line.npos : comma - i);
    while (!raw.empty() && raw.back() == ' ') raw.remove_suffix(1);
    item.assign(raw);
    i = comma == std::string_view::npos ? line.size() : comma;
  }
  while (i < line.size() && isBlank(line[i])) ++i;
  return i == line.size();
}

}  // namespace huevox
