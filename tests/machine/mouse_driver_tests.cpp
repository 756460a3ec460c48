#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <vector>

#include "game/binding/game_function.h"
#include "runtime/host/host_options.h"
#include "runtime/host/video_state.h"
#include "runtime/machine/cpu_state.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/host_pointer.h"
#include "runtime/machine/host_window.h"
#include "runtime/machine/mouse_driver.h"
#include "runtime/platform/host_clock.h"
#include "tests/support/fake_host_clock.h"
#include "tests/support/guest_machine_test.h"

namespace {

constexpr std::uint32_t kLeftPressed = 2;
constexpr std::uint32_t kLeftReleased = 4;
constexpr std::uint32_t kRightPressed = 8;

// What the game's handler found when it was called.
struct HandlerCall {
  std::uint32_t eax, ebx, ecx, edx, esi, edi;
  std::uint32_t esp, return_address, return_selector;
  bool operator==(const HandlerCall&) const = default;
};

std::vector<HandlerCall> g_calls;
// Run by the handler after it recorded its call.
void (*g_handler_action)() = nullptr;

void record_handler_call() {
  g_calls.push_back({g_cpu.eax, g_cpu.ebx, g_cpu.ecx, g_cpu.edx, g_cpu.esi, g_cpu.edi, g_cpu.esp,
                     rd32(g_cpu.esp), rd32(g_cpu.esp + 4)});
  if (g_handler_action != nullptr) g_handler_action();
}

std::uint32_t handler_address() {
  return game_function_info(GameFn::mouse_event_handler).guest_address;
}

struct Registers {
  std::uint32_t eax, ebx = 0, ecx = 0, edx = 0;
  bool operator==(const Registers&) const = default;
};

Registers int33(Registers in) {
  g_cpu.eax = in.eax;
  g_cpu.ebx = in.ebx;
  g_cpu.ecx = in.ecx;
  g_cpu.edx = in.edx;
  rt_int33_mouse();
  return {g_cpu.eax, g_cpu.ebx, g_cpu.ecx, g_cpu.edx};
}

void install_handler(std::uint32_t mask, std::uint32_t address = handler_address()) {
  int33({0x000C, 0, mask, address});
}

void set_ranges(int min_x, int max_x, int min_y, int max_y) {
  int33({0x0007, 0, static_cast<std::uint16_t>(min_x), static_cast<std::uint16_t>(max_x)});
  int33({0x0008, 0, static_cast<std::uint16_t>(min_y), static_cast<std::uint16_t>(max_y)});
}

MousePoint position() {
  MousePoint point;
  rt_mouse_position(point.x, point.y);
  return point;
}

// A host click as the event pump reports it: the host pointer first.
void host_button(std::uint32_t bit, bool pressed) {
  if (pressed) g_host_pointer.buttons |= bit;
  else g_host_pointer.buttons &= ~bit;
  rt_mouse_button(bit, pressed);
}

class MouseDriver : public GuestMachineTest {
 protected:
  void SetUp() override {
    GuestMachineTest::SetUp();
    g_host_options = HostOptions{};
    g_video.width = 0;
    g_video.height = 0;
    g_calls.clear();
    g_handler_action = nullptr;
    set_host_clock(&clock_);
    const GameBinding handler{GameFn::mouse_event_handler,
                              &game_function<&record_handler_call, ReturnFrame::far_call>};
    install_game_bindings({&handler, 1});
  }
  void TearDown() override {
    set_host_clock(nullptr);
    g_host_options = HostOptions{};
    GuestMachineTest::TearDown();
  }

  ManualClock clock_;
};

}  // namespace

TEST_F(MouseDriver, FunctionsAnswerInTheLowWordsAndLeaveTheUpperHalves) {
  struct Case {
    Registers in;
    Registers out;
  };
  constexpr std::uint32_t b = 0xBBBB1111, c = 0xCCCC2222, d = 0xDDDD3333;
  const Case cases[] = {
      {{0xAAAA0000, b, c, d}, {0xAAAAFFFF, 0xBBBB0002, c, d}},  // reset
      {{0xAAAA0021, b, c, d}, {0xAAAAFFFF, 0xBBBB0002, c, d}},
      {{0xAAAA0001, b, c, d}, {0xAAAA0001, b, c, d}},  // show and hide
      {{0xAAAA0002, b, c, d}, {0xAAAA0002, b, c, d}},
      {{0xAAAA000F, b, c, d}, {0xAAAA000F, b, c, d}},  // accepted, nothing to do
      {{0xAAAA0013, b, c, d}, {0xAAAA0013, b, c, d}},
      {{0xAAAA001A, b, c, d}, {0xAAAA001A, b, c, d}},
      {{0xAAAA001D, b, c, d}, {0xAAAA001D, b, c, d}},
      {{0xAAAA001B, b, c, d}, {0xAAAA001B, 0xBBBB0032, 0xCCCC0032, 0xDDDD0032}},
      {{0xAAAA0024, b, c, d}, {0xAAAA0024, 0xBBBB0626, 0xCCCC0400, d}},
      {{0xAAAA0009, b, c, d}, {0xAAAA0009, b, c, d}},  // not provided
      {{0xAAAA1234, b, c, d}, {0xAAAA1234, b, c, d}},
  };
  for (const Case& test : cases) {
    EXPECT_EQ(int33(test.in), test.out) << std::hex << test.in.eax;
  }
  EXPECT_EQ(log_count("mouse: function 0009 not provided\n"), 1u);
  EXPECT_EQ(log_count("mouse: function 1234 not provided\n"), 1u);
}

TEST_F(MouseDriver, TheFirstUseOfEachFunctionIsLoggedOnceAndUnprovidedOnesOnEveryCall) {
  for (std::uint32_t function : {0x24u, 0x24u, 0x3Fu, 0x3Fu, 0x40u, 0x40u}) int33({function});
  EXPECT_EQ(log_count("mouse: fn 24 first use\n"), 1u);
  EXPECT_EQ(log_count("mouse: fn 3f first use\n"), 1u);
  EXPECT_EQ(log_count("first use"), 2u);  // numbers above 3Fh are not counted
  EXPECT_EQ(log_count("  mouse backtrace:"), 2u);
  EXPECT_EQ(log_count("mouse: function 003f not provided\n"), 2u);
  EXPECT_EQ(log_count("mouse: function 0040 not provided\n"), 2u);
}

TEST_F(MouseDriver, MotionCountsMickeysAtTheSensitivityAndCarriesTheRemainders) {
  struct Motion {
    int dx, dy;
  };
  struct Case {
    int sensitivity;
    int invert_y;
    std::vector<Motion> motions;
    std::int64_t mickeys_x, mickeys_y;
    int remainder_x, remainder_y;
  };
  const Case cases[] = {
      {100, 0, {{10, 0}}, 2, 0, 200, 0},  // four host pixels a mickey
      {100, 0, {{10, 0}, {2, 0}}, 3, 0, 0, 0},
      {100, 0, {{-10, -3}}, -2, 0, -200, -300},  // truncated toward zero
      {100, 0, {{-3, 0}, {-1, 0}}, -1, 0, 0, 0},
      {100, 1, {{0, 8}, {0, -1}}, 0, -2, 0, 100},  // y inverted
      {10, 0, {{39, 0}, {1, 0}}, 1, 0, 0, 0},
      {800, 0, {{1, 1}, {-3, 0}}, -4, 2, 0, 0},
  };
  for (const Case& test : cases) {
    reset_mouse_driver();
    g_host_options.mouse_sensitivity = test.sensitivity;
    g_host_options.invert_mouse_y = test.invert_y;
    for (const Motion& motion : test.motions) rt_mouse_motion(motion.dx, motion.dy);
    const MouseDriverState& mouse = g_mouse_driver;
    EXPECT_EQ(mouse.mickeys_x, test.mickeys_x);
    EXPECT_EQ(mouse.mickeys_y, test.mickeys_y);
    EXPECT_EQ(mouse.remainder_x, test.remainder_x);
    EXPECT_EQ(mouse.remainder_y, test.remainder_y);
  }
}

TEST_F(MouseDriver, PositionsMapTheFramesFirstAndLastPixelsOntoTheRangesEnds) {
  struct Case {
    int width, height;  // 0: no frame yet
    int min_x, max_x, min_y, max_y;
    int cursor_x, cursor_y;
    int x, y;
  };
  const Case cases[] = {
      {0, 0, 0, 639, 0, 479, 123, 456, 123, 456},  // the ranges at start on 640 x 480
      {0, 0, 0, 639, 0, 479, 639, 479, 639, 479},
      // The game's ranges, eight units a pixel: every pixel its own, the
      // last column and row included.
      {640, 480, 0, 5112, 0, 3832, 0, 0, 0, 0},
      {640, 480, 0, 5112, 0, 3832, 1, 1, 8, 8},
      {640, 480, 0, 5112, 0, 3832, 320, 240, 2560, 1920},
      {640, 480, 0, 5112, 0, 3832, 638, 478, 5104, 3824},
      {640, 480, 0, 5112, 0, 3832, 639, 479, 5112, 3832},
      // The doubled vertical range keeps its shape: its last unit on the last row.
      {640, 480, 0, 5112, 0, 7672, 639, 1, 5112, 16},
      {640, 480, 0, 5112, 0, 7672, 639, 479, 5112, 7672},
      {320, 200, 0, 639, 0, 199, 319, 100, 639, 100},
      {320, 200, -100, 99, 10, 19, 160, 199, 0, 19},
      {5, 5, 0, 2, 0, 6, 1, 3, 1, 5},  // halves round up: 0.5 and 4.5
      {320, 200, 0, 639, 0, 199, 639, 479, 639, 199},  // a pointer left past a new frame
      {1, 1, 10, 20, 30, 40, 0, 0, 10, 30},  // a frame one pixel wide: the low ends
      {320, 200, 5, 4, 7, 6, 319, 199, 5, 7},  // empty ranges: the low ends
      {320, 200, 9, 9, 0, 199, 319, 0, 9, 0},  // one unit
      {320, 200, 100, 50, 0, 199, 319, 0, 100, 0},
  };
  for (const Case& test : cases) {
    g_video.width = test.width;
    g_video.height = test.height;
    set_ranges(test.min_x, test.max_x, test.min_y, test.max_y);
    g_host_pointer.x = test.cursor_x;
    g_host_pointer.y = test.cursor_y;
    const MousePoint point = position();
    EXPECT_EQ(point.x, test.x) << test.min_x << ".." << test.max_x << " at " << test.cursor_x;
    EXPECT_EQ(point.y, test.y) << test.min_y << ".." << test.max_y << " at " << test.cursor_y;
  }
}

// Function 04h puts the host pointer on the pixel whose position lies
// nearest: a position that a pixel reads gives that pixel back.
TEST_F(MouseDriver, EveryPixelsPositionSetAgainPutsThePointerBackOnThatPixel) {
  struct Range {
    int frame, low, high;
  };
  for (const Range range : {Range{640, 0, 5112}, Range{480, 0, 3832}, Range{480, 0, 7672},
                            Range{480, 0, 479}, Range{200, -100, 99}}) {
    g_video.width = range.frame;
    g_video.height = range.frame;
    set_ranges(range.low, range.high, range.low, range.high);
    for (int pixel = 0; pixel < range.frame; ++pixel) {
      g_host_pointer.x = pixel;
      g_host_pointer.y = range.frame - 1 - pixel;
      const MousePoint point = position();
      g_host_pointer = HostPointer{};
      rt_mouse_set_position(point.x, point.y);
      ASSERT_EQ(g_host_pointer.x, pixel) << range.low << ".." << range.high;
      ASSERT_EQ(g_host_pointer.y, range.frame - 1 - pixel) << range.low << ".." << range.high;
    }
  }
}

TEST_F(MouseDriver, SettingThePositionPlacesTheCursorInsideTheFrame) {
  struct Case {
    int min_x, max_x, min_y, max_y;
    std::uint16_t x, y;  // as function 04h takes them
    int cursor_x, cursor_y;
  };
  const Case cases[] = {
      {0, 5112, 0, 3832, 2560, 1920, 320, 240},
      {0, 5112, 0, 3832, 12, 12, 2, 2},  // one and a half pixels: the nearer of the two
      {0, 5112, 0, 3832, 5112, 3832, 639, 479},
      {0, 5112, 0, 7672, 5108, 7672, 639, 479},
      {0, 639, 0, 479, 0xFFFF, 5000, 0, 479},  // -1 and beyond: held at the edges
      {-320, 319, -240, 239, 0, 0, 320, 240},
      {5, 4, 9, 9, 6, 9, 0, 0},  // empty ranges and one unit: the first pixel
      {100, 50, 0, 479, 99, 0, 0, 0},
  };
  for (const Case& test : cases) {
    set_ranges(test.min_x, test.max_x, test.min_y, test.max_y);
    int33({0x0004, 0, test.x, test.y});
    EXPECT_EQ(g_host_pointer.x, test.cursor_x) << test.x;
    EXPECT_EQ(g_host_pointer.y, test.cursor_y) << test.y;
  }
  g_video.width = 1;
  g_video.height = 1;
  set_ranges(0, 5112, 0, 3832);
  int33({0x0004, 0, 2560, 1920});
  EXPECT_EQ(g_host_pointer.x, 0);
  EXPECT_EQ(g_host_pointer.y, 0);
}

// The game's ranges have eight units a pixel, so most positions that
// function 04h sets lie between the pixels' own.
TEST_F(MouseDriver, APositionSetHoldsUntilTheHostPointerLeavesItsPixel) {
  g_video.width = 640;
  g_video.height = 480;
  set_ranges(0, 5112, 0, 3832);
  int33({0x0004, 0, 2563, 1923});
  EXPECT_EQ(g_host_pointer.x, 320);
  EXPECT_EQ(g_host_pointer.y, 240);
  EXPECT_EQ(int33({0x0003}), (Registers{0x0003, 0, 2563, 1923}));

  struct Move {
    int dx, dy;
    MousePoint after;
  };
  for (const Move move : {Move{1, 1, {2568, 1928}}, Move{0, 1, {2560, 1928}},
                          Move{1, 0, {2568, 1920}}, Move{-1, -1, {2552, 1912}}}) {
    int33({0x0004, 0, 2563, 1923});
    move_host_pointer(move.dx, move.dy);
    const MousePoint point = position();
    EXPECT_EQ(point.x, move.after.x) << move.dx << "," << move.dy;
    EXPECT_EQ(point.y, move.after.y) << move.dx << "," << move.dy;
  }

  int33({0x0004, 0, 2563, 1923});
  move_host_pointer(1, 1);
  position();
  move_host_pointer(-1, -1);  // back on its pixel: a pixel as any other
  MousePoint point = position();
  EXPECT_EQ(point.x, 2560);
  EXPECT_EQ(point.y, 1920);

  // A position on either end of a range holds as one inside; one outside
  // the ranges as they are now gives the pixel's own.
  struct Held {
    int min_x, max_x, min_y, max_y;
    std::uint16_t x, y;
    MousePoint read;
  };
  const Held held[] = {
      {0, 5112, 0, 3832, 0, 1923, {0, 1923}},
      {0, 5112, 0, 3832, 5112, 1923, {5112, 1923}},
      {0, 5112, 0, 3832, 2563, 0, {2563, 0}},
      {0, 5112, 0, 3832, 2563, 3832, {2563, 3832}},
  };
  for (const Held& h : held) {
    set_ranges(h.min_x, h.max_x, h.min_y, h.max_y);
    int33({0x0004, 0, h.x, h.y});
    point = position();
    EXPECT_EQ(point.x, h.read.x) << h.x << "," << h.y;
    EXPECT_EQ(point.y, h.read.y) << h.x << "," << h.y;
  }
  int33({0x0004, 0, 2563, 1923});
  set_ranges(0, 639, 0, 479);  // the position set lies outside the new ranges
  point = position();
  EXPECT_EQ(point.x, 320);
  EXPECT_EQ(point.y, 240);
  set_ranges(0, 5112, 0, 3832);
  int33({0x0004, 0, 2563, 1923});
  set_ranges(2564, 5112, 0, 1922);  // past the new ranges' other ends
  point = position();
  EXPECT_EQ(point.x, 3840);
  EXPECT_EQ(point.y, 963);
}

TEST_F(MouseDriver, ResetCentresTheCursorAndKeepsRangesAndHandler) {
  set_ranges(0, 5119, 0, 3839);
  install_handler(0x0006);
  int33({0x0000});
  EXPECT_EQ(g_host_pointer.x, 320);
  EXPECT_EQ(g_host_pointer.y, 240);
  EXPECT_EQ(g_mouse_driver.max_x, 5119);
  EXPECT_EQ(g_mouse_driver.handler, handler_address());
}

TEST_F(MouseDriver, InstallingAHandlerLogsItAndEmptiesTheQueue) {
  install_handler(0x0006);
  host_button(kLeftButton, true);
  g_cpu.es = 0x0028;
  install_handler(0x001F, 0x00ABCDEF);
  EXPECT_EQ(log_count("mouse: event handler 0028:00abcdef mask 001f\n"), 1u);
  EXPECT_TRUE(g_mouse_driver.queue.empty());

  install_handler(0, 0x00ABCDEF);  // a mask of 0 removes the handler
  EXPECT_EQ(g_mouse_driver.handler, 0u);
  int33({0x0014, 0, 0x0002, handler_address()});  // 14h installs like 0Ch
  EXPECT_EQ(g_mouse_driver.handler, handler_address());
  EXPECT_EQ(g_mouse_driver.event_mask, 0x0002);
}

TEST_F(MouseDriver, PressesAndReleasesReachTheHandlerInOrderWithThePositionAtDelivery) {
  install_handler(0x0006);
  host_button(kLeftButton, true);
  host_button(kLeftButton, false);
  host_button(kLeftButton, true);
  g_host_pointer.x = 40;
  g_host_pointer.y = 30;
  rt_mouse_deliver_events();
  ASSERT_EQ(g_calls.size(), 3u);
  EXPECT_EQ(g_calls[0].eax, kLeftPressed);
  EXPECT_EQ(g_calls[0].ebx, kLeftButton);
  EXPECT_EQ(g_calls[1].eax, kLeftReleased);
  EXPECT_EQ(g_calls[1].ebx, 0u);
  EXPECT_EQ(g_calls[2].eax, kLeftPressed);
  for (const HandlerCall& call : g_calls) {
    EXPECT_EQ(call.ecx, 40u);
    EXPECT_EQ(call.edx, 30u);
  }

  g_host_pointer.x = 41;  // a movement alone: the mask does not ask for it
  rt_mouse_deliver_events();
  EXPECT_EQ(g_calls.size(), 3u);
}

TEST_F(MouseDriver, EventsOutsideTheMaskArePassedOverAndGone) {
  install_handler(kLeftPressed | kRightPressed);
  rt_mouse_button(kLeftButton | kRightButton | kMiddleButton, true);  // one entry per button, left first
  rt_mouse_button(kLeftButton, false);
  rt_mouse_deliver_events();
  ASSERT_EQ(g_calls.size(), 2u);
  EXPECT_EQ(g_calls[0].eax, kLeftPressed);
  EXPECT_EQ(g_calls[0].ebx, kLeftButton);
  EXPECT_EQ(g_calls[1].eax, kRightPressed);
  EXPECT_EQ(g_calls[1].ebx, kLeftButton | kRightButton);
  EXPECT_TRUE(g_mouse_driver.queue.empty());
  EXPECT_EQ(g_mouse_driver.buttons, kRightButton | kMiddleButton);
}

TEST_F(MouseDriver, AMovementMaskReportsOncePerPollInWhichThePositionChanged) {
  install_handler(kMouseMoved);
  rt_mouse_deliver_events();  // the first delivery always reports
  rt_mouse_deliver_events();
  g_host_pointer.x = 5;
  rt_mouse_motion(5, 0);
  rt_mouse_deliver_events();
  host_button(kLeftButton, true);
  rt_mouse_deliver_events();  // a press is no movement
  ASSERT_EQ(g_calls.size(), 2u);
  EXPECT_EQ(g_calls[0].eax, kMouseMoved);
  EXPECT_EQ(g_calls[1].eax, kMouseMoved);
  EXPECT_EQ(g_calls[1].ecx, 5u);
}

TEST_F(MouseDriver, AFullQueueHoldsThirtyOneEventsAndTheCountersCountAll) {
  install_handler(kLeftPressed | kLeftReleased);
  for (int i = 0; i < 17; ++i) {
    host_button(kLeftButton, true);
    host_button(kLeftButton, false);
  }
  rt_mouse_deliver_events();
  ASSERT_EQ(g_calls.size(), 31u);
  EXPECT_EQ(g_calls[30].eax, kLeftPressed);  // the 31st event, a press
  EXPECT_EQ(g_mouse_driver.presses[0], 17u);
  EXPECT_EQ(g_mouse_driver.releases[0], 17u);
  EXPECT_EQ(g_mouse_driver.buttons, 0u);

  host_button(kLeftButton, true);  // room again
  rt_mouse_deliver_events();
  EXPECT_EQ(g_calls.size(), 32u);
}

TEST_F(MouseDriver, TheHandlerRunsOnAFarFrameWithTheEventInRegistersAndTheCpuComesBack) {
  g_handler_action = [] {
    g_cpu = GuestCpuState{};  // the handler changes everything
    g_cpu.top = 5;
    g_cpu.st[5] = 2.5L;
  };
  g_host_pointer = {17, 23, 0};
  g_mouse_driver.handler = handler_address();
  GuestCpuState before{};
  before.esp = 0x7FFF3F;
  before.esi = 0x11111111;
  before.edi = 0x22222222;
  before.ebp = 0x33333333;
  before.CF = 1;
  before.ds = 0x18;
  before.ds_base = 0x1000;
  before.fs = 0x28;
  before.control_word = kX87ControlWordAtReset;
  g_cpu = before;

  rt_call_mouse_handler(kRightPressed, kRightButton);

  const std::uint32_t frame = ((before.esp - 64) & ~3u) - 8;
  ASSERT_EQ(g_calls.size(), 1u);
  EXPECT_EQ(g_calls[0], (HandlerCall{kRightPressed, kRightButton, 17, 23, 0, 0, frame, 0xFFF000FB, 0x10}));
  EXPECT_EQ(g_cpu.esp, before.esp);
  EXPECT_EQ(g_cpu.esi, before.esi);
  EXPECT_EQ(g_cpu.ebp, before.ebp);
  EXPECT_EQ(g_cpu.CF, 1u);
  EXPECT_EQ(g_cpu.ds, 0x18);
  EXPECT_EQ(g_cpu.ds_base, 0x1000u);
  EXPECT_EQ(g_cpu.fs, 0x28);
  EXPECT_EQ(g_cpu.top, 5u);  // the x87 state stays as the handler left it
  EXPECT_EQ(g_cpu.st[5], 2.5L);
  EXPECT_EQ(g_cpu.control_word, 0);
}

TEST_F(MouseDriver, AHandlerThatPollsIsNotEnteredAgain) {
  static int depth;
  static int deepest;
  depth = deepest = 0;
  g_handler_action = [] {
    ++depth;
    deepest = std::max(deepest, depth);
    rt_mouse_deliver_events();  // a poll inside the handler
    --depth;
  };
  install_handler(kLeftPressed);
  host_button(kLeftButton, true);
  host_button(kLeftButton, false);
  host_button(kLeftButton, true);
  rt_mouse_deliver_events();
  EXPECT_EQ(g_calls.size(), 2u);
  EXPECT_EQ(deepest, 1);
  EXPECT_FALSE(g_mouse_driver.delivering);
}

TEST_F(MouseDriver, AHandlerWithoutCodeIsReportedOnceAndNeverCalledAgain) {
  install_handler(kMouseMoved | kLeftPressed, 0x410004);  // inside a function
  host_button(kLeftButton, true);
  rt_mouse_deliver_events();
  host_button(kLeftButton, false);
  host_button(kLeftButton, true);
  g_host_pointer.x = 9;
  rt_mouse_deliver_events();
  EXPECT_EQ(log_count("mouse: event handler 00410004 has no code\n"), 1u);
  EXPECT_EQ(log_count("has no code"), 1u);
  EXPECT_EQ(g_mouse_driver.handler, 0u);
  EXPECT_TRUE(g_calls.empty());
}

TEST_F(MouseDriver, PositionAndButtonsAnswerTheHostButtonsAndThePositionInTheRanges) {
  set_ranges(0, 5112, 0, 3832);
  g_host_pointer = {100, 50, kLeftButton | kRightButton};
  EXPECT_EQ(int33({0xAAAA0003, 0xBBBB0000, 0xCCCC0000, 0xDDDD0000}),
            (Registers{0xAAAA0003, 0xBBBB0003, 0xCCCC0320, 0xDDDD0190}));
}

TEST_F(MouseDriver, PressAndReleaseInformationAnswersTheCountSinceAndThePointOfTheLastOne) {
  g_host_pointer.x = 10;
  g_host_pointer.y = 20;
  host_button(kLeftButton, true);
  host_button(kRightButton, true);
  host_button(kRightButton, false);
  g_host_pointer.x = 30;
  g_host_pointer.y = 40;
  host_button(kRightButton, true);
  g_host_pointer.x = 50;
  g_host_pointer.y = 60;

  // The right button: pressed twice, last at (30, 40); the count starts again.
  EXPECT_EQ(int33({0x0005, 1}), (Registers{kLeftButton | kRightButton, 2, 30, 40}));
  EXPECT_EQ(int33({0x0005, 1}), (Registers{kLeftButton | kRightButton, 0, 30, 40}));
  EXPECT_EQ(int33({0x0005, 0}), (Registers{kLeftButton | kRightButton, 1, 10, 20}));  // left kept its count
  EXPECT_EQ(int33({0x0006, 1}), (Registers{kLeftButton | kRightButton, 1, 10, 20}));
  EXPECT_EQ(int33({0x0006, 2}), (Registers{kLeftButton | kRightButton, 0, 0, 0}));  // middle: never
  EXPECT_EQ(int33({0x0005, 3}), (Registers{kLeftButton | kRightButton, 0, 50, 60}));  // no such button
}

// What the pump handed the driver reaches the handler before a call that
// pumps answers, as the mouse's interrupt would: a press never shows in a
// count while the handler has not seen it.
TEST_F(MouseDriver, CallsThatTakeHostInputDeliverItToTheHandlerBeforeTheyAnswer) {
  struct Case {
    std::uint32_t function;
    Registers answer;
  };
  for (const Case& c : {Case{0x0003, {0x0003, kLeftButton, 0, 0}},
                        Case{0x0005, {kLeftButton, 1, 0, 0}},
                        Case{0x0006, {kLeftButton, 0, 0, 0}},
                        Case{0x000B, {0x000B, 0, 0, 0}}}) {
    install_handler(0x0006);
    int33({0x0005, 0});  // the counts of the case before
    int33({0x0006, 0});
    g_calls.clear();
    host_button(kLeftButton, true);
    EXPECT_EQ(int33({c.function, 0}), c.answer) << c.function;
    ASSERT_EQ(g_calls.size(), 1u) << c.function;
    EXPECT_EQ(g_calls[0].eax, kLeftPressed) << c.function;
    host_button(kLeftButton, false);
    rt_mouse_deliver_events();
  }
}

// A program reads the buttons in runs of calls, each count once: functions
// 05h and 06h take host input at the first call of the next run, when a count
// is asked again, never in between; functions 03h and 0Bh take it always.
TEST_F(MouseDriver, CountsTakeHostInputOnlyWhenACountIsAskedAgain) {
  static unsigned pumps = 0;
  const auto host_pump = g_host_window.pump_events;
  g_host_window.pump_events = [] { ++pumps; };
  struct Step {
    Registers call;
    bool pumps;
  };
  const Step steps[] = {
      {{0x0005, 0}, false}, {{0x0005, 1}, false}, {{0x0006, 0}, false}, {{0x0006, 1}, false},
      {{0x0005, 0}, true},  {{0x0005, 1}, false},  // the next run
      {{0x0006, 1}, false}, {{0x0006, 1}, true},   // a count asked twice
      {{0x0003}, true},     {{0x0006, 1}, false},  {{0x000B}, true}, {{0x0006, 1}, false},
  };
  for (std::size_t i = 0; i < std::size(steps); ++i) {
    const unsigned before = pumps;
    int33(steps[i].call);
    EXPECT_EQ(pumps != before, steps[i].pumps) << "step " << i;
  }
  g_host_window.pump_events = host_pump;
}

TEST_F(MouseDriver, MotionCountersAnswerClampedMickeysAndStartAgainFromZero) {
  clock_.now_ms = 1234;
  rt_mouse_motion(10, -6);
  EXPECT_EQ(int33({0x000B, 0, 0xCCCC0000, 0xDDDD0000}),
            (Registers{0x000B, 0, 0xCCCC0002, 0xDDDDFFFF}));
  EXPECT_EQ(mouse_motion_read_time(), 1234u);
  rt_mouse_motion(2, -2);  // the remainders of the first motion count
  EXPECT_EQ(int33({0x000B}), (Registers{0x000B, 0, 1, 0xFFFF}));
  rt_mouse_motion(200000, -200000);
  EXPECT_EQ(int33({0x000B}), (Registers{0x000B, 0, 0x7FFF, 0x8000}));
  EXPECT_EQ(int33({0x000B}), (Registers{0x000B, 0, 0, 0}));
}
