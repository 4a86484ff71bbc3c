// The files that a command of huevox2-map takes in, read whole or, for an
// archive, the lumps the commands read, with the refusal said when one
// cannot be read.
#pragma once

#include <string>
#include <vector>

#include "services/whole_files.h"

namespace huevox::mapper {

// Reads the whole file `name`, a file the command takes in; false, having
// said why, when it cannot.
bool readInput(const std::string& name, std::vector<unsigned char>& bytes);

// The same for an archive, read under a reader's lock (readWholeArchive).
bool readArchiveInput(const std::string& name, std::vector<unsigned char>& bytes);

// Reads of archive `name` what the commands take from it, by positioned
// reads into an image of the file at its own offsets: the header, the
// directory, PLAYPAL and the player sprites' lumps (the other bytes read as
// 0), so that time and memory follow those lumps, not the archive's size.
// With `asReader` it is read under a reader's lock, as readArchiveInput
// reads it, else as readInput does; false, having said why, when it cannot.
bool readArchiveLumps(const std::string& name, bool asReader, FileImage& image);
// The same, saying nothing: false with the system's words in `error`.
bool readArchiveLumps(const std::string& name, bool asReader, FileImage& image, std::string& error);

}  // namespace huevox::mapper
