/*
 * Runs the game's beam effect on the simulated machine and compares its record, heap use, drawing
 * calls and frame pixels with worked values. A setup splits the line between two points into
 * segments and allocates the point array; the draws then go through four phases in four rounds,
 * and the sixteenth releases the array. Tests that stop earlier release it themselves. The suites
 * are aliases of one fixture, so they share its setup and differ in their reported names. Later
 * tests cover the anchors that supply the ends, the control that redraws the effect, and the point
 * helpers.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <utility>
#include <vector>

#include "game/binding/game_function.h"
#include "game/interface/beam_effect.h"
#include "game/records/game_clock.h"
#include "game/records/ui_control.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/program.h"
#include "tests/game/interface/beam_effect_test.h"
#include "tests/game/support/game_call_recorder.h"
#include "tests/game/support/shell_heap_fakes.h"
#include "tests/support/video_fixture.h"

namespace {

using BeamSetup = BeamEffectTest;
using BeamDrawing = BeamEffectTest;
using BeamSteps = BeamEffectTest;

const BeamEffect kBeamTestEffect(kBeamEffect);

struct BeamXy {
  std::int32_t x, y;
  friend bool operator==(const BeamXy&, const BeamXy&) = default;
};

// Reads the record's point array, 4 bytes a point. The loop includes the segment count itself,
// because n segments have n + 1 ends. Call it while the effect is active, as the last step
// releases the array.
std::vector<BeamXy> beam_effect_points() {
  std::vector<BeamXy> points;
  for (std::int32_t i = 0; i <= kBeamTestEffect.segments().get(); ++i) {
    const Point2D p(kBeamTestEffect.points().get() + 4 * static_cast<std::uint32_t>(i));
    points.push_back({p.x().get(), p.y().get()});
  }
  return points;
}

// Builds an expected call. Coordinates are recorded as 32-bit words, so a negative one is cast the
// same way: -1 becomes 0xFFFFFFFF.
RecordedCall beam_line_call(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2,
                  std::uint32_t colour) {
  return {GameFn::draw_line_in_clip,
          {static_cast<std::uint32_t>(x1), static_cast<std::uint32_t>(y1),
           static_cast<std::uint32_t>(x2), static_cast<std::uint32_t>(y2), colour}};
}

// A line in `colour`, with its two neighbours offset by (sx, sy) in
// `side` when `wide`.
void add_beam_lines(std::vector<RecordedCall>& lines, BeamXy a, BeamXy b, bool wide, std::int32_t sx,
               std::int32_t sy, std::uint32_t colour, std::uint32_t side) {
  // The calls are compared as a sequence, so the order counts: the side at minus the offset, the
  // centre, the side at plus. With offset (1, 0), a centre at x = 100 has sides at 99 and 101.
  if (wide) lines.push_back(beam_line_call(a.x - sx, a.y - sy, b.x - sx, b.y - sy, side));
  lines.push_back(beam_line_call(a.x, a.y, b.x, b.y, colour));
  if (wide) lines.push_back(beam_line_call(a.x + sx, a.y + sy, b.x + sx, b.y + sy, side));
}

}  // namespace

// Width plus height picks the segment count: up to 120 gives 8, up to 240 gives 16, up to 480
// gives 32, and more gives 64. The side offset runs along y when the box is wider than high and
// along x otherwise, so a square box takes (1, 0).
TEST_F(BeamSetup, TheLinesSpanPicksTheSegmentsAndTheSideOffsetAndThePointsDivideIt) {
  const struct {
    BeamXy first, second;
    std::int16_t segments, side_x, side_y;
  } cases[] = {
      {{100, 100}, {400, 300}, 64, 0, 1},  // dx + dy = 500
      {{400, 300}, {100, 100}, 64, 0, 1},  // the same, ends swapped
      {{100, 100}, {200, 150}, 16, 0, 1},  // 150
      {{0, 240}, {480, 240}, 32, 0, 1},    // exactly 480, horizontal
      {{0, 0}, {241, 0}, 32, 0, 1},        // 241
      {{0, 0}, {240, 0}, 16, 0, 1},        // exactly 240
      {{20, 10}, {20, 130}, 8, 1, 0},      // exactly 120, vertical
      {{50, 50}, {110, 110}, 8, 1, 0},     // a square box
      {{0, 0}, {121, 0}, 16, 0, 1},        // 121
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.first.x << "," << c.first.y << " " << c.second.x << ","
                                    << c.second.y);
    wr32(kGameClock, 777);
    set_up_effect(static_cast<std::int16_t>(c.first.x), static_cast<std::int16_t>(c.first.y),
                  static_cast<std::int16_t>(c.second.x), static_cast<std::int16_t>(c.second.y));
    EXPECT_EQ(kBeamTestEffect.segments().get(), c.segments);
    EXPECT_EQ(kBeamTestEffect.side_x().get(), c.side_x);
    EXPECT_EQ(kBeamTestEffect.side_y().get(), c.side_y);
    EXPECT_EQ(kBeamTestEffect.min_x().get(), std::min(c.first.x, c.second.x));
    EXPECT_EQ(kBeamTestEffect.max_y().get(), std::max(c.first.y, c.second.y));
    EXPECT_EQ(kBeamTestEffect.width().get(), std::abs(c.second.x - c.first.x));
    EXPECT_EQ(kBeamTestEffect.height().get(), std::abs(c.second.y - c.first.y));
    // The box is sorted but the ends are not: from (400, 300) to (100, 100) the least x is 100,
    // while the first point stays (400, 300).
    EXPECT_EQ((BeamXy{kBeamTestEffect.first().x().get(), kBeamTestEffect.first().y().get()}), c.first);
    EXPECT_EQ((BeamXy{kBeamTestEffect.second_x().get(), kBeamTestEffect.second_y().get()}), c.second);
    const std::vector<BeamXy> points = beam_effect_points();
    EXPECT_EQ(points.front(), c.first);
    EXPECT_EQ(points.back(), c.second);
    EXPECT_EQ(kBeamTestEffect.active().get(), 1);
    EXPECT_EQ(kBeamTestEffect.phase().get(), 0);
    EXPECT_EQ(kBeamTestEffect.round().get(), 0);
    EXPECT_EQ(kBeamTestEffect.start_clock().get(), 777u);
    EXPECT_EQ((std::vector<std::uint32_t>{rd32(kBeamTestEffect.clip()), rd32(kBeamTestEffect.clip() + 4),
                                          rd32(kBeamTestEffect.clip() + 8), rd32(kBeamTestEffect.clip() + 12)}),
              (std::vector<std::uint32_t>{0, 0, 639, 479}));
    // The effect was not played to its end, so its array is still allocated, and the next case
    // replaces the pointer to it.
    game_call<GameFn::mem_release>(kBeamTestEffect.points().get());
  }
}

// Point i lies at i * 10 / 8 and i * -7 / 8, rounded towards zero. For i = 3 that is 30 / 8 = 3
// and -21 / 8 = -2, where rounding down would give -3.
TEST_F(BeamSetup, EachPointFollowsTheTruncatingDivisionOfItsShareOfTheLine) {
  set_up_effect(0, 0, 10, -7);
  ASSERT_EQ(kBeamTestEffect.segments().get(), 8);
  EXPECT_EQ(beam_effect_points(), (std::vector<BeamXy>{{0, 0},
                                              {1, 0},
                                              {2, -1},
                                              {3, -2},
                                              {5, -3},
                                              {6, -4},
                                              {7, -5},
                                              {8, -6},
                                              {10, -7}}));
  // The array came from the heap as n + 1 points.
  EXPECT_EQ(g_shell_fakes.allocs.back().size, 9u * 4);
}

TEST_F(BeamSetup, WithoutMemoryForThePointsTheEffectStaysInactiveAndDrawsNothing) {
  // A first setup that succeeds leaves the effect active, so the zeros expected below must come
  // from the one that fails.
  set_up_effect(100, 100, 140, 100);
  // The second setup replaces the pointer, so the first array's address is kept here for the
  // release at the end.
  const std::uint32_t earlier = kBeamTestEffect.points().get();
  g_shell_fakes.alloc_fails = true;
  set_up_effect(100, 100, 400, 300);
  g_shell_fakes.alloc_fails = false;
  EXPECT_EQ(kBeamTestEffect.points().get(), 0u);
  EXPECT_EQ(kBeamTestEffect.active().get(), 0);

  GameCallRecorder recorder;
  recorder.fake(GameFn::draw_line_in_clip, 5);
  recorder.fake(GameFn::draw_picture_scaled, 7);
  recorder.fake(GameFn::mark_rect_dirty, 4);
  // With pictures in the table, an empty record of calls is due to the inactive effect and not to
  // a lack of pictures.
  give_pictures(4);
  draw();
  EXPECT_TRUE(recorder.calls().empty());
  game_call<GameFn::mem_release>(earlier);
}

// Phase p strokes segments p and p + 4 of the eight. For phase 3 that would include segment 7, the
// last one, which is left out, so 3 stands alone. Even phases add side lines to the beam and to
// its strokes; odd ones draw the centres alone.
TEST_F(BeamDrawing, EachPhaseDrawsItsLineAndStrokesOnEveryFourthSegmentButTheLast) {
  set_up_effect(100, 100, 100, 200);  // n = 8, vertical: sides offset in x
  ASSERT_EQ(kBeamTestEffect.segments().get(), 8);
  const std::vector<BeamXy> points = beam_effect_points();
  const struct {
    std::vector<int> segments;
  } phases[] = {{{0, 4}}, {{1, 5}}, {{2, 6}}, {{3}}};
  GameCallRecorder recorder;
  recorder.fake(GameFn::draw_line_in_clip, 5);
  for (int phase = 0; phase < 4; ++phase) {
    SCOPED_TRACE(phase);
    const bool wide = phase % 2 == 0;
    std::vector<RecordedCall> expected;
    // The full beam comes first, and the strokes go over it in their own colours.
    add_beam_lines(expected, points.front(), points.back(), wide, 1, 0, 205, 166);
    for (const int i : phases[phase].segments)
      add_beam_lines(expected, points[static_cast<std::size_t>(i)],
                points[static_cast<std::size_t>(i) + 1], wide, 1, 0, 165, 167);
    // Each draw moves the effect on by one phase, so the passes have to run in phase order and the
    // record is emptied before each.
    recorder.clear();
    draw();
    EXPECT_EQ(recorder.calls(), expected);
  }
  game_call<GameFn::mem_release>(kBeamTestEffect.points().get());
}

TEST_F(BeamDrawing, APhaseZeroDrawPaintsTheWideLineAndStrokesAndMarksItsAreas) {
  // Horizontal, n = 8: segments of two pixels; strokes on 10..12 and 18..20.
  set_up_effect(10, 20, 26, 20);
  GameCallRecorder recorder;
  // Dirty marking is faked but line drawing is not, so the lines really reach the frame.
  recorder.fake(GameFn::mark_rect_dirty, 4);
  draw();
  // A window of 31 by 11 pixels from (5, 15) to (35, 25). It is larger than the beam, so a stray
  // pixel beside it shows too. Pixel (10, 20) falls at index 5 * 31 + 5 = 160.
  std::vector<std::uint8_t> expected(11 * 31, 0);
  auto put = [&](int x, int y, std::uint8_t colour) {
    expected[static_cast<std::size_t>((y - 15) * 31 + (x - 5))] = colour;
  };
  for (int x = 10; x <= 26; ++x) {
    // A stroke includes both ends of its segment, so a segment of two pixels paints three.
    const bool stroke = (x >= 10 && x <= 12) || (x >= 18 && x <= 20);
    put(x, 19, stroke ? 167 : 166);
    put(x, 20, stroke ? 165 : 205);
    put(x, 21, stroke ? 167 : 166);
  }
  std::vector<std::uint8_t> seen;
  for (std::uint32_t y = 15; y <= 25; ++y) {
    const auto row = peek_bytes(kFrame + y * VideoFixture::kWidth + 5, 31);
    seen.insert(seen.end(), row.begin(), row.end());
  }
  EXPECT_EQ(seen, expected);
  // The first area surrounds the first point by 56 in x and 48 in y: 10 - 56 = -46, 20 - 48 = -28,
  // 66 and 68. It is passed on without being cut to the screen. The second is the box of the line
  // itself, without the side lines.
  const auto u = [](std::int32_t v) { return static_cast<std::uint32_t>(v); };
  EXPECT_EQ(recorder.calls(),
            (std::vector<RecordedCall>{{GameFn::mark_rect_dirty, {u(-46), u(-28), 66, 68}},
                                       {GameFn::mark_rect_dirty, {10, 20, 26, 20}}}));
  game_call<GameFn::mem_release>(kBeamTestEffect.points().get());
}

TEST_F(BeamDrawing, LinesWithAnEndOutsideTheClipAreLeftOut) {
  // Along the top row: the side lines above row 0 are not drawn.
  set_up_effect(5, 0, 21, 0);
  // Segments are two pixels long here, so x = 5 lies on the stroke 5..7 and x = 10 between the
  // strokes. Row 1 holds the side line that is still inside the clip.
  draw();
  EXPECT_EQ(rd8(kFrame + 5), 165);
  EXPECT_EQ(rd8(kFrame + 10), 205);
  EXPECT_EQ(rd8(kFrame + VideoFixture::kWidth + 10), 166);
  EXPECT_EQ(rd8(kFrame + VideoFixture::kWidth + 5), 167);
  game_call<GameFn::mem_release>(kBeamTestEffect.points().get());
}

// Step s shows picture s * count / 16, rounded down: with 4 pictures, step 7 gives 28 / 16 = 1. An
// empty table shows nothing, yet the effect still lasts sixteen steps.
TEST_F(BeamSteps, PicturesFollowTheStepsSpreadOverSixteenThenTheEffectEndsAndReleasesItsPoints) {
  const struct {
    std::int16_t count;
    std::vector<int> shown;
  } cases[] = {
      {16, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}},
      {4, {0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3}},
      {0, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.count);
    const std::vector<std::uint32_t> pictures = give_pictures(c.count);
    set_up_effect(300, 200, 340, 230);
    // Read before the draws, since the effect clears its pointer when it ends.
    const std::uint32_t points = kBeamTestEffect.points().get();
    GameCallRecorder recorder;
    recorder.fake(GameFn::draw_picture_scaled, 7);
    for (int step = 0; step < 16; ++step) {
      EXPECT_EQ(kBeamTestEffect.active().get(), 1);
      draw();
    }
    std::vector<RecordedCall> expected;
    for (const int index : c.shown)
      expected.push_back({GameFn::draw_picture_scaled,
                          {300, 200, pictures[static_cast<std::size_t>(index)], 0, 128,
                           static_cast<std::uint32_t>(-56), static_cast<std::uint32_t>(-48)}});
    EXPECT_EQ(recorder.calls(), expected);
    EXPECT_EQ(kBeamTestEffect.active().get(), 0);
    EXPECT_EQ(kBeamTestEffect.points().get(), 0u);
    // The effect releases the very block it was given, so this test makes no release of its own.
    EXPECT_EQ(g_shell_fakes.releases.back(), points);
    recorder.clear();
    draw();  // inactive: nothing
    EXPECT_TRUE(recorder.calls().empty());
  }
}

// A draw whose flag has a non-zero low byte takes its step and sets the skip. The next draw uses
// the skip up without a step, so a control's redraw followed by the loop's own draw counts once.
TEST_F(BeamSteps, ADrawFromTheControlMakesTheNextDrawOnlyClearTheSkip) {
  give_pictures(16);
  set_up_effect(300, 200, 340, 230);
  GameCallRecorder recorder;
  recorder.fake(GameFn::draw_picture_scaled, 7);
  draw(0x101);  // only the low byte counts
  EXPECT_EQ(kBeamTestEffect.skip_next().get(), 1);
  draw(0);
  EXPECT_EQ(kBeamTestEffect.skip_next().get(), 0);
  EXPECT_EQ(kBeamTestEffect.phase().get(), 1);
  EXPECT_EQ(recorder.calls().size(), 1u);
  // The word is not zero but its low byte is, so this draw takes its step, from phase 1 to 2, and
  // leaves no skip behind.
  draw(0x100);
  EXPECT_EQ(kBeamTestEffect.skip_next().get(), 0);
  EXPECT_EQ(kBeamTestEffect.phase().get(), 2);
  game_call<GameFn::mem_release>(kBeamTestEffect.points().get());
}

namespace {

using BeamAnchors = BeamEffectTest;
using BeamControl = BeamEffectTest;
using BeamPoints = BeamEffectTest;

// Scratch places in the test data. The 264 bytes cleared for the object end at offset 0x907, short
// of the sprite at 0xA00.
constexpr std::uint32_t kBeamAnchorObject = kControlTestData + 0x800;
constexpr std::uint32_t kBeamAnchorSprite = kControlTestData + 0xA00;
constexpr std::uint32_t kBeamAnchorOut = kControlTestData + 0xC00;

// Each id has a row of 72 bytes, which is twelve entries of 6: two offsets and a value. Id 3,
// index 2 lies 216 + 12 = 228 bytes in. An index of 12 or more would write into the next id's row.
void poke_beam_anchor(std::int32_t id, std::int32_t index, std::int16_t dx, std::int16_t dy,
                 std::int16_t value) {
  const auto entry = static_cast<std::uint32_t>(0x559924 + 72 * id + 6 * index);
  wr16(entry, static_cast<std::uint16_t>(dx));
  wr16(entry + 2, static_cast<std::uint16_t>(dy));
  wr16(entry + 4, static_cast<std::uint16_t>(value));
}

// What the anchor is worked out from. An offset of -1 stands for none, and `sprite` decides
// whether the object's sprite pointer is filled in or null.
struct BeamAnchorObject {
  std::int32_t id, x, y, offset_x, offset_y;
  std::int16_t height;
  bool sprite;
};

// The anchor of the object; the value it hands back.
std::pair<BeamXy, std::int32_t> beam_anchor_of(const BeamAnchorObject& o, std::int32_t index) {
  const std::vector<std::uint8_t> zeros(264, 0);
  poke_bytes(kBeamAnchorObject, zeros);
  wr32(kBeamAnchorObject, static_cast<std::uint32_t>(o.id));
  wr32(kBeamAnchorObject + 16, static_cast<std::uint32_t>(o.x));
  wr32(kBeamAnchorObject + 20, static_cast<std::uint32_t>(o.y));
  wr32(kBeamAnchorObject + 28, static_cast<std::uint32_t>(o.offset_x));
  wr32(kBeamAnchorObject + 32, static_cast<std::uint32_t>(o.offset_y));
  wr16(kBeamAnchorObject + 64, static_cast<std::uint16_t>(o.height));
  wr32(kBeamAnchorObject + 232, o.sprite ? kBeamAnchorSprite : 0);
  // A marker that no case expects, so a call that does not write its value is noticed.
  wr32(kBeamAnchorOut + 4, 0xDEADBEEF);
  game_call<GameFn::compute_object_anchor>(kBeamAnchorSprite, kBeamAnchorObject, kBeamAnchorOut,
                                           kBeamAnchorOut + 4, index);
  return {{Point2D(kBeamAnchorOut).x().get(), Point2D(kBeamAnchorOut).y().get()},
          rds32(kBeamAnchorOut + 4)};
}

}  // namespace

// Ids up to 15 add the scaled table offset to the sprite's x and subtract it from its y. Higher
// ids use their own place plus the offsets if both are given, else the sprite's centre, else a
// point half the height above their place; they hand back 6.
TEST_F(BeamAnchors, ObjectsUpToFifteenTakeTheirScaledTableEntryOthersTheirOwnPlace) {
  // The sprite at (200, 150) with the rectangle (10, 20) to (31, 45).
  UiControl sprite(kBeamAnchorSprite);
  sprite.left().set(10);
  sprite.top().set(20);
  sprite.right().set(31);
  sprite.bottom().set(45);
  wr16(kBeamAnchorSprite + 80, 200);
  wr16(kBeamAnchorSprite + 82, 150);
  // 256 stands for a scale of one. The product is shifted right by 8, which rounds down: -3 * 384
  // = -1152 gives -5, so x = 200 - 5 = 195, and 5 * 384 = 1920 gives 7, so y = 150 - 7 = 143.
  g_beam_sprite_scale = 384;  // 1.5
  poke_beam_anchor(3, 2, 10, -8, -2);
  poke_beam_anchor(15, 11, -3, 5, 9);
  poke_beam_anchor(0, 0, 7, 7, 1);

  // The sprite's centre is (10 + 31) / 2 = 20 and (20 + 45) / 2 = 32. A height of -31 halves to
  // -15 and gives 400 + 15 = 415, where a shift would give 416.
  const struct {
    const char* what;
    BeamAnchorObject object;
    std::int32_t index;
    BeamXy point;
    std::int32_t value;
  } cases[] = {
      {"table entry", {3, 0, 0, -1, -1, 0, true}, 2, {215, 162}, -2},
      {"shifts round down", {15, 0, 0, -1, -1, 0, true}, 11, {195, 143}, 9},
      {"id 0", {0, 0, 0, 4, 4, 0, true}, 0, {210, 140}, 1},
      {"offsets", {20, 300, 400, 4, 5, 0, true}, 0, {304, 405}, 6},
      {"one offset missing: the sprite's centre", {20, 300, 400, -1, 5, 0, true}, 0, {20, 32}, 6},
      {"no offsets, no sprite", {20, 300, 400, -1, -1, 31, false}, 0, {300, 385}, 6},
      {"a negative height truncates", {20, 300, 400, 4, -1, -31, false}, 0, {300, 415}, 6},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto [point, value] = beam_anchor_of(c.object, c.index);
    EXPECT_EQ(point, c.point);
    EXPECT_EQ(value, c.value);
  }
}

// The control covers the line's box widened by one pixel together with the picture's area, 57
// either way in x and 49 in y around the first point. From (100, 100) to (400, 300) the left is
// 100 - 57 = 43 and the right 401, which lies beyond 157. Swapping the ends moves the picture's
// area to the other corner.
TEST_F(BeamControl, TheControlCoversTheLineAndThePicturesAreaUnderTheScreenRoot) {
  const struct {
    BeamXy first, second, top_left, bottom_right;
  } cases[] = {
      {{320, 240}, {320, 240}, {263, 191}, {377, 289}},
      {{100, 100}, {400, 300}, {43, 51}, {401, 301}},
      {{400, 300}, {100, 100}, {99, 99}, {457, 349}},
  };
  for (const auto& c : cases) {
    const std::uint32_t first =
        poke_points(static_cast<std::int16_t>(c.first.x), static_cast<std::int16_t>(c.first.y),
                    static_cast<std::int16_t>(c.second.x), static_cast<std::int16_t>(c.second.y));
    const std::uint32_t address =
        game_call<GameFn::create_beam_effect_control>(first, first + 4);
    ASSERT_NE(address, 0u);
    const UiControl control(address);
    EXPECT_EQ(control.parent().get(), kScreenRoot);
    // Placed relative to the screen root at (0, 0).
    const std::uint32_t placement = control.placement();
    EXPECT_EQ((BeamXy{rds16(placement), rds16(placement + 2)}), c.top_left);
    EXPECT_EQ((BeamXy{rds16(placement + 4), rds16(placement + 6)}), c.bottom_right);
    EXPECT_TRUE(control.has(kControlKeepsBackground));
    ASSERT_EQ(control.handler_count().get(), 1);
    const UiHandler entry(control.handlers().get());
    EXPECT_EQ(entry.kind().get(), kDrawHandler);
    EXPECT_EQ(entry.caller_value().get(), 0u);
    EXPECT_EQ(entry.routine().get(), 0x441B22u);
    // Destroying the control does not release its memory, so the block is released separately, and
    // afterwards.
    game_call<GameFn::destroy_control>(address);
    game_call<GameFn::mem_release>(address);
  }
}

TEST_F(BeamControl, WithoutMemoryThereIsNoControl) {
  // The control table is kept for comparison: a failed creation must not leave an entry in it.
  const std::vector<std::uint32_t> before = table();
  g_shell_fakes.alloc_fails = true;
  const std::uint32_t first = poke_points(320, 240, 330, 250);
  EXPECT_EQ(game_call<GameFn::create_beam_effect_control>(first, first + 4), 0u);
  g_shell_fakes.alloc_fails = false;
  EXPECT_EQ(table(), before);
}

// The getters fill just the low half of their result and leave the upper half of the point's
// address in place: 0x00620010 with x = 0xFFFE gives 0x0062FFFE. A caller has to use the low 16
// bits alone.
TEST_F(BeamPoints, AccessorsReadAndWriteTheSixteenBitCoordinates) {
  constexpr std::uint32_t kPoint = 0x00620010;
  wr32(kPoint, 0x1234FFFE);  // x = -2, y = 0x1234
  EXPECT_EQ(game_call<GameFn::point_get_x>(kPoint), 0x0062FFFEu);
  EXPECT_EQ(game_call<GameFn::point_get_y>(kPoint), 0x00621234u);
  // The setters store the low half of their argument, here 5 and 0x8000, which together read as
  // 0x80000005.
  game_call<GameFn::point_set_x>(kPoint, 0xABCD0005u);
  game_call<GameFn::point_set_y>(kPoint, 0xFFFF8000u);
  EXPECT_EQ(rd32(kPoint), 0x80000005u);

  constexpr std::uint32_t kCopy = kPoint + 8;
  wr32(kCopy + 4, 0x77777777);
  EXPECT_EQ(game_call<GameFn::point_assign>(kCopy, kPoint), kCopy);
  EXPECT_EQ(rd32(kCopy), 0x80000005u);
  EXPECT_EQ(rd32(kCopy + 4), 0x77777777u);  // nothing past the point
  EXPECT_EQ(game_call<GameFn::point_destroy>(kCopy, 1u), kCopy);
  EXPECT_EQ(rd32(kCopy), 0x80000005u);
  EXPECT_EQ(game_call<GameFn::point_clear>(kCopy), kCopy);
  EXPECT_EQ(rd32(kCopy), 0u);

  wr16(kPoint + 80, 0xFF00);
  wr16(kPoint + 82, 0x0102);
  // Unlike the point getters, these widen the value with its sign: 0xFF00 becomes 0xFFFFFF00.
  EXPECT_EQ(game_call<GameFn::sprite_get_x>(kPoint), 0xFFFFFF00u);
  EXPECT_EQ(game_call<GameFn::sprite_get_y>(kPoint), 0x0102u);
  wr16(kPoint + 4, 5);
  EXPECT_EQ(game_call<GameFn::indexed_resource_count>(kPoint), 0x00620005u);
}

TEST_F(BeamPoints, TheRecordIsMadeBeforeTheGameAndItsPointsDestroyedAtExit) {
  // Filled with 0xEE, so the zeros checked below must have been written by the initialiser.
  const std::vector<std::uint8_t> dirty(108, 0xEE);
  poke_bytes(kBeamEffect, dirty);
  // The destructor record as the data image holds it.
  poke_words(0x559918, {0, 0x442D34, 0, kBeamEffect});
  game_call<GameFn::beam_effect_static_init>();
  // The destructor record is now registered: the word at 0x5876B8 refers to it, and its third word
  // has gone from 0 to 1.
  EXPECT_EQ(rd32(0x5876B8), 0x559918u);
  EXPECT_EQ(rd32(0x559920), 1u);
  EXPECT_EQ(rd32(kBeamTestEffect.first().address()), 0u);
  EXPECT_EQ(rd32(kBeamTestEffect.second().address()), 0u);
  EXPECT_EQ(kBeamTestEffect.pictures_loaded().get(), 0);
  EXPECT_EQ(kBeamTestEffect.active().get(), 0);
  EXPECT_EQ(kBeamTestEffect.skip_next().get(), 0);

  GameCallRecorder recorder;
  recorder.fake(GameFn::point_destroy, 2);
  // Exit runs the registered destructor and then leaves the machine by an exception. The points
  // are destroyed from the back of the record, offset 32 before offset 28.
  EXPECT_THROW(game_call<GameFn::exit>(0u), GuestProgramExit);
  EXPECT_EQ(recorder.calls(),
            (std::vector<RecordedCall>{{GameFn::point_destroy, {kBeamEffect + 32, 0}},
                                       {GameFn::point_destroy, {kBeamEffect + 28, 0}}}));
}

TEST_F(BeamEffectTest, TheObjectAnimationsRunPlaysSixteenStepsUnderItsRedrawnControl) {
  // Neighbouring pixels in a row differ, so a background that is put back wrongly shows in the
  // final comparison.
  for (std::uint32_t y = 0; y < VideoFixture::kHeight; ++y)
    for (std::uint32_t x = 0; x < VideoFixture::kWidth; ++x)
      wr8(kFrame + y * VideoFixture::kWidth + x, static_cast<std::uint8_t>(x ^ (y * 3)));
  const std::vector<std::uint8_t> scene = peek_bytes(kFrame, VideoFixture::kWidth *
                                                                 VideoFixture::kHeight);
  const std::vector<std::uint32_t> pictures = give_pictures(16);

  // An object with an anchor row and its sprite at (300, 200); one without,
  // placed by its anchor offsets.
  wr16(kBeamAnchorSprite + 80, 300);
  wr16(kBeamAnchorSprite + 82, 200);
  poke_beam_anchor(2, 0, 10, 20, 3);
  const auto [from, from_value] = beam_anchor_of({2, 0, 0, -1, -1, 0, true}, 0);
  const auto [to, to_value] = beam_anchor_of({20, 100, 100, 50, 60, 0, false}, 0);
  // With a scale of one the table entry gives 300 + 10 and 200 - 20; the other object gives 100 +
  // 50 and 100 + 60.
  EXPECT_EQ(from, (BeamXy{310, 180}));
  EXPECT_EQ(to, (BeamXy{150, 160}));
  EXPECT_EQ(from_value, 3);
  EXPECT_EQ(to_value, 6);
  const std::uint32_t first = poke_points(static_cast<std::int16_t>(from.x),
                                          static_cast<std::int16_t>(from.y),
                                          static_cast<std::int16_t>(to.x),
                                          static_cast<std::int16_t>(to.y));

  GameCallRecorder recorder;
  recorder.fake(GameFn::draw_picture_scaled, 3);
  game_call<GameFn::setup_beam_effect>(kBeamEffect, first, first + 4);
  const std::uint32_t points = kBeamTestEffect.points().get();
  const std::uint32_t control = game_call<GameFn::create_beam_effect_control>(first, first + 4);
  ASSERT_NE(control, 0u);
  int loops = 0, skipped = 0;
  // The limit of 100 passes keeps the test from hanging if the effect does not end.
  while (kBeamTestEffect.active().get() != 0 && loops < 100) {
    redraw();
    const std::int32_t step = kBeamTestEffect.phase().get() + 4 * kBeamTestEffect.round().get();
    draw();
    // Phase plus four times the round counts the steps taken, so a draw that leaves the sum
    // unchanged was skipped.
    if (kBeamTestEffect.phase().get() + 4 * kBeamTestEffect.round().get() == step) ++skipped;
    ++loops;
  }
  std::vector<std::uint32_t> shown;
  for (const RecordedCall& call : recorder.calls()) shown.push_back(call.arguments[2]);
  EXPECT_EQ(shown, pictures);
  // The control's redraw took one step, and the loop's next draw only
  // cleared the skip.
  EXPECT_EQ(loops, 16);
  // The first pass takes its step in the redraw and the other fifteen take theirs in the draw: 1 +
  // 15 = 16.
  EXPECT_EQ(skipped, 1);
  EXPECT_EQ(g_shell_fakes.releases.back(), points);

  game_call<GameFn::destroy_control>(control);
  game_call<GameFn::mem_release>(control);
  EXPECT_EQ(table(), std::vector<std::uint32_t>{kScreenRoot});
  // Destroying the control has put back the background, including what the loop's direct draws
  // painted over.
  EXPECT_EQ(peek_bytes(kFrame, VideoFixture::kWidth * VideoFixture::kHeight), scene);
}
