// Every file that a command of huevox2-map writes goes through here: one
// judge of whether it may be written, and one writer. The archive a command
// works on and the pixel maps (which may be the only record of an archive's
// original colours) are never written over, not even with --force; they
// are told by what the file is (device and inode, or the file id), so that
// a link or another spelling of a name is caught as well.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "archive/sprites.h"

#include "mapper/pictures/positions.h"

namespace huevox::mapper {

// What the outputs of one run of a command must respect.
struct OutputRules {
  // The archive the command works on, as it read it; empty for a command
  // that reads none. The archive huevox2 would patch here is kept as well.
  std::string archive;
  std::optional<std::string> map;  // --map, as given
  bool force = false;              // --force
  bool forceOffered = true;        // whether the command takes --force (its refusals say so)
  // How a refusal of a kept file ends: what did not happen.
  const char* nothingDone = "nothing written";
};

enum class OutputKind {
  Map,      // a pixel map that make or init writes: it may replace a map
  Picture,  // a PNG: without --force it replaces only a picture of ours
  Other,    // replaces an existing file only with --force
};

// The files that no output may be: the archive worked on, the archive
// huevox2 would patch here, and but for a map, play.dat, the --map file
// and any file that may be the only record of the archive's original
// colours: one that cannot be read, or one that reads as a pixel map of
// the archive, whole or damaged (make's own judge of the map it replaces
// is recordedColoursLost). Says which and why and returns the exit status
// of the refusal; nothing when `name` is none of them.
std::optional<int> refuseKeptFile(const OutputRules& rules, const std::string& name,
                                  OutputKind kind);

// Why the map `map`, read from `mapName`, may be the only record of the
// original colours of the archive `archive` (named `archiveName`, its
// player sprites `sprites`): its player sprite pixels are not all in the
// colours that the map records, or the map cannot say (cut, damaged, made
// for another archive). Empty when the map records the colours that are
// there now. make's words, which every output's refusal of such a file
// says too.
std::string recordedColoursLost(const std::string& archiveName,
                                std::span<const unsigned char> archive,
                                const std::vector<PlayerSprite>& sprites,
                                const std::string& mapName, std::span<const unsigned char> map);

// The same for a map that cannot be read, the system's words `error`.
std::string cannotTellFromUnread(const std::string& archiveName, const std::string& mapName,
                                 const std::string& error);

// Whether `name` may be written now: refuseKeptFile, then an existing file
// that `kind` does not let this run replace. The status of a refusal, said.
std::optional<int> refuseOutput(const OutputRules& rules, const std::string& name, OutputKind kind);

// Writes `bytes` to `name` through a temporary file, synced before it takes
// the name, when refuseOutput lets it; says why not otherwise. Returns the
// exit status.
int writeOutput(const OutputRules& rules, const std::string& name,
                const std::vector<unsigned char>& bytes, OutputKind kind);

// The picture `rgba` encoded as a PNG and written as writeOutput writes a
// Picture.
int writePicture(const OutputRules& rules, const std::string& name,
                 const std::vector<unsigned char>& rgba, int width, int height);

// A --positions file beside the picture `picture`: refused when it is the
// picture itself, then as refuseOutput refuses.
std::optional<int> refusePositionsFile(const OutputRules& rules, const std::string& name,
                                       const std::string& picture);

// Writes the positions file `name` (JSON or tab-separated, by its name).
int writePositionsFile(const OutputRules& rules, const std::string& name,
                       const std::vector<Position>& positions);

}  // namespace huevox::mapper
