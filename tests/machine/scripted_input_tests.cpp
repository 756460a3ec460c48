#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "runtime/machine/cpu_state.h"
#include "runtime/machine/host_pointer.h"
#include "runtime/machine/interrupts.h"
#include "runtime/machine/mouse_driver.h"
#include "runtime/machine/program.h"
#include "runtime/machine/scripted_input.h"
#include "runtime/machine/video_mode.h"
#include "tests/machine/input_test.h"

namespace {

using ScriptedInput = InputTest;
using Keys = std::vector<std::uint16_t>;
using ScanCodes = std::vector<std::string>;

struct PointerState {
  int x, y;
  std::uint32_t buttons;
  bool operator==(const PointerState&) const = default;
};

PointerState pointer() { return {g_host_pointer.x, g_host_pointer.y, g_host_pointer.buttons}; }

// int 33h function 05h or 06h for the left button: presses or releases
// since the last such call.
std::uint32_t left_button_count(std::uint16_t function) {
  g_cpu.eax = function;
  g_cpu.ebx = 0;
  rt_int33_mouse();
  return g_cpu.ebx & 0xFFFF;
}

}  // namespace

TEST_F(ScriptedInput, AKeyIsPressedAtItsTimeAndReleasedAfterItsHoldTime) {
  set_env("MX_KEYS", "3000:1c:100");
  pump_at(2999);
  EXPECT_EQ(delivered_scan_codes(), ScanCodes{});
  EXPECT_EQ(g_poll_flag.load(), 0u);

  pump_at(3000);
  EXPECT_EQ(delivered_scan_codes(), ScanCodes{"kbd 1c"});
  EXPECT_EQ(queued_keys(), Keys{0x1C00});
  EXPECT_EQ(g_poll_flag.exchange(0), 1u);
  EXPECT_EQ(log_count("test: key 1c\n"), 1u);

  pump_at(3099);
  EXPECT_EQ(delivered_scan_codes(), ScanCodes{});
  pump_at(3100);
  EXPECT_EQ(delivered_scan_codes(), ScanCodes{"kbd 9c"});
  EXPECT_EQ(g_poll_flag.load(), 1u);
  pump_at(9000);
  EXPECT_EQ(delivered_scan_codes(), ScanCodes{});
  EXPECT_EQ(queued_keys(), Keys{});
}

TEST_F(ScriptedInput, OverdueKeysPlayOneStepAPump) {
  set_env("MX_KEYS", "10:1e:0;12:30:5");
  std::vector<std::string> seen;
  for (std::uint64_t ms = 20; ms < 25; ++ms) {
    pump_at(ms);
    for (const std::string& code : delivered_scan_codes()) seen.push_back(code);
  }
  EXPECT_EQ(seen, (ScanCodes{"kbd 1e", "kbd 9e", "kbd 30", "kbd b0"}));
  EXPECT_EQ(queued_keys(), (Keys{0x1E00, 0x3000}));
}

TEST_F(ScriptedInput, ClicksPressTheLeftButtonAtTheirPointAndReleaseIt300MillisecondsLater) {
  set_env("MX_CLICK", "100,50,2000;200,60,4000");
  struct Step {
    std::uint64_t ms;
    PointerState after;
  };
  for (const Step& s : {Step{1999, {0, 0, 0}}, Step{2000, {100, 50, 1}}, Step{2299, {100, 50, 1}},
                        Step{2300, {100, 50, 0}}, Step{3999, {100, 50, 0}},
                        Step{4000, {200, 60, 1}}, Step{4300, {200, 60, 0}},
                        Step{9000, {200, 60, 0}}}) {
    pump_at(s.ms);
    EXPECT_EQ(pointer(), s.after) << s.ms;
  }
  EXPECT_EQ(left_button_count(0x0005), 2u);
  EXPECT_EQ(left_button_count(0x0006), 2u);
  EXPECT_EQ(log_count("test: click 100,50\n"), 1u);
  EXPECT_EQ(log_count("test: click 200,60\n"), 1u);
}

TEST_F(ScriptedInput, AClickMayHoldTheRightButtonOrBothButtons) {
  set_env("MX_CLICK", "100,50,1000,both;200,60,2000,right;300,70,3000,left;1,1,4000,middle;5,5,5000");
  struct Step {
    std::uint64_t ms;
    PointerState after;
  };
  for (const Step& s : {Step{1000, {100, 50, 3}}, Step{1300, {100, 50, 0}}, Step{2000, {200, 60, 2}},
                        Step{2300, {200, 60, 0}}, Step{3000, {300, 70, 1}},
                        Step{3300, {300, 70, 0}}, Step{9000, {300, 70, 0}}}) {
    pump_at(s.ms);
    EXPECT_EQ(pointer(), s.after) << s.ms;
  }
  EXPECT_EQ(left_button_count(0x0005), 2u);
  EXPECT_EQ(log_count("test: click 100,50 both\n"), 1u);
  EXPECT_EQ(log_count("test: click 200,60 right\n"), 1u);
  EXPECT_EQ(log_count("test: click 300,70\n"), 1u);
  EXPECT_EQ(log_count("test: click 1,1"), 0u);  // no such button: the script stops there
}

// A game that repeats a held button's command takes a short click once: the
// hold is the click's own when it names one.
TEST_F(ScriptedInput, AClickMayNameHowLongItHoldsItsButtons) {
  set_env("MX_CLICK", "100,50,1000,left,80;200,60,2000,right,500;300,70,3000;1,1,4000,left,0;5,5,5000");
  struct Step {
    std::uint64_t ms;
    PointerState after;
  };
  for (const Step& s : {Step{1000, {100, 50, 1}}, Step{1079, {100, 50, 1}}, Step{1080, {100, 50, 0}},
                        Step{2000, {200, 60, 2}}, Step{2499, {200, 60, 2}}, Step{2500, {200, 60, 0}},
                        Step{3000, {300, 70, 1}}, Step{3299, {300, 70, 1}}, Step{3300, {300, 70, 0}},
                        Step{9000, {300, 70, 0}}}) {
    pump_at(s.ms);
    EXPECT_EQ(pointer(), s.after) << s.ms;
  }
  EXPECT_EQ(log_count("test: click 1,1"), 0u);  // no hold: the script stops there
}

// The pointer follows the motion, inside the frame, so a motion while a
// click holds its button drags.
TEST_F(ScriptedInput, AMotionWithinAClickDragsThePointer) {
  set_env("MX_CLICK", "100,50,1000");
  set_env("MX_MOUSE", "1100:30:-20;1200:-500:0;1250:900:900");
  g_video.width = 640;
  g_video.height = 480;
  pump_at(1000);
  pump_at(1100);
  EXPECT_EQ(pointer(), (PointerState{130, 30, 1}));
  pump_at(1200);
  EXPECT_EQ(pointer(), (PointerState{0, 30, 1}));
  pump_at(1250);
  EXPECT_EQ(pointer(), (PointerState{639, 479, 1}));
  pump_at(1300);
  EXPECT_EQ(pointer(), (PointerState{639, 479, 0}));
}

TEST_F(ScriptedInput, MotionGoesToTheDriverAtItsTime) {
  set_env("MX_MOUSE", "5:8:-4;7:40:0");
  pump_at(4);
  EXPECT_EQ(read_mickeys(), std::make_pair(std::int16_t{0}, std::int16_t{0}));
  pump_at(5);
  EXPECT_EQ(read_mickeys(), std::make_pair(std::int16_t{2}, std::int16_t{-1}));
  pump_at(8);
  EXPECT_EQ(read_mickeys(), std::make_pair(std::int16_t{10}, std::int16_t{0}));
  EXPECT_EQ(log_count("test: mouse 8,-4\n"), 1u);
  EXPECT_EQ(log_count("test: mouse 40,0\n"), 1u);
}

TEST_F(ScriptedInput, AnEntryThatDoesNotReadStopsItsScriptThere) {
  set_env("MX_CLICK", "100,50;1,1,1");
  set_env("MX_KEYS", "5:zz:1;6:1e:1");
  set_env("MX_MOUSE", ";6:8:8");
  for (std::uint64_t ms = 1; ms < 2000; ms += 100) pump_at(ms);
  EXPECT_EQ(pointer(), (PointerState{0, 0, 0}));
  EXPECT_EQ(delivered_scan_codes(), ScanCodes{});
  EXPECT_EQ(log_count("test:"), 3u);  // each once, at the first pump:
  EXPECT_EQ(log_count("test: MX_CLICK stops at its entry 1, which does not read: 100,50\n"), 1u);
  EXPECT_EQ(log_count("test: MX_KEYS stops at its entry 1, which does not read: 5:zz:1\n"), 1u);
  EXPECT_EQ(log_count("test: MX_MOUSE stops at its entry 1, which does not read: \n"), 1u);
}

TEST_F(ScriptedInput, ScriptsAreReadAtTheFirstPumpAndAgainAfterAMachineReset) {
  pump_at(1);
  set_env("MX_KEYS", "0:39:0");
  pump_at(2);
  EXPECT_EQ(delivered_scan_codes(), ScanCodes{});

  rt_reset_machine();
  hook_scan_code_handler(kKeyboardVector, "kbd");
  pump_at(3);
  EXPECT_EQ(delivered_scan_codes(), ScanCodes{"kbd 39"});
}

TEST_F(ScriptedInput, OnlyTheFirst4096CharactersOfAScriptCount) {
  // Leading blanks read as nothing, so the entry reads whole or not at all.
  for (const char* variable : {"MX_MOUSE", "MX_CLICK"}) {
    const bool click = variable[3] == 'C';
    const std::string entry = click ? "1,1,1" : "1:4:0";
    const char* logged = click ? "test: click 1,1\n" : "test: mouse 4,0\n";
    rt_reset_machine();
    set_env(variable, (std::string(4096 - entry.size(), ' ') + entry).c_str());
    pump_at(10);
    EXPECT_EQ(log_count(logged), 1u) << variable;

    rt_reset_machine();
    set_env(variable, (std::string(4097 - entry.size(), ' ') + entry).c_str());
    pump_at(20);
    EXPECT_EQ(log_count(logged), 1u) << variable;
    unset_env(variable);
  }
}

// Times after moments of the game's flow: each counts from the first pump
// that sees its moment, and a step waits for its moment however late it is.
TEST_F(ScriptedInput, TimesAfterAMomentCountFromThePumpThatSeesIt) {
  const ScopedGameFunction frame(GameFn::movie_output_frame, [](GameFn) {});
  set_env("MX_CLICK", "10,20,movie_output_frame:2+100;30,40,movie_output_frame+0");
  set_env("MX_KEYS", "movie_output_frame:2+50:1c:10");
  set_env("MX_MOUSE", "movie_output_frame:1+0:8:0");
  pump_at(1);
  enter_game_function(GameFn::movie_output_frame);
  pump_at(5000);
  EXPECT_EQ(read_mickeys(), std::make_pair(std::int16_t{2}, std::int16_t{0}));
  EXPECT_EQ(pointer(), (PointerState{8, 0, 0}));  // the click's moment not come
  pump_at(8000);
  EXPECT_EQ(delivered_scan_codes(), ScanCodes{});

  enter_game_function(GameFn::movie_output_frame);
  pump_at(9000);
  EXPECT_EQ(pointer(), (PointerState{8, 0, 0}));
  pump_at(9050);
  EXPECT_EQ(delivered_scan_codes(), ScanCodes{"kbd 1c"});
  pump_at(9099);
  EXPECT_EQ(pointer(), (PointerState{8, 0, 0}));
  pump_at(9100);
  EXPECT_EQ(pointer(), (PointerState{10, 20, 1}));
  pump_at(9400);
  EXPECT_EQ(pointer(), (PointerState{10, 20, 0}));
  // The first entry had come long before: the second click plays at once.
  pump_at(9401);
  EXPECT_EQ(pointer(), (PointerState{30, 40, 1}));
}

TEST_F(ScriptedInput, TheNextStepIsDueAtItsTimeOnceItsMomentHasCome) {
  const ScopedGameFunction frame(GameFn::movie_output_frame, [](GameFn) {});
  set_env("MX_CLICK", "10,20,movie_output_frame:1+100");
  set_env("MX_KEYS", "3000:1c:100");
  pump_at(1);
  EXPECT_EQ(next_scripted_input_ms(), std::optional<std::uint64_t>{3000});  // no moment yet
  enter_game_function(GameFn::movie_output_frame);
  pump_at(50);
  EXPECT_EQ(next_scripted_input_ms(), std::optional<std::uint64_t>{150});
  pump_at(150);
  EXPECT_EQ(next_scripted_input_ms(), std::optional<std::uint64_t>{450});  // the release
  pump_at(450);
  pump_at(3000);
  EXPECT_EQ(next_scripted_input_ms(), std::optional<std::uint64_t>{3100});
  pump_at(3100);
  EXPECT_EQ(next_scripted_input_ms(), std::nullopt);
}

// The log tells, once each time a script moves on, which entry it waits for,
// so that a session that stalls shows which step it stalled on.
TEST_F(ScriptedInput, EachScriptLogsTheEntryItWaitsFor) {
  const ScopedGameFunction frame(GameFn::movie_output_frame, [](GameFn) {});
  set_env("MX_CLICK", "10,20,movie_output_frame:1+100;30,40,500");
  set_env("MX_KEYS", "100:1c:10");
  for (std::uint64_t ms = 1; ms < 1000; ++ms) pump_at(ms);
  EXPECT_EQ(log_count("test: MX_CLICK waits for its entry 1: 10,20,movie_output_frame:1+100\n"),
            1u);
  EXPECT_EQ(log_count("test: MX_KEYS waits for its entry 1: 100:1c:10\n"), 1u);
  EXPECT_EQ(log_count("test: MX_KEYS played out\n"), 1u);
  EXPECT_EQ(log_count("test: MX_CLICK waits for its entry 2"), 0u);

  enter_game_function(GameFn::movie_output_frame);
  for (std::uint64_t ms = 1000; ms < 3000; ++ms) pump_at(ms);
  EXPECT_EQ(log_count("test: MX_CLICK waits for its entry 2: 30,40,500\n"), 1u);
  EXPECT_EQ(log_count("test: MX_CLICK played out\n"), 1u);
  EXPECT_EQ(log_count("test: MX_MOUSE"), 0u);  // no such script
}

// A click may be let go of at a moment counted from its press, the game's
// handling of it, rather than after a hold; a late play that finds a motion
// and the release both due plays them in the order of their times, so that
// the button is let go of where the motion took the pointer, as a drag's
// drop needs.
TEST_F(ScriptedInput, AClickMayBeLetGoOfAtAMomentAfterItsPress) {
  const ScopedGameFunction frame(GameFn::movie_output_frame, [](GameFn) {});
  set_env("MX_CLICK", "100,50,movie_output_frame:1+0,left,movie_output_frame:1+200;1,1,1,left,+5");
  set_env("MX_MOUSE", "movie_output_frame:2+100:30:0");
  g_video.width = 640;
  g_video.height = 480;
  pump_at(1);
  enter_game_function(GameFn::movie_output_frame);
  pump_at(2);
  pump_at(5000);
  EXPECT_EQ(pointer(), (PointerState{100, 50, 1}));  // the entry before the press not counted
  enter_game_function(GameFn::movie_output_frame);
  pump_at(5001);
  pump_at(8000);  // the motion due at 5101, the release at 5201
  EXPECT_EQ(pointer(), (PointerState{130, 50, 0}));
  EXPECT_EQ(g_mouse_driver.release_points[0].y, g_mouse_driver.press_points[0].y);
  EXPECT_GT(g_mouse_driver.release_points[0].x, g_mouse_driver.press_points[0].x);
  // A release time that names no moment is no hold: the script stops there.
  EXPECT_EQ(log_count("test: MX_CLICK stops at its entry 2"), 1u);
}

// Each click let go of at a moment waits for that moment after its own
// press: the moment that let go of the click before it is not its own.
TEST_F(ScriptedInput, EachClickLetGoOfAtAMomentWaitsForItsOwn) {
  const ScopedGameFunction frame(GameFn::movie_output_frame, [](GameFn) {});
  set_env("MX_CLICK",
          "100,50,movie_output_frame:1+0,left,movie_output_frame:1+200;"
          "200,60,movie_output_frame:2+0,left,movie_output_frame:1+200");
  pump_at(1);
  enter_game_function(GameFn::movie_output_frame);
  pump_at(2);
  EXPECT_EQ(pointer(), (PointerState{100, 50, 1}));
  enter_game_function(GameFn::movie_output_frame);
  pump_at(3);
  pump_at(203);
  EXPECT_EQ(pointer(), (PointerState{100, 50, 0}));
  pump_at(204);
  EXPECT_EQ(pointer(), (PointerState{200, 60, 1}));
  pump_at(5000);
  EXPECT_EQ(pointer(), (PointerState{200, 60, 1})) << "let go of before its moment";
  enter_game_function(GameFn::movie_output_frame);
  pump_at(5001);
  pump_at(5200);
  EXPECT_EQ(pointer(), (PointerState{200, 60, 1}));
  pump_at(5201);
  EXPECT_EQ(pointer(), (PointerState{200, 60, 0}));
}

// A press at '>' counts its moment's entries from the release of the click
// before, however many came before it: the first click's from the first
// play. Such a press needs a moment.
TEST_F(ScriptedInput, APressMayCountItsMomentFromTheClickBefore) {
  const ScopedGameFunction frame(GameFn::movie_output_frame, [](GameFn) {});
  set_env("MX_CLICK",
          "10,20,>movie_output_frame:1+0,left,50;"
          "30,40,>movie_output_frame:2+100,left,50;"
          "50,60,>100");
  pump_at(1);
  EXPECT_EQ(g_host_pointer.buttons, 0u);
  enter_game_function(GameFn::movie_output_frame);
  pump_at(2);
  EXPECT_EQ(pointer(), (PointerState{10, 20, 1}));
  for (int entry = 0; entry < 3; ++entry) enter_game_function(GameFn::movie_output_frame);
  pump_at(52);  // released: the entries while the button was held count for nothing
  EXPECT_EQ(pointer(), (PointerState{10, 20, 0}));
  enter_game_function(GameFn::movie_output_frame);
  pump_at(53);
  pump_at(5000);
  EXPECT_EQ(pointer(), (PointerState{10, 20, 0})) << "pressed at the first entry after the release";
  enter_game_function(GameFn::movie_output_frame);
  pump_at(5001);
  pump_at(5100);
  EXPECT_EQ(pointer(), (PointerState{10, 20, 0}));
  pump_at(5101);
  EXPECT_EQ(pointer(), (PointerState{30, 40, 1}));
  pump_at(5151);
  EXPECT_EQ(log_count("test: MX_CLICK stops at its entry 3"), 1u);
}

TEST_F(ScriptedInput, AMomentOfNoRegistryEntryIsAFatalError) {
  set_env("MX_CLICK", "10,20,no_such_entry:2+100");
  EXPECT_EXIT(pump_at(1), ::testing::ExitedWithCode(1),
              "no registry entry is named 'no_such_entry'");
}

namespace {

// The random input's steps in the log (its lines but the seed's), each
// without the host milliseconds since the step before that it ends with;
// `ms_a_play`, when given, gets each step's milliseconds over its plays.
std::vector<std::string> random_steps_logged(const std::string& log,
                                             std::set<double>* ms_a_play = nullptr) {
  std::vector<std::string> lines;
  for (std::size_t start = 0, end; (end = log.find('\n', start)) != std::string::npos;
       start = end + 1) {
    const std::string line = log.substr(start, end - start);
    if (!line.starts_with("test: random ") || line.starts_with("test: random input from"))
      continue;
    const std::size_t ms_at = line.rfind(", ");
    lines.push_back(line.substr(0, ms_at));
    int plays = 0, ms = 0;
    if (ms_a_play != nullptr &&
        std::sscanf(line.c_str() + line.rfind(" after "), " after %d plays, %d ms", &plays, &ms) ==
            2)
      ms_a_play->insert(static_cast<double>(ms) / plays);
  }
  return lines;
}

}  // namespace

// Random input waits for the scripts to play out, then plays a step some
// plays after the one before, however far apart the plays lie in host time.
TEST_F(ScriptedInput, RandomInputPlaysAfterTheScriptsByPlaysNotByTime) {
  set_env("MX_KEYS", "1000:1e:10");
  set_env("MX_RANDOM", "99;100,50");
  g_video.width = 640;
  g_video.height = 480;
  // Plays `ms_apart` host milliseconds apart until the key is let go, and
  // 3000 more: the random steps logged before the key's release and after.
  const auto play = [this](std::uint64_t ms_apart) {
    const std::size_t start = log_text().size();
    std::uint64_t ms = 1;
    for (bool released = false; !released; ms += ms_apart) {
      pump_at(ms);
      for (const std::string& code : delivered_scan_codes()) released |= code == "kbd 9e";
    }
    const std::size_t after_scripts = log_text().size();
    for (int plays = 0; plays < 3000; ++plays, ms += ms_apart) pump_at(ms);
    const std::string log = log_text();
    // Each step gives the host milliseconds of its plays.
    std::set<double> ms_a_play;
    std::vector<std::string> steps = random_steps_logged(log.substr(after_scripts), &ms_a_play);
    EXPECT_EQ(ms_a_play, std::set<double>{static_cast<double>(ms_apart)});
    return std::make_pair(random_steps_logged(log.substr(start, after_scripts - start)), steps);
  };
  const auto [before, steps] = play(1);
  EXPECT_EQ(log_count("test: random input from seed 99, 1 spots, each step at most 30 plays "
                      "after the one before\n"),
            1u);
  EXPECT_EQ(before, std::vector<std::string>{});
  EXPECT_GT(steps.size(), 100u);
  EXPECT_GT(log_count("test: random press 10"), 0u);  // near the spot
  EXPECT_GT(log_count("test: random mouse"), 0u);
  EXPECT_GT(log_count("test: random key"), 0u);

  // The same steps again after a reset, from plays seven host milliseconds
  // apart: a loaded machine's slower passes take the same input.
  rt_reset_machine();
  hook_scan_code_handler(kKeyboardVector, "kbd");
  EXPECT_EQ(play(7).second, steps);
}

// Random input waits while any script has a step left: a click whose button
// is still held, a key still down, a motion to come, or a step whose moment
// has not come; it starts once the last of them has played.
TEST_F(ScriptedInput, RandomInputWaitsForEveryScriptToPlayOut) {
  struct Case {
    const char* variable;
    const char* script;
    std::optional<std::uint64_t> last_step_ms;  // none: its moment never comes
  };
  const Case cases[] = {
      {"MX_CLICK", "100,50,500", 800},
      {"MX_CLICK", "100,50,500,right,1500", 2000},
      {"MX_KEYS", "500:1e:700", 1200},
      {"MX_MOUSE", "1200:5:5", 1200},
      {"MX_CLICK", "100,50,movie_output_frame+0", std::nullopt},
  };
  g_video.width = 640;
  g_video.height = 480;
  for (const Case& c : cases) {
    rt_reset_machine();
    set_env(c.variable, c.script);
    set_env("MX_RANDOM", "31;100,50");
    const std::size_t start = log_text().size();
    const std::uint64_t last_ms = c.last_step_ms.value_or(5000);
    std::uint64_t ms = 1;
    for (; ms < last_ms; ++ms) pump_at(ms);
    EXPECT_EQ(random_steps_logged(log_text().substr(start)), std::vector<std::string>{})
        << c.script;
    for (const std::uint64_t end = ms + 2000; ms < end; ++ms) pump_at(ms);
    EXPECT_EQ(random_steps_logged(log_text().substr(start)).empty(), !c.last_step_ms)
        << c.script;
    unset_env(c.variable);
  }
}

// Random play lets go of what it holds: the game's keyboard handler reads
// each random key's break code before another key's make code, and each
// press of the buttons is let go of before the next, so that no key or
// button stays down for the rest of a run.
TEST_F(ScriptedInput, RandomInputLetsGoOfEveryKeyAndButton) {
  set_env("MX_RANDOM", "5");
  g_video.width = 640;
  g_video.height = 480;
  std::optional<unsigned> held_key;
  int keys = 0, presses = 0;
  std::uint32_t buttons = 0;
  const auto pump = [&](std::uint64_t ms) {
    pump_at(ms);
    for (const std::string& code : delivered_scan_codes()) {
      const unsigned scan_code = std::stoul(code.substr(code.find(' ') + 1), nullptr, 16);
      if (scan_code < 0x80) {
        EXPECT_FALSE(held_key) << code << " while " << std::hex << *held_key << " is down";
        held_key = scan_code;
        ++keys;
      } else {
        EXPECT_EQ(held_key, std::optional<unsigned>{scan_code - 0x80}) << code;
        held_key.reset();
      }
    }
    if (buttons == 0 && g_host_pointer.buttons != 0) ++presses;
    buttons = g_host_pointer.buttons;
  };
  std::uint64_t ms = 1;
  for (; ms < 20000; ++ms) pump(ms);
  // The last key or press let go of within its hold, or a drag's motions.
  for (const std::uint64_t end = ms + 100;
       ms < end && (held_key || g_host_pointer.buttons != 0); ++ms)
    pump(ms);
  EXPECT_EQ(held_key, std::nullopt);
  EXPECT_EQ(g_host_pointer.buttons, 0u);
  EXPECT_GT(keys, 50);
  EXPECT_GT(presses, 100);
}

// A random key gives the BIOS its character too, as a typed key does.
TEST_F(ScriptedInput, RandomKeysGiveTheirCharacters) {
  set_env("MX_RANDOM", "5");
  std::set<std::uint16_t> keys;
  for (std::uint64_t ms = 1; ms < 20000; ++ms) {
    pump_at(ms);
    for (const std::uint16_t key : queued_keys()) keys.insert(key);
  }
  for (const std::uint16_t key : {0x011B, 0x1C0D, 0x1E61, 0x0231, 0x3B00, 0x4800})
    EXPECT_TRUE(keys.count(key)) << std::hex << key;
}

TEST_F(ScriptedInput, ARandomInputNotInItsFormIsAFatalError) {
  set_env("MX_RANDOM", "7;100");
  EXPECT_EXIT(pump_at(1), ::testing::ExitedWithCode(1), "MX_RANDOM is not <seed>");
}
