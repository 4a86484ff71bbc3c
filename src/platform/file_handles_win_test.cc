// The Windows file layer's own cases (file_handles_test.cc has the contract
// of every system): a device name, the kind of a refused write, and the
// texts of the system's own codes.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/file_handles.h"
#include "test_support.h"

namespace huevox::platform {
namespace {

using huevox::testing::ScopedTempDir;
using huevox::testing::writeFile;

TEST(WindowsFileHandles, ADeviceNameIsNoRegularFile) {
  ScopedTempDir dir;
  for (const bool forWriting : {false, true}) {
    const OpenResult opened = openExisting("NUL", forWriting);
    EXPECT_EQ(opened.status.kind, FileError::NoDevice) << "for writing " << forWriting;
    EXPECT_FALSE(opened.handle.valid());
  }
}

TEST(WindowsFileHandles, AWriteThroughAReadOnlyHandleIsAccessDenied) {
  ScopedTempDir dir;
  writeFile("data", std::string("0123456789"));
  const OpenResult reading = openExisting("data", false);
  ASSERT_TRUE(reading.status.ok());
  const TransferResult refused = writeAtOffset(reading.handle, "x", 1, 0);
  EXPECT_EQ(refused.status.kind, FileError::AccessDenied);
  closeHandle(reading.handle);
}

TEST(WindowsFileHandles, ErrorsWithASystemCodeReadAsTheSystemDescribesThem) {
  EXPECT_EQ(fileErrorText({FileError::NotFound, ERROR_FILE_NOT_FOUND}),
            fileErrorText({FileError::NotFound, 0}));
  const std::string text = fileErrorText({FileError::AccessDenied, ERROR_ACCESS_DENIED});
  ASSERT_FALSE(text.empty());
  EXPECT_NE(text.back(), '\n');
  EXPECT_NE(text.back(), '.');
}

}  // namespace
}  // namespace huevox::platform
