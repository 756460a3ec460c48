/*
 * Drives one sound entry through play, stop, release and a service pass from each state number 0
 * to 8, with a table of expected results per operation. check_rows rebuilds the layer for a row,
 * puts an entry into the row's state, runs the operation and compares the entry's fields, the
 * active list, the free slots and the recorded calls. Calls that would carry the entry further,
 * such as the service during play, are faked so that a single step is seen. A last test covers an
 * entry that is streamed and not held whole.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "game/binding/game_function.h"
#include "game/records/sound_entry.h"
#include "game/sound/voice_slots.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/sound/sound_layer_test.h"
#include "tests/game/support/shell_heap_fakes.h"

// The state machine of an entry: what playing, stopping, releasing and one
// pass of the service do to an entry in each state, the states no operation
// knows included.

namespace {

constexpr std::int32_t kLength = 0x300;
// An arbitrary count, different from both 0 and kLength, so a row can tell an untouched field from
// one that was reset.
constexpr std::int32_t kUnplayedBefore = 0x1234;
constexpr std::uint32_t kRequestWordBefore = 0xAAAA;
constexpr std::uint32_t kSlot = 1;
// Differs from the slot number and from kMusicHandle, so a stop call shows which voice it was
// meant for.
constexpr std::uint32_t kSlotHandle = 0x31;
constexpr std::uint32_t kMusicHandle = 0x41;
constexpr std::uint32_t kNewHandle = 0x20;  // the fake driver's first

// What a call does besides changing the entry.
enum class Call {
  stop_slot_voice,    // the driver stops the slot's voice
  stop_music_voice,   // the driver stops the music record's voice
  start_music,        // the driver starts the entry's own record
  unlock_music,       // the music entry's block is unlocked
  service,            // the sound service runs
  refill,             // the refill of the entry
  start_sounding,     // its voice starts, to sound
  start_looping,      // its voice starts, to loop
};

// One starting state and what is expected afterwards: the new state, whether the entry is on the
// active list, its voice, its unplayed bytes, its request word and the calls in order. The voice
// is a slot number for slot sounds but the driver's own handle for music.
struct Row {
  SoundState state;
  SoundState after;
  bool listed;
  std::int32_t voice;
  std::int32_t unplayed;
  std::uint32_t request_word;
  std::vector<Call> calls;
};

constexpr SoundState S(int state) { return static_cast<SoundState>(state); }
constexpr std::int32_t kNoVoice = -1;
// An entry held whole has its full length left to play once it is queued.
constexpr std::int32_t kQueuedUnplayed = kLength;

class SoundStates : public SoundLayerTest {
 protected:
  // An entry of kLength bytes held whole, in `state`: sounding ones on slot
  // kSlot, music with its own voice; the states that the service works on
  // are on the active list.
  SoundEntry entry_in(SoundState state, bool listed) {
    const SoundEntry entry(load("DOOR.S2R", counting_sound(kLength)));
    entry.state().set(state);
    entry.unplayed().set(kUnplayedBefore);
    entry.play_request_word().set(kRequestWordBefore);
    if (state == SoundState::sounding || state == SoundState::looping) {
      entry.voice().set(kSlot);
      slot_handle(kSlot).set(kSlotHandle);
      // Takes slot 1 out of the free stack 0, 1, 2, 3 by moving the last number into its place.
      // With the count at 3 the stack reads 0, 3, 2, so slot 1 is not free and in use at once.
      wr8(kFreeSlotStack + kSlot, 3);
      wr32(kFreeSlotCount, 3);
    }
    if (state == SoundState::music) entry.voice().set(kMusicHandle);
    // list_push answers the new head, which has to be stored back or the entry would not be found.
    if (listed)
      wr32(kActiveSounds, game_call<GameFn::list_push>(rd32(kActiveSounds), entry.address()));
    return entry;
  }

  // Turns the short call names into full recorded calls. It needs the entry because several
  // arguments are addresses known after loading.
  std::vector<RecordedCall> expected_calls(const std::vector<Call>& calls, SoundEntry entry) {
    std::vector<RecordedCall> recorded;
    for (const Call call : calls) {
      switch (call) {
        case Call::stop_slot_voice:
          recorded.push_back({GameFn::rt_sos_stop_sample, {0, kSlotHandle}});
          break;
        case Call::stop_music_voice:
          recorded.push_back({GameFn::rt_sos_stop_sample, {0, kMusicHandle}});
          break;
        case Call::start_music:
          recorded.push_back(
              {GameFn::rt_sos_start_sample, {0, entry.header_end(), kGameDataSegment}});
          break;
        case Call::unlock_music:
          // The locked block is the entry's header plus its sound data, so the unlock has to name
          // the same total.
          recorded.push_back({GameFn::unlock_data_region,
                              {entry.address(), kLength + kMusicEntryHeaderBytes}});
          break;
        case Call::service: recorded.push_back({GameFn::sound_service, {}}); break;
        case Call::refill:
          recorded.push_back({GameFn::sound_stream_refill, {entry.address()}});
          break;
        case Call::start_sounding:
          // The second argument is the number of the state the entry is to take: 2 for sounding
          // here, 5 for looping below.
          recorded.push_back({GameFn::sound_start_voice, {entry.address(), 2}});
          break;
        case Call::start_looping:
          recorded.push_back({GameFn::sound_start_voice, {entry.address(), 5}});
          break;
      }
    }
    return recorded;
  }

  // Runs `operation` on an entry in each row's state and checks the row.
  template <typename Operation>
  void check_rows(const std::vector<Row>& rows, bool listed_for_all, Operation operation) {
    for (const Row& row : rows) {
      SCOPED_TRACE(testing::Message() << "state " << static_cast<int>(row.state));
      // Rows must not affect one another, so the slots and the list start afresh before the next
      // entry is made.
      poke_sound_layer_ready();
      wr32(kActiveSounds, 0);
      // These four states are put on the list whatever the caller asks, since play, stop and
      // release must find such entries where they would be in use.
      const bool service_works_on_it = row.state == SoundState::sounding ||
                                       row.state == SoundState::queued ||
                                       row.state == SoundState::looping ||
                                       row.state == SoundState::queued_looping;
      const SoundEntry entry = entry_in(row.state, listed_for_all || service_works_on_it);
      // Drops the calls made while preparing the entry, so the comparison below sees the
      // operation's alone.
      recorder_.clear();
      driver_.next_handle = kNewHandle;

      operation(entry);

      EXPECT_EQ(entry.state().get(), row.after);
      const std::vector<std::uint32_t> active = active_sounds();
      // Counting, not searching, also catches an entry that was put on the list twice.
      EXPECT_EQ(std::count(active.begin(), active.end(), entry.address()), row.listed ? 1 : 0);
      EXPECT_EQ(entry.voice().get(), row.voice);
      // For release the fields are read after the block was given to the fake heap, so these
      // checks rely on its bytes being left as they were.
      EXPECT_EQ(entry.unplayed().get(), row.unplayed);
      EXPECT_EQ(entry.play_request_word().get(), row.request_word);
      EXPECT_EQ(recorder_.calls(), expected_calls(row.calls, entry));
      // Music never takes a slot, so its handle in the voice field still leaves four free. A
      // sounding entry whose voice was stopped must have given slot 1 back.
      const bool slot_taken = row.voice == static_cast<std::int32_t>(kSlot);
      EXPECT_EQ(free_slots(), slot_taken ? 3u : 4u);
    }
  }
};

}  // namespace

// Play sends loaded entries to the matching queue, 1 to 3 and 4 to 6. A sounding one first loses
// its voice and slot and is then queued from the start. One already queued keeps its position and
// request word.
TEST_F(SoundStates, PlayQueuesLoadedEntriesRestartsSoundingOnesAndStartsMusicDirectly) {
  // The real service would start the queued entry within the same call and hide the queued state.
  recorder_.fake(GameFn::sound_service, 0);
  const auto before = kUnplayedBefore;
  const auto word = kRequestWordBefore;
  check_rows(
      {
          {S(0), S(0), false, kNoVoice, before, word, {Call::service}},
          {S(1), S(3), true, kNoVoice, kQueuedUnplayed, 0, {Call::service}},
          {S(2), S(3), true, kNoVoice, kQueuedUnplayed, 0, {Call::stop_slot_voice, Call::service}},
          {S(3), S(3), true, kNoVoice, before, word, {Call::service}},
          {S(4), S(6), true, kNoVoice, kQueuedUnplayed, 0, {Call::service}},
          {S(5), S(6), true, kNoVoice, kQueuedUnplayed, 0, {Call::stop_slot_voice, Call::service}},
          {S(6), S(6), true, kNoVoice, before, word, {Call::service}},
          {S(7), S(7), false, kNewHandle, before, word, {Call::start_music, Call::service}},
          {S(8), S(8), false, kNoVoice, before, word, {Call::service}},
      },
      false, [](SoundEntry entry) {
        game_call<GameFn::sound_play>(entry.address(), 0x4000u);
        // The volume is stored in every row, even for states 0 and 8, where nothing is started.
        EXPECT_EQ(entry.volume().get(), 0x4000);
      });
}

// Stopping keeps the difference between the two kinds: 2 and 3 return to 1, while 5 and 6 return
// to 4. Music stays in state 7 and loses its voice. The unplayed count isn't reset here; play does
// that.
TEST_F(SoundStates, StopTakesEntriesBackToLoadedAndOffTheList) {
  const auto before = kUnplayedBefore;
  const auto word = kRequestWordBefore;
  check_rows(
      {
          {S(0), S(0), false, kNoVoice, before, word, {}},
          {S(1), S(1), false, kNoVoice, before, word, {}},
          {S(2), S(1), false, kNoVoice, before, word, {Call::stop_slot_voice}},
          {S(3), S(1), false, kNoVoice, before, word, {}},
          {S(4), S(4), false, kNoVoice, before, word, {}},
          {S(5), S(4), false, kNoVoice, before, word, {Call::stop_slot_voice}},
          {S(6), S(4), false, kNoVoice, before, word, {}},
          {S(7), S(7), false, kNoVoice, before, word, {Call::stop_music_voice}},
          {S(8), S(8), false, kNoVoice, before, word, {}},
      },
      false, [](SoundEntry entry) { game_call<GameFn::sound_stop>(entry.address()); });
}

// The state number is left as it was, since the block is freed. For music the voice is stopped
// before its memory is unlocked, so the driver isn't left playing from pageable memory.
TEST_F(SoundStates, ReleaseStopsTheVoiceAndFreesTheEntryInAnyState) {
  const auto before = kUnplayedBefore;
  const auto word = kRequestWordBefore;
  const std::int32_t music = kMusicHandle;
  check_rows(
      {
          {S(0), S(0), false, kNoVoice, before, word, {}},
          {S(1), S(1), false, kNoVoice, before, word, {}},
          {S(2), S(2), false, kNoVoice, before, word, {Call::stop_slot_voice}},
          {S(3), S(3), false, kNoVoice, before, word, {}},
          {S(4), S(4), false, kNoVoice, before, word, {}},
          {S(5), S(5), false, kNoVoice, before, word, {Call::stop_slot_voice}},
          {S(6), S(6), false, kNoVoice, before, word, {}},
          {S(7), S(7), false, music, before, word, {Call::stop_music_voice, Call::unlock_music}},
          {S(8), S(8), false, kNoVoice, before, word, {}},
      },
      false, [](SoundEntry entry) {
        game_call<GameFn::sound_release>(entry.address());
        // An assertion, because back() on an empty list would be undefined.
        ASSERT_FALSE(g_shell_fakes.frees.empty());
        EXPECT_EQ(g_shell_fakes.frees.back().block, entry.address());
      });
}

// Every row is listed here, so the service meets all nine states and must pass over those it has
// no work for without unlinking them.
TEST_F(SoundStates, TheServiceStartsQueuedEntriesAndRefillsSoundingOnes) {
  // With the start faked, queued entries stay in 3 and 6 without a voice; the row checks the
  // request to start, not its effect.
  recorder_.fake(GameFn::sound_start_voice, 2);
  recorder_.fake(GameFn::sound_stream_refill, 1);
  const auto before = kUnplayedBefore;
  const auto word = kRequestWordBefore;
  const std::int32_t slot = kSlot;
  const std::int32_t music = kMusicHandle;
  check_rows(
      {
          {S(0), S(0), true, kNoVoice, before, word, {}},
          {S(1), S(1), true, kNoVoice, before, word, {}},
          {S(2), S(2), true, slot, before, word, {Call::refill}},
          {S(3), S(3), true, kNoVoice, before, word, {Call::start_sounding}},
          {S(4), S(4), true, kNoVoice, before, word, {}},
          {S(5), S(5), true, slot, before, word, {Call::refill}},
          {S(6), S(6), true, kNoVoice, before, word, {Call::start_looping}},
          {S(7), S(7), true, music, before, word, {}},
          {S(8), S(8), true, kNoVoice, before, word, {}},
      },
      true, [](SoundEntry) { game_call<GameFn::sound_service>(); });
}

// A stream's bytes come from its resource, so play seeks back to the data start before the service
// runs. Otherwise the restarted sound would go on from where it was last read.
TEST_F(SoundStates, PlayingAStreamRestartsItAtItsDataStartAndLeavesItsBufferEmpty) {
  recorder_.fake(GameFn::sound_service, 0);
  recorder_.fake(GameFn::resource_seek, 3);
  const SoundEntry entry(load("DOOR.S2R", counting_sound(0x80)));
  entry.stream_slot().set(5);
  // Longer than the 0x80 bytes that were loaded, as for a sound that doesn't fit its buffer.
  entry.length().set(0x9000);
  entry.data_start().set(0x2C);
  recorder_.clear();
  game_call<GameFn::sound_play>(entry.address(), 0x7FFFu);
  EXPECT_EQ(entry.state().get(), SoundState::queued);
  // Nothing has been read since the seek, so the count is 0 and not the length, as it would be for
  // an entry held whole.
  EXPECT_EQ(entry.unplayed().get(), 0);
  EXPECT_EQ(recorder_.calls(), (std::vector<RecordedCall>{{GameFn::resource_seek, {5, 0x2C, 0}},
                                                          {GameFn::sound_service, {}}}));
}
