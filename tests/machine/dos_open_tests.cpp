/*
 * Checks the DOS open and create calls on paths: the handle or error they answer, the log line
 * they leave, the rights of the host file behind the handle, and the limits on open files and path
 * length. The tests place files below a temporary game root, raise int 21h with a path, and look
 * at the registers and the shared handle table. Handles 0 to 4 are never given out, so the first
 * file gets 5.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "runtime/machine/cpu_state.h"
#include "runtime/machine/dos_file_state.h"
#include "tests/machine/dos_path_test.h"

namespace {

constexpr std::uint16_t kOpen = 0x3D00;
constexpr std::uint16_t kCreate = 0x3C00;

struct OpenCase {
  std::uint16_t ax;  // function and access mode
  std::string path;
  std::uint16_t error;  // 0: opens
  std::string log;      // a line the log holds afterwards
};

void PrintTo(const OpenCase& c, std::ostream* os) { *os << std::hex << c.ax << " " << c.path; }

class DosOpening : public DosPathTest, public ::testing::WithParamInterface<OpenCase> {
 protected:
  void SetUp() override {
    DosPathTest::SetUp();
    make_file("hd/data/merix.ini", "settings");
    make_file("cd/movies/intro.fvf", "movie");
  }
};

}  // namespace

TEST_P(DosOpening, AnswersAHandleOrTheDosError) {
  // Success replaces the whole of EAX, while an error must leave this mark in the upper half.
  g_cpu.eax = 0xABCD0000;
  int21_with_path(GetParam().ax, GetParam().path);
  if (GetParam().error == 0) {
    EXPECT_EQ(g_cpu.CF, 0u);
    EXPECT_EQ(g_cpu.eax, 5u) << "all of EAX is the handle";
  } else {
    expect_error(GetParam().error);
    EXPECT_EQ(g_cpu.eax >> 16, 0xABCDu);
    EXPECT_EQ(rt_dos_open_file_count(), 0);
  }
  EXPECT_NE(log_text().find(GetParam().log), std::string::npos) << log_text();
}

// On C: a missing file in a folder that exists is error 2, and a missing folder is error 3.
// Creating on the CD is refused with 5 even for a file that is there.
INSTANTIATE_TEST_SUITE_P(
    Cases, DosOpening,
    ::testing::Values(
        OpenCase{kOpen | 2, "c:\\data\\MERIX.INI", 0, "dos: open 'c:\\data\\MERIX.INI' -> 5\n"},
        OpenCase{kCreate, "C:\\DATA\\NEW.TXT", 0, "-> 5\n"},
        // The CD opens read only whatever the access mode asks.
        OpenCase{kOpen | 1, "d:\\movies\\intro.fvf", 0, "-> 5\n"},
        OpenCase{kOpen, "C:\\DATA\\NONE.INI", 2, "dos: open 'C:\\DATA\\NONE.INI' failed (2)\n"},
        OpenCase{kOpen, "C:\\NODIR\\NONE.INI", 3, "failed (3)\n"},
        OpenCase{kCreate, "C:\\NODIR\\NEW.TXT", 3, "failed (3)\n"},
        OpenCase{kOpen, "C:\\DATA", 5, "failed (5)\n"},  // a folder is no file
        OpenCase{kOpen, "D:\\MOVIES\\NONE.FVF", 2, "dos: open 'D:\\MOVIES\\NONE.FVF' -> not found\n"},
        OpenCase{kCreate, "D:\\MOVIES\\INTRO.FVF", 5, ""},
        OpenCase{kOpen, "E:\\X", 2, "-> not found\n"},
        OpenCase{kOpen, "\\" + std::string(64, 'X'), 3, "failed (3)\n"}));

TEST_F(DosPathTest, CreateTruncatesTheFileThatExistsInAnotherCaseAndNewNamesAreUpperCase) {
  make_file("hd/data/merix.ini", "old settings");
  int21_with_path(kCreate, "C:\\DATA\\MERIX.INI");
  ASSERT_EQ(g_cpu.CF, 0u);
  int21_with_path(kCreate, "C:\\DATA\\new.txt");
  ASSERT_EQ(g_cpu.CF, 0u);
  // Upper-case letters sort before lower-case ones, so NEW.TXT comes first. A single merix.ini
  // means that create reused the file and made no second one in upper case.
  EXPECT_EQ(names_in("hd/data"), (std::vector<std::string>{"NEW.TXT", "merix.ini"}));
  EXPECT_EQ(std::filesystem::file_size(host("hd/data/merix.ini")), 0u);
}

TEST_F(DosPathTest, AccessModesGiveTheHostFileItsRights) {
  make_file("hd/f.txt", "abc");
  make_file("cd/f.txt", "abc");
  const auto open_and_try = [](std::uint16_t ax, const char* path) {
    int21_with_path(ax, path);
    EXPECT_EQ(g_cpu.CF, 0u) << path;
    const int file = g_dos.host_files[g_cpu.eax & 0xFFFF];
    char byte = 0;
    // A braced list is evaluated from left to right, so the read comes before the write. The file
    // keeps its three bytes throughout, so a failed read means missing rights and not an empty
    // file.
    return std::pair{read(file, &byte, 1) == 1, write(file, "x", 1) == 1};
  };
  EXPECT_EQ(open_and_try(kOpen | 0, "C:\\F.TXT"), std::pair(true, false));
  EXPECT_EQ(open_and_try(kOpen | 1, "C:\\F.TXT"), std::pair(false, true));
  EXPECT_EQ(open_and_try(kOpen | 2, "C:\\F.TXT"), std::pair(true, true));
  // 0xC2 is access mode 2 with higher bits set, and these do not change the rights.
  EXPECT_EQ(open_and_try(kOpen | 0xC2, "C:\\F.TXT"), std::pair(true, true));  // sharing bits
  EXPECT_EQ(open_and_try(kOpen | 2, "D:\\F.TXT"), std::pair(true, false));
}

TEST_F(DosPathTest, FiftyNineFilesAreOpenAtMostAndAFreedNumberIsGivenOutAgain) {
  make_file("hd/f.txt");
  // Handles 5 to 63 make 59 files; the next open finds no free slot and answers error 4.
  for (std::uint32_t expected = 5; expected < 64; ++expected) {
    int21_with_path(kOpen, "C:\\F.TXT");
    ASSERT_EQ(g_cpu.eax, expected);
  }
  int21_with_path(kOpen, "C:\\F.TXT");
  expect_error(4);
  EXPECT_EQ(rt_dos_open_file_count(), 59);

  // The slots are emptied by hand, 9 before 7, to show that the lowest free number is taken and
  // not the one freed first. The descriptor must be closed before -1 overwrites its number.
  close(g_dos.host_files[9]);
  g_dos.host_files[9] = -1;
  close(g_dos.host_files[7]);
  g_dos.host_files[7] = -1;
  int21_with_path(kOpen, "C:\\F.TXT");
  EXPECT_EQ(g_cpu.eax, 7u);

  rt_dos_reset();
  int21_with_path(kOpen, "C:\\F.TXT");
  EXPECT_EQ(g_cpu.eax, 5u) << "after a reset the first file gets handle 5";
}

TEST_F(DosPathTest, APathLongerThanTheDosBufferIsRefusedNotCut) {
  make_file("hd/f.txt");
  // Trailing separators add length without changing the name: 6 + 293 is the longest path allowed,
  // and one more character is refused.
  int21_with_path(kOpen, "\\F.TXT" + std::string(293, '\\'));  // 299 characters
  EXPECT_EQ(g_cpu.CF, 0u);
  // Cut to 299 characters this would open F.TXT.
  int21_with_path(kOpen, "\\F.TXT" + std::string(293, '\\') + "X");
  expect_error(3);
}
