// palette: the archive's 256 colours as a chart, or in the terminal.
#include <string>
#include <vector>

#include "mapper/commands/command_support.h"
#include "mapper/commands/commands.h"
#include "mapper/games/map_files.h"
#include "mapper/paint/paint.h"
#include "mapper/paint/paint_look.h"
#include "mapper/pictures/palette_chart.h"
#include "mapper/pictures/sprite_sheet.h"
#include "mapper/shared/messages.h"
#include "mapper/shared/output_files.h"
#include "platform/game_places.h"
#include "services/colour_text.h"
#include "services/text.h"

namespace huevox::mapper {

// Draws the archive's palette either as a PNG or in the terminal, and can mark the colours that a
// given paint would produce. Options that exclude each other and the picture's name are settled
// before the archive is loaded. A paint then fills framed and framedMeaning, which both ways of
// drawing share, with the meaning worded to suit each. The terminal chart returns early, so the
// file is written and described only on the other path.
int runPalette(const Options& options) {
  if (options.output && options.terminal) {
    complain(std::string("palette writes a picture (-o) or draws in the ") +
             platform::systemWords().terminal + " (--terminal), not both");
    return kFailed;
  }
  // With --terminal there is no -o at this point, so the name is the fallback and goes unused.
  const std::optional<std::string> output = pictureName(options, "palette.png");
  if (!output) return kFailed;
  Archive archive;
  if (auto status = loadArchive(options, archive)) return *status;
  const std::optional<Palette> palette = requirePalette(archive);
  if (!palette) return kRefused;
  // With --paint, the colours it gives stand framed.
  std::vector<bool> framed;
  std::string framedMeaning;
  if (options.coverage && !options.paint) {
    complain("--coverage says what --paint recolours, and no --paint is given; nothing drawn");
    return kFailed;
  }
  if (options.paint) {
    PaintChoice choice;
    std::string error;
    if (!readPaintChoice(wordsOf(*options.paint), options.coverage, *palette, choice, error)) {
      complain(error + "; nothing drawn");
      return kFailed;
    }
    sayPaintWarnings(choice, *palette, defaultMapName(), archive.bytes, archive.sprites);
    const RecolourPlan plan = planOfChoice(choice, *palette);
    // One flag for each palette index. Without --paint the vector stays empty and does not become
    // 256 times false, so both charts have to accept either size.
    framed.assign(256, false);
    for (int base = 0; base < 256; ++base) {
      if (!paintRecolours(choice.coverage, base)) continue;
      // The flag goes on the colour that comes out, not on the base. If 112 turns to 176 in one
      // table and 200 in the other, 176 and 200 are framed, and 112 is not unless some base turns
      // to it.
      for (const auto& turn : plan.bytes) framed[turn[static_cast<std::size_t>(base)]] = true;
    }
    framedMeaning = "the colours of paint " + paintChoiceText(choice) + ".";
  }
  if (options.terminal) {
    showColourText(
        terminalPaletteChart(*palette, framed, framedMeaning.empty() ? "" : "*: " + framedMeaning));
    return kSuccess;
  }
  const std::string capitals = toUpper(framedMeaning.empty() ? "" : "Framed: " + framedMeaning);
  const PaletteChart chart = drawPaletteChart(*palette, framed, capitals);
  if (int status = writePicture(outputRules(options, archive.name), *output, chart.rgba,
                                chart.width, chart.height);
      status != kSuccess) {
    return status;
  }
  say("%s: %d x %d pixels, the 256 colours of the PLAYPAL of %s\n", visibleName(*output).c_str(),
      chart.width, chart.height, visibleName(archive.name).c_str());
  // The division is a whole-number one and %% prints a single percent sign. The index one past
  // kChartColumns therefore lands in column 1, row 1, with both counted from 0.
  say("Index N fills the cell at column N %% %d, row N / %d (%d x %d pixels each).\n",
      kChartColumns, kChartColumns, kChartCellWidth, kChartCellHeight);
  say("%s\n", paletteLegend().c_str());
  if (!framedMeaning.empty()) say("Framed: %s\n", framedMeaning.c_str());
  return kSuccess;
}

}  // namespace huevox::mapper
