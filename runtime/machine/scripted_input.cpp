#include "runtime/machine/scripted_input.h"

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "runtime/machine/host_pointer.h"
#include "runtime/machine/keyboard_bios.h"
#include "runtime/machine/keyboard_interrupts.h"
#include "runtime/machine/log.h"
#include "runtime/machine/mouse_driver.h"
#include "runtime/machine/poll.h"
#include "runtime/platform/environment.h"

namespace {

constexpr std::size_t kClickScriptLimit = 256;
constexpr std::size_t kScriptLimit = 512;
constexpr std::int64_t kClickHoldMs = 300;

struct Click {
  int x, y, time;
};
struct Key {
  int time;
  unsigned scan_code;
  int hold;
};
struct Motion {
  int time, dx, dy;
};

std::optional<Click> read_click(const std::string& text) {
  Click click{};
  if (std::sscanf(text.c_str(), "%d,%d,%d", &click.x, &click.y, &click.time) != 3) return {};
  return click;
}
std::optional<Key> parse_key(const std::string& text) {
  Key key{};
  if (std::sscanf(text.c_str(), "%d:%x:%d", &key.time, &key.scan_code, &key.hold) != 3) return {};
  return key;
}
std::optional<Motion> read_motion(const std::string& text) {
  Motion motion{};
  if (std::sscanf(text.c_str(), "%d:%d:%d", &motion.time, &motion.dx, &motion.dy) != 3) return {};
  return motion;
}

// A script's entries in order, each read in its form (none: it did not
// read, and stops the script), and how many steps were played.
template <typename Entry>
struct Script {
  std::vector<std::optional<Entry>> entries;
  std::size_t steps = 0;

  // Entry `index` when it is there and read; null otherwise.
  const Entry* entry(std::size_t index) const {
    return index < entries.size() && entries[index] ? &*entries[index] : nullptr;
  }
};

// The variable's first `limit` characters, split at every ';'.
template <typename Entry>
Script<Entry> read_script(const char* variable, std::size_t limit,
                          std::optional<Entry> (*read_entry)(const std::string&)) {
  Script<Entry> script;
  const std::optional<std::string> value = env_value(variable);
  if (!value) return script;
  const std::string text = value->substr(0, limit);
  std::size_t start = 0;
  for (std::size_t end; (end = text.find(';', start)) != std::string::npos; start = end + 1)
    script.entries.push_back(read_entry(text.substr(start, end - start)));
  script.entries.push_back(read_entry(text.substr(start)));
  return script;
}

struct ScriptedInput {
  bool loaded = false;
  Script<Click> clicks;  // two steps an entry: press, release
  Script<Key> keys;      // one step an entry, its release
  bool key_down = false;
  Script<Motion> motions;
};

ScriptedInput g_input;

void load_scripts() {
  if (g_input.loaded) return;
  g_input.loaded = true;
  g_input.clicks = read_script("MX_CLICK", kClickScriptLimit, &read_click);
  g_input.keys = read_script("MX_KEYS", kScriptLimit, &parse_key);
  g_input.motions = read_script("MX_MOUSE", kScriptLimit, &read_motion);
}

bool reached(std::uint64_t now, std::int64_t time) {
  return static_cast<std::int64_t>(now) >= time;
}

void play_click(std::uint64_t now) {
  Script<Click>& script = g_input.clicks;
  const Click* click = script.entry(script.steps / 2);
  if (click == nullptr) return;
  const bool pressing = script.steps % 2 == 0;
  if (!reached(now, pressing ? click->time : click->time + kClickHoldMs)) return;
  if (pressing) {
    g_host_pointer.x = click->x;
    g_host_pointer.y = click->y;
  }
  change_host_buttons(kLeftButton, pressing);
  ++script.steps;
  if (pressing) rt_log_printf("test: click %d,%d\n", click->x, click->y);
}

void play_key(std::uint64_t now) {
  Script<Key>& script = g_input.keys;
  const Key* key = script.entry(script.steps);
  if (key == nullptr) return;
  const auto make_code = static_cast<std::uint8_t>(key->scan_code);
  if (!g_input.key_down) {
    if (!reached(now, key->time)) return;
    push_keyboard_scan_code(make_code);
    rt_push_key(static_cast<std::uint16_t>(make_code << 8));
    g_input.key_down = true;
    rt_log_printf("test: key %02x\n", key->scan_code);
  } else {
    if (!reached(now, std::int64_t{key->time} + key->hold)) return;
    push_keyboard_scan_code(static_cast<std::uint8_t>(make_code + kBreakCodeBit));
    ++script.steps;
    g_input.key_down = false;
  }
  request_poll();
}

void play_motion(std::uint64_t now) {
  Script<Motion>& script = g_input.motions;
  const Motion* motion = script.entry(script.steps);
  if (motion == nullptr || !reached(now, motion->time)) return;
  rt_mouse_motion(motion->dx, motion->dy);
  ++script.steps;
  rt_log_printf("test: mouse %d,%d\n", motion->dx, motion->dy);
}

}  // namespace

void play_scripted_input(std::uint64_t now) {
  load_scripts();
  play_click(now);
  play_key(now);
  play_motion(now);
}

void reset_scripted_input() { g_input = ScriptedInput{}; }
