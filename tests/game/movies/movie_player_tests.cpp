// The movie player with its neighbours faked: the mode record for each video
// mode index, the double size taken or dropped, the movies that are skipped,
// the frame loop and its ends, the fatal ends and the restoration after
// every movie that was started.
#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <vector>

#include "game/binding/game_function.h"
#include "game/debug/mouse_input.h"
#include "game/records/movies_option.h"
#include "game/movies/movie_records.h"
#include "game/records/movie_video_mode.h"
#include "game/movies/play_movie.h"
#include "game/movies/stream_control.h"
#include "game/screen/frame_globals.h"
#include "game/records/sound_entry.h"
#include "game/sound/sound_setup.h"
#include "runtime/host/named_entry.h"
#include "tests/game/movies/movie_catalogue_test.h"
#include "tests/game/support/game_call_recorder.h"
#include "tests/game/support/shell_heap_fakes.h"
#include "tests/game/support/shell_service_fakes.h"

namespace {

// The guest text here is "two.fvf" in lower case, while the catalogue lists "TWO.FVF" as its
// second entry, so the seen flags {0, 1} that the tests expect also show that the name is matched
// without regard to case.
constexpr std::uint32_t kPlayedName = 0x00A10000;
// Stands for the game's own frame, which serves as the staging buffer of the double size when the
// heap gives no block.
constexpr std::uint32_t kFrameAddress = 0x00C00000;
constexpr std::uint32_t kPlayerBankStep = 1;
constexpr std::uint32_t kMouseX = 123, kMouseY = 45;
// Case addresses of the tests' case table: one per row.
constexpr std::uint32_t kRowCase0 = 0x41A300;
constexpr std::uint32_t kEsc = 27;

// The fields of the mode record that the player writes.
struct ModeFields {
  std::uint16_t kind;
  // The position is signed, so a field that still holds the 0xCC filler reads as -0x3334: 0xCCCC
  // is 52428, and 52428 - 65536 = -13108.
  std::int16_t x, y;
  std::uint16_t width, height, line, bits;
  std::uint32_t routine;
  friend bool operator==(const ModeFields&, const ModeFields&) = default;
};
// GoogleTest finds this by argument-dependent lookup and prints the fields by name when a
// comparison fails, instead of the raw bytes of the struct.
void PrintTo(const ModeFields& f, std::ostream* out) {
  *out << "kind " << f.kind << " at " << f.x << "," << f.y << " " << f.width << "x" << f.height
       << " line " << f.line << " bits " << f.bits << " routine " << std::hex << f.routine;
}

// The runtime's replacement of the player's entry, without its own choice of
// the video mode: these tests choose the index themselves.
void straight_into_the_player() { continue_into_game_function("N_movie_play"); }

// Reads the record back from its fixed guest address once the player has returned. The braces fill
// ModeFields by position, so the order here must follow the order of its members.
ModeFields mode_fields() {
  const MovieVideoMode mode = kMovieVideoModeRecord;
  return {mode.mode_kind().get(),   mode.x().get(),          mode.y().get(),
          mode.screen_width().get(), mode.screen_height().get(), mode.line_bytes().get(),
          mode.bits_per_pixel().get(), mode.bank_routine().get()};
}

// Runs the real player against scripted neighbours: the members at the end are the answers that
// the fakes give, set by a test before play(), and recorder_ keeps the calls in order for
// comparison afterwards. With the defaults a movie opens, plays one step and ends.
class MoviePlayerTest : public MovieCatalogueTest {
 protected:
  void SetUp() override {
    MovieCatalogueTest::SetUp();
    // Two entries, so that a test can tell marking the played movie from marking the first one.
    load_catalogue({{1, "ONE.FVF", "One"}, {2, "TWO.FVF", "Two"}});
    replacement_.install(GameFn::rt_hook_movie_play,
                         &named_entry_replacement<&straight_into_the_player>);
    poke_text(kPlayedName, "two.fvf");
    kMoviesOption.set(1);
    wr8(kSoundEffectsOn, 1);
    // A 640 x 480 game screen; the mouse ranges expected after a movie, 0 to 639 and 0 to 479, end
    // one below these numbers.
    wr16(kScreenPitch, 640);
    wr16(kScreenHeight, 480);
    wr32(kScreenFrame, kFrameAddress);
    wr32(kBankStepCopy, kPlayerBankStep);
    // Three different values, 0x220, 0x221 and 0x222, so that a mixed-up order shows: the mode
    // record is expected to hold them reversed, with 0x222 in its first sound word.
    for (std::uint32_t i = 0; i < 3; ++i) wr32(kSoundHardwareValues + 4 * i, 0x220 + i);
    // Entries 0 to 5 get the row addresses 0x41A300, 0x41A310 and so on to 0x41A350, and later
    // entries repeat row 5. Tests of entries 6 and 7 overwrite them with the row they want.
    for (std::uint32_t row = 0; row < kMovieModeCaseCount; ++row)
      wr32(kMovieModeCases + 4 * row, kRowCase0 + 0x10 * std::min(row, 5u));
    // Neighbours whose calls matter but whose answers these tests do not script.
    for (const GameFn fn : {GameFn::sound_set_master_volume, GameFn::music_set_active,
                            GameFn::hide_mouse_cursor, GameFn::lock_movie_code,
                            GameFn::unlock_movie_code, GameFn::movie_resume, GameFn::movie_close,
                            GameFn::restore_video_mode, GameFn::unlock_movie_buffers,
                            GameFn::lock_data_region, GameFn::unlock_data_region,
                            GameFn::mouse_set_x_range, GameFn::mouse_set_y_range})
      recorder_.fake(fn, arity(fn));
    // Fills the record that the player passes by address, as if the pointer stood at this place
    // before the movie. The same position must come back through mouse_input_apply.
    recorder_.fake(GameFn::mouse_input_read, 1, [](const RecordedCall& call) {
      const MouseInput record(call.arguments[0]);
      record.x().set(kMouseX);
      record.y().set(kMouseY);
      return 0u;
    });
    // The values are copied during the call because the record lies in the player's frame and
    // cannot be read reliably once the player has returned.
    recorder_.fake(GameFn::mouse_input_apply, 1, [this](const RecordedCall& call) {
      const MouseInput record(call.arguments[0]);
      applied_.push_back({record.cursor_visible().get(), record.x().get(), record.y().get()});
      return 0u;
    });
    // An empty queue answers 0, which is no key, so a test queues keys just up to the Esc it
    // wants.
    recorder_.fake(GameFn::key_poll_char, 0, [this](const RecordedCall&) { return next(keys_); });
    // An empty queue answers 1, the end of the movie. Without that default, a test that queues no
    // steps would keep the player in its frame loop for good.
    recorder_.fake(GameFn::movie_step, 0, [this](const RecordedCall&) { return next(steps_, 1); });
    // The answer is the line length in bytes of the mode that was set, and 0 means that the mode
    // could not be set.
    recorder_.fake(GameFn::set_video_mode, 1, [this](const RecordedCall&) { return line_; });
    recorder_.fake(GameFn::lock_movie_buffers, 4,
                   [this](const RecordedCall&) { return buffers_locked_; });
    recorder_.fake(GameFn::movie_mode_prepare, 1, [this](const RecordedCall&) { return prepared_; });
    // The results are signed and negative on failure; the cast carries them through the unsigned
    // return value, -1 as 0xFFFFFFFF.
    recorder_.fake(GameFn::movie_open, 2, [this](const RecordedCall&) {
      return static_cast<std::uint32_t>(opened_);
    });
  }

  // The number of arguments to record for the fakes that SetUp() installs in its loop. A function
  // added there that takes arguments needs a case here, or its calls are taken to have none.
  static unsigned arity(GameFn fn) {
    switch (fn) {
      case GameFn::sound_set_master_volume: case GameFn::music_set_active: return 1;
      case GameFn::lock_data_region: case GameFn::unlock_data_region:
      case GameFn::mouse_set_x_range: case GameFn::mouse_set_y_range: return 2;
      default: return 0;
    }
  }
  // Takes the next scripted answer off the queue, or gives `otherwise` once the script has run
  // out. Answers left over stay queued for a later play() in the same test.
  static std::uint32_t next(std::deque<std::uint32_t>& queue, std::uint32_t otherwise = 0) {
    if (queue.empty()) return otherwise;
    const std::uint32_t value = queue.front();
    queue.pop_front();
    return value;
  }

  void play(std::uint32_t index) {
    // Dropped first so that the allocations a test looks at belong to this movie alone.
    g_shell_fakes.allocs.clear();
    // The index must be set before the entry is called, since the replacement installed in SetUp()
    // goes straight to the player and chooses none itself.
    kMovieVideoMode.set(index);
    game_call_named_entry<GameFn::N_movie_play>(kPlayedName);
  }
  // The calls that put the game back after a started movie.
  // (The mouse record's address is left out: it lies in the player's frame.)
  std::vector<RecordedCall> restoration() const {
    std::vector<RecordedCall> calls = recorder_.calls_among(
        {GameFn::movie_close, GameFn::unlock_movie_code, GameFn::restore_video_mode,
         GameFn::mouse_set_x_range, GameFn::mouse_set_y_range, GameFn::mouse_input_apply,
         GameFn::music_set_active});
    // With the arguments cleared, the call still counts for its place in the order; its values are
    // checked through applied_ instead.
    for (RecordedCall& call : calls)
      if (call.function == GameFn::mouse_input_apply) call.arguments.clear();
    return calls;
  }
  static std::vector<RecordedCall> expected_restoration() {
    // The order matters as well as the calls: music goes off before the movie, the movie is closed
    // before the video mode comes back, the pointer is put back after its ranges are set, and
    // music returns last.
    return {{GameFn::music_set_active, {0}},       {GameFn::movie_close, {}},
            {GameFn::unlock_movie_code, {}},      {GameFn::restore_video_mode, {}},
            {GameFn::mouse_set_x_range, {0, 639}}, {GameFn::mouse_set_y_range, {0, 479}},
            {GameFn::mouse_input_apply, {}},       {GameFn::music_set_active, {1}}};
  }

  // The mouse record as each apply saw it: visible flag, x and y.
  struct Applied {
    std::uint8_t visible;
    std::int32_t x, y;
    friend bool operator==(const Applied&, const Applied&) = default;
  };
  std::vector<Applied> applied_;

  GameFunctionFakes replacement_;
  GameCallRecorder recorder_;
  // The scripts of key_poll_char and movie_step, consumed from the front by next().
  std::deque<std::uint32_t> keys_, steps_;
  // 320 bytes is the line of index 0; tests of other modes set the line that goes with theirs.
  std::uint32_t line_ = 320;
  // Any value but 0 means that the buffers were locked; 0 makes the player give up the double
  // size.
  std::uint32_t buffers_locked_ = 1;
  // Here 0 is success and 1 a failure, the reverse of buffers_locked_.
  std::uint32_t prepared_ = 0;
  std::int32_t opened_ = 0;
};

using MoviePlay = MoviePlayerTest;

}  // namespace

TEST_F(MoviePlay, AMoviePlaysToItsEndAndTheGameIsPutBack) {
  // Two steps that go on and a third that ends the movie, hence the three movie_step calls below.
  steps_ = {0, 0, 1};
  play(0);
  EXPECT_EQ(seen_flags(), (std::vector<int>{0, 1}));
  EXPECT_EQ(recorder_.calls_of(GameFn::sound_set_master_volume),
            (std::vector<RecordedCall>{{GameFn::sound_set_master_volume, {0x7FFF}}}));
  EXPECT_EQ(recorder_.calls_among({GameFn::lock_movie_code, GameFn::movie_mode_prepare,
                                   GameFn::movie_open, GameFn::movie_resume, GameFn::movie_step,
                                   GameFn::movie_close}),
            (std::vector<RecordedCall>{{GameFn::lock_movie_code, {}},
                                       {GameFn::movie_mode_prepare, {0x58A600}},
                                       {GameFn::movie_open, {kPlayedName, 0x58A600}},
                                       {GameFn::movie_resume, {}},
                                       {GameFn::movie_step, {}},
                                       {GameFn::movie_step, {}},
                                       {GameFn::movie_step, {}},
                                       {GameFn::movie_close, {}}}));
  // One poll before the movie looks for a waiting Esc, then each of the three passes polls once: 1
  // + 3 = 4.
  EXPECT_EQ(recorder_.calls_of(GameFn::key_poll_char).size(), 4u) << "once before, once a pass";
  EXPECT_EQ(restoration(), expected_restoration());
  EXPECT_EQ(applied_, (std::vector<Applied>{{1, kMouseX, kMouseY}}))
      << "the pointer goes back where it was, shown";
  EXPECT_EQ(recorder_.calls_of(GameFn::hide_mouse_cursor).size(), 1u);
  EXPECT_TRUE(recorder_.calls_of(GameFn::lock_movie_buffers).empty());
  EXPECT_TRUE(g_shell_fakes.allocs.empty());
}

TEST_F(MoviePlay, EscEndsTheMovieAtTheNextPassAndTheGameIsPutBack) {
  // The first 0 answers the poll before the movie. Passes one and two poll 0 and step, and pass
  // three polls Esc and leaves before its step, so two steps are recorded. The five queued zeros
  // keep the movie from ending by itself.
  keys_ = {0, 0, 0, kEsc};
  steps_ = {0, 0, 0, 0, 0};
  play(4);
  EXPECT_EQ(recorder_.calls_of(GameFn::movie_step).size(), 2u);
  EXPECT_EQ(restoration(), expected_restoration());
  EXPECT_EQ(applied_, (std::vector<Applied>{{1, kMouseX, kMouseY}}));
}

TEST_F(MoviePlay, EachIndexDescribesItsModeAndEntriesSixAndSevenTakeTheRowTheyName) {
  // Entry 6 now names row 3 and entry 7 row 4, so their records below must equal those of indices
  // 3 and 4.
  wr32(kMovieModeCases + 4 * 6, kRowCase0 + 0x10 * 3);
  wr32(kMovieModeCases + 4 * 7, kRowCase0 + 0x10 * 4);
  struct Case {
    std::uint32_t index, line;
    ModeFields fields;
  };
  // On the 640 x 480 screens the 320 x 200 picture is centred: (640 - 320) / 2 = 160 across and
  // (480 - 200) / 2 = 140 down. The line is the width times the bytes of a pixel, so 15 and 16
  // bits both give 640 * 2 = 1280.
  const Case cases[] = {
      {0, 320, {2, 0, 0, 320, 200, 320, 8, 0}},
      {1, 640, {4, 160, 140, 640, 480, 640, 8, 0}},
      {2, 640, {10, 0, 0, 320, 200, 640, 15, 0}},
      {3, 1280, {12, 160, 140, 640, 480, 1280, 15, 0}},
      {4, 640, {16, 0, 0, 320, 200, 640, 16, 0}},
      {5, 1280, {18, 160, 140, 640, 480, 1280, 16, 0}},
      {6, 1280, {12, 160, 140, 640, 480, 1280, 15, 0}},
      {7, 640, {16, 0, 0, 320, 200, 640, 16, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    // The cases share one record, so it is filled with 0xCC before each one; a field that the
    // player failed to write would show the filler instead of the value left by the case before.
    std::memset(guest_ptr(kMovieVideoModeRecord.address()), 0xCC, MovieVideoMode::kBytes);
    line_ = c.line;
    recorder_.clear();
    play(c.index);
    // The mode set receives the index itself, also for 6 and 7, although their fields come from
    // rows 3 and 4.
    EXPECT_EQ(recorder_.calls_of(GameFn::set_video_mode),
              (std::vector<RecordedCall>{{GameFn::set_video_mode, {c.index}}}));
    EXPECT_EQ(mode_fields(), c.fields);
    const MovieVideoMode mode = kMovieVideoModeRecord;
    EXPECT_EQ(mode.decoder_flags().get(), 0);
    EXPECT_EQ(mode.cleared_word().get(), 0);
    EXPECT_EQ(mode.chipset_kind().get(), 7);
    EXPECT_EQ(mode.fixed_colours().get(), 15);
    EXPECT_EQ(mode.palette().get(), 0x502ED8u);
    EXPECT_EQ(mode.sound_word_a().get(), 0x222);
    EXPECT_EQ(mode.sound_word_b().get(), 0x221);
    EXPECT_EQ(mode.sound_word_c().get(), 0x220);
    EXPECT_EQ(mode.constant_two().get(), 2);
    EXPECT_EQ(mode.sound_wanted().get(), 1);
    EXPECT_EQ(mode.chunk_buffers().get(), 8);
    EXPECT_EQ(kMovieDoubled.get(), 0u);
  }
}

// No row is chosen for index 9, so kind, position, size and bits keep the 0xCC filler, while the
// line returned by the mode set and the zero bank routine are still written.
TEST_F(MoviePlay, AnIndexAboveSevenLeavesTheRowAndTakesTheLineOfItsMode) {
  std::memset(guest_ptr(kMovieVideoModeRecord.address()), 0xCC, MovieVideoMode::kBytes);
  line_ = 800;
  wr8(kSoundEffectsOn, 0xFF);
  play(9);
  EXPECT_EQ(mode_fields(), (ModeFields{0xCCCC, -0x3334, -0x3334, 0xCCCC, 0xCCCC, 800, 0xCCCC, 0}));
  EXPECT_EQ(kMovieVideoModeRecord.sound_wanted().get(), -1) << "the sound byte sign-extended";
}

TEST_F(MoviePlay, ACaseAddressThatNoRowHasLeavesThroughTheJumpDispatcher) {
  // Any function that is not one of the six rows would do; this one is faked, so its single call
  // shows where the jump went.
  wr32(kMovieModeCases + 4 * 6, guest_address_of(GameFn::movie_sound_stop));
  recorder_.fake(GameFn::movie_sound_stop, 0);
  play(6);
  EXPECT_EQ(recorder_.calls_of(GameFn::movie_sound_stop).size(), 1u);
  EXPECT_TRUE(recorder_.calls_of(GameFn::set_video_mode).empty()) << "the player went no further";
}

TEST_F(MoviePlay, AFailedModeSetShowsTheMovieInMode13h) {
  // The double size is asked for so that the test also shows it being dropped: after the failure
  // the record describes a 320 x 200 screen with 8 bits, the same fields as index 0.
  kMovieDoubleSizeOption.set(1);
  line_ = 0;
  play(5);
  EXPECT_EQ(mode_fields(), (ModeFields{2, 0, 0, 320, 200, 320, 8, 0}));
  EXPECT_EQ(kMovieDoubled.get(), 0u);
  EXPECT_TRUE(recorder_.calls_of(GameFn::lock_movie_buffers).empty());
  EXPECT_TRUE(g_shell_fakes.allocs.empty());
}

// When doubled, the movie is drawn into a staging buffer with a line of 320 pixels, so the
// record's line is 320 or 640 bytes instead of the screen's, its position is 0,0 and its bank
// routine is reset_output_pointer.
TEST_F(MoviePlay, TheDoubleSizeIsTakenOnSixFortyByFourEightyScreens) {
  kMovieDoubleSizeOption.set(1);
  const std::uint32_t routine = guest_address_of(GameFn::reset_output_pointer);
  struct Case {
    std::uint32_t index, line;
    std::int32_t bits;
    std::uint32_t staging;
    ModeFields fields;
  };
  // The staging size doubles from 0x10500 to 0x20A00 when a pixel takes two bytes. The last case
  // differs from the one before in its screen line, 2048 instead of 1280 bytes, and there the
  // depth is handed over negated, as -16.
  const Case cases[] = {
      {1, 640, 8, 0x10500, {4, 0, 0, 640, 480, 320, 8, routine}},
      {3, 1280, 15, 0x20A00, {12, 0, 0, 640, 480, 640, 15, routine}},
      {5, 1280, 16, 0x20A00, {18, 0, 0, 640, 480, 640, 16, routine}},
      {5, 2048, -16, 0x20A00, {18, 0, 0, 640, 480, 640, 16, routine}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.index << " at line " << c.line);
    // An empty fake heap for each case makes the staging buffer block 0, which is how its address
    // is found below.
    reset_shell_heap_fakes(true);
    recorder_.clear();
    line_ = c.line;
    steps_ = {1};
    play(c.index);
    EXPECT_EQ(mode_fields(), c.fields);
    EXPECT_EQ(kMovieDoubled.get(), 1u);
    // An assertion rather than an expectation, because the lines below index the first allocation.
    ASSERT_EQ(g_shell_fakes.allocs.size(), 1u);
    EXPECT_EQ(g_shell_fakes.allocs[0].size, c.staging);
    const std::uint32_t staging = g_shell_fakes.blocks.at(0).address;
    // The 40 is the first screen row of the doubled picture, which is 400 rows high: (480 - 400) /
    // 2 = 40.
    EXPECT_EQ(recorder_.calls_of(GameFn::lock_movie_buffers),
              (std::vector<RecordedCall>{{GameFn::lock_movie_buffers,
                                          {static_cast<std::uint32_t>(c.bits), 40, kPlayerBankStep,
                                           staging}}}));
    // The staging block is locked and unlocked with the same address and size, and the movie
    // buffers are released before it.
    EXPECT_EQ(recorder_.calls_among({GameFn::lock_data_region, GameFn::unlock_movie_buffers,
                                     GameFn::unlock_data_region}),
              (std::vector<RecordedCall>{{GameFn::lock_data_region, {staging, c.staging}},
                                         {GameFn::unlock_movie_buffers, {}},
                                         {GameFn::unlock_data_region, {staging, c.staging}}}));
    EXPECT_TRUE(live_heap_blocks().empty());
  }
}

TEST_F(MoviePlay, TheDoubleSizeIsDroppedOrServedByTheFrameWhenItsBufferCannotBeHad) {
  kMovieDoubleSizeOption.set(1);
  // What index 1 gives without doubling; a dropped double size must leave this record, with no
  // trace of the staging line or routine.
  const ModeFields centred{4, 160, 140, 640, 480, 640, 8, 0};
  const ModeFields doubled{4, 0, 0, 640, 480, 320, 8, guest_address_of(GameFn::reset_output_pointer)};
  struct Case {
    const char* what;
    bool alloc_fails;
    std::uint32_t frame, locked;
    ModeFields fields;
    std::uint32_t lock_calls;
  };
  // Without a block or a frame there is nothing to draw into, so the lock is not even tried. In
  // the last case the block was had but the lock answers 0, and the player must fall back and
  // still free the block.
  const Case cases[] = {
      {"no staging block, the game's frame serves", true, kFrameAddress, 1, doubled, 1},
      {"no staging block and no frame", true, 0, 1, centred, 0},
      {"the buffers cannot be locked", false, kFrameAddress, 0, centred, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    reset_shell_heap_fakes(true);
    g_shell_fakes.alloc_fails = c.alloc_fails;
    wr32(kScreenFrame, c.frame);
    buffers_locked_ = c.locked;
    recorder_.clear();
    line_ = 640;
    play(1);
    EXPECT_EQ(mode_fields(), c.fields);
    // The routine is non-zero just in the doubled record, so it tells whether the flag should be
    // set.
    EXPECT_EQ(kMovieDoubled.get(), c.fields.routine != 0 ? 1u : 0u);
    const std::vector<RecordedCall> locks = recorder_.calls_of(GameFn::lock_movie_buffers);
    ASSERT_EQ(locks.size(), c.lock_calls);
    // The address is compared just where the frame stood in for the block; in the last case the
    // argument comes from the heap.
    if (c.alloc_fails && !locks.empty()) {
      EXPECT_EQ(locks[0].arguments[3], kFrameAddress);
    }
    // The counts must match whichever way the buffer was had or lost, so no region stays locked.
    EXPECT_EQ(recorder_.calls_of(GameFn::lock_data_region).size(),
              recorder_.calls_of(GameFn::unlock_data_region).size());
    EXPECT_TRUE(live_heap_blocks().empty());
    EXPECT_EQ(restoration(), expected_restoration());
  }
}

TEST_F(MoviePlay, AMovieSkippedByTheOptionOrAWaitingEscIsStillMarkedSeen) {
  struct Case {
    const char* what;
    std::uint8_t option;
    std::deque<std::uint32_t> keys;
  };
  const Case cases[] = {{"movies switched off", 0, {}}, {"Esc waiting", 1, {kEsc}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Loaded again for each case, so that the flag set by the first case cannot satisfy the check
    // of the second.
    load_catalogue({{1, "ONE.FVF", "One"}, {2, "TWO.FVF", "Two"}});
    kMoviesOption.set(c.option);
    keys_ = c.keys;
    recorder_.clear();
    play(0);
    EXPECT_EQ(seen_flags(), (std::vector<int>{0, 1}));
    // Apart from the volume and the key poll nothing may be called: a skipped movie must not touch
    // the music, the pointer or the video mode, since no restoration follows it.
    for (const RecordedCall& call : recorder_.calls())
      EXPECT_TRUE(call.function == GameFn::sound_set_master_volume ||
                  call.function == GameFn::key_poll_char)
          << game_function_info(call.function).name;
  }
}

TEST_F(MoviePlay, AFailedPreparationOrAFileThatIsNoMovieEndsTheProgram) {
  struct Case {
    const char* what;
    std::uint32_t prepared;
    std::int32_t opened;
    std::uint32_t message;
  };
  // A failed preparation has its own message, while the open results -7 and -6 share one. The
  // result -1 is not among them, because the player returns from it normally.
  const Case cases[] = {{"no window routine", 1, 0, 0x4F108B},
                        {"not a movie file", 0, -7, 0x4F109C},
                        {"the output fails", 0, -6, 0x4F109C}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    g_service_fakes.fatals.clear();
    prepared_ = c.prepared;
    opened_ = c.opened;
    // The player does not return here, so the call runs inside a check that expects the program to
    // end.
    expect_game_end([this] { play(0); });
    EXPECT_EQ(g_service_fakes.fatals, (std::vector<FatalCall>{{5, c.message, 0xFFFFFFFF}}));
  }
}

TEST_F(MoviePlay, AFileThatCannotBeReadReturnsQuietlyWithEverythingPutBack) {
  // The movie never starts, yet the full restoration is expected, movie_close included, because
  // the mode was already changed and the music stopped before the open failed.
  opened_ = -1;
  play(1);
  EXPECT_TRUE(recorder_.calls_of(GameFn::movie_resume).empty());
  EXPECT_TRUE(recorder_.calls_of(GameFn::movie_step).empty());
  EXPECT_EQ(restoration(), expected_restoration());
  EXPECT_EQ(applied_, (std::vector<Applied>{{1, kMouseX, kMouseY}}));
  EXPECT_TRUE(g_service_fakes.fatals.empty());
}
