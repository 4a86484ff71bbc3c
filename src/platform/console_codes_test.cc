// Tests of the key decoder: the terminal's byte sequences and the PC keys
// they stand for (Alt with a key among them), the partial sequences that
// wait for more, and the keys that are dropped; and of the nearest console
// colours and of coloured text (its 24-bit colour sequences) as runs of
// console attributes.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "platform/console_codes.h"

namespace huevox::platform {
namespace {

std::string ext(unsigned char scanCode) {
  return std::string(1, '\0') + char(scanCode);
}

std::string shown(const std::string& bytes) {
  std::string out;
  for (unsigned char c : bytes) {
    if (c == 0x1B) {
      out += "ESC";
    } else if (c < 0x20 || c >= 0x7F) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "<%02X>", c);
      out += hex;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

struct KeyCase {
  std::string bytes;
  std::string key;  // empty: dropped
  KeyBytes encoding = KeyBytes::Single;
};

void PrintTo(const KeyCase& c, std::ostream* os) {
  *os << shown(c.bytes);
}

// Each sequence is one whole key: it is taken completely, with or without
// more bytes following it, and whether or not the input has ended.
class WholeKey : public ::testing::TestWithParam<KeyCase> {};

TEST_P(WholeKey, DecodesToThePcKey) {
  const KeyCase& c = GetParam();
  for (bool final : {false, true}) {
    for (const std::string& after : {std::string(), std::string("x"), std::string("\x1b[A")}) {
      DecodedKey key = decodeKey(c.bytes + after, final, c.encoding);
      ASSERT_EQ(key.status, DecodedKey::Complete) << "final " << final << " then " << shown(after);
      EXPECT_EQ(key.consumed, c.bytes.size()) << "final " << final << " then " << shown(after);
      EXPECT_EQ(key.text, c.key) << "final " << final << " then " << shown(after);
    }
  }
}

const std::string E = "\x1b";

INSTANTIATE_TEST_SUITE_P(Ordinary, WholeKey,
                         ::testing::Values(KeyCase{"y", "y"}, KeyCase{"Y", "Y"},
                                           KeyCase{"\x03", "\x03"}, KeyCase{"\r", "\r"},
                                           KeyCase{"\t", "\t"}, KeyCase{"\x08", "\x08"},
                                           KeyCase{"\x7f", "\x08"},  // DEL is the Backspace key
                                           KeyCase{"\xe9", "\xe9"},
                                           KeyCase{std::string(1, '\0'), ext(0x03)}));

INSTANTIATE_TEST_SUITE_P(
    Navigation, WholeKey,
    ::testing::Values(
        KeyCase{E + "[A", ext(0x48)}, KeyCase{E + "[B", ext(0x50)}, KeyCase{E + "[C", ext(0x4D)},
        KeyCase{E + "[D", ext(0x4B)}, KeyCase{E + "OA", ext(0x48)}, KeyCase{E + "OB", ext(0x50)},
        KeyCase{E + "OC", ext(0x4D)}, KeyCase{E + "OD", ext(0x4B)},
        // Home and End in each of their forms.
        KeyCase{E + "[H", ext(0x47)}, KeyCase{E + "[F", ext(0x4F)}, KeyCase{E + "[1~", ext(0x47)},
        KeyCase{E + "[4~", ext(0x4F)}, KeyCase{E + "[7~", ext(0x47)}, KeyCase{E + "[8~", ext(0x4F)},
        KeyCase{E + "OH", ext(0x47)}, KeyCase{E + "OF", ext(0x4F)}, KeyCase{E + "[2~", ext(0x52)},
        KeyCase{E + "[3~", ext(0x53)}, KeyCase{E + "[5~", ext(0x49)}, KeyCase{E + "[6~", ext(0x51)},
        // Shift keeps the plain key.
        KeyCase{E + "[1;2A", ext(0x48)}, KeyCase{E + "[1;2H", ext(0x47)},
        KeyCase{E + "[3;2~", ext(0x53)},
        // Ctrl with the keys the PC knows.
        KeyCase{E + "[1;5D", ext(0x73)}, KeyCase{E + "[1;5C", ext(0x74)},
        KeyCase{E + "[1;5H", ext(0x77)}, KeyCase{E + "[1;5F", ext(0x75)},
        KeyCase{E + "[1;5~", ext(0x77)}, KeyCase{E + "[4;5~", ext(0x75)},
        KeyCase{E + "[5;5~", ext(0x84)}, KeyCase{E + "[6;5~", ext(0x76)},
        KeyCase{E + "[Z", ext(0x0F)}));

INSTANTIATE_TEST_SUITE_P(
    FunctionKeys, WholeKey,
    ::testing::Values(KeyCase{E + "OP", ext(0x3B)}, KeyCase{E + "OQ", ext(0x3C)},
                      KeyCase{E + "OR", ext(0x3D)}, KeyCase{E + "OS", ext(0x3E)},
                      KeyCase{E + "[11~", ext(0x3B)}, KeyCase{E + "[14~", ext(0x3E)},
                      KeyCase{E + "[15~", ext(0x3F)}, KeyCase{E + "[17~", ext(0x40)},
                      KeyCase{E + "[18~", ext(0x41)}, KeyCase{E + "[19~", ext(0x42)},
                      KeyCase{E + "[20~", ext(0x43)}, KeyCase{E + "[21~", ext(0x44)},
                      KeyCase{E + "[23~", ext(0x85)}, KeyCase{E + "[24~", ext(0x86)},
                      KeyCase{E + "[[A", ext(0x3B)}, KeyCase{E + "[[E", ext(0x3F)},
                      // Shift: 54h..5Dh, 87h, 88h.
                      KeyCase{E + "[1;2P", ext(0x54)}, KeyCase{E + "[1;2S", ext(0x57)},
                      KeyCase{E + "[15;2~", ext(0x58)}, KeyCase{E + "[21;2~", ext(0x5D)},
                      KeyCase{E + "[23;2~", ext(0x87)}, KeyCase{E + "[24;2~", ext(0x88)},
                      // Ctrl: 5Eh..67h, 89h, 8Ah.
                      KeyCase{E + "[1;5P", ext(0x5E)}, KeyCase{E + "[21;5~", ext(0x67)},
                      KeyCase{E + "[23;5~", ext(0x89)}, KeyCase{E + "[24;5~", ext(0x8A)},
                      // Alt: 68h..71h, 8Bh, 8Ch.
                      KeyCase{E + "[1;3P", ext(0x68)}, KeyCase{E + "[21;3~", ext(0x71)},
                      KeyCase{E + "[23;3~", ext(0x8B)}, KeyCase{E + "[24;3~", ext(0x8C)},
                      // The modifier in SS3 form, as some terminals send it.
                      KeyCase{E + "O2Q", ext(0x55)}, KeyCase{E + "O5P", ext(0x5E)},
                      KeyCase{E + "O3S", ext(0x6B)}, KeyCase{E + "O1;2R", ext(0x56)}));

INSTANTIATE_TEST_SUITE_P(AltKeys, WholeKey,
                         ::testing::Values(KeyCase{E + "a", ext(0x1E)}, KeyCase{E + "A", ext(0x1E)},
                                           KeyCase{E + "q", ext(0x10)}, KeyCase{E + "m", ext(0x32)},
                                           KeyCase{E + "z", ext(0x2C)}, KeyCase{E + "1", ext(0x78)},
                                           KeyCase{E + "9", ext(0x80)}, KeyCase{E + "0", ext(0x81)},
                                           KeyCase{E + "-", ext(0x82)},
                                           KeyCase{E + "=", ext(0x83)}));

// Alt with a function key, from a terminal that sends Alt as an Escape
// before the key's own sequence.
INSTANTIATE_TEST_SUITE_P(AltBeforeASequence, WholeKey,
                         ::testing::Values(KeyCase{E + E + "OP", ext(0x68)},
                                           KeyCase{E + E + "[21~", ext(0x71)},
                                           KeyCase{E + E + "[24~", ext(0x8C)}));

// From a UTF-8 terminal, a character of several bytes: its byte in code
// page 437, or '?' where the code page lacks it.
const auto U = KeyBytes::Utf8;
INSTANTIATE_TEST_SUITE_P(
    Utf8Characters, WholeKey,
    ::testing::Values(KeyCase{"\xc3\xa9", "\x82", U},  // é
                      KeyCase{"\xc3\x87", "\x80", U},  // Ç
                      KeyCase{"\xc2\xa0", "\xff", U},  // no-break space
                      KeyCase{"\xe2\x96\x91", "\xb0", U}, KeyCase{"\xe2\x82\xac", "?", U},  // €
                      KeyCase{"\xc2\x80", "?", U}, KeyCase{"\xf0\x9f\x98\x80", "?", U},
                      KeyCase{"\xf4\x8f\xbf\xbf", "?", U}, KeyCase{"y", "y", U}));

// Keys of the enhanced keyboard and Alt combinations that have no PC key:
// the whole sequence is taken and gives nothing.
INSTANTIATE_TEST_SUITE_P(
    Dropped, WholeKey,
    ::testing::Values(KeyCase{E + "[1;5A", ""}, KeyCase{E + "[1;5B", ""}, KeyCase{E + "[1;3A", ""},
                      KeyCase{E + "[1;3D", ""}, KeyCase{E + "[2;5~", ""}, KeyCase{E + "[3;5~", ""},
                      KeyCase{E + "[1;6P", ""}, KeyCase{E + "[1;7A", ""}, KeyCase{E + "[99~", ""},
                      KeyCase{E + "[200~", ""}, KeyCase{E + "[?1;2c", ""}, KeyCase{E + "Ox", ""},
                      // SS3 and CSI forms with modifiers whose final byte
                      // is no PC key (keypad keys, keys of other terminals).
                      KeyCase{E + "O5n", ""}, KeyCase{E + "O2j", ""}, KeyCase{E + "O5q", ""},
                      KeyCase{E + "O6A", ""}, KeyCase{E + "[1;5q", ""},
                      KeyCase{E + "[27;5;13~", ""}, KeyCase{E + "[113;5u", ""},
                      KeyCase{E + "[O", ""}, KeyCase{E + "[I", ""}, KeyCase{E + "\r", ""},
                      KeyCase{E + "\x7f", ""}, KeyCase{E + ",", ""}, KeyCase{E + E + "[A", ""},
                      KeyCase{E + E + "[1;5C", ""}, KeyCase{E + E + "Ox", ""},
                      KeyCase{E + "\xc3\xa9", "", U}, KeyCase{E + "\xe2\x82\xac", "", U}));

// Bytes that are one key each: every byte from a terminal of single bytes,
// and bytes that begin no valid character from a UTF-8 one.
struct ByteKeysCase {
  const char* label;
  std::string bytes;
  KeyBytes encoding;
};

void PrintTo(const ByteKeysCase& c, std::ostream* os) {
  *os << c.label;
}

class ByteKeys : public ::testing::TestWithParam<ByteKeysCase> {};

TEST_P(ByteKeys, AreOneKeyEach) {
  const ByteKeysCase& c = GetParam();
  for (bool final : {false, true}) {
    std::string_view rest = c.bytes;
    while (!rest.empty()) {
      const DecodedKey key = decodeKey(rest, final, c.encoding);
      ASSERT_EQ(key.status, DecodedKey::Complete) << shown(std::string(rest));
      EXPECT_EQ(key.consumed, 1u) << shown(std::string(rest));
      EXPECT_EQ(key.text, std::string(1, rest[0])) << shown(std::string(rest));
      rest.remove_prefix(1);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    KeyDecoder, ByteKeys,
    ::testing::Values(ByteKeysCase{"utf8_bytes_apart", "\xc3\xa9\xe2\x82\xac", KeyBytes::Single},
                      ByteKeysCase{"lone_continuation", "\x80\xbf", U},
                      ByteKeysCase{"overlong", "\xc0\x80\xc1\xbf\xe0\x80\x80", U},
                      ByteKeysCase{"surrogate", "\xed\xa0\x80", U},
                      ByteKeysCase{"past_the_last_character", "\xf4\x90\x80\x80\xf5\xff", U},
                      ByteKeysCase{"cut_short_by_a_letter",
                                   "\xc3"
                                   "A\xe2\x82"
                                   "B",
                                   U}));

// The PC's scan codes of Alt with a letter (its key's own code), a digit of
// the top row (78h to 81h, 1 to 0), '-' and '='.
TEST(AltScanCode, IsThePcsCodeForALetterDigitMinusOrEqualsInEitherCase) {
  struct Case {
    unsigned char key;
    unsigned char code;
  };
  const Case cases[] = {
      {'a', 0x1E}, {'A', 0x1E}, {'q', 0x10}, {'Z', 0x2C}, {'m', 0x32}, {'p', 0x19},
      {'1', 0x78}, {'9', 0x80}, {'0', 0x81}, {'-', 0x82}, {'=', 0x83}, {' ', 0},
      {'[', 0},    {'@', 0},    {0, 0},      {0xE9, 0},   {'\r', 0},   {'_', 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(altScanCode(c.key), c.code) << "Alt with byte " << static_cast<int>(c.key);
  }
}

TEST(KeyDecoder, CharacterCutShortWaitsThenIsItsFirstByte) {
  for (const std::string& partial : {std::string("\xc3"), std::string("\xe2\x82")}) {
    EXPECT_EQ(decodeKey(partial, false, U).status, DecodedKey::NeedMore) << shown(partial);
    const DecodedKey ended = decodeKey(partial, true, U);
    ASSERT_EQ(ended.status, DecodedKey::Complete) << shown(partial);
    EXPECT_EQ(ended.consumed, 1u) << shown(partial);
    EXPECT_EQ(ended.text, partial.substr(0, 1)) << shown(partial);
  }
}

TEST(KeyDecoder, LoneEscapeIsEscapeOnlyWhenNothingFollows) {
  DecodedKey waiting = decodeKey("\x1b", false);
  EXPECT_EQ(waiting.status, DecodedKey::NeedMore);
  DecodedKey alone = decodeKey("\x1b", true);
  ASSERT_EQ(alone.status, DecodedKey::Complete);
  EXPECT_EQ(alone.consumed, 1u);
  EXPECT_EQ(alone.text, "\x1b");
}

// Two Escapes that arrive within the wait for a sequence are Alt with
// Escape, which the PC drops; an Escape after the wait is a key of its own.
TEST(KeyDecoder, TwoEscapesTogetherAreAltWithEscape) {
  EXPECT_EQ(decodeKey(E + E, false).status, DecodedKey::NeedMore);
  for (const std::string& after : {std::string(), std::string("x"), std::string(E)}) {
    const DecodedKey key = decodeKey(E + E + after, true);
    ASSERT_EQ(key.status, DecodedKey::Complete) << shown(after);
    EXPECT_EQ(key.consumed, 2u) << shown(after);
    EXPECT_EQ(key.text, "") << shown(after);
  }
  EXPECT_EQ(decodeKey(E + E + "[", false).status, DecodedKey::NeedMore);
  const DecodedKey cut = decodeKey(E + E + "[", true);
  EXPECT_EQ(cut.consumed, 3u) << "a sequence cut short, with Alt: dropped whole, [ and all";
  EXPECT_EQ(cut.text, "");
}

TEST(KeyDecoder, PartialSequencesWaitForMore) {
  for (const std::string& partial : {E + "[", E + "O", E + "[1", E + "[1;", E + "[1;5", E + "[15",
                                     E + "[15;2", E + "[[", E + "O2", E + "O5", E + "O1;"}) {
    DecodedKey key = decodeKey(partial, false);
    EXPECT_EQ(key.status, DecodedKey::NeedMore) << shown(partial);
    // When nothing more comes (Alt with [ or O, or a sequence cut short),
    // the whole of it is dropped: no byte of it is a key, nor is it Escape.
    DecodedKey ended = decodeKey(partial, true);
    ASSERT_EQ(ended.status, DecodedKey::Complete) << shown(partial);
    EXPECT_EQ(ended.consumed, partial.size()) << shown(partial);
    EXPECT_EQ(ended.text, "") << shown(partial);
  }
}

TEST(KeyDecoder, ControlByteInsideASequenceIsAKeyAfterTheDroppedSequence) {
  DecodedKey key = decodeKey(E + "[1\x03", false);
  ASSERT_EQ(key.status, DecodedKey::Complete);
  EXPECT_EQ(key.consumed, 3u);
  EXPECT_EQ(key.text, "");
  EXPECT_EQ(decodeKey("\x03", false).text, "\x03");
}

// Shift with a key that the PC's code does not tell apart from the plain
// one is told beside the key; the plain key and other modifiers are not.
TEST(KeyDecoder, ShiftIsToldBesideTheKey) {
  struct Case {
    std::string bytes;
    std::string key;
    bool shifted;
  };
  for (const Case& c : {Case{E + "[1;2C", ext(0x4D), true}, Case{E + "[1;2D", ext(0x4B), true},
                        Case{E + "[1;2A", ext(0x48), true}, Case{E + "[1;2B", ext(0x50), true},
                        Case{E + "O2C", ext(0x4D), true}, Case{E + "[C", ext(0x4D), false},
                        Case{E + "OC", ext(0x4D), false}, Case{E + "[1;5C", ext(0x74), false},
                        Case{E + "[1;6C", "", false}, Case{"C", "C", false}}) {
    const DecodedKey key = decodeKey(c.bytes, true);
    EXPECT_EQ(key.consumed, c.bytes.size()) << shown(c.bytes);
    EXPECT_EQ(key.text, c.key) << shown(c.bytes);
    EXPECT_EQ(key.shifted, c.shifted) << shown(c.bytes);
  }
}

TEST(KeyDecoder, HugeParameterIsTakenAsOneDroppedKey) {
  const std::string bytes = E + "[" + std::string(40, '9') + "~";
  DecodedKey key = decodeKey(bytes, false);
  ASSERT_EQ(key.status, DecodedKey::Complete);
  EXPECT_EQ(key.consumed, bytes.size());
  EXPECT_EQ(key.text, "");
}

// Modifier sets, as the console reports them.
enum Held { None, Shift, Ctrl, Alt, CtrlAlt, CtrlShift };

ConsoleKeyPress press(unsigned short virtualKey, unsigned char character, Held held = None) {
  ConsoleKeyPress p;
  p.virtualKey = virtualKey;
  p.character = character;
  p.shift = held == Shift || held == CtrlShift;
  p.ctrl = held == Ctrl || held == CtrlAlt || held == CtrlShift;
  p.alt = held == Alt || held == CtrlAlt;
  return p;
}

TEST(ConsoleKeys, GiveThePcKeysThatATerminalsBytesGive) {
  struct Case {
    ConsoleKeyPress press;
    std::string key;
    // The bytes an xterm sends for the same key, where it sends any.
    std::string xterm;
  };
  const Case cases[] = {
      {press('A', 'a'), "a", "a"},
      {press('A', 'A', Shift), "A", "A"},
      {press('C', 3, Ctrl), "\x03", "\x03"},
      {press(0x0D, '\r'), "\r", "\r"},
      {press(0x0D, '\n', Ctrl), "\n", "\n"},
      {press(0x08, 8), "\x08", "\x7f"},
      {press(0x08, 0x7F, Ctrl), "\x08", "\x08"},
      {press(0x09, '\t'), "\t", "\t"},
      {press(0x09, '\t', Shift), ext(scan::kShiftTab), "\x1b[Z"},
      {press(0x1B, 0), "\x1b", "\x1b"},
      {press(0x1B, 0x1B), "\x1b", "\x1b"},
      {press(0x1B, 0x1B, Alt), "", "\x1b\x1b"},
      {press(0x26, 0), ext(scan::kUp), "\x1b[A"},
      {press(0x28, 0, Shift), ext(scan::kDown), "\x1b[1;2B"},
      {press(0x25, 0, Ctrl), ext(scan::kCtrlLeft), "\x1b[1;5D"},
      {press(0x27, 0, Ctrl), ext(scan::kCtrlRight), "\x1b[1;5C"},
      {press(0x26, 0, Ctrl), "", "\x1b[1;5A"},
      {press(0x24, 0), ext(scan::kHome), "\x1b[H"},
      {press(0x23, 0), ext(scan::kEnd), "\x1b[F"},
      {press(0x24, 0, Ctrl), ext(scan::kCtrlHome), "\x1b[1;5H"},
      {press(0x23, 0, Ctrl), ext(scan::kCtrlEnd), "\x1b[1;5F"},
      {press(0x21, 0), ext(scan::kPageUp), "\x1b[5~"},
      {press(0x22, 0), ext(scan::kPageDown), "\x1b[6~"},
      {press(0x21, 0, Ctrl), ext(scan::kCtrlPageUp), "\x1b[5;5~"},
      {press(0x22, 0, Ctrl), ext(scan::kCtrlPageDown), "\x1b[6;5~"},
      {press(0x2D, 0), ext(scan::kInsert), "\x1b[2~"},
      {press(0x2E, 0), ext(scan::kDelete), "\x1b[3~"},
      {press(0x2E, 0, Ctrl), "", "\x1b[3;5~"},
      {press(0x25, 0, Alt), "", "\x1b[1;3D"},
      {press(0x70, 0), ext(scan::kF1), "\x1bOP"},
      {press(0x79, 0), ext(0x44), "\x1b[21~"},
      {press(0x7A, 0), ext(scan::kF11), "\x1b[23~"},
      {press(0x7B, 0), ext(scan::kF12), "\x1b[24~"},
      {press(0x70, 0, Shift), ext(0x54), "\x1b[1;2P"},
      {press(0x74, 0, Ctrl), ext(0x62), "\x1b[15;5~"},
      {press(0x7B, 0, Alt), ext(0x8C), "\x1b[24;3~"},
      {press(0x70, 0, CtrlShift), "", "\x1b[1;6P"},
      {press('X', 'x', Alt), ext(0x2D), "\x1bx"},
      {press('1', '1', Alt), ext(0x78),
       "\x1b"
       "1"},
      {press(0xBB, '=', Alt), ext(0x83), "\x1b="},
      {press(0xBC, ',', Alt), "", "\x1b,"},
      {press(0x32, 0, Ctrl), ext(0x03), std::string(1, '\0')},
      {press(0x20, 0, Ctrl), ext(0x03), std::string(1, '\0')},
      // AltGr (Ctrl with Alt) gives its character.
      {press('Q', '@', CtrlAlt), "@", ""},
      // A key outside ASCII, already in the display's code page.
      {press(0xDE, 0x84), "\x84", ""},
      // Keys of no PC meaning.
      {press(0x0C, 0), "", ""},
  };
  for (const Case& c : cases) {
    const std::optional<std::string> key = pcKey(c.press);
    ASSERT_TRUE(key.has_value()) << "virtual key " << c.press.virtualKey;
    EXPECT_EQ(*key, c.key) << "virtual key " << c.press.virtualKey;
    if (c.xterm.empty()) continue;
    const DecodedKey decoded = decodeKey(c.xterm, true);
    EXPECT_EQ(decoded.text, c.key)
        << "virtual key " << c.press.virtualKey << " against the xterm bytes";
  }
}

TEST(ConsoleKeys, ModifierKeysAloneAreNoKeyPress) {
  for (int code : {0x10, 0x11, 0x12, 0x14, 0x90, 0x91, 0xA0, 0xA5, 0x5B, 0}) {
    const auto key = static_cast<unsigned short>(code);
    EXPECT_FALSE(pcKey(press(key, 0)).has_value()) << key;
    EXPECT_FALSE(pcKey(press(key, 0, Ctrl)).has_value()) << key;
  }
}

}  // namespace

void PrintTo(const AttributeRun& run, std::ostream* os) {
  *os << std::hex << "{0x" << run.attributes << ", \"" << run.text << "\"}";
}

namespace {

struct NearestCase {
  const char* label;
  Rgb colour;
  int index;
};

void PrintTo(const NearestCase& c, std::ostream* os) {
  *os << c.label;
}

class NearestClassicColour : public testing::TestWithParam<NearestCase> {};

TEST_P(NearestClassicColour, IsTheOneOfLeastDistance) {
  EXPECT_EQ(nearestConsoleColour(GetParam().colour, kClassicConsoleColours), GetParam().index);
}

INSTANTIATE_TEST_SUITE_P(
    Table, NearestClassicColour,
    testing::Values(
        NearestCase{"red", {255, 0, 0}, 12}, NearestCase{"green", {0, 255, 0}, 10},
        NearestCase{"blue", {0, 0, 255}, 9}, NearestCase{"dark_red", {128, 0, 0}, 4},
        NearestCase{"dark_cyan", {0, 120, 140}, 3}, NearestCase{"yellow", {250, 240, 10}, 14},
        NearestCase{"black", {0, 0, 0}, 0}, NearestCase{"dark_grey", {128, 128, 128}, 8},
        NearestCase{"light_grey", {192, 192, 192}, 7}, NearestCase{"white", {255, 255, 255}, 15},
        NearestCase{"near_white", {230, 230, 230}, 15},
        // Freedoom's palette: 176 is pure red; 112, the suit's
        // lightest green, lies nearer the light grey than any green.
        NearestCase{"palette_176", {255, 0, 0}, 12}, NearestCase{"palette_112", {119, 255, 111}, 7},
        NearestCase{"palette_200", {0, 0, 255}, 9},
        // Halfway between two: the lower index.
        NearestCase{"tie_black_dark_grey", {64, 64, 64}, 0},
        NearestCase{"tie_light_dark_grey", {160, 160, 160}, 7},
        NearestCase{"tie_black_green", {0, 64, 0}, 0},
        NearestCase{"tie_four_ways", {64, 0, 64}, 0}));

TEST(NearestConsoleColour, AConsoleThatTellsOneColourSixteenTimesHasTheClassicOnes) {
  ConsoleColours told{};
  EXPECT_EQ(toldOrClassicColours(told), kClassicConsoleColours);
  told.fill(Rgb{12, 12, 12});
  EXPECT_EQ(toldOrClassicColours(told), kClassicConsoleColours);
  told[15] = {242, 242, 242};
  EXPECT_EQ(toldOrClassicColours(told), told);
}

TEST(NearestConsoleColour, ComesFromTheConsolesOwnTable) {
  ConsoleColours colours = kClassicConsoleColours;
  colours[5] = {250, 10, 10};   // a red where the classic magenta stands
  colours[12] = {90, 90, 255};  // and a blue where its bright red does
  EXPECT_EQ(nearestConsoleColour({255, 0, 0}, colours), 5);
  EXPECT_EQ(nearestConsoleColour({100, 100, 250}, colours), 12);
}

TEST(AttributeRuns, SetEachRunsColoursAndGoBackToTheConsolesAtLineEnds) {
  // White on blue, with an underscore bit that every run keeps.
  const std::uint16_t defaults = 0x8000 | 0x0010 | 0x0007;
  const std::string bytes =
      "\x1b[38;2;255;0;0m\x1b[48;2;0;0;250mA"
      "\x1b[38;2;250;0;0m\x1b[48;2;0;0;255mB"  // the same two console colours: one run
      "\x1b[0m "
      "\x1b[0m\x1b[38;2;0;255;0m\u2580"
      "\x1b[0m\x1b[38;2;255;255;0m"  // nothing to show: no run
      "\x1b[0m\x1b[48;2;128;0;0mx"
      "\x1b[0m\n"
      "\x1b[0m\n"
      "legend\n";
  const std::vector<AttributeRun> expected = {
      {0x8000 | 0x0090 | 0x000C, "AB"},     {defaults, " "},
      {0x8000 | 0x0010 | 0x000A, "\u2580"}, {0x8000 | 0x0040 | 0x0007, "x"},
      {defaults, "\n\nlegend\n"},
  };
  EXPECT_EQ(attributeRuns(bytes, defaults, kClassicConsoleColours), expected);
}

TEST(AttributeRuns, ThePaletteChartsCellsKeepTheirText) {
  // Black on the bright red of 176, white on the blue of 200.
  const std::string bytes =
      "\x1b[38;2;0;0;0m\x1b[48;2;255;0;0m 176"
      "\x1b[38;2;255;255;255m\x1b[48;2;0;0;255m 200\x1b[0m\n";
  const std::vector<AttributeRun> expected = {{0x00C0, " 176"}, {0x009F, " 200"}, {0x0007, "\n"}};
  EXPECT_EQ(attributeRuns(bytes, 0x0007, kClassicConsoleColours), expected);
  EXPECT_TRUE(attributeRuns("", 0x0007, kClassicConsoleColours).empty());
}

TEST(AttributeRuns, SequencesOfOtherFormsAreLeftOutAndABrokenOneIsText) {
  const std::vector<AttributeRun> expected = {{0x0007, "ab"}, {0x000C, "c\x1b[31"}};
  EXPECT_EQ(attributeRuns("a\x1b[1mb\x1b[38;2;255;0;0m\x1b[38;5;9m\x1b[48;2;999;0;0mc\x1b[31",
                          0x0007, kClassicConsoleColours),
            expected);
}

TEST(WithoutColourSequences, KeepsEveryByteOfTextAndNoSequence) {
  const std::string bytes =
      "\x1b[0mred      #FF0000  \x1b[0m\x1b[48;2;255;0;0m  \x1b[0m\n"
      "\x1b[38;2;0;0;0m\x1b[48;2;255;0;0m 176\x1b[0m\n"
      "legend\n";
  EXPECT_EQ(withoutColourSequences(bytes), "red      #FF0000    \n 176\nlegend\n");
  EXPECT_EQ(withoutColourSequences("\u2580\x1b[31"), "\u2580\x1b[31");  // a broken one is text
  EXPECT_EQ(withoutColourSequences(""), "");
}

}  // namespace
}  // namespace huevox::platform
