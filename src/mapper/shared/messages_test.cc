// What huevox2-map lets through to a terminal of a name or an outside text.
#include "mapper/shared/messages.h"

#include <gtest/gtest.h>

#include <string>

namespace huevox::mapper {
namespace {

TEST(VisibleText, ControlBytesAndNoUtf8BecomeQuestionMarks) {
  const struct {
    std::string text, shown;
  } cases[] = {
      {"play.dat", "play.dat"},
      {"two\nlines\n", "two\nlines\n"},
      {"tab\there", "tab?here"},
      {"\x1b[2J\x1b]2;OWNED\a", "?[2J?]2;OWNED?"},
      {std::string("nul\0end", 7), "nul?end"},
      {"del\x7f", "del?"},
      {"csi \xc2\x9b and \xc2\x80", "csi ? and ?"},        // C1 written in UTF-8
      {"no-break\xc2\xa0space", "no-break\xc2\xa0space"},  // the first one past C1
      {"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80", "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80"},
      {"raw \x9b byte", "raw ? byte"},  // no UTF-8
      {"cut \xc3", "cut ?"},            // a sequence cut short
      {"cut \xe2\x82", "cut ??"},
      {"overlong \xc0\xaf", "overlong ??"},
      {"surrogate \xed\xa0\x80", "surrogate ???"},
      {"beyond \xf4\x90\x80\x80", "beyond ????"},
      // What reorders or hides text: read as "evil.wad" or "play.dat" here.
      {"\xe2\x80\xae"
       "daw.live",
       "?daw.live"},  // U+202E right-to-left override
      {"a\xe2\x80\xaa"
       "b\xe2\x80\xac"
       "c",
       "a?b?c"},                                        // U+202A embedding, U+202C pop
      {"\xe2\x81\xa6x\xe2\x81\xa9 \xd8\x9c", "?x? ?"},  // isolates, U+061C ALM
      {"\xe2\x80\x8e\xe2\x80\x8f", "??"},               // LRM, RLM
      {"play\xe2\x80\x8b.dat\xe2\x80\x8d\xef\xbb\xbf", "play?.dat??"},  // zero width, BOM
      {"a\xe2\x81\xa0"
       "b",
       "a?b"},                                           // U+2060 word joiner
      {"line\xe2\x80\xa8sep\xe2\x80\xa9", "line?sep?"},  // U+2028, U+2029
      {"nnbsp\xe2\x80\xaf dash\xe2\x80\x94", "nnbsp\xe2\x80\xaf dash\xe2\x80\x94"},  // kept
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shown);
    EXPECT_EQ(visibleText(c.text), c.shown);
  }
}

// A name is one line: its line feeds too are shown as '?', and the rest as
// for any text.
TEST(VisibleName, ANameStaysOnItsLine) {
  EXPECT_EQ(visibleName("nl\nFAKE LINE.wad"), "nl?FAKE LINE.wad");
  EXPECT_EQ(visibleName("tab\there\r"), "tab?here?");
  EXPECT_EQ(visibleName("\xe2\x80\xae"
                        "daw.2mood"),
            "?daw.2mood");
  EXPECT_EQ(visibleName("caf\xc3\xa9.wad"), "caf\xc3\xa9.wad");
  EXPECT_EQ(visibleText("nl\nFAKE LINE.wad"), "nl\nFAKE LINE.wad") << "a text keeps its lines";
}

}  // namespace
}  // namespace huevox::mapper
