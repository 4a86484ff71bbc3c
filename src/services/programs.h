// Other programs that a tool of ours runs: where they are installed, a run
// of one in a scratch folder that is removed afterwards, and what became of
// the run in words.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace huevox {

// The program `name` in the absolute directories of PATH, then in `alsoIn`
// (directories where a distribution installs programs that a user's PATH
// may leave out).
std::optional<std::string> findProgram(const std::string& name,
                                       const std::vector<std::string>& alsoIn);

// The search path as a program that we start should have it: the absolute
// directories of ours only, or the system's usual ones when there are none.
std::string programSearchPath();

// `name` as an absolute path; nothing, with `error` in words, when it
// cannot be resolved.
std::optional<std::string> absolutePathOf(const std::string& name, std::string& error);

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

// From here on an interrupt, a terminate or a hang-up no longer ends the
// program at once: it is noted (a terminate or a hang-up is also passed on
// to a program that runProgram waits for), and endByEndingSignal ends the
// program by it once the work has cleaned up after itself (a scratch folder
// removed).
void holdEndingSignals();
bool endingSignalCame();
void endByEndingSignal();

struct ProgramRequest {
  std::string program;  // as found by findProgram
  std::vector<std::string> arguments;
  std::vector<std::string> environment;  // "NAME=value": all that it gets
  std::string workingDirectory;
  std::string outputFile;  // its standard output and error
};

// Runs the program and waits for it. True when it exited with status 0;
// otherwise `failure` says what happened ("exited with status 1", ...).
bool runProgram(const ProgramRequest& request, std::string& failure);

}  // namespace huevox
