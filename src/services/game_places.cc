#include "services/game_places.h"

#include <algorithm>

#include "platform/files.h"
#include "platform/game_places.h"

namespace huevox {

std::vector<std::string> folderEntries(const std::string& folder) {
  std::vector<std::string> names = platform::folderEntries(folder);
  std::sort(names.begin(), names.end());
  return names;
}

bool isFolder(const std::string& name) {
  return platform::isFolder(name);
}

char searchPathSeparator() {
  return platform::searchPathSeparator();
}

bool readFilePart(const std::string& name, std::int64_t offset, std::size_t count,
                  std::vector<unsigned char>& bytes, std::int64_t& size) {
  const platform::OpenResult opened = platform::openExisting(name, false);
  if (!opened.status.ok()) return false;
  bool ok = platform::sizeOf(opened.handle, &size).ok();
  if (ok) {
    const std::int64_t available = offset < size ? size - offset : 0;
    bytes.resize(std::min(count, static_cast<std::size_t>(available)));
    const platform::TransferResult got =
        platform::readAtOffset(opened.handle, bytes.data(), bytes.size(), offset);
    ok = got.status.ok() && got.count == bytes.size();
  }
  platform::closeHandle(opened.handle);
  return ok;
}

StoreFolders registeredStoreFolders() {
  platform::RegisteredGameFolders found = platform::registeredGameFolders();
  return {std::move(found.steam), std::move(found.gog)};
}

}  // namespace huevox
