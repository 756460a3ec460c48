/*
 * Runs the DOS calls that work on a file by its name (attributes, delete, rename, and create or
 * open on a read-only file), then the host's own step for putting one file over another. The DOS
 * calls go through g_cpu and answer with the carry flag and an error code, while
 * rt_dos_replace_file takes two DOS paths and returns only whether it worked. Each test starts
 * from the same small tree and compares the host's folder listings afterwards, so a refused call
 * is also seen to have changed nothing.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "runtime/machine/cpu_state.h"
#include "runtime/machine/dos_host_steps.h"
#include "tests/machine/dos_path_test.h"
#include "tests/support/noted_disc_steps.h"

namespace {

constexpr std::uint16_t kCreateFile = 0x3C00;
constexpr std::uint16_t kOpenFile = 0x3D00;
constexpr std::uint16_t kDelete = 0x4100;
constexpr std::uint16_t kGetAttributes = 0x4300;
constexpr std::uint16_t kSetAttributes = 0x4301;
constexpr std::uint16_t kRename = 0x5600;
// Rename needs two paths in guest memory at once, so the second lies 0x400 bytes past the first,
// out of its way.
constexpr std::uint32_t kSecondPath = DosPathTest::kPathArgument + 0x400;

const std::string kTooLong = "\\" + std::string(64, 'X');

struct EntryCase {
  std::uint16_t ax;
  std::string path;
  std::uint16_t error;       // 0: success
  std::uint16_t attributes;  // CX after success
};

void PrintTo(const EntryCase& c, std::ostream* os) { *os << std::hex << c.ax << " " << c.path; }

// C:\Data holds old.txt, Taken.txt and Locked.txt (no owner write bit);
// D:\Movies holds intro.fvf.
class DosFileEntries : public DosPathTest {
 protected:
  void SetUp() override {
    DosPathTest::SetUp();
    make_file("hd/Data/old.txt", "old");
    make_file("hd/Data/Taken.txt", "taken");
    make_file("hd/Data/Locked.txt", "locked");
    // This replaces all the mode bits, leaving the owner's read bit alone. The file can still be
    // read, which the tests need to check its text.
    std::filesystem::permissions(host("hd/Data/Locked.txt"), std::filesystem::perms::owner_read);
    make_file("cd/Movies/intro.fvf");
  }

  // The new name goes in through edi; the old one takes the usual place of a path argument. The
  // caller reads the result from g_cpu.
  static void rename(const std::string& from, const std::string& to) {
    poke_text(kSecondPath, to);
    g_cpu.edi = kSecondPath;
    int21_with_path(kRename, from);
  }
};

class DosFileEntryCases : public DosFileEntries, public ::testing::WithParamInterface<EntryCase> {};

}  // namespace

TEST_P(DosFileEntryCases, AnswerAsDosDoes) {
  // Reading the attributes has to replace this value, while setting them leaves it, which is why
  // the kSetAttributes case expects 0xFFFF.
  g_cpu.ecx = 0xFFFF;
  int21_with_path(GetParam().ax, GetParam().path);
  if (GetParam().error != 0) return expect_error(GetParam().error);
  EXPECT_EQ(g_cpu.CF, 0u);
  EXPECT_EQ(g_cpu.ecx, GetParam().attributes);
}

// The attributes are bits: 0x20 for a file, 0x10 for a folder, and 0x01 added for read-only.
// Locked.txt is therefore 0x21, and so is the file on D:, where everything counts as read-only,
// even the folder with 0x11. A missing file is error 2 when its attributes are read but 5 when it
// is deleted.
INSTANTIATE_TEST_SUITE_P(
    Cases, DosFileEntryCases,
    ::testing::Values(EntryCase{kGetAttributes, "C:\\DATA\\OLD.TXT", 0, 0x20},
                      EntryCase{kGetAttributes, "c:\\data", 0, 0x10},
                      EntryCase{kGetAttributes, "C:\\DATA\\LOCKED.TXT", 0, 0x21},
                      EntryCase{kGetAttributes, "D:\\MOVIES\\INTRO.FVF", 0, 0x21},
                      EntryCase{kGetAttributes, "D:\\MOVIES", 0, 0x11},
                      EntryCase{kGetAttributes, "C:\\DATA\\NONE.TXT", 2, 0},
                      EntryCase{kGetAttributes, "D:\\NONE.TXT", 2, 0},
                      EntryCase{kGetAttributes, "A:\\OLD.TXT", 2, 0},
                      EntryCase{kGetAttributes, kTooLong, 3, 0},
                      EntryCase{kSetAttributes, "C:\\DATA\\OLD.TXT", 0, 0xFFFF},
                      EntryCase{kDelete, "C:\\DATA\\NONE.TXT", 5, 0},
                      EntryCase{kDelete, "C:\\DATA", 5, 0},
                      EntryCase{kDelete, "D:\\MOVIES\\INTRO.FVF", 5, 0},
                      EntryCase{kDelete, "A:\\OLD.TXT", 2, 0},
                      EntryCase{kDelete, "1:\\OLD.TXT", 2, 0},
                      EntryCase{kDelete, kTooLong, 3, 0}));

TEST_F(DosFileEntries, DeleteRemovesTheFileFoundInAnyCase) {
  int21_with_path(kDelete, "C:\\DATA\\OLD.TXT");
  EXPECT_EQ(g_cpu.CF, 0u);
  EXPECT_EQ(names_in("hd/Data"), (std::vector<std::string>{"Locked.txt", "Taken.txt"}));
}

// The mode bits decide, also for root, whom the host lets write anything.
TEST_F(DosFileEntries, AReadOnlyFileIsNeitherDeletedNorEmptiedNorOpenedForWriting) {
  // Opens the file anew at each call, so it sees what is on the disc after the attempt just made.
  const auto file_text = [this] {
    std::ifstream in(host("hd/Data/Locked.txt"));
// GCC 12 at -O2 sees a null pointer in the stream buffer's own reads.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnull-dereference"
    return std::string(std::istreambuf_iterator<char>(in), {});
#pragma GCC diagnostic pop
  };
  // The low bits of an open call give the access: 1 is writing, 2 is reading and writing, and 0,
  // used after the loop, is reading. Creating is in the list because it would empty a file that
  // exists.
  for (const std::uint16_t ax : {kDelete, kCreateFile, std::uint16_t(kOpenFile | 1), std::uint16_t(kOpenFile | 2)}) {
    SCOPED_TRACE(ax);
    int21_with_path(ax, "C:\\DATA\\LOCKED.TXT");
    expect_error(5);
    EXPECT_EQ(file_text(), "locked");
  }
  int21_with_path(kOpenFile, "C:\\DATA\\LOCKED.TXT");
  EXPECT_EQ(g_cpu.CF, 0u) << "reading it is allowed";
}

TEST_F(DosFileEntries, RenameMovesAFileOnCToANewDosName) {
  rename("C:\\DATA\\OLD.TXT", "c:\\data\\new.txt");
  EXPECT_EQ(g_cpu.CF, 0u);
  // Finding the file under its new name shows that the first rename worked; this one also moves it
  // to another folder.
  rename("C:\\DATA\\NEW.TXT", "C:\\MOVED.TXT");
  EXPECT_EQ(g_cpu.CF, 0u);
  EXPECT_EQ(names_in("hd/Data"), (std::vector<std::string>{"Locked.txt", "Taken.txt"}));
  EXPECT_EQ(names_in("hd"), (std::vector<std::string>{"Data", "MOVED.TXT"}));
}

TEST_F(DosFileEntries, RenameNeverReplacesAFileAndNeverTouchesTheCd) {
  const std::vector<std::pair<std::string, std::string>> refused = {
      {"C:\\DATA\\OLD.TXT", "C:\\DATA\\TAKEN.TXT"},  // exists in another case
      {"C:\\DATA\\OLD.TXT", "C:\\DATA\\OLD.TXT"},
      {"C:\\DATA\\NONE.TXT", "C:\\DATA\\NEW.TXT"},
      {"D:\\MOVIES\\INTRO.FVF", "C:\\INTRO.FVF"},
      {"C:\\DATA\\OLD.TXT", "D:\\OLD.TXT"},
      {"C:\\DATA\\OLD.TXT", "A:\\OLD.TXT"},
  };
  // All the attempts run on one tree, so each refusal must leave it as it was for the next one.
  // Renaming a file to its own name is refused too, since that name is taken.
  for (const auto& [from, to] : refused) {
    rename(from, to);
    expect_error(5);
  }
  rename("C:\\DATA\\OLD.TXT", kTooLong);
  expect_error(3);
  EXPECT_EQ(names_in("hd/Data"),
            (std::vector<std::string>{"Locked.txt", "Taken.txt", "old.txt"}));
  EXPECT_EQ(names_in("hd"), std::vector<std::string>{"Data"});
  EXPECT_EQ(names_in("cd/Movies"), std::vector<std::string>{"intro.fvf"});
}

TEST_F(DosFileEntries, ReplacingPutsAFileOverAnotherInOneStepOrMakesItsName) {
  make_file("hd/Data/new.txt", "new");
  // The file takes over the name as the host already spells it, Taken.txt, and new.txt is gone
  // from the listing. Where no file has the target name, as with FRESH.TXT below, one is made in
  // the DOS spelling.
  EXPECT_TRUE(rt_dos_replace_file("C:\\DATA\\NEW.TXT", "c:\\data\\TAKEN.TXT"));
  EXPECT_EQ(names_in("hd/Data"), (std::vector<std::string>{"Locked.txt", "Taken.txt", "old.txt"}));
  std::ifstream taken(host("hd/Data/Taken.txt"));
  std::string text;
  taken >> text;
  EXPECT_EQ(text, "new");
  EXPECT_TRUE(rt_dos_replace_file("C:\\DATA\\OLD.TXT", "C:\\FRESH.TXT"));
  EXPECT_EQ(names_in("hd"), (std::vector<std::string>{"Data", "FRESH.TXT"}));
}

// A power cut leaves the earlier file or the new one whole: the new file's
// bytes are on the disc before it takes the name, and the folder's entry is
// flushed after. A new file that cannot be flushed does not take the name.
TEST_F(DosFileEntries, ReplacingFlushesTheNewFileBeforeItsRenameAndTheFolderAfter) {
  const NotedDiscSteps noted;
  const std::string folder = host("hd/Data").string();
  EXPECT_TRUE(rt_dos_replace_file("C:\\DATA\\OLD.TXT", "C:\\DATA\\TAKEN.TXT"));
  EXPECT_EQ(NotedDiscSteps::steps(),
            (std::vector<std::string>{"flush " + folder + "/old.txt",
                                      "rename " + folder + "/old.txt " + folder + "/Taken.txt",
                                      "flush folder " + folder}));
  // The first replacement used up old.txt, so it is made again, and the noted steps are cleared so
  // that the next list holds only the second attempt.
  make_file("hd/Data/old.txt", "old");
  NotedDiscSteps::steps().clear();
  NotedDiscSteps::refuse_file_flushes() = true;
  EXPECT_FALSE(rt_dos_replace_file("C:\\DATA\\OLD.TXT", "C:\\DATA\\TAKEN.TXT"));
  // The list ends at the refused flush: neither the rename nor the folder flush was tried.
  EXPECT_EQ(NotedDiscSteps::steps(), std::vector<std::string>{"flush " + folder + "/old.txt"});
  EXPECT_EQ(names_in("hd/Data"), (std::vector<std::string>{"Locked.txt", "Taken.txt", "old.txt"}))
      << "the new file that could not be flushed keeps its name";
}

// What DOS would not delete is not replaced either, and nothing moves off C:.
TEST_F(DosFileEntries, ReplacingLeavesAReadOnlyFileAFolderAndTheCdAlone) {
  make_folder("hd/Data/Folder");
  const std::vector<std::pair<std::string, std::string>> refused = {
      {"C:\\DATA\\OLD.TXT", "C:\\DATA\\LOCKED.TXT"},
      {"C:\\DATA\\OLD.TXT", "C:\\DATA\\FOLDER"},
      {"C:\\DATA\\NONE.TXT", "C:\\DATA\\TAKEN.TXT"},
      {"D:\\MOVIES\\INTRO.FVF", "C:\\DATA\\TAKEN.TXT"},
      {"C:\\DATA\\OLD.TXT", "D:\\MOVIES\\INTRO.FVF"},
      {"C:\\DATA\\OLD.TXT", "A:\\OLD.TXT"},
      {"C:\\DATA\\OLD.TXT", kTooLong},
  };
  // There is no error code to compare here, only false, so the listings below have to show that
  // both files of each pair are still in place.
  for (const auto& [from, to] : refused) EXPECT_FALSE(rt_dos_replace_file(from, to)) << to;
  EXPECT_EQ(names_in("hd/Data"),
            (std::vector<std::string>{"Folder", "Locked.txt", "Taken.txt", "old.txt"}));
  EXPECT_EQ(names_in("cd/Movies"), std::vector<std::string>{"intro.fvf"});
}
