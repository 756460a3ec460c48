// The debug monitor over the real mouse layer of the game and the real
// runtime: host mouse buttons reach the game's mouse event handler through
// the poll, the game's own mouse read enters the monitor, and the monitor's
// menus, commands and console window run on the real debug print.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "game/binding/game_function.h"
#include "game/debug/debug_console.h"
#include "game/debug/monitor_records.h"
#include "game/debug/mouse_input.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/interrupts.h"
#include "tests/game/debug/monitor_test.h"
#include "tests/game/debug/port_devices.h"
#include "tests/game/screen/game_input_test.h"
#include "tests/game/support/game_call_recorder.h"
#include "tests/game/support/game_function_fakes.h"
#include "tests/game/support/shell_heap_fakes.h"
#include "tests/support/host_events.h"
#include "tests/support/video_fixture.h"

namespace {

constexpr std::uint32_t kGameMouseRecord = 0x00710000;
constexpr std::uint32_t kMonitorMouseRecord = 0x00720000;
constexpr std::uint32_t kPrintTextCommandText = 0x4F38E5;

// The game's machine with its mouse layer, the monitor's data image, an
// answering monochrome adapter and the debug flag; the game's allocation
// is the heap fake and the debug print is the real one.
class MonitorEndToEnd : public GameInputTest {
 protected:
  void SetUp() override {
    GameInputTest::SetUp();
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    ASSERT_TRUE(VideoFixture::start());
    ASSERT_EQ(game_call<GameFn::init_mouse>(), 0u);
    install_shell_fakes(heap_);
    real_print_.install(GameFn::debug_printf, &game_function<&debug_printf>);
    game_call<GameFn::grow_node_pool>();
    MonitorTest::poke_monitor_image(kMonitorMouseRecord);
    MonitorTest::poke_monitor_menu_texts();
    poke_text(kPrintTextCommandText, "line from the menu");
    wr32(kDebugFlag, 1);
  }
  void TearDown() override {
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    GameInputTest::TearDown();
  }

  // The user's hand: one step between two reads of the mouse, each through
  // the host's events and the poll. The cursor's visibility, which every
  // read asks last, is where the hand moves.
  void play_user(std::vector<std::function<void()>> steps) {
    user_ = std::move(steps);
    hand_.fake(GameFn::mouse_cursor_visible, 0, [this](const RecordedCall&) {
      if (!user_.empty()) {
        user_.front()();
        user_.erase(user_.begin());
        rt_poll_timer_and_input();
      }
      return 1u;
    });
  }
  std::size_t user_steps_left() const { return user_.size(); }

  // The pointer onto the text cell (column, row), and the buttons.
  static void point_at(std::int32_t column, std::int32_t row) {
    game_call<GameFn::mouse_set_position>(column * 8 + 3, row * 19 + 5);
  }
  static void press(std::uint8_t button) { push_mouse_button(SDL_MOUSEBUTTONDOWN, button); }
  static void release(std::uint8_t button) { push_mouse_button(SDL_MOUSEBUTTONUP, button); }

  VideoFixture video_;
  KeepingCrtDevice adapter_{0x33};
  ScopedPortDevice attached_{&adapter_};
  GameFunctionFakes heap_;
  GameFunctionFakes real_print_;
  GameCallRecorder hand_;
  std::vector<std::function<void()>> user_;
};

}  // namespace

// The menu bar holds File, Entries, Tools, World and Space, whose name
// starts at column 34; its last item, "Print text", lies on row 15.
TEST_F(MonitorEndToEnd, BothButtonsOpenTheMonitorAMenuCommandPrintsAndTheBarsEndReturns) {
  game_call<GameFn::debug_monitor_init>();
  ASSERT_TRUE(monitor_set_up());
  wr8(kDebugCursorColumn, 1);
  wr8(kDebugCursorRow, 10);
  game_call<GameFn::mouse_input_init>(kGameMouseRecord);

  point_at(0, 24);
  press(SDL_BUTTON_LEFT);
  press(SDL_BUTTON_RIGHT);
  rt_poll_timer_and_input();
  play_user({
      [] {
        release(SDL_BUTTON_LEFT);
        release(SDL_BUTTON_RIGHT);
      },
      [] {
        point_at(34, 0);
        press(SDL_BUTTON_LEFT);
      },
      [] { release(SDL_BUTTON_LEFT); },
      [] {
        point_at(35, 15);
        press(SDL_BUTTON_LEFT);
      },
      [] { release(SDL_BUTTON_LEFT); },
      [] {
        point_at(79, 0);
        press(SDL_BUTTON_LEFT);
      },
      [] { release(SDL_BUTTON_LEFT); },
  });
  game_call<GameFn::mouse_input_read>(kGameMouseRecord);
  EXPECT_EQ(kMonitorRunning.get(), 0u);
  EXPECT_EQ(user_steps_left(), 0u);

  // The console window, scrolled down by 4 rows, shows page row 10 on
  // screen row 9 and page column 0 on screen column 4: the line printed
  // from page column 1 starts on screen column 5.
  const std::string line = "line from the menu";
  std::string shown;
  for (std::uint32_t i = 0; i < line.size(); ++i)
    shown += static_cast<char>(rd8(kMonochromeTextPage + 9 * kTextRowBytes + (5 + i) * 2));
  EXPECT_EQ(shown, line);

  // The game goes on: its next reads see the mouse, not the monitor.
  point_at(10, 10);
  rt_poll_timer_and_input();
  game_call<GameFn::mouse_input_read>(kGameMouseRecord);
  const MouseInput game_mouse(kGameMouseRecord);
  EXPECT_EQ(game_mouse.buttons().get(), 0u);
  EXPECT_EQ(game_mouse.x().get(), 83);
  EXPECT_EQ(kMonitorRunning.get(), 0u);
  game_call<GameFn::debug_monitor_shutdown>();
}
