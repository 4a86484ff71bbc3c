// Tests of the recolouring plan: which base indexes take the new colour
// (the coverage table's rule), and the bytes and failures of each turn.
#include "recolour/recolour_plan.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>

#include "recolour/coverage.h"
#include "run_settings_cases.h"

namespace huevox {
namespace {

struct DecisionCase {
  Coverage coverage;
  bool reset;
  bool camouflage;
  int base;
  bool takesNew;
};

TEST(PlanDecision, TableOfCoveragesAndBorders) {
  const DecisionCase cases[] = {
      {Coverage::All, true, false, 0, false},        {Coverage::All, true, false, 120, false},
      {Coverage::All, true, true, 254, false},       {Coverage::All, false, false, 0, true},
      {Coverage::All, false, false, 254, true},      {Coverage::All, false, true, 120, true},
      {Coverage::Partial, false, false, 0, true},    {Coverage::Partial, false, false, 109, true},
      {Coverage::Partial, false, false, 110, false}, {Coverage::Partial, false, true, 120, false},
      {Coverage::Partial, false, false, 130, false}, {Coverage::Partial, false, false, 131, true},
      {Coverage::Partial, true, false, 109, true},   {Coverage::Partial, false, false, 254, true},
      {Coverage::Suit, false, false, 0, false},      {Coverage::Suit, false, false, 111, false},
      {Coverage::Suit, false, false, 112, true},     {Coverage::Suit, false, true, 120, true},
      {Coverage::Suit, false, false, 127, true},     {Coverage::Suit, false, false, 128, false},
      {Coverage::Suit, true, false, 115, true},      {Coverage::Suit, false, false, 254, false},
  };
  for (const DecisionCase& c : cases) {
    RunSettings settings;
    settings.coverage = c.coverage;
    settings.reset = c.reset;
    settings.camouflage = c.camouflage;
    EXPECT_EQ(takesNewColor(settings, c.base), c.takesNew)
        << "coverage " << static_cast<int>(c.coverage) << ", reset " << c.reset << ", base "
        << c.base;
  }
}

TEST(PlanDecision, RangesHoldTheirNumberOfIndexes) {
  // Over the base indexes a record can hold (0 to 254).
  const struct {
    Coverage coverage;
    int recoloured;
  } cases[] = {{Coverage::All, 255}, {Coverage::Partial, 255 - 21}, {Coverage::Suit, 16}};
  for (const auto& c : cases) {
    RunSettings settings;
    settings.coverage = c.coverage;
    int recoloured = 0;
    for (int base = 0; base < 255; ++base) recoloured += takesNewColor(settings, base) ? 1 : 0;
    EXPECT_EQ(recoloured, c.recoloured) << static_cast<int>(c.coverage);
  }
}

TEST(PlanDecision, EveryCoverageHasOneRowAndALetter) {
  for (const Coverage value : {Coverage::All, Coverage::Partial, Coverage::Suit}) {
    const CoverageRule* rule = findCoverage(value);
    ASSERT_NE(rule, nullptr);
    EXPECT_EQ(coverageOfLetter(rule->letter), rule);
    EXPECT_EQ(rule->name.substr(0, 1), std::string(1, rule->letter));
  }
  EXPECT_EQ(coverageOfLetter('X'), nullptr);
  RunSettings unknown;
  unknown.coverage = static_cast<Coverage>(7);
  EXPECT_FALSE(takesNewColor(unknown, 120));
}

RunSettings camouflage(Coverage coverage, float primary, float secondary) {
  return testing::camouflageSettings(coverage, primary, secondary);
}

RunSettings single(Coverage coverage, std::int16_t color, bool reset = false) {
  RunSettings settings = testing::colourSettings(color, coverage);
  settings.reset = reset;
  return settings;
}

TEST(PlanBytes, EachTurnGivesItsColourWhereTheCoverageSaysAndTheBaseElsewhere) {
  const struct {
    std::string what;
    RunSettings settings;
    unsigned char first, second;  // the new colour of turn 0 and of turn 1
  } cases[] = {
      {"one colour serves both turns", single(Coverage::Suit, 176), 176, 176},
      {"the secondary colour first", camouflage(Coverage::Suit, 176, 200), 200, 176},
      {"rounded, a tie to the even one", camouflage(Coverage::All, 2.5f, 9.5f), 10, 2},
      {"the ends of the range", camouflage(Coverage::Partial, 255.4f, -0.4f), 0, 255},
      {"a reset puts every base back", single(Coverage::All, 9, true), 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const RecolourPlan plan = planFromSettings(c.settings);
    EXPECT_EQ(plan.failure[0], 0);
    EXPECT_EQ(plan.failure[1], 0);
    for (int base = 0; base < 256; ++base) {
      const auto at = static_cast<std::size_t>(base);
      const bool fresh = takesNewColor(c.settings, base);
      EXPECT_EQ(plan.bytes[0][at], fresh ? c.first : base) << base;
      EXPECT_EQ(plan.bytes[1][at], fresh ? c.second : base) << base;
    }
  }
}

TEST(PlanBytes, AColourWithoutAByteFailsItsTurnOnly) {
  const struct {
    std::string what;
    RunSettings settings;
    ErrorCode first, second;
  } cases[] = {
      {"one colour past 255", single(Coverage::All, 256), errors::kIllegalFunctionCall,
       errors::kIllegalFunctionCall},
      {"one colour below 0", single(Coverage::Suit, -1), errors::kIllegalFunctionCall,
       errors::kIllegalFunctionCall},
      {"a primary past 255", camouflage(Coverage::All, 255.6f, 5), 0, errors::kIllegalFunctionCall},
      {"a secondary below 0", camouflage(Coverage::All, 5, -0.6f), errors::kIllegalFunctionCall, 0},
      {"a secondary past 16 bits", camouflage(Coverage::All, 5, 32767.5f), errors::kOverflow, 0},
      {"a primary past 16 bits below", camouflage(Coverage::All, -32768.6f, 5), 0,
       errors::kOverflow},
      {"a primary of 16 bits, no byte", camouflage(Coverage::All, -32768.0f, 5), 0,
       errors::kIllegalFunctionCall},
      // Even where no base index takes the new colour, as the pass converts
      // the colour at every turn whatever the coverage.
      {"a reset still converts the colour", single(Coverage::All, 300, true),
       errors::kIllegalFunctionCall, errors::kIllegalFunctionCall},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const RecolourPlan plan = planFromSettings(c.settings);
    EXPECT_EQ(plan.failure[0], c.first);
    EXPECT_EQ(plan.failure[1], c.second);
  }
}

}  // namespace
}  // namespace huevox
