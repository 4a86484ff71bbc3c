#include "archive/edition.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace huevox {
namespace {

struct Case {
  std::vector<std::string> lumps;
  const char* edition;  // nullptr: no game huevox2 knows
};

TEST(Edition, TheLumpsTellTheGame) {
  const Case cases[] = {
      {{"PLAYPAL", "MAP01"}, "Doom II: Hell on Earth"},
      {{"MAP01", "DMENUPIC"}, "Doom II: Hell on Earth (re-release)"},
      {{"E1M1", "E2M1", "E3M1", "E4M1"}, "The Ultimate Doom"},
      {{"E1M1", "E4M1", "DMENUPIC"}, "The Ultimate Doom (re-release)"},
      {{"E1M1", "E2M1", "E3M1"}, "Doom (registered)"},
      {{"E1M1"}, "Doom (shareware)"},
      {{"MAP01", "REDTNT2"}, "Final Doom: TNT: Evilution"},
      {{"MAP01", "CAMO1"}, "Final Doom: The Plutonia Experiment"},
      // Freedoom holds the lumps of TNT's and Plutonia's textures as well.
      {{"CAMO1", "REDTNT2", "FREEDOOM", "MAP01"}, "Freedoom: Phase 2"},
      {{"CAMO1", "REDTNT2", "FREEDOOM", "E1M1", "E4M1"}, "Freedoom: Phase 1"},
      {{"FREEDOOM", "FREEDM", "MAP01"}, "FreeDM"},
      {{"PLAYPAL", "PLAYA1"}, nullptr},
      {{"FREEDOOM"}, nullptr},
      {{}, nullptr},
  };
  for (const Case& c : cases) {
    const EditionRule* rule = editionOf(c.lumps);
    const std::string got = rule != nullptr ? rule->name : "none";
    EXPECT_EQ(got, c.edition != nullptr ? c.edition : "none") << ::testing::PrintToString(c.lumps);
  }
}

TEST(Edition, ThePlayersOwnGamesArePreferredToFreedoom) {
  const auto preference = [](std::vector<std::string> lumps) {
    return editionOf(lumps)->preference;
  };
  EXPECT_LT(preference({"MAP01"}), preference({"MAP01", "FREEDOOM"}));
  EXPECT_LT(preference({"E1M1", "E4M1"}), preference({"E1M1", "FREEDOOM"}));
  EXPECT_LT(preference({"MAP01", "FREEDOOM"}), preference({"E1M1", "FREEDOOM"}));
}

}  // namespace
}  // namespace huevox
