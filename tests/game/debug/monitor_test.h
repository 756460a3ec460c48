// A guest machine for the debug monitor: the game's allocation is the
// guarded heap fake, the debug print and the fatal error are the shell
// service fakes, the lists and their node pool are the real ones, and the
// data image holds a character table of plain letters, the divisors and
// factors of the scroll bars and a mouse record for the monitor. The mouse
// and the key polls answer from scripts; any other neighbour may be faked
// with a recorder.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "game/debug/monitor_records.h"
#include "tests/game/debug/monitor_image.h"
#include "tests/game/crt/guest_scratch.h"
#include "tests/game/support/game_call_recorder.h"
#include "tests/game/support/game_function_fakes.h"
#include "tests/support/guest_machine_test.h"

// One read of the mouse: pixel position, buttons held, activity byte and
// double-click byte.
struct MouseStep {
  std::int32_t x, y;
  std::uint32_t buttons = 0;
  std::uint8_t activity = 0;
  std::uint8_t double_click = 0;
};

// A mouse step on the text cell (column, row).
MouseStep mouse_on(std::int32_t column, std::int32_t row, std::uint32_t buttons,
                   std::uint8_t activity);

class MonitorTest : public GuestMachineTest, protected GuestScratch, protected MonitorImageGlyphs {
 public:
  // What the monitor reads of the data image: the character table (the
  // characters below), the scroll bars' divisors and factors, the mouse's
  // row divisor, and `mouse_record` as the monitor's mouse record.
  static void poke_monitor_image(std::uint32_t mouse_record);
  // The console's title, the five menus with their items, the tag on the
  // menu bar and the minimized bars' suffix.
  static void poke_monitor_menu_texts();

 protected:
  MonitorTest() : GuestScratch(kScratchArea) {}
  void SetUp() override;
  void TearDown() override;

  static constexpr std::uint32_t kMouseRecord = 0x00310000;

  // A `MonitorState` with empty lists, as the set-up makes it.
  std::uint32_t set_up_state();
  // A set-up monitor for the boxes: their texts poked and the library's
  // delay faked.
  void set_up_for_boxes();
  // Fakes the query box: it types the answers given to `type` in turn into
  // its result buffer (none: cancelled) and keeps the default it offered
  // ("(none)" without one); once the answers are used up a box fails the
  // test.
  void fake_typing_query_box();
  void type(std::vector<std::optional<std::string>> answers);
  std::size_t answers_left() const { return answers_.size(); }
  const std::vector<std::string>& offered_defaults() const { return defaults_; }
  // The mouse reads these steps in turn; once they are used up a read fails
  // the test.
  void script_mouse(std::vector<MouseStep> steps);
  std::size_t mouse_steps_left() const { return mouse_script_.size(); }
  // The key polls answer these characters in turn, then 0 (no key).
  void script_keys(std::vector<std::uint32_t> keys);
  std::size_t keys_left() const { return key_script_.size(); }
  // A window from `monitor_window_create`, put on top of the window list.
  std::uint32_t open_window(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h,
                            const std::string& title = "");
  // A `MonitorEntry` at (column, row) of its window's content, with a label
  // (none when empty) and a value text (none when null), appended to the
  // window's entries.
  std::uint32_t add_entry(std::uint32_t window, std::int32_t column, std::int32_t row,
                          const std::string& label, const char* text);

  // The titles and button labels of the message, question and query boxes:
  // "Say" with "OK", "Ask" with "Yes" and "No", "Qry" with "Enter" and
  // "Quit".
  static void poke_box_texts();
  // The entries of the top-most window as they are now.
  struct EntryShape {
    std::int32_t column, row;
    std::string label, text;
    std::int32_t button;
    friend bool operator==(const EntryShape&, const EntryShape&) = default;
  };
  static std::vector<EntryShape> top_window_entries();

  // Screen cells.
  static std::uint8_t char_at(std::int32_t column, std::int32_t row);
  static std::uint8_t attribute_at(std::int32_t column, std::int32_t row);
  // `count` characters of a row from `column` on.
  static std::string screen_text(std::int32_t column, std::int32_t row, std::int32_t count);
  // Fills the screen with character `c` in attribute `attribute`.
  static void fill_screen(std::uint8_t c, std::uint8_t attribute);
  // The data words of a list.
  static std::vector<std::uint32_t> list_data(std::uint32_t head);

  GameCallRecorder neighbours_;

 private:
  static constexpr std::uint32_t kScratchArea = 0x00300000;
  GameFunctionFakes fakes_;
  std::deque<MouseStep> mouse_script_;
  std::deque<std::uint32_t> key_script_;
  std::deque<std::optional<std::string>> answers_;
  std::vector<std::string> defaults_;
};
