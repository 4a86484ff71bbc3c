/*
 * Paints a copy of the demo archive, takes the marine's frames from the result and checks which
 * paint is read back from them. A painted archive must lead to a choice with the same effect on
 * its pixels, while an untouched one must give no paint and start from its original colours
 * instead.
 */
#include "mapper/pick/pick_start.h"

#include <gtest/gtest.h>

#include "demo_marine.h"
#include "mapper/paint/as_run.h"
#include "mapper/pick/picker.h"

namespace huevox::mapper {
namespace {

// The demo archive, painted by `colours` (none: as made), read back.
struct PaintedDemo : DemoMarine {
  MarineFrames paintedBy(const std::vector<std::string>& colours, const char* coverage) {
    // Painting works on a copy, so one fixture can serve several cases, each starting from the
    // archive as made.
    std::vector<unsigned char> painted = file;
    std::string error;
    if (!colours.empty()) {
      PaintChoice choice;
      // EXPECT is used because ASSERT can't return from a function that gives back a value.
      EXPECT_TRUE(readPaintChoice(colours, std::string(coverage), palette, choice, error));
      EXPECT_TRUE(recolourAsRun(planOfChoice(choice, palette), made.bytes, sprites, painted, error))
          << error;
    }
    return frames(painted);
  }
};

TEST(PickStart, APaintedArchiveIsReadBackAsItsPaint) {
  PaintedDemo demo;
  struct Case {
    std::vector<std::string> colours;
    const char* coverage;
    const char* command;
  };
  // The command only labels a failure. Different colours can lead to the same bytes, so the cases
  // compare what the plans do, not how the paint is named.
  for (const Case& c : {Case{{"red"}, "S", "huevox2-map paint red --coverage S"},
                        Case{{"blue"}, "A", "huevox2-map paint blue --coverage A"},
                        Case{{"player3"}, "S", "huevox2-map paint player3 --coverage S"},
                        Case{{"red", "blue"}, "S", "huevox2-map paint red blue --coverage S"}}) {
    const MarineFrames marine = demo.paintedBy(c.colours, c.coverage);
    EXPECT_FALSE(inOriginalColours(marine)) << c.command;
    const std::optional<PaintChoice> found = paintOfArchive(marine, demo.palette, std::nullopt);
    ASSERT_TRUE(found) << c.command;
    // Read back as a paint that leaves the archive as it is now.
    const RecolourPlan again = planOfChoice(*found, demo.palette);
    const RecolourPlan was = [&] {
      PaintChoice choice;
      std::string error;
      readPaintChoice(c.colours, std::string(c.coverage), demo.palette, choice, error);
      return planOfChoice(choice, demo.palette);
    }();
    for (const PaintableFrame& frame : marine.frames()) {
      for (std::size_t at = 0; at < frame.original.size(); ++at) {
        // Table entries that no mapped pixel uses leave no trace in the archive, so the two plans
        // are compared only where a pixel has a base and a turn.
        if (frame.original[at] < 0 || frame.turn[at] < 0) continue;
        const auto turn = static_cast<std::size_t>(frame.turn[at]);
        ASSERT_EQ(again.bytes[turn][frame.base[at]], was.bytes[turn][frame.base[at]])
            << c.command << ", read as " << paintCommandLine(*found);
      }
    }
    // A second colour is reported for red and blue together, but not when both turns fit one
    // paint.
    EXPECT_EQ(found->second.has_value(), c.colours.size() == 2) << c.command;
  }
}

TEST(PickStart, AnArchiveInItsOwnColoursStartsFromThem) {
  PaintedDemo demo;
  const MarineFrames marine = demo.paintedBy({}, "S");
  EXPECT_TRUE(inOriginalColours(marine));
  // Nothing is found here by rule, although the paint made below would leave the suit as it is.
  EXPECT_FALSE(paintOfArchive(marine, demo.palette, std::nullopt));
  const PaintChoice original = originalColoursChoice(demo.palette, Coverage::Suit);
  EXPECT_EQ(paintCommandLine(original), "huevox2-map paint 112 --coverage S");
  // Its suit keeps the shades it has.
  const RecolourPlan plan = planOfChoice(original, demo.palette);
  // The suit's 16 shades, 112 to 127, must each map to themselves. Turn 1 is the one that takes a
  // choice's first colour.
  for (int base = 112; base < 128; ++base) {
    EXPECT_EQ(plan.bytes[1][static_cast<std::size_t>(base)], base);
  }
}

}  // namespace
}  // namespace huevox::mapper
