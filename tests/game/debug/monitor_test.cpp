/*
 * Provides the common ground of the monitor tests: it builds the guest memory the monitor expects,
 * replaces its input by scripts and reads its records and screen back. SetUp has to run before the
 * helpers, since they write to guest memory and call game functions. Tests queue mouse steps, keys
 * or answers, and the fakes take them from the front as the code under test asks for input.
 * Windows and entries are linked into the monitor's own lists, so the drawing and box code finds
 * them by the usual route.
 */
#include "tests/game/debug/monitor_test.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "game/binding/game_function.h"
#include "game/debug/debug_console.h"
#include "game/debug/monitor_window.h"
#include "game/shell/node_pool.h"
#include "tests/game/debug/monitor_image.h"
#include "tests/game/support/image_texts.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/support/shell_heap_fakes.h"

void MonitorTest::poke_monitor_image(std::uint32_t mouse_record) {
  write_monitor_image(mouse_record);
}

void MonitorTest::poke_monitor_menu_texts() {
  poke_image_texts(monitor_menu_texts(), kMonitorTextsEnd);
}

// The added 3 and 5 pixels put the point inside the character cell instead of on its edge, so
// dividing back to cells gives the same column and row.
MouseStep mouse_on(std::int32_t column, std::int32_t row, std::uint32_t buttons,
                   std::uint8_t activity) {
  return {column * kMousePixelsPerColumn + 3, row * kMousePixelsPerRow + 5, buttons, activity};
}

void MonitorTest::SetUp() {
  GuestMachineTest::SetUp();
  install_shell_fakes(fakes_);
  // Guarded blocks let tests ask overrun_heap_blocks whether a write went past the end of an
  // allocation.
  reset_shell_heap_fakes(/*guarded=*/true);

  poke_monitor_image(kMouseRecord);

  neighbours_.fake(GameFn::mouse_input_read, 1, [this](const RecordedCall& call) {
    // Running dry is an error here, so a loop that waits for a button to change ends with an
    // exception instead of hanging.
    if (mouse_script_.empty()) throw std::logic_error("the mouse script ran out");
    const MouseStep step = mouse_script_.front();
    mouse_script_.pop_front();
    // The step is written into the record whose address the caller passed, as the real read would
    // do.
    const MonitorMouse mouse(call.arguments[0]);
    mouse.x().set(step.x);
    mouse.y().set(step.y);
    mouse.buttons_held().set(step.buttons);
    mouse.activity().set(step.activity);
    mouse.double_click().set(step.double_click);
    return 0u;
  });
  neighbours_.fake(GameFn::key_poll_char, 0, [this](const RecordedCall&) {
    // Unlike the mouse, an empty key script is normal and answers 0, meaning no key is waiting.
    if (key_script_.empty()) return 0u;
    const std::uint32_t key = key_script_.front();
    key_script_.pop_front();
    return key;
  });
  // The node pool's chunk is not the monitor's: it is made before any test
  // counts blocks.
  game_call<GameFn::grow_node_pool>();
}

void MonitorTest::TearDown() {
  fakes_.clear();
  GuestMachineTest::TearDown();
}

// The state comes from guest_buffer and not through the monitor's own set-up, so tests using it
// have no arena, console or menus unless they add them.
std::uint32_t MonitorTest::set_up_state() {
  const std::uint32_t state = guest_buffer(MonitorState::kBytes);
  wr32(kMonitorStatePointer, state);
  return state;
}

void MonitorTest::set_up_for_boxes() {
  set_up_state();
  poke_box_texts();
  // The faked delay returns at once, so boxes that pause do not slow the tests.
  neighbours_.fake(GameFn::delay, 1);
}

void MonitorTest::fake_typing_query_box() {
  neighbours_.fake(GameFn::debug_monitor_query_box, 4, [this](const RecordedCall& call) {
    // The offered default is noted before the answer is looked at, so it is recorded for cancelled
    // boxes as well.
    defaults_.push_back(call.arguments[1] == 0 ? "(none)" : peek_text(call.arguments[1]));
    if (answers_.empty()) throw std::logic_error("no answer typed");
    const std::optional<std::string> answer = answers_.front();
    answers_.pop_front();
    // A cancelled box returns 0 and leaves the caller's buffer as it was; an accepted one fills
    // the buffer and returns 1.
    if (!answer) return 0u;
    poke_text(call.arguments[2], *answer);
    return 1u;
  });
}

void MonitorTest::type(std::vector<std::optional<std::string>> answers) {
  // Replaces what is still queued, so answers left from an earlier command do not leak into the
  // next.
  answers_.assign(answers.begin(), answers.end());
}

void MonitorTest::script_mouse(std::vector<MouseStep> steps) {
  mouse_script_.assign(steps.begin(), steps.end());
}

void MonitorTest::script_keys(std::vector<std::uint32_t> keys) {
  key_script_.assign(keys.begin(), keys.end());
}

// Creates the window and links it itself, so a state record must exist. Appending puts it at the
// end of the list, which top_window_entries takes as the top.
std::uint32_t MonitorTest::open_window(std::int32_t x, std::int32_t y, std::int32_t w,
                                       std::int32_t h, const std::string& title) {
  const std::uint32_t title_text = title.empty() ? 0 : guest_text(title);
  const std::uint32_t window =
      game_call<GameFn::monitor_window_create>(x, y, w, h, title_text);
  const MonitorState state = monitor_state();
  // The append returns the list's head, which is new when the list was empty, so it has to be
  // stored back.
  state.windows().set(game_call<GameFn::list_append>(state.windows().get(), window));
  return window;
}

// The entry is built by hand in a guest buffer, not on the monitor's heap. A null text leaves the
// text field unset.
std::uint32_t MonitorTest::add_entry(std::uint32_t window, std::int32_t column, std::int32_t row,
                                     const std::string& label, const char* text) {
  const std::uint32_t entry = guest_buffer(MonitorEntry::kBytes);
  const MonitorEntry view(entry);
  view.column().set(column);
  view.row().set(row);
  poke_text(view.label(), label);
  // A label takes one column more than its letters, "entry" for example 6, while an empty label
  // takes none.
  view.label_width().set(label.empty() ? 0 : static_cast<std::int32_t>(label.size()) + 1);
  if (text != nullptr) view.text().set(guest_text(text));
  const MonitorWindow w(window);
  w.entries().set(game_call<GameFn::list_append>(w.entries().get(), entry));
  return entry;
}

void MonitorTest::poke_box_texts() { poke_image_texts(monitor_box_texts(), kMonitorTextsEnd); }

std::vector<MonitorTest::EntryShape> MonitorTest::top_window_entries() {
  std::vector<EntryShape> shapes;
  const std::vector<std::uint32_t> windows = list_data(monitor_state().windows().get());
  if (windows.empty()) return shapes;
  for (const std::uint32_t address : list_data(MonitorWindow(windows.back()).entries().get())) {
    const MonitorEntry entry(address);
    shapes.push_back({entry.column().get(), entry.row().get(), peek_text(entry.label()),
                      peek_text(entry.text().get()), entry.button().get()});
  }
  return shapes;
}

std::uint8_t MonitorTest::char_at(std::int32_t column, std::int32_t row) {
  // A row is 80 cells of two bytes, so column 4 of row 3 lies at 3 * 160 + 4 * 2 = 488. Nothing
  // checks the range: column 80 would read the start of the next row.
  return rd8(kMonochromeTextPage + static_cast<std::uint32_t>(row * 160 + column * 2));
}

std::uint8_t MonitorTest::attribute_at(std::int32_t column, std::int32_t row) {
  return rd8(kMonochromeTextPage + static_cast<std::uint32_t>(row * 160 + column * 2) + 1);
}

// Zero bytes are kept as characters, so the result has exactly `count` of them even on a cleared
// screen.
std::string MonitorTest::screen_text(std::int32_t column, std::int32_t row, std::int32_t count) {
  std::string text;
  for (std::int32_t i = 0; i < count; ++i) text += static_cast<char>(char_at(column + i, row));
  return text;
}

void MonitorTest::fill_screen(std::uint8_t c, std::uint8_t attribute) {
  for (std::uint32_t cell = 0; cell < kTextColumns * kTextRows; ++cell) {
    wr8(kMonochromeTextPage + 2 * cell, c);
    wr8(kMonochromeTextPage + 2 * cell + 1, attribute);
  }
}

// Follows the links until a zero one, so an empty list gives an empty vector; a list linked in a
// ring would not end.
std::vector<std::uint32_t> MonitorTest::list_data(std::uint32_t head) {
  std::vector<std::uint32_t> data;
  for (std::uint32_t node = head; node != 0; node = rd32(node + kListNodeNext))
    data.push_back(rd32(node + kListNodeData));
  return data;
}
