// Shared pieces for the unit tests: scratch folders and files, the
// environment, captured console output and a way to watch a run end.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "fake_console.h"
#include "platform/test_system.h"
#include "run_end_of.h"
#include "services/console.h"
#include "services/run_end.h"

namespace huevox::testing {

// A fresh folder that is the current directory while the object lives.
class ScopedTempDir {
 public:
  ScopedTempDir();
  ~ScopedTempDir();
  ScopedTempDir(const ScopedTempDir&) = delete;
  ScopedTempDir& operator=(const ScopedTempDir&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
  std::string previous_;
};

void writeFile(const std::string& name, const std::vector<unsigned char>& bytes);
void writeFile(const std::string& name, const std::string& bytes);
std::vector<unsigned char> readFile(const std::string& name);
// The file's bytes as a string.
std::string readText(const std::string& name);

// The absolute name of the test program that runs, for a test that starts
// it again.
std::string thisTestProgram();

// An environment variable set to a value (or removed, for nothing) while
// the object lives; its old value comes back after.
class ScopedEnvironment {
 public:
  ScopedEnvironment(std::string name, const std::optional<std::string>& value)
      : name_(std::move(name)) {
    if (const char* old = std::getenv(name_.c_str())) old_ = old;
    platform::for_tests::setEnvironmentVariable(name_, value);
  }
  ~ScopedEnvironment() { platform::for_tests::setEnvironmentVariable(name_, old_); }
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

 private:
  std::string name_;
  std::optional<std::string> old_;
};

// A console whose redirected output is kept in memory. With `withScreen`, a
// screen of rows by columns is modelled as well (and output goes to it when
// `outputRedirected` is false).
class CapturedConsole {
 public:
  explicit CapturedConsole(bool outputRedirected = true, bool withScreen = false, int rows = 25,
                           int columns = 80, std::string arguments = "");
  // Any other test console; its output is captured here.
  explicit CapturedConsole(ConsoleSetup setup);
  ~CapturedConsole();
  CapturedConsole(const CapturedConsole&) = delete;
  CapturedConsole& operator=(const CapturedConsole&) = delete;
  // Everything written to the redirected output so far.
  std::string output() const;
  // A row of the screen model, trailing blanks removed.
  std::string screenRow(int row) const;

 private:
  std::string output_;
};

// Runs `body` and returns how the run ended; fails the test if it did not.
RunEnded expectRunEnd(const std::function<void()>& body);

}  // namespace huevox::testing
