// Movies played from files of the CD folder: the resource layer reads them,
// the stream control paces them, the decoder and the screen output draw them
// into video memory, and their sound goes through the runtime's sound driver
// and mixer, whose callbacks feed the next pieces.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "game/binding/game_function.h"
#include "game/movies/movie_records.h"
#include "game/movies/stream_control.h"
#include "game/video/vesa_queries.h"
#include "runtime/host/sos_driver.h"
#include "tests/game/movies/movie_playback_test.h"
#include "tests/game/support/shell_heap_fakes.h"
#include "tests/host/sound_test.h"

namespace {

constexpr std::uint32_t kPlaybackModeRecord = 0x00302000;

void poke_hi_colour_mode(bool sound) {
  VideoFixture::set_vesa_mode(0x10E);
  wr8(kWindowAUsable, 3);
  wr8(kBankShift, 0);
  const MovieVideoMode mode(kPlaybackModeRecord);
  mode.mode_kind().set(16);
  mode.screen_width().set(320);
  mode.screen_height().set(200);
  mode.line_bytes().set(640);
  mode.bits_per_pixel().set(16);
  mode.bank_routine().set(guest_address_of(GameFn::bank_set_vesa));
  mode.sound_wanted().set(sound ? 1 : 0);
}

std::vector<std::uint32_t> live_block_addresses() {
  std::vector<std::uint32_t> addresses;
  for (const HeapBlock& block : live_heap_blocks()) addresses.push_back(block.address);
  return addresses;
}

// The driver's continue, reached only after the audio thread has played out
// what the voice had queued: a game thread that falls behind its sound, as
// on a busy machine. More output frames than the driver's warning leaves.
constexpr std::size_t kFramesPastTheWarning = 8192;

std::uint32_t continue_after_running_out(std::uint32_t driver, std::uint32_t voice,
                                         std::uint32_t record_offset,
                                         std::uint32_t record_selector) {
  mix_test_audio(kFramesPastTheWarning);
  return rt_sos_continue_sample(driver, voice, record_offset, record_selector);
}

}  // namespace

class MoviePlayback : public MoviePlaybackTest {
 protected:
  // The served intro opened in the prepared mode and running.
  void open_intro() {
    ASSERT_EQ(game_call<GameFn::movie_mode_prepare>(kPlaybackModeRecord), 0u);
    ASSERT_EQ(static_cast<std::int32_t>(
                  game_call<GameFn::movie_open>(guest_text("intro.fvf"), kPlaybackModeRecord)),
              0);
    game_call<GameFn::movie_resume>();
  }
};

TEST_F(MoviePlayback, AColourMovieWithSoundShowsEachFrameOnceInOrderAtThePaceOfItsSound) {
  constexpr std::uint32_t kFrames = 6;
  serve_movie("INTRO.FVF", build_movie_file(random_colour_movie(kFrames, true)).bytes);
  poke_hi_colour_mode(true);
  expect_pictures(640, 200, 0);
  const std::vector<std::uint32_t> heap_before = live_block_addresses();

  ASSERT_NO_FATAL_FAILURE(open_intro());
  std::size_t checked = 0;
  std::size_t passes = 0;
  while (passes++ < kMostPasses && game_call<GameFn::movie_step>() == 0) {
    if (presented().size() != checked) {
      checked = presented().size();
      SCOPED_TRACE(testing::Message() << "frame " << presented().back().index);
      ASSERT_EQ(VideoFixture::video_bytes(0, 640 * 200), expected_screen());
    }
    play_sound(kMixFramesPerPass);
  }
  ASSERT_LT(passes, kMostPasses) << "the movie never ended";
  EXPECT_EQ(VideoFixture::video_bytes(0, 640 * 200), expected_screen());

  ASSERT_EQ(presented().size(), kFrames);
  for (std::uint32_t n = 0; n < kFrames; ++n) {
    SCOPED_TRACE(n);
    EXPECT_EQ(presented()[n].index, static_cast<std::int32_t>(n));
    EXPECT_FALSE(presented()[n].skipped);
    EXPECT_EQ(presented()[n].bytes_played / kSoundBytesPerFrame16, n)
        << "each frame comes when its sound is due";
  }
  EXPECT_GT(presented().back().bytes_played, 0u);
  game_call<GameFn::movie_close>();
  EXPECT_EQ(live_block_addresses(), heap_before);
}

TEST_F(MoviePlayback, AMovieWhoseGameThreadFallsBehindItsSoundStillPlaysToItsEnd) {
  constexpr std::uint32_t kFrames = 12;
  serve_movie("INTRO.FVF", build_movie_file(random_colour_movie(kFrames, true)).bytes);
  poke_hi_colour_mode(true);
  const ScopedGameFunction late(GameFn::rt_sos_continue_sample,
                                &game_function<&continue_after_running_out>);

  ASSERT_NO_FATAL_FAILURE(open_intro());
  std::size_t passes = 0;
  while (passes++ < kMostPasses && game_call<GameFn::movie_step>() == 0)
    play_sound(kMixFramesPerPass);
  ASSERT_LT(passes, kMostPasses) << "the movie waits on a sound that has ended";
  EXPECT_EQ(presented().back().index, static_cast<std::int32_t>(kFrames - 1));
  game_call<GameFn::movie_close>();
}
