// Tests of the key input's line-end rule for a redirected input: what a key
// poll and a line entry take of each line.
#include "services/key_input.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "services/console.h"
#include "test_support.h"

namespace huevox {
namespace {

using testing::CapturedConsole;
using testing::ConsoleSetup;
using testing::expectRunEnd;

struct LineEndCase {
  const char* name;
  std::string input;
  std::string reads;  // one letter a read: p for a key poll, e for a line entry's key
  std::vector<std::string> keys;
};

void PrintTo(const LineEndCase& c, std::ostream* os) {
  *os << c.name;
}

class RedirectedLineEnds : public ::testing::TestWithParam<LineEndCase> {};

TEST_P(RedirectedLineEnds, AreTakenOnce) {
  const LineEndCase& c = GetParam();
  ConsoleSetup setup;
  setup.input = c.input;
  CapturedConsole console(setup);
  std::vector<std::string> keys;
  for (char read : c.reads) {
    const EntryKey key = read == 'p' ? readPolledKey() : readEntryKey();
    ASSERT_EQ(key.kind, EntryKey::Key) << "read " << keys.size() + 1;
    keys.push_back(key.text);
  }
  EXPECT_EQ(keys, c.keys);
  EXPECT_EQ(readPolledKey().kind, EntryKey::EndOfInput) << "all of the input was read";
}

INSTANTIATE_TEST_SUITE_P(
    KeyInput, RedirectedLineEnds,
    ::testing::Values(
        LineEndCase{"poll_skips_cr_lf", "y\r\nn", "pp", {"y", "n"}},
        LineEndCase{"poll_skips_lf", "y\nn", "pp", {"y", "n"}},
        LineEndCase{"poll_skips_cr", "y\rn", "pp", {"y", "n"}},
        LineEndCase{"poll_skips_one_line_end_only", "y\r\r", "pp", {"y", "\r"}},
        LineEndCase{"poll_skips_nothing_without_a_line_end", "yn", "pp", {"y", "n"}},
        LineEndCase{"polled_cr_skips_its_lf", "\r\nx", "pp", {"\r", "x"}},
        LineEndCase{"polled_lf_skips_nothing", "\n\nx", "ppp", {"\n", "\n", "x"}},
        LineEndCase{"entry_ends_at_cr_and_skips_its_lf", "12\r\nY", "eeep", {"1", "2", "\r", "Y"}},
        LineEndCase{"entry_ends_at_lf", "12\nY", "eeep", {"1", "2", "\r", "Y"}},
        LineEndCase{"entry_takes_one_line_end", "12\n\nY", "eeepp", {"1", "2", "\r", "\n", "Y"}},
        LineEndCase{"entry_after_a_poll", "y\r\n5\r\n", "pee", {"y", "5", "\r"}}));

TEST(KeyPoll, EndOfARedirectedInputEndsTheRunWithoutPatching) {
  CapturedConsole console;
  RunEnded end = expectRunEnd([] { pollKey(); });
  EXPECT_EQ(end.status, ExitStatus::NotPatched);
  EXPECT_EQ(end.code, 0);
  EXPECT_EQ(console.output(), "");
}

}  // namespace
}  // namespace huevox
