#include "runtime/host/presenter.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <optional>
#include <string>
#include <vector>

#include "runtime/host/frame_rate.h"
#include "runtime/host/presenter_state.h"
#include "runtime/host/screenshot_moments.h"
#include "runtime/host/video_state.h"
#include "runtime/host/widescreen.h"
#include "runtime/machine/bios_data.h"
#include "runtime/machine/cpu_state.h"
#include "runtime/machine/dac_palette.h"
#include "runtime/machine/function_table.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/monochrome_adapter.h"
#include "runtime/machine/poll.h"
#include "runtime/machine/timer.h"
#include "tests/host/presenter_test.h"

namespace {

using Presenter = PresenterTest;

constexpr std::uint32_t kBlack = 0xFF000000;

struct ThrottleCase {
  std::uint64_t after_ms;
  bool force;
  bool presents;
};

TEST_F(Presenter, PresentsAtMostEvery15MsUnlessForced) {
  const ThrottleCase cases[] = {
      {10, false, false}, {14, false, false}, {15, false, true}, {10, true, true}, {0, true, true}};
  for (const ThrottleCase& c : cases) {
    rt_set_video_mode(320, 200, 8);
    wr8(kVgaWindow, 1);  // the game drew since
    rendered_.clear();
    present_after(c.after_ms, c.force);
    EXPECT_EQ(rendered_.size(), c.presents ? 1u : 0u) << c.after_ms << " ms, force " << c.force;
  }
}

TEST_F(Presenter, DroppedPresentDoesNotMoveTheTimeOfTheLast) {
  rt_set_video_mode(320, 200, 8);
  wr8(kVgaWindow, 1);
  present_after(10);
  present_after(5);
  present_after(5);
  EXPECT_EQ(rendered_.size(), 2u);  // the mode set's and the one 15 ms after it
}

// Presents that take longer than the interval (software GL on a loaded
// machine) each leave the game as long as they took before the next: polls
// a millisecond apart do not present one after the other.
TEST_F(Presenter, SlowPresentsLeaveTheGameAsLongAsTheyTookBetweenThem) {
  rt_set_video_mode(320, 200, 8);
  render_ms_ = 40;
  std::vector<std::uint64_t> starts;
  std::vector<std::uint64_t> ends;
  for (int poll = 0; poll < 300; ++poll) {
    const std::size_t before = rendered_.size();
    const std::uint64_t start = clock_.now_ms;
    wr8(kVgaWindow, static_cast<std::uint8_t>(poll % 255 + 1));  // a new frame at every poll
    present_after(1);
    if (rendered_.size() == before) continue;
    starts.push_back(start + 1);
    ends.push_back(clock_.now_ms);
  }
  ASSERT_GE(starts.size(), 3u);
  for (std::size_t i = 1; i < starts.size(); ++i)
    EXPECT_GE(starts[i] - ends[i - 1], 40u) << "present " << i;
}

TEST_F(Presenter, APresentThatDrewNothingDoesNotMoveTheTimeOfTheLast) {
  rt_set_video_mode(320, 200, 8);
  present_after(15);  // the picture stands: nothing drawn
  wr8(kVgaWindow, 1);
  rendered_.clear();
  present_after(1);  // 16 ms after the mode set's present
  EXPECT_EQ(rendered_.size(), 1u);
}

// The modelled host: its clock counts microseconds and moves on only where
// the test moves it.
class ModelledHostClock final : public HostClock {
 public:
  std::uint64_t counter() const override { return now_us; }
  std::uint64_t counter_frequency() const override { return 1'000'000; }
  std::uint64_t milliseconds() const override { return now_us / 1000; }

  std::uint64_t now_us = 1'000'000;
};

void no_host_work() {}
void no_wait(std::uint32_t) {}

struct FadeCase {
  std::uint64_t render_ms;   // how long each present takes
  double presents_a_second;  // at least
};

// A palette fade as the game runs one: a step at every timer period (72.8 a
// second), and between the steps a poll whenever the host timer asks for
// one, and a millisecond's rest. The host timer is the real one's callback,
// called again when the interval it answered has passed. Presents then come
// 15 ms apart, not only at the periods (every other one), and when they take
// time, as soon after as leaves the game at least half of the time from one
// present's start to the next.
TEST_F(Presenter, AFadePresentsAsOftenAsLeavesTheGameHalfTheTime) {
  const FadeCase cases[] = {{0, 60}, {8, 55}, {12, 40}, {30, 16}};
  ModelledHostClock host;
  set_host_clock(&host);
  static constexpr PollHostServices kPresenting{&no_host_work, &no_host_work, &rt_present_frame,
                                                &rt_present_due_ms, &no_wait};
  rt_set_timer_divisor(0x4000);
  std::uint64_t timer_wakes_us = host.now_us + 1000 * std::uint64_t{rt_request_poll(1, nullptr)};
  run_poll(kPresenting, nullptr);  // the first poll starts the periods
  for (const FadeCase& c : cases) {
    render_ms_ = c.render_ms;
    std::vector<std::uint64_t> starts_us;
    std::vector<std::uint64_t> ends_us;
    spend_render_time_ = [&](std::uint64_t ms) {
      starts_us.push_back(host.now_us);
      host.now_us += 1000 * ms;
      ends_us.push_back(host.now_us);
    };
    rt_set_video_mode(320, 200, 8);
    run_poll(kPresenting, nullptr);  // takes the periods that fell due before
    rendered_.clear();
    starts_us.clear();
    ends_us.clear();
    const std::uint32_t first_tick = rd32(kBiosTickCount);
    std::uint32_t stepped_tick = first_tick;
    const std::uint64_t fade_starts_us = host.now_us;
    while (host.now_us < fade_starts_us + 1'000'000) {
      if (rd32(kBiosTickCount) != stepped_tick) {
        stepped_tick = rd32(kBiosTickCount);
        rt_set_palette_entry(0, static_cast<std::uint8_t>(stepped_tick % 64), 0, 0);
      }
      if (g_poll_flag.exchange(0) != 0) run_poll(kPresenting, nullptr);
      host.now_us += 1000;
      if (host.now_us >= timer_wakes_us)
        timer_wakes_us = host.now_us + 1000 * std::uint64_t{rt_request_poll(1, nullptr)};
    }
    const double seconds = static_cast<double>(host.now_us - fade_starts_us) / 1e6;
    EXPECT_GE(static_cast<double>(rendered_.size()) / seconds, c.presents_a_second)
        << c.render_ms << " ms presents";
    run_poll(kPresenting, nullptr);  // takes the periods that fell due during the last present
    EXPECT_NEAR(rd32(kBiosTickCount) - first_tick, 72.8 * seconds, 1.0)
        << c.render_ms << " ms presents";
    double game_share = 1.0;  // the least, from one present's start to the next
    for (std::size_t i = 1; i < starts_us.size(); ++i)
      game_share = std::min(game_share, static_cast<double>(starts_us[i] - ends_us[i - 1]) /
                                            static_cast<double>(starts_us[i] - starts_us[i - 1]));
    EXPECT_GE(game_share, 0.5) << c.render_ms << " ms presents";
  }
  set_host_clock(&clock_);
}

struct ChangeCase {
  const char* name;
  void (*change)();
  bool force;
  bool draws;
};

// The window keeps its picture until something in it changes: the frame,
// the palette's colours or the window itself.
TEST_F(Presenter, AnUnforcedPresentDrawsOnlyAPictureThatChanged) {
  const ChangeCase cases[] = {
      {"nothing", [] {}, false, false},
      {"nothing, forced", [] {}, true, true},
      {"a pixel of the frame", [] { wr8(kVgaWindow + 640, 9); }, false, true},
      {"a pixel written as it was", [] { wr8(kVgaWindow + 640, 0); }, false, false},
      {"a palette entry's colour", [] { rt_set_palette_entry(0, 1, 2, 3); }, false, true},
      {"a palette entry written as it was", [] { rt_set_palette_entry(5, 0, 0, 0); }, false, false},
      {"the window's content lost", [] { rt_window_needs_drawing(); }, false, true},
  };
  for (const ChangeCase& c : cases) {
    rt_set_video_mode(320, 200, 8);
    g_dac_palette = DacPalette{};
    present_after(15, true);
    rendered_.clear();
    c.change();
    present_after(15, c.force);
    EXPECT_EQ(rendered_.size(), c.draws ? 1u : 0u) << c.name;
    present_after(15);
    EXPECT_EQ(rendered_.size(), c.draws ? 1u : 0u) << c.name << ", presented again";
  }
}

// A waiting loop sleeps no longer than until a changed picture is due.
TEST_F(Presenter, APresentIsDueFifteenMillisecondsAfterTheLastOnlyWhenThePictureChanged) {
  rt_set_video_mode(320, 200, 8);
  const std::uint64_t last = clock_.now_ms;
  EXPECT_EQ(rt_present_due_ms(), std::nullopt);
  wr8(kVgaWindow, 4);
  EXPECT_EQ(rt_present_due_ms(), std::optional<std::uint64_t>{last + 15});
  present_after(15);
  EXPECT_EQ(rt_present_due_ms(), std::nullopt);
}

TEST_F(Presenter, WithoutAModeOnlyAnUnforcedPresentOnAReadyDeviceDrawsBlack) {
  g_widescreen.top_fraction = 0.25f;
  g_widescreen.bottom_fraction = 0.75f;
  present_after(100, true);
  EXPECT_TRUE(rendered_.empty());
  device_ready_ = false;
  present_after(100);
  EXPECT_TRUE(rendered_.empty());

  device_ready_ = true;
  present_after(100);
  ASSERT_EQ(rendered_.size(), 1u);
  EXPECT_EQ(rendered_[0].pixels, std::vector<std::uint32_t>{kBlack});
  EXPECT_EQ(rendered_[0].width, 1);
  EXPECT_EQ(rendered_[0].height, 1);
  EXPECT_EQ(g_widescreen.top_fraction, 0.0f);
  EXPECT_EQ(g_widescreen.bottom_fraction, 1.0f);
}

TEST_F(Presenter, DirtyPaletteIsConvertedAgainBeforeTheFrame) {
  rt_set_video_mode(320, 200, 8);
  wr8(kVgaWindow + 321, 7);
  rt_set_palette_entry(7, 63, 32, 0);
  present_after(15);
  EXPECT_FALSE(g_dac_palette.dirty);
  ASSERT_EQ(rendered_.size(), 2u);
  EXPECT_EQ(rendered_[1].pixels[321], 0xFFFF8200u);
  EXPECT_EQ(rendered_[1].pixels[320], kBlack);
  EXPECT_EQ(g_presenter.last_frame.source, guest_ptr(kVgaWindow));
}

struct SourceCase {
  int width;
  int height;
  int bits;
  int bank;
  std::uint32_t written_at;  // a pixel the game wrote
  std::size_t shown_at;      // where the frame shows it
};

TEST_F(Presenter, FrameComesFromTheVgaWindowOrTheWholeLinearBuffer) {
  const SourceCase cases[] = {
      {320, 200, 8, 0, kVgaWindow + 320 * 199, 320 * 199},
      {640, 480, 8, 0, kVgaWindow + 5, 5},
      {640, 480, 8, 2, kVgaWindow + 5, 2 * 0x10000 + 5},  // the window stands for bank 2
      {640, 480, 8, 0, kLinearFrameBuffer + 640 * 479 + 639, 640 * 480 - 1},
      {640, 480, 16, 1, kVgaWindow + 8, 0x8000 + 4},
      {320, 200, 15, 0, kLinearFrameBuffer + 0x10002, 0x8001},  // beyond the current bank
  };
  rt_set_palette_entry(9, 63, 63, 63);
  for (const SourceCase& c : cases) {
    rt_set_video_mode(c.width, c.height, c.bits);
    rt_vesa_set_bank(c.bank);
    if (c.bits == 8) {
      wr8(c.written_at, 9);
    } else {
      wr16(c.written_at, 0xFFFF);
    }
    rendered_.clear();
    present_after(15);
    ASSERT_EQ(rendered_.size(), 1u);
    const std::vector<std::uint32_t>& pixels = rendered_[0].pixels;
    EXPECT_EQ(pixels[c.shown_at], 0xFFFFFFFFu) << c.width << "x" << c.height << "x" << c.bits;
    EXPECT_EQ(std::count(pixels.begin(), pixels.end(), 0xFFFFFFFFu), 1)
        << c.width << "x" << c.height << "x" << c.bits;
  }
}

TEST_F(Presenter, ShotMemoryShowsGuestMemoryAndStopsAtItsEnd) {
  set_env("MX_SHOTMEM", "fffff000");
  rt_set_video_mode(320, 200, 8);
  rt_set_palette_entry(1, 63, 63, 63);
  wr8(0xFFFFF000, 1);
  wr8(0xFFFFFFFF, 1);
  wr8(kVgaWindow, 1);  // not shown
  present_after(15);
  ASSERT_EQ(rendered_.size(), 2u);
  const std::vector<std::uint32_t>& pixels = rendered_[1].pixels;
  EXPECT_EQ(pixels[0], 0xFFFFFFFFu);
  EXPECT_EQ(pixels[0xFFF], 0xFFFFFFFFu);
  EXPECT_EQ(std::count(pixels.begin(), pixels.end(), 0xFFFFFFFFu), 2);
}

TEST_F(Presenter, ShotMemorySeesWhatTheGameDrewThroughTheWindowIntoItsBank) {
  set_env("MX_SHOTMEM", "e0010000");
  rt_set_video_mode(640, 480, 8);
  rt_set_palette_entry(1, 63, 63, 63);
  rt_vesa_set_bank(1);
  wr8(kVgaWindow + 3, 1);
  present_after(15);
  ASSERT_EQ(rendered_.size(), 2u);
  EXPECT_EQ(rendered_[1].pixels[3], 0xFFFFFFFFu);
}

struct SampleCase {
  std::size_t changed_byte;
  bool hash_changes;
};

TEST(FrameHash, SamplesWordZeroAndEverySeventhWordOfTheFrame) {
  const SampleCase cases[] = {
      {0, true}, {3, true}, {4, false}, {27, false}, {28, true}, {31, true}, {32, false},
      {4 * 15995, true},   // the last sampled word below 320 * 200 / 4
      {4 * 15999, false},  // the frame's last word is not
  };
  std::vector<std::uint8_t> frame(320 * 200);
  const std::uint32_t plain = sampled_frame_hash(frame.data(), 320, 200);
  for (const SampleCase& c : cases) {
    std::vector<std::uint8_t> changed = frame;
    changed[c.changed_byte] = 1;
    EXPECT_EQ(sampled_frame_hash(changed.data(), 320, 200) != plain, c.hash_changes)
        << c.changed_byte;
  }
}

TEST_F(Presenter, FrameRateLogCountsDistinctFramesEveryFiveSeconds) {
  set_env("MX_FPS", "1");
  clock_.now_ms = 4000;
  rt_set_video_mode(320, 200, 8);
  // The first window, which began at 0 ms, ends at 5000 ms unreported; in the
  // next five seconds every other present of 250 shows a new frame.
  for (int i = 1; i <= 300; ++i) {
    if (clock_.now_ms >= 5000 && i % 2 == 0) wr8(kVgaWindow, static_cast<std::uint8_t>(i));
    present_after(20);
  }
  EXPECT_EQ(log_count("fps: "), 1u) << log_text();
  EXPECT_EQ(log_count("fps: 25.0\n"), 1u) << log_text();
}

class ScreenshotTest : public PresenterTest {
 protected:
  void SetUp() override {
    PresenterTest::SetUp();
    folder_ = std::filesystem::path(::testing::TempDir()) /
              ("merix_shots_" + std::to_string(getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(folder_);
    previous_folder_ = std::filesystem::current_path();
    std::filesystem::current_path(folder_);
  }
  void TearDown() override {
    std::filesystem::current_path(previous_folder_);
    std::filesystem::remove_all(folder_);
    PresenterTest::TearDown();
  }

  // A shot as (width, height, first pixel).
  struct Shot {
    int width;
    int height;
    std::uint32_t first_pixel;
  };
  std::optional<Shot> shot(const std::string& name) const {
    SDL_Surface* loaded = SDL_LoadBMP((folder_ / "shots" / name).c_str());
    if (loaded == nullptr) return std::nullopt;
    SDL_Surface* surface = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(loaded);
    const Shot found{surface->w, surface->h, *static_cast<const std::uint32_t*>(surface->pixels)};
    SDL_FreeSurface(surface);
    return found;
  }
  // The shots on the timer, in name order.
  std::vector<Shot> shots() const {
    std::vector<Shot> found;
    for (int i = 0;; ++i) {
      char name[32];
      std::snprintf(name, sizeof name, "shot_%04d.bmp", i);
      const std::optional<Shot> taken = shot(name);
      if (!taken) return found;
      found.push_back(*taken);
    }
  }

  std::filesystem::path folder_;
  std::filesystem::path previous_folder_;
};

TEST_F(ScreenshotTest, ShotsOfTheFrameAreTakenEveryPeriodFromTheFirstPresent) {
  set_env("MX_SHOT", "100");
  present_after(20);  // no mode: no shot
  rt_set_palette_entry(0, 0, 0, 0);
  rt_set_video_mode(320, 200, 8);
  rt_set_palette_entry(0, 63, 0, 0);
  for (int i = 0; i < 12; ++i) present_after(20);
  const std::vector<Shot> taken = shots();
  ASSERT_EQ(taken.size(), 3u);  // at the mode set, 100 and 200 ms later
  EXPECT_EQ(taken[0].width, 320);
  EXPECT_EQ(taken[0].height, 200);
  EXPECT_EQ(taken[0].first_pixel, kBlack);
  EXPECT_EQ(taken[1].first_pixel, 0xFFFF0000u);
}

TEST_F(ScreenshotTest, WindowShotsReadTheWindowBackWhenItCanBeRead) {
  set_env("MX_SHOT", "1");
  set_env("MX_SHOTOUT", "1");
  rt_set_video_mode(320, 200, 8);
  window_pixels_.assign(4 * 3, 0xFF123456);
  present_after(20);
  const std::vector<Shot> taken = shots();
  ASSERT_EQ(taken.size(), 2u);
  EXPECT_EQ(taken[0].width, 320);  // nothing to read back at the mode set
  EXPECT_EQ(taken[1].width, 4);
  EXPECT_EQ(taken[1].height, 3);
  EXPECT_EQ(taken[1].first_pixel, 0xFF123456u);
}

TEST(ShotMoments, AShotIsNamedByItsEntryAndCount) {
  EXPECT_EQ(shot_moment_file_name({GameFn::movie_output_frame, 2}, ".bmp"),
            "movie_output_frame_2.bmp");
  EXPECT_EQ(shot_moment_file_name({GameFn::play_intro_and_run, 1}, ".txt"),
            "play_intro_and_run_1.txt");
}

// The game's function draws the number of its entry into the frame's first
// pixel: the shot at its third entry shows what the second drew, whatever
// the clock, and the function runs at every entry.
TEST_F(ScreenshotTest, ShotAtAnEntryShowsTheFrameAsTheGameLeftItBeforeThatEntry) {
  static int entries = 0;
  entries = 0;
  const ScopedGameFunction drawing(GameFn::movie_output_frame, [](GameFn) {
    ++entries;
    wr8(kVgaWindow, static_cast<std::uint8_t>(entries));
  });
  set_env("MX_SHOT_AT", "movie_output_frame:3");
  rt_set_video_mode(320, 200, 8);  // the first present, which starts the watch
  rt_set_palette_entry(1, 63, 0, 0);
  rt_set_palette_entry(2, 0, 63, 0);
  rt_set_palette_entry(3, 0, 0, 63);
  for (int i = 0; i < 4; ++i) enter_game_function(GameFn::movie_output_frame);

  EXPECT_EQ(entries, 4);
  const std::optional<Shot> taken = shot("movie_output_frame_3.bmp");
  ASSERT_TRUE(taken);
  EXPECT_EQ(taken->width, 320);
  EXPECT_EQ(taken->first_pixel, 0xFF00FF00u);  // colour 2
  EXPECT_EQ(log_count("screenshot movie_output_frame_3.bmp\n"), 1u) << log_text();
  EXPECT_TRUE(shots().empty());  // no shots on the timer
  // Past its last moment the watch leaves the entry to the game's function.
  EXPECT_EQ(game_function_entry(GameFn::movie_output_frame), drawing.replacement());
}

TEST_F(ScreenshotTest, WithAMonochromeAdapterAMomentSavesItsTextScreenBesideTheFrame) {
  const ScopedGameFunction quiet(GameFn::play_intro_and_run, [](GameFn) {});
  set_env("MX_SHOT_AT", "play_intro_and_run");
  set_env("MX_MONOCHROME", "1");
  rt_set_video_mode(320, 200, 8);
  wr8(0xB0000, 'M');
  enter_game_function(GameFn::play_intro_and_run);
  unset_env("MX_MONOCHROME");
  std::ifstream file(folder_ / "shots" / "play_intro_and_run_1.txt", std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  const std::string saved = text.str();
  EXPECT_EQ(saved, monochrome_screen_text());
  EXPECT_EQ(saved.front(), 'M');
  EXPECT_TRUE(shot("play_intro_and_run_1.bmp"));
  EXPECT_EQ(log_count("screenshot play_intro_and_run_1.txt\n"), 1u) << log_text();
}

TEST_F(ScreenshotTest, AMomentBeforeAnyVideoModeIsLoggedWithoutAShot) {
  const ScopedGameFunction quiet(GameFn::play_intro_and_run, [](GameFn) {});
  set_env("MX_SHOT_AT", "play_intro_and_run");
  present_after(20);
  enter_game_function(GameFn::play_intro_and_run);
  EXPECT_FALSE(std::filesystem::exists(folder_ / "shots" / "play_intro_and_run_1.bmp"));
  EXPECT_EQ(log_count("screenshot play_intro_and_run_1.bmp: no picture yet\n"), 1u)
      << log_text();
}

}  // namespace
