#include "mapper/shared/input_files.h"

#include "mapper/games/map_files.h"
#include "mapper/shared/messages.h"
#include "services/whole_files.h"

namespace huevox::mapper {
namespace {

// Reads the whole file `name` by `read`; false, having said why, when it
// cannot.
bool readOrSay(bool (*read)(const std::string&, std::vector<unsigned char>&, std::string&),
               const std::string& name, std::vector<unsigned char>& bytes) {
  std::string error;
  if (read(name, bytes, error)) return true;
  complain(cannotRead(name, error));
  return false;
}

}  // namespace

bool readInput(const std::string& name, std::vector<unsigned char>& bytes) {
  return readOrSay(readWholeFile, name, bytes);
}

bool readArchiveInput(const std::string& name, std::vector<unsigned char>& bytes) {
  return readOrSay(readWholeArchive, name, bytes);
}

}  // namespace huevox::mapper
