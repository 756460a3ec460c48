/*
 * Has stat and the DOS directory search fill a record at a fixed guest address, then reads its
 * fields back through the offset constants. One parameterised test takes stat through paths that
 * exist and paths that do not; two plain tests cover the write time with the transfer area, and a
 * whole search from first match to last.
 */
#include <gtest/gtest.h>

#include <utime.h>

#include <ctime>
#include <string>
#include <vector>

#include "game/binding/game_function.h"
#include "game/crt/directory_search.h"
#include "game/crt/file_status.h"
#include "runtime/machine/cpu_state.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/crt/crt_test.h"

namespace {

constexpr std::uint32_t kRecord = 0x40000;

struct StatCase {
  const char* path;
  // The high bits give the kind, 0x8000 for a file and 0x4000 for a folder; below them are the
  // owner's rights, 0x180 to read and write, 0x100 to read only.
  std::uint16_t mode;  // 0: stat fails
  std::uint32_t size;
  std::uint32_t drive;
};

class CrtStat : public CrtTest, public ::testing::WithParamInterface<StatCase> {};
using CrtFiles = CrtTest;

}  // namespace

TEST_P(CrtStat, DescribesWhatTheDosPathNames) {
  make_file("hd/DATA/SCORES.DAT", "12345");
  make_folder("hd/SAVE");
  make_file("cd/VELMORA.DAT", "xyz");
  const StatCase& c = GetParam();
  // The pattern keeps a field that stat never wrote from passing as a right value, such as the
  // size 0 of a folder.
  for (std::uint32_t i = 0; i < kStatRecordBytes; i += 4) wr32(kRecord + i, 0xAAAAAAAA);
  const std::uint32_t result = game_call<GameFn::stat>(guest_text(c.path), kRecord);
  if (c.mode == 0) {
    EXPECT_EQ(result, 0xFFFFFFFFu);
    return;
  }
  EXPECT_EQ(result, 0u);
  EXPECT_EQ(rd16(kRecord + kStatMode), c.mode);
  EXPECT_EQ(rd32(kRecord + kStatSize), c.size);
  EXPECT_EQ(rd32(kRecord + kStatDrive), c.drive);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, CrtStat,
    ::testing::Values(StatCase{"C:\\DATA\\SCORES.DAT", 0x8180, 5, 2},
                      StatCase{"c:\\data\\scores.dat", 0x8180, 5, 2},
                      StatCase{"\\DATA\\SCORES.DAT", 0x8180, 5, 2},
                      StatCase{"C:\\SAVE", 0x41C0, 0, 2}, StatCase{"C:\\", 0x41C0, 0, 2},
                      StatCase{"D:\\VELMORA.DAT", 0x8100, 3, 3},
                      StatCase{"C:\\DATA\\MISSING.DAT", 0, 0, 0},
                      StatCase{"C:\\DATA\\*.DAT", 0, 0, 0},
                      StatCase{"C:\\NOWHERE\\SCORES.DAT", 0, 0, 0},
                      StatCase{"E:\\SCORES.DAT", 0, 0, 0}));

TEST_F(CrtFiles, StatGivesTheWriteTimeInSecondsAndKeepsTheTransferArea) {
  make_file("hd/OLD.DAT", "x");
  const std::time_t stamp = 1'000'000'000;  // held by DOS to two seconds
  const utimbuf times{stamp, stamp};
  ASSERT_EQ(utime(host("hd/OLD.DAT").c_str(), &times), 0);
  const std::int32_t expected = library_seconds(stamp, true);

  // DOS function 1Ah sets the disk transfer area to EDX, and 2Fh below gives it back in EBX. The
  // address must be the same after stat as before it.
  g_cpu.edx = 0x50000;
  int21(0x1A00);
  EXPECT_EQ(game_call<GameFn::stat>(guest_text("C:\\OLD.DAT"), kRecord), 0u);
  EXPECT_EQ(rds32(kRecord + kStatWritten), expected);
  EXPECT_EQ(rd8(kRecord + kStatAttributes), 0x20u);
  int21(0x2F00);
  EXPECT_EQ(g_cpu.ebx, 0x50000u);
}

TEST_F(CrtFiles, DirectorySearchListsTheMatchesInTurnThenReportsNoMore) {
  // B.DAT is made before A.DAT, yet the search must list A.DAT first. C.TXT fails the pattern, and
  // the folder SUB.DAT is left out under attribute 0.
  make_file("hd/RES/B.DAT", "");
  make_file("hd/RES/A.DAT", "abc");
  make_file("hd/RES/C.TXT", "t");
  make_folder("hd/RES/SUB.DAT");
  std::vector<std::string> seen;
  std::uint32_t answer =
      game_call<GameFn::dos_findfirst>(guest_text("C:\\RES\\*.DAT"), 0u, kRecord);
  // An answer of 0 means the record holds a match. The next call gets the same record, its only
  // link to the search under way.
  while (answer == 0) {
    seen.push_back(peek_text(kRecord + kFindName) + " " +
                   std::to_string(rd32(kRecord + kFindSize)));
    answer = game_call<GameFn::dos_findnext>(kRecord);
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"A.DAT 3", "B.DAT 0"}));
  EXPECT_EQ(answer, 18u);  // no more files
  EXPECT_NE(game_call<GameFn::dos_findfirst>(guest_text("C:\\RES\\*.BIN"), 0u, kRecord), 0u);
}
