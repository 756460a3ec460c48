// The game's input layer on the real runtime: host events from SDL's queue
// (or scripted with MX_KEYS) go through the event pump and the poll to the
// game's keyboard handler and the game's mouse event handler.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "game/binding/game_function.h"
#include "game/records/game_clock.h"
#include "game/screen/mouse_state.h"
#include "runtime/host/event_pump.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/interrupts.h"
#include "runtime/machine/poll.h"
#include "tests/game/screen/game_input_test.h"
#include "tests/game/screen/input_fixtures.h"
#include "tests/support/host_events.h"
#include "tests/support/video_fixture.h"

namespace {

class InputEndToEnd : public GameInputTest {
 protected:
  void SetUp() override {
    GameInputTest::SetUp();
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    ASSERT_TRUE(VideoFixture::start());
    picture_ = show_test_picture();
    ASSERT_EQ(game_call<GameFn::init_mouse>(), 0u);
    game_call<GameFn::install_keyboard>();
  }
  void TearDown() override {
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    GameInputTest::TearDown();
  }

  static std::uint32_t wait_for_key() { return game_call<GameFn::read_key>(0); }

  VideoFixture video_;
  std::vector<std::uint8_t> picture_;
};

TEST_F(InputEndToEnd, HostKeysReachTheGamesHandlerAndAreReadInOrder) {
  push_key(SDL_KEYDOWN, SDL_SCANCODE_A);
  push_key(SDL_KEYUP, SDL_SCANCODE_A);
  push_key(SDL_KEYDOWN, SDL_SCANCODE_LSHIFT, KMOD_LSHIFT);
  push_key(SDL_KEYDOWN, SDL_SCANCODE_B, KMOD_LSHIFT);
  push_key(SDL_KEYUP, SDL_SCANCODE_B, KMOD_LSHIFT);
  push_key(SDL_KEYUP, SDL_SCANCODE_LSHIFT);
  push_key(SDL_KEYDOWN, SDL_SCANCODE_RETURN);
  EXPECT_EQ(wait_for_key(), 0x1E61u);
  EXPECT_EQ(wait_for_key(), 0x3042u);
  EXPECT_EQ(wait_for_key(), 0x1C0Du);
  EXPECT_EQ(game_call<GameFn::read_key>(1), 0u);
  EXPECT_EQ(game_call<GameFn::read_key>(2), 0u);  // Shift let go
}

TEST_F(InputEndToEnd, ScriptedKeysReachTheGamesHandlerOneAfterTheOther) {
  set_env("MX_KEYS", "0:30:2;0:1e:2;0:39:2");
  reset_event_pump();  // the script is read at the next pump
  EXPECT_EQ(wait_for_key(), 0x3062u);
  EXPECT_EQ(wait_for_key(), 0x1E61u);
  EXPECT_EQ(wait_for_key(), 0x3920u);
}

// Motion and a click reach the game's handler through int 33h: MouseState
// follows with the game clock's times, and the cursor moves in video memory,
// its old place restored.
TEST_F(InputEndToEnd, HostMotionAndAClickReachTheGamesMouseHandler) {
  ASSERT_EQ(VideoFixture::video_bytes(0, 640 * 480),
            with_cursor(picture_, kImageShapeSize, kImageShapeSize, 320, 240));
  wr32(kGameClock, 0x1000);
  push_mouse_motion(400, 250, 80, 10);
  push_mouse_button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT);
  rt_poll_timer_and_input();
  EXPECT_EQ(rd32(kCursorX), 400u);
  EXPECT_EQ(rd32(kCursorY), 250u);
  EXPECT_EQ(rd32(kButtonsHeld), 1u);
  EXPECT_EQ(rd32(kPressTimes), 0x1000u);
  EXPECT_EQ(rd32(kPressTimes + 4), 0x1000u);
  EXPECT_EQ(VideoFixture::video_bytes(0, 640 * 480),
            with_cursor(picture_, kImageShapeSize, kImageShapeSize, 400, 250));

  wr32(kGameClock, 0x1040);
  push_mouse_button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT);
  rt_poll_timer_and_input();
  EXPECT_EQ(rd32(kButtonsHeld), 0u);
  EXPECT_EQ(rd32(kReleaseTimes), 0x1040u);
  EXPECT_EQ(rd32(kReleaseTimes + 4), 0x1040u);

  constexpr std::uint32_t kOut = 0x00710000;
  EXPECT_EQ(game_call<GameFn::mouse_button_presses>(1, kOut, kOut + 4, kOut + 8), 1u);
  EXPECT_EQ(rd16(kOut), 400u);
  EXPECT_EQ(rd16(kOut + 4), 250u);
  EXPECT_EQ(rd32(kOut + 8), 0x1000u);
}

}  // namespace
