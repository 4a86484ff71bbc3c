// The recolouring pass.
//
// It runs in two sweeps over the map. The first writes nothing: it meets
// every failure that writing would meet, in the same order and with the same
// message, and it refuses a map whose records do not all land on player
// sprite pixels of this archive (a map made for another edition would
// otherwise write into other lumps or the directory). The second writes,
// through a shared mapping of the archive, so each byte is in the file the
// moment it is stored; the bytes are made durable before "Done!".
#include "recolour/pass.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <optional>
#include <string>

#include "archive/sprites.h"
#include "recolour/pixel_map.h"
#include "services/console.h"
#include "services/files.h"
#include "services/numbers.h"
#include "services/run_end.h"

namespace huevox {
namespace {

constexpr int kArchiveNumber = 1;
constexpr int kPassesPerDot = 1025;

// The first record from `i` on in a block that is not plainly a pixel of a
// player sprite (or `count`): a record with a positive position whose colour
// is stored as 0 or whose target lies outside the set. Records that name no
// pixel pass.
std::size_t firstSuspect(const unsigned char* bytes, std::size_t i, std::size_t count,
                         std::int64_t delta, const SpritePixelSet& pixels) {
  const SpritePixelSet::Bits bits = pixels.bits();
  const std::int64_t shift = delta - 1 - pixels.first();
  // 1 for a record that passes, 0 for one that needs a closer look.
  const auto plain = [&](std::size_t at) -> unsigned {
    const PixelMapRecord record = decodeRecord(bytes + at * kRecordSize);
    return record.position <= 0 || (record.storedColor != 0 &&
                                    bits.has(static_cast<std::uint64_t>(record.position + shift)));
  };
  // Four records at a time with one branch; the record itself is found below.
  while (i + 4 <= count && (plain(i) & plain(i + 1) & plain(i + 2) & plain(i + 3)) != 0) i += 4;
  for (; i < count; ++i) {
    if (plain(i) == 0) return i;
  }
  return count;
}

// A scan of one block for the next record that needs a closer look, run
// under the bus-error guard; the record is copied out for that look.
struct BlockScan {
  const unsigned char* bytes = nullptr;
  std::size_t from = 0;
  std::size_t count = 0;
  bool anyPixel = false;  // stop at every record that names a pixel
  std::int64_t delta = 0;
  const SpritePixelSet* pixels = nullptr;
  std::size_t found = 0;  // `count` when none
  unsigned char record[kRecordSize] = {};
};

void scanBlock(void* context) {
  auto& scan = *static_cast<BlockScan*>(context);
  std::size_t i = scan.from;
  if (scan.anyPixel) {
    while (i < scan.count && decodeRecord(scan.bytes + i * kRecordSize).position <= 0) ++i;
  } else {
    i = firstSuspect(scan.bytes, i, scan.count, scan.delta, *scan.pixels);
  }
  scan.found = i;
  if (i < scan.count) std::memcpy(scan.record, scan.bytes + i * kRecordSize, kRecordSize);
}

struct WriteSweep {
  // Set up before the sweep.
  const RecolourPlan* plan = nullptr;
  std::int64_t delta = 0;
  // The archive's bytes from pixels->first() on, mapped.
  unsigned char* sprites = nullptr;
  const SpritePixelSet* pixels = nullptr;
  bool changedUnderUs = false;  // a record that the check did not see
  // State across blocks.
  CamouflageTurns turns;
  int readsSinceDot = 0;
  // The block at hand, and the dots it earned.
  const unsigned char* bytes = nullptr;
  std::size_t count = 0;
  std::size_t dots = 0;
};

// Stores one block's bytes into the mapped archive; touches nothing but the
// mapping, so that a bus error can abandon it safely.
void writeBlock(void* context) {
  auto& sweep = *static_cast<WriteSweep*>(context);
  // The stores go through an unsigned char pointer, which may alias
  // anything; locals keep the loop's state out of memory.
  unsigned char* const sprites = sweep.sprites;
  const SpritePixelSet::Bits bits = sweep.pixels->bits();
  const std::array<std::array<unsigned char, 256>, 2> planned = sweep.plan->bytes;
  const std::int64_t shift = sweep.delta - 1 - sweep.pixels->first();
  const unsigned char* const bytes = sweep.bytes;
  const std::size_t count = sweep.count;
  CamouflageTurns turns = sweep.turns;

  // Every pass of the loop counts towards the dots, pixel or not.
  const std::size_t passes = static_cast<std::size_t>(sweep.readsSinceDot) + count;
  sweep.dots = passes / kPassesPerDot;
  sweep.readsSinceDot = static_cast<int>(passes % kPassesPerDot);

  for (std::size_t i = 0; i < count; ++i) {
    const PixelMapRecord record = decodeRecord(bytes + i * kRecordSize);
    if (record.position <= 0) continue;
    const auto bit = static_cast<std::uint64_t>(record.position + shift);
    if (record.storedColor == 0 || !bits.has(bit)) {
      // Only if the map changed since the check: stop before a wrong write.
      sweep.changedUnderUs = true;
      return;
    }
    sprites[bit] = planned[static_cast<std::size_t>(turns.take())][record.storedColor - 1u];
  }
  sweep.turns = turns;
}

void reportMisfit(const MapMisfit& misfit, ArchiveKind archive) {
  printLine("");
  printLine(std::string(kPixelMapName) + " does not fit " + archiveDisplayName(archive) + ":");
  printLine("record " + std::to_string(misfit.record) + " targets byte " +
            std::to_string(misfit.target) + ", which is not a player sprite pixel.");
  printLine("Huevox cannot change the colors in this file.");
  printLine("");
  endRun(ExitStatus::NotPatched);
}

}  // namespace

// The first sweep: it writes nothing.
WriteCheck checkBeforeWriting(const RecolourPlan& plan, std::int64_t delta,
                              const SpritePixelSet& pixels,
                              const std::function<PixelMapStream::Block()>& nextBlock) {
  WriteCheck result;
  std::uint64_t recordNumber = 0;
  // Pixel records met so far, up to the number of turns: a turn's colour
  // can fail only at the first record that takes the turn.
  constexpr std::uint64_t kTurns = std::tuple_size_v<decltype(plan.failure)>;
  std::uint64_t pixelRecords = 0;
  CamouflageTurns turns;
  BlockScan scan;
  scan.delta = delta;
  scan.pixels = &pixels;
  for (auto block = nextBlock(); block.count != 0; block = nextBlock()) {
    scan.bytes = block.bytes;
    scan.count = block.count;
    for (scan.from = 0; scan.from < block.count; scan.from = scan.found + 1) {
      scan.anyPixel = pixelRecords < kTurns;
      runGuarded(scanBlock, &scan);
      if (scan.found == block.count) break;
      const PixelMapRecord record = decodeRecord(scan.record);
      const std::int64_t target = record.position + delta;
      // The tests in the order the writing would meet them.
      if (target < std::numeric_limits<std::int32_t>::min() ||
          target > std::numeric_limits<std::int32_t>::max()) {
        fatalError(errors::kOverflow);
      }
      if (record.storedColor == 0) charFromCode(-1);
      if (pixelRecords < kTurns) {
        if (const ErrorCode failure = plan.failure[static_cast<std::size_t>(turns.take())]) {
          fatalError(failure);
        }
        ++pixelRecords;
      }
      if (target < 1) fatalError(errors::kBadRecordNumber);
      if (!pixels.contains(target - 1)) {
        result.misfit = MapMisfit{recordNumber + scan.found + 1, target};
        return result;
      }
    }
    recordNumber += block.count;
  }
  return result;
}

void applyPixelMap(const RunSettings& settings, const SpriteAnchor& anchor) {
  const RecolourPlan plan = planFromSettings(settings);
  printInline("WORKING...");
  openForReading(kPixelMapNumber, kPixelMapName);
  openForWriting(kArchiveNumber, archiveFileName(anchor.archive));
  const auto delta = static_cast<std::int64_t>(anchor.delta);

  const std::int64_t size = fileSize(kArchiveNumber);
  auto sprites = findPlayerSprites(
      size, [](std::int64_t offset, std::size_t count, std::vector<unsigned char>& bytes) {
        bytes.resize(count);
        // A refused read is a failure of the file, not a lump that is no
        // picture: it ends the run rather than turn into "does not fit".
        return readDirect(kArchiveNumber, offset, bytes.data(), count) == count;
      });
  const SpritePixelSet pixels(sprites);

  PixelMapStream checkStream(kPixelMapNumber);
  const WriteCheck checked =
      checkBeforeWriting(plan, delta, pixels, [&] { return checkStream.nextBlock(); });
  if (checked.misfit) {
    closeFile(kArchiveNumber);
    closeFile(kPixelMapNumber);
    reportMisfit(*checked.misfit, anchor.archive);
  }

  // Every record fits and converts: write.
  WriteSweep sweep;
  sweep.delta = delta;
  sweep.pixels = &pixels;
  sweep.plan = &plan;

  // Only the pages that hold sprite pixels are mapped, and later synced:
  // every byte a record may write lies in the set's span, inside the file.
  const std::uint64_t span = pixels.bits().span;
  const std::int64_t first = std::min(pixels.first(), size);
  FileView view;
  mapForWriting(kArchiveNumber, first,
                static_cast<std::size_t>(
                    std::min<std::uint64_t>(span, static_cast<std::uint64_t>(size - first))),
                view);
  sweep.sprites = view.data();
  PixelMapStream stream(kPixelMapNumber);
  for (auto block = stream.nextBlock(); block.count != 0; block = stream.nextBlock()) {
    sweep.bytes = block.bytes;
    sweep.count = block.count;
    sweep.dots = 0;
    runGuarded(writeBlock, &sweep);
    if (sweep.changedUnderUs) fatalError(errors::kPathFileAccessError);
    printInlineRepeated(".", sweep.dots);
  }
  syncView(view);
  closeView(view);
  syncFile(kArchiveNumber);
  closeFile(kArchiveNumber);
  closeFile(kPixelMapNumber);
  printLine("");
  printLine("");
  printLine("Done!");
  printLine("");
  printLine("");
}

}  // namespace huevox
