/*
 * Plays a beam between two points in 16 steps: a long line, short strokes moving along it and a
 * picture at the first point. Setting up copies the points, picks a segment count and allocates
 * the points between them. Each draw paints one step, marks the touched areas dirty and moves the
 * phase and round on, until the last step releases the array. The pictures are loaded separately,
 * once. The record must be constructed before it is set up, since the set-up assigns to its two
 * points.
 */
#include "game/interface/beam_effect.h"

#include <algorithm>

#include "game/binding/game_function.h"
#include "game/crt/array_routines.h"
#include "game/shell/control_entries.h"
#include "game/records/ui_control.h"
#include "game/screen/frame_globals.h"
#include "game/records/game_clock.h"
#include "game/shell/fatal_end.h"
#include "game/shell/memory.h"
#include "game/records/object_records.h"
#include "runtime/machine/guest_memory.h"

namespace {

// The value handed back for an object that has no anchor table row.
constexpr std::int32_t kBeamUnanchoredValue = 6;
constexpr std::uint32_t kBeamBundleRecordBytes = 16;
// An object's anchor offset that is not given.
constexpr std::int32_t kBeamNoAnchorOffset = -1;

// A row gives `segments` to spans greater than `above`. The rows must stay in descending order, as
// the first match wins: with the 120 row in front, a span of 500 would get 16 segments instead of
// 64.
struct BeamSegmentChoice {
  std::int32_t above;
  std::int16_t segments;
};
// The first row whose threshold the line's dx + dy exceeds gives n.
constexpr BeamSegmentChoice kBeamSegmentChoices[] = {{480, 64}, {240, 32}, {120, 16}};
constexpr std::int16_t kBeamFewestSegments = 8;

// The thresholds are exclusive: 300 gives 32 segments, 240 gives 16 and 120 falls through to 8.
// The answer is at least 8, so the set-up can divide by it.
std::int16_t beam_segments_for(std::int16_t span) {
  for (const BeamSegmentChoice& choice : kBeamSegmentChoices)
    if (span > choice.above) return choice.segments;
  return kBeamFewestSegments;
}

std::int16_t signed_answer_word(std::uint32_t eax) { return static_cast<std::int16_t>(eax); }

// The whole frame as the primitives' clip rectangle of the record.
void store_frame_clip(const BeamEffect& effect) {
  const std::uint32_t clip = effect.clip();
  wr32(clip + 0, 0);
  wr32(clip + 4, 0);
  wr32(clip + 8, rd32(kScreenPitch) - 1);
  wr32(clip + 12, rd32(kScreenHeight) - 1);
}

void beam_line(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2,
               std::int32_t shift_x, std::int32_t shift_y, std::uint32_t colour) {
  game_call<GameFn::draw_line_in_clip>(x1 + shift_x, y1 + shift_y, x2 + shift_x, y2 + shift_y,
                                       colour);
}

// A line in its middle colour, with the lines beside it in the side colour
// when the phase draws wide.
void beam_wide_or_thin_line(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2,
                            bool wide, std::int32_t side_x, std::int32_t side_y,
                            std::uint32_t colour, std::uint32_t side_colour) {
  if (wide) beam_line(x1, y1, x2, y2, -side_x, -side_y, side_colour);
  beam_line(x1, y1, x2, y2, 0, 0, colour);
  if (wide) beam_line(x1, y1, x2, y2, side_x, side_y, side_colour);
}

void draw_beam_lines(const BeamEffect& effect) {
  const std::int32_t phase = effect.phase().get();
  if (phase < 0 || phase >= kBeamPhases) return;
  const bool wide = phase % 2 == 0;
  const std::int32_t side_x = effect.side_x().get(), side_y = effect.side_y().get();
  beam_wide_or_thin_line(effect.first_x().get(), effect.first_y().get(), effect.second_x().get(),
                         effect.second_y().get(), wide, side_x, side_y, kBeamLineColour,
                         kBeamLineSideColour);
  const std::uint32_t points = effect.points().get();
  if (points == 0) return;
  const std::int32_t segments = effect.segments().get();
  // Strokes lie on every fourth segment, starting at the phase, so each step moves them one
  // segment on. With 8 segments phase 1 strokes points 1 to 2 and 5 to 6, phase 3 only 3 to 4. The
  // bound keeps the point after i inside the array and leaves the last segment without a stroke.
  for (std::int32_t i = phase; i <= segments - 2; i += kBeamPhases) {
    const Point2D from(points + static_cast<std::uint32_t>(i) * Point2D::kBytes);
    const Point2D to(from.address() + Point2D::kBytes);
    beam_wide_or_thin_line(from.x().get(), from.y().get(), to.x().get(), to.y().get(), wide,
                           side_x, side_y, kBeamStrokeColour, kBeamStrokeSideColour);
  }
}

void draw_beam_picture(const BeamEffect& effect) {
  const std::int32_t count = effect.picture_count().get();
  const std::uint32_t table = effect.picture_table().get();
  if (count <= 0 || table == 0) return;
  const std::int32_t step = effect.phase().get() + kBeamPhases * effect.round().get();
  // Spreads the pictures over the 16 steps, whatever their count: with 10 pictures step 8 shows
  // picture 5 and step 15 picture 150 / 16 = 9. The step stays below 16 while the effect is
  // active, so the index stays below the count.
  const std::int32_t index = count * step / kBeamSteps;
  game_call<GameFn::draw_picture_scaled>(
      std::int32_t{effect.first_x().get()}, std::int32_t{effect.first_y().get()},
      rd32(table + 4 * static_cast<std::uint32_t>(index)), effect.picture_extra().get(),
      std::int32_t{kBeamPictureScale}, -kBeamPictureReachX, -kBeamPictureReachY);
}

void advance_beam_step(const BeamEffect& effect) {
  effect.phase().set(effect.phase().get() + 1);
  if (effect.phase().get() != kBeamPhases) return;
  effect.phase().set(0);
  effect.round().set(effect.round().get() + 1);
  if (effect.round().get() != kBeamRounds) return;
  // The 16th step ends the effect. The address is cleared along with the release, since the line
  // drawing takes any value but 0 for a live array.
  effect.active().set(0);
  if (const std::uint32_t points = effect.points().get(); points != 0) {
    game_call<GameFn::mem_release>(points);
    effect.points().set(0);
  }
}

}  // namespace

void beam_effect_static_init() {
  game_call<GameFn::cxx_register_static_dtors>(kBeamEffectDestructorRecord);
  game_call<GameFn::beam_effect_construct>(kBeamEffect);
  wr32(kBeamEffectConstructed, 1);
}

// Sets only the two points and three flags. The other fields rely on the record's zero-filled
// memory; until a set-up turns `active` on, a draw returns at once.
std::uint32_t beam_effect_construct(std::uint32_t box) {
  const BeamEffect effect(box);
  game_call<GameFn::point_clear>(effect.first().address());
  game_call<GameFn::point_clear>(effect.second().address());
  effect.pictures_loaded().set(0);
  effect.active().set(0);
  effect.skip_next().set(0);
  return box;
}

std::uint32_t beam_effect_destruct(std::uint32_t box) {
  const BeamEffect effect(box);
  game_call<GameFn::point_destroy>(effect.second().address(), 0u);
  game_call<GameFn::point_destroy>(effect.first().address(), 0u);
  return box;
}

// Writes its results through `point` and `value`. Ids up to 15 take a scaled offset from the
// anchor table, added to the sprite's position; other objects fall back on their own place
// offsets, their sprite's box or their position. `index` picks one of the row's 12 entries, so it
// must be 0 to 11.
void compute_object_anchor(std::uint32_t sprite, std::uint32_t object, std::uint32_t point,
                           std::uint32_t value, std::int32_t index) {
  const std::int32_t id = rds32(object + kObjectId);
  std::int32_t x = 0, y = 0;
  if (id <= kLastAnchoredObjectId) {
    const std::uint32_t entry = kObjectAnchorTable +
                                static_cast<std::uint32_t>(id) * kObjectAnchorRowBytes +
                                static_cast<std::uint32_t>(index) * kObjectAnchorEntryBytes;
    const auto scale = static_cast<std::int32_t>(game_call<GameFn::sprite_get_scale>(sprite));
    const std::int32_t dx = rds16(entry), dy = rds16(entry + 2);
    // The scale is 8.8 fixed point, so 256 leaves an offset as it is and 128 halves it: a dx of 40
    // becomes 40 * 128 >> 8 = 20. dy is subtracted, so a positive one moves the point up the
    // screen.
    x = static_cast<std::int32_t>(game_call<GameFn::sprite_get_x>(sprite)) + ((dx * scale) >> 8);
    y = static_cast<std::int32_t>(game_call<GameFn::sprite_get_y>(sprite)) - ((dy * scale) >> 8);
    wr32(value, static_cast<std::uint32_t>(std::int32_t{rds16(entry + 4)}));
  } else {
    wr32(value, static_cast<std::uint32_t>(kBeamUnanchoredValue));
    const std::int32_t offset_x = rds32(object + kObjectPlaceX);
    const std::int32_t offset_y = rds32(object + kObjectPlaceY);
    const std::uint32_t object_sprite = rd32(object + kObjectSprite);
    // Both offsets must be given; with either at -1 the centre of the sprite's box is used, or,
    // without a sprite, the point half the object's height above its position.
    if (offset_x != kBeamNoAnchorOffset && offset_y != kBeamNoAnchorOffset) {
      x = rds32(object + kObjectX) + offset_x;
      y = rds32(object + kObjectY) + offset_y;
    } else if (object_sprite != 0) {
      const UiControl box(object_sprite);
      x = box.left().get() + (box.right().get() - box.left().get()) / 2;
      y = box.top().get() + (box.bottom().get() - box.top().get()) / 2;
    } else {
      x = rds32(object + kObjectX);
      y = rds32(object + kObjectY) - rds16(object + kObjectHeight) / 2;
    }
  }
  game_call<GameFn::point_set_x>(point, x);
  game_call<GameFn::point_set_y>(point, y);
}

std::uint32_t setup_beam_effect(std::uint32_t box, std::uint32_t first, std::uint32_t second) {
  const BeamEffect effect(box);
  store_frame_clip(effect);
  game_call<GameFn::set_clip_rect>(effect.clip());

  game_call<GameFn::point_assign>(effect.first().address(), first);
  game_call<GameFn::point_assign>(effect.second().address(), second);
  const std::int16_t x1 = Point2D(first).x().get(), y1 = Point2D(first).y().get();
  const std::int16_t x2 = Point2D(second).x().get(), y2 = Point2D(second).y().get();
  effect.first_x().set(x1);
  effect.first_y().set(y1);
  effect.second_x().set(x2);
  effect.second_y().set(y2);

  effect.min_x().set(std::min(x1, x2));
  effect.max_x().set(std::max(x1, x2));
  effect.min_y().set(std::min(y1, y2));
  effect.max_y().set(std::max(y1, y2));
  const auto dx = static_cast<std::int16_t>(std::max(x1, x2) - std::min(x1, x2));
  const auto dy = static_cast<std::int16_t>(std::max(y1, y2) - std::min(y1, y2));
  effect.width().set(effect.max_x().get() - effect.min_x().get());
  effect.height().set(effect.max_y().get() - effect.min_y().get());
  // The side lines must be shifted across the beam: shifting a level line in x would mostly lay it
  // over itself. A square box counts as upright.
  const bool upright = effect.width().get() <= effect.height().get();
  effect.side_x().set(upright ? 1 : 0);
  effect.side_y().set(upright ? 0 : 1);

  const std::int16_t segments = beam_segments_for(static_cast<std::int16_t>(dx + dy));
  effect.segments().set(segments);
  const auto count = static_cast<std::uint32_t>(segments + 1);
  std::uint32_t points = game_call<GameFn::mem_alloc_3>(count * Point2D::kBytes,
                                                        kNoAllocationKind, kNoSourceFile);
  if (points != 0) points = game_call<GameFn::cxx_array_construct>(points, count, kPointArrayType);
  // This replaces the address the record held, so the previous run must have ended and released
  // its array before another is set up.
  effect.points().set(points);
  for (std::int32_t i = 0; points != 0 && i <= segments; ++i) {
    const std::uint32_t point = points + static_cast<std::uint32_t>(i) * Point2D::kBytes;
    // Multiplying before dividing makes the last point land on the end. From x 10 to 210 in 32
    // segments, point 1 is at 10 + 200 / 32 = 16 and point 32 at 210; a fixed step of 6 would stop
    // at 202.
    game_call<GameFn::point_set_x>(point, x1 + i * (x2 - x1) / segments);
    game_call<GameFn::point_set_y>(point, y1 + i * (y2 - y1) / segments);
  }

  effect.phase().set(0);
  effect.round().set(0);
  effect.start_clock().set(rd32(kGameClock));
  // Without its points the effect stays inactive and draws nothing.
  effect.active().set(points != 0 ? 1 : 0);
  return box;
}

std::uint32_t create_beam_effect_control(std::uint32_t first, std::uint32_t second) {
  const std::int32_t x1 = signed_answer_word(game_call<GameFn::point_get_x>(first));
  const std::int32_t y1 = signed_answer_word(game_call<GameFn::point_get_y>(first));
  const std::int32_t x2 = signed_answer_word(game_call<GameFn::point_get_x>(second));
  const std::int32_t y2 = signed_answer_word(game_call<GameFn::point_get_y>(second));
  // The area takes in both ends and the picture's reach around the first point; one more pixel on
  // each side, added below, holds the side lines. From (100, 100) to (130, 300) x runs from 44 to
  // 156 and y from 52 to 300.
  const std::int32_t min_x = std::min({x1, x2, x1 - kBeamPictureReachX});
  const std::int32_t max_x = std::max({x1, x2, x1 + kBeamPictureReachX});
  const std::int32_t min_y = std::min({y1, y2, y1 - kBeamPictureReachY});
  const std::int32_t max_y = std::max({y1, y2, y1 + kBeamPictureReachY});

  const std::uint32_t control =
      game_call<GameFn::mem_alloc_2>(UiControl::kBytes, kNoSourceFile, kNoSourceLine);
  if (control == 0) return 0;
  game_call<GameFn::create_control>(control, kScreenRoot, min_x - 1, min_y - 1, max_x + 1,
                                    max_y + 1, 1u);
  add_control_entry(control, kDrawHandler, 0, GameFn::draw_shared_framed_box);
  return control;
}

void draw_beam_effect(std::uint32_t box, std::uint32_t flag) {
  const BeamEffect effect(box);
  if (effect.active().get() == 0) return;
  if (effect.skip_next().get() != 0) {
    effect.skip_next().set(0);
    return;
  }
  game_call<GameFn::set_clip_rect>(effect.clip());
  draw_beam_lines(effect);

  const std::uint32_t right = rd32(kScreenPitch) - 1, bottom = rd32(kScreenHeight) - 1;
  game_call<GameFn::set_clip_bounds>(0u, 0u, right, bottom);
  draw_beam_picture(effect);

  const std::int32_t x1 = effect.first_x().get(), y1 = effect.first_y().get();
  game_call<GameFn::mark_rect_dirty>(x1 - kBeamPictureReachX, y1 - kBeamPictureReachY,
                                     x1 + kBeamPictureReachX, y1 + kBeamPictureReachY);
  game_call<GameFn::mark_rect_dirty>(effect.min_x().get(), effect.min_y().get(),
                                     effect.max_x().get(), effect.max_y().get());
  if ((flag & 0xFF) != 0) effect.skip_next().set(1);
  advance_beam_step(effect);
}

std::uint32_t load_indexed_resource(std::uint32_t box) {
  const BeamEffect effect(box);
  if (effect.pictures_loaded().get() != 0) return box;
  const std::uint32_t bundle =
      game_call<GameFn::mem_alloc_2>(kBeamBundleRecordBytes, kNoSourceFile, kNoSourceLine);
  if (bundle != 0) game_call<GameFn::load_bundle>(bundle, kBeamPictureBundleName);
  // Without a bundle record there are no pictures to show.
  const std::int16_t count =
      bundle != 0 ? signed_answer_word(game_call<GameFn::indexed_resource_count>(bundle)) : 0;
  effect.picture_count().set(count);
  std::uint32_t table = 0;
  if (count > 0) {
    table = game_call<GameFn::mem_alloc_3>(static_cast<std::uint32_t>(count) * 4,
                                           kNoAllocationKind, kNoSourceFile);
    if (table == 0)
      call_fatal_error(GameFn::load_indexed_resource, kBeamNoPictureTableExitCode,
                       kBeamNoPictureTableMessage);
  }
  effect.picture_table().set(table);
  for (std::int16_t i = 0; i < count; ++i)
    wr32(table + 4 * static_cast<std::uint32_t>(i),
         game_call<GameFn::get_bundle_item>(bundle, std::int32_t{i}));
  // Set even when no bundle or picture was found, so a load that came up empty is not tried again.
  effect.pictures_loaded().set(1);
  return box;
}
