// Programs and scratch folders over the platform's process calls.
#include "services/programs.h"

#include "platform/processes.h"

namespace huevox {

std::optional<std::string> findProgram(const std::string& name,
                                       const std::vector<std::string>& alsoIn) {
  std::vector<std::string> directories = platform::searchDirectories();
  directories.insert(directories.end(), alsoIn.begin(), alsoIn.end());
  return platform::findExecutable(name, directories);
}

ScratchFolder::~ScratchFolder() {
  // Nothing to report to at this point; a folder left behind is in the
  // temporary directory, and named as ours.
  if (!path_.empty()) platform::removeTree(path_);
}

bool ScratchFolder::create(const std::string& prefix, std::string& error) {
  auto made = platform::makeScratchDirectory(prefix, error);
  if (!made) return false;
  path_ = *made;
  return true;
}

bool runProgramToSuccess(const platform::ProgramRun& run, std::string& failure) {
  const platform::ProgramEnd end = platform::runProgram(run);
  if (!end.startError.empty()) {
    failure = "could not be started: " + end.startError;
    return false;
  }
  if (end.exited && end.exitStatus == 0) return true;
  if (end.exited) {
    failure = "exited with status " + std::to_string(end.exitStatus);
  } else {
    failure = "was ended by signal " + std::to_string(end.signal) + " (" + end.signalName + ")";
  }
  return false;
}

}  // namespace huevox
