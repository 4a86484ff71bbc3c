#include "command_support.h"

#include <cstdio>

#include "map_files.h"
#include "services/colour_text.h"
#include "services/console.h"
#include "services/text.h"

namespace huevox::mapper {

void complain(const std::string& message) {
  std::fprintf(stderr, "huevox2-map: %s\n", message.c_str());
}

void complainOfUsage(const std::string& message) {
  complain(message);
  std::fputs(kTryHelpLine, stderr);
}

std::string countOf(std::size_t count, const std::string& thing) {
  return std::to_string(count) + " " + thing + (count == 1 ? "" : "s");
}

std::optional<int> loadArchive(const Options& options, Archive& archive) {
  if (!options.operands.empty()) {
    archive.name = resolveUserName(options.operands[0]);
  } else if (auto found = defaultArchiveName()) {
    archive.name = *found;
  } else {
    complain("no doom.wad or doom2.wad in the current directory (name an archive)");
    return kRefused;
  }
  std::string error;
  if (!readWholeFile(archive.name, archive.bytes, error)) {
    complain("cannot read " + archive.name + ": " + error);
    return kFailed;
  }
  archive.sprites = findPlayerSprites(archive.bytes);
  return std::nullopt;
}

int writeOutputFile(const std::string& name, const std::vector<unsigned char>& bytes, bool replace,
                    const char* hint) {
  std::string error;
  const WholeWrite written = writeFileAtomically(name, bytes, replace, error);
  if (written == WholeWrite::NameTaken) {
    complain(name + " exists; " + hint);
    return kRefused;
  }
  if (written == WholeWrite::Failed) {
    complain("cannot write " + name + ": " + error);
    return kFailed;
  }
  return kSuccess;
}

bool namesPng(const std::string& name) {
  return name.size() >= 4 &&
         equalsIgnoringCase(std::string_view(name).substr(name.size() - 4), ".png");
}

Progress::Progress(std::string what, std::size_t total)
    : what_(std::move(what)), total_(total), shown_(standardErrorIsConsole()) {}

Progress::~Progress() {
  if (shown_ && drawn_) clearProgressLine();
}

void Progress::step(std::size_t done) {
  if (!shown_) return;
  showProgressLine(what_ + " " + std::to_string(done) + "/" + std::to_string(total_));
  drawn_ = true;
}

}  // namespace huevox::mapper
