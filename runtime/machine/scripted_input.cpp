#include "runtime/machine/scripted_input.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "runtime/machine/game_moments.h"
#include "runtime/machine/host_pointer.h"
#include "runtime/machine/key_map.h"
#include "runtime/machine/keyboard_bios.h"
#include "runtime/machine/keyboard_interrupts.h"
#include "runtime/machine/log.h"
#include "runtime/machine/mouse_driver.h"
#include "runtime/machine/poll.h"
#include "runtime/machine/random_input.h"
#include "runtime/machine/video_mode.h"
#include "runtime/platform/environment.h"

namespace {

// Long enough for a session of steps after moments, whose names are long.
constexpr std::size_t kScriptLimit = 4096;
constexpr std::int64_t kDefaultClickHoldMs = 300;

// Host milliseconds from the start, or after a moment of the game's flow:
// its entries counted from the first play or, for a click's press written
// with a leading '>', from the release of the click before.
struct Time {
  std::optional<GameMoment> moment;
  std::int64_t ms = 0;
  bool from_step_before = false;
};

// The release falls `release.ms` after the press when it names no moment,
// else after the moment counted from the press.
struct Click {
  int x, y;
  Time time;
  std::uint32_t buttons;
  Time release;
};
struct Key {
  Time time;
  unsigned scan_code;
  int hold;
};
struct Motion {
  Time time;
  int dx, dy;
};

std::optional<Time> read_time(const std::string& text) {
  Time time;
  std::string ms_text = text;
  const std::size_t plus = text.rfind('+');
  if (plus != std::string::npos && plus > 0) {
    std::string fault;
    time.moment = parse_game_moment(text.substr(0, plus), fault);
    if (!time.moment) rt_fatal("scripted input: %s", fault.c_str());
    ms_text = text.substr(plus + 1);
  }
  int ms = 0;
  if (std::sscanf(ms_text.c_str(), "%d", &ms) != 1) return {};
  time.ms = ms;
  return time;
}

// The text before the last two of `separator`, and the two fields after them.
struct SplitEntry {
  std::string head, first, second;
};
std::optional<SplitEntry> split_last_two(const std::string& text, char separator) {
  const std::size_t last = text.rfind(separator);
  if (last == std::string::npos || last == 0) return {};
  const std::size_t before = text.rfind(separator, last - 1);
  if (before == std::string::npos) return {};
  return SplitEntry{text.substr(0, before), text.substr(before + 1, last - before - 1),
                    text.substr(last + 1)};
}

// The buttons a click may hold, by the names its entry gives them.
struct ButtonsName {
  const char* name;
  std::uint32_t buttons;
};
constexpr ButtonsName kButtonsNames[] = {
    {"left", kLeftButton}, {"right", kRightButton}, {"both", kLeftButton | kRightButton}};

std::optional<std::uint32_t> read_buttons(const std::string& name) {
  for (const ButtonsName& entry : kButtonsNames)
    if (name == entry.name) return entry.buttons;
  return {};
}

const char* buttons_name(std::uint32_t buttons) {
  for (const ButtonsName& entry : kButtonsNames)
    if (buttons == entry.buttons) return entry.name;
  return "?";
}

// A click's release: a hold in milliseconds (more than none) or a time after
// a moment.
std::optional<Time> read_release(const std::string& text) {
  if (text.find('+') != std::string::npos) {
    const std::optional<Time> time = read_time(text);
    if (time && time->moment) return time;
    return {};
  }
  int hold_ms = 0, end = 0;
  if (std::sscanf(text.c_str(), "%d%n", &hold_ms, &end) != 1 ||
      static_cast<std::size_t>(end) != text.size() || hold_ms <= 0)
    return {};
  return Time{.moment = {}, .ms = hold_ms};
}

std::optional<Click> read_click(const std::string& text) {
  Click click{};
  int time_start = 0;
  if (std::sscanf(text.c_str(), "%d,%d,%n", &click.x, &click.y, &time_start) != 2 ||
      time_start == 0)
    return {};
  std::string time_text = text.substr(static_cast<std::size_t>(time_start));
  const bool from_click_before = time_text.starts_with('>');
  if (from_click_before) time_text.erase(0, 1);
  std::optional<std::uint32_t> buttons = kLeftButton;
  click.release.ms = kDefaultClickHoldMs;
  if (const std::size_t comma = time_text.find(','); comma != std::string::npos) {
    std::string buttons_text = time_text.substr(comma + 1);
    time_text.resize(comma);
    if (const std::size_t hold = buttons_text.find(','); hold != std::string::npos) {
      const std::optional<Time> release = read_release(buttons_text.substr(hold + 1));
      if (!release) return {};
      click.release = *release;
      buttons_text.resize(hold);
    }
    buttons = read_buttons(buttons_text);
  }
  const std::optional<Time> time = read_time(time_text);
  if (!time || !buttons || (from_click_before && !time->moment)) return {};
  click.time = *time;
  click.time.from_step_before = from_click_before;
  click.buttons = *buttons;
  return click;
}
std::optional<Key> parse_key(const std::string& text) {
  const std::optional<SplitEntry> fields = split_last_two(text, ':');
  if (!fields) return {};
  Key key{};
  const std::optional<Time> time = read_time(fields->head);
  if (!time || std::sscanf(fields->first.c_str(), "%x", &key.scan_code) != 1 ||
      std::sscanf(fields->second.c_str(), "%d", &key.hold) != 1)
    return {};
  key.time = *time;
  return key;
}
std::optional<Motion> read_motion(const std::string& text) {
  const std::optional<SplitEntry> fields = split_last_two(text, ':');
  if (!fields) return {};
  Motion motion{};
  const std::optional<Time> time = read_time(fields->head);
  if (!time || std::sscanf(fields->first.c_str(), "%d", &motion.dx) != 1 ||
      std::sscanf(fields->second.c_str(), "%d", &motion.dy) != 1)
    return {};
  motion.time = *time;
  return motion;
}

// A script's entries in order, each as written and read in its form (none:
// it did not read, and stops the script), how many steps were played, and
// the entry it was last logged waiting for.
template <typename Entry>
struct Script {
  const char* variable = "";
  std::vector<std::string> texts;
  std::vector<std::optional<Entry>> entries;
  std::size_t steps = 0;
  std::optional<std::size_t> logged;

  // Entry `index` when it is there and read; null otherwise.
  const Entry* entry(std::size_t index) const {
    return index < entries.size() && entries[index] ? &*entries[index] : nullptr;
  }

  // Logs the entry `index` that the script now waits for, once, so that the
  // log of a session that stalls tells where its input stands: the entry's
  // number (from 1) and text, that the script is played out, or that it
  // stops at an entry that does not read.
  void log_waiting(std::size_t index) {
    if (entries.empty() || logged == index) return;
    logged = index;
    if (index >= entries.size())
      rt_log_printf("test: %s played out\n", variable);
    else if (!entries[index])
      rt_log_printf("test: %s stops at its entry %zu, which does not read: %s\n", variable,
                    index + 1, texts[index].c_str());
    else
      rt_log_printf("test: %s waits for its entry %zu: %s\n", variable, index + 1,
                    texts[index].c_str());
  }
};

// The variable's first `limit` characters, split at every ';'.
template <typename Entry>
Script<Entry> read_script(const char* variable, std::size_t limit,
                          std::optional<Entry> (*read_entry)(const std::string&)) {
  Script<Entry> script;
  script.variable = variable;
  const std::optional<std::string> value = env_value(variable);
  if (!value) return script;
  const std::string text = value->substr(0, limit);
  for (std::size_t start = 0, end = 0; end != std::string::npos; start = end + 1) {
    end = text.find(';', start);
    script.texts.push_back(text.substr(start, end == std::string::npos ? end : end - start));
    script.entries.push_back(read_entry(script.texts.back()));
  }
  return script;
}

// Random input and where it stands: the step that comes next (none before
// it is drawn), the plays since the step before and the host millisecond of
// that step (or of the play that found the scripts played out, which is
// not counted).
struct RandomPlay {
  RandomInput input;
  std::optional<RandomInputStep> step;
  int plays = 0;
  std::optional<std::uint64_t> step_before_ms;
};

// A moment watched from a step of a script on: whether it has come since
// the last play, and the host millisecond at which a play first saw it.
struct MomentFromStep {
  std::unique_ptr<GameMomentWatch> watch;
  bool come = false;
  std::optional<std::uint64_t> seen_at;

  void start(const GameMoment& moment) {
    stop();
    watch = std::make_unique<GameMomentWatch>(std::vector<GameMoment>{moment},
                                              [this](const GameMoment&) { come = true; });
  }
  void stop() {
    watch.reset();
    come = false;
    seen_at.reset();
  }
  void see(std::uint64_t now) {
    if (come && !seen_at) seen_at = now;
  }
  // The host millisecond `later` ms past the moment; none before it is seen.
  std::optional<std::int64_t> due_ms(std::int64_t later) const {
    if (!seen_at) return std::nullopt;
    return static_cast<std::int64_t>(*seen_at) + later;
  }
};

struct ScriptedInput {
  bool loaded = false;
  Script<Click> clicks;  // two steps an entry: press, release
  Script<Key> keys;      // one step an entry, its release
  bool key_down = false;
  Script<Motion> motions;
  std::optional<RandomPlay> random;  // after the scripts
  // The moments the scripts' times follow: those come since the last play,
  // and the host millisecond at which a play first saw each one.
  std::unique_ptr<GameMomentWatch> watch;
  std::set<GameMoment> come;
  std::map<GameMoment, std::uint64_t> seen_at;
  // The moment of the click's press when it counts from the click before's
  // release, watched from that release on until the click's own; the
  // moment of a held click's release when it follows one, watched from the
  // press on.
  MomentFromStep press;
  MomentFromStep release;
};

ScriptedInput g_input;

// Watches the moment of the next click's press when it counts from the
// click before (from the first play for the first click).
void watch_next_press() {
  const Click* click = g_input.clicks.entry(g_input.clicks.steps / 2);
  if (click != nullptr && click->time.from_step_before)
    g_input.press.start(*click->time.moment);
  else
    g_input.press.stop();
}

void load_scripts() {
  if (g_input.loaded) return;
  g_input.loaded = true;
  g_input.clicks = read_script("MX_CLICK", kScriptLimit, &read_click);
  g_input.keys = read_script("MX_KEYS", kScriptLimit, &parse_key);
  g_input.motions = read_script("MX_MOUSE", kScriptLimit, &read_motion);
  if (const std::optional<std::string> value = env_value("MX_RANDOM")) {
    const std::optional<RandomInputSettings> settings = read_random_input_settings(*value);
    if (!settings) rt_fatal("MX_RANDOM is not <seed>[;<x>,<y>]...: '%s'", value->c_str());
    g_input.random.emplace(
        RandomPlay{.input = RandomInput(*settings), .step = {}, .plays = 0, .step_before_ms = {}});
    rt_log_printf("test: random input from seed %llu, %zu spots, each step at most %d plays "
                  "after the one before\n",
                  static_cast<unsigned long long>(settings->seed), settings->spots.size(),
                  kLongestRandomWait);
  }
  std::vector<GameMoment> moments;
  const auto add_moments = [&moments](const auto& script) {
    for (const auto& entry : script.entries)
      if (entry && entry->time.moment && !entry->time.from_step_before)
        moments.push_back(*entry->time.moment);
  };
  add_moments(g_input.clicks);
  watch_next_press();
  add_moments(g_input.keys);
  add_moments(g_input.motions);
  if (!moments.empty())
    g_input.watch = std::make_unique<GameMomentWatch>(
        std::move(moments), [](const GameMoment& moment) { g_input.come.insert(moment); });
}

void see_moments(std::uint64_t now) {
  for (const GameMoment& moment : g_input.come) g_input.seen_at.emplace(moment, now);
  g_input.come.clear();
  g_input.press.see(now);
  g_input.release.see(now);
}

// The host millisecond `later` ms past `time`; none while its moment has not
// been seen.
std::optional<std::int64_t> due_ms(const Time& time, std::int64_t later = 0) {
  std::int64_t origin = 0;
  if (time.moment) {
    const auto seen = g_input.seen_at.find(*time.moment);
    if (seen == g_input.seen_at.end()) return std::nullopt;
    origin = static_cast<std::int64_t>(seen->second);
  }
  return origin + time.ms + later;
}

// When each script's next step falls due.
std::optional<std::int64_t> next_click_ms() {
  const Script<Click>& script = g_input.clicks;
  const Click* click = script.entry(script.steps / 2);
  if (click == nullptr) return std::nullopt;
  const std::optional<std::int64_t> press_ms =
      click->time.from_step_before ? g_input.press.due_ms(click->time.ms) : due_ms(click->time);
  if (script.steps % 2 == 0) return press_ms;
  if (!click->release.moment) {
    if (!press_ms) return std::nullopt;
    return *press_ms + click->release.ms;
  }
  return g_input.release.due_ms(click->release.ms);
}
std::optional<std::int64_t> next_key_ms() {
  const Key* key = g_input.keys.entry(g_input.keys.steps);
  if (key == nullptr) return std::nullopt;
  return due_ms(key->time, g_input.key_down ? key->hold : 0);
}
std::optional<std::int64_t> next_motion_ms() {
  const Motion* motion = g_input.motions.entry(g_input.motions.steps);
  if (motion == nullptr) return std::nullopt;
  return due_ms(motion->time);
}

// Whether a step due at `due` (none: its moment has not come) plays at `now`.
bool falls_due(std::uint64_t now, std::optional<std::int64_t> due) {
  return due && static_cast<std::int64_t>(now) >= *due;
}

void play_click(std::uint64_t now) {
  Script<Click>& script = g_input.clicks;
  const Click* click = script.entry(script.steps / 2);
  if (click == nullptr || !falls_due(now, next_click_ms())) return;
  const bool pressing = script.steps % 2 == 0;
  if (pressing) {
    g_host_pointer.x = click->x;
    g_host_pointer.y = click->y;
    if (click->release.moment) g_input.release.start(*click->release.moment);
  } else {
    g_input.release.stop();
  }
  change_host_buttons(click->buttons, pressing);
  ++script.steps;
  if (!pressing) watch_next_press();
  note_host_input();
  if (pressing && click->buttons == kLeftButton)
    rt_log_printf("test: click %d,%d\n", click->x, click->y);
  else if (pressing)
    rt_log_printf("test: click %d,%d %s\n", click->x, click->y, buttons_name(click->buttons));
}

void play_key(std::uint64_t now) {
  Script<Key>& script = g_input.keys;
  const Key* key = script.entry(script.steps);
  if (key == nullptr || !falls_due(now, next_key_ms())) return;
  const auto make_code = static_cast<std::uint8_t>(key->scan_code);
  if (!g_input.key_down) {
    push_keyboard_scan_code(make_code);
    rt_push_key(static_cast<std::uint16_t>(make_code << 8));
    g_input.key_down = true;
    rt_log_printf("test: key %02x\n", key->scan_code);
  } else {
    push_keyboard_scan_code(static_cast<std::uint8_t>(make_code + kBreakCodeBit));
    ++script.steps;
    g_input.key_down = false;
  }
  note_host_input();
  request_poll();
}

void play_motion(std::uint64_t now) {
  Script<Motion>& script = g_input.motions;
  const Motion* motion = script.entry(script.steps);
  if (motion == nullptr || !falls_due(now, next_motion_ms())) return;
  move_host_pointer(motion->dx, motion->dy);
  rt_mouse_motion(motion->dx, motion->dy);
  ++script.steps;
  note_host_input();
  rt_log_printf("test: mouse %d,%d\n", motion->dx, motion->dy);
}

// The scripts' steps that fall due at `now`, one a script, in the order of
// their times (clicks, keys, motions at equal times): a late play that finds
// a drag's motion and its release both due moves the pointer before it lets
// go of the button.
void play_due_steps(std::uint64_t now) {
  struct Due {
    std::optional<std::int64_t> ms;
    void (*play)(std::uint64_t now);
  };
  std::array<Due, 3> steps{Due{next_click_ms(), &play_click}, Due{next_key_ms(), &play_key},
                           Due{next_motion_ms(), &play_motion}};
  std::stable_sort(steps.begin(), steps.end(), [](const Due& a, const Due& b) {
    return a.ms && (!b.ms || *a.ms < *b.ms);
  });
  for (const Due& step : steps) step.play(now);
}

// Whether every script has played its last step (or stopped at an entry
// that did not read).
bool scripts_played_out() {
  return g_input.clicks.entry(g_input.clicks.steps / 2) == nullptr &&
         g_input.keys.entry(g_input.keys.steps) == nullptr &&
         g_input.motions.entry(g_input.motions.steps) == nullptr;
}

// Plays the step; what it did, for the log.
std::string play_random_step(const RandomInputStep& step) {
  char text[48];
  switch (step.action) {
    case RandomInputAction::press:
      g_host_pointer.x = step.x;
      g_host_pointer.y = step.y;
      change_host_buttons(step.buttons, true);
      std::snprintf(text, sizeof text, "press %d,%d %s", step.x, step.y,
                    buttons_name(step.buttons));
      break;
    case RandomInputAction::release:
      change_host_buttons(step.buttons, false);
      std::snprintf(text, sizeof text, "release");
      break;
    case RandomInputAction::motion:
      move_host_pointer(step.x, step.y);
      rt_mouse_motion(step.x, step.y);
      std::snprintf(text, sizeof text, "mouse %d,%d", step.x, step.y);
      break;
    case RandomInputAction::key_down: {
      const KeyMapEntry* key = find_key_map_entry_by_make_code(step.make_code);
      push_keyboard_scan_code(step.make_code);
      rt_push_key(static_cast<std::uint16_t>(step.make_code << 8 | (key ? key->character : 0)));
      request_poll();
      std::snprintf(text, sizeof text, "key %02x", step.make_code);
      break;
    }
    case RandomInputAction::key_up:
      push_keyboard_scan_code(static_cast<std::uint8_t>(step.make_code | kBreakCodeBit));
      request_poll();
      std::snprintf(text, sizeof text, "key %02x up", step.make_code);
      break;
  }
  note_host_input();
  return text;
}

// One play of the random input, once the scripts are played out: its next
// step when the play is the step's wait after the step before. The log
// gives each step's plays and host milliseconds since the step before, the
// pace of the game's loops that a session's bound of a hang follows.
void play_random(std::uint64_t now) {
  if (!g_input.random || !scripts_played_out()) return;
  RandomPlay& random = *g_input.random;
  if (!random.step_before_ms) {
    random.step_before_ms = now;
    return;
  }
  if (!random.step) random.step = random.input.next(g_video.width, g_video.height);
  if (++random.plays < random.step->wait) return;
  const std::string done = play_random_step(*random.step);
  rt_log_printf("test: random %s after %d plays, %llu ms\n", done.c_str(), random.plays,
                static_cast<unsigned long long>(now - *random.step_before_ms));
  random.step.reset();
  random.plays = 0;
  random.step_before_ms = now;
}

}  // namespace

void play_scripted_input(std::uint64_t now) {
  load_scripts();
  see_moments(now);
  play_due_steps(now);
  g_input.clicks.log_waiting(g_input.clicks.steps / 2);
  g_input.keys.log_waiting(g_input.keys.steps);
  g_input.motions.log_waiting(g_input.motions.steps);
  play_random(now);
}

std::optional<std::uint64_t> next_scripted_input_ms() {
  std::optional<std::int64_t> next;
  for (const std::optional<std::int64_t> due : {next_click_ms(), next_key_ms(), next_motion_ms()})
    if (due && (!next || *due < *next)) next = due;
  if (!next) return std::nullopt;
  return static_cast<std::uint64_t>(std::max<std::int64_t>(*next, 0));
}

void reset_scripted_input() { g_input = ScriptedInput{}; }
