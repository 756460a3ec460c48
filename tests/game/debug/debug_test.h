// A guest machine for the debug output module: the run-time library as its
// start-up leaves it, the shell's fatal end faked (it records its call and
// leaves the program), and the two monitor routines that the console calls
// faked to record their calls. The debug print itself is the real one.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/machine/function_table.h"
#include "tests/game/crt/guest_scratch.h"
#include "tests/game/support/shell_service_fakes.h"
#include "tests/support/guest_machine_test.h"

// A call of `monitor_window_to_front` (window) or of
// `debug_monitor_draw_console_view` (window, with-bars flag).
struct MonitorCall {
  GameFn function;
  std::uint32_t window;
  std::uint32_t with_bars;
  friend bool operator==(const MonitorCall&, const MonitorCall&) = default;
};

extern std::vector<MonitorCall> g_monitor_calls;

struct Cursor {
  unsigned column, row;
  friend bool operator==(const Cursor&, const Cursor&) = default;
};

class DebugTest : public GuestMachineTest, protected GuestScratch {
 protected:
  DebugTest() : GuestScratch(kTextArea) {}
  void SetUp() override;
  void TearDown() override;

  static void set_debug_flag(std::uint32_t value);
  // `debug_printf` with `text` as its format.
  void print(std::string_view text);

  static Cursor cursor();
  // The 80 characters of a row of a text page, zero bytes shown as blanks,
  // trailing blanks left out.
  static std::string row_text(std::uint32_t page, std::uint32_t row);
  // Fills `length` bytes with a pattern that no print writes.
  static void fill(std::uint32_t address, std::uint32_t length);

 private:
  static constexpr std::uint32_t kTextArea = 0x30000;
  std::vector<std::unique_ptr<ScopedGameFunction>> fakes_;
};
