// The recolouring pass.
//
// It walks the map once. The walk meets every failure that writing would
// meet, in the same order and with the same message, and it refuses a map
// whose records do not all land on player sprite pixels of this archive (a
// map made for another edition would otherwise write into other lumps or
// the directory). On the way it stores each record's byte into a copy of
// the file's bytes over the sprites' span; only when the whole map has
// passed do the chunks that changed go into the archive, through a shared
// mapping of the sprites' pages, and they are made durable before "Done!".
#include "recolour/pass.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "archive/sprites.h"
#include "recolour/pixel_map.h"
#include "services/console.h"
#include "services/numbered_files.h"
#include "services/numbers.h"
#include "services/run_end.h"

namespace huevox {
namespace {

constexpr int kArchiveNumber = 1;
constexpr int kPassesPerDot = 1025;

// A scan of one block, run under the bus-error guard: it stores the bytes
// of the records that plainly are pixels of a player sprite and stops at
// the next record that needs a closer look, which it copies out for that
// look.
struct BlockScan {
  const unsigned char* bytes = nullptr;
  std::size_t from = 0;
  std::size_t count = 0;
  bool anyPixel = false;  // stop at every record that names a pixel
  std::int64_t delta = 0;
  const SpritePixelSet* pixels = nullptr;
  const RecolourPlan* plan = nullptr;
  unsigned char* stored = nullptr;  // StoredBytes, from pixels->first() on
  int turn = 0;                     // of the next record that names a pixel
  std::size_t found = 0;            // `count` when none
  unsigned char record[kRecordSize] = {};
};

// Stores the records from `i` on up to the first one that is not plainly a
// pixel of a player sprite (a record with a positive position whose colour
// is stored as 0 or whose target lies outside the set), and returns where
// it stopped (`count` when none). Records that name no pixel pass and take
// no turn.
std::size_t storeUntilSuspect(BlockScan& scan, std::size_t i) {
  // Locals keep the loop's state in registers.
  const SpritePixelSet::Bits bits = scan.pixels->bits();
  const std::int64_t shift = scan.delta - 1 - scan.pixels->first();
  const std::array<std::array<unsigned char, 256>, 2> planned = scan.plan->bytes;
  unsigned char* const stored = scan.stored;
  const unsigned char* const bytes = scan.bytes;
  const std::size_t count = scan.count;
  unsigned turn = static_cast<unsigned>(scan.turn);
  // 1 for a record that passes, 0 for one that needs a closer look.
  const auto plain = [&](std::size_t at) -> unsigned {
    const PixelMapRecord record = decodeRecord(bytes + at * kRecordSize);
    return record.position <= 0 || (record.storedColor != 0 &&
                                    bits.has(static_cast<std::uint64_t>(record.position + shift)));
  };
  const auto store = [&](std::size_t at) {
    const PixelMapRecord record = decodeRecord(bytes + at * kRecordSize);
    if (record.position <= 0) return;
    stored[record.position + shift] = planned[turn][record.storedColor - 1u];
    turn ^= 1u;
  };
  // Four records at a time with one branch; the record itself is found below.
  while (i + 4 <= count && (plain(i) & plain(i + 1) & plain(i + 2) & plain(i + 3)) != 0) {
    store(i);
    store(i + 1);
    store(i + 2);
    store(i + 3);
    i += 4;
  }
  for (; i < count && plain(i) != 0; ++i) store(i);
  scan.turn = static_cast<int>(turn);
  return i;
}

void scanBlock(void* context) {
  auto& scan = *static_cast<BlockScan*>(context);
  std::size_t i = scan.from;
  if (scan.anyPixel) {
    while (i < scan.count && decodeRecord(scan.bytes + i * kRecordSize).position <= 0) ++i;
  } else {
    i = storeUntilSuspect(scan, i);
  }
  scan.found = i;
  if (i < scan.count) std::memcpy(scan.record, scan.bytes + i * kRecordSize, kRecordSize);
}

// The stores of a walk put into the mapped archive; touches nothing but
// the mapping and the stores, so that a bus error can abandon it safely.
struct WriteBack {
  const StoredBytes* stored = nullptr;
  unsigned char* archive = nullptr;
  std::size_t size = 0;
};

void writeBack(void* context) {
  const auto& back = *static_cast<const WriteBack*>(context);
  applyStored(*back.stored, {back.archive, back.size});
}

// The refusal of a map that does not fit. Without a misfit the archive no
// longer gives the shift that the probe found: the map does not fit it at
// that shift, though no one record is to blame, so none is named.
[[noreturn]] void reportMisfit(const std::optional<MapMisfit>& misfit, ArchiveKind archive) {
  closeFile(kArchiveNumber);
  closeFile(kPixelMapNumber);
  printLine("");
  printLine(std::string(kPixelMapName) + " does not fit " + archiveDisplayName(archive) + ":");
  if (misfit) {
    printLine("record " + std::to_string(misfit->record) + " targets byte " +
              std::to_string(misfit->target) + ", which is not a player sprite pixel.");
  }
  printLine("Huevox cannot change the colors in this file.");
  printLine("");
  endRun(ExitStatus::NotPatched);
}

}  // namespace

WriteCheck checkBeforeWriting(const RecolourPlan& plan, std::int64_t delta,
                              const SpritePixelSet& pixels, StoredBytes original,
                              const std::function<PixelMapStream::Block()>& nextBlock) {
  WriteCheck result;
  result.stored = std::move(original);
  result.stored.resize(static_cast<std::size_t>(pixels.bits().span));
  // Pixel records met so far, up to the number of turns: a turn's colour
  // can fail only at the first record that takes the turn.
  constexpr std::uint64_t kTurns = std::tuple_size_v<decltype(plan.failure)>;
  std::uint64_t pixelRecords = 0;
  BlockScan scan;
  scan.delta = delta;
  scan.pixels = &pixels;
  scan.plan = &plan;
  scan.stored = result.stored.data();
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
      const auto turn = static_cast<std::size_t>(scan.turn);
      if (pixelRecords < kTurns) {
        if (const ErrorCode failure = plan.failure[turn]) fatalError(failure);
        ++pixelRecords;
      }
      if (target < 1) fatalError(errors::kBadRecordNumber);
      if (!pixels.contains(target - 1)) {
        result.misfit = MapMisfit{result.records + scan.found + 1, target};
        return result;
      }
      result.stored[static_cast<std::size_t>(target - 1 - pixels.first())] =
          plan.bytes[turn][record.storedColor - 1u];
      scan.turn ^= 1;
    }
    result.records += block.count;
  }
  return result;
}

void applyStored(const StoredBytes& stored, std::span<unsigned char> bytes) {
  const std::size_t size = std::min(stored.size(), bytes.size());
  // A chunk that no record changes is left alone, so that a page that no
  // record changes stays clean.
  constexpr std::size_t kChunk = 64;
  for (std::size_t at = 0; at < size; at += kChunk) {
    const std::size_t count = std::min(size - at, kChunk);
    if (std::memcmp(bytes.data() + at, stored.data() + at, count) != 0) {
      std::memcpy(bytes.data() + at, stored.data() + at, count);
    }
  }
}

void applyPixelMap(const RunSettings& settings, const SpriteAnchor& anchor) {
  applyPlan(planFromSettings(settings), anchor);
}

void applyPlan(const RecolourPlan& plan, const SpriteAnchor& anchor) {
  printInline("WORKING...");
  openForReading(kPixelMapNumber, kPixelMapName);
  openForWriting(kArchiveNumber, archiveFileName(anchor.archive));
  const auto delta = static_cast<std::int64_t>(anchor.delta);

  const std::int64_t size = fileSize(kArchiveNumber);
  const ReadBytes readArchive = [](std::int64_t offset, std::size_t count,
                                   std::vector<unsigned char>& bytes) {
    bytes.resize(count);
    // A refused read is a failure of the file, not a lump that is no
    // picture: it ends the run rather than turn into "does not fit".
    return readDirect(kArchiveNumber, offset, bytes.data(), count) == count;
  };
  // The archive may have been replaced since the probe (while a question
  // waited): the shift is read again from the file that is open and locked
  // now. A map that still lands on sprite pixels at a shift a byte off would
  // pass the check and write every pixel into its neighbour.
  if (findAnchorDelta(size, readArchive) != anchor.delta) {
    reportMisfit(std::nullopt, anchor.archive);
  }
  auto sprites = findPlayerSprites(size, readArchive);
  const SpritePixelSet pixels(sprites);
  // The walk stores into the file's own bytes over the set's span.
  const std::uint64_t span = pixels.bits().span;
  const std::int64_t first = std::min(pixels.first(), size);
  StoredBytes original(static_cast<std::size_t>(span));
  const std::size_t known = readDirect(kArchiveNumber, first, original.data(), original.size());

  PixelMapStream stream(kPixelMapNumber);
  const WriteCheck checked = checkBeforeWriting(plan, delta, pixels, std::move(original),
                                                [&] { return stream.nextBlock(); });
  if (checked.misfit) reportMisfit(checked.misfit, anchor.archive);

  // Every record fits and converts: write. Only the pages that hold sprite
  // pixels are mapped, and later synced: every byte a record may write lies
  // in the set's span, inside the file.
  FileView view;
  WriteBack back;
  back.stored = &checked.stored;
  back.size = static_cast<std::size_t>(std::min<std::uint64_t>(
      {span, static_cast<std::uint64_t>(size - first), static_cast<std::uint64_t>(known)}));
  mapForWriting(kArchiveNumber, first, back.size, view);
  back.archive = view.data();
  runGuarded(writeBack, &back);
  printInlineRepeated(".", static_cast<std::size_t>(checked.records / kPassesPerDot));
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
