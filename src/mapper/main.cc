// huevox2-map: makes pixel maps for huevox2, checks them against an archive,
// draws the player sprites, and writes a demo archive.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "archive/sprites.h"
#include "command_table.h"
#include "demo_wad.h"
#include "in_game.h"
#include "map_files.h"
#include "pixel_map_check.h"
#include "pixel_map_maker.h"
#include "platform/terminal.h"
#include "png_writer.h"
#include "sprite_sheet.h"

namespace huevox::mapper {
namespace {

// Far beyond any real sheet (Freedoom's is 464 x 406), but a bound on the
// memory that a hostile archive's picture sizes can ask for.
constexpr double kMostSheetPixels = 64.0 * 1024 * 1024;

void complain(const std::string& message) {
  std::fprintf(stderr, "huevox2-map: %s\n", message.c_str());
}

// A line on standard error that counts through long work; only for a
// person watching a terminal, never in a log.
class Progress {
 public:
  Progress(std::string what, std::size_t total)
      : what_(std::move(what)), total_(total), shown_(platform::isTerminal(2)) {}
  ~Progress() {
    if (shown_ && drawn_) std::fputs("\r\x1b[K", stderr);
  }
  void step(std::size_t done) {
    if (!shown_) return;
    std::fprintf(stderr, "\r%s %zu/%zu", what_.c_str(), done, total_);
    std::fflush(stderr);
    drawn_ = true;
  }

 private:
  std::string what_;
  std::size_t total_;
  bool shown_;
  bool drawn_ = false;
};

struct Archive {
  std::string name;
  std::vector<unsigned char> bytes;
  std::vector<PlayerSprite> sprites;
};

// Reads the archive named on the command line, or the one huevox2 would pick.
std::optional<int> loadArchive(const Options& options, Archive& archive) {
  if (!options.operands.empty()) {
    archive.name = resolveUserName(options.operands[0]);
  } else if (auto found = defaultArchiveName()) {
    archive.name = *found;
  } else {
    complain("no doom.wad or doom2.wad in the current directory (name an archive)");
    return kRefused;
  }
  std::string error;
  if (!readWholeFile(archive.name, archive.bytes, error)) {
    complain("cannot read " + archive.name + ": " + error);
    return kFailed;
  }
  archive.sprites = findPlayerSprites(archive.bytes);
  return std::nullopt;
}

int writeOutput(const std::string& name, const std::vector<unsigned char>& bytes, bool replace,
                const char* hint) {
  std::string error;
  const WholeWrite written = writeFileAtomically(name, bytes, replace, error);
  if (written == WholeWrite::NameTaken) {
    complain(name + " exists; " + hint);
    return kRefused;
  }
  if (written == WholeWrite::Failed) {
    complain("cannot write " + name + ": " + error);
    return kFailed;
  }
  return kSuccess;
}

int runMake(const Options& options) {
  Archive archive;
  if (auto status = loadArchive(options, archive)) return *status;
  MadeMap made;
  {
    Progress progress("Mapping sprite", archive.sprites.size());
    made = makePixelMap(archive.bytes, archive.sprites,
                        [&](std::size_t done, std::size_t) { progress.step(done); });
  }
  if (!made.error.empty()) {
    complain(archive.name + ": " + made.error + "; no map written");
    return kRefused;
  }
  const MapSummary& s = made.summary;
  if (s.records == 0) {
    complain(archive.name + ": no player sprite reads as a picture; no map written");
    return kRefused;
  }
  const std::string output = options.output ? *options.output : defaultMapName();
  if (int status = writeOutput(output, made.bytes, options.force,
                               "use --force to replace it (nothing written)");
      status != kSuccess) {
    return status;
  }
  std::printf("%s: PLAYA1 at offset %lld, shift %lld from the reference archive\n",
              archive.name.c_str(), static_cast<long long>(s.anchorOffset),
              static_cast<long long>(s.delta));
  std::printf("Sprites: %zu (%zu sharing the data of an earlier one)\n", s.sprites,
              s.sharedSprites);
  std::printf("Pixels: %llu records written to %s\n", static_cast<unsigned long long>(s.records),
              output.c_str());
  for (const std::string& line : rangeSummaryLines(s)) std::printf("%s\n", line.c_str());
  std::printf("Left out (index 255, which a record cannot hold): %llu\n",
              static_cast<unsigned long long>(s.leftOut));
  return kSuccess;
}

int runCheck(const Options& options) {
  Archive archive;
  if (auto status = loadArchive(options, archive)) return *status;
  const std::string mapName =
      options.operands.size() > 1 ? resolveUserName(options.operands[1]) : defaultMapName();
  std::vector<unsigned char> map;
  std::string error;
  if (!readWholeFile(mapName, map, error)) {
    complain("cannot read " + mapName + ": " + error);
    return kFailed;
  }
  const MapCheck check = checkPixelMap(archive.bytes, archive.sprites, map);
  if (!check.anchorFound) {
    std::printf("%s does not fit %s: the archive has no PLAYA1 lump\n", mapName.c_str(),
                archive.name.c_str());
    return kRefused;
  }
  const auto records = static_cast<unsigned long long>(check.records);
  if (check.bad) {
    std::printf("%s does not fit %s: record %llu targets byte %lld, %s\n", mapName.c_str(),
                archive.name.c_str(), static_cast<unsigned long long>(check.bad->number),
                static_cast<long long>(check.bad->target), check.bad->why.c_str());
    std::printf("Records: %llu naming pixels up to that one; player sprites: %zu\n", records,
                check.sprites);
    return kRefused;
  }
  std::printf("%s fits %s: %llu records on %zu player sprites (shift %lld)\n", mapName.c_str(),
              archive.name.c_str(), records, check.sprites, static_cast<long long>(check.delta));
  if (check.ignored != 0) {
    std::printf("Records with a position of 0 or less, which name no pixel: %llu\n",
                static_cast<unsigned long long>(check.ignored));
  }
  std::printf("Pixels that differ from their base index: %llu\n",
              static_cast<unsigned long long>(check.differing));
  return kSuccess;
}

bool sameNameIgnoringCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto upper = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; };
    if (upper(a[i]) != upper(b[i])) return false;
  }
  return true;
}

int runShowInGame(const Options& options) {
  Archive archive;
  if (auto status = loadArchive(options, archive)) return *status;
  InGameRequest request;
  request.archive = archive.name;
  request.output = options.output ? *options.output : "in-game.png";
  request.replace = options.force;
  request.framesOutput = options.frames;
  return showInGame(request);
}

int runShow(const Options& options) {
  // The engine draws whole frames of its own; the other ways of showing
  // have nothing to add to them.
  const char* clash = options.inGame && options.terminal  ? "--terminal"
                      : options.inGame && options.sprite  ? "--sprite"
                      : !options.inGame && options.frames ? "--frames"
                                                          : nullptr;
  if (clash != nullptr) {
    complain(std::string(options.inGame ? "--in-game takes no " : "only --in-game takes ") + clash +
             "\nTry 'huevox2-map --help' for more information.");
    return kFailed;
  }
  if (options.inGame) return runShowInGame(options);
  Archive archive;
  if (auto status = loadArchive(options, archive)) return *status;
  const auto palette = findPalette(archive.bytes, readDirectory(archive.bytes));
  if (!palette) {
    complain(archive.name + " has no PLAYPAL lump of a whole palette to draw with");
    return kRefused;
  }
  std::vector<const PlayerSprite*> chosen;
  const std::optional<std::string> wanted = options.sprite ? options.sprite
                                            : options.terminal
                                                ? std::optional<std::string>("PLAYA1")
                                                : std::nullopt;
  for (const PlayerSprite& sprite : archive.sprites) {
    if (!wanted || sameNameIgnoringCase(sprite.name, *wanted)) chosen.push_back(&sprite);
    if (wanted && !chosen.empty()) break;
  }
  if (chosen.empty()) {
    complain(wanted ? archive.name + " has no player sprite " + *wanted
                    : archive.name + " has no player sprite that reads as a picture");
    return kRefused;
  }
  if (options.terminal) {
    const SpriteImage image = spriteImage(archive.bytes, *chosen.front());
    std::fputs(terminalPicture(image, *palette).c_str(), stdout);
    return kSuccess;
  }

  std::vector<SpriteImage> images;
  {
    Progress progress("Drawing frame", chosen.size());
    for (const PlayerSprite* sprite : chosen) {
      images.push_back(spriteImage(archive.bytes, *sprite));
      progress.step(images.size());
    }
  }
  const SheetLayout layout = layoutSheet(images, 8);
  if (static_cast<double>(layout.width) * layout.height > kMostSheetPixels) {
    complain("the sprites of " + archive.name + " make a sheet of " + std::to_string(layout.width) +
             " x " + std::to_string(layout.height) + " pixels, too large to draw; try --sprite");
    return kRefused;
  }
  std::vector<unsigned char> png;
  std::string error;
  if (!encodePng(drawSheet(images, layout, *palette), layout.width, layout.height, png, error)) {
    complain("cannot encode the picture: " + error);
    return kFailed;
  }
  const std::string output = options.output ? *options.output : "sprites.png";
  if (int status = writeOutput(output, png, true, ""); status != kSuccess) return status;
  std::printf("%s: %d x %d pixels, %zu frames of %s in %d columns\n", output.c_str(), layout.width,
              layout.height, layout.frames.size(), archive.name.c_str(), layout.columns);
  for (const SheetFrame& frame : layout.frames) {
    std::printf("%-8s x=%d y=%d width=%d height=%d\n", frame.name.c_str(), frame.x, frame.y,
                frame.width, frame.height);
  }
  return kSuccess;
}

int runDemoWad(const Options& options) {
  const std::string& name = options.operands[0];
  if (int status = writeOutput(name, makeDemoWad(), options.force,
                               "use --force to replace it (nothing written)");
      status != kSuccess) {
    return status;
  }
  std::printf("%s: a demo archive with %zu player sprites\n", name.c_str(), demoFrames().size());
  return kSuccess;
}

constexpr OptionRow kOptions[] = {
    {'o', "-o", "--output", "FILE", "where to write", &Options::output},
    {'f', "-f", "--force", nullptr, "replace an existing map (make) or archive (demo-wad)", nullptr,
     &Options::force},
    {'s', "-s", "--sprite", "NAME", "draw only this sprite (show)", &Options::sprite},
    {'t', "-t", "--terminal", nullptr, "draw one frame in the terminal (show)", nullptr,
     &Options::terminal},
    {'g', nullptr, "--in-game", nullptr, "play the marine in dsda-doom and draw its frames (show)",
     nullptr, &Options::inGame},
    {'F', nullptr, "--frames", "FILE",
     "also keep every frame, raw RGB24 640 x 480 (show --in-game)", &Options::frames},
    {'h', "-h", "--help", nullptr, "show this help and exit"},
    {'V', nullptr, "--version", nullptr, "show the version and exit"},
};

constexpr CommandRow kCommands[] = {
    {"make", "of", 0, 1, "", "[ARCHIVE] [-o FILE] [--force]",
     "write the pixel map of ARCHIVE to FILE (play.dat)\n", runMake},
    {"check", "", 0, 2, "", "[ARCHIVE] [MAP]",
     "tell whether MAP (play.dat) fits ARCHIVE, as huevox2 checks it\n", runCheck},
    {"show", "ostgFf", 0, 1, "",
     "[ARCHIVE] [-o FILE.png] [--sprite NAME] [--terminal]\n"
     "  show --in-game [ARCHIVE] [-o FILE.png] [--frames FILE] [--force]",
     "draw the player sprites as a PNG sheet (sprites.png), or one frame\n"
     "(PLAYA1) in the terminal; with --in-game, the marine as dsda-doom\n"
     "draws it, turning, walking and firing (in-game.png)\n",
     runShow},
    {"demo-wad", "f", 1, 1, "the name of the archive to write", "FILE [--force]",
     "write a small archive of our own with a figure in a green suit\n", runDemoWad},
};

constexpr Tables kTables = {
    kCommands,
    kOptions,
    "Makes pixel maps (play.dat) for huevox2, checks them and draws the player sprites.\n",
    "\n"
    "ARCHIVE is the one huevox2 would patch when left out: doom.wad, else\n"
    "doom2.wad, in the current directory, in any letter case.\n",
};

int run(int argc, char** argv) {
  Parsed parsed =
      parseArguments(std::vector<std::string>(argv + 1, argv + argc), kTables, HUEVOX2_VERSION);
  std::fputs(parsed.out.c_str(), stdout);
  std::fputs(parsed.error.c_str(), stderr);
  if (parsed.status) return *parsed.status;
  return parsed.command->run(parsed.options);
}

}  // namespace
}  // namespace huevox::mapper

int main(int argc, char** argv) {
  try {
    const int status = huevox::mapper::run(argc, argv);
    if (std::fflush(stdout) != 0) {
      huevox::mapper::complain(std::string("cannot write the output: ") + std::strerror(errno));
      return huevox::mapper::kFailed;
    }
    return status;
  } catch (const std::exception& failure) {
    huevox::mapper::complain(failure.what());
    return huevox::mapper::kFailed;
  }
}
