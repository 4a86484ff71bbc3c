// Which game an archive is, told by its content: the lumps that only that
// game's archive holds, never the name of its file.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace huevox {

struct EditionRule {
  const char* name;      // "Doom II: Hell on Earth"
  const char* needs[3];  // lumps the archive must all hold; nullptr ends the list early
  int preference;        // among archives of one folder, the lower is taken first
};

// Read in order, the first whose lumps are all there says what the archive
// is: the rows that need a lump of their own come before the plainer rows of
// the same maps (Freedoom holds TNT's and Plutonia's textures' lumps too).
inline constexpr EditionRule kEditionRules[] = {
    {"FreeDM", {"FREEDM", "MAP01"}, 10},
    {"Freedoom: Phase 2", {"FREEDOOM", "MAP01"}, 8},
    {"Freedoom: Phase 1", {"FREEDOOM", "E1M1"}, 9},
    {"Final Doom: TNT: Evilution", {"REDTNT2", "MAP01"}, 6},
    {"Final Doom: The Plutonia Experiment", {"CAMO1", "MAP01"}, 7},
    {"Doom II: Hell on Earth (re-release)", {"DMENUPIC", "MAP01"}, 2},
    {"Doom II: Hell on Earth", {"MAP01"}, 1},
    {"The Ultimate Doom (re-release)", {"DMENUPIC", "E4M1"}, 4},
    {"The Ultimate Doom", {"E4M1", "E1M1"}, 3},
    {"Doom (registered)", {"E3M1", "E1M1"}, 5},
    {"Doom (shareware)", {"E1M1"}, 11},
};

// The rule that `lumps` (an archive's lump names) meet; nullptr when they
// are of no game that huevox2 knows.
const EditionRule* editionOf(const std::vector<std::string>& lumps);

// The lump names of the IWAD in file `name`, read from its header and
// directory alone; nothing when it cannot be read or is no IWAD.
std::optional<std::vector<std::string>> iwadLumpNames(const std::string& name);

}  // namespace huevox
