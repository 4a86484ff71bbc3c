// Tests of the text operations and their "Illegal function call" failures.
#include "services/text.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/files.h"
#include "platform/game_places.h"
#include "services/run_end.h"
#include "test_support.h"

namespace huevox {
namespace {

using testing::fatalCodeOf;

TEST(ToUpper, RaisesOnlyAsciiLetters) {
  EXPECT_EQ(toUpper("c a 10 z"), "C A 10 Z");
  // The bytes just outside "a" to "z", and letters of the code page above 7Fh.
  EXPECT_EQ(toUpper("`{@[\x84\xE1"), "`{@[\x84\xE1");
  EXPECT_EQ(toUpper(""), "");
  for (int c = 0; c < 256; ++c) {
    const char byte = static_cast<char>(c);
    EXPECT_EQ(platform::upperCaseLetter(byte), toUpper(std::string(1, byte))[0]) << c;
  }
}

TEST(ToLower, LowersOnlyAsciiLetters) {
  EXPECT_EQ(toLower("C A 10 Z"), "c a 10 z");
  EXPECT_EQ(toLower("@[`{\xC1\x84"), "@[`{\xC1\x84");
}

TEST(Trim, RemovesOnlyBlanks) {
  const struct {
    std::string text, left, right;
  } cases[] = {
      {"  ab c  ", "ab c  ", "  ab c"}, {"\tab", "\tab", "\tab"}, {"ab\t ", "ab\t ", "ab\t"},
      {"\r\n ", "\r\n ", "\r\n"},       {"    ", "", ""},         {"", "", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(trimLeft(c.text), c.left) << c.text;
    EXPECT_EQ(trimRight(c.text), c.right) << c.text;
  }
}

TEST(Parts, CutToTheText) {
  const struct {
    std::string got, want;
  } cases[] = {
      {leftPart("ABC", 0), ""},     {leftPart("ABC", 2), "AB"},   {leftPart("ABC", 9), "ABC"},
      {rightPart("ABC", 0), ""},    {rightPart("ABC", 2), "BC"},  {rightPart("ABC", 9), "ABC"},
      {midPart("ABC", 1, 2), "AB"}, {midPart("ABC", 2, 9), "BC"}, {midPart("ABC", 3, 1), "C"},
      {midPart("ABC", 4, 2), ""},   {midPart("ABC", 2, 0), ""},   {midPart("", 1, 1), ""},
  };
  for (const auto& c : cases) EXPECT_EQ(c.got, c.want);
}

TEST(Parts, FailOnNegativeCountOrStartBelowOne) {
  EXPECT_EQ(fatalCodeOf([] { leftPart("ABC", -1); }), errors::kIllegalFunctionCall);
  EXPECT_EQ(fatalCodeOf([] { rightPart("ABC", -1); }), errors::kIllegalFunctionCall);
  EXPECT_EQ(fatalCodeOf([] { midPart("ABC", 0, 1); }), errors::kIllegalFunctionCall);
  EXPECT_EQ(fatalCodeOf([] { midPart("ABC", 1, -1); }), errors::kIllegalFunctionCall);
  // The start is checked even where the result would be empty anyway.
  EXPECT_EQ(fatalCodeOf([] { midPart("", -5, 0); }), errors::kIllegalFunctionCall);
}

TEST(FindText, GivesOneBasedPositionOrZero) {
  const struct {
    int start;
    std::string text, pattern;
    int position;
  } cases[] = {
      {1, "C S 1 2", " ", 2}, {3, "C S 1 2", " ", 4},   {4, "C S 1 2", " ", 4},
      {7, "C S 1 2", " ", 0}, {1, "C S 1 2", "1 2", 5}, {1, "C S 1 2", "s", 0},  // case-sensitive
      {1, "ABC", "ABCD", 0},  {1, "", "A", 0},          {1, "", "", 0},
      {3, "ABC", "", 3},      {4, "ABC", "", 0},        {5, "ABC", "", 0},
      {9, "ABC", "C", 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(findText(c.start, c.text, c.pattern), c.position)
        << c.start << " '" << c.text << "' '" << c.pattern << "'";
  }
  EXPECT_EQ(findText("C S 1 2", "S"), 3);
  EXPECT_EQ(findText("", ""), 0);
  EXPECT_EQ(fatalCodeOf([] { findText(0, "ABC", "A"); }), errors::kIllegalFunctionCall);
  EXPECT_EQ(fatalCodeOf([] { findText(-1, "", ""); }), errors::kIllegalFunctionCall);
}

TEST(TextLength, CountsBytes) {
  EXPECT_EQ(textLength(""), 0);
  EXPECT_EQ(textLength(std::string_view("a\0b", 3)), 3);
  EXPECT_EQ(textLength(std::string(32767, 'x')), 32767);
}

TEST(TextEquals, NeedsSameLengthAndBytes) {
  EXPECT_TRUE(textEquals("", ""));
  EXPECT_TRUE(textEquals("A", "A"));
  EXPECT_FALSE(textEquals("A", "a"));
  EXPECT_FALSE(textEquals("A", "A "));
  EXPECT_FALSE(textEquals(std::string_view("A\0", 2), "A"));
}

// A command to type has its words one by one, each quoted only where the
// shell needs it; huevox2's words stay one argument where huevox2 would read
// the blanks a shell drops.
TEST(TypedCommand, EachWordAsTheShellTakesItAndNoQuotesAroundTheWhole) {
  using platform::shellWord;
  EXPECT_EQ(typedCommandLine({"huevox2-map", "init", "--list"}), "huevox2-map init --list");
  EXPECT_EQ(typedCommandLine({"dsda-doom", "-file", "my & marine.wad"}),
            "dsda-doom -file " + shellWord("my & marine.wad"));
  struct Case {
    const char* words;
    std::string typed;
  };
  const Case cases[] = {
      {"C S 176 200", "huevox2 C S 176 200"},
      {"R", "huevox2 R"},
      {"#FF0000 S", "huevox2 " + shellWord("#FF0000") + " S"},
      {"C  A 10 20", "huevox2 " + shellWord("C  A 10 20")},
      {" 176", "huevox2 " + shellWord(" 176")},
      {"176 ", "huevox2 " + shellWord("176 ")},
      {"", "huevox2 " + shellWord("")},
  };
  for (const Case& c : cases) EXPECT_EQ(typedHuevox2Command(c.words), c.typed) << c.words;
}

TEST(EndsInIgnoringCase, TheLastBytesInAnyLetterCase) {
  struct Case {
    const char* name;
    const char* ending;
    bool ends;
  };
  const Case cases[] = {
      {"doom2.wad", ".wad", true},  {"DOOM2.WAD", ".wad", true},  {"a/b.Png", ".png", true},
      {".wad", ".wad", true},       {"wad", ".wad", false},       {"doom2.wad.bak", ".wad", false},
      {"doom2_wad", ".wad", false}, {"sheet.png", ".wad", false}, {"", ".png", false},
  };
  for (const Case& c : cases) EXPECT_EQ(endsInIgnoringCase(c.name, c.ending), c.ends) << c.name;
}

TEST(QuotedWord, ALongWordIsCutWithItsLengthSaid) {
  EXPECT_EQ(quotedWord("red"), "'red'");
  EXPECT_EQ(quotedWord(""), "''");
  const std::string longest(kLongestQuotedWord, 'f');
  EXPECT_EQ(quotedWord(longest), "'" + longest + "'");
  EXPECT_EQ(quotedWord(std::string(100000, 'f')), "'" + longest + "...' (100000 bytes)");
  // Not inside a character: "é" is two bytes, and the cut falls between.
  std::string accented(kLongestQuotedWord - 1, 'a');
  accented += "\xc3\xa9tc";
  EXPECT_EQ(quotedWord(accented), "'" + std::string(kLongestQuotedWord - 1, 'a') + "...' (" +
                                      std::to_string(accented.size()) + " bytes)");
}

}  // namespace
}  // namespace huevox
