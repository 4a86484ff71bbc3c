#include "mapper/paint/as_run.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <span>
#include <utility>

#include "mapper/games/map_files.h"
#include "mapper/maps/pixel_map_maker.h"
#include "mapper/paint/paint.h"
#include "mapper/paint/paint_look.h"
#include "mapper/paint/run_ends.h"
#include "mapper/paint/run_reading.h"
#include "platform/files.h"
#include "platform/game_places.h"
#include "recolour/pass.h"
#include "recolour/pixel_map.h"
#include "services/console.h"
#include "services/numbered_files.h"
#include "services/run_end.h"
#include "services/text.h"
#include "services/whole_files.h"
#include "settings/command_line.h"

namespace huevox::mapper {

std::optional<RunSettings> readRunWords(std::string_view words, std::string& refusal) {
  const std::string tail = commandTailOf(words);
  if (tail.empty()) {
    refusal = "no words to read: huevox2 without them asks its questions instead";
    return std::nullopt;
  }
  RunSettings settings;
  if (const auto end = endOfRun([&] { parseCommandLine(tail, settings); })) {
    if (end->code == 0) {
      refusal = quotedWord(words) + " asks huevox2 for its help screen, not for colours";
    } else {
      refusal = quotedWord(words) + ": " + messageText(end->code) +
                " (huevox2 stops with this report before it writes)";
    }
    return std::nullopt;
  }
  return settings;
}

bool recolourAsRun(const RecolourPlan& plan, std::span<const unsigned char> map,
                   const std::vector<PlayerSprite>& sprites, std::vector<unsigned char>& archive,
                   std::string& refusal) {
  const auto anchor = findAnchorOffset(readDirectory(archive));
  if (!anchor) {
    refusal = "the archive has no PLAYA1 lump, so huevox2 would not run on it";
    return false;
  }
  const std::int64_t delta = anchorDelta(*anchor);
  // The records as the pass reads them: a map whose length is no multiple
  // of the record ends in one record of the bytes left, the rest zero.
  std::vector<unsigned char> records(map.begin(), map.end());
  records.resize((records.size() + kRecordSize - 1) / kRecordSize * kRecordSize, 0);
  const std::size_t count = records.size() / kRecordSize;
  const SpritePixelSet pixels(sprites);
  const auto first = static_cast<std::size_t>(
      std::min<std::int64_t>(pixels.first(), static_cast<std::int64_t>(archive.size())));
  const std::span<unsigned char> spanned = std::span(archive).subspan(first);
  StoredBytes original(spanned.begin(),
                       spanned.begin() + static_cast<std::ptrdiff_t>(std::min<std::uint64_t>(
                                             pixels.bits().span, spanned.size())));

  WriteCheck checked;
  bool handedOut = false;
  if (const auto end = endOfRun([&] {
        checked = checkBeforeWriting(plan, delta, pixels, std::move(original), [&] {
          const PixelMapStream::Block block{records.data(), handedOut ? 0 : count};
          handedOut = true;
          return block;
        });
      })) {
    refusal = messageText(end->code) + " (huevox2 stops with this report before it writes)";
    return false;
  }
  if (checked.misfit) {
    refusal = "the map does not fit this archive: record " +
              std::to_string(checked.misfit->record) + " targets byte " +
              std::to_string(checked.misfit->target) +
              ", which is not a player sprite pixel (huevox2 would change nothing)";
    return false;
  }

  applyStored(checked.stored, spanned);
  return true;
}

std::string leftAsNote(const Options& options) {
  if (options.as) {
    return ", as " + platform::typedCommand("huevox2 " + *options.as) + " would leave them";
  }
  if (options.paint) {
    return ", as " + platform::typedCommand("huevox2-map paint " + *options.paint) +
           " would leave them";
  }
  return "";
}

namespace {

// The map that --as and --paint read where there is one.
std::string mapNameOf(const Options& options) {
  return options.map ? platform::resolveFileName(*options.map) : defaultMapName();
}

// The plan of --as or --paint; an exit status when there is none (said why).
std::optional<int> chosenPlan(const Options& options, const Archive& archive, RecolourPlan& plan) {
  if (options.as) {
    const RunReading reading = readRun(*options.as);
    say("%s\n", visibleName(readingLine(*options.as, reading)).c_str());
    for (const std::string& warning : reading.warnings) complain("warning: " + warning);
    std::string refusal;
    const std::optional<RunSettings> settings = readRunWords(*options.as, refusal);
    if (!settings) {
      complain(refusal + "; nothing drawn or written");
      return kRefused;
    }
    plan = planFromSettings(*settings);
    return std::nullopt;
  }
  const auto palette = findPalette(archive.bytes, readDirectory(archive.bytes));
  if (!palette) {
    complain(archive.name + " has no PLAYPAL lump of a whole palette to match colours in");
    return kRefused;
  }
  PaintChoice choice;
  std::string error;
  if (!readPaintChoice(wordsOf(*options.paint), options.coverage, *palette, choice, error)) {
    complain(error + "; nothing drawn or written");
    return kFailed;
  }
  for (const std::string& warning :
       paintWarnings(choice, *palette,
                     paintPixelCounts(mapNameOf(options), archive.bytes, archive.sprites))) {
    complain("warning: " + warning);
  }
  plan = planOfChoice(choice, *palette);
  return std::nullopt;
}

}  // namespace

std::optional<int> leaveAsRun(const Options& options, Archive& archive) {
  if (options.as && options.paint) {
    complain("--as and --paint are two ways of choosing colours; give one of them");
    return kFailed;
  }
  if (options.coverage && !options.paint) {
    complain(
        "--coverage says what --paint recolours, and no --paint is given; nothing drawn or "
        "written");
    return kFailed;
  }
  if (!options.as && !options.paint) {
    if (!options.map) return std::nullopt;
    complain(
        "--map names the map for --as or --paint, and neither is given; nothing drawn or "
        "written");
    return kFailed;
  }
  RecolourPlan plan;
  if (auto status = chosenPlan(options, archive, plan)) return *status;
  std::string refusal;
  std::vector<unsigned char> map;
  std::string mapName;
  if (options.map || isHere(defaultMapName())) {
    mapName = mapNameOf(options);
    if (!readInput(mapName, map)) {
      return kFailed;
    }
  } else {
    MadeMap made = makePixelMap(archive.bytes, archive.sprites);
    if (!made.error.empty()) {
      complain(archive.name + ": " + made.error + "; nothing drawn or written");
      return kRefused;
    }
    map = std::move(made.bytes);
    mapName = "the map that make would write for " + archive.name;
  }
  if (!recolourAsRun(plan, map, archive.sprites, archive.bytes, refusal)) {
    complain(mapName + " on " + archive.name + ": " + refusal + "; nothing drawn or written");
    return kRefused;
  }
  return std::nullopt;
}

}  // namespace huevox::mapper
