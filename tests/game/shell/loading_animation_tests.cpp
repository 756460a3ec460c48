/*
 * Runs game start-up with a simulated preload stream and sprite, and checks the exact order of the
 * calls that make up the loading animation. The fakes in SetUp turn a few fields into bytes read,
 * script position, finished state and typed keys, so a test sets those fields, runs start-up and
 * compares the recorded calls with a sequence joined from phases. These are a first read phase, an
 * opening with ten further reads, turns that are held or stepped, and a closing. The expected
 * sequences must be built after the run, because they take an argument from the recorded calls.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <limits>
#include <vector>

#include "runtime/machine/guest_memory.h"
#include "tests/game/shell/game_main_test.h"

namespace {

constexpr std::uint32_t kEsc = 27;
constexpr std::uint32_t kDialogList = 0x58AA44;

// Start-up with the loading animation's file on the CD: the preload stream
// hands out `chunk_` bytes per call of a file of `file_bytes_`, the sprite's
// script stands `script_offset_` bytes into the file, its sequence finishes
// after `passes_to_finish_` dialog passes, and `keys_` are the keys typed.
class LoadingAnimation : public GameMainTest {
 protected:
  void SetUp() override {
    GameMainTest::SetUp();
    existing_paths_.insert(kAnimationPath);
    // Every call advances by chunk_, whatever budget it is given, and stops at file_bytes_. The
    // running total is written to the address in the second argument, and the result is 1 once the
    // whole file is in.
    recorder_.fake(GameFn::read_preload_chunk, 2, [this](const RecordedCall& call) {
      read_ = std::min(read_ + chunk_, file_bytes_);
      wr32(call.arguments[1], read_);
      return read_ == file_bytes_ ? 1u : 0u;
    });
    recorder_.fake(GameFn::sprite_get_script_pos, 1,
                   [this](const RecordedCall&) { return kAnimationBuffer + script_offset_; });
    // Counts the dialog passes recorded so far, so the answer changes from 0x10 to 0x14 after the
    // pass numbered passes_to_finish_. Clearing the recorder starts that count again.
    recorder_.fake(GameFn::sprite_get_flags, 1, [this](const RecordedCall&) {
      return recorder_.calls_of(GameFn::run_modal_dialog).size() >= passes_to_finish_ ? 0x14u
                                                                                      : 0x10u;
    });
    // An empty queue answers 0, no key, so a test lists keys only up to the one that matters.
    recorder_.fake(GameFn::key_poll_char, 0, [this](const RecordedCall&) {
      if (keys_.empty()) return 0u;
      const std::uint32_t key = keys_.front();
      keys_.pop_front();
      return key;
    });
  }

  // The animation's calls, from the opening of the file to its close.
  std::vector<RecordedCall> animation_calls() const {
    // The archive and sound calls are not part of the animation, but are included to fix their
    // place in it: after the first sequence is set and before the ten reads.
    return calls_among({GameFn::open_preload_resource, GameFn::read_preload_chunk,
                        GameFn::mem_alloc, GameFn::sprite_create, GameFn::sprite_attach_file,
                        GameFn::sprite_set_sequence, GameFn::open_resource_archive,
                        GameFn::sound_init, GameFn::sprite_get_script_pos,
                        GameFn::key_poll_char, GameFn::run_modal_dialog,
                        GameFn::rt_hook_hr_flush, GameFn::sprite_get_flags, GameFn::mem_free,
                        GameFn::sprite_delete, GameFn::mem_release,
                        GameFn::close_preload_resource});
  }
  RecordedCall chunk(std::uint32_t budget) const {
    // The address that receives the byte count is the game's own, so it is taken from the first
    // recorded read. Later reads must therefore pass the same address, and at() throws if nothing
    // was read.
    return {GameFn::read_preload_chunk,
            {budget, recorder_.calls_of(GameFn::read_preload_chunk).at(0).arguments[1]}};
  }
  // The calls of `count` reads.
  std::vector<RecordedCall> chunks(std::uint32_t budget, int count) const {
    return std::vector<RecordedCall>(static_cast<std::size_t>(count), chunk(budget));
  }
  // The calls of a turn in which the script waits for its data.
  std::vector<RecordedCall> held_turn() const {
    // No key is polled in such a turn, so a key typed meanwhile stays in the queue until the
    // script may move on.
    return {chunk(200), {GameFn::sprite_get_script_pos, {kSprite}}};
  }
  // The order matters: new data is read before the script position is looked at, and the flags are
  // asked for after the dialog pass that may have finished the sequence.
  std::vector<RecordedCall> stepped_turn() const {
    return {chunk(200),
            {GameFn::sprite_get_script_pos, {kSprite}},
            {GameFn::key_poll_char, {}},
            {GameFn::run_modal_dialog, {kDialogList, 0}},
            {GameFn::rt_hook_hr_flush, {}},
            {GameFn::sprite_get_flags, {kSprite}}};
  }
  // The first read phase: a chunk and a key each turn.
  std::vector<RecordedCall> first_phase(int chunks_to_opening) const {
    // The phase lasts until at least 64000 bytes or the whole file is read: 4 turns at 20000 bytes
    // each, 13 at 5000.
    std::vector<RecordedCall> calls = {{GameFn::open_preload_resource, {0x4F09F4}}};
    for (int turn = 0; turn < chunks_to_opening; ++turn)
      append(calls, {chunk(100), {GameFn::key_poll_char, {}}});
    return calls;
  }
  std::vector<RecordedCall> opening(int chunks_to_opening) const {
    std::vector<RecordedCall> calls = first_phase(chunks_to_opening);
    append(calls, {{GameFn::mem_alloc, {184, 0, 0x4F0A01, 374}},
                   {GameFn::sprite_create, {kSprite, 0, 0}},
                   {GameFn::sprite_attach_file, {kSprite, kAnimationBuffer}},
                   {GameFn::sprite_set_sequence, {kSprite, 0}},
                   {GameFn::open_resource_archive, {0x413C73}},
                   {GameFn::sound_init, {}}});
    // Ten reads are made even if the file is complete before the tenth. With the default sizes the
    // sixth reaches 200000 bytes and the other four add nothing.
    append(calls, chunks(200, 10));
    calls.push_back({GameFn::sprite_set_sequence, {kSprite, 1}});
    return calls;
  }
  // The buffer is freed while the stream is still open, and the stream is closed last. The sprite
  // calls appear only if a sprite was created.
  static std::vector<RecordedCall> closing(bool sprite) {
    std::vector<RecordedCall> calls = {{GameFn::mem_free, {kAnimationBuffer, 0x4F0A13, 397}}};
    if (sprite)
      append(calls, {{GameFn::sprite_delete, {kSprite, 0}}, {GameFn::mem_release, {kSprite}}});
    calls.push_back({GameFn::close_preload_resource, {}});
    return calls;
  }
  void expect_end_once_the_whole_file_is_read(std::uint32_t script_offset);
  static void append(std::vector<RecordedCall>& calls, const std::vector<RecordedCall>& more) {
    calls.insert(calls.end(), more.begin(), more.end());
  }

  static constexpr std::uint32_t kSprite = kHeapStart;  // the first block allocated

  // The defaults read the file in ten chunks, put the script at its start and finish the sequence
  // in the second stepped turn.
  std::uint32_t file_bytes_ = 200000;
  std::uint32_t chunk_ = 20000;
  std::uint32_t read_ = 0;
  std::uint32_t script_offset_ = 0;
  std::size_t passes_to_finish_ = 2;
  std::deque<std::uint32_t> keys_;
};

TEST_F(LoadingAnimation, PlaysBothSequencesAndFreesTheBufferBeforeTheStreamCloses) {
  EXPECT_EQ(run<GameFn::game_startup>(), std::nullopt);
  std::vector<RecordedCall> expected = opening(4);  // 80000 bytes: at least 64000
  // The script stands at offset 0, behind the data from the start, so no turn is held. The flags
  // still say 0x10 after the first pass and 0x14 after the second.
  append(expected, stepped_turn());
  append(expected, stepped_turn());
  append(expected, closing(true));
  EXPECT_EQ(animation_calls(), expected);
  // Start-up goes on after the animation, up to its last recorded call.
  EXPECT_EQ(recorder_.calls().back().function, GameFn::install_critical_error_handler);
}

TEST_F(LoadingAnimation, AScriptAheadOfTheDataReadIsNotStepped) {
  chunk_ = 5000;             // the opening part ends at 65000, the lead-in at 115000
  script_offset_ = 150000;   // reached in the seventh turn
  run<GameFn::game_startup>();
  std::vector<RecordedCall> expected = opening(13);
  // The ten lead-in reads end at 115000 bytes and six held turns bring 145000. The seventh reaches
  // 150000, exactly the script's offset, which is enough to step it.
  for (int turn = 1; turn <= 6; ++turn) append(expected, held_turn());
  append(expected, stepped_turn());
  append(expected, stepped_turn());
  append(expected, closing(true));
  EXPECT_EQ(animation_calls(), expected);
}

TEST_F(LoadingAnimation, EscEndsItInTheNextTurnThatMayReadKeysAndTheRestIsNotRead) {
  chunk_ = 5000;
  script_offset_ = 150000;
  // The first phase takes one key per turn, so 13 zeros are used up there and Esc is next. The six
  // held turns leave it waiting, and the seventh turn takes it.
  keys_ = std::deque<std::uint32_t>(13, 0);  // the first phase's turns
  keys_.push_back(kEsc);
  EXPECT_EQ(run<GameFn::game_startup>(), std::nullopt);
  std::vector<RecordedCall> expected = opening(13);
  for (int turn = 1; turn <= 6; ++turn) append(expected, held_turn());
  // Esc ends the turn before its dialog pass, so neither the flush nor the flags call follows.
  append(expected, {chunk(200),
                    {GameFn::sprite_get_script_pos, {kSprite}},
                    {GameFn::key_poll_char, {}}});
  append(expected, closing(true));
  EXPECT_EQ(animation_calls(), expected);
  EXPECT_EQ(read_, 150000u);
  EXPECT_EQ(recorder_.calls().back().function, GameFn::install_critical_error_handler);
}

TEST_F(LoadingAnimation, EscWhileTheFirstPartIsReadSkipsTheAnimationAndTheRestIsNotRead) {
  chunk_ = 5000;
  keys_ = {0, 0, kEsc};
  EXPECT_EQ(run<GameFn::game_startup>(), std::nullopt);
  std::vector<RecordedCall> expected = first_phase(3);
  // Esc in the third turn comes before the sprite is allocated, so none is deleted. The archive is
  // still opened and sound still started, as start-up needs them without the animation too.
  append(expected, {{GameFn::open_resource_archive, {0x413C73}}, {GameFn::sound_init, {}}});
  append(expected, closing(false));
  EXPECT_EQ(animation_calls(), expected);
  EXPECT_EQ(read_, 15000u);
  EXPECT_EQ(recorder_.calls().back().function, GameFn::install_critical_error_handler);
}

// A script whose sequence never finishes and that stands at or past the end
// of the file ends the animation once the whole file is read, in the
// seventeenth turn.
void LoadingAnimation::expect_end_once_the_whole_file_is_read(std::uint32_t script_offset) {
  chunk_ = 5000;
  // No number of passes can finish the sequence, which leaves the end of the file as the only way
  // out.
  passes_to_finish_ = std::numeric_limits<std::size_t>::max();
  script_offset_ = script_offset;
  EXPECT_EQ(run<GameFn::game_startup>(), std::nullopt);
  std::vector<RecordedCall> expected = opening(13);
  // From 115000 bytes, 17 turns of 5000 reach 200000. An offset equal to the bytes read is
  // normally enough to step, but at the end of the file no more script can follow, so the last
  // turn ends it instead.
  for (int turn = 1; turn <= 17; ++turn) append(expected, held_turn());
  append(expected, closing(true));
  EXPECT_EQ(animation_calls(), expected);
}

TEST_F(LoadingAnimation, AScriptThatEndsEarlyAtTheEndOfTheFileEndsIt) {
  expect_end_once_the_whole_file_is_read(200000);
}

TEST_F(LoadingAnimation, AScriptPositionPastTheFileEndsIt) {
  expect_end_once_the_whole_file_is_read(300000);
}

TEST_F(LoadingAnimation, AFileShorterThanTheOpeningPartEndsThatPartOnceItIsRead) {
  file_bytes_ = 30000;
  run<GameFn::game_startup>();
  // The second read completes the 30000 bytes, below the 64000 awaited, and the opening goes on
  // regardless. Its ten reads are still made and add nothing.
  std::vector<RecordedCall> expected = opening(2);
  append(expected, stepped_turn());
  append(expected, stepped_turn());
  append(expected, closing(true));
  EXPECT_EQ(animation_calls(), expected);
}

TEST_F(LoadingAnimation, WithoutItsSpriteTheFileIsStillReadToItsEndFreedAndClosed) {
  // The sprite is the 184-byte block, so refusing that size leaves the animation without one.
  failing_allocations_ = {184};
  EXPECT_EQ(run<GameFn::game_startup>(), std::nullopt);
  std::vector<RecordedCall> expected = first_phase(4);
  append(expected, {{GameFn::mem_alloc, {184, 0, 0x4F0A01, 374}},
                    {GameFn::open_resource_archive, {0x413C73}},
                    {GameFn::sound_init, {}}});
  // These reads stop as soon as the file is complete, unlike the fixed ten of the opening. No key
  // is polled and no script position asked for between them.
  append(expected, chunks(200, 6));  // 80000 to 200000 bytes
  append(expected, closing(false));
  EXPECT_EQ(animation_calls(), expected);
  EXPECT_EQ(read_, file_bytes_);
}

TEST_F(LoadingAnimation, WithoutTheFileOrItsStreamThereIsNoAnimation) {
  for (const bool file_there : {false, true}) {
    // animation_calls looks at everything recorded, so the first pass must be wiped before the
    // second run is compared.
    recorder_.clear();
    if (!file_there) existing_paths_.erase(kAnimationPath);
    if (file_there) {
      existing_paths_.insert(kAnimationPath);
      answer(GameFn::open_preload_resource, 0);  // another preload stream is open
    }
    EXPECT_EQ(run<GameFn::game_startup>(), std::nullopt);
    std::vector<RecordedCall> expected;
    // The refused opening is the only stream call expected. Closing after it would close the
    // stream that someone else has open, and there is no buffer to free.
    if (file_there) expected.push_back({GameFn::open_preload_resource, {0x4F09F4}});
    append(expected, {{GameFn::open_resource_archive, {0x413C73}}, {GameFn::sound_init, {}}});
    EXPECT_EQ(animation_calls(), expected) << file_there;
  }
}

}  // namespace
