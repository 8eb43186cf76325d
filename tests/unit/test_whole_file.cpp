// Files written all or nothing: the earlier file stays byte for byte
// what it was whatever step fails, no temporary is left, and the failure
// comes with the system's reason.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "scratch_folder.h"
#include "support/whole_file.h"

namespace {

using zarvek::FullVolumeForTesting;

class WholeFile : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = scratch::MakeFolder(L"zarvek_whole_");
    ASSERT_FALSE(dir_.empty());
    path_ = dir_ + L"\\target.txt";
  }
  void TearDown() override { scratch::RemoveTree(dir_); }
  std::vector<std::wstring> Files() const { return scratch::NamesIn(dir_); }
  std::string Read() const { return scratch::ReadBytes(path_); }
  void Write(const std::string& s) {
    ASSERT_EQ(zarvek::WriteWholeFile(path_, s), DWORD{ERROR_SUCCESS});
  }

  std::wstring dir_, path_;
};

const std::string kOld = "first line\r\nsecond line\r\n";
const std::string kNew = "a longer text than before\r\nin three\r\nlines\r\n";

// The volume fills at every byte of the new text in turn: every write
// short of the whole fails as a full disk, leaving the earlier file (or
// no file) and nothing else; the first that fits writes it whole.
TEST_F(WholeFile, AFullVolumeAtEveryByteLeavesTheEarlierFile) {
  for (bool existing : {true, false}) {
    for (size_t room = 0; room <= kNew.size(); ++room) {
      SCOPED_TRACE(std::to_string(room) + (existing ? " over a file" : " new"));
      DeleteFileW(path_.c_str());
      if (existing) Write(kOld);
      DWORD result;
      {
        FullVolumeForTesting full(room);
        result = zarvek::WriteWholeFile(path_, kNew);
      }
      if (room < kNew.size()) {
        EXPECT_EQ(result, DWORD{ERROR_DISK_FULL});
        EXPECT_EQ(Read(), existing ? kOld : "<missing>");
        EXPECT_EQ(Files().size(), existing ? 1u : 0u) << "a temporary was left";
      } else {
        EXPECT_EQ(result, DWORD{ERROR_SUCCESS});
        EXPECT_EQ(Read(), kNew);
        EXPECT_EQ(Files(), std::vector<std::wstring>{L"target.txt"});
      }
    }
  }
}

// Steps that fail for other reasons: the reason is the system's code.
TEST_F(WholeFile, OtherFailuresLeaveTheFileAndSayWhy) {
  Write(kOld);
  {
    // Another program holds the file and lets nobody replace it.
    HANDLE held = CreateFileW(path_.c_str(), GENERIC_READ, FILE_SHARE_READ,
                              nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    EXPECT_NE(zarvek::WriteWholeFile(path_, kNew), DWORD{ERROR_SUCCESS});
    CloseHandle(held);
  }
  EXPECT_EQ(Read(), kOld);
  EXPECT_EQ(Files(), std::vector<std::wstring>{L"target.txt"});

  ASSERT_TRUE(SetFileAttributesW(path_.c_str(), FILE_ATTRIBUTE_READONLY));
  EXPECT_EQ(zarvek::WriteWholeFile(path_, kNew), DWORD{ERROR_ACCESS_DENIED});
  SetFileAttributesW(path_.c_str(), FILE_ATTRIBUTE_NORMAL);
  EXPECT_EQ(Read(), kOld);

  EXPECT_EQ(zarvek::WriteWholeFile(dir_ + L"\\no such folder\\x.txt", kNew),
            DWORD{ERROR_PATH_NOT_FOUND});
  EXPECT_EQ(Files(), std::vector<std::wstring>{L"target.txt"});
}

TEST_F(WholeFile, AReplacementKeepsTheAttributes) {
  Write(kOld);
  ASSERT_TRUE(SetFileAttributesW(path_.c_str(), FILE_ATTRIBUTE_HIDDEN));
  Write(kNew);
  EXPECT_EQ(Read(), kNew);
  EXPECT_TRUE(GetFileAttributesW(path_.c_str()) & FILE_ATTRIBUTE_HIDDEN);
}

// Files that carry the temporary's names already (the user's own, or
// what a killed write left) are never written over: the write goes
// through the next free name, and leaves them as they were.
TEST_F(WholeFile, FilesOfTheTemporarysNameAreLeftAlone) {
  const std::wstring theirs[] = {path_ + L".tmp", path_ + L".1.tmp"};
  for (const std::wstring& p : theirs) {
    HANDLE f = CreateFileW(p.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(f, INVALID_HANDLE_VALUE);
    DWORD put = 0;
    WriteFile(f, "theirs", 6, &put, nullptr);
    CloseHandle(f);
  }
  for (bool existing : {false, true}) {
    SCOPED_TRACE(existing ? "over a file" : "new");
    Write(existing ? kNew : kOld);
    for (const std::wstring& p : theirs)
      EXPECT_EQ(scratch::ReadBytes(p), "theirs");
    std::vector<std::wstring> names = Files();
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names,
              (std::vector<std::wstring>{L"target.txt", L"target.txt.1.tmp",
                                         L"target.txt.tmp"}));
  }
  EXPECT_EQ(Read(), kNew);
}

// In place, room is made before any old byte changes: a full volume at
// any byte leaves the old text, growing or shrinking alike.
TEST_F(WholeFile, InPlaceTheOldTextStaysUntilThereIsRoom) {
  const std::pair<std::string, std::string> cases[] = {
      {kOld, kNew}, {kNew, kOld}, {kOld, kOld}, {"", kNew}};
  for (const auto& [before, after] : cases) {
    for (size_t room = 0; room <= after.size(); ++room) {
      SCOPED_TRACE(before + " -> " + after + " room " + std::to_string(room));
      Write(before);
      zarvek::UniqueFile file(CreateFileW(path_.c_str(),
                                          GENERIC_READ | GENERIC_WRITE, 0,
                                          nullptr, OPEN_EXISTING, 0, nullptr));
      ASSERT_TRUE(file);
      DWORD result;
      {
        FullVolumeForTesting full(room);
        result = zarvek::RewriteInPlace(file.get(), before, after);
      }
      file.reset();
      const size_t growth =
          after.size() > before.size() ? after.size() - before.size() : 0;
      if (room < growth) {
        EXPECT_EQ(result, DWORD{ERROR_DISK_FULL});
        EXPECT_EQ(Read(), before);
      } else {
        EXPECT_EQ(result, DWORD{ERROR_SUCCESS});
        EXPECT_EQ(Read(), after);
      }
      if (room > growth + 1) break;  // more room changes nothing
    }
  }
}

TEST(WholeFileMessages, TheReasonComesFromTheCode) {
  const std::pair<DWORD, const wchar_t*> cases[] = {
      {ERROR_DISK_FULL, L"the disk is full"},
      {ERROR_HANDLE_DISK_FULL, L"the disk is full"},
      {ERROR_ACCESS_DENIED, L"access is denied"},
      {ERROR_NOT_ENOUGH_MEMORY, L"there is not enough memory"},
      {ERROR_OUTOFMEMORY, L"there is not enough memory"},
      {ERROR_SHARING_VIOLATION, L"another program is using the file"},
  };
  for (const auto& [code, text] : cases)
    EXPECT_EQ(zarvek::WriteErrorText(code).find(text), 0u) << code;
  // Any other code is named, with the system's text where it has one.
  EXPECT_NE(zarvek::WriteErrorText(ERROR_INVALID_NAME).find(L"0x0000007B"),
            std::wstring::npos);
}

}  // namespace
