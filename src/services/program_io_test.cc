#include "services/program_io.h"

#include <gtest/gtest.h>

#include <string>

namespace huevox {
namespace {

// What the shell reads back is the words as they were, so each case gives
// the typed form for this system's quote.
TEST(TypedWords, QuotedByTheSystemsShellRule) {
  struct Case {
    const char* words;
    const char* posix;    // sh: no escape inside single quotes
    const char* windows;  // the C runtime's rule: \" and backslashes doubled before a quote
  };
  const Case cases[] = {
      {"C A 176 200", "'C A 176 200'", "\"C A 176 200\""},
      {"", "''", "\"\""},
      {"it's", "'it'\\''s'", "\"it's\""},
      {"say \"hi\"", "'say \"hi\"'", "\"say \\\"hi\\\"\""},
      {"a\\\"b", "'a\\\"b'", "\"a\\\\\\\"b\""},
      {"C:\\dir\\", "'C:\\dir\\'", "\"C:\\dir\\\\\""},
  };
  const bool windows = systemWords().quote == '"';
  for (const Case& c : cases) {
    EXPECT_EQ(typedWord(c.words), windows ? c.windows : c.posix) << c.words;
  }
  EXPECT_EQ(typedCommand("huevox2 R"), windows ? "\"huevox2 R\"" : "'huevox2 R'");
}

}  // namespace
}  // namespace huevox
