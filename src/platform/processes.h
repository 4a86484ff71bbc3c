// Other programs: found by name in the search path, run with no shell in
// between and waited for, in scratch folders of their own; the signals that
// would end this process while one runs; and a run measured for the
// benchmark.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace huevox::platform {

// --- Other programs ----------------------------------------------------------
// Running another program: found by name in the directories of the search
// path, started with an argument vector and an environment of our own in a
// directory of our own, with no shell in between, and waited for. Also the
// scratch folders such a program works in. Failures come back in the
// system's own words.

// The directories of this process's search path (PATH), in order, that are
// absolute. An empty or relative entry, which a shell would read against the
// current directory, is left out, so that a file of a program's name in the
// folder a user works in is never what runs.
std::vector<std::string> searchDirectories();

// The search path's value for a program that we start, listing
// `directories`; the system's usual directories when there are none.
std::string searchPathValue(const std::vector<std::string>& directories);

// The first "DIRECTORY/name" that is a regular file we may execute. `name`
// must be a bare name.
std::optional<std::string> findExecutable(std::string_view name,
                                          const std::vector<std::string>& directories);

// `name` as an absolute path with no symbolic links; nothing (and `error`
// set) when it cannot be resolved.
std::optional<std::string> absolutePath(const std::string& name, std::string& error);

struct ProgramRun {
  std::string program;                   // an absolute path; never looked up
  std::vector<std::string> arguments;    // after the program's own name
  std::vector<std::string> environment;  // "NAME=value", the whole of it
  std::string workingDirectory;
  std::string outputFile;  // standard output and error go here (created)
};

struct ProgramEnd {
  std::string startError;  // set when the program could not be started at all
  bool exited = false;
  int exitStatus = 0;      // when `exited`
  int signal = 0;          // when it was ended by a signal
  std::string signalName;  // the system's words for it ("Killed")
};

// Starts the program with standard input from the null device and waits for
// it. While it runs, SIGINT and SIGQUIT end the program but not this
// process, as system(3) has it; but see holdEndingSignals. The program and
// every process it starts end when runProgram returns, and when this
// process ends while it runs, however it ends (SIGKILL too): on POSIX they
// stand in a process group of their own, ended by a watcher of ours once
// this process is done with it or gone; on Windows in a job object that
// ends its processes as its handle, ours alone, closes.
ProgramEnd runProgram(const ProgramRun& run);

// From here on SIGINT, SIGTERM and SIGHUP (those not ignored at the start)
// no longer end this process at once: the first is noted, and ends this
// process when it calls endByHeldSignal, once it has cleaned up. While
// runProgram waits, a SIGTERM or SIGHUP is also passed on to the program's
// group (a SIGINT ends only the program there, as above). For work that
// leaves files it must remove.
void holdEndingSignals();

// Whether one of the held signals came.
bool heldSignalCame();

// Ends this process by the held signal that came, as that signal would have
// ended it; returns when none came.
void endByHeldSignal();

// A new directory, private to this user, in the temporary directory ($TMPDIR
// when that is absolute, else /tmp), named `prefix`, this process's id, "-"
// and a unique part; nothing (and `error` set) when it cannot be made. While
// this process lives and has not removed it (removeTree), it holds a lock
// on the folder. The folders of that prefix that this user's processes left
// when they were killed are removed first: those whose lock nobody holds
// (and whose process, as far as this one sees, is gone). A process number
// alone decides nothing, as a run in another PID namespace may have one
// that is free here.
std::optional<std::string> makeScratchDirectory(const std::string& prefix, std::string& error);

// Removes `directory` and everything under it, never following a symbolic
// link out of it, and lets go of its lock when it is a scratch folder of
// ours. False when something was left.
bool removeTree(const std::string& directory);

// --- A measured run ----------------------------------------------------------
// Running another program to measure it, for the benchmark: how it ended,
// its peak memory and the processor time it used.

struct MeasuredRun {
  std::string failure;             // the system's words when it could not be run or waited for
  bool exited = false;             // it ended by exiting, not by a signal
  int exitStatus = 0;              // when `exited` (127 when the program could not be started)
  int signal = 0;                  // the signal that ended it, when not `exited`
  std::int64_t peakMemoryKiB = 0;  // the most memory it held at once
  double processorSeconds = 0;     // user and system time
};

// Runs the program `command[0]` (a path, never looked up) with the
// arguments after it, standard input and output on the null device and
// standard error as ours, and waits for it. A child's peak memory counts
// what it inherited before the program started, so the caller should be
// small.
MeasuredRun runMeasured(const std::vector<std::string>& command);

}  // namespace huevox::platform
