// What the unit tests and the fuzz targets ask of the operating system
// beyond what the programs ask of it: scratch folders, a second process,
// read-only files, an ordinary user to open them as, and the environment.
// Built into the unit tests and the fuzz targets only; each platform has its
// own side.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/files.h"

namespace huevox::platform::for_tests {

// A new, empty folder in the system's temporary folder, its name beginning
// with `prefix`; throws std::runtime_error when none can be made.
std::string makeTemporaryFolder(const std::string& prefix);

// Runs `body` in a copy of this process and returns the exit code it gave
// (its low byte), or -1 when the copy could not be made or did not exit.
int exitCodeInChild(const std::function<int()>& body);

// Makes `name` read-only for everyone; false when it cannot.
bool makeReadOnly(const std::string& name);

// Writes `count` bytes at the 0-based `offset` of an open file, going on
// after a partial write, as the programs never do (they write through
// mappings): for the tests of what an open handle allows.
TransferResult writeAtOffset(FileHandle file, const void* source, std::size_t count,
                             std::int64_t offset);

// Sets the environment variable `name` to `value`, or removes it where
// `value` holds nothing.
void setEnvironmentVariable(const std::string& name, const std::optional<std::string>& value);

// Whether this process is above the permission bits (root).
bool ignoresPermissions();

// Hands `names` over to an ordinary user who is not this process's own;
// false when that cannot be done.
bool handToOrdinaryUser(const std::vector<std::string>& names);

// Makes the regular file `name` this process's standard input, or, for the
// empty name, gives back the one it had before; false when it cannot.
bool redirectStandardInput(const std::string& name);

// Makes this process (a child of exitCodeInChild) that ordinary user for the
// rest of its life; false when it cannot drop its privileges.
bool becomeOrdinaryUser();

}  // namespace huevox::platform::for_tests
