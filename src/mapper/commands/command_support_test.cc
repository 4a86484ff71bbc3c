// What huevox2-map lets through to a terminal of a name or an outside text.
#include "mapper/commands/command_support.h"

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
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shown);
    EXPECT_EQ(visibleText(c.text), c.shown);
  }
}

}  // namespace
}  // namespace huevox::mapper
