// palette, show, pwad and demo-wad: what the palette and the sprites look
// like, as they are or as a run would leave them.
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "mapper/commands/command_support.h"
#include "mapper/commands/commands.h"
#include "mapper/commands/output_files.h"
#include "mapper/engine/demo_wad.h"
#include "mapper/engine/sprite_pwad.h"
#include "mapper/games/map_files.h"
#include "mapper/paint/as_run.h"
#include "mapper/paint/paint.h"
#include "mapper/pictures/palette_chart.h"
#include "mapper/pictures/png_writer.h"
#include "mapper/pictures/sprite_sheet.h"
#include "services/program_io.h"
#include "services/text.h"
#include "services/whole_files.h"

namespace huevox::mapper {
namespace {

// Far beyond any real sheet (Freedoom's is 464 x 406), but a bound on the
// memory that a hostile archive's picture sizes can ask for.
constexpr double kMostSheetPixels = 64.0 * 1024 * 1024;

// Hands back an empty optional once it has said what is missing, and the callers turn that into
// kRefused without a message of their own.
std::optional<Palette> requirePalette(const Archive& archive) {
  auto palette = findPalette(archive.bytes, readDirectory(archive.bytes));
  if (!palette) complain(archive.name + " has no PLAYPAL lump of a whole palette to draw with");
  return palette;
}

// The name of a picture to write: -o, which must name a PNG, or `fallback`.
std::optional<std::string> pictureName(const Options& options, const char* fallback) {
  // The fallback is returned as it stands. The test for .png and resolveUserName are for a name
  // that the user typed.
  if (!options.output) return std::string(fallback);
  if (!namesPng(*options.output)) {
    complain("'" + *options.output + "' does not end in .png, and a PNG is what " +
             options.command + " writes; nothing written");
    return std::nullopt;
  }
  return resolveUserName(*options.output);
}

// The picture is encoded whole in memory first, so an encoding error is reported before
// writeOutput is called and leaves the output untouched.
int writePicture(const OutputRules& rules, const std::string& name,
                 const std::vector<unsigned char>& rgba, int width, int height) {
  std::vector<unsigned char> png;
  std::string error;
  if (!encodePng(rgba, width, height, png, error)) {
    complain("cannot encode the picture: " + error);
    return kFailed;
  }
  return writeOutput(rules, name, png, OutputKind::Picture);
}

}  // namespace

// The name of the picture is worked out before the archive is loaded, so a bad -o costs no
// reading. What --paint marks is kept in framed and framedMeaning, which the terminal chart and
// the PNG then share.
int runPalette(const Options& options) {
  if (options.output && options.terminal) {
    complain("palette writes a picture (-o) or draws in the terminal (--terminal), not both");
    return kFailed;
  }
  const std::optional<std::string> output = pictureName(options, "palette.png");
  if (!output) return kFailed;
  Archive archive;
  if (auto status = loadArchive(options, archive)) return *status;
  const std::optional<Palette> palette = requirePalette(archive);
  if (!palette) return kRefused;
  // With --paint, the colours it gives stand framed.
  std::vector<bool> framed;
  std::string framedMeaning;
  // Coverage alone has nothing to apply to, so it is turned down and not silently ignored.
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
    const RecolourPlan plan = planOfChoice(choice, *palette);
    // Without --paint this line is not reached, and the charts get an empty vector where they
    // would otherwise get 256 flags.
    framed.assign(256, false);
    for (int base = 0; base < 256; ++base) {
      if (!paintRecolours(choice.coverage, base)) continue;
      // Marks results and not sources: a covered base of 120 that the two tables turn to 35 and 40
      // frames 35 and 40. Several bases may give the same colour, which simply sets its flag
      // again.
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
  say("%s: %d x %d pixels, the 256 colours of the PLAYPAL of %s\n", output->c_str(), chart.width,
      chart.height, archive.name.c_str());
  // The words state the layout as arithmetic: counted from 0, index kChartColumns is the first
  // cell of row 1, since its remainder is 0 and its quotient 1.
  say("Index N fills the cell at column N %% %d, row N / %d (%d x %d pixels each).\n",
      kChartColumns, kChartColumns, kChartCellWidth, kChartCellHeight);
  say("%s\n", paletteLegend().c_str());
  if (!framedMeaning.empty()) say("Framed: %s\n", framedMeaning.c_str());
  return kSuccess;
}

// Draws the player sprites as one sheet, or a single sprite in the terminal. Sprites are chosen
// first, then leaveAsRun works on the archive, then the output names are checked, and pictures are
// made last, so a refusal comes before the costly part.
int runShow(const Options& options) {
  if (options.inGame || options.frames) return runShowInGame(options);
  const std::optional<std::string> output = pictureName(options, "sprites.png");
  if (!output) return kFailed;
  Archive archive;
  if (auto status = loadArchive(options, archive)) return *status;
  const std::optional<Palette> palette = requirePalette(archive);
  if (!palette) return kRefused;
  std::vector<const PlayerSprite*> chosen;
  // A sprite named by the user wins. Without one, the terminal shows PLAYA1, while a picture file
  // leaves wanted empty, which stands for the whole set.
  const std::optional<std::string> wanted = options.sprite ? options.sprite
                                            : options.terminal
                                                ? std::optional<std::string>("PLAYA1")
                                                : std::nullopt;
  for (const PlayerSprite& sprite : archive.sprites) {
    // chosen holds pointers into archive.sprites, so that vector must not grow or be reordered
    // while they are in use, including by leaveAsRun below.
    if (!wanted || equalsIgnoringCase(sprite.name, *wanted)) chosen.push_back(&sprite);
    // With a name wanted, the first match ends the search, so a name that occurs twice still gives
    // one picture.
    if (wanted && !chosen.empty()) break;
  }
  if (chosen.empty()) {
    complain(wanted ? archive.name + " has no player sprite " + *wanted
                    : archive.name + " has no player sprite that reads as a picture");
    return kRefused;
  }
  // Has to come before spriteImage reads archive.bytes, or the pictures would show the sprites
  // without the run that the options ask for.
  if (auto status = leaveAsRun(options, archive)) return *status;
  const OutputRules rules = outputRules(options, archive.name);
  // The terminal writes no picture, so an existing file under the fallback name is no reason to
  // refuse there.
  if (!options.terminal) {
    if (auto status = refuseKeptFile(rules, *output, OutputKind::Picture)) return *status;
  }
  if (options.terminal && options.positions) {
    complainOfUsage("--positions goes with a picture, not with --terminal");
    return kFailed;
  }
  const std::optional<std::string> positions =
      options.positions ? std::optional<std::string>(resolveUserName(*options.positions))
                        : std::nullopt;
  // The picture's name is passed along with that of the positions file, so the two outputs can be
  // checked against each other before either is written.
  if (positions) {
    if (auto status = refusePositionsFile(rules, *positions, *output)) return *status;
  }
  if (options.terminal) {
    const SpriteImage image = spriteImage(archive.bytes, *chosen.front());
    showColourText(terminalPicture(image, *palette));
    return kSuccess;
  }

  std::vector<SpriteImage> images;
  {
    // The inner block ends the life of progress before the sheet is laid out and before later
    // messages are printed.
    Progress progress("Drawing frame", chosen.size());
    for (const PlayerSprite* sprite : chosen) {
      images.push_back(spriteImage(archive.bytes, *sprite));
      // The picture has already been added, so the count runs from 1 up to chosen.size().
      progress.step(images.size());
    }
  }
  const SheetLayout layout = layoutSheet(images, 8);
  // One side is made a double before multiplying, so a huge layout cannot overflow an integer and
  // slip under the bound. The bound is 64 x 1024 x 1024 = 67,108,864 pixels: a sheet of 8192 x
  // 8192 is exactly that and is drawn, and one more column is refused.
  if (static_cast<double>(layout.width) * layout.height > kMostSheetPixels) {
    complain("the sprites of " + archive.name + " make a sheet of " + std::to_string(layout.width) +
             " x " + std::to_string(layout.height) + " pixels, too large to draw; try --sprite");
    return kRefused;
  }
  if (int status = writePicture(rules, *output, drawSheet(images, layout, *palette), layout.width,
                                layout.height);
      status != kSuccess) {
    return status;
  }
  // The positions are written after the picture. If this step fails, the picture stays on disk and
  // the command still returns the failure.
  if (positions) {
    std::vector<Position> places;
    for (const SheetFrame& frame : layout.frames) {
      places.push_back({frame.name, std::nullopt, frame.x, frame.y, frame.width, frame.height});
    }
    if (int status = writePositionsFile(rules, *positions, places); status != kSuccess) {
      return status;
    }
  }
  say("%s: %d x %d pixels, %s of %s in %s%s%s\n", output->c_str(), layout.width, layout.height,
      countOf(layout.frames.size(), "frame").c_str(), archive.name.c_str(),
      countOf(static_cast<std::size_t>(layout.columns), "column").c_str(),
      leftAsNote(options).c_str(), positions ? ("; their places in " + *positions).c_str() : "");
  return kSuccess;
}

// Writes the player sprites into a patch archive of their own and leaves the source file as it is,
// since leaveAsRun is given the copy in memory. There is no fallback name here, so -o is required.
int runPwad(const Options& options) {
  if (!options.output) {
    complainOfUsage("pwad needs -o FILE.wad, the patch archive to write");
    return kFailed;
  }
  const std::string output = resolveUserName(*options.output);
  Archive archive;
  if (auto status = loadArchive(options, archive)) return *status;
  const OutputRules rules = outputRules(options, archive.name);
  // An output that may not be replaced is refused before the run is worked out and the patch is
  // built.
  if (auto status = refuseKeptFile(rules, output, OutputKind::Other)) return *status;
  if (archive.sprites.empty()) {
    complain(archive.name + " has no player sprite that reads as a picture; nothing written");
    return kRefused;
  }
  if (auto status = leaveAsRun(options, archive)) return *status;
  // The patch is built from archive.bytes after leaveAsRun, so it carries the sprites as the run
  // leaves them.
  if (int status = writeOutput(rules, output, makeSpritePwad(archive.bytes, archive.sprites),
                               OutputKind::Other);
      status != kSuccess) {
    return status;
  }
  say("%s: %s of %s%s\n", output.c_str(), countOf(archive.sprites.size(), "player sprite").c_str(),
      archive.name.c_str(), leftAsNote(options).c_str());
  // The three ways to load the patch differ by engine, so the file's name is repeated in each,
  // ready to be typed.
  say("%s is left as it is. To play with these sprites:\n", archive.name.c_str());
  say("  a port that loads sprites from a PWAD (dsda-doom, PrBoom+, GZDoom): -file %s\n",
      output.c_str());
  say("  chocolate-doom and other vanilla-faithful engines: -merge %s\n", output.c_str());
  say("  the DOS engine: merge them into the archive, %s (on a copy)\n",
      typedCommand("deutex -merge " + output).c_str());
  return kSuccess;
}

// Precondition: there is at least one operand, as the first is taken without a test. The name is
// used as given, without resolveUserName.
int runDemoWad(const Options& options) {
  const std::string& name = options.operands[0];
  // No archive is read for this command, so the output rules get an empty name in its place.
  if (int status = writeOutput(outputRules(options, ""), name, makeDemoWad(), OutputKind::Other);
      status != kSuccess) {
    return status;
  }
  say("%s: a demo archive with %s\n", name.c_str(),
      countOf(demoFrames().size(), "player sprite").c_str());
  return kSuccess;
}

}  // namespace huevox::mapper
