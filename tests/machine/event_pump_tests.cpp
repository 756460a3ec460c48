/*
 * Pushes SDL events into the queue, runs the pump at chosen clock times and checks what reaches
 * the guest and the host: scan codes, BIOS key words, the poll flag, the host pointer, mouse
 * buttons and mickeys, and host state such as fullscreen and the kept picture. The pump takes
 * events once per millisecond, so a test that pumps again must first move the time on. Much of
 * this state is global; tests that change the presenter or the menu actions put them back. The
 * last tests cover the time at which the game last read the mouse motion.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "runtime/host/event_pump.h"
#include "runtime/host/host_options.h"
#include "runtime/host/menu_bar.h"
#include "runtime/host/menu_commands.h"
#include "runtime/host/presenter_state.h"
#include "runtime/host/shown_picture.h"
#include "runtime/host/video_state.h"
#include "runtime/machine/cpu_state.h"
#include "runtime/machine/host_pointer.h"
#include "runtime/machine/mouse_driver.h"
#include "runtime/machine/poll.h"
#include "tests/machine/input_test.h"

namespace {

using EventPump = InputTest;
using Keys = std::vector<std::uint16_t>;
using ScanCodes = std::vector<std::string>;

// Filled by a free function that has no other place to keep its result, so a test must clear it
// before use.
std::vector<bool> g_fullscreen_requests;
void record_fullscreen_request(bool on) { g_fullscreen_requests.push_back(on); }

// A window with the real event pump whose picture never changes, and whose
// sleeps the test counts (they end at once).
unsigned g_sleeps = 0;
// These stand in for host work and presenting; the empty optional says that no present is due, so
// no present deadline shortens a wait.
void no_host_work() {}
void no_present(bool) {}
std::optional<std::uint64_t> no_present_due() { return std::nullopt; }
void count_sleep(std::uint32_t) { ++g_sleeps; }
constexpr PollHostServices kPumpingServices{&rt_pump_events, &no_host_work, &no_present,
                                            &no_present_due, &count_sleep};

}  // namespace

// A key word holds the scan code in its high byte and the character in its low byte: A is 1E and a
// shifted A is 41, giving 0x1E41. The release sends 1E with bit 7 set, 9E, and adds no second word
// to the queue.
TEST_F(EventPump, AShiftedLetterGivesItsMakeCodeAndShiftedKeyAndItsReleaseOnlyABreakCode) {
  push_key(SDL_KEYDOWN, SDL_SCANCODE_A, KMOD_LSHIFT);
  push_key(SDL_KEYUP, SDL_SCANCODE_A, KMOD_LSHIFT);
  pump_at(1000);
  EXPECT_EQ(delivered_scan_codes(), (ScanCodes{"kbd 1e", "kbd 9e"}));
  EXPECT_EQ(queued_keys(), Keys{0x1E41});
  EXPECT_EQ(g_poll_flag.load(), 1u);
}

// The expected words follow from the modifiers: Shift with 2 gives @, so 03 and 40 make 0x0340,
// while Caps Lock leaves the apostrophe at 27 because it shifts letters only. Keys without a
// character have a low byte of 0. Left and right Ctrl give the same code, as do the two Enter
// keys. A left-out key must leave no trace: no scan code, no word and no poll flag.
TEST_F(EventPump, KeysGiveTheirSetOneCodeAndBiosKeyCode) {
  struct Case {
    SDL_Scancode key;
    std::uint16_t modifiers;
    const char* scan_code;  // as the handler reads it, or null for a key left out
    std::uint16_t bios_key;
  };
  const Case cases[] = {
      {SDL_SCANCODE_UP, 0, "kbd 48", 0x4800},  // no E0 prefix
      {SDL_SCANCODE_LCTRL, KMOD_LCTRL, "kbd 1d", 0x1D00},
      {SDL_SCANCODE_RCTRL, KMOD_RCTRL, "kbd 1d", 0x1D00},
      {SDL_SCANCODE_RALT, KMOD_RALT, "kbd 38", 0x3800},
      {SDL_SCANCODE_RETURN, 0, "kbd 1c", 0x1C0D},
      {SDL_SCANCODE_KP_ENTER, 0, "kbd 1c", 0x1C0D},
      {SDL_SCANCODE_A, 0, "kbd 1e", 0x1E61},
      {SDL_SCANCODE_2, KMOD_RSHIFT, "kbd 03", 0x0340},
      {SDL_SCANCODE_APOSTROPHE, KMOD_CAPS, "kbd 28", 0x2827},
      {SDL_SCANCODE_KP_MULTIPLY, 0, "kbd 37", 0x372A},
      {SDL_SCANCODE_F12, 0, "kbd 58", 0x5800},
      {SDL_SCANCODE_KP_7, 0, nullptr, 0},
      {SDL_SCANCODE_NUMLOCKCLEAR, 0, nullptr, 0},
      {SDL_SCANCODE_PRINTSCREEN, 0, nullptr, 0},
      {SDL_SCANCODE_LGUI, 0, nullptr, 0},
  };
  std::uint64_t now = 1000;
  for (const Case& c : cases) {
    // Cleared for each row, or the 1 left by a mapped key such as F12 would hide whether the
    // left-out keypad 7 after it keeps the flag at 0.
    g_poll_flag.store(0);
    push_key(SDL_KEYDOWN, c.key, c.modifiers);
    // The time moves on before each pump, the first running at 1001, since a second pump within
    // one millisecond would leave the row's key waiting.
    pump_at(++now);
    const bool mapped = c.scan_code != nullptr;
    EXPECT_EQ(delivered_scan_codes(), mapped ? ScanCodes{c.scan_code} : ScanCodes{}) << c.key;
    EXPECT_EQ(queued_keys(), mapped ? Keys{c.bios_key} : Keys{}) << c.key;
    EXPECT_EQ(g_poll_flag.load(), mapped ? 1u : 0u) << c.key;
  }
}

// The last argument marks the second press as a repeat, and no release comes between the two. Each
// press must deliver the make code 39 and queue a space, 0x3920.
TEST_F(EventPump, AnAutoRepeatQueuesTheKeyAgain) {
  push_key(SDL_KEYDOWN, SDL_SCANCODE_SPACE);
  push_key(SDL_KEYDOWN, SDL_SCANCODE_SPACE, 0, 1);
  pump_at(1000);
  EXPECT_EQ(delivered_scan_codes(), (ScanCodes{"kbd 39", "kbd 39"}));
  EXPECT_EQ(queued_keys(), (Keys{0x3920, 0x3920}));
}

TEST_F(EventPump, EventsPushedAfterAPumpWaitForTheNextMillisecond) {
  // This pump finds nothing but uses up millisecond 1000, so the Q pushed next is not taken by the
  // second pump at 1000. At 1001 it arrives as 0x1071, scan code 10 with the character q, 71.
  pump_at(1000);
  push_key(SDL_KEYDOWN, SDL_SCANCODE_Q);
  pump_at(1000);
  EXPECT_EQ(queued_keys(), Keys{});
  pump_at(1001);
  EXPECT_EQ(queued_keys(), Keys{0x1071});
}

// A waiting poll sleeps until an event comes; the event stays for the pump,
// so no key or click is lost to the sleep.
TEST_F(EventPump, TheWaitForEventsLeavesTheEventThatEndedItForThePump) {
  push_key(SDL_KEYDOWN, SDL_SCANCODE_Q);
  // The click queued behind the key shows that the wait takes neither the event it ends on nor one
  // after it.
  push_mouse_button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT);
  rt_wait_for_events(1000);
  pump_at(1000);
  EXPECT_EQ(queued_keys(), Keys{0x1071});
  EXPECT_EQ(rt_mouse_buttons(), 1u);
}

// Events that the pump drained are news to a waiting loop: its next pass
// comes at once to handle them, not a timer period later.
TEST_F(EventPump, HostEventsKeepAWaitingLoopAwakeForItsNextPass) {
  clock_.counter_ = kFirstPoll;
  clock_.milliseconds_ = 1000;
  run_waiting_poll(kPumpingServices, nullptr);
  // The first pass only brings the loop to a known state, so its sleeps are dropped from the
  // count.
  g_sleeps = 0;
  clock_.milliseconds_ = 1001;
  run_waiting_poll(kPumpingServices, nullptr);
  EXPECT_EQ(g_sleeps, 1u);  // nothing came: a sleep

  push_key(SDL_KEYDOWN, SDL_SCANCODE_Q);
  clock_.milliseconds_ = 1002;
  run_waiting_poll(kPumpingServices, nullptr);
  // Still 1 from the idle pass at 1001: the pass that pumped the Q added no sleep of its own.
  EXPECT_EQ(g_sleeps, 1u);
  EXPECT_EQ(queued_keys(), Keys{0x1071});
}

// The window's content may be lost or its size changed: the next present
// draws the picture again though it did not change.
TEST_F(EventPump, WindowEventsHaveAStillPictureDrawnAgain) {
  std::uint64_t now = 1000;
  for (const SDL_WindowEventID window_event :
       {SDL_WINDOWEVENT_EXPOSED, SDL_WINDOWEVENT_SIZE_CHANGED, SDL_WINDOWEVENT_RESTORED}) {
    // Keeping the picture and asserting that it counts as shown makes sure that the false after
    // the pump comes from the window event, not from a presenter that was empty all along.
    g_presenter.shown.keep(PictureView{});
    ASSERT_TRUE(g_presenter.shown.shows(PictureView{}));
    SDL_Event event{};
    event.window.type = SDL_WINDOWEVENT;
    event.window.event = static_cast<Uint8>(window_event);
    SDL_PushEvent(&event);
    pump_at(++now);
    EXPECT_FALSE(g_presenter.shown.shows(PictureView{})) << int{window_event};
  }
  // The presenter is global, so the kept picture is dropped here and does not reach later tests.
  g_presenter = PresenterState{};
}

TEST_F(EventPump, AltEnterSwitchesFullscreenAndTheGameSeesNothingOfIt) {
  // Starting from 1, the first press must give 0 and the second 1 again, which proves a toggle and
  // not a fixed setting. The second press uses the right Alt with Shift held, so either Alt counts
  // and an extra modifier does no harm.
  g_host_options.fullscreen = 1;
  push_key(SDL_KEYDOWN, SDL_SCANCODE_RETURN, KMOD_LALT);
  pump_at(1000);
  EXPECT_EQ(g_host_options.fullscreen, 0);

  push_key(SDL_KEYDOWN, SDL_SCANCODE_RETURN, KMOD_RALT | KMOD_LSHIFT);
  pump_at(1001);
  EXPECT_EQ(g_host_options.fullscreen, 1);

  push_key(SDL_KEYDOWN, SDL_SCANCODE_RETURN, KMOD_LALT, 1);  // held: no flicker
  pump_at(1002);
  EXPECT_EQ(g_host_options.fullscreen, 1);

  // Checked once after all three presses, so the ignored repeat must be kept from the game just
  // like the two that switched.
  EXPECT_EQ(delivered_scan_codes(), ScanCodes{});
  EXPECT_EQ(queued_keys(), Keys{});
  EXPECT_EQ(g_poll_flag.load(), 0u);
}

TEST_F(EventPump, AMenuCommandGoesToTheMenuHandler) {
  MenuWindowActions& actions = menu_window_actions();
  // The actions are reached by reference and shared, so a copy is kept and put back once the pump
  // has run.
  const MenuWindowActions saved = actions;
  actions.set_fullscreen = &record_fullscreen_request;
  g_fullscreen_requests.clear();
  // With fullscreen off, the switch must ask for on, hence the single true expected below.
  g_host_options.fullscreen = 0;

  SDL_Event event{};
  event.user.type = menu_command_event_type();
  event.user.code = 1510;  // the fullscreen switch
  SDL_PushEvent(&event);
  pump_at(1000);
  actions = saved;

  EXPECT_EQ(g_fullscreen_requests, std::vector<bool>{true});
  EXPECT_EQ(queued_keys(), Keys{});
}

// The poll ends the guest program (the program runner's tests); the pump
// only takes the close, and the events after it still come.
TEST_F(EventPump, ClosingTheWindowIsLoggedAndTheEventsAfterItStillCome) {
  SDL_Event event{};
  event.type = SDL_QUIT;
  SDL_PushEvent(&event);
  push_key(SDL_KEYDOWN, SDL_SCANCODE_A, 0);
  pump_at(1000);
  EXPECT_EQ(log_count("window closed\n"), 1u);
  EXPECT_EQ(queued_keys(), Keys{0x1E61});
}

// The position is clamped to the frame: in 640 by 480, x 700 becomes 639, x -5 becomes 0 and y 500
// becomes 479. A frame of 0 by 0 gives no limits, so 700, 500 stays as it is. The relative motion
// is counted in full even where the cursor stops at an edge.
TEST_F(EventPump, MouseMotionMovesTheCursorInsideTheFrameAndCountsTheRelativeMotion) {
  struct Case {
    int frame_width, frame_height;
    int x, y;
    int cursor_x, cursor_y;
  };
  std::uint64_t now = 1000;
  for (const Case& c : {Case{640, 480, 700, 20, 639, 20}, Case{640, 480, -5, 500, 0, 479},
                        Case{320, 200, 100, 50, 100, 50}, Case{0, 0, 700, 500, 700, 500}}) {
    g_video.width = c.frame_width;
    g_video.height = c.frame_height;
    push_mouse_motion(c.x, c.y, 8, -4);
    pump_at(++now);
    EXPECT_EQ(g_host_pointer.x, c.cursor_x) << c.x << "," << c.y;
    EXPECT_EQ(g_host_pointer.y, c.cursor_y) << c.x << "," << c.y;
    // Four host pixels make a mickey at the default sensitivity.
    EXPECT_EQ(read_mickeys(), std::make_pair(std::int16_t{2}, std::int16_t{-1}));
  }
}

// Left is bit 0, right bit 1 and middle bit 2, so the presses add up to 1, 3 and 7, and releasing
// left leaves 6. The X1 button has no bit, and neither its press nor its release changes the
// value.
TEST_F(EventPump, MouseButtonsSetAndClearTheirBitsAndReachTheDriver) {
  struct Step {
    std::uint32_t type;
    std::uint8_t button;
    std::uint32_t buttons_after;
  };
  std::uint64_t now = 1000;
  for (const Step& s : {Step{SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 1},
                        Step{SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 3},
                        Step{SDL_MOUSEBUTTONDOWN, SDL_BUTTON_MIDDLE, 7},
                        Step{SDL_MOUSEBUTTONDOWN, SDL_BUTTON_X1, 7},
                        Step{SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 6},
                        Step{SDL_MOUSEBUTTONUP, SDL_BUTTON_X1, 6}}) {
    push_mouse_button(s.type, s.button);
    pump_at(++now);
    EXPECT_EQ(rt_mouse_buttons(), s.buttons_after) << int{s.button};
  }
  // int 33h function 05h: the left button's presses since the last such call.
  g_cpu.eax = 0x0005;
  // BX 0 selects the left button. The call returns the buttons now held in AX, 6, and the count in
  // BX, 1, as the steps pressed left once.
  g_cpu.ebx = 0;
  rt_int33_mouse();
  EXPECT_EQ(g_cpu.eax & 0xFFFF, 6u);
  EXPECT_EQ(g_cpu.ebx & 0xFFFF, 1u);
}

// The limit is exclusive: 5399 is 399 ms after a read at 5000 and counts, 5400 does not. A time
// before the read is not recent either. A read at time 0 is a real read, so 399 counts with it but
// not without one.
TEST(RelativeMouse, HoldsForLessThan400MillisecondsAfterTheGameReadTheMotion) {
  struct Case {
    std::uint64_t now;
    std::optional<std::uint64_t> last_read;  // none: the game never read it
    bool recent;
  };
  for (const Case& c : {Case{5000, 5000, true}, Case{5399, 5000, true}, Case{5400, 5000, false},
                        Case{4999, 5000, false}, Case{399, 0, true}, Case{0, {}, false},
                        Case{399, {}, false}}) {
    EXPECT_EQ(motion_read_is_recent(c.now, c.last_read), c.recent)
        << c.now << " " << c.last_read.value_or(~0ull);
  }
}

TEST_F(EventPump, TheMotionCountersCountAsNeverReadUntilTheGameReadsThem) {
  EXPECT_EQ(mouse_motion_read_time(), std::nullopt);
  // Reading at time 0 shows why the result is an optional: a plain 0 could not be told apart from
  // never having read.
  clock_.milliseconds_ = 0;
  read_mickeys();
  EXPECT_EQ(mouse_motion_read_time(), std::optional<std::uint64_t>{0});
}
