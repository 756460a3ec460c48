/*
 * Checks how SAVEGAME.DIR is read into the block of slot descriptions and written back from it.
 * The reading tests run once for each way into the reader, so a direct call and a call by guest
 * address must leave the same block. The writing tests set the block, call write_slot_directory
 * and compare the whole map of installed files, so a stray or missing file fails them too. Write
 * errors come from swapping one C file function for a fake, or from filling a small mounted file
 * system.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <ostream>
#include <string>

#include "game/binding/game_function.h"
#include "game/registry/registry.h"
#include "game/shell/saved_game_files.h"
#include "tests/game/shell/saved_game_test.h"
#include "tests/game/support/full_disk_streams.h"
#include "tests/support/full_file_system.h"

namespace {

// The two entries that read the slot directory: the function itself and the
// guest address that leads into it, reached through the guest-to-host map.
struct Entry {
  const char* name;
  void (*read)();
};

constexpr std::uint32_t kAliasAddress = 0x410003;

const Entry kEntries[] = {
    {"ReadSaveHeader", [] { game_call<GameFn::read_save_header>(); }},
    {"ThroughTheAliasAddress", [] { game_call_address(kAliasAddress); }},
};

// GoogleTest finds this by argument-dependent lookup and prints the entry's name in failure
// messages instead of its raw bytes.
void PrintTo(const Entry& entry, std::ostream* os) { *os << entry.name; }

class ReadingTheSlotDirectory : public SavedGameTest,
                                public ::testing::WithParamInterface<Entry> {};

TEST_P(ReadingTheSlotDirectory, KeepsTheDefaultsWhenThereIsNoFile) {
  const std::string defaults = description_block();
  GetParam().read();
  EXPECT_EQ(description_block(), defaults);
}

TEST_P(ReadingTheSlotDirectory, AShortFileReplacesOnlyTheBytesItHolds) {
  const std::string first = std::string("Before the gate") + std::string(16, '\0');
  const std::string file = first + "At the do";
  install_file("SAVEGAME.DIR", file);
  std::string expected = description_block();
  // The file holds 31 + 9 = 40 bytes, so bytes 0 to 39 come from it and everything from byte 40 on
  // must still be the defaults.
  expected.replace(0, file.size(), file);
  GetParam().read();
  EXPECT_EQ(description_block(), expected);
}

TEST_P(ReadingTheSlotDirectory, EveryDescriptionEndsAtItsLastByte) {
  // The file has no zero byte at all, so the terminators expected below can only come from the
  // reader.
  install_file("SAVEGAME.DIR", std::string(kSaveHeaderBytes, 'A'));
  const std::string guards = block_guards();
  GetParam().read();
  std::string expected;
  for (std::uint32_t slot = 0; slot < kSaveSlotCount; ++slot)
    expected += std::string(kSaveDescriptionBytes - 1, 'A') + '\0';
  EXPECT_EQ(description_block(), expected);
  EXPECT_EQ(block_guards(), guards);
}

TEST_P(ReadingTheSlotDirectory, ReadsBackWhatASaveWrote) {
  std::string descriptions;
  for (std::uint32_t slot = 0; slot < kSaveSlotCount; ++slot) {
    std::string description = "Slot " + std::to_string(slot) + " at the harbour";
    description.resize(kSaveDescriptionBytes, '\0');
    descriptions += description;
  }
  set_description_block(descriptions);
  save(0);
  // Overwrites the block after the save, so that a read that changes nothing cannot pass.
  set_description_block(std::string(kSaveHeaderBytes, 'z'));
  GetParam().read();
  EXPECT_EQ(description_block(), descriptions);
}

INSTANTIATE_TEST_SUITE_P(SavedGames, ReadingTheSlotDirectory, ::testing::ValuesIn(kEntries),
                         [](const auto& test) { return std::string(test.param.name); });

using WritingTheSlotDirectory = SavedGameTest;

const std::string kEarlierDirectory = std::string(kSaveHeaderBytes, 'd');
const std::string kOtherFile = "a file beside the slot directory";
constexpr const char* kFailureLogged = "files: C:\\SAVEGAME.DIR is not replaced";

std::string new_descriptions() { return std::string(kSaveHeaderBytes, 'n'); }

TEST_F(WritingTheSlotDirectory, ReplacesTheEarlierFileWholeAndNoOtherFile) {
  // The earlier file is longer than a directory: writing over it without cutting it off would
  // leave its tail behind.
  install_file("SAVEGAME.DIR", kEarlierDirectory + "and more than a directory holds");
  install_file("GAME1.SAV", kOtherFile);
  set_description_block(new_descriptions());
  write_slot_directory();
  EXPECT_EQ(installed_files(),
            (std::map<std::string, std::string>{{"GAME1.SAV", kOtherFile},
                                                {"SAVEGAME.DIR", new_descriptions()}}));
}

TEST_F(WritingTheSlotDirectory, AFailedWriteOrCloseKeepsTheEarlierFileWholeAndTellsOnlyTheLog) {
  struct Case {
    const char* what;
    GameFn function;
    HostFunction fake;
  };
  const Case cases[] = {
      {"the write fails", GameFn::fwrite, &game_function<&full_disk_fwrite>},
      {"the close cannot write the rest", GameFn::fclose, &game_function<&full_disk_fclose>},
  };
  // Without an earlier file the failed write must not leave a new SAVEGAME.DIR either.
  for (const bool earlier : {true, false}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (earlier ? "" : ", no earlier file"));
      std::filesystem::remove_all(host("hd"));
      if (earlier) install_file("SAVEGAME.DIR", kEarlierDirectory);
      install_file("GAME1.SAV", kOtherFile);
      set_description_block(new_descriptions());
      const std::map<std::string, std::string> before = installed_files();
      // The log keeps its lines from one case to the next, so each case looks for one line more
      // than before.
      const std::size_t logged = log_count(kFailureLogged);
      {
        // The fake is in place only for this block, around the one call that has to fail.
        const ScopedGameFunction failure(c.function, c.fake);
        write_slot_directory();
      }
      EXPECT_EQ(installed_files(), before);
      EXPECT_EQ(log_count(kFailureLogged), logged + 1);
      EXPECT_TRUE(g_service_fakes.prints.empty());
      EXPECT_TRUE(g_service_fakes.fatals.empty());
    }
  }
}

TEST_F(WritingTheSlotDirectory, OnAFullFileSystemTheEarlierFileStaysWhole) {
  const FullFileSystem disk(host("hd"));
  if (!disk.mounted()) GTEST_SKIP() << "a small file system cannot be mounted here";
  install_file("SAVEGAME.DIR", kEarlierDirectory);
  // The earlier file is installed before the fill, while there is still room for it. The snapshot
  // below comes after the fill, so that the filling itself does not count as a change.
  ASSERT_TRUE(disk.fill("FILLER"));
  set_description_block(new_descriptions());
  const std::map<std::string, std::string> before = installed_files();
  write_slot_directory();
  EXPECT_EQ(installed_files(), before);
  EXPECT_EQ(log_count(kFailureLogged), 1u);
  EXPECT_TRUE(g_service_fakes.fatals.empty());
}

}  // namespace
