#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "game/records/location_record.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/program.h"
#include "tests/game/shell/saved_game_test.h"

namespace {

using LoadingAGame = SavedGameTest;

using Prints = std::vector<std::vector<std::uint32_t>>;

constexpr std::int32_t kFailed = -1;
constexpr std::uint8_t kMenuStateBefore = 7;

TEST_F(LoadingAGame, ChecksThenReadsBackWhatTheSerializersWroteAndAnswersTheLoadedLocationsScreen) {
  for (const std::int32_t slot : {-1, 3}) {
    SCOPED_TRACE(slot);
    save(slot);
    std::vector<std::string> saved;
    for (FakeSerializer& serializer : g_serializers) {
      saved.push_back(serializer.data);
      serializer.sizes.clear();
      serializer.data = std::string(serializer.data.size(), 'x');  // the game goes on
    }
    g_events.clear();
    const std::uint32_t loaded_location = 42 + static_cast<std::uint32_t>(slot);
    g_serializers[3].location = loaded_location;
    wr8(kMenuState, kMenuStateBefore);
    EXPECT_EQ(load(slot), static_cast<std::int32_t>(0xFF00 | loaded_location));
    EXPECT_EQ(g_events, complete_load_events());
    for (std::uint32_t i = 0; i < kSaveChunkCount; ++i) {
      // Checked, then applied; an empty chunk, of length 4, calls no serializer.
      const auto size = static_cast<std::int32_t>(saved[i].size());
      const std::vector<std::int32_t> calls =
          size == 0 ? std::vector<std::int32_t>{} : std::vector<std::int32_t>{size, size};
      EXPECT_EQ(g_serializers[i].sizes, calls);
      EXPECT_EQ(g_serializers[i].data, saved[i]);
    }
    EXPECT_EQ(rd8(kMenuState), kMenuStateBefore);
    EXPECT_TRUE(g_service_fakes.prints.empty());
  }
}

// Outside every location (number 0 or 95) the main loop goes back to the
// mode that the scene word records. A game saved there was saved on the hub,
// whose set-up leaves -1 (no scene) in that word, and goes back to the hub;
// in a location the word is its scene and stays as loaded.
TEST_F(LoadingAGame, AGameSavedOutsideEveryLocationGoesBackToTheHub) {
  struct Loaded {
    std::uint32_t location;
    std::int32_t scene;  // as the object world's chunk (a fake here) restores it
    std::int32_t scene_after;
  };
  save(3);
  for (const Loaded loaded : {Loaded{95, -1, 0}, Loaded{0, -1, 0}, Loaded{95, 7, 0},
                              Loaded{6, 3, 3}, Loaded{6, -1, -1}}) {
    SCOPED_TRACE(loaded.location);
    wr32(kLocationRecord + kLocationNumber, loaded.location);
    wr32(kLocationRecord + kLocationScene, static_cast<std::uint32_t>(loaded.scene));
    EXPECT_EQ(load(3), static_cast<std::int32_t>(0xFF00 | loaded.location));
    EXPECT_EQ(rds32(kLocationRecord + kLocationScene), loaded.scene_after);
  }
}

// A chunk that passed its check and then fails leaves a game torn down
// behind it: the game ends rather than go on with it.
TEST_F(LoadingAGame, AChunkThatFailsAfterItsCheckEndsTheGame) {
  save(3);
  g_events.clear();
  g_serializers[6].fails_applying = true;
  EXPECT_THROW(load(3), GuestProgramExit);
  ASSERT_EQ(g_service_fakes.fatals.size(), 1u);
  EXPECT_EQ(g_service_fakes.prints.front(), (std::vector<std::uint32_t>{kChunkFailedMessage, 6}));
  std::vector<std::string> events = complete_load_events();
  events.resize(events.size() - 3);  // the reads of chunks 7 and 8, the busy cursor put away
  EXPECT_EQ(g_events, events);
}

// The file is read from disk once: changed in place while the load goes
// through it (here by the check of its last chunk), it changes nothing of
// what is applied.
TEST_F(LoadingAGame, AFileChangedOnDiskAfterItWasReadChangesNothing) {
  save(3);
  std::vector<std::string> saved;
  for (FakeSerializer& serializer : g_serializers) {
    saved.push_back(serializer.data);
    serializer.data = std::string(serializer.data.size(), 'x');
  }
  g_events.clear();
  g_serializers[8].after_check = [this] { install_file("GAME4.SAV", "changed"); };
  EXPECT_EQ(load(3), static_cast<std::int32_t>(0xFF00 | kLocationBefore));
  EXPECT_EQ(g_events, complete_load_events());
  for (std::uint32_t i = 0; i < kSaveChunkCount; ++i) EXPECT_EQ(g_serializers[i].data, saved[i]);
  EXPECT_TRUE(g_service_fakes.fatals.empty());
  EXPECT_EQ(installed_file("GAME4.SAV"), "changed");
}

// Where chunk `chunk` begins in the file that the serializers' data makes.
std::size_t chunk_offset(std::uint32_t chunk) {
  std::size_t offset = kSaveSignatureBytes;
  for (std::uint32_t i = 0; i < chunk; ++i) offset += 2 * kSaveWordBytes + g_serializers[i].data.size();
  return offset;
}

void set_length(std::string& file, std::uint32_t chunk, std::uint32_t length) {
  const std::size_t at = chunk_offset(chunk) + kSaveWordBytes;
  for (std::size_t i = 0; i < kSaveWordBytes; ++i)
    file[at + i] = static_cast<char>(length >> (8 * i));
}

struct FailedLoad {
  const char* name;
  bool opens;                  // whether the file is there to open
  void (*damage)(std::string& file);
  std::uint32_t checked;       // the chunks checked up to the bad one
  Prints chunk_prints;         // the message of the bad chunk, if any
};

void PrintTo(const FailedLoad& failure, std::ostream* os) { *os << failure.name; }

class FailedLoads : public SavedGameTest, public ::testing::WithParamInterface<FailedLoad> {};

// A refused file changes nothing: no serializer applies a chunk, and the
// screen is not released nor sound and palette faded.
TEST_P(FailedLoads, AnswerMinusOneWithTheMenuStateAndApplyNoChunk) {
  const FailedLoad& failure = GetParam();
  std::string file = saved_game_bytes();
  failure.damage(file);
  if (failure.opens) install_file("GAME4.SAV", file);
  wr8(kMenuState, kMenuStateBefore);
  EXPECT_EQ(load(3), kFailed);
  EXPECT_EQ(rd8(kMenuState), 1);
  const std::vector<std::string> unopened{"busy 1", "busy 0"};
  EXPECT_EQ(g_events, failure.opens ? load_events(failure.checked, false) : unopened);
  for (const FakeSerializer& serializer : g_serializers) EXPECT_EQ(serializer.read, "");
  EXPECT_TRUE(g_service_fakes.fatals.empty());
  Prints prints = failure.chunk_prints;
  prints.push_back({kLoadFailedMessage});
  EXPECT_EQ(g_service_fakes.prints, prints);
  EXPECT_EQ(rd32(kLocationRecord + 36), kLocationBefore);
}

INSTANTIATE_TEST_SUITE_P(
    LoadingAGame, FailedLoads,
    ::testing::Values(
        FailedLoad{"MissingFile", false, [](std::string&) {}, 0, {}},
        FailedLoad{"ANameLongerThanItsBuffer", false,
                   [](std::string&) {
                     poke_text(kGameDirectory, "C:\\" + std::string(260, 'P') + "\\");
                   },
                   0, {}},
        FailedLoad{"ADifferentSignatureByte", true,
                   [](std::string& file) { file[kSaveSignatureBytes - 1] = '!'; }, 0, {}},
        FailedLoad{"ChunksInAnotherOrder", true,
                   [](std::string& file) {
                     const std::size_t second = chunk_offset(2), third = chunk_offset(3);
                     const std::size_t fourth = chunk_offset(4);
                     file = file.substr(0, second) + file.substr(third, fourth - third) +
                            file.substr(second, third - second) + file.substr(fourth);
                   },
                   2, {{kWrongTagMessage}}},
        FailedLoad{"CutBeforeATag", true,
                   [](std::string& file) { file.resize(chunk_offset(6)); }, 6,
                   {{kTagUnreadMessage}}},
        FailedLoad{"AShortLengthField", true,
                   [](std::string& file) { file.resize(chunk_offset(4) + kSaveWordBytes + 2); },
                   4, {{kBadLengthMessage}}},
        FailedLoad{"LengthThree", true, [](std::string& file) { set_length(file, 4, 3); }, 4,
                   {{kBadLengthMessage}}},
        FailedLoad{"ALengthPastTheEndOfTheFile", true,
                   [](std::string& file) {
                     set_length(file, 8, kSaveWordBytes + 1 +
                                             static_cast<std::uint32_t>(g_serializers[8].data.size()));
                   },
                   8, {{kBadLengthMessage}}},
        FailedLoad{"ALengthBeyondFourGigabytes", true,
                   [](std::string& file) { set_length(file, 2, 0xFFFFFFFF); }, 2,
                   {{kBadLengthMessage}}},
        FailedLoad{"ASerializerReadsOneByteShort", true,
                   [](std::string&) { g_serializers[4].misread = -1; }, 5,
                   {{kChunkFailedMessage, 4}}},
        FailedLoad{"ASerializerReadsOneByteMore", true,
                   [](std::string&) { g_serializers[4].misread = 1; }, 5,
                   {{kChunkFailedMessage, 4}}},
        FailedLoad{"ASerializersNegativeResult", true,
                   [](std::string&) { g_serializers[4].fails = true; }, 5,
                   {{kChunkFailedMessage, 4}}}),
    [](const auto& test) { return std::string(test.param.name); });

}  // namespace
