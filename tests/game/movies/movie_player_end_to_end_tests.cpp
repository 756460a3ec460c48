// Movies played through the runtime's replacement of the player's entry by
// the game's own player, over the real catalogue, stream control, decoder,
// screen output, video modes, sound driver and mixer, with the files loose in
// the game root. Keys, mouse and music are the player's faked neighbours: each
// key poll, once a pass, stands for the time a pass takes, in which the audio
// device takes one mixed buffer and the driver's timer routine runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <deque>
#include <vector>

#include "game/binding/game_function.h"
#include "game/debug/mouse_input.h"
#include "game/movies/movie_catalogue.h"
#include "game/records/movies_option.h"
#include "game/records/movie_video_mode.h"
#include "game/movies/play_movie.h"
#include "game/records/game_clock.h"
#include "game/screen/video_modes.h"
#include "game/video/bank_switching.h"
#include "game/records/sound_entry.h"
#include "runtime/host/video_state.h"
#include "runtime/machine/vga_dac_ports.h"
#include "tests/game/movies/movie_playback_test.h"
#include "tests/game/support/game_call_recorder.h"
#include "tests/game/support/movie_catalogue_builder.h"

namespace {

constexpr std::uint8_t kGameFolder = 0x40;
constexpr std::uint32_t kTableChipset = 7;
constexpr std::uint32_t kPlayerRowCase = 0x41A300;
constexpr std::uint32_t kEscape = 27;
constexpr std::int32_t kPointerX = 300, kPointerY = 200;
// The intro's texts in the data image: its two movies (fields of 11 and 10
// bytes) and the one it marks as seen.
constexpr std::uint32_t kFirstIntroMovie = 0x4F08A3;
constexpr std::uint32_t kSecondIntroMovie = 0x4F08AE;
constexpr std::uint32_t kIntroMovieSeen = 0x4F08B8;

class MoviePlayerEndToEnd : public MoviePlaybackTest {
 protected:
  void SetUp() override {
    MoviePlaybackTest::SetUp();
    ASSERT_TRUE(VideoFixture::start());
    game_mode_ = {g_video.width, g_video.height, g_video.bits};
    // The data image: the chipset that the player names is the VESA window's,
    // the player's case table names its six rows.
    wr32(kChipsetCases + 4 * kTableChipset, guest_address_of(GameFn::select_bank_case_8));
    for (std::uint32_t row = 0; row < kMovieModeCaseCount; ++row)
      wr32(kMovieModeCases + 4 * row, kPlayerRowCase + 0x10 * std::min(row, 5u));
    poke_text(kMovieCatalogueName, "MOVIES.TXT");
    const std::string catalogue =
        movie_catalogue_text({{1, "GREY.FVF", "Grey"},
                              {2, "COLOUR.FVF", "Colour"},
                              {3, "OPEN.FVF", "Open"},
                              {4, "LOGO.FVF", "Logo"},
                              {5, "CREDITS.FVF", "Credits"}});
    add_loose_file("hd/GAME/MOVIES.TXT", "MOVIES.TXT", kGameFolder,
                   Bytes(catalogue.begin(), catalogue.end()));
    game_call<GameFn::movie_catalogue_load>();
    kMoviesOption.set(1);
    wr8(kSoundEffectsOn, 1);
    kMovieDoubleSizeOption.set(0);

    for (const GameFn fn : {GameFn::sound_set_master_volume, GameFn::music_set_active})
      recorder_.fake(fn, 1);
    for (const GameFn fn : {GameFn::mouse_set_x_range, GameFn::mouse_set_y_range})
      recorder_.fake(fn, 2);
    recorder_.fake(GameFn::hide_mouse_cursor, 0);
    recorder_.fake(GameFn::mouse_input_read, 1, [](const RecordedCall& call) {
      const MouseInput record(call.arguments[0]);
      record.x().set(kPointerX);
      record.y().set(kPointerY);
      return 0u;
    });
    recorder_.fake(GameFn::mouse_input_apply, 1, [this](const RecordedCall& call) {
      const MouseInput record(call.arguments[0]);
      shown_pointer_ = record.cursor_visible().get() == 1 && record.x().get() == kPointerX &&
                       record.y().get() == kPointerY;
      return 0u;
    });
    recorder_.fake(GameFn::key_poll_char, 0, [this](const RecordedCall&) {
      ++passes_;
      if (passes_ > kMostPasses) throw GuestProgramExit{99};
      play_sound(kMixFramesPerPass);
      wr32(kGameClock, game_clock() + clock_step_);
      return passes_ == esc_at_pass_ ? kEscape : 0u;
    });
    // The screen as the movie left it, before the game's mode comes back.
    recorder_.fake(GameFn::restore_video_mode, 0, [this](const RecordedCall&) {
      movie_mode_ = {g_video.width, g_video.height, g_video.bits};
      const auto pixel_bytes = static_cast<std::uint32_t>((g_video.bits + 7) / 8);
      last_picture_ = VideoFixture::video_bytes(
          0, static_cast<std::uint32_t>(g_video.width * g_video.height) * pixel_bytes);
      restore_video_mode();
      return 0u;
    });
  }

  void play(const char* name) {
    game_call_named_entry<GameFn::N_movie_play>(guest_text(name));
  }

  // The game as the player must leave it.
  void expect_game_put_back(std::uint32_t index) {
    EXPECT_EQ((std::vector<int>{g_video.width, g_video.height, g_video.bits}), game_mode_);
    EXPECT_EQ(recorder_.calls_among({GameFn::mouse_set_x_range, GameFn::mouse_set_y_range,
                                     GameFn::music_set_active}),
              (std::vector<RecordedCall>{{GameFn::music_set_active, {0}},
                                         {GameFn::mouse_set_x_range, {0, 639}},
                                         {GameFn::mouse_set_y_range, {0, 479}},
                                         {GameFn::music_set_active, {1}}}));
    EXPECT_TRUE(shown_pointer_) << "the pointer is shown where it was";
    EXPECT_EQ(kMovieVideoMode.get(), index);
  }

  // The expected 320 x 200 picture with every pixel doubled across and
  // every row doubled down, from screen row `top` of a screen of `rows`
  // rows, the rest of the screen 0.
  static std::vector<std::uint8_t> doubled_screen(std::uint32_t pixel_bytes, std::uint32_t top,
                                                  std::uint32_t rows) {
    const std::vector<std::uint8_t>& picture = expected_screen();
    const std::uint32_t row_bytes = 320 * pixel_bytes;
    std::vector<std::uint8_t> screen(std::size_t{2 * row_bytes} * rows, 0);
    for (std::uint32_t y = 0; y < 400; ++y) {
      const std::uint8_t* from = picture.data() + std::size_t{y / 2} * row_bytes;
      std::uint8_t* to = screen.data() + std::size_t{top + y} * 2 * row_bytes;
      for (std::uint32_t x = 0; x < 640; ++x)
        std::copy_n(from + x / 2 * pixel_bytes, pixel_bytes, to + x * pixel_bytes);
    }
    return screen;
  }

  GameCallRecorder recorder_;
  std::vector<int> game_mode_, movie_mode_;
  std::size_t passes_ = 0, esc_at_pass_ = 0;
  // Game clock units a pass takes (the clock paces movies without sound).
  std::uint32_t clock_step_ = 0;
  bool shown_pointer_ = false;
  std::vector<std::uint8_t> last_picture_;
};

}  // namespace

TEST_F(MoviePlayerEndToEnd, AColourMovieWithSoundPlaysInTheHiColourModeTheEntryChooses) {
  constexpr std::uint32_t kFrames = 6;
  serve_movie("COLOUR.FVF", build_movie_file(random_colour_movie(kFrames, true)).bytes);
  expect_pictures(640, 200, 0);
  kMovieVideoMode.set(kMovieMode640x480);
  play("colour.fvf");

  EXPECT_EQ(movie_mode_, (std::vector<int>{320, 200, 16}));
  ASSERT_EQ(presented().size(), kFrames);
  for (std::uint32_t n = 0; n < kFrames; ++n) {
    SCOPED_TRACE(n);
    EXPECT_EQ(presented()[n].index, static_cast<std::int32_t>(n));
    EXPECT_FALSE(presented()[n].skipped);
    EXPECT_EQ(presented()[n].bytes_played / kSoundBytesPerFrame16, n);
  }
  EXPECT_EQ(last_picture_, expected_screen());
  EXPECT_EQ(movie_catalogue_entry(1).seen().get(), 1);
  expect_game_put_back(kMovieMode640x480);
}

TEST_F(MoviePlayerEndToEnd, AGreyMovieInMode13hLeavesItsPictureAndTheGreyRamp) {
  constexpr std::uint32_t kFrames = 4;
  serve_movie("GREY.FVF", build_movie_file(random_grey_movie(kFrames)).bytes);
  expect_pictures(320, 200, 0);
  kMovieVideoMode.set(kMovieMode320x200);
  wr32(kGameClock, 1000);
  clock_step_ = 10;
  play("GREY.FVF");

  EXPECT_EQ(movie_mode_, (std::vector<int>{320, 200, 8}));
  ASSERT_EQ(presented().size(), kFrames);
  for (std::uint32_t n = 0; n < kFrames; ++n) {
    EXPECT_EQ(presented()[n].index, static_cast<std::int32_t>(n));
    EXPECT_FALSE(presented()[n].skipped);
  }
  EXPECT_EQ(last_picture_, expected_screen());
  for (std::uint8_t level = 0; level < 64; ++level) {
    dac_select_read_entry(static_cast<std::uint8_t>(191 + level));
    std::vector<std::uint8_t> rgb;
    for (int i = 0; i < 3; ++i) rgb.push_back(dac_read_component());
    EXPECT_EQ(rgb, (std::vector<std::uint8_t>{level, level, level})) << int{level};
  }
  EXPECT_EQ(movie_catalogue_entry(0).seen().get(), 1);
  expect_game_put_back(kMovieMode320x200);
}

TEST_F(MoviePlayerEndToEnd, EscMidMovieEndsItAtTheNextPassAndPutsTheGameBack) {
  serve_movie("COLOUR.FVF", build_movie_file(random_colour_movie(12, true)).bytes);
  expect_pictures(640, 200, 0);
  kMovieVideoMode.set(kMovieMode640x480);
  esc_at_pass_ = 40;
  play("COLOUR.FVF");

  EXPECT_EQ(passes_, esc_at_pass_);
  ASSERT_FALSE(presented().empty());
  EXPECT_LT(presented().back().index, 11) << "the movie did not run to its end";
  EXPECT_EQ(last_picture_, expected_screen()) << "the last frame shown stays until the mode changes";
  expect_game_put_back(kMovieMode640x480);
}

// Each frame is drawn into the doubled output's frame buffer and from there,
// doubled, to the screen below its first 40 rows.
TEST_F(MoviePlayerEndToEnd, TheDoubleSizeOptionFills640By400OfAHiColourScreen) {
  constexpr std::uint32_t kFrames = 4;
  serve_movie("COLOUR.FVF", build_movie_file(random_colour_movie(kFrames, false)).bytes);
  expect_pictures(640, 200, 0);
  kMovieDoubleSizeOption.set(1);
  kMovieVideoMode.set(kMovieMode640x480HiColour);
  clock_step_ = 10;
  play("COLOUR.FVF");

  EXPECT_EQ(movie_mode_, (std::vector<int>{640, 480, 16}));
  EXPECT_EQ(presented().size(), kFrames);
  EXPECT_EQ(last_picture_, doubled_screen(2, 40, 480));
  expect_game_put_back(kMovieMode640x480HiColour);
}

// The game's intro, from its entry to the main loop, plays both movies to
// their ends through the runtime's replacement and the real player.
TEST_F(MoviePlayerEndToEnd, TheIntroPlaysItsTwoMoviesThroughThePlayerBeforeTheMainLoop) {
  constexpr std::uint32_t kOpenFrames = 3, kLogoFrames = 4;
  serve_movie("OPEN.FVF", build_movie_file(random_colour_movie(kOpenFrames, true)).bytes);
  serve_movie("LOGO.FVF", build_movie_file(random_colour_movie(kLogoFrames, true)).bytes);
  poke_text(kFirstIntroMovie, "OPEN.FVF");
  poke_text(kSecondIntroMovie, "LOGO.FVF");
  poke_text(kIntroMovieSeen, "CREDITS.FVF");
  kMovieVideoMode.set(kMovieMode640x480);
  std::size_t frames_before_main_loop = 0;
  recorder_.fake(GameFn::apply_palette, 0);
  recorder_.fake(GameFn::main_loop, 0, [&](const RecordedCall&) {
    frames_before_main_loop = presented().size();
    return 0u;
  });
  game_call<GameFn::play_intro_and_run>();

  EXPECT_EQ(frames_before_main_loop, kOpenFrames + kLogoFrames);
  std::vector<std::int32_t> shown;
  for (const PresentedFrame& frame : presented()) {
    EXPECT_FALSE(frame.skipped);
    shown.push_back(frame.index);
  }
  EXPECT_EQ(shown, (std::vector<std::int32_t>{0, 1, 2, 0, 1, 2, 3}));
  std::vector<std::uint32_t> seen;
  for (std::int32_t entry = 0; entry < 5; ++entry)
    seen.push_back(movie_catalogue_entry(entry).seen().get());
  EXPECT_EQ(seen, (std::vector<std::uint32_t>{0, 0, 1, 1, 1}));
  EXPECT_EQ(recorder_.calls_of(GameFn::music_set_active),
            (std::vector<RecordedCall>{{GameFn::music_set_active, {0}},
                                       {GameFn::music_set_active, {1}},
                                       {GameFn::music_set_active, {0}},
                                       {GameFn::music_set_active, {1}}}));
  EXPECT_EQ((std::vector<int>{g_video.width, g_video.height, g_video.bits}), game_mode_);
  EXPECT_EQ(recorder_.calls_of(GameFn::main_loop).size(), 1u);
}
