#include "test_support.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <stdexcept>

#include <gtest/gtest.h>

#include "services/console.h"
#include "services/files.h"

namespace huevox::testing {

ScopedTempDir::ScopedTempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "huevox2-test-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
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

CapturedConsole::CapturedConsole(bool outputRedirected, bool withScreen, int rows, int columns,
                                 std::string arguments) {
  fd_ = ::memfd_create("console", MFD_CLOEXEC);
  ConsoleSetup setup;
  setup.inputRedirected = true;
  setup.outputRedirected = outputRedirected;
  setup.withScreen = withScreen;
  setup.outputFd = fd_;
  setup.rows = rows;
  setup.columns = columns;
  setup.arguments = std::move(arguments);
  startConsoleForTest(setup);
}

CapturedConsole::~CapturedConsole() {
  startConsoleForTest(ConsoleSetup{});
  ::close(fd_);
}

std::string CapturedConsole::output() const {
  std::string text;
  char buffer[4096];
  off_t at = 0;
  for (;;) {
    ssize_t n = ::pread(fd_, buffer, sizeof buffer, at);
    if (n <= 0) break;
    text.append(buffer, static_cast<std::size_t>(n));
    at += n;
  }
  return text;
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
