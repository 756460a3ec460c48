/*
 * Checks how DOS paths become canonical text and then host paths. The first group gives text to
 * the normalizer under set current directories and compares status, text and drive number. The
 * second maps paths to files below the game root, where host names may be in any case, and the
 * last tests cover the host path's length limit and the check for existing paths. All of them run
 * on the fixture's temporary drives, with C: as the current drive.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "runtime/machine/dos_file_state.h"
#include "runtime/machine/dos_paths.h"
#include "tests/machine/dos_path_test.h"

namespace {

struct NormalizeCase {
  std::string text;
  DosPathStatus status;
  // Compared only when the status is ok, as is the drive, which counts from A: as 0.
  std::string canonical;
  unsigned drive;
};

void PrintTo(const NormalizeCase& c, std::ostream* os) { *os << c.text; }

class DosPathNormalizing : public DosPathTest,
                           public ::testing::WithParamInterface<NormalizeCase> {};

const std::string k63(63, 'n');

// \xxx...\xxx... with a separator every 50 characters and no trailing one.
std::string path_of_length(std::size_t length) {
  // Components of at most 49 characters stay under the limit of 63 for one name, so only the total
  // length can make such a path fail.
  std::string path;
  while (path.size() < length) path += path.size() % 50 == 0 ? '\\' : 'x';
  return path;
}

std::string components(int count) {
  std::string path = "C:";
  for (int i = 0; i < count; ++i) path += "\\D";
  return path;
}

}  // namespace

TEST_P(DosPathNormalizing, GivesTheCanonicalFormOrRefuses) {
  // With a different directory on each drive, a relative path shows whose directory was used: D:x
  // must land in \DATA although C: is current.
  g_dos.current_directory[kDosDriveC] = "\\GAME";
  g_dos.current_directory[kDosDriveD] = "\\DATA";
  DosPath path;
  ASSERT_EQ(rt_dos_normalize_path(GetParam().text, path), GetParam().status);
  if (GetParam().status != DosPathStatus::ok) return;
  EXPECT_EQ(path.text, GetParam().canonical);
  EXPECT_EQ(path.drive, GetParam().drive);
}

// Going up from the root stays at the root, and names such as .a and ... are ordinary names. The
// character [ comes right after Z, so it tests the upper edge of the drive letters. E: is accepted
// here, although no folder stands behind it. The length limit leaves out the drive: 299 characters
// pass and become 301 with C: in front.
INSTANTIATE_TEST_SUITE_P(
    Cases, DosPathNormalizing,
    ::testing::Values(
        NormalizeCase{"\\data\\file.dat", DosPathStatus::ok, "C:\\DATA\\FILE.DAT", 2},
        NormalizeCase{"  d:/movies/./intro.fvf", DosPathStatus::ok, "D:\\MOVIES\\INTRO.FVF", 3},
        NormalizeCase{"C:\\A\\..\\..\\B", DosPathStatus::ok, "C:\\B", 2},
        NormalizeCase{"c:\\", DosPathStatus::ok, "C:\\", 2},
        NormalizeCase{"\\", DosPathStatus::ok, "C:\\", 2},
        NormalizeCase{"/x///y\\", DosPathStatus::ok, "C:\\X\\Y", 2},
        NormalizeCase{"sub\\f", DosPathStatus::ok, "C:\\GAME\\SUB\\F", 2},
        NormalizeCase{"", DosPathStatus::ok, "C:\\GAME", 2},
        NormalizeCase{"..\\..\\x", DosPathStatus::ok, "C:\\X", 2},
        NormalizeCase{"D:x", DosPathStatus::ok, "D:\\DATA\\X", 3},  // D:'s own directory
        NormalizeCase{"\\.a\\...\\b", DosPathStatus::ok, "C:\\.A\\...\\B", 2},
        NormalizeCase{"1:\\x", DosPathStatus::bad_drive, "", 0},
        NormalizeCase{"[:\\x", DosPathStatus::bad_drive, "", 0},
        NormalizeCase{"E:\\x", DosPathStatus::ok, "E:\\X", 4},
        NormalizeCase{"\\" + k63, DosPathStatus::ok, "C:\\" + std::string(63, 'N'), 2},
        NormalizeCase{"\\" + k63 + "n", DosPathStatus::too_long, "", 0},
        NormalizeCase{components(32), DosPathStatus::ok, components(32), 2},
        NormalizeCase{components(33), DosPathStatus::too_long, "", 0},
        NormalizeCase{path_of_length(299), DosPathStatus::ok, "C:" + dos_upper(path_of_length(299)),
                      2},
        NormalizeCase{path_of_length(300), DosPathStatus::too_long, "", 0},
        // A relative path counts with the current directory: \GAME\ and 294 make 300.
        NormalizeCase{path_of_length(295).substr(1), DosPathStatus::too_long, "", 0}));

namespace {

struct MappingCase {
  std::string dos_path;
  bool must_exist;
  DosPathPlace place;
  // Empty where no host path is compared.
  std::string host;  // below the game root
};

void PrintTo(const MappingCase& c, std::ostream* os) { *os << c.dos_path; }

// The installer and a disc copy leave names in any case.
class DosPathMapping : public DosPathTest, public ::testing::WithParamInterface<MappingCase> {
 protected:
  void SetUp() override {
    DosPathTest::SetUp();
    make_file("hd/data/merix.ini");
    make_file("hd/SaveGame/Slot1.Sav");
    make_file("cd/movies/Intro.FVF");
  }
};

}  // namespace

TEST_P(DosPathMapping, FindsHostNamesInAnyCaseInsideTheDriveFolders) {
  const DosHostPath mapped = rt_dos_host_path(GetParam().dos_path, GetParam().must_exist);
  EXPECT_EQ(mapped.place, GetParam().place);
  if (!GetParam().host.empty()) {
    EXPECT_EQ(mapped.host, host(GetParam().host).string());
  }
}

// The must_exist flag makes a difference on the CD only: a missing file there is not_mapped with
// it, but gets a path without it, while C: maps new names either way. Folders that exist keep
// their host spelling, so NEW.TXT goes into hd/data. Going up with .. does not leave the drive's
// folder.
INSTANTIATE_TEST_SUITE_P(
    Cases, DosPathMapping,
    ::testing::Values(
        MappingCase{"C:\\DATA\\MERIX.INI", false, DosPathPlace::hard_disk, "hd/data/merix.ini"},
        MappingCase{"c:\\savegame\\slot1.sav", true, DosPathPlace::hard_disk,
                    "hd/SaveGame/Slot1.Sav"},
        MappingCase{"C:\\..\\..\\DATA\\MERIX.INI", false, DosPathPlace::hard_disk,
                    "hd/data/merix.ini"},
        MappingCase{"C:\\", false, DosPathPlace::hard_disk, "hd"},
        // New names keep the DOS spelling, also below a new folder.
        MappingCase{"C:\\data\\new.txt", false, DosPathPlace::hard_disk, "hd/data/NEW.TXT"},
        MappingCase{"C:\\NEWDIR\\NEW.TXT", true, DosPathPlace::hard_disk, "hd/NEWDIR/NEW.TXT"},
        MappingCase{"D:\\MOVIES\\INTRO.FVF", true, DosPathPlace::cd, "cd/movies/Intro.FVF"},
        MappingCase{"D:\\MOVIES\\NONE.FVF", true, DosPathPlace::not_mapped, ""},
        MappingCase{"D:\\MOVIES\\NONE.FVF", false, DosPathPlace::cd, "cd/movies/NONE.FVF"},
        MappingCase{"E:\\X", false, DosPathPlace::not_mapped, ""},
        MappingCase{"1:\\X", false, DosPathPlace::bad_drive, ""}));

TEST_F(DosPathTest, HostPathLongerThanItsBufferIsRefused) {
  // This root does not exist on the host, and the mapping works all the same. 690 characters, 3
  // for /hd and 6 for /ABCDE make 699; one more letter makes 700, which is refused.
  g_game_root = std::string(690, 'r');
  EXPECT_EQ(rt_dos_host_path("C:\\ABCDE", false).place, DosPathPlace::hard_disk);  // 699
  EXPECT_EQ(rt_dos_host_path("C:\\ABCDEF", false).place, DosPathPlace::too_long);
}

TEST_F(DosPathTest, PathExistsOnlyForFilesAndFoldersThatAreThere) {
  make_file("hd/Data/Merix.Ini");
  make_file("cd/Movies/Intro.fvf");
  std::string found;
  EXPECT_TRUE(rt_dos_path_exists("C:\\DATA\\MERIX.INI", found));
  EXPECT_EQ(found, host("hd/Data/Merix.Ini").string());
  // A folder counts as existing just as a file does, and the host spelling comes back.
  EXPECT_TRUE(rt_dos_path_exists("D:\\MOVIES", found));
  EXPECT_EQ(found, host("cd/Movies").string());
  EXPECT_FALSE(rt_dos_path_exists("C:\\DATA\\NONE.INI", found));
  EXPECT_FALSE(rt_dos_path_exists("D:\\NONE", found));
  // The same path exists on C:, so the answer must depend on the drive letter.
  EXPECT_FALSE(rt_dos_path_exists("A:\\DATA\\MERIX.INI", found));
}
