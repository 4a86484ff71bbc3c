// The standard streams in binary mode from the start, before main, so that
// the programs' bytes and line ends are those of every other system: no
// CR added before LF, no Ctrl-Z taken as the end of input. CMake compiles
// this file into each program itself, so the linker never leaves it out.
#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <initializer_list>

namespace huevox::platform {
namespace {

struct BinaryStandardStreams {
  BinaryStandardStreams() {
    for (std::FILE* stream : {stdin, stdout, stderr}) _setmode(_fileno(stream), _O_BINARY);
  }
};

const BinaryStandardStreams g_binaryStandardStreams;

}  // namespace
}  // namespace huevox::platform
