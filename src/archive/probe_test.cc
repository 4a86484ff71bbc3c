// The probe's walk: which archive it takes, how far it reads the directory
// for "PLAYA1", the shift it gives and what it prints when it ends the run;
// and the same walk over an archive read piece by piece, as the pass reads
// it again from the archive it has locked.
#include "archive/probe.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "run_end_of.h"
#include "services/run_end.h"
#include "test_support.h"
#include "test_wad.h"

namespace huevox {
namespace {

using mapper::testing::TestWad;
using testing::CapturedConsole;
using testing::ScopedTempDir;
using testing::writeFile;
using Bytes = std::vector<unsigned char>;

std::optional<double> deltaOf(const std::vector<unsigned char>& file) {
  return findAnchorDelta(
      static_cast<std::int64_t>(file.size()),
      [&](std::int64_t offset, std::size_t count, std::vector<unsigned char>& bytes) {
        if (offset < 0 ||
            offset + static_cast<std::int64_t>(count) > static_cast<std::int64_t>(file.size())) {
          return false;
        }
        bytes.assign(file.begin() + offset,
                     file.begin() + offset + static_cast<std::int64_t>(count));
        return true;
      });
}

double deltaFor(std::int64_t offset) {
  return static_cast<double>(offset) - kReferenceAnchor;
}

void put32(std::vector<unsigned char>& file, std::size_t at, std::uint32_t value) {
  for (std::size_t i = 0; i < 4; ++i) file[at + i] = static_cast<unsigned char>(value >> (8 * i));
}

TEST(AnchorDelta, TheProbesWalkOfTheDirectory) {
  TestWad wad(5);
  wad.add("PLAYPAL", std::vector<unsigned char>(768, 0));
  const std::int64_t anchor = wad.add("PLAYA1", {1, 2, 3});
  wad.add("PLAYA1B", {4});
  const std::vector<unsigned char> file = wad.build();
  EXPECT_EQ(deltaOf(file), deltaFor(anchor));

  // A later name that begins the same is not the anchor; an earlier one is.
  TestWad earlier;
  const std::int64_t first = earlier.add("PLAYA1C1", {9});
  earlier.add("PLAYA1", {1});
  EXPECT_EQ(deltaOf(earlier.build()), deltaFor(first));

  TestWad none;
  none.add("PLAYB1", {1});
  EXPECT_EQ(deltaOf(none.build()), std::nullopt);

  // More entries counted than the file holds: the walk stops at its end.
  std::vector<unsigned char> overcounted = file;
  put32(overcounted, 4, 1000);
  EXPECT_EQ(deltaOf(overcounted), deltaFor(anchor));
  // The anchor's entry, the last, cut after its name: the rest reads as
  // zeros. Cut inside its name, it is no longer found.
  TestWad last;
  const std::int64_t lastAnchor = last.add("PLAYA1", {1, 2});
  std::vector<unsigned char> cut = last.build();
  cut.resize(cut.size() - 2);
  EXPECT_EQ(deltaOf(cut), deltaFor(lastAnchor));
  cut.resize(cut.size() - 4);
  EXPECT_EQ(deltaOf(cut), std::nullopt);
  // A count of none or less, and an offset whose position wraps.
  std::vector<unsigned char> uncounted = file;
  put32(uncounted, 4, 0xFFFFFFFFu);
  EXPECT_EQ(deltaOf(uncounted), std::nullopt);
  std::vector<unsigned char> wrapped = file;
  put32(wrapped, 8, 0x7FFFFFFFu);
  EXPECT_EQ(deltaOf(wrapped), std::nullopt);
  EXPECT_EQ(deltaOf({}), std::nullopt);
}

TEST(AnchorDelta, FoundInADirectoryOfManyReads) {
  TestWad wad;
  for (int i = 0; i < 9000; ++i) wad.alias("STBAR", 12, 1);
  const std::int64_t anchor = wad.add("PLAYA1", {1});
  EXPECT_EQ(deltaOf(wad.build()), deltaFor(anchor));
}

constexpr const char* kNotInDoom =
    "Doom.Wad does not contain PLAYA1 bitmap\r\nHuevox cannot change the colors in this file.\r\n"
    "\r\n";

// An archive whose lumps are the names given, each of 4 bytes; PLAYA1's
// data then lies at 12 + lead + 4 × its place.
Bytes archive(const std::vector<std::string>& names, std::size_t lead = 0) {
  TestWad wad(lead);
  for (const std::string& name : names) wad.add(name, Bytes(4, 0));
  return wad.build();
}

// The same with the header's lump count or directory offset set.
Bytes withCount(Bytes bytes, std::int32_t count) {
  put32(bytes, 4, static_cast<std::uint32_t>(count));
  return bytes;
}
Bytes withDirectoryAt(Bytes bytes, std::int32_t offset) {
  put32(bytes, 8, static_cast<std::uint32_t>(offset));
  return bytes;
}

struct ProbeCase {
  std::string what;
  std::vector<std::pair<std::string, Bytes>> files;
  std::optional<ArchiveKind> found;  // none: the run ends without patching
  double delta = 0;
  std::string output;
  ErrorCode fatal = 0;  // the run ends with this report instead
};

TEST(Probe, TableOfArchives) {
  const Bytes doom = archive({"PLAYPAL", "PLAYB1", "PLAYA1"}, 100);
  const double atDoom = 12 + 100 + 8 - kReferenceAnchor;
  const std::string foundInDoom = "Bitmap PLAYA1 found in Doom.Wad\r\n";
  const ProbeCase cases[] = {
      {"no archive", {}, std::nullopt, 0, "Cannot find Doom.Wad or Doom2.Wad\r\n\r\n"},
      {"PLAYA1 in doom.wad", {{"doom.wad", doom}}, ArchiveKind::DoomWad, atDoom, foundInDoom},
      {"PLAYA1 in doom2.wad",
       {{"doom2.wad", archive({"PLAYA1"})}},
       ArchiveKind::Doom2Wad,
       12 - kReferenceAnchor,
       "Bitmap PLAYA1 found in Doom2.Wad\r\n"},
      {"names in capitals", {{"DOOM.WAD", doom}}, ArchiveKind::DoomWad, atDoom, foundInDoom},
      {"doom.wad before doom2.wad",
       {{"doom.wad", doom}, {"doom2.wad", archive({"PLAYA1"})}},
       ArchiveKind::DoomWad,
       atDoom,
       foundInDoom},
      {"doom.wad without PLAYA1, whatever doom2.wad holds",
       {{"doom.wad", archive({"PLAYB1", "PLAYA2"})}, {"doom2.wad", archive({"PLAYA1"})}},
       std::nullopt,
       0,
       kNotInDoom},
      {"the first of two PLAYA1",
       {{"doom.wad", archive({"PLAYA1", "PLAYA1"})}},
       ArchiveKind::DoomWad,
       12 - kReferenceAnchor,
       foundInDoom},
      {"PLAYA1 as the last counted entry",
       {{"doom.wad", withCount(doom, 3)}},
       ArchiveKind::DoomWad,
       atDoom,
       foundInDoom},
      {"PLAYA1 one past the count",
       {{"doom.wad", withCount(doom, 2)}},
       std::nullopt,
       0,
       kNotInDoom},
      {"a count of none", {{"doom.wad", withCount(doom, 0)}}, std::nullopt, 0, kNotInDoom},
      {"a negative count", {{"doom.wad", withCount(doom, -3)}}, std::nullopt, 0, kNotInDoom},
      {"a count past the file's end: the walk ends there",
       {{"doom.wad", withCount(archive({"PLAYB1"}), 2147483647)}},
       std::nullopt,
       0,
       kNotInDoom},
      {"a directory past the file's end",
       {{"doom.wad", withDirectoryAt(doom, 1 << 30)}},
       std::nullopt,
       0,
       kNotInDoom},
      {"a directory offset that gives no position",
       {{"doom.wad", withDirectoryAt(doom, 2147483647)}},
       std::nullopt,
       0,
       "",
       errors::kBadRecordNumber},
  };
  CapturedConsole console;
  for (const ProbeCase& c : cases) {
    SCOPED_TRACE(c.what);
    ScopedTempDir dir;
    for (const auto& [name, bytes] : c.files) writeFile(name, bytes);
    const std::string before = console.output();
    SpriteAnchor anchor;
    const std::optional<RunEnded> end = testing::endOf([&] { anchor = probeArchive(); });
    if (c.fatal != 0) {
      ASSERT_TRUE(end.has_value());
      EXPECT_EQ(end->status, ExitStatus::Fatal);
      EXPECT_EQ(end->code, c.fatal);
      continue;
    }
    EXPECT_EQ(console.output().substr(before.size()), c.output);
    if (c.found) {
      EXPECT_FALSE(end.has_value());
      EXPECT_EQ(anchor.archive, *c.found);
      EXPECT_EQ(anchor.delta, c.delta);
    } else {
      ASSERT_TRUE(end.has_value());
      EXPECT_EQ(end->status, ExitStatus::NotPatched);
    }
  }
}

}  // namespace
}  // namespace huevox
