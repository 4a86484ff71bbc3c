// Finds the game archive in the current directory and the lump "PLAYA1" in
// its directory, giving the shift that lands the pixel map on this archive.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "archive/anchor.h"
#include "archive/sprites.h"

namespace huevox {

// Which archive the probe found (also the name the pass opens).
enum class ArchiveKind : std::int16_t { NoArchive = 0, DoomWad = 1, Doom2Wad = 2 };

struct SpriteAnchor {
  ArchiveKind archive = ArchiveKind::NoArchive;
  double delta = 0.0;  // data position of "PLAYA1" minus kReferenceAnchor
};

// The archives that huevox2 looks for, in the order it looks: the name it
// tests for, the name it opens and the name it shows.
struct ArchiveNames {
  ArchiveKind kind;
  const char* tested;
  const char* opened;
  const char* shown;
};
inline constexpr ArchiveNames kArchives[] = {
    {ArchiveKind::DoomWad, "doom.wad", "doom.wad", "Doom.Wad"},
    {ArchiveKind::Doom2Wad, "Doom2.wad", "doom2.wad", "Doom2.Wad"},
};

// The file names of an archive: opened, and shown in messages. Any kind but
// DoomWad is the second archive's.
const char* archiveFileName(ArchiveKind kind);     // "doom.wad", "doom2.wad"
const char* archiveDisplayName(ArchiveKind kind);  // "Doom.Wad", "Doom2.Wad"

// The first of kArchives that can be opened for reading; where none can,
// the first that another program holds so that no one else may open it (it
// is there all the same, and the open that follows reports the hold);
// NoArchive when none is here.
ArchiveKind findArchive();

// True when the file can be opened for reading (the letter case of the name
// does not matter); one that another program holds counts as absent.
// Nothing else happens.
bool fileExists(std::string_view name);

// The shift that the probe would find in a file read piece by piece (as
// findPlayerSprites reads one), by the probe's own walk of the directory:
// the first entry whose name begins "PLAYA1". Empty when none is found or
// the file cannot be read where the walk goes.
std::optional<double> findAnchorDelta(std::int64_t fileSize, const ReadBytes& readBytes);

// Returns only when "PLAYA1" was found, after printing the found line;
// otherwise prints why not and ends the run without patching.
SpriteAnchor probeArchive();

}  // namespace huevox
