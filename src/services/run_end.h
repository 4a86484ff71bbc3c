// The three ways a run ends (orderly, fatal report, break), the message
// table and the exit statuses. Every end but a finished pass's (which
// returns to main) unwinds to main as a RunEnded exception, so open files
// close on the way and tests can observe the end.
#pragma once

#include <cstdint>
#include <source_location>
#include <string>

namespace huevox {

// What the process tells its parent.
enum class ExitStatus : int {
  Success = 0,       // "Done!" or a help screen
  NotPatched = 1,    // the run stopped without patching, for a reason it printed
  Fatal = 2,         // a fatal error report
  Interrupted = 130  // "*Break*"
};

// High byte: class (10h for failures of operations, 80h for the console's
// own texts); low byte: the number within the class.
using ErrorCode = std::uint16_t;

namespace errors {
inline constexpr ErrorCode kIllegalFunctionCall = 0x1005;
inline constexpr ErrorCode kOverflow = 0x1006;
inline constexpr ErrorCode kOutOfMemory = 0x1007;
inline constexpr ErrorCode kDivisionByZero = 0x100B;
inline constexpr ErrorCode kTypeMismatch = 0x100D;
inline constexpr ErrorCode kOutOfStringSpace = 0x100E;
inline constexpr ErrorCode kDeviceTimeout = 0x1018;
inline constexpr ErrorCode kDeviceFault = 0x1019;
inline constexpr ErrorCode kOutOfPaper = 0x101B;
inline constexpr ErrorCode kBadFileNameOrNumber = 0x1034;
inline constexpr ErrorCode kFileNotFound = 0x1035;
inline constexpr ErrorCode kFileAlreadyOpen = 0x1037;
inline constexpr ErrorCode kDeviceIoError = 0x1039;
inline constexpr ErrorCode kDiskFull = 0x103D;
inline constexpr ErrorCode kInputPastEndOfFile = 0x103E;
inline constexpr ErrorCode kBadRecordNumber = 0x103F;
inline constexpr ErrorCode kBadFileName = 0x1040;
inline constexpr ErrorCode kTooManyFiles = 0x1043;
inline constexpr ErrorCode kDeviceUnavailable = 0x1044;
inline constexpr ErrorCode kPermissionDenied = 0x1046;
inline constexpr ErrorCode kDiskNotReady = 0x1047;
inline constexpr ErrorCode kDiskMediaError = 0x1048;
inline constexpr ErrorCode kAdvancedFeatureUnavailable = 0x1049;
inline constexpr ErrorCode kPathFileAccessError = 0x104B;
inline constexpr ErrorCode kPathNotFound = 0x104C;
inline constexpr ErrorCode kUnprintableError = 0x10FF;

inline constexpr ErrorCode kRedoFromStart = 0x8000;
inline constexpr ErrorCode kHitAnyKey = 0x8007;
inline constexpr ErrorCode kBreak = 0x800D;
}  // namespace errors

inline constexpr const char* kModuleName = "HUEVOX2X";

// Thrown by endRun, fatalError and breakRun; caught only by main (and tests).
struct RunEnded {
  ExitStatus status;
  ErrorCode code;  // 0 for an orderly end
};

// The text of a code; "Unprintable error" for a code without one. A code of
// class 0 is taken as class 10h.
std::string messageText(ErrorCode code);

// "SSSS:OOOO": a stable name for a call site, derived from its source file
// and line, so that a user's report points at one place in the code.
std::string callSiteAddress(const std::source_location& where);

// "<message> in module HUEVOX2X at address SSSS:OOOO"
std::string reportLine(ErrorCode code, const std::source_location& where);

// The orderly end: writes nothing.
[[noreturn]] void endRun(ExitStatus status);

// The fatal error report; `where` is the call site of the failing operation.
[[noreturn]] void fatalError(ErrorCode code,
                             const std::source_location& where = std::source_location::current());

// The break end: "*Break*" right where the cursor stands.
[[noreturn]] void breakRun();

// Termination, the same for every end: closes all files, runs the closing
// "Hit any key" step where the console is not redirected, gives the terminal
// back, and returns the exit status for main to return.
int finishRun(const RunEnded& end);

}  // namespace huevox
