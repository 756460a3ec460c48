/*
 * Sends SDL events through the host's event pump with the menu strip attached and checks who
 * receives them: the menus, the game or the window. Tests push events, pump at a time they choose,
 * then look at the strip, the scan codes and keys the game got, the host pointer and the recorded
 * window calls. The window's actions and the host's mouse mode are replaced by recorders, so no
 * window is needed. Those recorders are globals shared by all tests, and SetUp clears them.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "runtime/host/event_pump.h"
#include "runtime/host/host_options.h"
#include "runtime/host/menu_bar.h"
#include "runtime/host/menu_commands.h"
#include "runtime/host/menu_strip.h"
#include "runtime/machine/host_pointer.h"
#include "runtime/machine/mouse_driver.h"
#include "tests/machine/input_test.h"

namespace {

using ScanCodes = std::vector<std::string>;
using Keys = std::vector<std::uint16_t>;

// Global because the recording lambdas capture nothing.
std::vector<std::string> g_window_calls;

void record(std::string call) { g_window_calls.push_back(std::move(call)); }

// The host's mouse mode as the test sets it, and the switches the pump made.
struct FakeMouseMode {
  // Answered as the focus state; a test sets 0 for a window without the focus.
  int focus = 1;
  bool relative = false;
  // Each request in order, so an empty list means that the pump asked for no change.
  std::vector<bool> switches;
};
FakeMouseMode g_mouse_mode;

// The event pump with the menu strip attached (no window: nothing is drawn),
// the window's answers to menu commands recorded, and a host mouse mode of
// the test's own.
class StripPump : public InputTest {
 protected:
  // The real actions and mouse mode are saved before they are replaced, so that TearDown can put
  // them back. Fullscreen starts at 0, which makes the first toggle record "fullscreen 1". One
  // pump then settles the freshly attached strip, and the calls it caused are cleared.
  void SetUp() override {
    InputTest::SetUp();
    menu_strip_start(nullptr);
    rt_attach_menu_bar(true);
    saved_actions_ = menu_window_actions();
    menu_window_actions() = {
        [] { record("present"); },
        [] { record("show again"); },
        [](int width, int height) {
          record("size " + std::to_string(width) + "x" + std::to_string(height));
        },
        [](bool on) { record(std::string("fullscreen ") + (on ? "1" : "0")); },
        [](const char* title) { record(std::string("title ") + title); },
        [](const char* title, const char*) { record(std::string("box ") + title); }};
    saved_mode_ = host_mouse_mode();
    g_mouse_mode = FakeMouseMode{};
    host_mouse_mode() = {[] { return g_mouse_mode.focus; }, [] { return g_mouse_mode.relative; },
                         [](bool on) {
                           g_mouse_mode.relative = on;
                           g_mouse_mode.switches.push_back(on);
                         }};
    g_host_options.fullscreen = 0;
    pump_at(now_);
    g_window_calls.clear();
  }

  void TearDown() override {
    rt_attach_menu_bar(false);
    menu_window_actions() = saved_actions_;
    host_mouse_mode() = saved_mode_;
    InputTest::TearDown();
  }

  // Each pump is one millisecond later than the last, well inside the strip's 15 ms limit.
  void pump() { pump_at(++now_); }

  // Queues press and release together; both are handled at the next pump.
  static void tap(SDL_Scancode key, std::uint16_t modifiers = 0) {
    push_key(SDL_KEYDOWN, key, modifiers);
    push_key(SDL_KEYUP, key, modifiers);
  }

  static void push_motion(int x, int y) {
    SDL_Event event{};
    event.motion.type = SDL_MOUSEMOTION;
    event.motion.x = x;
    event.motion.y = y;
    event.motion.xrel = 4;
    SDL_PushEvent(&event);
  }

  // Queues both halves of a left click at one place, so a single pump handles the whole click.
  static void push_click(int x, int y) {
    for (const std::uint32_t type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
      SDL_Event event{};
      event.button.type = type;
      event.button.button = SDL_BUTTON_LEFT;
      event.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
      event.button.x = x;
      event.button.y = y;
      SDL_PushEvent(&event);
    }
  }

  static bool pointer_shown() { return SDL_ShowCursor(SDL_QUERY) == SDL_ENABLE; }

  std::uint64_t now_ = 5000;

 private:
  MenuWindowActions saved_actions_{};
  HostMouseMode saved_mode_{};
};

}  // namespace

// Checks for each key sequence whether a menu stays open, what the window was asked to do and what
// the game saw. A release code is the press code plus 0x80, so Alt gives 38 and b8. The game gets
// Alt even when it opens a menu, because at the press nothing tells yet what will follow. With a
// menu already open Alt goes to the menu. Alt+Z matches no title and reaches the game.
TEST_F(StripPump, KeysOpenMenusAndChooseItemsWhoseIdsReachTheMenuHandler) {
  struct Case {
    const char* name;
    void (*keys)();
    bool open_after;
    std::vector<std::string> window_calls;
    ScanCodes game_saw;
  };
  const Case cases[] = {
      {"F10", [] { tap(SDL_SCANCODE_F10); }, true, {}, {}},
      {"F10 Escape", [] { tap(SDL_SCANCODE_F10);
         tap(SDL_SCANCODE_ESCAPE); }, false, {}, {}},
      {"lone Alt", [] { tap(SDL_SCANCODE_LALT, KMOD_LALT); }, true, {}, {"kbd 38", "kbd b8"}},
      {"F10 lone Alt", [] { tap(SDL_SCANCODE_F10);
         tap(SDL_SCANCODE_RALT, KMOD_RALT); }, false,
       {}, {}},
      {"Alt+W",
       [] {
         // Alt is held around W and released after it, so the release is not that of a lone Alt.
         push_key(SDL_KEYDOWN, SDL_SCANCODE_LALT, KMOD_LALT);
         tap(SDL_SCANCODE_W, KMOD_LALT);
         push_key(SDL_KEYUP, SDL_SCANCODE_LALT);
       },
       true, {}, {"kbd 38", "kbd b8"}},
      {"Alt+W Down Return",
       [] {
         push_key(SDL_KEYDOWN, SDL_SCANCODE_LALT, KMOD_LALT);
         tap(SDL_SCANCODE_W, KMOD_LALT);
         push_key(SDL_KEYUP, SDL_SCANCODE_LALT);
         tap(SDL_SCANCODE_DOWN);
         tap(SDL_SCANCODE_RETURN);
       },
       false, {"fullscreen 1"}, {"kbd 38", "kbd b8"}},
      {"F10 Left Return",
       [] { tap(SDL_SCANCODE_F10);
         tap(SDL_SCANCODE_LEFT);
         tap(SDL_SCANCODE_RETURN); }, false,
       {"box Velmora - Controls"}, {}},
      {"Alt+H A", [] { tap(SDL_SCANCODE_H, KMOD_LALT);
         tap(SDL_SCANCODE_A); }, false,
       {"box Velmora - About"}, {}},
      {"Alt+Z", [] { tap(SDL_SCANCODE_Z, KMOD_LALT); }, false, {}, {"kbd 2c", "kbd ac"}},
      {"Shift+F10", [] { tap(SDL_SCANCODE_F10, KMOD_LSHIFT); }, false, {}, {"kbd 44", "kbd c4"}},
  };
  for (const Case& c : cases) {
    rt_attach_menu_bar(false);  // every case starts with the menus closed
    rt_attach_menu_bar(true);
    g_window_calls.clear();
    c.keys();
    pump();
    pump();  // a chosen command arrives as an event of its own
    EXPECT_EQ(menu_strip_menu_open(), c.open_after) << c.name;
    // Redraws are left out, since the case is about the command that was chosen.
    std::erase(g_window_calls, "show again");
    std::erase(g_window_calls, "present");
    EXPECT_EQ(g_window_calls, c.window_calls) << c.name;
    EXPECT_EQ(delivered_scan_codes(), c.game_saw) << c.name;
    // Takes out the keys the case left, so that they do not pile up for the next one.
    queued_keys();
  }
}

// A release follows its press, not the state of the menus at that moment. Space was pressed before
// F10, so its release reaches the game although a menu is open by then. Down went to the menu, so
// its release stays hidden from the game even after Escape has closed the menu.
TEST_F(StripPump, TheGameSeesNoKeyWhileAMenuIsOpenAndEveryReleaseGoesWhereItsPressWent) {
  push_key(SDL_KEYDOWN, SDL_SCANCODE_SPACE);  // held by the game
  tap(SDL_SCANCODE_F10);
  tap(SDL_SCANCODE_Q);
  push_key(SDL_KEYUP, SDL_SCANCODE_SPACE);
  pump();
  EXPECT_TRUE(menu_strip_menu_open());
  EXPECT_EQ(delivered_scan_codes(), (ScanCodes{"kbd 39", "kbd b9"}));
  // Scan code 39h with the character 20h; Q left no key behind.
  EXPECT_EQ(queued_keys(), Keys{0x3920});

  push_key(SDL_KEYDOWN, SDL_SCANCODE_DOWN);  // taken by the menu
  tap(SDL_SCANCODE_ESCAPE);
  push_key(SDL_KEYUP, SDL_SCANCODE_DOWN);
  pump();
  EXPECT_FALSE(menu_strip_menu_open());
  EXPECT_EQ(delivered_scan_codes(), ScanCodes{});
}

// One sequence of moves and clicks, where each step starts from the state before it. The game's
// pointer must keep its last place, 100 and 300, whenever the host's pointer is over the strip or
// a drop-down.
TEST_F(StripPump, ThePointerShowsOverTheStripAndItsDropDownsAndTheGameMovesBelow) {
  g_host_pointer.x = 7;
  g_host_pointer.y = 9;
  push_motion(100, 5);
  pump();
  EXPECT_TRUE(pointer_shown());
  EXPECT_EQ(g_host_pointer.x, 7);  // the game did not see it

  push_motion(100, 300);
  pump();
  EXPECT_FALSE(pointer_shown());
  EXPECT_EQ(g_host_pointer.x, 100);
  EXPECT_EQ(g_host_pointer.y, 300);

  push_click(6, 5);  // the first title
  pump();
  EXPECT_TRUE(menu_strip_menu_open());
  // The click opened the menu, so the game must not see a button held down.
  EXPECT_EQ(rt_mouse_buttons(), 0u);
  push_motion(20, 40);  // in its drop-down
  pump();
  EXPECT_TRUE(pointer_shown());
  EXPECT_EQ(g_host_pointer.y, 300);

  // The pointer opened the submenu of its row: Escape closes that, then the
  // menu, and the pointer is over the picture.
  tap(SDL_SCANCODE_ESCAPE);
  // The first Escape closes the submenu and the second the menu; with one alone the menu would
  // still be open.
  tap(SDL_SCANCODE_ESCAPE);
  pump();
  EXPECT_FALSE(menu_strip_menu_open());
  EXPECT_FALSE(pointer_shown());

  push_click(6, 5);
  // Both clicks are handled in one pump: the first opens the menu that the second closes.
  push_click(600, 400);  // beside the menus: closes them, and the game sees nothing
  pump();
  EXPECT_FALSE(menu_strip_menu_open());
  EXPECT_EQ(rt_mouse_buttons(), 0u);
  EXPECT_EQ(g_host_pointer.x, 100);
}

TEST_F(StripPump, TheMenusCloseWhenTheWindowLosesTheFocus) {
  tap(SDL_SCANCODE_F10);
  pump();
  ASSERT_TRUE(menu_strip_menu_open());
  SDL_Event event{};
  event.window.type = SDL_WINDOWEVENT;
  event.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  SDL_PushEvent(&event);
  pump();
  EXPECT_FALSE(menu_strip_menu_open());
}

// The first change, at 10000, shows the strip at once. The change at 10005 has to wait: at 10014
// only 14 ms have passed, and at 10015 it is shown. Nothing is shown at 10040, because no change
// is waiting, so Escape at 10041 is shown without delay.
TEST_F(StripPump, TheStripIsShownAgainFromThePumpAfterAChangeAtMostEvery15Milliseconds) {
  struct Step {
    std::uint64_t at;
    SDL_Scancode key;  // SDL_SCANCODE_UNKNOWN: none
    int shown;         // times shown again so far
  };
  constexpr SDL_Scancode kNone = SDL_SCANCODE_UNKNOWN;
  const Step steps[] = {{10000, SDL_SCANCODE_F10, 1}, {10005, SDL_SCANCODE_DOWN, 1},
                        {10014, kNone, 1},            {10015, kNone, 2},
                        {10040, kNone, 2},            {10041, SDL_SCANCODE_ESCAPE, 3}};
  for (const Step& s : steps) {
    if (s.key != kNone) tap(s.key);
    pump_at(s.at);
    EXPECT_EQ(std::count(g_window_calls.begin(), g_window_calls.end(), "show again"), s.shown)
        << s.at;
  }
}

// Relative mode needs the focus, a window that is not hidden, no open menu and a read of the
// motion counters less than 400 ms ago. The pump asks for a switch only when the mode differs from
// that, so cases that already agree expect an empty list.
TEST_F(StripPump, RelativeMouseFollowsFocusHiddenTheGamesMotionReadsAndTheMenu) {
  struct Case {
    const char* name;
    int focus;
    bool hidden;
    std::optional<std::uint64_t> read_ago;  // none: the game never read the motion counters
    bool menu_open;
    bool relative_before;
    std::vector<bool> switches;
  };
  const Case cases[] = {
      {"read 1 ms ago", 1, false, 1, false, false, {true}},
      {"read 399 ms ago", 1, false, 399, false, false, {true}},
      {"already relative", 1, false, 1, false, true, {}},
      {"read 400 ms ago", 1, false, 400, false, true, {false}},
      {"read 400 ms ago, absolute", 1, false, 400, false, false, {}},
      {"never read", 1, false, std::nullopt, false, true, {false}},
      {"no focus", 0, false, 1, false, true, {false}},
      {"no focus, absolute", 0, false, 1, false, false, {}},
      {"hidden", 1, true, 1, false, false, {}},
      {"hidden, relative", 1, true, 1, false, true, {false}},
      {"menu open", 1, false, 1, true, true, {false}},
      {"menu open, absolute", 1, false, 1, true, false, {}},
  };
  for (const Case& c : cases) {
    rt_attach_menu_bar(false);
    rt_attach_menu_bar(true);
    // Forgets the last read of the counters, which the "never read" case depends on.
    reset_mouse_driver();
    if (c.hidden) {
      set_env("MX_HIDDEN", "1");
    } else {
      unset_env("MX_HIDDEN");
    }
    // Moves the time far past the reads of the case before.
    now_ += 10000;
    if (c.read_ago) {
      // The read is stamped with the fake clock, so the clock is set back by the wanted age first.
      clock_.milliseconds_ = now_ - *c.read_ago;
      read_mickeys();  // which pumps, too
    }
    // Set after the read, because the pump inside it may switch the mode. Only switches from the
    // last pump are then compared.
    g_mouse_mode = FakeMouseMode{c.focus, c.relative_before, {}};
    // The key is still queued here, so a single pump has to open the menu and leave relative mode.
    if (c.menu_open) tap(SDL_SCANCODE_F10);
    pump_at(now_);
    EXPECT_EQ(g_mouse_mode.switches, c.switches) << c.name;
  }
}
