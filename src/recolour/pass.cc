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

#include <array>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include "archive/sprites.h"
#include "platform/file_handles.h"
#include "recolour/pixel_map.h"
#include "services/console.h"
#include "services/files.h"
#include "services/numbers.h"
#include "services/run_end.h"

namespace huevox {
namespace {

constexpr int kArchiveNumber = 1;
constexpr int kPassesPerDot = 1025;

// The byte code of the camouflage colour of one turn, or of the single colour.
std::int16_t turnCode(const RunSettings& settings, bool primaryTurn) {
  return roundToInt16(primaryTurn ? settings.primaryColor : settings.secondaryColor);
}

unsigned char colorByte(std::int16_t code) {
  return static_cast<unsigned char>(charFromCode(code)[0]);
}

struct Misfit {
  std::uint64_t record = 0;  // 1-based
  std::int64_t target = 0;
};

struct CheckResult {
  std::optional<Misfit> misfit;
  // The camouflage colours as bytes, where a turn of theirs came; a colour
  // whose turn never comes is never converted, so it cannot fail.
  unsigned char primaryByte = 0, secondaryByte = 0;
};

// The first sweep. Finds the first record that lands outside the player
// sprites, if any; ends the run for the first record that cannot be written.
CheckResult checkMap(const RunSettings& settings, std::int64_t delta,
                     const SpritePixelSet& pixels) {
  CheckResult result;
  PixelMapStream stream(kPixelMapNumber);
  bool primaryNext = false;
  std::uint64_t recordNumber = 0;
  // Whether each turn's colour has been seen to convert; it only has to be
  // converted once, since it never changes.
  bool primaryChecked = false, secondaryChecked = false, colorChecked = false;
  for (auto block = stream.nextBlock(); block.count != 0; block = stream.nextBlock()) {
    for (std::size_t i = 0; i < block.count; ++i) {
      ++recordNumber;
      const PixelMapRecord record = decodeRecord(block.bytes + i * kRecordSize);
      if (record.position <= 0) continue;
      const std::int64_t target = record.position + delta;
      if (target < std::numeric_limits<std::int32_t>::min() ||
          target > std::numeric_limits<std::int32_t>::max()) {
        fatalError(errors::kOverflow);
      }
      if (record.storedColor == 0) charFromCode(-1);
      if (settings.camouflage) {
        bool& checked = primaryNext ? primaryChecked : secondaryChecked;
        if (!checked) {
          const unsigned char byte = colorByte(turnCode(settings, primaryNext));
          (primaryNext ? result.primaryByte : result.secondaryByte) = byte;
          checked = true;
        }
        primaryNext = !primaryNext;
      } else if (!colorChecked) {
        colorByte(settings.color);
        colorChecked = true;
      }
      if (target < 1) fatalError(errors::kBadRecordNumber);
      if (!pixels.contains(target - 1)) {
        result.misfit = Misfit{recordNumber, target};
        return result;
      }
    }
  }
  return result;
}

struct WriteSweep {
  // Set up before the sweep.
  std::array<unsigned char, 256> newByte{};  // by base index: what is written
  bool camouflage = false;
  unsigned char primaryByte = 0, secondaryByte = 0;
  std::int64_t delta = 0;
  unsigned char* archive = nullptr;
  const SpritePixelSet* pixels = nullptr;
  bool changedUnderUs = false;  // a record that the check did not see
  // State across blocks.
  bool primaryNext = false;
  int readsSinceDot = 0;
  // The block at hand, and the dots it earned.
  const unsigned char* bytes = nullptr;
  std::size_t count = 0;
  int dots = 0;
};

// Stores one block's bytes into the mapped archive; touches nothing but the
// mapping, so that a bus error can abandon it safely.
void writeBlock(void* context) {
  auto& sweep = *static_cast<WriteSweep*>(context);
  for (std::size_t i = 0; i < sweep.count; ++i) {
    if (++sweep.readsSinceDot > kPassesPerDot - 1) {
      ++sweep.dots;
      sweep.readsSinceDot = 0;
    }
    const PixelMapRecord record = decodeRecord(sweep.bytes + i * kRecordSize);
    if (record.position <= 0) continue;
    const std::int64_t at = record.position + sweep.delta - 1;
    if (record.storedColor == 0 || !sweep.pixels->contains(at)) {
      // Only if the map changed since the check: stop before a wrong write.
      sweep.changedUnderUs = true;
      return;
    }
    const int base = record.storedColor - 1;
    unsigned char byte = sweep.newByte[static_cast<std::size_t>(base)];
    if (sweep.camouflage) {
      const unsigned char turn = sweep.primaryNext ? sweep.primaryByte : sweep.secondaryByte;
      sweep.primaryNext = !sweep.primaryNext;
      if (byte != static_cast<unsigned char>(base)) byte = turn;
    }
    sweep.archive[at] = byte;
  }
}

void reportMisfit(const Misfit& misfit, ArchiveKind archive) {
  printLine("");
  printLine(std::string(kPixelMapName) + " does not fit " + archiveDisplayName(archive) + ":");
  printLine("record " + std::to_string(misfit.record) + " targets byte " +
            std::to_string(misfit.target) + ", which is not a player sprite pixel.");
  printLine("Huevox cannot change the colors in this file.");
  printLine("");
  endRun(ExitStatus::NotPatched);
}

// Unmaps on every way out of the pass.
struct MappingGuard {
  platform::Mapping mapping;
  ~MappingGuard() { platform::unmap(mapping); }
};

}  // namespace

bool takesNewColor(const RunSettings& settings, int base) {
  switch (settings.coverage) {
    case Coverage::All:
      return !settings.reset;
    case Coverage::Partial:
      return !(base > 109 && base < 131);
    case Coverage::Suit:
      return base > 111 && base < 128;
  }
  return false;
}

void applyPixelMap(const RunSettings& settings, const SpriteAnchor& anchor) {
  printInline("WORKING...");
  openForReading(kPixelMapNumber, kPixelMapName);
  openForWriting(kArchiveNumber, archiveFileName(anchor.archive));
  const int fd = requireOpenFile(kArchiveNumber).handle;
  const auto delta = static_cast<std::int64_t>(anchor.delta);

  std::int64_t size = 0;
  if (int error = platform::fileSize(fd, &size); error != 0) {
    fatalError(errorCodeForErrno(error));
  }
  auto sprites = findPlayerSprites(
      size, [fd](std::int64_t offset, std::size_t count, std::vector<unsigned char>& bytes) {
        bytes.resize(count);
        return platform::readAt(fd, bytes.data(), count, offset) == static_cast<long>(count);
      });
  const SpritePixelSet pixels(sprites);

  const CheckResult checked = checkMap(settings, delta, pixels);
  if (checked.misfit) {
    closeFile(kArchiveNumber);
    closeFile(kPixelMapNumber);
    reportMisfit(*checked.misfit, anchor.archive);
  }

  // Every record fits and converts: write.
  WriteSweep sweep;
  sweep.camouflage = settings.camouflage;
  sweep.delta = delta;
  sweep.pixels = &pixels;
  for (int base = 0; base < 255; ++base) {
    // For a camouflage colour the table holds a mark (anything but the base
    // index) that the turn's colour replaces.
    const bool fresh = takesNewColor(settings, base);
    unsigned char value = static_cast<unsigned char>(base);
    if (fresh) {
      value = settings.camouflage ? static_cast<unsigned char>(base + 1)
                                  : static_cast<unsigned char>(settings.color);
    }
    sweep.newByte[static_cast<std::size_t>(base)] = value;
  }
  sweep.primaryByte = checked.primaryByte;
  sweep.secondaryByte = checked.secondaryByte;

  MappingGuard mapped;
  if (int error = platform::mapShared(fd, static_cast<std::size_t>(size), true, &mapped.mapping);
      error != 0) {
    fatalError(errorCodeForErrno(error));
  }
  sweep.archive = mapped.mapping.data;
  setPosition(kPixelMapNumber, 1);
  PixelMapStream stream(kPixelMapNumber);
  for (auto block = stream.nextBlock(); block.count != 0; block = stream.nextBlock()) {
    sweep.bytes = block.bytes;
    sweep.count = block.count;
    sweep.dots = 0;
    if (int error = platform::guardMappedAccess(writeBlock, &sweep); error != 0) {
      fatalError(errorCodeForErrno(error));
    }
    if (sweep.changedUnderUs) fatalError(errors::kPathFileAccessError);
    for (int i = 0; i < sweep.dots; ++i) printInline(".");
  }
  if (int error = platform::syncMapping(mapped.mapping); error != 0) {
    fatalError(errorCodeForErrno(error));
  }
  platform::unmap(mapped.mapping);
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
