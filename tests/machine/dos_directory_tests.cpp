/*
 * Runs the DOS calls that make, remove, change and report directories, against host folders that
 * stand for the drives. A call takes its function number and arguments from g_cpu and guest memory
 * and reports failure through the carry flag and an error code. The tests then look at three
 * places: the registers, the folder names on the host, and the directory that g_dos keeps for each
 * drive, from which later relative paths start.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>

#include "runtime/machine/cpu_state.h"
#include "runtime/machine/dos_file_state.h"
#include "tests/machine/dos_path_test.h"

namespace {

constexpr std::uint16_t kMakeDirectory = 0x3900;
constexpr std::uint16_t kRemoveDirectory = 0x3A00;
constexpr std::uint16_t kChangeDirectory = 0x3B00;
constexpr std::uint16_t kCurrentDirectory = 0x4700;
constexpr std::uint32_t kAnswer = 0x21000;

struct DirectoryCase {
  std::uint16_t ax;
  std::string path;
  std::uint16_t error;  // 0: success
};

void PrintTo(const DirectoryCase& c, std::ostream* os) { *os << std::hex << c.ax << " " << c.path; }

// C: holds Saves (with a file) and Empty; D: holds Movies.
class DosDirectories : public DosPathTest, public ::testing::WithParamInterface<DirectoryCase> {
 protected:
  void SetUp() override {
    DosPathTest::SetUp();
    make_file("hd/Saves/slot.sav");
    make_folder("hd/Empty");
    make_folder("cd/Movies");
  }
};

// Drive 0 means the current drive, 1 is A: and 26 is Z:. The old text is put there first so that
// an empty answer, which stands for the root, is seen to have been written. The answer has no
// drive letter and no leading backslash, unlike the entry in g_dos.
std::string current_directory_of(std::uint8_t drive) {
  g_cpu.edx = drive;
  g_cpu.esi = kAnswer;
  poke_text(kAnswer, "garbage");
  DosPathTest::int21(kCurrentDirectory);
  EXPECT_EQ(g_cpu.CF, 0u);
  return peek_text(kAnswer);
}

}  // namespace

TEST_P(DosDirectories, AnswerAsDosDoes) {
  int21_with_path(GetParam().ax, GetParam().path);
  if (GetParam().error == 0) {
    EXPECT_EQ(g_cpu.CF, 0u);
  } else {
    expect_error(GetParam().error);
  }
}

// Making and removing answer 5 where the path can be read but the change is refused, and 3 where
// the path itself is bad, as with drive 1: or a name of 64 letters. Changing directory answers 3
// for each failure here. Every case gets a new fixture, so the folder one case removes is there
// again for the next.
INSTANTIATE_TEST_SUITE_P(
    Cases, DosDirectories,
    ::testing::Values(DirectoryCase{kMakeDirectory, "C:\\NEW", 0},
                      DirectoryCase{kMakeDirectory, "C:\\SAVES", 0},  // exists already
                      DirectoryCase{kMakeDirectory, "C:\\NONE\\NEW", 5},
                      DirectoryCase{kMakeDirectory, "D:\\NEW", 5},
                      DirectoryCase{kMakeDirectory, "A:\\NEW", 5},
                      DirectoryCase{kMakeDirectory, "1:\\NEW", 3},
                      DirectoryCase{kMakeDirectory, "\\" + std::string(64, 'N'), 3},
                      DirectoryCase{kRemoveDirectory, "c:\\empty", 0},
                      DirectoryCase{kRemoveDirectory, "C:\\SAVES", 5},  // not empty
                      DirectoryCase{kRemoveDirectory, "C:\\NONE", 5},
                      DirectoryCase{kRemoveDirectory, "D:\\MOVIES", 5},
                      DirectoryCase{kRemoveDirectory, "1:\\X", 3},
                      DirectoryCase{kChangeDirectory, "C:\\SAVES", 0},
                      DirectoryCase{kChangeDirectory, "d:movies", 0},
                      DirectoryCase{kChangeDirectory, "C:\\NONE", 3},
                      DirectoryCase{kChangeDirectory, "C:\\SAVES\\SLOT.SAV", 3},
                      DirectoryCase{kChangeDirectory, "D:\\NONE", 3},
                      DirectoryCase{kChangeDirectory, "A:\\", 3},
                      DirectoryCase{kChangeDirectory, "1:\\", 3}));

TEST_F(DosPathTest, MadeFoldersTakeTheDosSpellingAndRemovedOnesGo) {
  int21_with_path(kMakeDirectory, "C:\\Saves");
  int21_with_path(kMakeDirectory, "C:\\SAVES\\Sub");  // finds the new folder in any case
  ASSERT_EQ(g_cpu.CF, 0u);
  // A single name shows that the second call went into the first folder and did not make another
  // beside it.
  EXPECT_EQ(names_in("hd"), std::vector<std::string>{"SAVES"});
  EXPECT_EQ(names_in("hd/SAVES"), std::vector<std::string>{"SUB"});
  int21_with_path(kRemoveDirectory, "c:\\saves\\sub");
  ASSERT_EQ(g_cpu.CF, 0u);
  EXPECT_TRUE(names_in("hd/SAVES").empty());
}

TEST_F(DosPathTest, ChangeDirectorySetsTheDirectoryOfThePathsDriveThatRelativePathsStartAt) {
  make_file("hd/Data/Sub/f.txt");
  make_folder("cd/Movies");
  // The path is relative and spelled unlike the host's Data/Sub; what is stored is absolute, in
  // capitals and without the dot.
  int21_with_path(kChangeDirectory, "data\\.\\sub");
  ASSERT_EQ(g_cpu.CF, 0u);
  int21_with_path(kChangeDirectory, "d:\\movies");
  ASSERT_EQ(g_cpu.CF, 0u);
  EXPECT_EQ(g_dos.current_drive, kDosDriveC) << "the current drive stays";
  EXPECT_EQ(g_dos.current_directory[kDosDriveC], "\\DATA\\SUB");
  EXPECT_EQ(g_dos.current_directory[kDosDriveD], "\\MOVIES");

  EXPECT_EQ(current_directory_of(0), "DATA\\SUB");
  EXPECT_EQ(current_directory_of(4), "MOVIES");
  EXPECT_EQ(current_directory_of(1), "") << "A: is at its root";
  EXPECT_EQ(current_directory_of(26), "") << "Z:";

  int21_with_path(0x3D00, "f.txt");
  EXPECT_EQ(g_cpu.CF, 0u) << "opened in the current directory";
  int21_with_path(kChangeDirectory, "..");
  EXPECT_EQ(g_dos.current_directory[kDosDriveC], "\\DATA");
  int21_with_path(kChangeDirectory, "\\");
  EXPECT_EQ(g_dos.current_directory[kDosDriveC], "\\");
}

TEST_F(DosPathTest, ChangeToAMissingDirectoryIsLoggedAndChangesNothing) {
  int21_with_path(kChangeDirectory, "c:\\none");
  expect_error(3);
  EXPECT_EQ(g_dos.current_directory[kDosDriveC], "\\");
  EXPECT_NE(log_text().find("dos: chdir 'c:\\none' -> not found\n"), std::string::npos);
}

TEST_F(DosPathTest, ACurrentDirectoryLongerThanItsFieldIsRefused) {
  std::string directory;
  std::string host_folder = "hd";
  // Each round adds ten characters, and twelve rounds make 120. With \XY that is 123, which still
  // fits; \LONGNAME adds nine more. That folder is made on the host, so only the length can be the
  // reason for the refusal.
  while (directory.size() + 10 <= kDosDirectoryMax) {
    directory += "\\ABCDEFGHI";
    host_folder += "/ABCDEFGHI";
  }
  make_folder(host_folder + "/XY/LONGNAME");
  int21_with_path(kChangeDirectory, directory + "\\XY");  // 123 characters
  ASSERT_EQ(g_cpu.CF, 0u);
  int21_with_path(kChangeDirectory, "LONGNAME");  // would make 132
  expect_error(3);
  EXPECT_EQ(g_dos.current_directory[kDosDriveC], directory + "\\XY");
}

TEST_F(DosPathTest, CurrentDirectoryOfADriveAboveZIsAnInvalidDrive) {
  // The error code may replace only the low 16 bits of eax, so the upper half is given a value to
  // look for afterwards.
  g_cpu.eax = 0x12340000;
  g_cpu.edx = 27;
  g_cpu.esi = kAnswer;
  poke_text(kAnswer, "kept");
  int21(kCurrentDirectory);
  expect_error(15);
  EXPECT_EQ(g_cpu.eax >> 16, 0x1234u);
  EXPECT_EQ(peek_text(kAnswer), "kept");
}
