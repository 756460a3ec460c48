/*
 * Checks two ways of playing: a sprite sample, which becomes an entry over bytes already in guest
 * memory, and a numbered sound that holds its caller until it ends. The functions around each play
 * are faked, so a sample stays queued and can be read field by field, while the blocking loop runs
 * on scripted keys and answers. The sample tests look at entries, slots and the heap; the blocking
 * ones compare the whole list of recorded calls, so order counts as much as content.
 */
#include <gtest/gtest.h>

#include <deque>
#include <set>
#include <string>
#include <vector>

#include "game/binding/game_function.h"
#include "game/shell/small_routines.h"
#include "game/records/sound_entry.h"
#include "game/sound/sound_plays.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/sound/sound_layer_test.h"
#include "tests/game/support/field_bytes.h"
#include "tests/game/support/shell_heap_fakes.h"

// Sprite samples through the two sprite-sound slots, and the blocking play
// of a numbered sound.

namespace {

constexpr std::uint32_t kBlock = 0x40000;
// These two serve only as entry addresses in the slots: no entry is written there, and `sounding_`
// alone decides whether one counts as playing.
constexpr std::uint32_t kHeldFirst = 0x41000;
constexpr std::uint32_t kHeldSecond = 0x42000;

// A sample block: the header's channel count, volume percent and loop flag,
// then `data` bytes of 4-bit samples from +20.
void poke_sample_block(std::uint32_t channels, std::uint32_t percent, std::uint32_t loop,
                       std::size_t data) {
  FieldBytes block(20 + data);
  block.set(4, 4, channels).set(8, 4, percent).set(12, 4, loop);
  poke_bytes(kBlock, block.bytes());
}

// With `sound_service` faked no voice is started, so an entry keeps the state and positions that
// the play gave it. A slot's holder sounds exactly when its address is in `sounding_`.
class SoundPlays : public SoundLayerTest {
 protected:
  void SetUp() override {
    SoundLayerTest::SetUp();
    recorder_.fake(GameFn::sound_service, 0);
    recorder_.fake(GameFn::sound_is_playing, 1, [this](const RecordedCall& call) {
      return sounding_.contains(call.arguments[0]) ? 1u : 0u;
    });
  }

  std::uint32_t play_sample(std::int32_t length, const std::string& name = "BIRD") {
    return game_call<GameFn::sound_play_sprite_sample>(kBlock, length, guest_text(name));
  }

  std::set<std::uint32_t> sounding_;
};

}  // namespace

TEST_F(SoundPlays, ASpriteSampleBecomesAnEntryOverTheBlocksData) {
  // Of the channel counts tried, only 2 gives flags of 1, while 1 and 3 give 3; a loop field of 1
  // or of 7 makes the entry loop alike.
  struct Case {
    std::uint32_t channels, percent, loop;
    std::uint32_t flags;
    SoundState state;
    std::int32_t volume;
  };
  wr32(kSoundVolume, 0x4000);
  // 50 % = 16383, at the effects volume 0x4000: 16383 x 0x4000 / 0x7FFF.
  for (const Case c : {Case{2, 50, 0, 1, SoundState::queued, 8191},
                       Case{1, 50, 1, 3, SoundState::queued_looping, 8191},
                       Case{3, 100, 0, 3, SoundState::queued, 0x4000},
                       Case{2, 0, 7, 1, SoundState::queued_looping, 0}}) {
    SCOPED_TRACE(std::to_string(c.channels) + " channels at " + std::to_string(c.percent) + "%");
    // The case before left its entry in this slot, which has to be free for the sample to land
    // here again. The recorder and heap resets make the one service call and the first allocation
    // below belong to this case.
    wr32(kSpriteSoundSlots[0], 0);
    poke_sample_block(c.channels, c.percent, c.loop, 0x200);
    recorder_.clear();
    reset_shell_heap_fakes(true);
    const SoundEntry entry(play_sample(0x200 + kSpriteSampleHeaderBytes));
    ASSERT_NE(entry.address(), 0u);
    EXPECT_EQ(rd32(kSpriteSoundSlots[0]), entry.address());
    EXPECT_EQ(g_shell_fakes.allocs.front().size, SoundEntry::kHeaderBytes)
        << "a header without data";
    // The length passed in counts the header, which is taken off to give the playable length; the
    // data area itself begins 20 bytes into the block.
    const std::int32_t playable = 0x200;
    EXPECT_EQ(entry.voice().get(), -1);
    EXPECT_EQ(entry.stream_slot().get(), -1);
    EXPECT_EQ(entry.length().get(), playable);
    EXPECT_EQ(entry.consumed().get(), 0);
    EXPECT_EQ(entry.data_start().get(), 0);
    EXPECT_EQ(entry.flags().get(), c.flags);
    EXPECT_EQ(entry.state().get(), c.state);
    EXPECT_EQ(peek_text(entry.name()), "BIRD");
    EXPECT_EQ(entry.capacity().get(), playable);
    EXPECT_EQ(entry.unplayed().get(), playable);
    EXPECT_EQ(entry.play_request_word().get(), 0x200u);
    EXPECT_EQ(entry.data_area().get(), kBlock + 20);
    EXPECT_EQ(entry.read_position().get(), kBlock + 20);
    EXPECT_EQ(entry.volume().get(), c.volume);
    EXPECT_EQ(active_sounds().front(), entry.address());
    EXPECT_EQ(recorder_.calls_of(GameFn::sound_service).size(), 1u);
    // The entry leaves the list before the next case resets the heap that holds it.
    unlink_active_sound(entry);
  }
}

// A free slot is taken beside one that sounds. With both held the second is preferred: it is taken
// when neither sounds, and the first only when the second does. With both sounding the sample is
// refused before anything is allocated.
TEST_F(SoundPlays, TheSampleTakesAFreeSlotElseOneThatNoLongerSounds) {
  struct Case {
    const char* what;
    std::uint32_t first, second;
    std::set<std::uint32_t> sounding;
    int slot;  // 0, 1, or -1 for none
  };
  const Case cases[] = {
      {"the first is free", 0, kHeldSecond, {kHeldSecond}, 0},
      {"only the second is free", kHeldFirst, 0, {kHeldFirst}, 1},
      {"both held, stopped", kHeldFirst, kHeldSecond, {}, 1},
      {"both held, the second sounds", kHeldFirst, kHeldSecond, {kHeldSecond}, 0},
      {"both held, the first sounds", kHeldFirst, kHeldSecond, {kHeldFirst}, 1},
      {"both sound", kHeldFirst, kHeldSecond, {kHeldFirst, kHeldSecond}, -1},
  };
  poke_sample_block(2, 100, 0, 0x40);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    reset_shell_heap_fakes(true);
    wr32(kSpriteSoundSlots[0], c.first);
    wr32(kSpriteSoundSlots[1], c.second);
    sounding_ = c.sounding;
    const std::uint32_t entry = play_sample(0x40 + 28);
    if (c.slot < 0) {
      EXPECT_EQ(entry, 0u);
      EXPECT_TRUE(g_shell_fakes.allocs.empty());
      EXPECT_EQ(rd32(kSpriteSoundSlots[0]), kHeldFirst);
      EXPECT_EQ(rd32(kSpriteSoundSlots[1]), kHeldSecond);
      continue;
    }
    ASSERT_NE(entry, 0u);
    EXPECT_EQ(rd32(kSpriteSoundSlots[c.slot]), entry);
    EXPECT_EQ(rd32(kSpriteSoundSlots[1 - c.slot]), c.slot == 0 ? c.second : c.first)
        << "the other slot keeps its entry";
    unlink_active_sound(SoundEntry(entry));
  }
}

TEST_F(SoundPlays, NoSampleWithEffectsOffABlockShorterThanItsHeaderOrNoMemory) {
  poke_sample_block(2, 100, 0, 0x40);
  struct Case {
    const char* what;
    std::int32_t length;
    bool effects_on, memory;
  };
  // Each case breaks one condition alone. 27 is one byte short of the smallest block accepted, 28,
  // and -4 would pass as a huge size if the length were compared unsigned.
  for (const Case c : {Case{"effects off", 0x60, false, true}, Case{"27 bytes", 27, true, true},
                       Case{"a negative length", -4, true, true},
                       Case{"no memory", 0x60, true, false}}) {
    SCOPED_TRACE(c.what);
    wr8(kSoundEffectsOn, c.effects_on ? 1 : 0);
    g_shell_fakes.alloc_fails = !c.memory;
    EXPECT_EQ(play_sample(c.length), 0u);
    EXPECT_EQ(rd32(kSpriteSoundSlots[0]), 0u);
    EXPECT_TRUE(active_sounds().empty());
    EXPECT_TRUE(live_heap_blocks().empty());
  }
  // Undoes the last case, whose failing allocation would refuse this play as well.
  wr8(kSoundEffectsOn, 1);
  g_shell_fakes.alloc_fails = false;
  const SoundEntry header_only(play_sample(28));
  ASSERT_NE(header_only.address(), 0u);
  EXPECT_EQ(header_only.length().get(), 0) << "a header alone plays nothing";
  unlink_active_sound(header_only);
}

namespace {

constexpr std::uint32_t kStreamEntry = 0x45000;
constexpr std::uint32_t kEsc = 27;

// The sound table holds pairs of an id and a name address; 12 comes second, so the lookup has to
// pass another id first. Once a script runs out, the key fake answers no key and the playing fake
// answers ended, so the loop stops even if it makes more passes than planned.
class BlockingPlay : public SoundLayerTest {
 protected:
  void SetUp() override {
    SoundLayerTest::SetUp();
    wr32(kSoundVolume, 0x6000);
    poke_words(kSoundTable, {3, 0x46000, 12, 0x46100});
    poke_text(0x46100, "ALARM.S2R");
    recorder_.fake(GameFn::sound_open_stream, 5,
                   [this](const RecordedCall&) { return open_answer_; });
    recorder_.fake(GameFn::run_modal_dialog, 2);
    recorder_.fake(GameFn::rt_hook_hr_flush, 0);
    recorder_.fake(GameFn::key_poll_char, 0, [this](const RecordedCall&) {
      const std::uint32_t key = keys_.empty() ? 0 : keys_.front();
      if (!keys_.empty()) keys_.pop_front();
      return key;
    });
    recorder_.fake(GameFn::sound_is_playing, 1, [this](const RecordedCall&) {
      const std::uint32_t playing = playing_.empty() ? 0 : playing_.front();
      if (!playing_.empty()) playing_.pop_front();
      return playing;
    });
    recorder_.fake(GameFn::sound_release, 1);
  }

  std::uint32_t open_answer_ = kStreamEntry;
  std::deque<std::uint32_t> keys_;
  std::deque<std::uint32_t> playing_;
};

// One full pass of the loop is kPass, kFlush, kKey and kAsk in that order; the expected lists
// below are put together from these.
const RecordedCall kPass = {GameFn::run_modal_dialog, {0x58AA44, 9}};
const RecordedCall kFlush = {GameFn::rt_hook_hr_flush, {}};
const RecordedCall kKey = {GameFn::key_poll_char, {}};
const RecordedCall kAsk = {GameFn::sound_is_playing, {kStreamEntry}};
const RecordedCall kRelease = {GameFn::sound_release, {kStreamEntry}};
const RecordedCall kOpen = {GameFn::sound_open_stream, {12, 0x46100, 0, 0, 0x6000}};

}  // namespace

TEST_F(BlockingPlay, PassesRunUntilTheSoundEndsOrEscIsPressed) {
  struct Case {
    const char* what;
    std::deque<std::uint32_t> keys, playing;
    std::vector<RecordedCall> calls;
  };
  // In the first case the key 'a' changes nothing and the third playing answer, 0, ends the loop.
  // Esc acts before the playing question, so its pass stops at kKey. Either way out releases the
  // entry once.
  const Case cases[] = {
      {"the sound ends", {0, 'a', 0}, {1, 1, 0},
       {kOpen, kPass, kFlush, kKey, kAsk, kPass, kFlush, kKey, kAsk, kPass, kFlush, kKey, kAsk,
        kRelease}},
      {"Esc at once", {kEsc}, {1}, {kOpen, kPass, kFlush, kKey, kRelease}},
      {"Esc later", {0, kEsc}, {1, 1}, {kOpen, kPass, kFlush, kKey, kAsk, kPass, kFlush, kKey,
                                        kRelease}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    recorder_.clear();
    // Both scripts are replaced whole, since an Esc case leaves a playing answer unused.
    keys_ = c.keys;
    playing_ = c.playing;
    game_call<GameFn::sound_play_blocking>(12u);
    EXPECT_EQ(recorder_.calls(), c.calls);
  }
}

// Id 5 is not in the table, so not even the open is tried. For id 12 the open is the only call:
// its answer of 0 leaves nothing to wait for or release.
TEST_F(BlockingPlay, AnUnknownIdOrAStreamThatDoesNotOpenReturnsAtOnce) {
  game_call<GameFn::sound_play_blocking>(5u);
  EXPECT_TRUE(recorder_.calls().empty());
  open_answer_ = 0;
  game_call<GameFn::sound_play_blocking>(12u);
  EXPECT_EQ(recorder_.calls(), (std::vector<RecordedCall>{kOpen}));
}
