// The movie stream control over movie files served by the resource stream
// fakes, with the movie output, the locks and the sound driver faked: the
// open and its failures, the decode header and the movie's place, the
// pacing by the game clock and by the bytes played, and the close.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "game/binding/game_function.h"
#include "game/movies/movie_records.h"
#include "game/movies/movie_sound.h"
#include "game/movies/stream_control.h"
#include "game/records/game_clock.h"
#include "game/sound/sound_setup.h"
#include "game/sound/voice_slots.h"
#include "tests/game/support/game_call_recorder.h"
#include "tests/game/support/game_function_fakes.h"
#include "tests/game/support/heap_expectations.h"
#include "tests/game/support/memory_resources.h"
#include "tests/game/support/movie_file_builder.h"
#include "tests/game/support/shell_heap_fakes.h"
#include "tests/support/guest_machine_test.h"

namespace {

// Tests drive the movie code through guest-memory calls: a mode record is prepared, a movie built
// in memory is opened, stepped and closed. The fixture fakes the neighbours and notes each frame
// handed to the output, so a test compares the frames shown with the clock units or played bytes
// it has set. Time is counted from a fixed start value written to the game clock, and the clock
// moves only when a test writes it. The order is mode prepare, open, any number of steps, close; a
// step with nothing open returns 1, just as it does at the movie's end.
constexpr std::uint32_t kMovieName = 0x00301000;
constexpr std::uint32_t kModeRecord = 0x00302000;
constexpr std::uint32_t kMovieStartTime = 5000;

// One call of the output routine: the frame number and the skip request in force at that moment.
// Comparison covers both, so a frame shown with the wrong request fails even if the order is
// right.
struct Shown {
  int frame;
  std::uint16_t skip;
  friend bool operator==(const Shown&, const Shown&) = default;
};
// GoogleTest finds this by its name and uses it to print a failed comparison instead of dumping
// raw bytes.
void PrintTo(const Shown& shown, std::ostream* out) {
  *out << "frame " << shown.frame << (shown.skip != 0 ? " skipped" : "");
}

class StreamControlTest : public GuestMachineTest {
 protected:
  void SetUp() override {
    GuestMachineTest::SetUp();
    install_shell_fakes(fakes_);
    reset_shell_heap_fakes(true);
    // The resource store is a global, so members or open slots left by an earlier test would
    // otherwise show up here.
    g_memory_resources = {};
    fakes_.install(memory_resource_bindings());
    // The number given to the recorder is how many arguments it keeps: `rt_sos_stop_sample` is
    // faked with 2 and its recorded call holds the pair 0x77, 0x20.
    for (const GameFn fn : {GameFn::lock_data_region, GameFn::unlock_data_region,
                            GameFn::lock_code_region, GameFn::unlock_code_region})
      recorder_.fake(fn, 2);
    // The result is read when the call happens, so a test can change `output_result_` after the
    // set-up.
    recorder_.fake(GameFn::movie_output_open, 1, [this](const RecordedCall&) {
      return static_cast<std::uint32_t>(output_result_);
    });
    recorder_.fake(GameFn::movie_output_close, 0);
    recorder_.fake(GameFn::unlock_movie_code, 0);
    recorder_.fake(GameFn::call_frame_output_routine, 0);
    // The frame number is the first byte of the frame's data, so what is recorded is the picture
    // that really arrived, not the index the player keeps.
    recorder_.fake(GameFn::movie_output_frame, 2, [this](const RecordedCall&) {
      shown_.push_back({rd8(kMovieFrameRecord.data().get()), kMovieFrameRecord.skip_request().get()});
      return 0u;
    });
    // The free count has to be caught inside the call, since later frames lower it further. The
    // returned 0x20 is the voice that the close must hand back to the stop routine.
    recorder_.fake(GameFn::rt_sos_start_sample, 3, [this](const RecordedCall&) {
      free_at_start_ = kMovieSoundFreeSamples.get();
      return 0x20u;
    });
    recorder_.fake(GameFn::rt_sos_stop_sample, 2);
    recorder_.fake(GameFn::rt_sos_continue_sample, 4);
    recorder_.fake(GameFn::rt_sos_get_sample_position, 2,
                   [this](const RecordedCall&) { return played_; });
    poke_text(kMovieName, "INTRO.FVF");
    // The start is not zero, so pacing that took the clock as an absolute time would find hundreds
    // of frames due at once.
    wr32(kGameClock, kMovieStartTime);
    wr32(kDriverHandleCopy, 0x77);
    poke_mode(8, 200);
  }

  // A 320 x 200 screen of `bits` per pixel, `height` rows, the bank routine
  // given.
  static void poke_mode(std::uint16_t bits, std::uint16_t height) {
    const MovieVideoMode mode(kModeRecord);
    // Only 200 rows give a 320-wide mode without a bank routine; any other height gives 640 and a
    // routine address. The place, decoder flags and sound request are left untouched, so tests set
    // those separately, before the open.
    mode.mode_kind().set(height == 200 ? 2 : 4);
    mode.screen_width().set(height == 200 ? 320 : 640);
    mode.screen_height().set(height);
    mode.bits_per_pixel().set(bits);
    mode.line_bytes().set(height == 200 ? 320 : 640);
    mode.bank_routine().set(height == 200 ? 0 : 0x4B3300);
  }

  std::int32_t open(const Bytes& file) {
    g_memory_resources.members["INTRO.FVF"] = file;
    // Preparing the mode comes before the open on the same record and must itself succeed, or the
    // open's result would say nothing about the movie.
    EXPECT_EQ(game_call<GameFn::movie_mode_prepare>(kModeRecord), 0u);
    // Failures are negative, hence the signed view of the returned word.
    return static_cast<std::int32_t>(game_call<GameFn::movie_open>(kMovieName, kModeRecord));
  }

  static std::uint32_t step() { return game_call<GameFn::movie_step>(); }
  static void clock_at(std::uint32_t units) { wr32(kGameClock, kMovieStartTime + units); }

  // Nothing of the movie is left: no heap block, no open stream.
  void expect_all_released() {
    EXPECT_TRUE(live_heap_blocks().empty());
    expect_no_heap_overruns();
    for (const MemoryResources::Slot& slot : g_memory_resources.slots) EXPECT_FALSE(slot.open);
  }

  GameFunctionFakes fakes_;
  GameCallRecorder recorder_;
  std::int32_t output_result_ = 0;
  std::uint32_t played_ = 0;
  std::uint32_t free_at_start_ = 0;
  std::vector<Shown> shown_;
};

TEST_F(StreamControlTest, WithoutSoundTheClockPacesFifteenFramesASecond) {
  ASSERT_EQ(open(build_movie_file(numbered_movie(40, 3)).bytes), 0);
  // No frame has been reached after the open; the first step moves the index on to frame 0.
  EXPECT_EQ(kMovieFrameIndex.get(), -1);
  EXPECT_EQ(step(), 0u);
  EXPECT_EQ(step(), 0u);
  EXPECT_EQ(shown_, (std::vector<Shown>{{0, 0}})) << "the first frame at once, then none";
  // At fifteen frames a second the test expects 20 clock units a frame, so 19 is the last unit at
  // which frame 1 is still not due.
  clock_at(19);
  step();
  EXPECT_EQ(shown_.size(), 1u);
  clock_at(20);
  step();
  EXPECT_EQ(shown_.back(), (Shown{1, 0}));
  clock_at(290);  // 14 frames due: one per pace, with the skip request
  shown_.clear();
  // 290 / 20 leaves frame 14 due. Frames 2 to 14 are thirteen pictures in seven calls, so one call
  // can show more than one frame while the movie is behind.
  for (int call = 0; call < 7; ++call) step();
  std::vector<Shown> expected;
  for (int frame = 2; frame < 14; ++frame) expected.push_back({frame, 1});
  // The frame that catches up with the clock carries no skip request; only the twelve before it
  // do.
  expected.push_back({14, 0});
  EXPECT_EQ(shown_, expected);
  step();
  EXPECT_EQ(shown_.size(), 13u);
  game_call<GameFn::movie_close>();
  expect_all_released();
}

TEST_F(StreamControlTest, WithSoundFramesFollowTheBytesPlayed) {
  wr32(kSoundDevice, 0xE016);
  kDriverCapabilities.bits_per_sample().set(8);
  // The request is part of the mode record, so it must be there before the open.
  MovieVideoMode(kModeRecord).sound_wanted().set(1);
  MovieFileBuild build = numbered_movie(8, 3);
  build.has_sound = true;
  for (auto& chunk : build.chunks)
    for (MovieFrameBuild& frame : chunk) frame.samples = Bytes(1470, 0x80);
  ASSERT_EQ(open(build_movie_file(build).bytes), 0);
  ASSERT_EQ(kMovieSoundState.get(), movie_sound::kReady);
  EXPECT_EQ(step(), 0u);
  EXPECT_EQ(shown_, (std::vector<Shown>{{0, 0}}));
  EXPECT_EQ(free_at_start_, movie_sound::kRingSamples - 1470)
      << "the first frame's block is in the ring before the voice starts";
  EXPECT_EQ(recorder_.calls_of(GameFn::rt_sos_start_sample).size(), 1u);
  step();
  EXPECT_EQ(shown_.size(), 1u) << "the clock does not pace a movie with sound";
  // Three blocks played make frame 3 due: 1 and 2 are late and carry the skip request, 3 is on
  // time.
  played_ = 3 * 1470;
  step();
  step();
  EXPECT_EQ(shown_, (std::vector<Shown>{{0, 0}, {1, 1}, {2, 1}, {3, 0}}));
  // Four frames have been fed, 0 to 3, and all four blocks are still counted against the ring
  // although three were reported as played.
  EXPECT_EQ(kMovieSoundFreeSamples.get(), movie_sound::kRingSamples - 4 * 1470)
      << "skipped frames still feed their sound";
  game_call<GameFn::movie_close>();
  EXPECT_EQ(recorder_.calls_of(GameFn::rt_sos_stop_sample).back(),
            (RecordedCall{GameFn::rt_sos_stop_sample, {0x77, 0x20}}));
  expect_all_released();
}

TEST_F(StreamControlTest, AFrameWhosePartsLieOutsideItsChunkIsSkipped) {
  MovieFileBuild build = numbered_movie(5, 5);
  build.colour = true;
  build.range_size = 100;
  for (MovieFrameBuild& frame : build.chunks[0]) frame.palette = Bytes(300, 1);
  MovieFileLayout file = build_movie_file(build);
  // Each of three frames gets one offset of 0x10000, past its chunk: the picture of 1, the palette
  // of 2, the sound of 3. The sound offset counts even though this movie is built without sound.
  put_le_at(file.bytes, file.frames[1] + kMovieFramePictureField, 0x10000, 4);
  put_le_at(file.bytes, file.frames[2] + kMovieFramePaletteField, 0x10000, 4);
  put_le_at(file.bytes, file.frames[3] + kMovieFrameSoundField, 0x10000, 4);
  ASSERT_EQ(open(file.bytes), 0);
  std::uint32_t ended = 0;
  // Steps of 5 units give four calls per frame, so no frame falls due late. The bound of 3000
  // units stops the loop if the end is never reported.
  for (std::uint32_t units = 0; units < 3000 && ended == 0; units += 5) {
    clock_at(units);
    ended = step();
  }
  EXPECT_EQ(shown_, (std::vector<Shown>{{0, 0}, {4, 0}}));
  // The index counts the skipped frames too, so it ends on 4 though only two were shown.
  EXPECT_EQ(kMovieFrameIndex.get(), 4);
  game_call<GameFn::movie_close>();
  expect_all_released();
}

TEST_F(StreamControlTest, TheMovieEndsAtItsLastFrameOrAtTheEndOfItsChunks) {
  struct Case {
    const char* what;
    std::optional<std::uint32_t> frame_count;
    int shown;
  };
  const Case cases[] = {
      {"frame count as built", std::nullopt, 7},
      {"chunks ending before the frame count", 50u, 7},
      {"frame count below the frames", 3u, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MovieFileBuild build = numbered_movie(7, 2);
    build.frame_count = c.frame_count;
    shown_.clear();
    // `clock_at` counts from the fixed start, so the clock left ahead by the previous case must be
    // put back before the next open.
    clock_at(0);
    ASSERT_EQ(open(build_movie_file(build).bytes), 0);
    std::uint32_t ended = 0;
    for (std::uint32_t units = 0; units < 3000 && ended == 0; units += 5) {
      clock_at(units);
      ended = step();
    }
    EXPECT_EQ(ended, 1u);
    EXPECT_EQ(static_cast<int>(shown_.size()), c.shown);
    EXPECT_EQ(shown_.back().frame, c.shown - 1);
    game_call<GameFn::movie_close>();
    EXPECT_EQ(step(), 1u) << "nothing open";
    expect_all_released();
  }
}

TEST_F(StreamControlTest, FailedOpensReleaseEverythingTheyTook) {
  const Bytes good = build_movie_file(numbered_movie(4, 2)).bytes;
  Bytes bad_magic = good;
  bad_magic[0] = 'X';
  MovieFileBuild too_many_colours = numbered_movie(4, 2);
  too_many_colours.colour = true;
  too_many_colours.range_size = 120;
  // Sixteen fixed colours and two ranges of 120 need 256 entries, while the first colour is worked
  // out as 255 - 16 - 2 * 120 = -1.
  too_many_colours.fixed_colours = Bytes(16 * 3, 1);
  using Arrange = std::function<void()>;
  struct Case {
    const char* what;
    Bytes file;
    Arrange arrange;
    std::int32_t result;
  };
  const Case cases[] = {
      {"wrong magic", bad_magic, [] {}, -7},
      {"missing file", {}, [] { g_memory_resources.members.clear(); }, -1},
      {"no memory for the record", good,
       [] { g_shell_fakes.alloc_fails_for = [](std::uint32_t size) { return size == 664; }; }, -1},
      {"a single chunk buffer", good,
       [] {
         // The counter lives in the lambda's own copy, so the first 64000-byte request succeeds
         // and the second fails, leaving one buffer that has to be given back.
         int buffers = 0;
         g_shell_fakes.alloc_fails_for = [buffers](std::uint32_t size) mutable {
           return size == 64000 && ++buffers > 1;
         };
       },
       -1},
      {"colours beyond the palette", build_movie_file(too_many_colours).bytes, [] {}, 0},
      {"the output fails", good, [this] { output_result_ = -6; }, -6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    reset_shell_heap_fakes(true);
    output_result_ = 0;
    // The file goes in before the case is arranged, because the missing-file case empties the
    // store again. The fixture's `open` would put it back, so it is not used here.
    g_memory_resources.members["INTRO.FVF"] = c.file;
    c.arrange();
    EXPECT_EQ(game_call<GameFn::movie_mode_prepare>(kModeRecord), 0u);
    EXPECT_EQ(static_cast<std::int32_t>(game_call<GameFn::movie_open>(kMovieName, kModeRecord)), c.result);
    g_shell_fakes.alloc_fails_for = nullptr;
    // The result alone does not tell whether a movie is open: too many colours return 0 and still
    // leave nothing open.
    EXPECT_EQ(kMovieOpen.get(), 0u);
    EXPECT_EQ(step(), 1u);
    expect_all_released();
  }
  // The recorder is not cleared between cases, so this one unlock is the total over all six opens.
  EXPECT_EQ(recorder_.calls_of(GameFn::unlock_movie_code).size(), 1u);
}

TEST_F(StreamControlTest, OpenDescribesTheMovieToTheOutput) {
  struct Case {
    const char* what;
    bool colour;
    std::uint16_t bits;
    std::uint16_t flags, pixel_format, palette_mode;
    std::uint8_t first_colour;
  };
  const Case cases[] = {
      {"grey on a palette screen", false, 8, 2, 0, 0, 191},
      {"colour on a palette screen", true, 8, 0, 0, 1, 255 - 2 - 2 * 100},
      {"colour on a 16-bit screen", true, 16, 0, 3, 0, 0},
      {"grey on a 24-bit screen", false, 24, 2, 5, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MovieFileBuild build = numbered_movie(2, 2);
    build.colour = c.colour;
    build.range_size = 100;
    build.fixed_colours = Bytes(6, 9);
    poke_mode(c.bits, 200);
    // The header sits at a fixed address; clearing it keeps values from the previous case from
    // passing as this one's.
    std::memset(guest_ptr(movie_stream::kDecodeHeader), 0, MovieDecodeHeader::kBytes);
    ASSERT_EQ(open(build_movie_file(build).bytes), 0);
    const MovieDecodeHeader header(movie_stream::kDecodeHeader);
    EXPECT_EQ(header.colour().get(), c.colour ? 1u : 0u);
    EXPECT_EQ(header.width().get(), 320u);
    EXPECT_EQ(header.height().get(), 200u);
    EXPECT_EQ(header.flags().get(), c.flags);
    EXPECT_EQ(header.pixel_format().get(), c.pixel_format);
    EXPECT_EQ(kMoviePaletteMode.get(), c.palette_mode);
    // With colour on a palette screen the ranges end below 255: 255 less 2 fixed colours less two
    // ranges of 100 is 53.
    EXPECT_EQ(header.first_colour().get(), c.first_colour);
    EXPECT_EQ(header.range_size().get(), 100u);
    // Six bytes of fixed colours are two entries of three bytes.
    EXPECT_EQ(header.fixed_count().get(), 2u);
    EXPECT_EQ(header.palette().get(), movie_stream::kDefaultPalette);
    EXPECT_EQ(header.pitch().get(), 320u);
    game_call<GameFn::movie_close>();
  }
  expect_all_released();
}

TEST_F(StreamControlTest, AMovieOutsideTheScreenGoesToItsCentre) {
  struct Case {
    std::uint16_t height, flags;
    std::int16_t x, y;
    std::uint16_t placed_x, placed_y;
  };
  // A place is kept while it plus the picture size stays below the screen size: on 320 x 200 a
  // half-size movie stays at x 159 (159 + 160 = 319) but goes to (320 - 160) / 2 = 80 from x 160.
  // The 600-row cases centre as on an 800-wide screen, (800 - 320) / 2 = 240, although the record
  // says 640, so the rows decide.
  const Case cases[] = {
      {200, 1, 159, 99, 159, 99}, {200, 1, 160, 99, 80, 50},   {200, 0, 0, 0, 0, 0},
      {200, 0, 5, 5, 0, 0},       {400, 1, 479, 300, 240, 150}, {400, 0, 319, 199, 319, 199},
      {400, 0, 320, 0, 160, 100}, {480, 1, 479, 379, 479, 379}, {480, 1, 0, 380, 240, 180},
      {480, 0, 319, 280, 160, 140}, {600, 1, 640, 0, 320, 250}, {600, 0, 479, 399, 479, 399},
      {600, 0, 0, 400, 240, 200},  {768, 0, 900, 900, 900, 900},
      // A half-size grey movie has flags 3 and meets the full-size limits.
      {480, 3, 400, 0, 160, 140},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.height << " rows, flags " << c.flags << " at " << c.x
                                    << "," << c.y);
    poke_mode(8, c.height);
    const MovieVideoMode mode(kModeRecord);
    // Only bit 0 comes from the mode record; bit 1 comes from the movie being grey, which is
    // arranged through `colour` below.
    mode.decoder_flags().set(static_cast<std::uint16_t>(c.flags & 1));
    mode.x().set(c.x);
    mode.y().set(c.y);
    MovieFileBuild build = numbered_movie(2, 2);
    build.colour = (c.flags & 2) == 0;
    ASSERT_EQ(open(build_movie_file(build).bytes), 0);
    EXPECT_EQ(kMovieFrameRecord.x().get(), c.placed_x);
    EXPECT_EQ(kMovieFrameRecord.y().get(), c.placed_y);
    game_call<GameFn::movie_close>();
  }
}

}  // namespace
