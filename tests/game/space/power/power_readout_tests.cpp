// The three power readout bars: redrawn only on a change, their numbers and
// texts, their heights with the limits of each bar, and the number buffer
// kept to its 8 bytes.
#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <map>
#include <ostream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "game/binding/game_function.h"
#include "runtime/machine/cpu_state.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/interrupts.h"
#include "runtime/machine/keyboard_interrupts.h"
#include "tests/game/space/power/power_test.h"

namespace {

// A number or text drawn above a bar.
struct DrawnText {
  std::int32_t x, y;
  std::string text;
  friend bool operator==(const DrawnText&, const DrawnText&) = default;
};

// GoogleTest finds this overload by argument-dependent lookup and uses it in failure messages,
// where it would otherwise dump the bytes of the struct.
void PrintTo(const DrawnText& drawn, std::ostream* out) {
  *out << "\"" << drawn.text << "\" at (" << drawn.x << ", " << drawn.y << ")";
}

// The lines drawn so far, and how many there were when the poll came.
std::uint32_t g_readout_lines = 0;
std::uint32_t g_readout_lines_at_poll = 0;

// The handler is bound as a template argument and so cannot capture anything, which is why both
// counts are globals. A later poll overwrites the earlier count.
void note_readout_lines_at_poll() { g_readout_lines_at_poll = g_readout_lines; }

class PowerReadouts : public PowerTest {
 protected:
  void SetUp() override {
    PowerTest::SetUp();
    // No source in these tests equals -1 at the first drawing, so that drawing counts as a change
    // even when demand, store and load are all 0.
    PowerReadoutCache::demand.set(-1);

    for (const GameFn function :
         {GameFn::save_text_state, GameFn::select_font, GameFn::fill_screen_rect,
          GameFn::set_text_colours, GameFn::fill_hspan, GameFn::mark_rect_dirty,
          GameFn::restore_text_state})
      fake_neighbour(function);
    fake_neighbour(GameFn::draw_text_alt_entry, [this](const NeighbourCall& call) {
      // The text is read during the call, because its buffer belongs to the drawing's stack frame
      // and does not outlast it. The address is kept too, for the check of the buffer's bounds.
      texts_.push_back({static_cast<std::int32_t>(call.arguments[0]),
                        static_cast<std::int32_t>(call.arguments[1]),
                        peek_text(call.arguments[2])});
      text_buffers_.push_back(call.arguments[2]);
      return 0u;
    });
  }

  void draw(std::int32_t demand, std::int32_t store, std::int32_t load) {
    // All records are emptied first, so the checks after a draw() see that drawing alone, and an
    // empty record means that nothing was drawn.
    texts_.clear();
    text_buffers_.clear();
    clear_neighbour_calls();
    power().demand_sum().set(demand);
    power().store().set(store);
    power().load_sum().set(load);
    game_call<GameFn::panel_draw_gauge_readouts>(power().address());
  }

  // The rows of the lines drawn in the columns from `left`, top first.
  std::vector<std::uint32_t> lines_from(std::uint32_t left) const {
    std::vector<std::uint32_t> rows;
    // The arguments of fill_hspan are row, left, right and colour. The left column tells the bars
    // apart, and the rows keep the order of the calls.
    for (const NeighbourCall& call : calls_of(GameFn::fill_hspan))
      if (call.arguments[1] == left) rows.push_back(call.arguments[0]);
    return rows;
  }
  // The rows of a bar of height n: 355 - i for odd i < n, i <= 99.
  static std::vector<std::uint32_t> bar_rows(std::int32_t n) {
    std::vector<std::uint32_t> rows;
    // Height 25 gives i = 1 to 23, which is 12 lines on rows 354 to 332; height 50 gives 25 lines.
    // Heights 0 and 1 give none.
    for (std::int32_t i = 1; i < n && i <= 99; i += 2)
      rows.push_back(static_cast<std::uint32_t>(355 - i));
    return rows;
  }

  std::vector<DrawnText> texts_;
  std::vector<std::uint32_t> text_buffers_;
};

TEST_F(PowerReadouts, UnchangedSourcesDrawNothingAndKeepTheCache) {
  draw(600, 1800, 500);
  ASSERT_FALSE(neighbour_calls().empty());
  EXPECT_EQ(PowerReadoutCache::demand.get(), 600);
  EXPECT_EQ(PowerReadoutCache::store.get(), 1800);
  EXPECT_EQ(PowerReadoutCache::load.get(), 500);
  draw(600, 1800, 500);
  EXPECT_TRUE(neighbour_calls().empty());
  // Any one of the three changed draws all of it again.
  for (const auto& [demand, store, load] :
       {std::tuple{601, 1800, 500}, std::tuple{601, 1801, 500}, std::tuple{601, 1801, 501}}) {
    // The cache moves on with each drawing, so a step differs from the one before it in a single
    // source: demand, then store, then load.
    draw(demand, store, load);
    EXPECT_EQ(calls_of(GameFn::mark_rect_dirty).size(), 1u);
  }
}

TEST_F(PowerReadouts, ADrawingClearsTheBoxDrawsTheThreeBarsInTheirColoursAndMarksTheBox) {
  draw(600, 1800, 500);
  const std::vector<NeighbourCall> frame_calls =
      calls_among({GameFn::save_text_state, GameFn::select_font, GameFn::fill_screen_rect,
                   GameFn::set_text_colours, GameFn::mark_rect_dirty, GameFn::restore_text_state});
  std::vector<NeighbourCall> trimmed = frame_calls;
  const std::size_t arity[] = {0, 1, 5, 2, 2, 2, 4, 0};
  // The second bound keeps an unexpected extra call from reading past the arity table; the call
  // stays in the list and fails the comparison.
  for (std::size_t i = 0; i < trimmed.size() && i < std::size(arity); ++i)
    trimmed[i].arguments.resize(arity[i]);
  EXPECT_EQ(trimmed, (std::vector<NeighbourCall>{
                         {GameFn::save_text_state, {}},
                         {GameFn::select_font, {0}},
                         {GameFn::fill_screen_rect, {148, 238, 238, 356, 0}},
                         {GameFn::set_text_colours, {13, 0}},
                         {GameFn::set_text_colours, {16, 0}},
                         {GameFn::set_text_colours, {35, 0}},
                         {GameFn::mark_rect_dirty, {148, 238, 238, 356}},
                         {GameFn::restore_text_state, {}},
                     }));
  // 600 / 24 = 25, 1200 / 24 = 50, 500 / 10 = 50.
  EXPECT_EQ(texts_,
            (std::vector<DrawnText>{{160, 320, "60"}, {184, 295, "1200"}, {210, 295, "5"}}));
  // Heights also place the numbers, at y = 345 - height: 320 for the demand and 295 for the
  // others. The reserve is store less demand, 1800 - 600 = 1200, shown whole, while the demand is
  // shown divided by 10 and the load by 100.
  EXPECT_EQ(lines_from(157), bar_rows(25));
  EXPECT_EQ(lines_from(180), bar_rows(50));
  EXPECT_EQ(lines_from(210), bar_rows(50));
  // Each bar's right end and colour.
  const std::map<std::uint32_t, std::pair<std::uint32_t, std::uint32_t>> bars = {
      {157, {177, 13}}, {180, {207, 16}}, {210, {230, 35}}};
  for (const NeighbourCall& line : calls_of(GameFn::fill_hspan)) {
    SCOPED_TRACE(line.arguments[1]);
    // This stops at a line outside the three bars before at() would throw for the missing key.
    ASSERT_TRUE(bars.contains(line.arguments[1]));
    EXPECT_EQ(line.arguments[2], bars.at(line.arguments[1]).first);
    EXPECT_EQ(line.arguments[3], bars.at(line.arguments[1]).second);
  }
}

TEST_F(PowerReadouts, EachBarKeepsItsOwnLimitsAndTexts) {
  struct Case {
    const char* what;
    std::int32_t demand, store, load;
    std::vector<DrawnText> texts;
    std::int32_t demand_height, reserve_height, load_height;
  };
  // Negative values have their own texts: n1 for demand, n2 for reserve, n3 for load. A demand of
  // -5 raises the reserve to 105, whose height is 105 / 24 = 4. Demand and reserve heights are
  // held to 100, so 5000 / 24 = 208 puts the number at 245, but a load of 1500 moves its number up
  // by the full 150.
  const Case cases[] = {
      {"nothing", 0, 0, 0, {{160, 345, "0"}, {184, 345, "0"}, {210, 345, "0"}}, 0, 0, 0},
      {"a negative demand and load",
       -5,
       100,
       -1,
       {{160, 345, "n1"}, {184, 341, "105"}, {210, 345, "n3"}},
       0,
       4,
       0},
      {"a reserve over the limit",
       0,
       3000,
       0,
       {{160, 345, "0"}, {184, 245, "+1799"}, {210, 345, "0"}},
       0,
       100,
       0},
      {"a negative reserve",
       11,
       10,
       0,
       {{160, 345, "1"}, {184, 345, "n2"}, {210, 345, "0"}},
       0,
       0,
       0},
      {"a reserve of height 98 shows 100",
       0,
       98 * 24,
       0,
       {{160, 345, "0"}, {184, 245, "2352"}, {210, 345, "0"}},
       0,
       100,
       0},
      {"height 97 stays",
       0,
       97 * 24,
       0,
       {{160, 345, "0"}, {184, 248, "2328"}, {210, 345, "0"}},
       0,
       97,
       0},
      {"a demand over the limit",
       5000,
       0,
       0,
       {{160, 245, "500"}, {184, 345, "n2"}, {210, 345, "0"}},
       100,
       0,
       0},
      {"a load above height 100 lifts only its number",
       0,
       0,
       1500,
       {{160, 345, "0"}, {184, 345, "0"}, {210, 195, "15"}},
       0,
       0,
       150},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Cases share the cache, so two neighbouring cases with equal sources would leave the second
    // with nothing drawn.
    draw(c.demand, c.store, c.load);
    EXPECT_EQ(texts_, c.texts);
    EXPECT_EQ(lines_from(157), bar_rows(c.demand_height));
    EXPECT_EQ(lines_from(180), bar_rows(c.reserve_height));
    EXPECT_EQ(lines_from(210), bar_rows(c.load_height));
  }
  EXPECT_EQ(bar_rows(150).size(), 50u) << "no bar has more than 50 lines";
}

TEST_F(PowerReadouts, AHugeNumberIsCutToSevenCharactersInsideItsBuffer) {
  wrf64(0x4F84C3, 1.0);
  std::uint32_t frame_top = 0;
  std::vector<std::uint8_t> frame_before;
  const std::uint32_t caller_esp = g_cpu.esp;
  // save_text_state is the drawing's first call, so the snapshot is taken before a number is
  // written. The stack grows downwards, which puts the frame between this esp and the caller's.
  fake_neighbour(GameFn::save_text_state, [&](const NeighbourCall&) {
    frame_top = g_cpu.esp;
    frame_before = peek_bytes(frame_top, caller_esp - frame_top);
    return 0u;
  });
  draw(INT32_MAX, 0, 0);
  ASSERT_EQ(texts_.size(), 3u);
  // Seven digits and the closing zero fill the 8 bytes exactly.
  EXPECT_EQ(texts_[0].text, "2147483");
  const std::uint32_t buffer = text_buffers_[0];
  // Both bounds must hold before the offset is formed: a buffer outside the frame would make the
  // subtraction wrap or leave no bytes to compare.
  ASSERT_GT(buffer, frame_top);
  ASSERT_LT(buffer + 8, caller_esp);
  const std::size_t beside = buffer + 8 - frame_top;
  const std::vector<std::uint8_t> after = peek_bytes(frame_top, caller_esp - frame_top);
  EXPECT_EQ(
      std::vector<std::uint8_t>(after.begin() + static_cast<std::ptrdiff_t>(beside), after.end()),
      std::vector<std::uint8_t>(frame_before.begin() + static_cast<std::ptrdiff_t>(beside),
                                frame_before.end()))
      << "the stack above the buffer is untouched";
}

// A poll asked for before the drawing is served at the back edge of the
// first line's turn.
TEST_F(PowerReadouts, APendingPollIsServedAfterTheFirstLine) {
  fake_neighbour(GameFn::fill_hspan, [](const NeighbourCall&) {
    ++g_readout_lines;
    return 0u;
  });
  const ScopedGameFunction handler(
      GameFn::keyboard_irq_handler,
      &game_function<&note_readout_lines_at_poll, ReturnFrame::interrupt>);
  // The vector has to lead to the bound handler and a scan code has to wait before the flag is
  // raised, since the drawing serves the poll at its first chance.
  rt_set_pm_vector(kKeyboardVector, guest_address_of(GameFn::keyboard_irq_handler));
  push_keyboard_scan_code(0x1E);
  g_readout_lines = 0;
  g_readout_lines_at_poll = 0;
  g_poll_flag.store(1);
  draw(600, 1800, 500);
  // Lowered again so that no pending poll is carried into another test.
  g_poll_flag.store(0);
  // Heights 25, 50 and 50 give 12, 25 and 25 lines, so serving the poll in the middle of a bar
  // costs no line.
  EXPECT_EQ(g_readout_lines, 12u + 25u + 25u);
  EXPECT_EQ(g_readout_lines_at_poll, 1u);
}

}  // namespace
