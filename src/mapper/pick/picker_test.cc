/*
 * Drives Picker through key sequences and checks the resulting choice, mostly by way of the
 * command line that paintCommandLine makes of it. A table of cases covers the colour, coverage,
 * typing and ending keys, each on a new picker that starts at red with suit coverage. Separate
 * tests follow the things a command cannot show: the typed text and its complaint, the marine's
 * frame, the original-colours flag and the turning flag. Expected commands are written with sh
 * quotes and converted where a word needs quoting, so that they match on the system running the
 * tests.
 */
#include "mapper/pick/picker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "mapper/engine/demo_wad.h"
#include "platform/game_places.h"
#include "recolour/coverage.h"

namespace huevox::mapper {
namespace {

// `command` with each ' as this system's quote: its words need no more.
std::string inSystemQuotes(std::string command) {
  std::replace(command.begin(), command.end(), '\'', platform::systemWords().quote);
  return command;
}

// The length is given because a string built from the literal alone would end at its leading zero
// byte and be empty.
const std::string kLeft("\0\x4B", 2), kRight("\0\x4D", 2), kUp("\0\x48", 2), kDown("\0\x50", 2);

// One key sequence and what must hold after its last key: the command for the whole choice, the
// action that the last key returned, and which colour is active.
struct KeysCase {
  const char* label;
  std::vector<std::string> keys;
  const char* command;  // paintCommandLine, quoting as sh does (' for the system's quote)
  PickAction last;
  int active = 0;
};

// GoogleTest finds this overload by the argument's type and prints the label for a failing case,
// instead of the raw bytes of the struct.
void PrintTo(const KeysCase& c, std::ostream* out) {
  *out << c.label;
}

class PickerKeys : public ::testing::TestWithParam<KeysCase> {};

// Only the last key's action is compared, while the command shows the sum of all the keys. A case
// must also end with the # entry closed, so a sequence that opens it needs Enter with a valid
// colour, or Esc.
TEST_P(PickerKeys, TurnTheChoiceAsTheCommandSays) {
  const Palette palette = demoPalette();
  Picker picker(palette, Coverage::Suit);
  // What the case with no keys is compared with, as no call to apply replaces it.
  PickAction last = PickAction::Redraw;
  for (const std::string& key : GetParam().keys) last = picker.apply(key);
  EXPECT_EQ(paintCommandLine(picker.choice()), inSystemQuotes(GetParam().command));
  EXPECT_EQ(last, GetParam().last);
  EXPECT_EQ(picker.active(), GetParam().active);
  EXPECT_FALSE(picker.typing());
}

const std::string kPaint = "huevox2-map paint ";

// The expected colours follow from red at hue 0, saturation 1 and lightness 0.5. Right gives hue
// 15, and 15/60 of 255 is 63.75, so green is 64 or 0x40. Up gives lightness 0.55, whose lowest
// channel is 0.1 of 255, rounded to 26 or 0x1A. The fine case adds 1, 1, -1 and 1 for a net 2
// degrees. Typed colours keep the case they were typed in, while turned ones come out in capitals,
// and turning right then left leaves '#FF0000' rather than the name red.
INSTANTIATE_TEST_SUITE_P(
    Picker, PickerKeys,
    ::testing::Values(
        KeysCase{"none", {}, "huevox2-map paint red --coverage S", PickAction::Redraw},
        KeysCase{"right", {kRight}, "huevox2-map paint '#FF4000' --coverage S", PickAction::Redraw},
        KeysCase{"left", {kLeft}, "huevox2-map paint '#FF0040' --coverage S", PickAction::Redraw},
        KeysCase{"up", {kUp}, "huevox2-map paint '#FF1A1A' --coverage S", PickAction::Redraw},
        KeysCase{"down", {kDown}, "huevox2-map paint '#E60000' --coverage S", PickAction::Redraw},
        KeysCase{"less saturation",
                 {"-"},
                 "huevox2-map paint '#F90606' --coverage S",
                 PickAction::Redraw},
        KeysCase{"more than full saturation",
                 {"+"},
                 "huevox2-map paint red --coverage S",
                 PickAction::Beep},
        KeysCase{"right then left",
                 {kRight, kLeft},
                 "huevox2-map paint '#FF0000' --coverage S",
                 PickAction::Redraw},
        KeysCase{
            "next names", {"n", "n"}, "huevox2-map paint yellow --coverage S", PickAction::Redraw},
        KeysCase{
            "the last name", {"N"}, "huevox2-map paint player4 --coverage S", PickAction::Redraw},
        // From black back to gray, over grey (gray's colour): however many
        // names follow black.
        KeysCase{"gray then black, no grey",
                 {"#", "\b", "b", "l", "a", "c", "k", "\r", "N"},
                 "huevox2-map paint gray --coverage S",
                 PickAction::Redraw},
        KeysCase{"a name after a turn",
                 {kRight, "n"},
                 "huevox2-map paint red --coverage S",
                 PickAction::Redraw},
        KeysCase{"a second colour",
                 {"\t"},
                 "huevox2-map paint red orange --coverage S",
                 PickAction::Redraw,
                 1},
        KeysCase{"the second turned",
                 {"\t", kRight, "\t"},
                 "huevox2-map paint red '#FFC000' --coverage S",
                 PickAction::Redraw},
        KeysCase{"the second dropped",
                 {"\t", "\b"},
                 "huevox2-map paint red --coverage S",
                 PickAction::Redraw},
        KeysCase{"the first is not dropped",
                 {"\b"},
                 "huevox2-map paint red --coverage S",
                 PickAction::Beep},
        KeysCase{"coverages round",
                 {"c", "c"},
                 "huevox2-map paint red --coverage P",
                 PickAction::Redraw},
        KeysCase{"all", {"c"}, "huevox2-map paint red --coverage A", PickAction::Redraw},
        KeysCase{"typed",
                 {"#", "0", "0", "c", "0", "f", "f", "\r"},
                 "huevox2-map paint '#00c0ff' --coverage S",
                 PickAction::Redraw},
        KeysCase{"typed with its #",
                 {"#", "#", "d", "0", "4", "0", "2", "0", "\r"},
                 "huevox2-map paint '#d04020' --coverage S",
                 PickAction::Redraw},
        KeysCase{"fine hue by < and >",
                 {">", ">", "<", ">"},
                 "huevox2-map paint '#FF0800' --coverage S",
                 PickAction::Redraw},
        KeysCase{"original colours shown, the choice kept",
                 {"o", kRight, "o"},
                 "huevox2-map paint '#FF4000' --coverage S",
                 PickAction::Redraw},
        KeysCase{
            "turning by itself", {"t"}, "huevox2-map paint red --coverage S", PickAction::Redraw},
        KeysCase{"typed, then left",
                 {"#", "1", "2", "\x1b"},
                 "huevox2-map paint red --coverage S",
                 PickAction::Redraw},
        KeysCase{"typed name",
                 {"#", "\b", "b", "l", "u", "e", "\r"},
                 "huevox2-map paint blue --coverage S",
                 PickAction::Redraw},
        KeysCase{"enter", {"\r"}, "huevox2-map paint red --coverage S", PickAction::Write},
        KeysCase{"escape", {"\x1b"}, "huevox2-map paint red --coverage S", PickAction::Quit},
        KeysCase{"q", {"q"}, "huevox2-map paint red --coverage S", PickAction::Quit},
        KeysCase{"ctrl-c", {"\x03"}, "huevox2-map paint red --coverage S", PickAction::Break},
        KeysCase{"ctrl-z", {"\x1a"}, "huevox2-map paint red --coverage S", PickAction::Stop},
        KeysCase{"no use", {"x"}, "huevox2-map paint red --coverage S", PickAction::Beep}));

TEST(Picker, AColourTypedThatIsNoneIsSaidAndTheEntryStays) {
  const Palette palette = demoPalette();
  Picker picker(palette, Coverage::Suit);
  // The first # opens the entry and the second is part of the text, which is why the editor holds
  // "#12" afterwards.
  for (const char* key : {"#", "#", "1", "2", "\r"}) picker.apply(key);
  EXPECT_TRUE(picker.typing());
  // Matches a piece of the message that readPaintColour gives, so rewording that message means
  // changing this line too.
  EXPECT_NE(picker.complaint().find("six hexadecimal digits"), std::string::npos);
  EXPECT_EQ(picker.editor().text(), "#12");
  // Ctrl-C is reported from inside the entry but does not close it; the Esc after it still answers
  // Redraw rather than Quit, and clears the complaint.
  EXPECT_EQ(picker.apply("\x03"), PickAction::Break);
  EXPECT_EQ(picker.apply("\x1b"), PickAction::Redraw);
  EXPECT_FALSE(picker.typing());
  EXPECT_TRUE(picker.complaint().empty());
}

TEST(Picker, TheMarineTurnsWalksAndFires) {
  const Palette palette = demoPalette();
  Picker picker(palette, Coverage::Suit);
  // The steps run on one picker, so each expected frame depends on those before it: the order
  // matters. The first wraps the rotation from 1 back to 8. The last goes from the firing frame E
  // to A, not to a next letter. The walking and firing keys must leave the rotation at 2.
  const std::pair<const char*, std::pair<char, int>> steps[] = {
      {",", {'A', 8}}, {".", {'A', 1}}, {".", {'A', 2}}, {"w", {'B', 2}},
      {"w", {'C', 2}}, {"w", {'D', 2}}, {"w", {'A', 2}}, {"f", {'E', 2}},
      {"f", {'F', 2}}, {"f", {'A', 2}}, {"f", {'E', 2}}, {"w", {'A', 2}},
  };
  for (const auto& [key, shown] : steps) {
    picker.apply(key);
    EXPECT_EQ(picker.pose(), shown.first) << key;
    EXPECT_EQ(picker.rotation(), shown.second) << key;
  }
}

// Shift with an arrow steps a degree of hue or 1% of lightness; the plain
// arrow 15 degrees or 5%.
TEST(Picker, ShiftWithAnArrowTakesAFineStep) {
  const Palette palette = demoPalette();
  // One degree of hue is 1/60 of 255, or 4.25, which gives 0x04. Lightness 0.51 lifts the low
  // channels to 0.02 of 255, or 5, and 0.49 lowers red to 0.98 of 255, or 250, which is 0xFA.
  const std::pair<std::string, const char*> cases[] = {
      {kRight, "'#FF0400'"}, {kLeft, "'#FF0004'"}, {kUp, "'#FF0505'"}, {kDown, "'#FA0000'"}};
  for (const auto& [key, colour] : cases) {
    // A new picker for each case, so that the steps do not add up.
    Picker picker(palette, Coverage::Suit);
    EXPECT_EQ(picker.apply(key, true), PickAction::Redraw);
    EXPECT_EQ(paintCommandLine(picker.choice()), inSystemQuotes(kPaint + colour + " --coverage S"));
  }
}

TEST(Picker, StartsFromTheColoursGivenAndShowsTheOriginalOnesOnO) {
  const Palette palette = demoPalette();
  PaintChoice start;
  std::string error;
  // An assertion that ends the test, since the rest is meaningless if `start` was not filled in.
  ASSERT_TRUE(readPaintChoice({"red", "blue"}, std::string("A"), palette, start, error));
  Picker picker(palette, start);
  // Compared without inSystemQuotes because no word here needs a quote. The labels given must come
  // through unchanged as names.
  EXPECT_EQ(paintCommandLine(picker.choice()), "huevox2-map paint red blue --coverage A");
  EXPECT_TRUE(picker.hasSecond());
  EXPECT_FALSE(picker.showingOriginal());
  picker.apply("o");
  EXPECT_TRUE(picker.showingOriginal());
  // Showing the original colours is only a matter of display: the choice that Enter would write
  // has to stay the same.
  EXPECT_EQ(paintCommandLine(picker.choice()), "huevox2-map paint red blue --coverage A");
  picker.apply("O");
  EXPECT_FALSE(picker.showingOriginal());
}

TEST(Picker, TurningStepsTheRotationRound) {
  const Palette palette = demoPalette();
  Picker picker(palette, Coverage::Suit);
  EXPECT_FALSE(picker.turning());
  picker.apply("t");
  EXPECT_TRUE(picker.turning());
  // The t key only sets a flag; the rotation moves when turnOnce is called. Seven calls go from 1
  // to 8, and the eighth wraps to 1.
  for (int step = 0; step < 7; ++step) picker.turnOnce();
  EXPECT_EQ(picker.rotation(), 8);
  picker.turnOnce();
  EXPECT_EQ(picker.rotation(), 1);
  picker.apply("t");
  EXPECT_FALSE(picker.turning());
}

TEST(Picker, TheCommandQuotesWhatTheShellWouldRead) {
  PaintChoice choice;
  choice.first.label = "#D04020";
  // The RGB is left empty because paintCommandLine reads only the labels and the coverage.
  choice.second = PaintColour{"player2", {}, 96};
  choice.coverage = Coverage::All;
  EXPECT_EQ(paintCommandLine(choice),
            inSystemQuotes("huevox2-map paint '#D04020' player2 --coverage A"));
  // A palette index is a label like any other, and being all digits it goes unquoted. With the
  // second colour reset, no word may appear between it and --coverage.
  choice.first.label = "176";
  choice.second.reset();
  choice.coverage = Coverage::Partial;
  EXPECT_EQ(paintCommandLine(choice), "huevox2-map paint 176 --coverage P");
}

}  // namespace
}  // namespace huevox::mapper
