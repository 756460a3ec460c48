// The edge advances and the left-edge routines: which rows and columns a
// triangle covers, the turn at M, the depth along the left edge, the calls
// through the span state, and the fields each left-edge routine moves.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "game/binding/game_function.h"
#include "game/render3d/camera.h"
#include "game/render3d/colour_tables.h"
#include "game/render3d/edge_stepping.h"
#include "game/records/render_window.h"
#include "game/render3d/span_state.h"
#include "runtime/machine/cpu_state.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/render3d/render3d_test.h"
#include "tests/game/support/game_function_fakes.h"

namespace {

enum class LeftEdgeCall { step, turn };

struct RecordedLeftEdgeCall {
  LeftEdgeCall kind;
  std::size_t row;  // the row being prepared
  std::uint32_t return_address;
};

// Globals, because the recording routines are plain functions called through the guest machine and
// have no fixture to store into.
std::vector<RecordedLeftEdgeCall> g_left_edge_calls;
std::size_t g_rows_drawn = 0;

// Records the call, then moves the left edge as the routine of the empty set.
template <LeftEdgeCall Kind>
void record_left_edge_call() {
  // On entry to a called routine the top of the guest stack holds the return address, which lets
  // the test check which advance made the call.
  g_left_edge_calls.push_back({Kind, g_rows_drawn, rd32(g_cpu.esp)});
  // The turn must do its real work, because it gives the left edge its slope below M; otherwise
  // the rows after M would go on along the first slope. The step of the empty set moves nothing,
  // so there is nothing to do for it.
  if constexpr (Kind == LeftEdgeCall::turn) turn_left_edge_none();
}

struct Span {
  // Columns are the whole part of 16.16 values. A row whose first equals its end is empty, as at
  // the tip of a triangle.
  std::int32_t first, end;  // columns first to end - 1
  friend bool operator==(const Span&, const Span&) = default;
};

class EdgeStepping : public Render3dTest {
 protected:
  // A row count that reaches below the buffer stops a triangle at its first row, so the camera and
  // the screen row must describe a buffer with room enough, here 480 rows, before an advance is
  // called.
  void SetUp() override {
    Render3dTest::SetUp();
    g_left_edge_calls.clear();
    g_rows_drawn = 0;
    SpanState::edge_record.set(kEdgeRecord.address());
    // The drawing buffer is the fixture's window, the triangle starts in its
    // top row.
    kCamera.buffer_height().set(480);
    kCamera.line_pitch().set(640);
    kCamera.view_offset().set(0);
    SpanState::screen_row.set(kRenderWindow.first_pixel().get());
    // The recording routines sit at those of the empty attribute set.
    SpanState::left_step_routine.set(guest_address_of(GameFn::step_left_edge_none));
    SpanState::left_turn_routine.set(guest_address_of(GameFn::turn_left_edge_none));
    fakes_.install(GameFn::step_left_edge_none,
                   &game_function<&record_left_edge_call<LeftEdgeCall::step>>);
    fakes_.install(GameFn::turn_left_edge_none,
                   &game_function<&record_left_edge_call<LeftEdgeCall::turn>>);
  }

  // What a span routine does: draws the first row, then one row after each
  // advance that gives 1.
  static std::vector<Span> draw_rows(GameFn advance) {
    // The first row is noted before any advance, so even a triangle that ends at once gives one
    // row. The count is stored before the call, which makes it the index of the row being
    // prepared: with row 0 drawn it is 1.
    std::vector<Span> rows;
    for (;;) {
      rows.push_back({kEdgeRecord.xl().get() >> 16, kEdgeRecord.xr().get() >> 16});
      g_rows_drawn = rows.size();
      const std::uint32_t more = game_call_address(guest_address_of(advance));
      if (more == 0) return rows;
      EXPECT_EQ(more, 1u);
      // Ends the loop for an advance that never gives 0; the comparison with the expected rows
      // then fails.
      if (rows.size() > 100) return rows;
    }
  }

 private:
  GameFunctionFakes fakes_;
};

// The x values and slopes are 16.16 fixed point, with slopes per row, so 0x8000 is half a column.
// rows_1 counts the rows above M and rows_2 those from M down. The tb slope belongs to the long
// edge, tm and mb to the two edges that meet at M.
struct EdgeCase {
  const char* name;
  GameFn advance;
  std::int32_t rows_1, rows_2, x_top, x_of_m, slope_tb, slope_tm, slope_mb;
  std::vector<Span> rows;
  std::size_t turn_row;  // 0: no turn
};

// For example, (10, -1, 10, 10) gives {10, 10}, {9, 10} and so on down to {1, 10}.
std::vector<Span> columns_from(std::int32_t first, std::int32_t step, std::int32_t end,
                               std::size_t count) {
  std::vector<Span> rows;
  for (std::size_t k = 0; k < count; ++k)
    rows.push_back({first + step * static_cast<std::int32_t>(k), end});
  return rows;
}

std::vector<Span> joined(std::vector<Span> a, const std::vector<Span>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

}  // namespace

// With advance_edges_right M lies on the right, so xl follows the long edge and xr changes slope
// at M; advance_edges_left is the mirror case, and there it is the left edge that turns. In the
// flat-top case row k runs from k / 2 to 10 - k / 2, cut to whole columns: row 3 is 1.5 to 8.5,
// which gives {1, 8}.
TEST_F(EdgeStepping, TrianglesCoverTheRowsFromTopToAboveTheBottomTurningExactlyAtM) {
  const GameFn right = GameFn::advance_edges_right;
  const GameFn left = GameFn::advance_edges_left;
  std::vector<Span> quad_right;
  std::vector<Span> quad_left;
  for (std::int32_t y = 0; y < 10; ++y) {
    // The two triangles share the diagonal. Row y has columns y to 9 in one and 0 to y - 1 in the
    // other, so each of the ten columns is covered exactly once, without gap or overlap.
    quad_right.push_back({y, 10});
    quad_left.push_back({0, y});
  }
  const std::vector<EdgeCase> cases = {
      // (0, 0), (10, 0), (5, 10): flat top, every call in the second part.
      {"flat top",
       right,
       0,
       10,
       0,
       10 << 16,
       0x8000,
       0,
       -0x8000,
       {{0, 10}, {0, 9}, {1, 9}, {1, 8}, {2, 8}, {2, 7}, {3, 7}, {3, 6}, {4, 6}, {4, 5}},
       0},
      // (10, 0), (0, 10), (10, 20): the left edge turns at M, xl = 0 exactly.
      {"turn at M", left, 10, 10, 10 << 16, 0, 0, -0x10000, 0x10000,
       joined(columns_from(10, -1, 10, 10), columns_from(0, 1, 10, 10)), 10},
      // (5, 0), (0, 6), (10, 6): flat bottom, the sixth call ends it.
      {"flat bottom",
       left,
       6,
       0,
       5 << 16,
       0,
       5 * 65536 / 6,
       -5 * 65536 / 6,
       0,
       {{5, 5}, {4, 5}, {3, 6}, {2, 7}, {1, 8}, {0, 9}},
       0},
      {"one row, flat", right, 0, 1, 0, 4 << 16, 0, 0, 0, {{0, 4}}, 0},
      {"one row, first part", left, 1, 0, 0, 0, 0, 0, 0, {{0, 0}}, 0},
      // (0, 0), (10, 5), (0, 10): M right of the long edge, xr = x of M at yM.
      {"right with both parts",
       right,
       5,
       5,
       0,
       10 << 16,
       0,
       0x20000,
       -0x20000,
       {{0, 0}, {0, 2}, {0, 4}, {0, 6}, {0, 8}, {0, 10}, {0, 8}, {0, 6}, {0, 4}, {0, 2}},
       0},
      // The fan (0, 0), (10, 0), (10, 10), (0, 10): its two triangles.
      {"quad, first triangle", right, 0, 10, 0, 10 << 16, 0x10000, 0, 0, quad_right, 0},
      {"quad, second triangle", left, 10, 0, 0, 0, 0x10000, 0, 0, quad_left, 0},
  };
  for (const EdgeCase& c : cases) {
    SCOPED_TRACE(c.name);
    g_left_edge_calls.clear();
    kEdgeRecord.rows_1().set(c.rows_1);
    kEdgeRecord.rows_2().set(c.rows_2);
    kEdgeRecord.xl().set(c.x_top);
    // With no rows above M, M lies in the top row and the right edge starts there. Otherwise both
    // edges start from the top corner.
    kEdgeRecord.xr().set(c.rows_1 == 0 ? c.x_of_m : c.x_top);
    kEdgeRecord.x_of_m().set(c.x_of_m);
    kEdgeRecord.slope_tb().set(c.slope_tb);
    kEdgeRecord.slope_tm().set(c.slope_tm);
    kEdgeRecord.slope_mb().set(c.slope_mb);
    EXPECT_EQ(draw_rows(c.advance), c.rows);
    // One left-edge call per row after the first; the turn prepares the row of M.
    ASSERT_EQ(g_left_edge_calls.size(), c.rows.size() - 1);
    for (const RecordedLeftEdgeCall& call : g_left_edge_calls) {
      // A turn needs M on the left edge and rows on both sides of it. The other cases expect steps
      // throughout, even the right-hand one with both parts, where only xr passes M.
      const bool turn = c.turn_row != 0 && call.row == c.turn_row;
      EXPECT_EQ(call.kind, turn ? LeftEdgeCall::turn : LeftEdgeCall::step) << call.row;
      EXPECT_EQ(call.return_address, guest_address_of(c.advance));
    }
  }
}

TEST_F(EdgeStepping, OnlyTheDepthVariantsMoveTheDepthWhichTakesMsValuesAtTheTurn) {
  struct Case {
    GameFn advance;
    std::vector<std::uint32_t> depths;
  };
  // With 3 + 3 rows the stepped depths are 100, 97, 94, 91, 88, 85 and the turned ones 100, 97,
  // 94, 1000, 1007, 1014. For the right-hand advance the left edge is the long one, so its depth
  // step stays the same past M.
  std::vector<std::uint32_t> stepped;
  std::vector<std::uint32_t> turned;
  for (std::uint32_t y = 0; y < 6; ++y) stepped.push_back(100 - 3 * y);
  for (std::uint32_t y = 0; y < 6; ++y) turned.push_back(y < 3 ? 100 - 3 * y : 1000 + 7 * (y - 3));
  const Case cases[] = {
      {GameFn::advance_edges_right_depth, stepped},
      {GameFn::advance_edges_left_depth, turned},
      {GameFn::advance_edges_right, std::vector<std::uint32_t>(6, 100)},
      {GameFn::advance_edges_left, std::vector<std::uint32_t>(6, 100)},
  };
  for (const Case& c : cases) {
    kEdgeRecord.rows_1().set(3);
    kEdgeRecord.rows_2().set(3);
    kEdgeRecord.depth().set(100);
    kEdgeRecord.depth_of_m().set(1000);
    kEdgeRecord.depth_step().set(-3);
    kEdgeRecord.depth_step_2().set(7);
    std::vector<std::uint32_t> depths;
    for (;;) {
      depths.push_back(kEdgeRecord.depth().get());
      if (game_call_address(guest_address_of(c.advance)) == 0) break;
    }
    EXPECT_EQ(depths, c.depths) << guest_address_of(c.advance);
  }
}

// A span routine fills a triangle of one colour into a 16 x 8 frame with
// guarded bytes before and after it; the edge advance alone ends the
// triangle (no line count).
TEST_F(EdgeStepping, ARowCountBeyondTheFrameDrawsOnlyTheFirstRowAndNothingOutsideIt) {
  constexpr std::uint32_t kPitch = 16;
  constexpr std::uint32_t kRows = 8;
  constexpr std::uint32_t kFrame = 0x00A00000;
  // Each guard is as large as 256 rows of the frame, so drawing that runs many rows too far still
  // leaves a mark in it.
  constexpr std::uint32_t kGuardBytes = 4096;
  constexpr std::uint8_t kGuard = 0xA5;
  constexpr std::uint8_t kColour = 0x3C;
  kRenderWindow.first_pixel().set(kFrame);
  kCamera.buffer_height().set(kRows);
  kCamera.line_pitch().set(kPitch);
  // The record's colour is 7, and the span routine puts this table entry into the frame. It
  // differs from both the guard byte and the zero background.
  wr8(kInverseColourTable + 7, kColour);
  // Puts the plain step in place of the recorder. The turn needs no such change, since the
  // right-hand advance does not turn the left edge.
  const ScopedGameFunction step_none(GameFn::step_left_edge_none,
                                     &game_function<&step_left_edge_none>);
  struct Case {
    std::int32_t rows_1, rows_2;
    std::uint32_t top_row;
    std::uint32_t rows_drawn;  // from the top row down
  };
  // A triangle is drawn in full when its top row plus both counts is at most 8, as in 5 + 0 + 3,
  // and gets one row when the sum is 9 or more. Two counts of 0x7FFFFFFF add up to -2 in 32 bits
  // and must still be refused. A negative count also leaves one row, even in -1 + 3, whose sum
  // would fit.
  for (const Case c : {Case{0, 8, 0, 8}, Case{3, 5, 0, 8}, Case{0, 3, 5, 3}, Case{0, 9, 0, 1},
                       Case{5, 4, 0, 1}, Case{0, 4, 5, 1}, Case{0, 1000000, 0, 1},
                       Case{0x7FFFFFFF, 0x7FFFFFFF, 0, 1}, Case{0, -1, 0, 1},
                       Case{0, INT32_MIN, 0, 1}, Case{-1, 3, 0, 1}, Case{2, -1, 0, 1}}) {
    SCOPED_TRACE(testing::Message() << c.rows_1 << " + " << c.rows_2 << " from row " << c.top_row);
    std::memset(guest_ptr(kFrame - kGuardBytes), kGuard, kGuardBytes);
    std::memset(guest_ptr(kFrame), 0, kPitch * kRows);
    std::memset(guest_ptr(kFrame + kPitch * kRows), kGuard, kGuardBytes);
    kEdgeRecord.rows_1().set(c.rows_1);
    kEdgeRecord.rows_2().set(c.rows_2);
    kEdgeRecord.colour().set(7);
    kEdgeRecord.mode_word().set(0);
    // With zero slopes each row covers columns 2 to 5, so the number of rows alone decides the
    // picture.
    kEdgeRecord.xl().set(2 << 16);
    kEdgeRecord.xr().set(6 << 16);
    kEdgeRecord.x_of_m().set(6 << 16);
    // The fields are handles onto the record in guest memory, so setting a copied handle still
    // changes the record.
    for (const auto slope : {kEdgeRecord.slope_tb(), kEdgeRecord.slope_tm(), kEdgeRecord.slope_mb()})
      slope.set(0);
    SpanState::screen_row.set(kFrame + c.top_row * kPitch);
    // The span routine reaches the advance through this address, so it must be set before the call
    // below.
    SpanState::edge_advance.set(guest_address_of(GameFn::advance_edges_right));
    SpanState::row_budget.set(0);
    game_call_address(guest_address_of(GameFn::span_group8_kind25));
    const auto guard_intact = [](std::uint32_t from) {
      const std::uint8_t* bytes = guest_ptr(from);
      return std::all_of(bytes, bytes + kGuardBytes, [](std::uint8_t b) { return b == kGuard; });
    };
    EXPECT_TRUE(guard_intact(kFrame - kGuardBytes));
    EXPECT_TRUE(guard_intact(kFrame + kPitch * kRows));
    // The frame as text: '#' for the triangle's colour, '.' for untouched.
    std::vector<std::string> picture, expected;
    for (std::uint32_t row = 0; row < kRows; ++row) {
      std::string line, wanted;
      for (std::uint32_t column = 0; column < kPitch; ++column) {
        const std::uint8_t pixel = rd8(kFrame + row * kPitch + column);
        // A byte that is neither the colour nor the background becomes '?', which no expected line
        // contains.
        line += pixel == kColour ? '#' : pixel == 0 ? '.' : '?';
        const bool drawn = row >= c.top_row && row < c.top_row + c.rows_drawn;
        wanted += drawn && column >= 2 && column < 6 ? '#' : '.';
      }
      picture.push_back(line);
      expected.push_back(wanted);
    }
    EXPECT_EQ(picture, expected);
  }
}

using EdgeSteppingDeathTest = EdgeStepping;

// With two rows above M the first advance is still in the first part, so it calls the step routine
// and not the turn. That is why only the step address is replaced by one that belongs to no known
// routine.
TEST_F(EdgeSteppingDeathTest, AnAdvanceEndsAtAnUnknownLeftEdgeRoutineWithCallToUnknownCode) {
  kEdgeRecord.rows_1().set(2);
  kEdgeRecord.rows_2().set(2);
  SpanState::left_step_routine.set(0x004BE9ED);
  EXPECT_EXIT(game_call_address(guest_address_of(GameFn::advance_edges_left)),
              ::testing::ExitedWithCode(1), "call to unknown code 004be9ed from 004be3a8");
}

namespace {

// The `EdgeRecord` as words by offset, for a model that names no field.
struct RecordWords {
  std::array<std::uint32_t, EdgeRecord::kBytes / 4> words;
  // Offsets are in bytes, as in the record, and must be multiples of 4 below EdgeRecord::kBytes.
  std::uint32_t& at(std::uint32_t offset) { return words[offset / 4]; }
  // Adds the step at `step` to the fraction at `fraction`; true on a carry.
  bool add_fraction(std::uint32_t fraction, std::uint32_t step) {
    // An unsigned sum that wraps is smaller than what it started from: 0xF0000000 + 0x20000000
    // gives 0x10000000, a carry, while 0x10000000 + 0x20000000 gives 0x30000000, none.
    const std::uint32_t before = at(fraction);
    at(fraction) += at(step);
    return at(fraction) < before;
  }
  friend bool operator==(const RecordWords&, const RecordWords&) = default;
};

// Takes the whole record, so that a comparison also finds a change to a word the routine should
// have left alone.
RecordWords read_edge_record() {
  RecordWords record{};
  for (std::uint32_t k = 0; k < record.words.size(); ++k)
    record.words[k] = rd32(kEdgeRecord.address() + 4 * k);
  return record;
}

void write_edge_record(const RecordWords& record) {
  for (std::uint32_t k = 0; k < record.words.size(); ++k)
    wr32(kEdgeRecord.address() + 4 * k, record.words[k]);
}

struct AttributeSet {
  GameFn step, turn;
  bool light, fog, texture;
};

// Light and fog follow one pattern, with the fog words 40 bytes after the light words: the
// fraction gains its step, and a carry adds 256 to the whole value on top of its own step. Texture
// has two fractions but a single position at 232, where a carry of u adds 1 and a carry of v adds
// the word at 216.
void model_step(RecordWords& r, const AttributeSet& set) {
  if (set.light) {
    const bool carried = r.add_fraction(64, 80);
    r.at(96) += r.at(84) + (carried ? 256 : 0);
  }
  if (set.fog) {
    const bool carried = r.add_fraction(104, 120);
    r.at(136) += r.at(124) + (carried ? 256 : 0);
  }
  if (set.texture) {
    const bool u_carried = r.add_fraction(144, 172);
    const bool v_carried = r.add_fraction(148, 208);
    r.at(232) += r.at(212) + (u_carried ? 1 : 0) + (v_carried ? r.at(216) : 0);
  }
}

void model_turn(RecordWords& r, const AttributeSet& set) {
  struct Copy {
    std::uint32_t to, from;
  };
  // This word is replaced in every set, even the empty one.
  r.at(20) = r.at(32);
  const auto copy = [&](std::initializer_list<Copy> copies) {
    // No word copied to is also copied from, so the order of the copies does not matter.
    for (const Copy& c : copies) r.at(c.to) = r.at(c.from);
  };
  // The turn replaces the fraction and the whole value as well as their steps, so nothing
  // accumulated above M is carried on below it.
  if (set.light) copy({{80, 72}, {84, 76}, {64, 68}, {96, 100}});
  if (set.fog) copy({{120, 112}, {124, 116}, {104, 108}, {136, 140}});
  if (set.texture)
    copy({{172, 184}, {208, 220}, {212, 224}, {216, 228}, {144, 152}, {148, 156}, {232, 236}});
}

// A record of distinct words whose left-edge fractions all carry, or none.
RecordWords sentinel_record(std::uint32_t seed, bool carries) {
  RecordWords r{};
  for (std::uint32_t k = 0; k < r.words.size(); ++k)
    r.words[k] = seed * 0x9E3779B9u + 0x01010101u * k;
  for (const std::uint32_t fraction : {64u, 104u, 144u, 148u})
    r.at(fraction) = carries ? 0xF0000000 : 0x10000000;
  // One step value serves all four fractions: added to 0xF0000000 it wraps, added to 0x10000000 it
  // does not. The remaining words stay distinct, so a copy from the wrong offset shows.
  for (const std::uint32_t step : {80u, 120u, 172u, 208u}) r.at(step) = 0x20000000;
  return r;
}

}  // namespace

// Runs seven attribute sets, each with its step and its turn, with and without carries: 28 calls
// in all. The model is told only which attributes a set has, and the record must match it word for
// word.
TEST_F(EdgeStepping, EachLeftEdgeRoutineMovesExactlyTheFieldsOfItsAttributeSet) {
  const AttributeSet sets[] = {
      {GameFn::step_left_edge_lft, GameFn::turn_left_edge_lft, true, true, true},
      {GameFn::step_left_edge_lt, GameFn::turn_left_edge_lt, true, false, true},
      {GameFn::step_left_edge_ft, GameFn::turn_left_edge_ft, false, true, true},
      {GameFn::step_left_edge_t, GameFn::turn_left_edge_t, false, false, true},
      {GameFn::step_left_edge_lf, GameFn::turn_left_edge_lf, true, true, false},
      {GameFn::step_left_edge_l, GameFn::turn_left_edge_l, true, false, false},
      {GameFn::step_left_edge_none, GameFn::turn_left_edge_none, false, false, false},
  };
  // The real routines, not the fixture's fakes.
  const ScopedGameFunction step_none(GameFn::step_left_edge_none,
                                     &game_function<&step_left_edge_none>);
  const ScopedGameFunction turn_none(GameFn::turn_left_edge_none,
                                     &game_function<&turn_left_edge_none>);
  for (const AttributeSet& set : sets) {
    for (const bool carries : {false, true}) {
      for (const bool turn : {false, true}) {
        SCOPED_TRACE(testing::Message() << std::hex << guest_address_of(turn ? set.turn : set.step)
                                        << (carries ? " carrying" : ""));
        // The model and the guest routine start from the same words, so any difference afterwards
        // comes from the routine's own moves.
        RecordWords expected = sentinel_record(guest_address_of(set.step), carries);
        write_edge_record(expected);
        game_call_address(guest_address_of(turn ? set.turn : set.step));
        if (turn)
          model_turn(expected, set);
        else
          model_step(expected, set);
        EXPECT_EQ(read_edge_record(), expected);
      }
    }
  }
}
