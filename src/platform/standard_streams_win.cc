// The standard streams as on every other system, from the start, before
// main: binary mode, so that the programs' bytes and line ends are their own
// (no CR added before LF, no Ctrl-Z taken as the end of input); and a
// standard output that is a console reads UTF-8 and the colour sequences of
// a terminal where the console can (Windows 10 and later), for the text
// that huevox2-map writes there. The console's own modes and code page are
// put back at the end. CMake compiles this file into each program itself,
// so the linker never leaves it out.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <initializer_list>

namespace huevox::platform {
namespace {

HANDLE g_console = INVALID_HANDLE_VALUE;
DWORD g_savedMode = 0;
UINT g_savedCodePage = 0;

void giveConsoleBack() {
  ::SetConsoleMode(g_console, g_savedMode);
  if (g_savedCodePage != 0) ::SetConsoleOutputCP(g_savedCodePage);
}

struct StandardStreams {
  StandardStreams() {
    for (std::FILE* stream : {stdin, stdout, stderr}) _setmode(_fileno(stream), _O_BINARY);
    HANDLE output = ::GetStdHandle(STD_OUTPUT_HANDLE);
    DWORD mode = 0;
    if (!::GetConsoleMode(output, &mode)) return;  // redirected
    g_console = output;
    g_savedMode = mode;
    g_savedCodePage = ::GetConsoleOutputCP();
    ::SetConsoleMode(output, mode | ENABLE_PROCESSED_OUTPUT | ENABLE_VIRTUAL_TERMINAL_PROCESSING);
    ::SetConsoleOutputCP(CP_UTF8);
    std::atexit(giveConsoleBack);
  }
};

const StandardStreams g_standardStreams;

}  // namespace
}  // namespace huevox::platform
