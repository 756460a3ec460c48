#include "tests/game/debug/monitor_test.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "game/binding/game_function.h"
#include "game/debug/debug_console.h"
#include "game/debug/monitor_window.h"
#include "game/shell/node_pool.h"
#include "tests/game/support/image_texts.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/support/shell_heap_fakes.h"

namespace {

// Where the data image holds what the monitor reads of it.
constexpr std::uint32_t kGlyphTable = 0x503374;
constexpr std::uint32_t kPercentDivisors[] = {0x4F30BE, 0x4F30C6};
constexpr std::uint32_t kPercentFactors[] = {0x4F30AE, 0x4F30B6};
constexpr std::uint32_t kMouseRowDivisor = 0x4F30CE;

}  // namespace

void MonitorTest::poke_monitor_image(std::uint32_t mouse_record) {
  namespace glyph = monitor_glyph;
  const char window_glyphs[] = {kGlyphWindowTopLeft,    kGlyphWindowBottomLeft,
                                kGlyphWindowTopRight,   kGlyphWindowBottomRight,
                                0,                      0,
                                kGlyphWindowHorizontal, kGlyphWindowVertical};
  for (std::uint32_t i = 0; i < sizeof window_glyphs; ++i)
    wr8(kGlyphTable + i, static_cast<std::uint8_t>(window_glyphs[i]));
  const char glyphs[] = {kGlyphTopLeft,       kGlyphBottomLeft,  kGlyphTopRight,
                         kGlyphBottomRight,   kGlyphRightBracket, kGlyphLeftBracket,
                         kGlyphHorizontal,    kGlyphVertical,    kGlyphSecondButton,
                         kGlyphFirstButton,   kGlyphCloseBox,    kGlyphResizeGrip,
                         kGlyphUpArrow,       kGlyphDownArrow,   kGlyphRightArrow,
                         kGlyphLeftArrow,     kGlyphThumb,       kGlyphTrack};
  for (std::uint32_t i = 0; i < sizeof glyphs; ++i)
    wr8(glyph::kTopLeft + i, static_cast<std::uint8_t>(glyphs[i]));
  for (const std::uint32_t divisor : kPercentDivisors) wrf64(divisor, 100.0);
  for (const std::uint32_t factor : kPercentFactors) wrf64(factor, 100.0);
  wrf64(kMouseRowDivisor, 19.2);  // 480 pixels onto 25 rows
  wr32(kMonitorMouseRecordPointer, mouse_record);
}

void MonitorTest::poke_monitor_menu_texts() {
  // The monitor's texts in the data image: the console's title, the menus
  // with their items, the tag on the menu bar and the minimized bars' suffix.
  constexpr ImageText kMonitorMenuTexts[] = {
      {0x4F2BE3, "Debug console"},
      {0x4F2C04, "File"},         {0x4F2C09, "Save window"},  {0x4F2C16, "Show file"},
      {0x4F2C20, "-"},            {0x4F2C22, "Quit monitor"}, {0x4F2C30, "Entries"},
      {0x4F2C38, "Store entries"}, {0x4F2C47, "Refresh all"}, {0x4F2C54, "Tools"},
      {0x4F2C5A, "Flush frame"},  {0x4F2C6C, "-"},            {0x4F2C6E, "Do nothing"},
      {0x4F2C7A, "No operation"}, {0x4F2C8E, "Counters"},     {0x4F2C9B, "DPMI memory"},
      {0x4F2CA8, "-"},            {0x4F2CAA, "Ask for a text"}, {0x4F2CBE, "Ask number A"},
      {0x4F2CD1, "Ask number B"}, {0x4F2CE4, "-"},            {0x4F2CE6, "World"},
      {0x4F2CEE, "Inspect"},      {0x4F2CFD, "Find object"},  {0x4F2D11, "-"},
      {0x4F2D13, "Enter loc"},    {0x4F2D1E, "Build scene"},  {0x4F2D2A, "Load object"},
      {0x4F2D36, "-"},            {0x4F2D38, "Dump systems"}, {0x4F2D49, "Space"},
      {0x4F2D50, "Ship event"},   {0x4F2D5D, "Script B"},     {0x4F2D69, "Script A"},
      {0x4F2D75, "-"},            {0x4F2D77, "Player event"}, {0x4F2D88, "Player scr B"},
      {0x4F2D98, "Player scr A"}, {0x4F2DA8, "-"},            {0x4F2DAA, "Action B"},
      {0x4F2DB6, "Action A"},     {0x4F2DC3, "-"},            {0x4F2DC5, "AI trace"},
      {0x4F2DD2, "-"},            {0x4F2DD4, "Print text"},   {0x4F2E39, "MONITOR"},
      {0x4F2E96, "]"},
  };
  poke_image_texts(kMonitorMenuTexts, 0x4F2F00);
}

MouseStep mouse_on(std::int32_t column, std::int32_t row, std::uint32_t buttons,
                   std::uint8_t activity) {
  return {column * kMousePixelsPerColumn + 3, row * kMousePixelsPerRow + 5, buttons, activity};
}

void MonitorTest::SetUp() {
  GuestMachineTest::SetUp();
  install_shell_fakes(fakes_);
  reset_shell_heap_fakes(/*guarded=*/true);

  poke_monitor_image(kMouseRecord);

  neighbours_.fake(GameFn::mouse_input_read, 1, [this](const RecordedCall& call) {
    if (mouse_script_.empty()) throw std::logic_error("the mouse script ran out");
    const MouseStep step = mouse_script_.front();
    mouse_script_.pop_front();
    const MonitorMouse mouse(call.arguments[0]);
    mouse.x().set(step.x);
    mouse.y().set(step.y);
    mouse.buttons_held().set(step.buttons);
    mouse.activity().set(step.activity);
    mouse.double_click().set(step.double_click);
    return 0u;
  });
  neighbours_.fake(GameFn::key_poll_char, 0, [this](const RecordedCall&) {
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

std::uint32_t MonitorTest::set_up_state() {
  const std::uint32_t state = guest_buffer(MonitorState::kBytes);
  wr32(kMonitorStatePointer, state);
  return state;
}

void MonitorTest::set_up_for_boxes() {
  set_up_state();
  poke_box_texts();
  neighbours_.fake(GameFn::delay, 1);
}

void MonitorTest::fake_typing_query_box() {
  neighbours_.fake(GameFn::debug_monitor_query_box, 4, [this](const RecordedCall& call) {
    defaults_.push_back(call.arguments[1] == 0 ? "(none)" : peek_text(call.arguments[1]));
    if (answers_.empty()) throw std::logic_error("no answer typed");
    const std::optional<std::string> answer = answers_.front();
    answers_.pop_front();
    if (!answer) return 0u;
    poke_text(call.arguments[2], *answer);
    return 1u;
  });
}

void MonitorTest::type(std::vector<std::optional<std::string>> answers) {
  answers_.assign(answers.begin(), answers.end());
}

void MonitorTest::script_mouse(std::vector<MouseStep> steps) {
  mouse_script_.assign(steps.begin(), steps.end());
}

void MonitorTest::script_keys(std::vector<std::uint32_t> keys) {
  key_script_.assign(keys.begin(), keys.end());
}

std::uint32_t MonitorTest::open_window(std::int32_t x, std::int32_t y, std::int32_t w,
                                       std::int32_t h, const std::string& title) {
  const std::uint32_t title_text = title.empty() ? 0 : guest_text(title);
  const std::uint32_t window =
      game_call<GameFn::monitor_window_create>(x, y, w, h, title_text);
  const MonitorState state = monitor_state();
  state.windows().set(game_call<GameFn::list_append>(state.windows().get(), window));
  return window;
}

std::uint32_t MonitorTest::add_entry(std::uint32_t window, std::int32_t column, std::int32_t row,
                                     const std::string& label, const char* text) {
  const std::uint32_t entry = guest_buffer(MonitorEntry::kBytes);
  const MonitorEntry view(entry);
  view.column().set(column);
  view.row().set(row);
  poke_text(view.label(), label);
  view.label_width().set(label.empty() ? 0 : static_cast<std::int32_t>(label.size()) + 1);
  if (text != nullptr) view.text().set(guest_text(text));
  const MonitorWindow w(window);
  w.entries().set(game_call<GameFn::list_append>(w.entries().get(), entry));
  return entry;
}

void MonitorTest::poke_box_texts() {
  static constexpr ImageText kBoxTexts[] = {
      {0x4F2ECD, "Ask"}, {0x4F2ED1, "Yes"},   {0x4F2ED8, "No"},    {0x4F2EE1, "Say"},
      {0x4F2EE5, "OK"},  {0x4F2EEC, "Qry"}, {0x4F2EF0, "Enter"}, {0x4F2EF7, "Quit"},
  };
  poke_image_texts(kBoxTexts, 0x4F2F00);
}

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
  return rd8(kMonochromeTextPage + static_cast<std::uint32_t>(row * 160 + column * 2));
}

std::uint8_t MonitorTest::attribute_at(std::int32_t column, std::int32_t row) {
  return rd8(kMonochromeTextPage + static_cast<std::uint32_t>(row * 160 + column * 2) + 1);
}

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

std::vector<std::uint32_t> MonitorTest::list_data(std::uint32_t head) {
  std::vector<std::uint32_t> data;
  for (std::uint32_t node = head; node != 0; node = rd32(node + kListNodeNext))
    data.push_back(rd32(node + kListNodeData));
  return data;
}
