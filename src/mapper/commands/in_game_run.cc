// The engine's run for show --in-game. Every path of ours reaches the engine
// as an argument or an environment value, never through a shell (the
// capture's commands are fixed strings of engine/in_game.cc that name files
// relative to the engine's working directory, our scratch folder).
#include "mapper/commands/in_game_run.h"

#include <utility>

#include "mapper/engine/in_game.h"
#include "mapper/engine/in_game_level.h"
#include "mapper/engine/sprite_pwad.h"
#include "mapper/pictures/png_writer.h"
#include "mapper/shared/input_files.h"
#include "mapper/shared/messages.h"
#include "mapper/shared/output_files.h"
#include "platform/game_places.h"
#include "platform/processes.h"
#include "platform/standard_streams.h"
#include "services/programs.h"
#include "services/whole_files.h"

namespace huevox::mapper {
namespace {

// The last lines of the engine's output, for a report of its failure.
std::string tailOf(const std::vector<unsigned char>& log, int lines) {
  std::string text(log.begin(), log.end());
  if (!text.empty() && text.back() != '\n') text += '\n';
  std::size_t start = text.size() - (text.empty() ? 0 : 1);
  for (int seen = 0; seen < lines && start != std::string::npos && start > 0; ++seen) {
    start = text.rfind('\n', start - 1);
  }
  return start == std::string::npos ? text : text.substr(start + 1);
}

constexpr const char* kFramesName = "frames.rgb";
constexpr const char* kConfigName = "huevox2.cfg";
constexpr const char* kDemoName = "marine.lmp";
constexpr const char* kSpritesName = "sprites.wad";
constexpr const char* kMarkerName = "marker.wad";
constexpr const char* kLevelName = "room.wad";
constexpr const char* kLogName = "engine.log";
constexpr const char* kMuxName = "frames.mkv";  // never written: the mux command is "true"

// What showInGame needs of the archive before the engine runs: the level to
// play and the archive's full name for the engine.
struct Prepared {
  InGameLevel level;
  std::string archivePath;
  std::vector<unsigned char> room;    // the PWAD of the level played
  std::vector<unsigned char> marker;  // the sprites in the marker's colour
};

// The refusals that need no engine, so they read the same anywhere; the
// writes at the end refuse again should a file appear meanwhile.
std::optional<int> prepare(const InGameRequest& request, const OutputRules& rules,
                           Prepared& prepared) {
  std::vector<unsigned char> archive;
  std::string error;
  if (!readArchiveInput(request.archive, archive)) {
    return kFailed;
  }
  const std::vector<WadLump> lumps = readDirectory(archive);
  const auto level = inGameLevelOf(lumps);
  if (!level) {
    complain(request.archive + " has neither MAP01 nor E1M1, where the marine is shown");
    return kRefused;
  }
  prepared.level = *level;
  prepared.room = makePwad(roomLevelLumps(level->level, roomLooksOf(archive, lumps)));
  prepared.marker = markerSpritePwad(
      request.spritesWad.empty() ? std::span<const unsigned char>(archive) : request.spritesWad,
      findPalette(archive, lumps));
  const auto archivePath = platform::absolutePath(request.archive, error);
  if (!archivePath) {
    complain("cannot find the full name of " + request.archive + ": " + error);
    return kFailed;
  }
  prepared.archivePath = *archivePath;
  if (request.positionsOutput) {
    if (auto status = refusePositionsFile(rules, *request.positionsOutput, request.output)) {
      return status;
    }
  }
  if (auto status = refuseOutput(rules, request.output, OutputKind::Picture)) return status;
  if (request.framesOutput) return refuseOutput(rules, *request.framesOutput, OutputKind::Other);
  return std::nullopt;
}

// The engine's configuration, the demo, the level and the sprites to
// load, in the scratch folder.
std::optional<int> writeScratchFiles(const ScratchFolder& scratch, const Prepared& prepared,
                                     const std::vector<unsigned char>& spritesWad) {
  const std::string config = inGameConfig(kFramesName);
  const std::vector<unsigned char> demo = makeInGameDemo(prepared.level);
  std::string error;
  for (const auto& [name, bytes] :
       {std::pair<const char*, std::vector<unsigned char>>{
            kConfigName, std::vector<unsigned char>(config.begin(), config.end())},
        {kDemoName, demo},
        {kLevelName, prepared.room},
        {kMarkerName, prepared.marker},
        {kSpritesName, spritesWad}}) {
    if (bytes.empty()) continue;
    if (writeFileAtomically(scratch.file(name), bytes, false, error) != WholeWrite::Written) {
      complain("cannot write " + scratch.file(name) + ": " + error);
      return kFailed;
    }
  }
  return std::nullopt;
}

// The engine's run with `sprites` (a PWAD in the scratch folder, or none:
// the archive's own) and the room over the archive.
platform::ProgramRun engineRun(const std::string& engine, const std::string& archivePath,
                               const ScratchFolder& scratch, const char* sprites) {
  platform::ProgramRun run;
  run.program = engine;
  run.arguments = {"-config", kConfigName, "-iwad", archivePath, "-file"};
  if (sprites != nullptr) run.arguments.push_back(sprites);
  run.arguments.insert(run.arguments.end(), {kLevelName, "-timedemo", kDemoName, "-nosound",
                                             "-nomusic", "-noautoload", "-viddump", kMuxName});
  // Nothing of ours but the search path for the shell that runs the capture
  // commands: no wad directories, no display, no sound server.
  run.environment = {"PATH=" + platform::searchPathValue(platform::searchDirectories()),
                     "HOME=" + scratch.path(), "SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy"};
  run.workingDirectory = scratch.path();
  run.outputFile = scratch.file(kLogName);
  return run;
}

// Runs the engine and reads the frames its capture wrote, every one of
// them; an interrupt, a terminate or a hang-up ends the work quietly where
// it is (the caller ends the program by it once the folder is gone).
std::optional<int> playDemo(const InGameRequest& request, const platform::ProgramRun& run,
                            const ScratchFolder& scratch, std::vector<unsigned char>& frames) {
  if (platform::heldSignalCame()) return kFailed;
  std::string failure, error;
  const bool ran = runProgramToSuccess(run, failure);
  std::vector<unsigned char> log;
  readWholeFile(run.outputFile, log, error);
  if (platform::heldSignalCame()) return kFailed;
  if (!ran || !readWholeFile(scratch.file(kFramesName), frames, error)) {
    complain(request.engine + (ran ? " wrote no frames (" + error + ")" : " " + failure) +
             "; nothing drawn");
    if (!log.empty())
      platform::writeStandardText(platform::StandardStream::Error, visibleText(tailOf(log, 5)));
    return kFailed;
  }
  const int tics = inGameDemoTics();
  if (frames.size() != kFrameBytes * static_cast<std::size_t>(tics)) {
    complain(request.engine + " wrote " + std::to_string(frames.size()) + " bytes of frames, not " +
             std::to_string(tics) + " frames of " + std::to_string(kFrameWidth) + " x " +
             std::to_string(kFrameHeight) + "; nothing drawn");
    return kFailed;
  }
  return std::nullopt;
}

// The sheet of the shown frames, and the frames and their places when
// asked for; then what was written.
int writeSheet(const InGameRequest& request, const OutputRules& rules, const InGameLevel& level,
               const std::vector<unsigned char>& frames) {
  const ContactSheet sheet = drawContactSheet(frames, inGameShownFrames());
  std::vector<unsigned char> png;
  std::string error;
  if (!encodePng(sheet.rgba, sheet.width, sheet.height, png, error)) {
    complain("cannot encode the picture: " + error);
    return kFailed;
  }
  if (platform::heldSignalCame()) return kFailed;  // nothing written after one
  std::vector<Position> places;
  for (const ContactSheet::Cell& cell : sheet.cells) {
    places.push_back({cell.label, cell.frame, cell.x, cell.y, kCropWidth, kCropHeight});
  }
  int status = kSuccess;
  if (request.framesOutput)
    status = writeOutput(rules, *request.framesOutput, frames, OutputKind::Other);
  if (status == kSuccess) status = writeOutput(rules, request.output, png, OutputKind::Picture);
  if (status == kSuccess && request.positionsOutput) {
    status = writePositionsFile(rules, *request.positionsOutput, places);
  }
  if (status != kSuccess) return status;
  // The note of the run last: it may end in a command to type.
  say("%s: %d x %d pixels, %zu frames of %s, played in a room of its own over %s by %s in %d "
      "columns%s%s\n",
      visibleName(request.output).c_str(), sheet.width, sheet.height, sheet.cells.size(),
      visibleName(request.archive).c_str(), level.level.c_str(),
      visibleName(request.engine).c_str(), sheet.columns,
      request.positionsOutput
          ? ("; their places in " + visibleName(*request.positionsOutput)).c_str()
          : "",
      visibleName(request.spritesNote).c_str());
  if (request.framesOutput) {
    say("%s: %d frames, raw RGB24 %d x %d\n", visibleName(*request.framesOutput).c_str(),
        inGameDemoTics(), kFrameWidth, kFrameHeight);
  }
  return kSuccess;
}

}  // namespace

int showInGame(const InGameRequest& request) {
  const OutputRules rules{request.archive, request.map, request.replace, true, "nothing drawn"};
  Prepared prepared;
  if (auto status = prepare(request, rules, prepared)) return *status;
  const auto engine = findProgram(request.engine, request.engineAlsoIn);
  if (!engine) {
    complain("--in-game needs the engine " + request.engine + ", which is not installed (" +
             platform::systemWords().engineSource + "); nothing drawn");
    return kRefused;
  }
  ScratchFolder scratch;
  std::string error;
  if (!scratch.create("huevox2-map-", error)) {
    complain(error);
    return kFailed;
  }
  if (auto status = writeScratchFiles(scratch, prepared, request.spritesWad)) return *status;
  // The marker's play first, so that the engine's last -file is the one
  // asked for.
  std::vector<unsigned char> marked, frames;
  for (const auto& [sprites, into] :
       {std::pair{kMarkerName, &marked},
        std::pair{request.spritesWad.empty() ? nullptr : kSpritesName, &frames}}) {
    const platform::ProgramRun run = engineRun(*engine, prepared.archivePath, scratch, sprites);
    if (auto status = playDemo(request, run, scratch, *into)) return *status;
  }
  if (const auto missing = marineMissing(frames, marked, inGameShownFrames())) {
    complain(request.engine + "'s frames do not show the marine (" + *missing + "); nothing drawn");
    return kRefused;
  }
  return writeSheet(request, rules, prepared.level, frames);
}

}  // namespace huevox::mapper
