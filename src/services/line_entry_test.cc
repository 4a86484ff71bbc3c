// Tests of the line editor on key sequences, of the item rule, and of the
// whole entry on a modelled screen.
#include "services/line_entry.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/console_codes.h"
#include "services/console.h"
#include "services/run_end.h"
#include "test_support.h"

namespace huevox {
namespace {

namespace scan = platform::scan;
using huevox::testing::CapturedConsole;
using huevox::testing::ConsoleSetup;
using huevox::testing::expectRunEnd;

std::string ext(unsigned char scanCode) {
  return std::string(1, '\0') + char(scanCode);
}

const std::string kLeft = ext(scan::kLeft);
const std::string kRight = ext(scan::kRight);
const std::string kHome = ext(scan::kHome);
const std::string kEnd = ext(scan::kEnd);
const std::string kIns = ext(scan::kInsert);
const std::string kDel = ext(scan::kDelete);
const std::string kCtrlLeft = ext(scan::kCtrlLeft);
const std::string kCtrlRight = ext(scan::kCtrlRight);
const std::string kCtrlEnd = ext(scan::kCtrlEnd);
const std::string kEsc = "\x1b";
const std::string kBackspace = "\b";
const std::string kTab = "\t";

// Keys for the editor: each string of more than one byte that does not
// start with NUL (an extended key) or '<' (an event of the script) is typed
// as its characters.
std::vector<std::string> keysOf(std::initializer_list<std::string> parts) {
  std::vector<std::string> keys;
  for (const std::string& part : parts) {
    if (part.size() > 1 && part[0] != '\0' && part[0] != '<') {
      for (char c : part) keys.emplace_back(1, c);
    } else {
      keys.push_back(part);
    }
  }
  return keys;
}

struct EditCase {
  const char* name;
  std::vector<std::string> keys;
  std::string text;
  std::size_t cursor;
  bool insert;
};

void PrintTo(const EditCase& c, std::ostream* os) {
  *os << c.name;
}

class EditorKeys : public ::testing::TestWithParam<EditCase> {};

TEST_P(EditorKeys, GiveTextCursorAndMode) {
  const EditCase& c = GetParam();
  LineEditor editor;
  for (const std::string& key : c.keys) {
    EXPECT_EQ(editor.apply(key), EditEffect::None) << "key " << int(key.back());
  }
  EXPECT_EQ(editor.text(), c.text);
  EXPECT_EQ(editor.cursor(), c.cursor);
  EXPECT_EQ(editor.insertMode(), c.insert);
}

INSTANTIATE_TEST_SUITE_P(
    LineEditor, EditorKeys,
    ::testing::Values(
        EditCase{"typing", keysOf({"12"}), "12", 2, false},
        EditCase{"overwrite_at_start", keysOf({"abc", kHome, "X"}), "Xbc", 1, false},
        EditCase{"overwrite_past_end_appends", keysOf({"abc", kLeft, "XY"}), "abXY", 4, false},
        EditCase{"insert_with_ins", keysOf({"abc", kHome, kIns, "XY"}), "XYabc", 2, true},
        EditCase{"insert_with_ctrl_r", keysOf({"abc", kLeft, "\x12", "X"}), "abXc", 3, true},
        EditCase{"ins_twice_overwrites", keysOf({"abc", kHome, kIns, kIns, "X"}), "Xbc", 1, false},
        EditCase{"left_ends_insert", keysOf({"abc", kIns, kLeft, "X"}), "abX", 3, false},
        EditCase{"home_ends_insert", keysOf({"abc", kIns, kHome}), "abc", 0, false},
        EditCase{"escape_ends_insert", keysOf({"abc", kIns, kEsc}), "", 0, false},
        EditCase{"ctrl_end_ends_insert", keysOf({"abc", kIns, kLeft, kIns, kCtrlEnd}), "ab", 2,
                 false},
        EditCase{"backspace_keeps_insert", keysOf({"abc", kIns, kBackspace}), "ab", 2, true},
        EditCase{"left_stops_at_start", keysOf({"ab", kLeft, kLeft, kLeft, "X"}), "Xb", 1, false},
        EditCase{"right_stops_at_end", keysOf({"ab", kHome, kRight, kRight, kRight, "X"}), "abX", 3,
                 false},
        EditCase{"ctrl_bracket_left_ctrl_backslash_right",
                 keysOf({"abc", "\x1d", "\x1d", "\x1c", "X"}), "abX", 3, false},
        EditCase{"ctrl_k_home_ctrl_n_end", keysOf({"abc", "\x0b", "X", "\x0e", "Y"}), "XbcY", 4,
                 false},
        EditCase{"end_key", keysOf({"abc", kHome, kEnd, "X"}), "abcX", 4, false},
        EditCase{"word_left_to_word_start", keysOf({"ab  cd-ef", kCtrlLeft}), "ab  cd-ef", 7,
                 false},
        EditCase{"word_left_twice", keysOf({"ab  cd-ef", kCtrlLeft, kCtrlLeft}), "ab  cd-ef", 4,
                 false},
        EditCase{"word_left_from_inside_a_word", keysOf({"ab  cd-ef", kLeft, "\x02"}), "ab  cd-ef",
                 7, false},
        EditCase{"word_left_at_start_stays", keysOf({"ab cd", kHome, "\x02"}), "ab cd", 0, false},
        EditCase{"word_right", keysOf({"ab  cd-ef", kHome, kCtrlRight}), "ab  cd-ef", 4, false},
        EditCase{"word_right_twice_with_ctrl_f", keysOf({"ab  cd-ef", kHome, kCtrlRight, "\x06"}),
                 "ab  cd-ef", 7, false},
        EditCase{"word_right_past_last_word_to_end", keysOf({"ab cd..", kHome, "\x06", "\x06"}),
                 "ab cd..", 7, false},
        EditCase{"tab_from_start", keysOf({kTab}), "        ", 8, false},
        EditCase{"tab_to_next_multiple_of_8", keysOf({"abc", kTab, "X"}), "abc     X", 9, false},
        EditCase{"tab_at_a_stop_goes_to_the_next", keysOf({"abcdefgh", kTab}), "abcdefgh        ",
                 16, false},
        EditCase{"tab_overwrites", keysOf({"abcdefghij", kHome, kRight, kTab}), "a       ij", 8,
                 false},
        EditCase{"tab_inserts", keysOf({"ab", kHome, kIns, kTab}), "        ab", 8, true},
        EditCase{"escape_erases", keysOf({"abc", kEsc}), "", 0, false},
        EditCase{"ctrl_u_erases", keysOf({"abc", kLeft, "\x15", "X"}), "X", 1, false},
        EditCase{"ctrl_end_deletes_to_end", keysOf({"abcdef", kHome, kRight, kRight, kCtrlEnd}),
                 "ab", 2, false},
        EditCase{"ctrl_e_deletes_to_end", keysOf({"abcdef", kLeft, kLeft, "\x05"}), "abcd", 4,
                 false},
        EditCase{"backspace_before_cursor", keysOf({"abc", kLeft, kBackspace}), "ac", 1, false},
        EditCase{"backspace_at_start_deletes_under", keysOf({"abc", kHome, kBackspace}), "bc", 0,
                 false},
        EditCase{"backspace_on_empty", keysOf({kBackspace}), "", 0, false},
        EditCase{"del_under_cursor", keysOf({"abc", kHome, kRight, kDel}), "ac", 1, false},
        EditCase{"del_at_end_does_nothing", keysOf({"abc", kDel}), "abc", 3, false},
        EditCase{"line_feed_ignored", keysOf({"1", "\n", "2"}), "12", 2, false},
        EditCase{"control_characters_without_a_role_are_written",
                 keysOf({"\x01", "\x04", "\x0f", "\x10", "\x13"}), "\x01\x04\x0f\x10\x13", 5,
                 false},
        EditCase{"high_bytes_are_written", keysOf({"\x84", "\xe1"}), "\x84\xe1", 2, false},
        EditCase{
            "silent_keys",
            keysOf({"ab", ext(scan::kF1), ext(scan::kF12), ext(scan::kPageUp), ext(scan::kPageDown),
                    ext(scan::kShiftTab), ext(scan::kCtrlPageUp), std::string()}),
            "ab", 2, false}));

TEST(LineEditor, EnterAndCtrlCEndTheEntry) {
  LineEditor editor;
  editor.apply("1");
  EXPECT_EQ(editor.apply("\r"), EditEffect::Enter);
  EXPECT_EQ(editor.apply("\x03"), EditEffect::Break);
  EXPECT_EQ(editor.text(), "1");
}

TEST(LineEditor, BeepKeysChangeNothing) {
  const std::string beepKeys[] = {ext(scan::kUp),
                                  ext(scan::kDown),
                                  ext(scan::kCtrlHome),
                                  ext(scan::kCtrlPageDown),
                                  ext(0x1E) /* Alt-A */,
                                  ext(0x32) /* Alt-M */,
                                  ext(0x10) /* Alt-Q */,
                                  "\x07",
                                  "\x0c"};
  for (const std::string& key : beepKeys) {
    LineEditor editor;
    editor.apply("a");
    editor.apply("b");
    editor.apply(kLeft);
    EXPECT_EQ(editor.apply(key), EditEffect::Beep) << int(key.back());
    EXPECT_EQ(editor.text(), "ab");
    EXPECT_EQ(editor.cursor(), 1u);
  }
}

TEST(LineEditor, HoldsAtMost255Characters) {
  LineEditor editor;
  for (int i = 0; i < 255; ++i) ASSERT_EQ(editor.apply("a"), EditEffect::None);
  EXPECT_EQ(editor.apply("b"), EditEffect::Beep);
  EXPECT_EQ(editor.text(), std::string(255, 'a'));
  EXPECT_EQ(editor.cursor(), 255u);
  EXPECT_EQ(editor.apply(kTab), EditEffect::Beep);
  // Overwriting inside a full line keeps its length and is allowed.
  editor.apply(kHome);
  EXPECT_EQ(editor.apply("b"), EditEffect::None);
  // Inserting into it is not.
  editor.apply(kIns);
  EXPECT_EQ(editor.apply("c"), EditEffect::Beep);
  EXPECT_EQ(editor.text(), "b" + std::string(254, 'a'));
  EXPECT_EQ(editor.cursor(), 1u);
}

TEST(LineEditor, TabThatWouldPassTheLimitIsRefusedWhole) {
  LineEditor editor;
  for (int i = 0; i < 248; ++i) editor.apply("a");
  EXPECT_EQ(editor.apply(kTab), EditEffect::Beep);  // to 256
  EXPECT_EQ(editor.text().size(), 248u);
  editor.apply(kBackspace);
  EXPECT_EQ(editor.apply(kTab), EditEffect::None);  // 247 to 248
  EXPECT_EQ(editor.text(), std::string(247, 'a') + " ");
}

TEST(TakeItem, FollowsTheItemRule) {
  const struct {
    std::string line;
    bool accepted;
    std::string item;
  } cases[] = {
      {"  12  ", true, "12"},
      {"", true, ""},
      {"   ", true, ""},
      {"\t\n 7", true, "7"},
      {"12\t", true, "12\t"},  // only spaces are trimmed off the end
      {"1,2", false, ""},
      {"1,", false, ""},
      {",", false, ""},
      {"\"1,2\"", true, "1,2"},
      {"  \" 1,2 \"  ", true, " 1,2 "},
      {"\"1,2", true, "1,2"},  // no closing quote: to the end
      {"\"12\"x", false, ""},
      {"\"12\" x", false, ""},
      {"\"12\",3", false, ""},
      {"a\"b", true, "a\"b"},  // a quote that does not open the item
      {"1 2", true, "1 2"},
  };
  for (const auto& c : cases) {
    std::string item = "unchanged";
    EXPECT_EQ(takeItem(c.line, item), c.accepted) << "'" << c.line << "'";
    if (c.accepted) {
      EXPECT_EQ(item, c.item) << "'" << c.line << "'";
    }
  }
}

// --- The whole entry --------------------------------------------------------

// Hands out keys in turn, then the end of input; notes the cursor shape
// seen at each wait.
class KeyScript {
 public:
  explicit KeyScript(std::vector<std::string> keys) : keys_(std::move(keys)) {}
  EntryKey operator()() {
    shapes.push_back(consoleState().cursorShape);
    cells.push_back({consoleState().cursorRow, consoleState().cursorColumn});
    if (next_ == keys_.size()) return {EntryKey::EndOfInput, {}};
    const std::string& key = keys_[next_++];
    if (key == "<break>") return {EntryKey::Break, {}};
    int rows = 0;
    int columns = 0;
    if (std::sscanf(key.c_str(), "<resize:%dx%d>", &rows, &columns) == 2) {
      testing::resizeFakeTerminal(rows, columns);
      return {EntryKey::ScreenChanged, {}};
    }
    return {EntryKey::Key, key};
  }
  std::vector<CursorShape> shapes;
  std::vector<std::pair<int, int>> cells;  // the screen's cursor, row and column

 private:
  std::vector<std::string> keys_;
  std::size_t next_ = 0;
};

std::string enter(KeyScript& script, std::string_view prompt = "") {
  testing::fakeConsole().setKeys(std::ref(script));
  return enterLine(prompt);
}

// A console with keys from a person, drawing on a modelled 80 by 25 screen
// (the output redirected or not).
ConsoleSetup keyboardConsole(bool outputRedirected) {
  ConsoleSetup setup;
  setup.inputRedirected = false;
  setup.outputRedirected = outputRedirected;
  setup.withScreen = true;
  return setup;
}

// A console drawing on a modelled 80 by 25 screen, keys from a person.
class ScreenEntry : public ::testing::Test {
 protected:
  ScreenEntry() : console_(keyboardConsole(false)) {}
  std::string row(int r) const { return console_.screenRow(r); }
  CapturedConsole console_;
};

TEST_F(ScreenEntry, PromptFollowsTheQuestionAndTheLineEndsAfterEnter) {
  printInline("What color do you want? (0-255) ");
  KeyScript keys(keysOf({"  12  ", "\r"}));
  EXPECT_EQ(enter(keys), "12");
  EXPECT_EQ(row(1), "What color do you want? (0-255) ?   12");
  EXPECT_EQ(consoleState().cursorRow, 2);
  EXPECT_EQ(consoleState().cursorColumn, 1);
  EXPECT_EQ(console_.output(), "");
}

TEST_F(ScreenEntry, EditingRedrawsTheLine) {
  KeyScript keys(
      keysOf({"abcdef", kHome, kDel, kRight, kIns, "XY", kEnd, kBackspace, kBackspace, "\r"}));
  EXPECT_EQ(enter(keys), "bXYcd");
  EXPECT_EQ(row(1), "? bXYcd");
}

TEST_F(ScreenEntry, EraseBlanksWhatWasShown) {
  KeyScript keys(keysOf({"abcdef", kEsc, "x", "\r"}));
  EXPECT_EQ(enter(keys), "x");
  EXPECT_EQ(row(1), "? x");
}

TEST_F(ScreenEntry, CursorShowsOnlyWhileWaitingInTheShapeOfTheMode) {
  KeyScript keys(keysOf({"a", kIns, "b", kIns, "\r"}));
  enter(keys);
  const std::vector<CursorShape> expected = {CursorShape::Underline, CursorShape::Underline,
                                             CursorShape::Block, CursorShape::Block,
                                             CursorShape::Underline};
  EXPECT_EQ(keys.shapes, expected);
  EXPECT_EQ(consoleState().cursorShape, CursorShape::Hidden);
}

TEST_F(ScreenEntry, TextWrapsPastTheLastColumnAndRedrawsAcrossRows) {
  printInline(std::string(70, '-'));  // "? " ends at column 72
  std::vector<std::string> keys = keysOf({"0123456789", "abcdefghij"});
  keys.push_back(kHome);
  keys.push_back(kDel);
  keys.push_back("\r");
  KeyScript script(keys);
  EXPECT_EQ(enter(script), "123456789abcdefghij");
  EXPECT_EQ(row(1), std::string(70, '-') + "? 12345678");
  EXPECT_EQ(row(2), "9abcdefghij");
  EXPECT_EQ(row(3), "");
  EXPECT_EQ(consoleState().cursorRow, 3);
}

TEST_F(ScreenEntry, EntryStartFollowsTheWindowWhenItScrolls) {
  for (int i = 1; i < 24; ++i) printLine("line " + std::to_string(i));
  printInline(std::string(70, '-'));  // on row 24, the window's bottom
  std::vector<std::string> keys = keysOf({"0123456789", "abcde"});
  for (const char* k : {"\x0b", "\x12", "Z", "\x0e", "\x1d", "\x1d", "\x05", "\r"}) {
    keys.emplace_back(k);
  }
  KeyScript script(keys);
  EXPECT_EQ(enter(script), "Z0123456789abc");
  // Scrolled once by the typing, once more by the line end after Enter.
  EXPECT_EQ(row(21), "line 23");
  EXPECT_EQ(row(22), std::string(70, '-') + "? Z0123456");
  EXPECT_EQ(row(23), "789abc");
  EXPECT_EQ(row(24), "");
  EXPECT_EQ(row(25), "");  // the last row is never written
}

TEST_F(ScreenEntry, TypingAtTheEndOfTheBottomRowWaitsPastTheLastColumn) {
  for (int i = 1; i < 24; ++i) printLine("");
  printInline(std::string(68, '-'));  // "? " ends at column 70
  KeyScript script(keysOf({"0123456789", kLeft, kRight, "\r"}));
  enter(script);
  // Ten characters fill the row exactly; nothing scrolls until the line end.
  EXPECT_EQ(script.cells[10], std::make_pair(24, 81));
  EXPECT_EQ(script.cells[11], std::make_pair(24, 80));
  EXPECT_EQ(script.cells[12], std::make_pair(24, 81));
  EXPECT_EQ(row(23), std::string(68, '-') + "? 0123456789");
  EXPECT_EQ(row(24), "");
  EXPECT_EQ(consoleState().cursorRow, 24);
  EXPECT_EQ(consoleState().cursorColumn, 1);
}

// An entry that ends in the last column of a row above the bottom one: the
// cursor stands one past it, so Enter moves down exactly one row before what
// follows (the next text, "Redo from start", a fatal report).
class EntryEndingInTheLastColumn : public ScreenEntry {
 protected:
  static constexpr const char* kQuestion = "What color do you want? (0-255) ";  // 32 + "? "
  std::string enterFilling(const std::string& typed) {
    printInline(kQuestion);
    std::vector<std::string> keys = keysOf({typed});
    keys.push_back("\r");
    script_ = std::make_unique<KeyScript>(keys);
    return enter(*script_);
  }
  std::unique_ptr<KeyScript> script_;
};

TEST_F(EntryEndingInTheLastColumn, IsFollowedByOneLineEnd) {
  const std::string typed = std::string(45, ' ') + "7";
  EXPECT_EQ(enterFilling(typed), "7");
  EXPECT_EQ(script_->cells.back(), std::make_pair(1, 81)) << "waiting one past the last column";
  EXPECT_EQ(consoleState().cursorRow, 2);
  EXPECT_EQ(consoleState().cursorColumn, 1);
  printLine("Press A for enture body coverage");
  EXPECT_EQ(row(1), kQuestion + std::string("? ") + typed);
  EXPECT_EQ(row(2), "Press A for enture body coverage");
}

TEST_F(EntryEndingInTheLastColumn, RedoFromStartFollowsOneEmptyRow) {
  printInline(kQuestion);
  std::vector<std::string> keys = keysOf({std::string(44, '1') + ",2", "\r", "5", "\r"});
  KeyScript script(keys);
  EXPECT_EQ(enter(script), "5");
  EXPECT_EQ(row(2), "");
  EXPECT_EQ(row(3), "Redo from start");
  EXPECT_EQ(row(4), "? 5");
}

TEST_F(EntryEndingInTheLastColumn, FatalReportFollowsOneEmptyRow) {
  const std::string typed(46, '9');
  EXPECT_EQ(enterFilling(typed), typed);
  expectRunEnd([] { fatalError(errors::kOverflow); });
  EXPECT_EQ(row(2), "");
  EXPECT_EQ(row(3).rfind("Overflow in module HUEVOX2X at address ", 0), 0u) << row(3);
}

TEST_F(EntryEndingInTheLastColumn, EditingKeysActOnTheRowEnd) {
  printInline(kQuestion);
  KeyScript script(keysOf({std::string(46, 'a'), kLeft, "b", "\r"}));
  EXPECT_EQ(enter(script), std::string(45, 'a') + "b");
  EXPECT_EQ(script.cells[47], std::make_pair(1, 80)) << "Left from one past the last column";
  EXPECT_EQ(script.cells[48], std::make_pair(1, 81));
  EXPECT_EQ(row(1), kQuestion + std::string("? ") + std::string(45, 'a') + "b");
  EXPECT_EQ(row(2), "");
  EXPECT_EQ(consoleState().cursorRow, 2);
}

// A change of the terminal's size while a number is half typed: the entry
// is laid out again at the new width, the keys act on what is shown, and the
// value is the one typed.
TEST_F(ScreenEntry, NarrowerTerminalLaysTheEntryOutAgain) {
  printLine("one");
  printInline("What color do you want? (0-255) ");  // "? " ends at column 34
  KeyScript keys(keysOf({"1234", "<resize:20x40>", kHome, "9", kEnd, "56789", "\r"}));
  EXPECT_EQ(enter(keys), "923456789");
  EXPECT_EQ(consoleState().screenWidth, 40);
  EXPECT_EQ(consoleState().windowBottom, 19);
  EXPECT_EQ(row(1), "one");
  EXPECT_EQ(row(2), "What color do you want? (0-255) ? 923456");
  EXPECT_EQ(row(3), "789");
  EXPECT_EQ(keys.cells[6], std::make_pair(2, 35)) << "Home goes to the entry's first cell";
  EXPECT_EQ(consoleState().cursorRow, 4);
}

TEST(ResizedEntry, WiderTerminalJoinsTheWrappedEntry) {
  ConsoleSetup setup = keyboardConsole(false);
  setup.columns = 40;
  CapturedConsole console(setup);
  auto row = [&](int r) { return console.screenRow(r); };
  printInline("What color do you want? (0-255) ");
  KeyScript keys(keysOf({"1234567890", "<resize:25x80>", kLeft, kBackspace, "\r"}));
  EXPECT_EQ(enter(keys), "123456780");
  EXPECT_EQ(row(1), "What color do you want? (0-255) ? 123456780");
  EXPECT_EQ(row(2), "") << "no piece of the old layout stays";
  EXPECT_EQ(consoleState().cursorRow, 2);
}

TEST_F(ScreenEntry, ShorterTerminalKeepsTheEntrysRow) {
  for (int i = 1; i <= 23; ++i) printLine("line " + std::to_string(i));
  printInline("Q ");  // on row 24
  KeyScript keys(keysOf({"12", "<resize:10x80>", "3", "\r"}));
  EXPECT_EQ(enter(keys), "123");
  // Rows 16 to 24 fit the window of 9 rows; the line end after Enter
  // scrolls it once more.
  EXPECT_EQ(row(1), "line 17");
  EXPECT_EQ(row(7), "line 23");
  EXPECT_EQ(row(8), "Q ? 123");
  EXPECT_EQ(row(9), "");
  EXPECT_EQ(consoleState().cursorRow, 9);
}

TEST_F(ScreenEntry, RejectedLineAsksAgainWithTheBarePrompt) {
  printInline("Q ");
  KeyScript keys(keysOf({"1,2", "\r", "\"1,2\"", "\r"}));
  EXPECT_EQ(enter(keys), "1,2");
  EXPECT_EQ(row(1), "Q ? 1,2");
  EXPECT_EQ(row(2), "");
  EXPECT_EQ(row(3), "Redo from start");
  EXPECT_EQ(row(4), "? \"1,2\"");
  EXPECT_EQ(row(5), "");
}

TEST_F(ScreenEntry, CtrlCWritesBreakAfterTheTypedText) {
  KeyScript keys(keysOf({"12", kLeft, kLeft, "\x03"}));
  RunEnded end = expectRunEnd([&] { enter(keys); });
  EXPECT_EQ(end.status, ExitStatus::Interrupted);
  EXPECT_EQ(row(1), "? 12*Break*");
  EXPECT_EQ(consoleState().cursorShape, CursorShape::Hidden);
}

TEST_F(ScreenEntry, BreakFromOutsideEndsTheSameWay) {
  KeyScript keys({"3", "4", "<break>"});
  RunEnded end = expectRunEnd([&] { enter(keys); });
  EXPECT_EQ(end.status, ExitStatus::Interrupted);
  EXPECT_EQ(end.code, errors::kBreak);
  EXPECT_EQ(row(1), "? 34*Break*");
}

TEST_F(ScreenEntry, LineFeedFromTheKeyboardIsIgnored) {
  KeyScript keys(keysOf({"1", "\n", "2", "\r"}));
  EXPECT_EQ(enter(keys), "12");
}

TEST(RedirectedEntry, LineFeedEndsTheLine) {
  ConsoleSetup setup;  // input and output redirected
  setup.input = "12\n";
  CapturedConsole console(setup);
  EXPECT_EQ(enterLine("Q "), "12");
  EXPECT_EQ(console.output(), "Q ? \r\n");
}

TEST(RedirectedEntry, TypedTextNeverGoesIntoTheOutput) {
  CapturedConsole console;
  KeyScript keys(keysOf({"1,2", "\r", "7", "\r"}));
  EXPECT_EQ(enter(keys), "7");
  EXPECT_EQ(console.output(), "? \r\n\r\nRedo from start\r\n? \r\n");
}

TEST(RedirectedEntry, InputRunningOutIsInputPastEndOfFile) {
  CapturedConsole console;
  KeyScript keys(keysOf({"1", "2"}));
  RunEnded end = expectRunEnd([&] { enter(keys); });
  EXPECT_EQ(end.status, ExitStatus::Fatal);
  EXPECT_EQ(end.code, errors::kInputPastEndOfFile);
  EXPECT_EQ(console.output().substr(0, 4), "? \r\n");
  EXPECT_NE(console.output().find("Input past end of file in module HUEVOX2X at address "),
            std::string::npos);
}

TEST(RedirectedEntry, CtrlCByteBreaksIntoTheOutput) {
  CapturedConsole console;
  KeyScript keys(keysOf({"1", "\x03"}));
  RunEnded end = expectRunEnd([&] { enter(keys); });
  EXPECT_EQ(end.status, ExitStatus::Interrupted);
  EXPECT_EQ(console.output(), "? *Break*");
}

TEST(RedirectedEntry, OutputRedirectedShowsTypingOnTheScreenOnly) {
  CapturedConsole console(keyboardConsole(true));
  KeyScript keys(keysOf({"4", "2", "\r"}));
  EXPECT_EQ(enter(keys, "Q "), "42");
  EXPECT_EQ(console.output(), "Q ? \r\n");
  EXPECT_EQ(console.screenRow(1), "42");
  EXPECT_EQ(consoleState().cursorRow, 2);  // the screen moved to a new line too
  EXPECT_EQ(consoleState().cursorColumn, 1);
}

TEST(RedirectedEntry, BothRedirectedShowNothingOnTheScreen) {
  CapturedConsole console(true, true);
  KeyScript keys(keysOf({"4", "2", "\r"}));
  EXPECT_EQ(enter(keys), "42");
  EXPECT_EQ(console.screenRow(1), "");
  EXPECT_EQ(consoleState().cursorRow, 1);
  EXPECT_EQ(consoleState().cursorShape, CursorShape::Hidden);
}

// --- On a terminal that cannot move its cursor ------------------------------

class TeletypeEntry : public ::testing::Test {
 protected:
  // Keys from the teletype; the output to it too, unless redirected.
  void start(bool outputRedirected) {
    ConsoleSetup setup;
    setup.inputRedirected = false;
    setup.outputRedirected = outputRedirected;
    setup.teletype = true;
    setup.output = &output_;
    setup.echo = &echo_;
    testing::startFakeConsole(setup);
  }
  ~TeletypeEntry() override { testing::startFakeConsole({}); }
  std::string output_;
  std::string echo_;
};

TEST_F(TeletypeEntry, TypingIsEchoedAndOtherEditsRetypeTheLine) {
  start(false);
  printInline("Q ");
  KeyScript keys(keysOf({"12", kLeft, "3", "4", kBackspace, "\r"}));
  EXPECT_EQ(enter(keys), "13");
  EXPECT_EQ(output_, "Q ? \r\n") << "the text as to a redirected output";
  EXPECT_EQ(echo_,
            "12"          // typed at the end
            "\rQ ? 1"     // Left: the line again, up to the cursor
            "\rQ ? 13"    // 3 over the 2
            "4"           // typed at the end
            "\rQ ? 13 "   // Backspace: the line, a blank over the 4
            "\rQ ? 13");  // and the cursor back after the text
  EXPECT_EQ(output_.find('\x1b'), std::string::npos);
}

TEST_F(TeletypeEntry, BreakFollowsTheWholeText) {
  start(false);
  KeyScript keys(keysOf({"12", kHome, "\x03"}));
  RunEnded end = expectRunEnd([&] { enter(keys); });
  EXPECT_EQ(end.status, ExitStatus::Interrupted);
  EXPECT_EQ(echo_, "12\r? 12") << "Home, then to the end before *Break*";
  EXPECT_EQ(output_, "? *Break*");
}

TEST_F(TeletypeEntry, RedirectedOutputGetsTheLineEndOnTheTeletypeToo) {
  start(true);
  printInline("Q ");
  KeyScript keys(keysOf({"7", "\x07", "\r"}));
  EXPECT_EQ(enter(keys), "7");
  EXPECT_EQ(output_, "Q ? \a\r\n") << "the beep goes where the output goes";
  EXPECT_EQ(echo_, "7\r\n") << "the echo on a line of its own";
}

}  // namespace
}  // namespace huevox
