// The standard streams' contract on every system, as a test process can
// see it: text written to the standard output reaches the system at the
// flush, with no failure to tell; and the words the process was started
// with. A failed write's kind (a full device) is
// in standard_streams_posix_test.cc, where a copy of the process can write
// to one.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/standard_streams.h"

namespace huevox::platform {
namespace {

TEST(StandardStreams, WrittenTextFlushesWithoutAFailure) {
  writeStandardText(StandardStream::Output, "");
  std::fputs("", stdout);
  EXPECT_TRUE(flushStandardOutput().ok());
  EXPECT_TRUE(flushStandardOutput().ok());
}

TEST(StandardStreams, TheProgramsArgumentsAreTheWordsAfterItsName) {
  // GoogleTest's copy of this process's own argv.
  const std::vector<std::string>& words = ::testing::internal::GetArgvs();
  std::vector<const char*> argv;
  for (const std::string& word : words) argv.push_back(word.c_str());
  EXPECT_EQ(programArguments(static_cast<int>(argv.size()), argv.data()),
            std::vector<std::string>(words.begin() + 1, words.end()));
}

// The tests are started from a shell or a test runner, never by Explorer.
TEST(StandardStreams, AProgramThatATestRunnerStartedHasNoWindowOfItsOwn) {
  EXPECT_FALSE(consoleWindowIsOwn());
}

}  // namespace
}  // namespace huevox::platform
