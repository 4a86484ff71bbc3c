// Replacing a file as a whole, so that a reader sees the old file or the
// whole new one, never a part.
#pragma once

#include <cstddef>
#include <string>

#include "platform/file_error.h"

namespace huevox::platform {

// Writes `size` bytes to `name` through a temporary file in the same
// directory, made durable before it takes the name. Without `replaceExisting` an
// existing entry of the name is left alone and the answer is Exists. On any
// failure the temporary file is gone and `name` is as it was.
FileStatus replaceFile(const std::string& name, const unsigned char* bytes, std::size_t size,
                       bool replaceExisting);

}  // namespace huevox::platform
