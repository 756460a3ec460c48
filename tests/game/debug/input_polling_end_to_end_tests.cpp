// The key polls and the mouse input record over the real keyboard and mouse
// layer of the game and the real runtime: scan codes reach the game's
// keyboard handler through the runtime's delivery, host mouse events reach
// the game's mouse event handler through the poll and int 33h.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>

#include "game/binding/game_function.h"
#include "game/debug/key_polling.h"
#include "game/debug/mouse_input.h"
#include "game/records/game_clock.h"
#include "game/screen/keyboard_state.h"
#include "game/screen/mouse_calls.h"
#include "runtime/machine/function_table.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/interrupts.h"
#include "runtime/machine/keyboard_interrupts.h"
#include "runtime/machine/poll.h"
#include "tests/game/screen/game_input_test.h"
#include "tests/game/screen/input_fixtures.h"
#include "tests/support/host_events.h"
#include "tests/support/video_fixture.h"

namespace {

constexpr std::uint8_t kScanA = 0x1E;
constexpr std::uint8_t kScanB = 0x30;
constexpr std::uint8_t kScanKeypadUp = 0x48;
// The press query's flag for the right button.
constexpr std::uint32_t kRightButtonQuery = 2;

class PollsOverTheKeyboardHandler : public GameInputTest {
 protected:
  void SetUp() override {
    GameInputTest::SetUp();
    game_call<GameFn::install_keyboard>();
  }
};

TEST_F(PollsOverTheKeyboardHandler, AKeyPushedThroughTheRuntimeReachesThePollsCharacter) {
  push_keyboard_scan_code(kScanA);
  push_keyboard_scan_code(kScanA | kBreakCodeBit);
  EXPECT_EQ(game_call<GameFn::key_poll_char>(), 0u);  // not delivered before a poll
  rt_poll_timer_and_input();
  EXPECT_EQ(game_call<GameFn::key_poll_char>(), 'a');
  EXPECT_EQ(game_call<GameFn::key_poll_char>(), 0u);
}

TEST_F(PollsOverTheKeyboardHandler, HeldKeypadModeReportsTheHeldKeyAndTheLastKeyTyped) {
  game_call<GameFn::key_keypad_tracking_on>();
  deliver({kScanKeypadUp, kScanA, kScanB});
  EXPECT_EQ(game_call<GameFn::key_poll_record>(), kKeyEvent.address());
  EXPECT_EQ(kKeyEvent.character().get(), 0x3062u);
  EXPECT_EQ(kKeyEvent.keypad_keys().get(), kKeypadKeyList);
  EXPECT_EQ(peek_bytes(kKeypadKeyList, 2), (std::vector<std::uint8_t>{kScanKeypadUp, 0xFF}));
  game_call<GameFn::key_keypad_tracking_off>();
  deliver({kScanKeypadUp | kBreakCodeBit, kScanA});
  EXPECT_EQ(game_call<GameFn::key_poll>(), 0x1E610000u);
}

// Between two keys taken the drain polls, which delivers the next key.
TEST_F(PollsOverTheKeyboardHandler, DrainingPollsBetweenKeysAndTakesTheKeysThatArrive) {
  deliver({kScanA});
  push_keyboard_scan_code(kScanB);
  request_poll();
  EXPECT_EQ(game_call<GameFn::key_drain_last>(), 0x3062u);
  EXPECT_EQ(game_call<GameFn::read_key>(1), 0u);
}

class MouseInputOverTheMouseLayer : public GameInputTest {
 protected:
  void SetUp() override {
    GameInputTest::SetUp();
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    ASSERT_TRUE(VideoFixture::start());
    ASSERT_EQ(game_call<GameFn::init_mouse>(), 0u);
  }
  void TearDown() override {
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    GameInputTest::TearDown();
  }

  VideoFixture video_;
  const MouseInput input_{0x00710000};
};

// The press's own position is reported, not where the pointer went after it.
TEST_F(MouseInputOverTheMouseLayer, AClickBetweenTwoPollsIsReportedAtItsPress) {
  game_call<GameFn::mouse_input_init>(input_.address());
  wr32(kGameClock, 0x1000);
  push_mouse_motion(400, 250, 80, 10);
  push_mouse_button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT);
  rt_poll_timer_and_input();
  wr32(kGameClock, 0x1010);
  push_mouse_motion(500, 300, 100, 50);
  push_mouse_button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT);
  rt_poll_timer_and_input();

  wr32(kGameClock, 0x1020);
  game_call<GameFn::mouse_input_read>(input_.address());
  EXPECT_EQ(input_.x().get(), 400);
  EXPECT_EQ(input_.y().get(), 250);
  EXPECT_EQ(input_.left_presses().get(), 1);
  EXPECT_EQ(input_.left_releases().get(), 1);
  EXPECT_EQ(input_.right_presses().get(), 0);
  EXPECT_EQ(input_.buttons().get(), 1u);
  EXPECT_EQ(input_.cursor_visible().get(), 1);
  EXPECT_EQ(input_.click_time().get(), 0x1020u);

  game_call<GameFn::mouse_input_read>(input_.address());
  EXPECT_EQ(input_.left_presses().get(), 0);
  EXPECT_EQ(input_.x().get(), 500);
  EXPECT_EQ(input_.y().get(), 300);
  EXPECT_EQ(input_.active().get(), 0);
}

// The real press query; asked for the right button's count, which a read
// asks after the left one's, it first lets the host report a left press.
std::uint32_t press_reported_at_the_right_query(std::uint32_t flags, std::uint32_t x_out,
                                                std::uint32_t y_out, std::uint32_t time_out) {
  if (flags == kRightButtonQuery) push_mouse_button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT);
  return mouse_button_presses(flags, x_out, y_out, time_out);
}

// The second click of a double click comes while the game reads the mouse,
// after the read took the left button's count. It reaches the game at the
// next read, its count and its time together: had the handler seen it within
// the first read, that read would take it for a button held since the first
// click, and the next one would find its press no later than that.
TEST_F(MouseInputOverTheMouseLayer, APressThatComesWhileTheGameReadsTheMouseCompletesADoubleClick) {
  game_call<GameFn::mouse_input_init>(input_.address());
  wr32(kGameClock, 0x1000);
  push_mouse_button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT);
  push_mouse_button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT);
  rt_poll_timer_and_input();
  game_call<GameFn::mouse_input_read>(input_.address());
  ASSERT_EQ(input_.armed().get(), 1);

  wr32(kGameClock, 0x1040);  // inside the window of a double click
  {
    // The host's timing, made exact: the press comes between two driver
    // calls of one read.
    const ScopedGameFunction presses(GameFn::mouse_button_presses,
                                     &game_function<&press_reported_at_the_right_query>);
    game_call<GameFn::mouse_input_read>(input_.address());
  }
  push_mouse_button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT);
  game_call<GameFn::mouse_input_read>(input_.address());
  EXPECT_EQ(input_.left_presses().get(), 1);
  EXPECT_EQ(input_.double_click().get(), 1);
}

}  // namespace
