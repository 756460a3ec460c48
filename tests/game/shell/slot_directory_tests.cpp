#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>

#include "game/binding/game_function.h"
#include "game/binding/registry.h"
#include "tests/game/shell/saved_game_test.h"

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
  expected.replace(0, file.size(), file);
  GetParam().read();
  EXPECT_EQ(description_block(), expected);
}

TEST_P(ReadingTheSlotDirectory, EveryDescriptionEndsAtItsLastByte) {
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
  set_description_block(std::string(kSaveHeaderBytes, 'z'));
  GetParam().read();
  EXPECT_EQ(description_block(), descriptions);
}

INSTANTIATE_TEST_SUITE_P(SavedGames, ReadingTheSlotDirectory, ::testing::ValuesIn(kEntries),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
