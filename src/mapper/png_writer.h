// PNG encoding of an RGBA picture into memory.
#pragma once

#include <string>
#include <vector>

namespace huevox::mapper {

// Returns false (and sets `error`) when the picture cannot be encoded.
bool encodePng(const std::vector<unsigned char>& rgba, int width, int height,
               std::vector<unsigned char>& png, std::string& error);

}  // namespace huevox::mapper
