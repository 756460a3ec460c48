/*
 * Plays movies built from random frames through the game's own code while a reference decoder
 * follows along. The bindings for decoding and output lead to wrappers here: the first runs the
 * reference beside the game's decoder, the second notes each presented frame and draws the
 * reference's picture into an expected screen. Both share g_watch, which is cleared for every
 * test. A test serves a movie file, may call expect_pictures before playing, and afterwards
 * compares the screen and the list of presented frames.
 */
#include "tests/game/movies/movie_playback_test.h"

#include <string>

#include "game/binding/game_function.h"
#include "game/movies/frame_decoder.h"
#include "game/movies/movie_records.h"
#include "game/movies/movie_sound.h"
#include "game/movies/screen_output.h"
#include "game/movies/stream_control.h"
#include "game/shell/small_routines.h"
#include "game/sound/sound_setup.h"
#include "game/sound/voice_slots.h"
#include "runtime/machine/descriptors.h"
#include "tests/game/support/heap_expectations.h"
#include "tests/game/support/movie_code_streams.h"
#include "tests/game/support/shell_heap_fakes.h"
#include "tests/host/sound_test.h"

namespace {

constexpr std::uint8_t kCdDirectory = 0x20;
constexpr std::uint32_t kFramesPerChunk = 2;
constexpr std::uint32_t kSamplesPerFrame = 1470;
constexpr std::uint16_t kGameCode = 0x10;

// What the movie being played has shown so far, and the reference decoder
// that follows it from the planes as they were before its first frame.
struct PlaybackWatch {
  MovieModel reference;
  // False until the first decode, when the reference takes its copy of the planes.
  bool started = false;
  std::vector<PresentedFrame> presented;
  std::vector<std::uint8_t> screen;
  std::uint32_t pitch = 0, offset = 0;
};
// Held outside the fixture because the wrappers are bound as plain functions and have no fixture
// object to reach.
PlaybackWatch g_watch;

// What the movie's voice has played.
std::uint32_t movie_bytes_played() {
  // With no sound pieces the answer is 0, and the driver is not asked about a voice.
  if (kMovieSoundPieces.get() == 0) return 0;
  return game_call<GameFn::rt_sos_get_sample_position>(kMovieSoundDriver.get(),
                                                       kMovieSoundVoice.get());
}

std::uint32_t decode_beside_reference() {
  if (!g_watch.started) {
    // The copy has to be taken before the game's decoder runs for the first time, since that
    // changes the planes the reference starts from.
    g_watch.reference = MovieModel::capture();
    g_watch.started = true;
  }
  reference_decode(g_watch.reference);
  return movie_decode_frame();
}

// The reference's picture drawn as the output draws it: every block for the
// movie's first frame, else the blocks its decoding changed.
void draw_reference_picture(bool whole) {
  const MovieModel& model = g_watch.reference;
  // A null state list stands for every block; otherwise the states pick the blocks to draw.
  const std::vector<std::uint8_t>* states = whole ? nullptr : &model.states;
  const std::vector<std::uint8_t>& luma =
      model.planes.at(rd32(frame_decoder_globals::kLumaOutputEntry));
  // One plane means a grey movie, which has no chroma plane to look up and is drawn from the first
  // colour instead.
  if (rd16(frame_decoder_globals::kPlaneCount) == 1) {
    draw_grey_movie_picture(g_watch.screen, g_watch.pitch, g_watch.offset, luma,
                            rd8(output_geometry::kFirstColourBytes), states);
  } else {
    draw_movie_picture(g_watch.screen, g_watch.pitch, g_watch.offset, luma,
                       model.planes.at(rd32(frame_decoder_globals::kChromaOutputEntry)), 0,
                       states);
  }
}

std::uint32_t present_and_record(std::uint32_t record, std::uint32_t range_out) {
  const bool skipped = kMovieFrameRecord.skip_request().get() != 0;
  // Taken before the frame is added to the list, which would make it false for every frame.
  const bool first = g_watch.presented.empty();
  g_watch.presented.push_back({kMovieFrameIndex.get(), skipped, movie_bytes_played()});
  const std::uint32_t result = movie_output_frame(record, range_out);
  // A skipped frame leaves the expected screen as it was, and an empty screen means the test did
  // not ask for pictures.
  if (!skipped && !g_watch.screen.empty()) draw_reference_picture(first);
  // The output clears the state map it drew by.
  g_watch.reference.states = MovieModel::capture().states;
  return result;
}

}  // namespace

void MoviePlaybackTest::SetUp() {
  ResourceTest::SetUp();
  use_loose_file_paths();
  install_shell_fakes(fakes_);
  reset_shell_heap_fakes(true);
  // These two go in after the shell fakes. Each wrapper calls the real function itself, so the
  // game's code still does the work.
  fakes_.install(GameFn::movie_decode_frame, &game_function<&decode_beside_reference>);
  fakes_.install(GameFn::movie_output_frame, &game_function<&present_and_record>);
  g_watch = {};
  rt_load_segment(SegmentRegister::ds, kFlatDataSelector);
  rt_load_segment(SegmentRegister::es, kFlatDataSelector);
  g_cpu.cs = kGameCode;
  poke_movie_decoder_data();
  reset_test_sound();
  open_test_driver();
  wr32(kSoundDevice, 0xE016);
  kDriverCapabilities.bits_per_sample().set(16);
  wr32(kSoundVolume, 0x7FFF);
}

void MoviePlaybackTest::TearDown() {
  // Sound is stopped before the heap is checked and before the bindings are cleared.
  stop_test_sound();
  expect_no_heap_overruns();
  EXPECT_TRUE(g_shell_fakes.bad_frees.empty());
  fakes_.clear();
  g_watch = {};
  ResourceTest::TearDown();
}

void MoviePlaybackTest::serve_movie(std::string_view name, const Bytes& file) {
  add_loose_file("cd/" + std::string(name), name, kCdDirectory, file);
}

MovieFileBuild MoviePlaybackTest::random_movie(std::uint32_t count, bool colour, bool sound) {
  MovieFileBuild build;
  build.colour = colour;
  build.has_sound = sound;
  // The seed depends only on the frame count and colour, so a movie is the same on every run.
  // Three frames give seed 22 in colour and 21 in grey.
  RandomMovieFrames frames(movie_block_addresses(), colour, count * 7 + (colour ? 1 : 0));
  for (std::uint32_t n = 0; n < count; ++n) {
    // A new chunk starts at every even frame, so five frames make chunks of 2, 2 and 1.
    if (n % kFramesPerChunk == 0) build.chunks.emplace_back();
    MovieFrameBuild frame;
    frame.picture = frames.next(n == 0);
    // Each frame's samples hold one value, 0x80 for the first and 0x81 for the second, so frames
    // can be told apart by their sound.
    if (sound) frame.samples = Bytes(kSamplesPerFrame, static_cast<std::uint8_t>(0x80 + n));
    build.chunks.back().push_back(frame);
  }
  return build;
}

MovieFileBuild MoviePlaybackTest::random_colour_movie(std::uint32_t count, bool sound) {
  return random_movie(count, true, sound);
}

MovieFileBuild MoviePlaybackTest::random_grey_movie(std::uint32_t count) {
  return random_movie(count, false, false);
}

void MoviePlaybackTest::play_sound(std::size_t frames) {
  // The audio is mixed first, so the timer routine that follows sees how far the voice has moved.
  mix_test_audio(frames);
  run_timer_routine();
}

void MoviePlaybackTest::expect_pictures(std::uint32_t pitch, std::uint32_t height,
                                        std::uint32_t offset) {
  // Giving the screen a size is what turns on the drawing of reference pictures. It starts all 0,
  // and the call has to come before the first frame is presented.
  g_watch.screen.assign(std::size_t{pitch} * height, 0);
  g_watch.pitch = pitch;
  g_watch.offset = offset;
}

// Refers to the shared watch, so a caller must use it before the teardown resets that.
const std::vector<std::uint8_t>& MoviePlaybackTest::expected_screen() { return g_watch.screen; }

const std::vector<PresentedFrame>& MoviePlaybackTest::presented() { return g_watch.presented; }
