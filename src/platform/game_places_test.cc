// The contract of the game places on every system, on a scratch folder:
// the entries of a folder, what is a folder, the separator of a search path
// that no folder's name is cut at, the registry's game folders, and the
// system's words and quotes.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/game_places.h"
#include "test_support.h"

namespace huevox::platform {
namespace {

using huevox::testing::ScopedTempDir;
using huevox::testing::writeFile;

TEST(GamePlaces, AFoldersEntriesAreItsFilesAndFoldersWithoutDotAndDotDot) {
  ScopedTempDir dir;
  writeFile("b.wad", "b");
  writeFile("A.WAD", "a");
  std::filesystem::create_directory("doom");
  std::vector<std::string> names = folderEntries(dir.path());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"A.WAD", "b.wad", "doom"}));
  EXPECT_TRUE(folderEntries(dir.path() + "/missing").empty());
  EXPECT_TRUE(folderEntries(dir.path() + "/b.wad").empty());
}

TEST(GamePlaces, OnlyAFolderIsAFolder) {
  ScopedTempDir dir;
  writeFile("file", "x");
  std::filesystem::create_directory("folder");
  EXPECT_TRUE(isFolder("folder"));
  EXPECT_TRUE(isFolder(dir.path()));
  EXPECT_FALSE(isFolder("file"));
  EXPECT_FALSE(isFolder("missing"));
}

TEST(GamePlaces, TheSearchPathSeparatorIsNoFolderSeparator) {
  EXPECT_EQ(folderSeparators().find(searchPathSeparator()), std::string_view::npos);
}

// The test machines record no installed game; a system without a registry
// has none to read.
TEST(GamePlaces, TheRegistrysGameFoldersAreNamedAndNoneWithoutARegistry) {
  const RegisteredGameFolders folders = registeredGameFolders();
  for (const std::vector<std::string>* kind : {&folders.steam, &folders.gog}) {
    for (const std::string& folder : *kind) EXPECT_NE(folder, "");
  }
  if (!systemWords().windowsPlaces) {
    EXPECT_TRUE(folders.steam.empty());
    EXPECT_TRUE(folders.gog.empty());
  }
}

TEST(GamePlaces, TheSystemsWordsAreThereToSay) {
  const SystemWords& words = systemWords();
  EXPECT_TRUE(words.quote == '\'' || words.quote == '"');
  EXPECT_NE(std::string(words.freedoomSource), "");
  EXPECT_NE(std::string(words.freedoomInstall), "");
  EXPECT_NE(std::string(words.engineSource), "");
  EXPECT_NE(std::string(words.terminal), "");
  EXPECT_NE(std::string(words.hashQuotes).find("#FF8000"), std::string::npos);
}

// What the shell reads back is the words as they were, so each case gives
// the typed form for this system's quote.
TEST(GamePlaces, WordsToTypeAreQuotedByTheSystemsShellRule) {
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
}

// An argument of a command to type is left as it is where the shell takes
// it so, and quoted where it would not arrive whole: a blank, the shells'
// operators, a quote, a glob or a comment, and what is not ASCII. On
// Windows, where cmd expands %NAME% even in quotes, a % is in quotes of its
// own; and where a quote inside ends cmd's quoted part, a word with one has
// every special character of cmd's after a caret.
TEST(GamePlaces, AnArgumentToTypeIsQuotedOnlyWhereTheShellNeedsIt) {
  struct Case {
    const char* word;
    const char* posix;
    const char* windows;
  };
  const Case cases[] = {
      {"doom2.wad", "doom2.wad", "doom2.wad"},
      {"-file", "-file", "-file"},
      {"/usr/games/deutex", "/usr/games/deutex", "/usr/games/deutex"},
      {"C:\\Games\\doom2.wad", "'C:\\Games\\doom2.wad'", "C:\\Games\\doom2.wad"},
      {"--coverage=S", "--coverage=S", "--coverage=S"},
      {"50%.wad", "50%.wad", "\"50\"%\".wad\""},
      {"", "''", "\"\""},
      {"my & marine.wad", "'my & marine.wad'", "\"my & marine.wad\""},
      {"a|b.wad", "'a|b.wad'", "\"a|b.wad\""},
      {"up^.wad", "'up^.wad'", "\"up^.wad\""},
      {"wow!.wad", "'wow!.wad'", "\"wow!.wad\""},
      {"#FF8000", "'#FF8000'", "\"#FF8000\""},
      {"?", "'?'", "\"?\""},
      {"*.wad", "'*.wad'", "\"*.wad\""},
      {"~x", "'~x'", "\"~x\""},
      {"$HOME", "'$HOME'", "\"$HOME\""},
      {"it's.wad", "'it'\\''s.wad'", "\"it's.wad\""},
      {"\u0414\u0438\u043c\u0430.wad", "'\u0414\u0438\u043c\u0430.wad'",
       "\"\u0414\u0438\u043c\u0430.wad\""},
      {"%PATH% & co", "'%PATH% & co'", "\"\"%\"PATH\"%\" & co\""},
      {"C:\\a\\%", "'C:\\a\\%'", "\"C:\\a\\\\\"%\"\""},
      {"say \"hi\" (now)", "'say \"hi\" (now)'", "^\"say \\^\"hi\\^\" ^(now^)^\""},
  };
  const bool windows = systemWords().quote == '"';
  for (const Case& c : cases) {
    EXPECT_EQ(shellWord(c.word), windows ? c.windows : c.posix) << c.word;
  }
}

}  // namespace
}  // namespace huevox::platform
