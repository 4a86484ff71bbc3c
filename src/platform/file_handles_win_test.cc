// The Windows file layer on real files in a scratch folder: opens and their
// refusals, positioned transfers, the lock, mappings at any offset, the
// letter-case lookup and whole-file replacement.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/file_handles.h"
#include "platform/file_mappings.h"
#include "platform/file_replace.h"

namespace huevox::platform {
namespace {

// A fresh folder, made the current one for the test.
class WindowsFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    wchar_t temp[MAX_PATH];
    ASSERT_NE(::GetTempPathW(MAX_PATH, temp), 0u);
    folder_ = std::wstring(temp) + L"huevox2-test-" + std::to_wstring(::GetCurrentProcessId()) +
              L"-" + std::to_wstring(::GetTickCount64());
    ASSERT_TRUE(::CreateDirectoryW(folder_.c_str(), nullptr));
    wchar_t here[MAX_PATH];
    ::GetCurrentDirectoryW(MAX_PATH, here);
    previous_ = here;
    ASSERT_TRUE(::SetCurrentDirectoryW(folder_.c_str()));
  }

  void TearDown() override {
    ::SetCurrentDirectoryW(previous_.c_str());
    WIN32_FIND_DATAW found;
    HANDLE search = ::FindFirstFileW((folder_ + L"\\*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
      do {
        const std::wstring name = found.cFileName;
        if (name == L"." || name == L"..") continue;
        const std::wstring path = folder_ + L"\\" + name;
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
          ::RemoveDirectoryW(path.c_str());
        } else {
          ::DeleteFileW(path.c_str());
        }
      } while (::FindNextFileW(search, &found));
      ::FindClose(search);
    }
    ::RemoveDirectoryW(folder_.c_str());
  }

  static void write(const std::string& name, const std::string& bytes) {
    HANDLE file = ::CreateFileA(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    ASSERT_TRUE(
        ::WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr));
    ::CloseHandle(file);
  }

  static std::string read(const std::string& name) {
    const OpenResult opened = openExisting(name, false);
    EXPECT_TRUE(opened.status.ok()) << name;
    if (!opened.status.ok()) return {};
    std::int64_t size = 0;
    EXPECT_TRUE(sizeOf(opened.handle, &size).ok());
    std::string bytes(static_cast<std::size_t>(size), '\0');
    const TransferResult got = readAtOffset(opened.handle, bytes.data(), bytes.size(), 0);
    EXPECT_EQ(got.count, bytes.size());
    closeHandle(opened.handle);
    return bytes;
  }

  static std::vector<std::wstring> entries() {
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW found;
    HANDLE search = ::FindFirstFileW(L"*", &found);
    if (search == INVALID_HANDLE_VALUE) return names;
    do {
      const std::wstring name = found.cFileName;
      if (name != L"." && name != L"..") names.push_back(name);
    } while (::FindNextFileW(search, &found));
    ::FindClose(search);
    return names;
  }

 private:
  std::wstring folder_;
  std::wstring previous_;
};

TEST_F(WindowsFiles, OpensOnlyExistingRegularFiles) {
  write("there.wad", "abc");
  ASSERT_TRUE(::CreateDirectoryA("folder", nullptr));
  struct Case {
    const char* name;
    FileError kind;
  } cases[] = {
      {"there.wad", FileError::None},
      {"missing.wad", FileError::NotFound},
      {"nowhere\\missing.wad", FileError::NotFound},
      {"there.wad\\inside.wad", FileError::NotADirectory},
      {"there.wad/inside.wad", FileError::NotADirectory},
      {"folder", FileError::IsADirectory},
      {"NUL", FileError::NoDevice},
  };
  for (const Case& c : cases) {
    for (bool forWriting : {false, true}) {
      const OpenResult opened = openExisting(c.name, forWriting);
      EXPECT_EQ(opened.status.kind, c.kind) << c.name << " for writing " << forWriting;
      EXPECT_EQ(opened.handle.valid(), c.kind == FileError::None) << c.name;
      if (opened.handle.valid()) {
        EXPECT_TRUE(closeHandle(opened.handle).ok());
      }
    }
  }
  // Opening never creates.
  EXPECT_FALSE(entryExists("missing.wad"));
  EXPECT_TRUE(entryExists("folder"));
}

TEST_F(WindowsFiles, TransfersAtOffsetsWithoutAFilePosition) {
  write("data", "0123456789");
  const OpenResult opened = openExisting("data", true);
  ASSERT_TRUE(opened.status.ok());
  const FileHandle file = opened.handle;
  EXPECT_EQ(writeAtOffset(file, "AB", 2, 4).count, 2u);
  char bytes[16] = {};
  EXPECT_EQ(readAtOffset(file, bytes, 3, 3).count, 3u);
  EXPECT_EQ(std::string(bytes, 3), "3AB");
  EXPECT_EQ(readAtOffset(file, bytes, 2, 0).count, 2u);
  EXPECT_EQ(std::string(bytes, 2), "01");
  // Short only at the end; nothing past it.
  const TransferResult tail = readAtOffset(file, bytes, sizeof bytes, 8);
  EXPECT_TRUE(tail.status.ok());
  EXPECT_EQ(tail.count, 2u);
  const TransferResult past = readAtOffset(file, bytes, sizeof bytes, 100);
  EXPECT_TRUE(past.status.ok());
  EXPECT_EQ(past.count, 0u);
  std::int64_t size = 0;
  EXPECT_TRUE(sizeOf(file, &size).ok());
  EXPECT_EQ(size, 10);
  EXPECT_TRUE(syncToDisk(file).ok());
  EXPECT_TRUE(closeHandle(file).ok());
  EXPECT_EQ(read("data"), "0123AB6789");

  // A read-only handle refuses to write.
  const OpenResult reading = openExisting("data", false);
  ASSERT_TRUE(reading.status.ok());
  const TransferResult refused = writeAtOffset(reading.handle, "x", 1, 0);
  EXPECT_EQ(refused.status.kind, FileError::AccessDenied);
  closeHandle(reading.handle);
}

TEST_F(WindowsFiles, TheLockKeepsASecondHolderAway) {
  write("archive", "bytes");
  const OpenResult first = openExisting("archive", true);
  const OpenResult second = openExisting("archive", true);
  ASSERT_TRUE(first.status.ok());
  ASSERT_TRUE(second.status.ok());
  EXPECT_TRUE(lockExclusive(first.handle).ok());
  EXPECT_EQ(lockExclusive(second.handle).kind, FileError::Locked);
  closeHandle(first.handle);
  EXPECT_TRUE(lockExclusive(second.handle).ok());
  closeHandle(second.handle);
}

TEST_F(WindowsFiles, MappingsAtAnyOffsetWriteThroughToTheFile) {
  // Past the system's allocation granularity, so the view starts before
  // the offset asked for.
  std::string bytes(200000, '.');
  write("big", bytes);
  const OpenResult opened = openExisting("big", true);
  ASSERT_TRUE(opened.status.ok());
  Mapping mapping;
  ASSERT_TRUE(mapShared(opened.handle, 70001, 10, true, &mapping).ok());
  ASSERT_NE(mapping.data, nullptr);
  EXPECT_EQ(mapping.size, 10u);
  EXPECT_EQ(mapping.data[0], '.');
  mapping.data[0] = 'X';
  mapping.data[9] = 'Y';
  EXPECT_TRUE(syncMapping(mapping).ok());
  releaseMappedPrefix(mapping, 5);
  unmap(mapping);
  EXPECT_EQ(mapping.data, nullptr);
  char back[10];
  EXPECT_EQ(readAtOffset(opened.handle, back, 10, 70001).count, 10u);
  EXPECT_EQ(back[0], 'X');
  EXPECT_EQ(back[9], 'Y');
  EXPECT_EQ(back[1], '.');

  // Nothing to map is no failure.
  Mapping empty;
  EXPECT_TRUE(mapShared(opened.handle, 0, 0, false, &empty).ok());
  EXPECT_EQ(empty.data, nullptr);
  closeHandle(opened.handle);

  // A read-only mapping reads the file as it is.
  const OpenResult reading = openExisting("big", false);
  ASSERT_TRUE(reading.status.ok());
  Mapping view;
  ASSERT_TRUE(mapShared(reading.handle, 0, bytes.size(), false, &view).ok());
  EXPECT_EQ(view.data[70001], 'X');
  int sum = 0;
  struct Context {
    const Mapping* view;
    int* sum;
  } context{&view, &sum};
  EXPECT_TRUE(guardMappedAccess(
                  [](void* c) {
                    auto* target = static_cast<Context*>(c);
                    *target->sum = target->view->data[70010];
                  },
                  &context)
                  .ok());
  EXPECT_EQ(sum, 'Y');
  unmap(view);
  closeHandle(reading.handle);
}

TEST_F(WindowsFiles, FindsANameInAnyLetterCase) {
  write("DOOM2.WAD", "iwad");
  const std::string name = resolveName("doom2.wad");
  EXPECT_EQ(read(name), "iwad");
  // Names with a folder are left as they are.
  EXPECT_EQ(resolveName(".\\doom2.wad"), ".\\doom2.wad");
  EXPECT_EQ(resolveName("missing.wad"), "missing.wad");
}

TEST_F(WindowsFiles, ReplacesAWholeFileOrLeavesATakenNameAlone) {
  const std::string first = "first";
  const std::string second = "second one";
  const auto bytes = [](const std::string& s) {
    return reinterpret_cast<const unsigned char*>(s.data());
  };
  EXPECT_TRUE(replaceFile("play.dat", bytes(first), first.size(), false).ok());
  EXPECT_EQ(read("play.dat"), first);
  EXPECT_EQ(replaceFile("play.dat", bytes(second), second.size(), false).kind, FileError::Exists);
  EXPECT_EQ(read("play.dat"), first);
  EXPECT_TRUE(replaceFile("play.dat", bytes(second), second.size(), true).ok());
  EXPECT_EQ(read("play.dat"), second);
  // No temporary file is left behind.
  EXPECT_EQ(entries(), std::vector<std::wstring>{L"play.dat"});
  // A folder that does not exist.
  EXPECT_EQ(replaceFile("nowhere\\play.dat", bytes(first), first.size(), true).kind,
            FileError::NotFound);
}

TEST_F(WindowsFiles, ErrorsReadAsTheSystemDescribesThem) {
  EXPECT_FALSE(fileErrorText({FileError::NotFound, 0}).empty());
  EXPECT_FALSE(fileErrorText({FileError::NotFound, ERROR_FILE_NOT_FOUND}).empty());
  EXPECT_NE(fileErrorText({FileError::NotFound, 0}), fileErrorText({FileError::DiskFull, 0}));
  // No line end or full stop at the end.
  const std::string text = fileErrorText({FileError::AccessDenied, ERROR_ACCESS_DENIED});
  ASSERT_FALSE(text.empty());
  EXPECT_NE(text.back(), '\n');
  EXPECT_NE(text.back(), '.');
}

}  // namespace
}  // namespace huevox::platform
