/*
 * Brings up the guest machine for debug output tests and takes it down. SetUp starts the base
 * machine and the standard streams, clears the records that outlive a test, then lays fakes over
 * game functions. Tests print through game_call and read the outcome back from guest memory or
 * from g_monitor_calls.
 */
#include "tests/game/debug/debug_test.h"

#include "game/binding/game_function.h"
#include "game/crt/stream_records.h"
#include "game/debug/debug_console.h"
#include "runtime/machine/guest_memory.h"

std::vector<MonitorCall> g_monitor_calls;

namespace {

void fake_window_to_front(std::uint32_t window) {
  g_monitor_calls.push_back({GameFn::monitor_window_to_front, window, 0});
}

void fake_draw_console_view(std::uint32_t window, std::uint32_t with_bars) {
  g_monitor_calls.push_back({GameFn::debug_monitor_draw_console_view, window, with_bars});
}

}  // namespace

void DebugTest::SetUp() {
  GuestMachineTest::SetUp();
  crt_open_standard_streams();
  g_service_fakes = {};
  g_monitor_calls.clear();
  for (const GameBinding& fake : shell_service_fake_bindings()) {
    // Left unfaked, so that print() reaches the real routine.
    if (fake.function == GameFn::debug_printf) continue;
    fakes_.push_back(std::make_unique<ScopedGameFunction>(fake.function, fake.host));
  }
  const GameBinding monitor_fakes[] = {
      {GameFn::monitor_window_to_front, &game_function<&fake_window_to_front>},
      {GameFn::debug_monitor_draw_console_view, &game_function<&fake_draw_console_view>},
  };
  for (const GameBinding& fake : monitor_fakes)
    fakes_.push_back(std::make_unique<ScopedGameFunction>(fake.function, fake.host));
}

void DebugTest::TearDown() {
  fakes_.clear();
  GuestMachineTest::TearDown();
}

void DebugTest::set_debug_flag(std::uint32_t value) { wr32(kDebugFlag, value); }

void DebugTest::print(std::string_view text) {
  game_call<GameFn::debug_printf>(guest_text(text));
}

Cursor DebugTest::cursor() { return {rd8(kDebugCursorColumn), rd8(kDebugCursorRow)}; }

std::string DebugTest::row_text(std::uint32_t page, std::uint32_t row) {
  std::string text;
  for (std::uint32_t column = 0; column < kTextColumns; ++column) {
    const std::uint8_t c = rd8(page + row * kTextRowBytes + column * kTextCellBytes);
    text += c == 0 ? ' ' : static_cast<char>(c);
  }
  // For a blank row find_last_not_of gives npos, and npos + 1 wraps to 0, so the result is an
  // empty string.
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

void DebugTest::fill(std::uint32_t address, std::uint32_t length) {
  // The values run from 0xA0 to 0xA6 and repeat every seven bytes, so a shift by one to six bytes
  // shows as well.
  for (std::uint32_t i = 0; i < length; ++i) wr8(address + i, static_cast<std::uint8_t>(0xA0 + i % 7));
}
