#include "test_support.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

#include <gtest/gtest.h>

#include "platform/processes.h"
#include "platform/test_system.h"
#include "services/numbered_files.h"

namespace huevox::testing {

ScopedTempDir::ScopedTempDir() {
  path_ = platform::for_tests::makeTemporaryFolder("huevox2-test-");
  previous_ = std::filesystem::current_path().string();
  std::filesystem::current_path(path_);
}

ScopedTempDir::~ScopedTempDir() {
  closeAllFiles();
  std::filesystem::current_path(previous_);
  std::error_code ignored;
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ignored);
  std::filesystem::remove_all(path_, ignored);
}

void writeFile(const std::string& name, const std::vector<unsigned char>& bytes) {
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

void writeFile(const std::string& name, const std::string& bytes) {
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  out << bytes;
}

std::vector<unsigned char> readFile(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string readText(const std::string& name) {
  const std::vector<unsigned char> bytes = readFile(name);
  return std::string(bytes.begin(), bytes.end());
}

std::string thisTestProgram() {
  const std::string started = ::testing::internal::GetArgvs().front();
  std::string error;
  return platform::absolutePath(started, error).value_or(started);
}

CapturedConsole::CapturedConsole(bool outputRedirected, bool withScreen, int rows, int columns,
                                 std::string arguments) {
  ConsoleSetup setup;
  setup.inputRedirected = true;
  setup.outputRedirected = outputRedirected;
  setup.withScreen = withScreen;
  setup.output = &output_;
  setup.rows = rows;
  setup.columns = columns;
  setup.arguments = std::move(arguments);
  startFakeConsole(setup);
}

CapturedConsole::CapturedConsole(ConsoleSetup setup) {
  setup.output = &output_;
  startFakeConsole(setup);
}

CapturedConsole::~CapturedConsole() {
  // Later output must not reach this object's string.
  startFakeConsole(ConsoleSetup{});
}

std::string CapturedConsole::output() const {
  return output_;
}

std::string CapturedConsole::screenRow(int row) const {
  std::string text = consoleState().screen.at(static_cast<std::size_t>(row - 1));
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

RunEnded expectRunEnd(const std::function<void()>& body) {
  if (std::optional<RunEnded> end = endOf(body)) return *end;
  ADD_FAILURE() << "the run did not end";
  return RunEnded{ExitStatus::Success, 0xFFFF};
}

}  // namespace huevox::testing
