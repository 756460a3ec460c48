#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "game/binding/game_function.h"
#include "game/records/game_clock.h"
#include "game/screen/frame_globals.h"
#include "game/screen/mouse_state.h"
#include "runtime/machine/cpu_state.h"
#include "runtime/machine/descriptors.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/host_pointer.h"
#include "runtime/machine/mouse_driver.h"
#include "runtime/machine/poll.h"
#include "tests/game/screen/input_fixtures.h"
#include "tests/game/screen/screen_test.h"
#include "tests/game/support/game_call_recorder.h"
#include "tests/support/video_fixture.h"

namespace {

constexpr std::uint32_t kMouseHandler = 0x4348FD;
constexpr std::uint32_t kMoved = 0x01;
constexpr std::uint32_t kMouseShape = kImageShapeSize;
constexpr std::uint32_t kShownBytes = VideoFixture::kWidth * VideoFixture::kHeight;

std::vector<std::uint8_t> shown_screen() { return VideoFixture::video_bytes(0, kShownBytes); }

// Puts the host pointer on game pixel (x, y) once init_mouse has set the
// ranges to eighths of a pixel: each host pixel is the game pixel of its own.
void point_at(int x, int y) {
  g_host_pointer.x = x;
  g_host_pointer.y = y;
}

// A far call from game code into the handler.
void far_call_mouse_handler() {
  g_cpu.esp -= 8;
  wr32(g_cpu.esp, 0x00401000);
  wr32(g_cpu.esp + 4, g_cpu.cs);
  enter_game_function(GameFn::mouse_event_handler);
}

class MouseLayer : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    ASSERT_TRUE(VideoFixture::start());
    poke_mouse_image();
    picture_ = show_test_picture();
  }

  void init_mouse() { ASSERT_EQ(game_call<GameFn::init_mouse>(), 0u); }

  VideoFixture video_;
  std::vector<std::uint8_t> picture_;
};

TEST_F(MouseLayer, InitMouseInstallsTheHandlerSetsTheRangesAndDrawsTheCursorInTheCentre) {
  wr32(kMouseIrqMask, 0xAAAA);
  poison_general_registers();
  rt_load_segment(SegmentRegister::es, kPspSelector);
  GuestCpuState expected = g_cpu;
  expected.eax = 0;
  init_mouse();
  expect_general_registers(g_cpu, expected);
  EXPECT_EQ(g_cpu.es, kPspSelector);

  const MouseDriverState& driver = g_mouse_driver;
  EXPECT_EQ(driver.handler, kMouseHandler);
  EXPECT_EQ(driver.event_mask, 0x1Fu);
  EXPECT_EQ(log_count("mouse: event handler 0010:004348fd mask 001f"), 1u);
  EXPECT_EQ(driver.min_x, 0);
  EXPECT_EQ(driver.max_x, 639 * 8);
  EXPECT_EQ(driver.min_y, 0);
  EXPECT_EQ(driver.max_y, 479 * 8);
  EXPECT_EQ(g_host_pointer.x, 320);
  EXPECT_EQ(g_host_pointer.y, 240);
  EXPECT_EQ(rd32(kCursorX), 320u);
  EXPECT_EQ(rd32(kCursorY), 240u);
  EXPECT_EQ(rd32(kCursorHideCount), 0u);
  EXPECT_EQ(shown_screen(), with_cursor(picture_, kMouseShape, kMouseShape, 320, 240));
  EXPECT_EQ(rd32(kMouseIrqMask), 0xAAAAu);  // the driver reports no IRQ
}

TEST_F(MouseLayer, MouseCallResetsTheDriverAndKeepsTheOtherRegisters) {
  poison_general_registers();
  GuestCpuState expected = g_cpu;
  set_low_word(expected.eax, 0xFFFF);
  game_call<GameFn::mouse_call>();
  expect_general_registers(g_cpu, expected);
}

TEST_F(MouseLayer, RangesGoToTheDriverInEighthsOfAPixelFromTheLow16Bits) {
  game_call<GameFn::mouse_set_x_range>(4, 639);
  game_call<GameFn::mouse_set_y_range>(0x10002, 0xFFFFFFFF);
  EXPECT_EQ(g_mouse_driver.min_x, 32);
  EXPECT_EQ(g_mouse_driver.max_x, 5112);
  EXPECT_EQ(g_mouse_driver.min_y, 16);
  EXPECT_EQ(g_mouse_driver.max_y, -8);
}

TEST_F(MouseLayer, SettingThePositionMovesPointerAndCursorAndShowsAHiddenCursor) {
  init_mouse();
  game_call<GameFn::hide_mouse_cursor>();
  game_call<GameFn::hide_mouse_cursor>();
  poison_general_registers();
  const GuestCpuState before = g_cpu;
  game_call<GameFn::mouse_set_position>(0x10000 + 400, 100);
  expect_general_registers(g_cpu, before);
  EXPECT_EQ(rd32(kCursorX), 400u);
  EXPECT_EQ(rd32(kCursorY), 100u);
  EXPECT_EQ(g_host_pointer.x, 400);
  EXPECT_EQ(g_host_pointer.y, 100);
  EXPECT_EQ(rd32(kCursorHideCount), 0u);
  EXPECT_EQ(shown_screen(), with_cursor(picture_, kMouseShape, kMouseShape, 400, 100));
}

// The host pointer's first and last pixels put the cursor on the screen's
// first and last columns and rows, where a click on the edge lands.
TEST_F(MouseLayer, ThePointersEdgePixelsMoveTheCursorOntoTheScreensEdges) {
  init_mouse();
  for (const auto& [x, y] : {std::pair{639, 479}, std::pair{0, 0}, std::pair{639, 0}}) {
    point_at(x, y);
    rt_call_mouse_handler(kMoved, 0);
    EXPECT_EQ(rd32(kCursorX), static_cast<std::uint32_t>(x));
    EXPECT_EQ(rd32(kCursorY), static_cast<std::uint32_t>(y));
    EXPECT_EQ(rd32(kLastEventX), static_cast<std::uint32_t>(x));
  }
  EXPECT_EQ(shown_screen(), with_cursor(picture_, kMouseShape, kMouseShape, 639, 0));
}

// Each press and release lands, at the game clock's time, in the slot of any
// button and in its button's own; buttons held follows.
TEST_F(MouseLayer, PressAndReleaseTimesLandInTheirSlots) {
  init_mouse();
  wr32(kLastLeftPressTime, 7);
  wr16(kLastReleasedButton, 0x5555);
  point_at(50, 30);
  struct Step {
    const char* what;
    std::uint32_t events;
    std::uint32_t clock;
    // buttons held, last and previous left press; press times: any, left,
    // right; release times: any, left, right; last pressed and released.
    std::vector<std::uint32_t> state;
  };
  const Step steps[] = {
      {"left pressed", 0x02, 100, {1, 100, 7, 100, 100, 0, 0, 0, 0, 0, 0x5555}},
      {"left released", 0x04, 140, {0, 100, 7, 100, 100, 0, 140, 140, 0, 0, 0}},
      {"right pressed", 0x08, 200, {2, 100, 7, 200, 100, 200, 140, 140, 0, 1, 0}},
      {"right released", 0x10, 260, {0, 100, 7, 200, 100, 200, 260, 140, 260, 1, 1}},
      {"both pressed at once", 0x0A, 300, {3, 300, 100, 300, 300, 300, 260, 140, 260, 1, 1}},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    wr32(kGameClock, step.clock);
    rt_call_mouse_handler(step.events, 0);
    const std::vector<std::uint32_t> state = {
        rd32(kButtonsHeld),       rd32(kLastLeftPressTime), rd32(kPreviousLeftPressTime),
        rd32(kPressTimes),        rd32(kPressTimes + 4),    rd32(kPressTimes + 8),
        rd32(kReleaseTimes),      rd32(kReleaseTimes + 4),  rd32(kReleaseTimes + 8),
        rd16(kLastPressedButton), rd16(kLastReleasedButton)};
    EXPECT_EQ(state, step.state);
    EXPECT_EQ(rd32(kLastEventX), 50u);
    EXPECT_EQ(rd32(kLastEventY), 30u);
    EXPECT_EQ(rd32(kCursorX), 320u);  // no movement
  }
}

// The queries ask the driver, which counts per button since the last query
// and answers where the button did it last (the last of both when both
// buttons are asked, that one asked last); the time is the game clock's
// when the handler saw it.
TEST_F(MouseLayer, ButtonQueriesCountSinceTheLastQueryAndGiveTheLastPlaceAndTime) {
  init_mouse();
  const auto button = [](std::uint32_t bit, bool pressed, int x, int y, std::uint32_t clock) {
    point_at(x, y);
    wr32(kGameClock, clock);
    rt_mouse_button(bit, pressed);
    rt_mouse_deliver_events();
  };
  button(kLeftButton, true, 200, 120, 50);
  button(kRightButton, true, 400, 240, 90);
  button(kRightButton, false, 410, 250, 120);
  button(kLeftButton, false, 100, 60, 130);

  constexpr std::uint32_t kOut = 0x00710000;
  struct Case {
    const char* what;
    GameFn query;
    std::uint32_t flags;
    std::uint32_t count;
    std::vector<std::uint32_t> stored;  // x, y and time out
  };
  constexpr std::uint32_t kUntouched = 0xAAAAAAAA;
  const Case cases[] = {
      {"no button: nothing asked, nothing stored", GameFn::mouse_button_presses, 0x10, 0,
       {kUntouched, kUntouched, kUntouched}},
      {"both: the right one, pressed last, asked last", GameFn::mouse_button_presses, 3, 2,
       {0xAAAA0000 | 400, 0xAAAA0000 | 240, 90}},
      {"the left one again: none since", GameFn::mouse_button_presses, 1, 0,
       {0xAAAA0000 | 200, 0xAAAA0000 | 120, 50}},
      {"the right one's release", GameFn::mouse_button_releases, 2, 1,
       {0xAAAA0000 | 410, 0xAAAA0000 | 250, 120}},
      {"both releases: the left one, released last, asked last", GameFn::mouse_button_releases,
       3, 1, {0xAAAA0000 | 100, 0xAAAA0000 | 60, 130}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    poke_words(kOut, {kUntouched, kUntouched, kUntouched});
    const std::uint32_t count =
        game_call_address(guest_address_of(c.query), c.flags, kOut, kOut + 4, kOut + 8);
    EXPECT_EQ(count, c.count);
    EXPECT_EQ((std::vector<std::uint32_t>{rd32(kOut), rd32(kOut + 4), rd32(kOut + 8)}), c.stored);
  }
}

// The handler loads the game's data selector from the timer handler's word,
// clears the direction flag for the cursor routines and gives its caller
// back every register and flag.
TEST_F(MouseLayer, TheHandlerWorksWithTheGamesDataSelectorAndKeepsItsCallersRegisters) {
  GameCallRecorder recorder;
  std::vector<std::uint32_t> seen;
  const auto note = [&seen](const RecordedCall&) {
    seen.push_back(g_cpu.ds);
    seen.push_back(g_cpu.DF);
    return 0u;
  };
  recorder.fake(GameFn::remove_software_cursor, 0, note);
  recorder.fake(GameFn::draw_software_cursor, 0, note);
  poison_general_registers();
  g_cpu.eax = kMoved;
  g_cpu.ecx = 0xFFFF0000 | 800;
  g_cpu.edx = 0xFFFF0000 | 1600;
  g_cpu.DF = 1;
  rt_load_segment(SegmentRegister::ds, kPspSelector);
  const GuestCpuState before = g_cpu;
  far_call_mouse_handler();
  expect_general_registers(g_cpu, before);
  EXPECT_EQ(g_cpu.ds, kPspSelector);
  EXPECT_EQ(g_cpu.DF, 1u);
  EXPECT_EQ(g_cpu.esp, before.esp);
  EXPECT_EQ(seen, (std::vector<std::uint32_t>{kFlatDataSelector, 0, kFlatDataSelector, 0}));
  EXPECT_EQ(rd32(kCursorX), 100u);
  EXPECT_EQ(rd32(kCursorY), 200u);
}

TEST_F(MouseLayer, AMoveRedrawsTheCursorOnlyWhileVideoMemoryIsFreeAndTheCursorShown) {
  init_mouse();
  struct Case {
    const char* what;
    std::uint32_t busy, hide_count;
    std::uint32_t x, y, pending;
    bool drawn;
  };
  const Case cases[] = {
      {"free and shown: drawn at the new place", 0, 0, 50, 30, 0, true},
      {"video busy: only marked pending", 1, 0, 200, 100, 1, true},
      {"hidden: moved and marked pending, not drawn", 0, 1, 50, 30, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    game_call<GameFn::mouse_set_position>(200, 100);
    if (c.hide_count != 0) game_call<GameFn::hide_mouse_cursor>();
    wr32(kVideoBusy, c.busy);
    wr32(kCursorMovePending, 0);
    const std::vector<std::uint8_t> before = shown_screen();
    point_at(50, 30);
    rt_call_mouse_handler(kMoved, 0);
    wr32(kVideoBusy, 0);
    EXPECT_EQ(rd32(kLastEventX), 50u);
    EXPECT_EQ(rd32(kCursorX), c.x);
    EXPECT_EQ(rd32(kCursorY), c.y);
    EXPECT_EQ(rd32(kCursorMovePending), c.pending);
    EXPECT_EQ(shown_screen(),
              c.pending != 0 ? before : with_cursor(picture_, kMouseShape, kMouseShape, 50, 30));
  }
}

// A move that the poll delivers while the flush copies row 0 finds the video
// busy and is only marked pending; the flush moves the cursor on row 1, and
// video memory ends as the new frame with the cursor over it at the new
// place only.
TEST_F(MouseLayer, AMoveDuringTheFlushIsFinishedByTheFlushOverTheNewFrame) {
  init_mouse();
  std::vector<std::uint8_t> frame(kShownBytes);
  for (std::size_t i = 0; i < frame.size(); ++i) frame[i] = static_cast<std::uint8_t>(i * 5 / 3);
  guest_copy_in(VideoFixture::kFrame, frame.data(), frame.size());
  game_call<GameFn::mark_rect_dirty>(0, 0, 639, 479);
  point_at(400, 250);
  request_poll();
  game_call<GameFn::flush_dirty_rows>();
  EXPECT_EQ(rd32(kCursorX), 400u);
  EXPECT_EQ(rd32(kCursorY), 250u);
  EXPECT_EQ(rd32(kCursorMovePending), 0u);
  EXPECT_EQ(shown_screen(), with_cursor(frame, kMouseShape, kMouseShape, 400, 250));
}

}  // namespace
