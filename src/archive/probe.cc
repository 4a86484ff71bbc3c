// The archive probe: the presence test, then a walk of the directory.
#include "archive/probe.h"

#include <cstdint>
#include <cstring>

#include "services/console.h"
#include "services/numbered_files.h"
#include "services/run_end.h"

namespace huevox {
namespace {

constexpr int kArchiveNumber = 1;

std::int32_t littleEndian32(const unsigned char* bytes) {
  return static_cast<std::int32_t>(
      static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
      static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24);
}

void scanArchive(ArchiveKind kind, SpriteAnchor& anchor) {
  openForReading(kArchiveNumber, archiveFileName(kind));
  unsigned char field[4];
  readAt(kArchiveNumber, 5, field, 4);
  const std::int32_t lumpCount = littleEndian32(field);
  readNext(kArchiveNumber, field, 4);
  const std::int32_t directoryOffset = littleEndian32(field);
  // The 1-based position is formed by a 32-bit addition, so an offset of
  // 2147483647 wraps to a negative position and is refused.
  setPosition(kArchiveNumber,
              static_cast<std::int32_t>(static_cast<std::uint32_t>(directoryOffset) + 1u));

  bool found = false;
  for (std::int32_t entry = 1; entry <= lumpCount; ++entry) {
    unsigned char record[16];
    readNext(kArchiveNumber, record, 16);
    if (std::memcmp(record + 8, "PLAYA1", 6) == 0) {
      anchor.delta = static_cast<double>(littleEndian32(record)) + -kReferenceAnchor;
      found = true;
      break;
    }
    // Entries past the end of the file read as zeros and never match.
    if (atEndOfFile(kArchiveNumber)) break;
  }
  closeFile(kArchiveNumber);

  const std::string name = archiveDisplayName(kind);
  if (found) {
    printLine("Bitmap PLAYA1 found in " + name);
    return;
  }
  printLine(name + " does not contain PLAYA1 bitmap");
  printLine("Huevox cannot change the colors in this file.");
  printLine("");
  endRun(ExitStatus::NotPatched);
}

}  // namespace

const char* archiveFileName(ArchiveKind kind) {
  return kind == ArchiveKind::DoomWad ? "doom.wad" : "doom2.wad";
}

const char* archiveDisplayName(ArchiveKind kind) {
  return kind == ArchiveKind::DoomWad ? "Doom.Wad" : "Doom2.Wad";
}

bool fileExists(std::string_view name) {
  std::string plain(name);
  if (!plain.empty() && plain.back() == '\0') plain.pop_back();
  return canOpenForReading(plain);
}

SpriteAnchor probeArchive() {
  SpriteAnchor anchor;
  if (fileExists("doom.wad")) {
    anchor.archive = ArchiveKind::DoomWad;
  } else if (fileExists("Doom2.wad")) {
    anchor.archive = ArchiveKind::Doom2Wad;
  } else {
    printLine("Cannot find Doom.Wad or Doom2.Wad");
    printLine("");
    endRun(ExitStatus::NotPatched);
  }
  scanArchive(anchor.archive, anchor);
  return anchor;
}

}  // namespace huevox
