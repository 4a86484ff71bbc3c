/*
 * Does to an archive in memory what a huevox2 run would do: readRunWords turns the run's words
 * into settings, and recolourAsRun checks a map, then recolours the archive bytes in place. Both
 * do their parsing or checking inside endOfRun and turn an end it reports into text in `refusal`.
 * The archive is written only after the checks have passed.
 */
#include "mapper/paint/as_run.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>

#include "archive/anchor.h"
#include "mapper/paint/run_ends.h"
#include "recolour/pass.h"
#include "recolour/pixel_map.h"
#include "services/console.h"
#include "services/run_end.h"
#include "services/text.h"
#include "settings/command_line.h"

namespace huevox::mapper {

std::optional<RunSettings> readRunWords(std::string_view words, std::string& refusal) {
  const std::string tail = commandTailOf(words);
  if (tail.empty()) {
    refusal = "no words to read: huevox2 without them asks its questions instead";
    return std::nullopt;
  }
  RunSettings settings;
  // The parse may end with `settings` partly filled, so they are returned only if no end came
  // back.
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
                   const std::vector<PlayerSprite>& sprites, std::span<unsigned char> archive,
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
  // Rounds up to whole records: 12 bytes become (12 + 4) / 5 * 5 = 15, 10 stay 10 and an empty map
  // stays empty.
  records.resize((records.size() + kRecordSize - 1) / kRecordSize * kRecordSize, 0);
  const std::size_t count = records.size() / kRecordSize;
  const SpritePixelSet pixels(sprites);
  // subspan must not start past the end, so the start is held to the archive's size.
  const auto first = static_cast<std::size_t>(
      std::min<std::int64_t>(pixels.first(), static_cast<std::int64_t>(archive.size())));
  const std::span<unsigned char> spanned = archive.subspan(first);
  StoredBytes original(spanned.begin(),
                       spanned.begin() + static_cast<std::ptrdiff_t>(std::min<std::uint64_t>(
                                             pixels.bits().span, spanned.size())));

  WriteCheck checked;
  // The whole map goes out as one block on the first call; later calls give a count of 0, so no
  // record is handed out twice.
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

  // `spanned` begins where the copy in `original` began, so both count bytes from `first`. Each
  // refusal above returns before this line and leaves the archive as it was.
  applyStored(checked.stored, spanned);
  return true;
}

}  // namespace huevox::mapper
