// Running another program: found by name along a search path, started with
// an argument vector and an environment of our own in a directory of our
// own, with no shell in between, and waited for. Also the scratch folders
// such a program works in.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace huevox::platform {

// The value of an environment variable of this process, if it is set.
std::optional<std::string> environmentValue(const std::string& name);

// The first "DIR/name" along `searchPath` (directories separated by ':', as
// in PATH) that is a regular file we may execute. Only absolute directories
// count: an empty or relative entry, which a shell would read against the
// current directory, is passed over, so that a file of that name in the
// folder a user works in is never what runs. `name` must not hold a '/'.
std::optional<std::string> findExecutable(std::string_view name, std::string_view searchPath);

// `name` as an absolute path with no symbolic links, or nothing (and
// `error` set to the errno) when it cannot be resolved.
std::optional<std::string> absolutePath(const std::string& name, int& error);

struct ProgramRun {
  std::string program;                   // an absolute path; never looked up
  std::vector<std::string> arguments;    // argv[1] on; argv[0] is `program`
  std::vector<std::string> environment;  // "NAME=value", the whole of it
  std::string workingDirectory;
  std::string outputFile;  // standard output and error go here (created)
};

struct ProgramEnd {
  int error = 0;  // errno when the program could not be started at all
  bool exited = false;
  int exitStatus = 0;  // when `exited`
  int signal = 0;      // when it was ended by a signal
};

// The system's words for a signal number ("Segmentation fault").
std::string describeSignal(int signal);

// Starts the program with standard input from /dev/null and waits for it.
// While it runs, SIGINT and SIGQUIT are ignored here (the program gets them
// as usual), as system(3) does.
ProgramEnd runProgram(const ProgramRun& run);

// A new directory, private to this user, under `parent` with a name that
// begins with `prefix`; nothing (and `error` set) when it cannot be made.
std::optional<std::string> makeScratchDirectory(const std::string& parent,
                                                const std::string& prefix, int& error);

// Removes `directory` and everything under it, never following a symbolic
// link out of it. 0 or the first errno met.
int removeTree(const std::string& directory);

}  // namespace huevox::platform
