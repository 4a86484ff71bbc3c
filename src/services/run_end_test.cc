// Tests of the ends of a run: the report line and its address, the message
// table, and what each end writes.
#include "services/run_end.h"

#include <gtest/gtest.h>

#include <source_location>
#include <string>

#include "services/console.h"
#include "test_support.h"

namespace huevox {
namespace {

using testing::CapturedConsole;
using testing::expectRunEnd;

std::source_location here(std::source_location where = std::source_location::current()) {
  return where;
}

// Four upper-case hexadecimal digits, a colon and four more.
bool isAddress(const std::string& text) {
  if (text.size() != 9 || text[4] != ':') return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (i == 4) continue;
    const char c = text[i];
    if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))) return false;
  }
  return true;
}

TEST(ReportLine, IsMessageModuleAndAddress) {
  const std::string line = reportLine(errors::kOverflow, here());
  const std::string frame = "Overflow in module HUEVOX2X at address ";
  ASSERT_EQ(line.substr(0, frame.size()), frame);
  EXPECT_TRUE(isAddress(line.substr(frame.size()))) << line;
}

TEST(ReportLine, AddressIsStableForOneCallSiteAndDiffersBetweenSites) {
  auto first = [] { return here(); };
  auto second = [] { return here(); };
  EXPECT_EQ(callSiteAddress(first()), callSiteAddress(first()));
  EXPECT_NE(callSiteAddress(first()), callSiteAddress(second()));
  EXPECT_EQ(reportLine(errors::kBadRecordNumber, first()),
            reportLine(errors::kBadRecordNumber, first()));
}

struct MessageCase {
  ErrorCode code;
  const char* text;
};

void PrintTo(const MessageCase& c, std::ostream* os) {
  *os << std::hex << c.code;
}

class MessageTable : public ::testing::TestWithParam<MessageCase> {};

TEST_P(MessageTable, HoldsTheText) {
  EXPECT_EQ(messageText(GetParam().code), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Failures, MessageTable,
    ::testing::Values(
        MessageCase{0x1005, "Illegal function call"}, MessageCase{0x1006, "Overflow"},
        MessageCase{0x1007, "Out of memory"}, MessageCase{0x100B, "Division by zero"},
        MessageCase{0x100D, "Type mismatch"}, MessageCase{0x100E, "Out of string space"},
        MessageCase{0x1018, "Device timeout"}, MessageCase{0x1019, "Device fault"},
        MessageCase{0x101B, "Out of paper"}, MessageCase{0x1034, "Bad file name or number"},
        MessageCase{0x1035, "File not found"}, MessageCase{0x1037, "File already open"},
        MessageCase{0x1039, "Device I/O error"}, MessageCase{0x103D, "Disk full"},
        MessageCase{0x103E, "Input past end of file"}, MessageCase{0x103F, "Bad record number"},
        MessageCase{0x1040, "Bad file name"}, MessageCase{0x1043, "Too many files"},
        MessageCase{0x1044, "Device unavailable"}, MessageCase{0x1046, "Permission denied"},
        MessageCase{0x1047, "Disk not ready"}, MessageCase{0x1048, "Disk-media error"},
        MessageCase{0x1049, "Advanced feature unavailable"},
        MessageCase{0x104B, "Path/File access error"}, MessageCase{0x104C, "Path not found"},
        MessageCase{0x10FF, "Unprintable error"}));

INSTANTIATE_TEST_SUITE_P(ConsoleTexts, MessageTable,
                         ::testing::Values(MessageCase{0x8000, "Redo from start"},
                                           MessageCase{0x8007, "Hit any key to return to system"},
                                           MessageCase{0x8008, " in "},
                                           MessageCase{0x800B, "module "},
                                           MessageCase{0x800C, " at address "},
                                           MessageCase{0x800D, "*Break*"}));

// Class 0 is class 10h; codes without a text are "Unprintable error".
INSTANTIATE_TEST_SUITE_P(Fallbacks, MessageTable,
                         ::testing::Values(MessageCase{0x0006, "Overflow"},
                                           MessageCase{0x003F, "Bad record number"},
                                           MessageCase{0x0000, "Unprintable error"},
                                           MessageCase{0x1001, "Unprintable error"},
                                           MessageCase{0x1036, "Unprintable error"},
                                           MessageCase{0x10FE, "Unprintable error"},
                                           MessageCase{0x2006, "Unprintable error"},
                                           MessageCase{0x8001, "Unprintable error"},
                                           MessageCase{0x00FF, "Unprintable error"}));

TEST(FatalError, WritesTheReportBetweenLineEndsAndEndsWithStatusTwo) {
  CapturedConsole console;
  const std::source_location site = here();
  RunEnded end = expectRunEnd([&] { fatalError(errors::kOverflow, site); });
  EXPECT_EQ(end.status, ExitStatus::Fatal);
  EXPECT_EQ(end.code, errors::kOverflow);
  EXPECT_EQ(console.output(), "\r\n" + reportLine(errors::kOverflow, site) + "\r\n");
}

TEST(FatalError, TakesClassZeroAsClass10h) {
  CapturedConsole console;
  RunEnded end = expectRunEnd([] { fatalError(0x0006); });
  EXPECT_EQ(end.code, 0x1006);
  EXPECT_NE(console.output().find("\r\nOverflow in module HUEVOX2X at address "),
            std::string::npos);
}

TEST(FatalError, ReportsACodeWithoutTextAsUnprintable) {
  CapturedConsole console;
  RunEnded end = expectRunEnd([] { fatalError(0x1002); });
  EXPECT_EQ(end.code, 0x1002);
  EXPECT_EQ(console.output().rfind("\r\nUnprintable error in module HUEVOX2X at address ", 0), 0u)
      << console.output();
}

TEST(FatalError, OnTheScreenLeavesAnEmptyLineAboveTheReport) {
  CapturedConsole console(false, true);
  printLine("Proceeding with update modifications");
  const std::source_location site = here();
  expectRunEnd([&] { fatalError(errors::kFileNotFound, site); });
  EXPECT_EQ(console.screenRow(1), "Proceeding with update modifications");
  EXPECT_EQ(console.screenRow(2), "");
  EXPECT_EQ(console.screenRow(3), reportLine(errors::kFileNotFound, site));
  EXPECT_EQ(consoleState().cursorRow, 4);
  EXPECT_EQ(consoleState().cursorColumn, 1);
  EXPECT_EQ(console.output(), "") << "nothing goes to a redirected output that is not there";
}

TEST(FatalError, AfterInlineTextStartsOnTheNextLine) {
  CapturedConsole console;
  printInline("WORKING...");
  expectRunEnd([] { fatalError(errors::kDiskFull); });
  EXPECT_EQ(console.output().rfind("WORKING...\r\nDisk full in module HUEVOX2X at address ", 0), 0u)
      << console.output();
}

TEST(BreakRun, WritesBreakWhereTheCursorStands) {
  CapturedConsole console;
  printInline("? 12");
  RunEnded end = expectRunEnd([] { breakRun(); });
  EXPECT_EQ(end.status, ExitStatus::Interrupted);
  EXPECT_EQ(end.code, errors::kBreak);
  EXPECT_EQ(console.output(), "? 12*Break*");
}

TEST(EndRun, WritesNothing) {
  CapturedConsole console;
  RunEnded end = expectRunEnd([] { endRun(ExitStatus::NotPatched); });
  EXPECT_EQ(end.status, ExitStatus::NotPatched);
  EXPECT_EQ(end.code, 0);
  EXPECT_EQ(console.output(), "");
}

TEST(FinishRun, GivesTheExitStatusAndWritesNothingMoreWhenRedirected) {
  CapturedConsole console;
  EXPECT_EQ(finishRun(RunEnded{ExitStatus::Success, 0}), 0);
  EXPECT_EQ(finishRun(RunEnded{ExitStatus::NotPatched, 0}), 1);
  EXPECT_EQ(finishRun(RunEnded{ExitStatus::Fatal, errors::kOverflow}), 2);
  EXPECT_EQ(finishRun(RunEnded{ExitStatus::Interrupted, errors::kBreak}), 130);
  EXPECT_EQ(console.output(), "") << "no closing step on a redirected console";
}

}  // namespace
}  // namespace huevox
