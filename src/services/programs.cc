// Programs and scratch folders over the platform's process calls.
#include "services/programs.h"

#include <cstring>

#include "platform/process.h"

namespace huevox {

std::optional<std::string> findProgram(const std::string& name,
                                       const std::vector<std::string>& alsoIn) {
  std::string searchPath = programSearchPath();
  for (const std::string& directory : alsoIn) {
    searchPath += (searchPath.empty() ? "" : ":") + directory;
  }
  return platform::findExecutable(name, searchPath);
}

std::string programSearchPath() {
  const std::string path = platform::environmentValue("PATH").value_or("");
  std::string kept;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find(':', start);
    if (end == std::string::npos) end = path.size();
    if (end > start && path[start] == '/') {
      kept += (kept.empty() ? "" : ":") + path.substr(start, end - start);
    }
    start = end + 1;
  }
  return kept.empty() ? "/usr/bin:/bin" : kept;
}

std::optional<std::string> absolutePathOf(const std::string& name, std::string& error) {
  int code = 0;
  auto path = platform::absolutePath(name, code);
  if (!path) error = std::strerror(code);
  return path;
}

ScratchFolder::~ScratchFolder() {
  // Nothing to report to at this point; a folder left behind is in the
  // temporary directory, and named as ours.
  if (!path_.empty()) platform::removeTree(path_);
}

bool ScratchFolder::create(const std::string& prefix, std::string& error) {
  std::string parent = platform::environmentValue("TMPDIR").value_or("");
  if (parent.empty() || parent[0] != '/') parent = "/tmp";
  int code = 0;
  auto made = platform::makeScratchDirectory(parent, prefix, code);
  if (!made) {
    error = "cannot make a scratch folder in " + parent + ": " + std::strerror(code);
    return false;
  }
  path_ = *made;
  return true;
}

bool runProgram(const ProgramRequest& request, std::string& failure) {
  const platform::ProgramEnd end =
      platform::runProgram({request.program, request.arguments, request.environment,
                            request.workingDirectory, request.outputFile});
  if (end.error != 0) {
    failure = std::string("could not be started: ") + std::strerror(end.error);
    return false;
  }
  if (end.exited && end.exitStatus == 0) return true;
  if (end.exited) {
    failure = "exited with status " + std::to_string(end.exitStatus);
  } else {
    failure = "was ended by signal " + std::to_string(end.signal) + " (" +
              platform::describeSignal(end.signal) + ")";
  }
  return false;
}

}  // namespace huevox
