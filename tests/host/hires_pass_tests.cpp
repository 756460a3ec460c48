#include "runtime/host/hires_pass.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "runtime/host/host_options.h"
#include "runtime/host/presenter.h"
#include "runtime/host/video_state.h"
#include "runtime/host/presenter_state.h"
#include "runtime/machine/cpu_state.h"
#include "runtime/machine/dac_palette.h"
#include "runtime/machine/dispatch.h"
#include "runtime/machine/guest_memory.h"
#include "tests/host/hires_pass_test.h"
#include "tests/support/temporary_working_folder.h"

namespace {

using namespace hires;
using HiresPassOpening = HiresPassTest;
using HiresPassClosing = HiresPassTest;
using HiresOverlay = HiresPassTest;

// The 180 bytes of the saved ranges, in order.
std::vector<std::uint32_t> saved_range_words() {
  std::vector<std::uint32_t> words;
  for (const GuestRange& range : kSavedRanges)
    for (std::uint32_t address = range.first; address < range.end; address += 4)
      words.push_back(rd32(address));
  return words;
}

struct OpeningCase {
  const char* name;
  std::uint32_t return_address;
  int render_scale;
  std::uint32_t pixel_doubling;
  SceneWindow window;
  int scale;  // of the pass opened; 0 for none
};

TEST_F(HiresPassOpening, OpensOnlyForTheSpaceLoopAScaleAboveOneAndAWindowOfTheFrame) {
  const OpeningCase cases[] = {
      {"whole frame from the loop's entry", kSpaceLoopEntry, 4, 0, {0, 0, 640, 480}, 4},
      {"from the loop's last byte", kSpaceLoopLast, 2, 0, {10, 20, 300, 200}, 2},
      {"RenderScale 3", kSpaceLoopEntry, 3, 0, {10, 20, 300, 200}, 3},
      {"RenderScale 6 is treated as 4", kSpaceLoopEntry, 6, 0, {10, 20, 300, 200}, 4},
      {"from after the loop", kAfterSpaceLoop, 4, 0, {10, 20, 300, 200}, 0},
      {"from before the loop", kBeforeSpaceLoop, 4, 0, {10, 20, 300, 200}, 0},
      {"RenderScale 1", kSpaceLoopEntry, 1, 0, {10, 20, 300, 200}, 0},
      {"pixel doubling on", kSpaceLoopEntry, 4, 1, {10, 20, 300, 200}, 0},
      {"window 0 high", kSpaceLoopEntry, 4, 0, {10, 20, 300, 0}, 0},
      {"window 481 high", kSpaceLoopEntry, 4, 0, {0, 0, 300, 481}, 0},
      {"window 641 wide", kSpaceLoopEntry, 4, 0, {0, 0, 641, 100}, 0},
      {"window 0 wide", kSpaceLoopEntry, 4, 0, {0, 0, 0, 100}, 0},
      {"pitch 320", kSpaceLoopEntry, 4, 0, {10, 20, 300, 200, 320}, 0},
      {"window past the frame's right edge", kSpaceLoopEntry, 4, 0, {600, 0, 100, 100}, 0},
      {"window past the frame's bottom", kSpaceLoopEntry, 4, 0, {0, 400, 100, 100}, 0},
  };
  for (const OpeningCase& c : cases) {
    SCOPED_TRACE(c.name);
    g_game_calls = GameCalls{};
    set_up_scene(c.window);
    g_host_options.render_scale = c.render_scale;
    wr32(kPixelDoublingFlag, c.pixel_doubling);
    guest_zero_range(kRenderTarget, 2560 * 1920);
    const std::vector<std::uint32_t> words_before = saved_range_words();
    const std::uint32_t depth_before = rd32(kDepthBufferAddress);

    begin_from(c.return_address);

    EXPECT_EQ(g_game_calls.begins, 1);
    if (c.scale != 0) {
      EXPECT_EQ(rt_hires_row_table(), 0x34000000u);
      EXPECT_EQ(rd32(kWindowWidth), static_cast<std::uint32_t>(c.window.width * c.scale));
      EXPECT_EQ(rd32(kWindowHeight), static_cast<std::uint32_t>(c.window.height * c.scale));
      EXPECT_EQ(g_game_calls.viewport_setups, 1);
    } else {
      EXPECT_EQ(rt_hires_row_table(), 0u);
      EXPECT_EQ(saved_range_words(), words_before);
      EXPECT_EQ(rd32(kDepthBufferAddress), depth_before);
      EXPECT_EQ(rd32(kRenderTarget), 0u);
      EXPECT_EQ(g_game_calls.viewport_setups, 0);
    }
    rt_close_hires_pass();
  }
}

TEST_F(HiresPassOpening, ASecondStartWhileAPassIsOpenOnlyRunsTheGamesOwn) {
  set_up_scene({10, 20, 300, 200});
  begin_from(kSpaceLoopEntry);
  begin_from(kSpaceLoopEntry);
  EXPECT_EQ(g_game_calls.begins, 2);
  EXPECT_EQ(g_game_calls.viewport_setups, 1);
  EXPECT_EQ(rd32(kWindowWidth), 1200u);  // scaled once
  rt_close_hires_pass();
  EXPECT_EQ(rd32(kWindowWidth), 300u);
}

// What the viewport set-up saw and what the game's own start found.
struct SeenState {
  std::uint32_t window_width;
  GuestCpuState cpu;
};
SeenState g_viewport_saw;
SeenState g_begin_saw;

void clobber_registers_in_viewport_setup() {
  g_viewport_saw = {rd32(kWindowWidth), g_cpu};
  g_cpu.eax = g_cpu.ecx = g_cpu.edx = g_cpu.ebx = 0xBAD0BAD0;
  g_cpu.ebp = g_cpu.esi = g_cpu.edi = 0xBAD1BAD1;
  g_cpu.CF = 1;
  g_cpu.es = 0x77;
  x87_push(2.5L);
}

void record_begin() { g_begin_saw = {rd32(kWindowWidth), g_cpu}; }

TEST_F(HiresPassOpening, RedirectsTheWindowCameraDepthBufferAndRowTableForThePass) {
  fakes_.install(GameFn::compute_viewport, &game_function<&clobber_registers_in_viewport_setup>);
  fakes_.install(GameFn::N_hr_begin, &game_function<&record_begin>);
  set_up_scene({160, 140, 320, 200});
  wr32(kCameraLeft, 5);
  wr32(kCameraTop, 7);
  g_host_options.render_scale = 3;
  g_cpu.eax = 0xA;
  g_cpu.ecx = 0xC;
  g_cpu.edx = 0xD;
  g_cpu.ebx = 0xB;
  g_cpu.ebp = 0xE;
  g_cpu.esi = 0x51;
  g_cpu.edi = 0xD1;
  const GuestCpuState before = g_cpu;

  begin_from(kSpaceLoopEntry);

  EXPECT_EQ(rd32(kWindowPixels), 0x30000000u);
  EXPECT_EQ(rd32(kWindowPitch), 960u);
  EXPECT_EQ(rd32(kWindowWidth), 960u);
  EXPECT_EQ(rd32(kWindowHeight), 600u);
  EXPECT_EQ(rd32(kCameraLeft), 15u);
  EXPECT_EQ(rd32(kCameraTop), 21u);
  EXPECT_EQ(rd32(kCameraRight), 959u);
  EXPECT_EQ(rd32(kCameraBottom), 599u);
  EXPECT_EQ(rd32(kCameraCentreColumn), 481u);  // 160 * 3 + 1
  EXPECT_EQ(rd32(kCameraCentreRow), 301u);     // 100 * 3 + 1
  EXPECT_EQ(rdf64(kProjectionScales[0]), 480.0);
  EXPECT_EQ(rdf64(kProjectionScales[1]), 400.5);
  EXPECT_EQ(rd32(kDepthBufferAddress), 0x31000000u);
  EXPECT_EQ(rt_hires_row_table(), 0x34000000u);
  EXPECT_EQ(log_count("hires: 3D window 160,140 320x200 at 3x\n"), 1u);

  // Every window pixel stands as a 3 x 3 block in the render target.
  std::string first_wrong;
  for (int y = 0; y < 600 && first_wrong.empty(); ++y)
    for (int x = 0; x < 960 && first_wrong.empty(); ++x)
      if (target_pixel(x, y) != frame_pattern(160 + x / 3, 140 + y / 3))
        first_wrong = std::to_string(x) + "," + std::to_string(y);
  EXPECT_EQ(first_wrong, "");

  // The set-up ran on the redirected window; the game's own start found the
  // eight general registers as they were and the rest as the set-up left it.
  EXPECT_EQ(g_viewport_saw.window_width, 960u);
  EXPECT_EQ(g_begin_saw.window_width, 960u);
  const GuestCpuState& seen = g_begin_saw.cpu;
  EXPECT_EQ(seen.eax, before.eax);
  EXPECT_EQ(seen.ecx, before.ecx);
  EXPECT_EQ(seen.edx, before.edx);
  EXPECT_EQ(seen.ebx, before.ebx);
  EXPECT_EQ(seen.esp, before.esp - 4);  // the return address on top
  EXPECT_EQ(seen.ebp, before.ebp);
  EXPECT_EQ(seen.esi, before.esi);
  EXPECT_EQ(seen.edi, before.edi);
  EXPECT_EQ(seen.CF, 1u);
  EXPECT_EQ(seen.es, 0x77);
  EXPECT_EQ(seen.st[seen.top & 7], 2.5L);

  // A pass of the same size is not logged again.
  rt_close_hires_pass();
  begin_from(kSpaceLoopEntry);
  EXPECT_EQ(log_count("hires: 3D window"), 1u);
}

// What the game's functions found on entry, called without the adapter so
// that nothing is taken before they look.
struct EntryState {
  std::uint32_t pending;
  std::uint32_t top_of_stack;
};
EntryState g_viewport_entry;
EntryState g_begin_entry;

void viewport_entry_state(GameFn) {
  g_viewport_entry = {g_pending_return, rd32(g_cpu.esp)};
  g_cpu.esp += 4;
}

void begin_entry_state(GameFn) {
  g_begin_entry = {g_pending_return, rd32(g_cpu.esp)};
  g_pending_return = 0;
  g_cpu.esp += 4;
}

TEST_F(HiresPassOpening, APendingReturnWaitsForTheGamesOwnStartNotForTheViewportSetUp) {
  fakes_.install(GameFn::compute_viewport, &viewport_entry_state);
  fakes_.install(GameFn::N_hr_begin, &begin_entry_state);
  set_up_scene({0, 0, 64, 48});
  g_pending_return = 0x4827F0;  // the start was reached by a jump
  begin_from(kSpaceLoopEntry);
  EXPECT_EQ(g_viewport_entry.pending, 0u);
  EXPECT_EQ(g_viewport_entry.top_of_stack, kMagicGuestCallReturn);
  EXPECT_EQ(g_begin_entry.pending, 0x4827F0u);
  EXPECT_EQ(g_begin_entry.top_of_stack, kSpaceLoopEntry);
  EXPECT_EQ(g_cpu.esp, kTestStackTop);
}

// The pass that the closing test draws over a 4 x 3 window at (5, 7): the
// block of pixel (1, 0) filled with values of its own, one corner of the
// block of (2, 1) changed, and the frame pixel under (3, 2) set by the game
// itself while the pass runs.
constexpr SceneWindow kSmallWindow{5, 7, 4, 3};

std::uint8_t own_block_value(int s, int r, int c) { return static_cast<std::uint8_t>(128 + r * s + c); }

void draw_small_pass(int s) {
  for (int r = 0; r < s; ++r)
    for (int c = 0; c < s; ++c) set_target_pixel(1 * s + c, 0 * s + r, own_block_value(s, r, c));
  set_target_pixel(2 * s + s - 1, 1 * s + s - 1, 200);
  set_frame_pixel(5 + 3, 7 + 2, 77);
}

TEST_F(HiresPassClosing, FoldsChangedBlocksToTheirCentreAndKeepsTheTargetsRowsInTheLargePicture) {
  for (int s = 2; s <= 4; ++s) {
    SCOPED_TRACE("scale " + std::to_string(s));
    g_host_options.render_scale = s;
    set_up_scene(kSmallWindow);
    begin_from(kSpaceLoopEntry);
    draw_small_pass(s);
    end_from(kSpaceLoopEntry);

    EXPECT_EQ(g_game_calls.ends, s - 1);
    const ClosedPass& last = g_hires_pass.last;
    for (int y = 0; y < 3; ++y) {
      for (int x = 0; x < 4; ++x) {
        SCOPED_TRACE("pixel " + std::to_string(x) + "," + std::to_string(y));
        std::uint8_t expected = frame_pattern(5 + x, 7 + y);
        bool drawn = false;
        if (x == 1 && y == 0) {
          expected = own_block_value(s, s / 2, s / 2);
          drawn = true;
        } else if (x == 2 && y == 1) {
          expected = s == 2 ? 200 : expected;  // the centre is the changed corner only at 2x
          drawn = true;
        } else if (x == 3 && y == 2) {
          expected = 77;
        }
        EXPECT_EQ(frame_pixel(5 + x, 7 + y), expected);
        EXPECT_EQ(last.final_value[static_cast<std::size_t>(y * 4 + x)], expected);
        EXPECT_EQ(last.changed[static_cast<std::size_t>(y * 4 + x)], drawn ? 1 : 0);
      }
    }
    ASSERT_EQ(g_hires_pass.picture.size(), static_cast<std::size_t>(640 * s * 480 * s));
    for (int r = 0; r < 3 * s; ++r) {
      const std::uint8_t* kept = g_hires_pass.picture.data() +
                                 static_cast<std::size_t>((7 * s + r) * 640 * s + 5 * s);
      const std::uint8_t* target = guest_ptr(kRenderTarget + static_cast<std::uint32_t>(r * 4 * s));
      EXPECT_EQ(std::memcmp(kept, target, static_cast<std::size_t>(4 * s)), 0) << "row " << r;
    }
  }
}

TEST_F(HiresPassClosing, WordsTheGameChangedDuringThePassSurviveAndTheOthersReturn) {
  set_up_scene({10, 20, 300, 200});
  std::vector<std::uint32_t> addresses;
  for (const GuestRange& range : kSavedRanges)
    for (std::uint32_t address = range.first; address < range.end; address += 4)
      addresses.push_back(address);
  const std::vector<std::uint32_t> before = saved_range_words();
  const std::uint32_t depth_before = rd32(kDepthBufferAddress);

  begin_from(kSpaceLoopEntry);
  constexpr std::size_t kChanged = 25;
  for (std::size_t i = 0; i < kChanged; ++i)
    wr32(addresses[i], 0xC0DE0000 + static_cast<std::uint32_t>(i));
  end_from(kSpaceLoopEntry);

  const std::vector<std::uint32_t> after = saved_range_words();
  ASSERT_EQ(after.size(), kSavedWords);
  for (std::size_t i = 0; i < kSavedWords; ++i) {
    const std::uint32_t expected = i < kChanged ? 0xC0DE0000 + static_cast<std::uint32_t>(i) : before[i];
    EXPECT_EQ(after[i], expected) << std::hex << addresses[i];
  }
  EXPECT_EQ(rd32(kDepthBufferAddress), depth_before);
  EXPECT_EQ(rt_hires_row_table(), 0u);
  EXPECT_EQ(log_count("changed during the pass"), 20u);
  EXPECT_EQ(log_count("hires: 00611e60 changed during the pass (00000000 -> c0de0000)\n"), 1u);

  // The log holds no more such lines in this run.
  begin_from(kSpaceLoopEntry);
  wr32(addresses[40], 0x1234);
  end_from(kSpaceLoopEntry);
  EXPECT_EQ(rd32(addresses[40]), 0x1234u);
  EXPECT_EQ(log_count("changed during the pass"), 20u);
}

TEST_F(HiresPassClosing, ClosingWithoutAnOpenPassLeavesTheGamesValuesAlone) {
  set_up_scene(kSmallWindow);
  begin_from(kSpaceLoopEntry);
  rt_close_hires_pass();  // the space loop leaving with its pass open
  wr32(kWindowWidth, 123);
  set_frame_pixel(5, 7, 99);
  end_from(kSpaceLoopEntry);
  EXPECT_EQ(rd32(kWindowWidth), 123u);
  EXPECT_EQ(frame_pixel(5, 7), 99);
  EXPECT_EQ(g_game_calls.ends, 1);
}

// The game's movie player, faked: whether a pass was open as it played.
std::optional<bool> g_pass_open_at_movie;
void play_movie(std::uint32_t) { g_pass_open_at_movie = g_hires_pass.open; }

// A movie started by a ship's step inside the space frame, after which the
// game clears the screen and flushes it: what the pass drew before the movie
// is gone with the clear, not folded into the cleared frame at the flush.
TEST_F(HiresPassClosing, AMovieClosesThePassSoThatTheClearAfterItStays) {
  constexpr std::uint32_t kShipStepReturn = 0x4967A0;
  constexpr std::uint32_t kMovieName = 0x00300000;
  fakes_.install(GameFn::N_movie_play, &game_function<&play_movie>);
  g_pass_open_at_movie.reset();
  set_up_scene(kSmallWindow);
  begin_from(kSpaceLoopEntry);
  draw_small_pass(g_hires_pass.window.scale);

  game_call_returning_to<GameFn::rt_hook_movie_play>(kShipStepReturn, kMovieName);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x) set_frame_pixel(5 + x, 7 + y, 0);
  flush_from(kShipStepReturn);
  end_from(kSpaceLoopEntry);

  EXPECT_EQ(g_pass_open_at_movie, std::optional<bool>{false});
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(frame_pixel(5 + x, 7 + y), 0) << x << "," << y;
  EXPECT_EQ(log_count("pass not closed before the flush"), 0u);
  EXPECT_EQ(g_game_calls.ends, 1);
}

struct OverlayCase {
  const char* name;
  std::function<void()> after_close;
  std::vector<std::array<int, 2>> shown;  // window pixels whose blocks the overlay shows
};

// A 2x pass over an 8 x 4 window at (100, 50) that draws colour 200 over the
// pixels (1, 1) and (2, 1), then the case's steps, a present 15 ms later, and
// the window pixels whose blocks the overlay showed.
TEST_F(HiresOverlay, ShowsThePassWhereTheFrameStillHoldsWhatItLeftForAQuarterSecond) {
  const std::vector<std::array<int, 2>> both = {{1, 1}, {2, 1}};
  const OverlayCase cases[] = {
      {"at once", [] {}, both},
      {"250 ms after the close", [this] { clock_.now_ms += 235; }, both},
      {"300 ms after the close", [this] { clock_.now_ms += 285; }, {}},
      {"after RenderScale became 3", [] { g_host_options.render_scale = 3; }, {}},
      {"after RenderScale became 1", [] { g_host_options.render_scale = 1; }, {}},
      {"in a 320 x 200 mode",
       [] {
         rt_set_video_mode(320, 200, 8);
         wr8(kVgaWindow, 1);  // drawn in it since
       },
       {}},
      {"where the game drew over one",
       [] {
         set_frame_pixel(102, 51, 5);
         show_frame();
       },
       {{1, 1}}},
      {"where the game drew over both",
       [] {
         set_frame_pixel(101, 51, 5);
         set_frame_pixel(102, 51, 5);
         show_frame();
       },
       {}},
  };
  for (const OverlayCase& c : cases) {
    SCOPED_TRACE(c.name);
    g_hires_pass = HiresPass{};
    g_host_options.render_scale = 2;
    rt_set_video_mode(640, 480, 8);
    rt_set_palette_entry(200, 63, 0, 0);
    set_up_scene({100, 50, 8, 4});
    begin_from(kSpaceLoopEntry);
    for (int y = 2; y < 4; ++y)
      for (int x = 2; x < 6; ++x) set_target_pixel(x, y, 200);
    end_from(kSpaceLoopEntry);
    show_frame();
    c.after_close();
    rendered_.clear();
    present_after(15);

    ASSERT_EQ(rendered_.size(), 1u);
    const std::vector<std::uint32_t>& overlay = rendered_[0].overlay;
    if (c.shown.empty()) {
      EXPECT_TRUE(overlay.empty());
      continue;
    }
    ASSERT_EQ(overlay.size(), 1280u * 960u);
    std::size_t opaque = 0;
    for (const std::uint32_t pixel : overlay) opaque += (pixel >> 24) == 0xFF ? 1 : 0;
    EXPECT_EQ(opaque, 4 * c.shown.size());
    for (const auto& [x, y] : c.shown)
      for (int r = 0; r < 2; ++r)
        for (int i = 0; i < 2; ++i)
          EXPECT_EQ(overlay[static_cast<std::size_t>((50 + y) * 2 + r) * 1280 + (100 + x) * 2 + i],
                    0xFFFF0000u)
              << x << "," << y;
  }
}

// The overlay is part of the picture the window shows: while the frame
// stands still, a present draws again only when the overlay's quarter
// second has ended, and then without it.
TEST_F(HiresOverlay, AnOverlayThatEndsOverAStillFrameIsDrawnAway) {
  g_host_options.render_scale = 2;
  rt_set_video_mode(640, 480, 8);
  rt_set_palette_entry(200, 63, 0, 0);
  set_up_scene({100, 50, 8, 4});
  begin_from(kSpaceLoopEntry);
  set_target_pixel(2, 2, 200);
  end_from(kSpaceLoopEntry);
  show_frame();
  rendered_.clear();
  present_after(15);
  ASSERT_EQ(rendered_.size(), 1u);
  EXPECT_FALSE(rendered_[0].overlay.empty());
  present_after(15);
  EXPECT_EQ(rendered_.size(), 1u);  // the same picture
  present_after(300);
  ASSERT_EQ(rendered_.size(), 2u);
  EXPECT_TRUE(rendered_[1].overlay.empty());
}

// The hi-res shot of a 2 x 1 window at (3, 2) at 2x: the pass drew a block of
// its own over the first pixel and nothing over the second.
TEST_F(HiresPassTest, TheHiresShotIsTheLargePictureBesideTheFrameAsA24BitBmp) {
  TemporaryWorkingFolder folder("merix_hires_shot");
  std::filesystem::create_directory("shots");
  { std::ofstream("shots/notes.txt") << "mine"; }
  set_env("MX_HRSHOT", "1000");
  g_host_options.render_scale = 2;
  set_up_scene({3, 2, 2, 1});
  set_frame_pixel(3, 2, 10);
  set_frame_pixel(4, 2, 11);
  const std::array<DacColour, 5> colours = {{{1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {10, 11, 12}, {13, 14, 15}}};
  const std::uint8_t indexes[5] = {11, 20, 21, 22, 23};
  for (int i = 0; i < 5; ++i) g_dac_palette.entries[indexes[i]] = colours[static_cast<std::size_t>(i)];

  begin_from(kSpaceLoopEntry);
  set_target_pixel(0, 0, 20);
  set_target_pixel(1, 0, 21);
  set_target_pixel(0, 1, 22);
  set_target_pixel(1, 1, 23);
  end_from(kSpaceLoopEntry);
  ASSERT_EQ(frame_pixel(3, 2), 23);  // the block's centre
  g_presenter.last_frame = {guest_ptr(kFrame), 640, 480};
  rt_save_hires_shot();
  rt_save_hires_shot();  // not due again yet

  // 8 x 2 pixels: the sharp view (20 21 | 11 11, 22 23 | 11 11) beside the
  // frame (23 23 11 11 on both rows), the bottom row first, blue first.
  const std::vector<std::uint8_t> expected = {
      'B', 'M', 102, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0,                // file header
      40, 0, 0, 0, 8, 0, 0, 0, 2, 0, 0, 0, 1, 0, 24, 0,               // information header
      0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
      48, 44, 40, 60, 56, 52, 12, 8, 4, 12, 8, 4,                     // 22 23 11 11
      60, 56, 52, 60, 56, 52, 12, 8, 4, 12, 8, 4,                     // 23 23 11 11
      24, 20, 16, 36, 32, 28, 12, 8, 4, 12, 8, 4,                     // 20 21 11 11
      60, 56, 52, 60, 56, 52, 12, 8, 4, 12, 8, 4,                     // 23 23 11 11
  };
  std::ifstream file("shots/hr_0000.bmp", std::ios::binary);
  const std::vector<std::uint8_t> written{std::istreambuf_iterator<char>(file), {}};
  EXPECT_EQ(written, expected);
  EXPECT_FALSE(std::filesystem::exists("shots/hr_0001.bmp"));
  std::ifstream notes("shots/notes.txt");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(notes), {}), "mine");
}

TEST_F(HiresPassTest, NoHiresShotGoesOverAFileNamedLikeTheShotsFolder) {
  TemporaryWorkingFolder folder("merix_hires_shot");
  { std::ofstream("shots") << "mine"; }
  set_env("MX_HRSHOT", "1");
  set_up_scene({3, 2, 2, 1});
  begin_from(kSpaceLoopEntry);
  set_target_pixel(0, 0, 200);
  end_from(kSpaceLoopEntry);
  g_presenter.last_frame = {guest_ptr(kFrame), 640, 480};
  rt_save_hires_shot();
  std::ifstream kept("shots");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "mine");
}

}  // namespace

struct PreparedCase {
  int render_scale;
  std::optional<int> scale;
};

// Made when the renderer starts, at the scale a 640 x 480 frame's pass
// takes, so that the first space frame finds the pictures and the guest room
// there and makes nothing.
TEST_F(HiresPassTest, TheRendererStartMakesThePicturesAtThePassScaleOfTheOption) {
  const PreparedCase cases[] = {{1, std::nullopt}, {2, 2}, {4, 4}, {6, 4}};
  for (const PreparedCase& c : cases) {
    g_hires_pass = HiresPass{};
    g_host_options.render_scale = c.render_scale;
    EXPECT_EQ(rt_prepare_hires_pass(), c.scale) << c.render_scale;
    const std::size_t pixels =
        c.scale ? static_cast<std::size_t>(640 * *c.scale * 480 * *c.scale) : 0;
    EXPECT_EQ(g_hires_pass.picture.size(), pixels) << c.render_scale;
    EXPECT_EQ(g_hires_pass.mask.size(), pixels) << c.render_scale;
    if (c.scale) {
      EXPECT_TRUE(guest_range_ready_for_io(kRenderTarget, pixels) &&
                  guest_range_ready_for_io(kPassDepthBuffer, 4 * pixels))
          << c.render_scale;
    }
  }
}
