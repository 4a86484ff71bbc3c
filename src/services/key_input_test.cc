// Tests of the key input's line-end rule for a redirected input: what a key
// poll and a line entry take of each line.
#include "services/key_input.h"

#include <gtest/gtest.h>

#include <cstddef>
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

// What a run leaves of its input for the next reader after its last read:
// the line end after a one-key answer goes with it where it is there.
struct LeftCase {
  const char* name;
  std::string input;
  std::size_t there;  // bytes there without waiting
  std::string reads;
  std::string left;
};

void PrintTo(const LeftCase& c, std::ostream* os) {
  *os << c.name;
}

class RedirectedInputLeft : public ::testing::TestWithParam<LeftCase> {};

TEST_P(RedirectedInputLeft, StartsAtTheNextLine) {
  const LeftCase& c = GetParam();
  ConsoleSetup setup;
  setup.input = c.input;
  setup.inputThere = c.there;
  CapturedConsole console(setup);
  for (char read : c.reads) {
    const EntryKey key = read == 'p' ? readPolledKey() : readEntryKey();
    ASSERT_EQ(key.kind, EntryKey::Key);
  }
  EXPECT_EQ(testing::fakeConsole().unreadInput(), c.left);
}

constexpr std::size_t kAll = std::string::npos;

INSTANTIATE_TEST_SUITE_P(
    KeyInput, RedirectedInputLeft,
    ::testing::Values(LeftCase{"poll_takes_its_lf", "y\nREST", kAll, "p", "REST"},
                      LeftCase{"poll_takes_its_cr_lf", "y\r\nREST", kAll, "p", "REST"},
                      LeftCase{"poll_takes_its_cr", "y\rREST", kAll, "p", "REST"},
                      LeftCase{"poll_takes_one_line_end", "y\r\rREST", kAll, "p", "\rREST"},
                      LeftCase{"poll_takes_one_line_end_lf_lf", "y\n\nREST", kAll, "p", "\nREST"},
                      LeftCase{"poll_leaves_the_next_answer", "yREST", kAll, "p", "REST"},
                      LeftCase{"polled_cr_takes_its_lf", "\r\nREST", kAll, "p", "REST"},
                      LeftCase{"polled_lf_takes_nothing", "\n\nREST", kAll, "p", "\nREST"},
                      LeftCase{"entry_cr_takes_its_lf", "12\r\nREST", kAll, "eee", "REST"},
                      LeftCase{"entry_lf_alone", "12\nREST", kAll, "eee", "REST"},
                      LeftCase{"line_end_not_there_yet", "y\nREST", 1, "p", "\nREST"},
                      LeftCase{"lf_of_cr_lf_not_there_yet", "y\r\nREST", 2, "p", "\nREST"},
                      LeftCase{"skipped_when_it_comes", "y\nn\nREST", 1, "pp", "\nREST"}));

// A break that comes while the line end after an entry is taken is not
// lost: the next read gives it, and the line end is skipped after it.
TEST(EntryKeys, ABreakMetWhileTheLineEndIsTakenComesNext) {
  ConsoleSetup setup;
  setup.input = "12\r\nX";
  setup.breakBefore = 3;
  CapturedConsole console(setup);
  std::vector<std::string> keys;
  for (int n = 0; n < 3; ++n) keys.push_back(readEntryKey().text);
  EXPECT_EQ(keys, (std::vector<std::string>{"1", "2", "\r"}));
  EXPECT_EQ(readEntryKey().kind, EntryKey::Break);
  const EntryKey after = readEntryKey();
  EXPECT_EQ(after.kind, EntryKey::Key);
  EXPECT_EQ(after.text, "X");
}

TEST(KeyPoll, EndOfARedirectedInputEndsTheRunWithoutPatching) {
  CapturedConsole console;
  RunEnded end = expectRunEnd([] { pollKey(); });
  EXPECT_EQ(end.status, ExitStatus::NotPatched);
  EXPECT_EQ(end.code, 0);
  EXPECT_EQ(console.output(), "");
}

}  // namespace
}  // namespace huevox
