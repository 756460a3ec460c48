/*
 * Raises the DOS find first and find next calls against folders made on the host, then checks
 * which names come back, in what order, and what the transfer area holds. The fixture fills a
 * folder on drive C: with valid and invalid 8.3 names, and one helper walks a whole search and
 * leaves the registers as the last, failing call set them. Find next knows its search by the slot
 * number that find first put in the transfer area, so a test that moves the area also moves
 * between searches.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utime.h>

#include <ctime>
#include <ostream>
#include <string>
#include <vector>

#include "runtime/machine/cpu_state.h"
#include "runtime/machine/dos_file_state.h"
#include "runtime/machine/guest_memory.h"
#include "tests/machine/dos_path_test.h"

namespace {

constexpr std::uint16_t kFindFirst = 0x4E00;
constexpr std::uint16_t kFindNext = 0x4F00;
constexpr std::uint32_t kDta = 0x22000;
constexpr std::uint32_t kOtherDta = 0x23000;
constexpr std::uint32_t kFolders = 0x10;

std::string dta_name() { return peek_text(g_dos.transfer_area + 30); }

// Every name a search hands out, find first then find next until no more.
std::vector<std::string> find_all(const std::string& pattern, std::uint32_t attributes) {
  std::vector<std::string> names;
  g_cpu.ecx = attributes;
  // The loop ends at the first call that sets CF, and that call's error stays in AX for the caller
  // to check.
  for (DosPathTest::int21_with_path(kFindFirst, pattern); g_cpu.CF == 0;
       DosPathTest::int21(kFindNext)) {
    EXPECT_EQ(g_cpu.eax & 0xFFFF, 0u);
    names.push_back(dta_name());
  }
  return names;
}

struct FindCase {
  std::string pattern;
  std::uint32_t attributes;
  std::vector<std::string> names;
  std::uint16_t error;  // of find first when nothing is found
};

// GoogleTest prints a failing parameter through this overload instead of dumping the bytes of the
// struct.
void PrintTo(const FindCase& c, std::ostream* os) { *os << c.pattern << " cx=" << c.attributes; }

// C:\Data holds files and a folder whose host names are in any case, some
// of them no valid 8.3 names, and two names that differ only in case.
class DosFind : public DosPathTest {
 protected:
  void SetUp() override {
    DosPathTest::SetUp();
    g_dos.transfer_area = kDta;
    // Each file holds its own name as content, so its size is the length of that name, 7 for
    // DUP.TXT.
    for (const char* name : {"foo", "foo.txt", "FooBar.Dat", "bar.txt", "readme.md", "DUP.TXT",
                             "dup.txt", "LongFileName.txt", "a.b.c", "with space.txt",
                             "x.long", "no.", "\xC3\xA9t\xC3\xA9.txt"})
      make_file(std::string("hd/Data/") + name, name);
    make_folder("hd/Data/Sub");
  }
};

class DosFindPatterns : public DosFind, public ::testing::WithParamInterface<FindCase> {};

// Thirteen files give six names: DUP.TXT and dup.txt count once, and six are not valid 8.3 names,
// such as x.long with its long extension. FOO.TXT sorts before FOOBAR.DAT because a dot is lower
// than B.
const std::vector<std::string> kAllFiles = {"BAR.TXT", "DUP.TXT",    "FOO",
                                            "FOO.TXT", "FOOBAR.DAT", "README.MD"};

}  // namespace

TEST_P(DosFindPatterns, ListMatchingValidNamesInSortedOrder) {
  EXPECT_EQ(find_all(GetParam().pattern, GetParam().attributes), GetParam().names);
  // A search that found something ends with error 18 from find next; an empty one ends with find
  // first's own error.
  expect_error(GetParam().names.empty() ? GetParam().error : 18);
}

// A missing folder or an unused drive letter answers 18, like a pattern without a match. Error 3
// is left for a drive that is no letter and for a name of 64 characters.
INSTANTIATE_TEST_SUITE_P(
    Cases, DosFindPatterns,
    ::testing::Values(
        FindCase{"C:\\DATA\\*", 0, kAllFiles, 0},
        FindCase{"c:\\data\\*.*", 0x27, kAllFiles, 0},  // other attribute bits filter nothing
        FindCase{"C:\\DATA\\FOO", 0, {"FOO"}, 0},
        FindCase{"C:\\DATA\\FOO*", 0, {"FOO", "FOO.TXT", "FOOBAR.DAT"}, 0},
        FindCase{"C:\\DATA\\*.TXT", 0, {"BAR.TXT", "DUP.TXT", "FOO.TXT"}, 0},
        FindCase{"C:\\DATA\\?OO.*", 0, {"FOO", "FOO.TXT"}, 0},
        FindCase{"C:\\DATA\\*",
                 kFolders,
                 {".", "..", "BAR.TXT", "DUP.TXT", "FOO", "FOO.TXT", "FOOBAR.DAT", "README.MD",
                  "SUB"},
                 0},
        FindCase{"data\\s*", kFolders, {"SUB"}, 0},
        FindCase{"data\\s*", 0, {}, 18},
        FindCase{"C:\\DATA\\NONE*", 0, {}, 18},
        FindCase{"C:\\NODIR\\*", 0, {}, 18},
        FindCase{"A:\\*", 0, {}, 18},
        FindCase{"1:\\*", 0, {}, 3},
        FindCase{"C:\\" + std::string(64, 'X') + "\\*", 0, {}, 3}));

// Four folders of 63 characters and one of 40, then \*: 299 characters, the
// most a path may have; with the drive in front its canonical form is longer.
TEST_F(DosFind, APatternPathOfTheLongestLengthIsSearched) {
  std::string dos_folder;
  std::string host_folder = "hd";
  for (const std::string& name : {std::string(63, 'a'), std::string(63, 'b'),
                                  std::string(63, 'c'), std::string(63, 'd'),
                                  std::string(40, 'e')}) {
    // The separators count too: 4 * 64 + 41 for the folders and 2 for \* make 299.
    dos_folder += "\\" + name;
    host_folder += "/" + name;
  }
  make_file(host_folder + "/deep.txt");
  EXPECT_EQ(find_all(dos_folder + "\\*", 0), std::vector<std::string>{"DEEP.TXT"});
}

TEST_F(DosFind, ANameInTwoCasesIsTheFileThatOpeningItFinds) {
  // Only the lower-case copy grows, to 24 bytes, so a size of 7 proves that the upper-case file
  // was chosen.
  make_file("hd/Data/dup.txt", "a longer lower-case copy");
  find_all("C:\\DATA\\DUP.TXT", 0);
  EXPECT_EQ(rd32(kDta + 26), 7u) << "the size of DUP.TXT";
}

TEST_F(DosFind, FillsTheTransferAreaAsDosLaysItOut) {
  make_file("cd/Movies/Intro.fvf", "twelve bytes");
  std::tm stamp{};
  stamp.tm_year = 2001 - 1900;
  stamp.tm_mon = 1;
  stamp.tm_mday = 3;
  stamp.tm_hour = 4;
  stamp.tm_min = 5;
  stamp.tm_sec = 7;
  stamp.tm_isdst = -1;
  const utimbuf times{std::mktime(&stamp), std::mktime(&stamp)};
  ASSERT_EQ(utime(host("cd/Movies/Intro.fvf").c_str(), &times), 0);
  // The 0xEE pattern tells bytes that were never written from bytes that were set to zero.
  for (std::uint32_t i = 0; i < 43; ++i) wr8(kDta + i, 0xEE);

  // The helper also makes a find next that fails, so the checks below need that call to leave the
  // entry in place.
  EXPECT_EQ(find_all("D:\\MOVIES\\INTRO.*", 0), std::vector<std::string>{"INTRO.FVF"});
  EXPECT_LT(rd8(kDta), 16u) << "the find slot";
  for (std::uint32_t i = 1; i < 21; ++i) EXPECT_EQ(rd8(kDta + i), 0xEEu) << "not written";
  EXPECT_EQ(rd8(kDta + 21), 0x21u) << "a file on the CD is read only";
  // DOS time counts seconds in pairs, so 7 is stored as 3; its years start at 1980, so 2001 is
  // stored as 21.
  EXPECT_EQ(rd16(kDta + 22), (4u << 11) | (5u << 5) | 3u);
  EXPECT_EQ(rd16(kDta + 24), (21u << 9) | (2u << 5) | 3u);
  EXPECT_EQ(rd32(kDta + 26), 12u);
  for (std::uint32_t i = 30 + 9; i < 43; ++i) EXPECT_EQ(rd8(kDta + i), 0u) << "zero-filled";

  find_all("D:\\MOVIES", kFolders);
  EXPECT_EQ(rd8(kDta + 21), 0x11u);
  ASSERT_EQ(chmod(host("hd/Data/bar.txt").c_str(), 0444), 0);
  find_all("C:\\DATA\\BAR.TXT", 0);
  EXPECT_EQ(rd8(kDta + 21), 0x21u) << "read only on the host";
}

TEST_F(DosFind, TheSeventeenthSearchTakesTheSlotOfTheFirst) {
  g_dos.transfer_area = kOtherDta;
  int21_with_path(kFindFirst, "C:\\DATA\\FOO*");
  ASSERT_EQ(g_cpu.CF, 0u);
  g_dos.transfer_area = kDta;
  // These sixteen searches write to kDta, so kOtherDta keeps the slot number of the first search.
  for (int search = 2; search <= 17; ++search) int21_with_path(kFindFirst, "C:\\DATA\\*.TXT");
  EXPECT_EQ(rd8(kDta), rd8(kOtherDta));

  g_dos.transfer_area = kOtherDta;
  // The old area now leads to the newer search, which goes on after BAR.TXT; the first search
  // would have given FOO.TXT.
  int21(kFindNext);
  EXPECT_EQ(dta_name(), "DUP.TXT") << "the seventeenth search's second entry";
}

TEST_F(DosFind, PathsAndAnswersAtTheEndOfGuestMemoryStayInsideIt) {
  constexpr std::uint32_t kLastBytes = 0xFFFFFFF0;
  g_dos.transfer_area = kLastBytes;
  // The path and its NUL fit in the 16 bytes below the transfer area, which itself runs over the
  // end of memory.
  poke_text(kLastBytes - 16, "C:\\DATA\\FOO*");
  g_cpu.edx = kLastBytes - 16;
  g_cpu.ecx = 0;
  int21(kFindFirst);
  EXPECT_EQ(g_cpu.CF, 0u);
  // 0xFFFFFFF0 + 21 wraps to 5, so the attribute is read at address 5 and the name at 14.
  const std::uint32_t entry = kLastBytes + 21;  // guest addresses wrap at 4 GB
  EXPECT_EQ(rd8(entry), 0x20u);
  EXPECT_EQ(peek_text(entry + 9), "FOO");

  // A path without its NUL before the end goes on at guest address 0.
  guest_copy_in(0xFFFFFFFE, "C:", 2);
  // The path starts two bytes before the end, so its NUL belongs at address 0.
  wr8(0, 0);
  g_cpu.edx = 0xFFFFFFFE;
  // The answer goes to ESI, and for the root it is a lone NUL, which just fits the last byte.
  g_cpu.esi = 0xFFFFFFFF;
  int21(0x3B00);  // change directory
  EXPECT_EQ(g_cpu.CF, 0u);
  g_cpu.edx = 0;  // the current drive
  int21(0x4700);  // current directory
  EXPECT_EQ(g_cpu.CF, 0u);
  EXPECT_EQ(rd8(0xFFFFFFFF), 0u) << "the root's empty text";
}
