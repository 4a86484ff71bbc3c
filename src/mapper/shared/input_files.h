// The files that a command of huevox2-map takes in, read whole, with the
// refusal said when one cannot be read.
#pragma once

#include <string>
#include <vector>

namespace huevox::mapper {

// Reads the whole file `name`, a file the command takes in; false, having
// said why, when it cannot.
bool readInput(const std::string& name, std::vector<unsigned char>& bytes);

// The same for an archive, read under a reader's lock (readWholeArchive).
bool readArchiveInput(const std::string& name, std::vector<unsigned char>& bytes);

}  // namespace huevox::mapper
