// Other programs that a tool of ours runs: where they are installed, a run
// of one in a scratch folder that is removed afterwards, and what became of
// the run in words. The search path a started program gets, the signals
// held meanwhile and the run itself are the platform's (processes.h).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/processes.h"

namespace huevox {

// The program `name` in the absolute directories of PATH, then in `alsoIn`
// (directories where a distribution installs programs that a user's PATH
// may leave out).
std::optional<std::string> findProgram(const std::string& name,
                                       const std::vector<std::string>& alsoIn);

// A private directory in the temporary directory ($TMPDIR when that is an
// absolute path, else /tmp), removed with everything in it when this goes
// out of scope.
class ScratchFolder {
 public:
  ScratchFolder() = default;
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  ~ScratchFolder();

  // False, with `error` in words, when no folder could be made.
  bool create(const std::string& prefix, std::string& error);
  const std::string& path() const { return path_; }
  // "path/name".
  std::string file(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// Runs the program (platform::runProgram) and waits for it. True when it
// exited with status 0; otherwise `failure` says what happened ("exited
// with status 1", ...).
bool runProgramToSuccess(const platform::ProgramRun& run, std::string& failure);

}  // namespace huevox
