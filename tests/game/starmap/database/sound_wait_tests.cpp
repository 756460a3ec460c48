/*
 * Tests playing a sound and optionally waiting for its end, with the sound, dialog, key and flush
 * routines replaced by fakes. The fixture's counters script how long the sound plays and when
 * Escape arrives. A waiting call loops over a playing check, a dialog pass, a key poll and a
 * flush, then releases the sound; a call without waiting leaves the entry in kWaitedSound for the
 * next call to release.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "game/binding/game_function.h"
#include "game/records/ui_control.h"
#include "game/shell/small_routines.h"
#include "game/starmap/database/sound_wait.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/poll.h"
#include "tests/game/support/world_test.h"

namespace {

constexpr std::uint32_t kName = 0x00300000;
constexpr std::uint32_t kEntry = 0x00310000;

class SoundWait : public WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    wr32(kSoundVolume, 0x6000);
    fake_neighbour(GameFn::sound_release);
    fake_neighbour(GameFn::run_modal_dialog);
    fake_neighbour(GameFn::N_hr_flush);
    // Reads opened_ at each call, so a test can change the entry between two plays or set it to 0
    // for a failed open.
    fake_neighbour(GameFn::sound_open_stream, [this](const NeighbourCall&) { return opened_; });
    // Counts down as it answers: from 3 it gives 3, 2, 1 and then 0, which makes exactly three
    // passes of the wait.
    fake_neighbour(GameFn::sound_is_playing,
                   [this](const NeighbourCall&) { return passes_left_ > 0 ? passes_left_-- : 0u; });
    // The counter is raised before the comparison, so the first poll is number 1 and the default
    // escape_at_ of 0 matches none. 27 is the character code of Escape.
    fake_neighbour(GameFn::key_poll_char, [this](const NeighbourCall&) {
      return ++keys_polled_ == escape_at_ ? 27u : 0u;
    });
  }

  static void play(std::uint32_t wait) { game_call<GameFn::play_sound_and_wait>(kName, wait); }
  std::vector<std::uint32_t> released() const {
    std::vector<std::uint32_t> entries;
    for (const NeighbourCall& call : calls_of(GameFn::sound_release))
      entries.push_back(call.arguments[0]);
    return entries;
  }

  std::uint32_t opened_ = kEntry;
  std::uint32_t passes_left_ = 0;
  std::uint32_t keys_polled_ = 0;
  std::uint32_t escape_at_ = 0;
};

TEST_F(SoundWait, TheSoundPlaysUntilItEndsWithADialogPassAndAFlushEachTime) {
  passes_left_ = 3;
  play(1);
  const auto open = calls_of(GameFn::sound_open_stream);
  ASSERT_EQ(open.size(), 1u);
  // The volume set in SetUp must arrive as the fifth argument. The sixth is compared with itself,
  // so its value is left open.
  EXPECT_EQ(open[0].arguments, (std::vector<std::uint32_t>{0, kName, 0, 0, 0x6000, open[0].arguments[5]}));
  EXPECT_EQ(calls_of(GameFn::run_modal_dialog).size(), 3u);
  EXPECT_EQ(calls_of(GameFn::run_modal_dialog)[0].arguments[0], kScreenRoot);
  EXPECT_EQ(calls_of(GameFn::run_modal_dialog)[0].arguments[1], 0u);
  EXPECT_EQ(calls_of(GameFn::N_hr_flush).size(), 3u);
  EXPECT_EQ(keys_polled_, 3u);
  EXPECT_EQ(released(), (std::vector<std::uint32_t>{kEntry}));
  EXPECT_EQ(kWaitedSound.get(), 0u);
}

// The wait must not keep a core busy: each of its passes polls as a waiting
// loop, which sleeps while nothing new comes.
TEST_F(SoundWait, EveryPassPollsAsAWaitingLoop) {
  passes_left_ = 3;
  std::size_t waiting_polls = 0;
  watch_waiting_polls([&waiting_polls] { ++waiting_polls; });
  play(1);
  // Takes the watcher off before the counter it refers to goes out of scope.
  watch_waiting_polls(nullptr);
  EXPECT_EQ(waiting_polls, 3u);
}

TEST_F(SoundWait, AnEndedSoundIsReleasedWithoutADialogPass) {
  play(1);
  EXPECT_TRUE(calls_of(GameFn::run_modal_dialog).empty());
  EXPECT_EQ(released(), (std::vector<std::uint32_t>{kEntry}));
  EXPECT_EQ(kWaitedSound.get(), 0u);
}

TEST_F(SoundWait, ASoundThatCannotBeOpenedReturnsAtOnce) {
  opened_ = 0;
  // The sound would count as playing if asked, so a wait entered by mistake would show up in the
  // calls.
  passes_left_ = 5;
  play(1);
  EXPECT_TRUE(calls_among({GameFn::sound_is_playing, GameFn::run_modal_dialog,
                           GameFn::sound_release}).empty());
  EXPECT_EQ(kWaitedSound.get(), 0u);
}

TEST_F(SoundWait, WithoutWaitingTheSoundStaysUntilTheNextCallReleasesIt) {
  passes_left_ = 5;
  play(0);
  EXPECT_EQ(kWaitedSound.get(), kEntry);
  EXPECT_TRUE(calls_among({GameFn::sound_is_playing, GameFn::sound_release}).empty());
  opened_ = kEntry + 0x100;
  play(0);
  EXPECT_EQ(released(), (std::vector<std::uint32_t>{kEntry}));
  EXPECT_EQ(kWaitedSound.get(), kEntry + 0x100);
}

TEST_F(SoundWait, EscapeStopsTheWaitAndReleasesTheSound) {
  passes_left_ = 100;
  escape_at_ = 2;
  play(1);
  EXPECT_EQ(calls_of(GameFn::run_modal_dialog).size(), 2u);
  EXPECT_EQ(released(), (std::vector<std::uint32_t>{kEntry}));
  EXPECT_EQ(kWaitedSound.get(), 0u);
}

// The fake dialog clears kWaitedSound as a nested wait would. The outer wait must look at it again
// after the pass: one playing check and no release show that it passes no zero entry on.
TEST_F(SoundWait, ANestedWaitThatTakesTheSoundEndsTheOuterOneWithoutACallOnZero) {
  passes_left_ = 100;
  fake_neighbour(GameFn::run_modal_dialog, [](const NeighbourCall&) {
    kWaitedSound.set(0);
    return 0u;
  });
  play(1);
  EXPECT_EQ(calls_of(GameFn::run_modal_dialog).size(), 1u);
  EXPECT_EQ(calls_of(GameFn::sound_is_playing).size(), 1u);
  EXPECT_TRUE(released().empty());
  EXPECT_EQ(kWaitedSound.get(), 0u);
}

}  // namespace
