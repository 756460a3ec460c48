// The path step: one stride of a walking sprite toward its next waypoint.
#include <cmath>

#include "game/binding/game_function.h"
#include "game/records/ui_control.h"
#include "game/pictures/sprite_globals.h"
#include "game/pictures/sprite_path.h"
#include "game/screen/frame_globals.h"
#include "game/records/object_records.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/machine_arithmetic.h"
#include "runtime/machine/x87_convert.h"

namespace {

// Below this scale a stride is an eighth of the shown width, from it a tenth.
constexpr std::int32_t kLargeStrideScale = 150;
constexpr std::int32_t kSmallSpriteStrideDivisor = 8;
constexpr std::int32_t kLargeSpriteStrideDivisor = 10;
// A sprite partly off the screen on either side of this column jumps to its
// waypoint.
constexpr std::int32_t kScreenMiddleX = 320;
constexpr std::uint32_t kPathInvalidateFlags = kControlRedrawOnly;
constexpr std::uint32_t kPathInvalidateMode = 0;
// The linked object's walk area while the sprite moves it.
constexpr std::int32_t kLinkedObjectWalking = -1;

std::int32_t machine_abs(std::int32_t value) { return value < 0 ? wrapping_neg(value) : value; }

// A 32-bit division truncating toward zero as the machine's divide does; the
// divisors here are magnitudes that are 0 only for values no screen holds.
std::int32_t machine_divide(std::int32_t dividend, std::int32_t divisor) {
  if (divisor == 0) return 0;
  if (divisor == -1) return wrapping_neg(dividend);
  return dividend / divisor;
}

// The square root of a 32-bit sum of squares in double precision.
double root_of_squares(std::int32_t a, std::int32_t b) {
  return std::sqrt(static_cast<double>(wrapping_add(wrapping_mul(a, a), wrapping_mul(b, b))));
}

struct PathStride {
  std::int32_t x, y;
};

// The stride toward the target: the scaled width over 8 or 10 (at least 1)
// along the longer axis, the shorter one in proportion.
PathStride stride_toward(const Sprite& sprite, const SpritePath& path,
                         const SpritePathPoint& target) {
  const std::int32_t dx = wrapping_sub(target.x().get(), path.x().get());
  const std::int32_t dy = wrapping_sub(target.y().get(), path.y().get());
  const std::int32_t ax = machine_abs(dx);
  const std::int32_t ay = machine_abs(dy);
  const std::int32_t divisor =
      static_cast<std::int32_t>(game_call<GameFn::sprite_get_scale>(sprite.address())) <
              kLargeStrideScale
          ? kSmallSpriteStrideDivisor
          : kLargeSpriteStrideDivisor;
  std::int32_t v = sprite.shown_width().get() / divisor;
  if (v < 1) v = 1;
  PathStride stride{0, 0};
  if (ax < ay) {
    stride = {machine_divide(wrapping_mul(v, ax), ay), v};
  } else if (ax != 0) {
    stride = {v, machine_divide(wrapping_mul(v, ay), ax)};
  }
  if (path.x().get() > target.x().get()) stride.x = wrapping_neg(stride.x);
  if (path.y().get() > target.y().get()) stride.y = wrapping_neg(stride.y);
  return stride;
}

// Moves the point along the straight leg from `from` to `to`, stepping the
// longer axis by the stride, then holds it at the target.
void advance_along_leg(const SpritePath& path, const SpritePathPoint& from,
                       const SpritePathPoint& to, const PathStride& stride) {
  const std::int32_t lx = wrapping_sub(to.x().get(), from.x().get());
  const std::int32_t ly = wrapping_sub(to.y().get(), from.y().get());
  if (lx == 0 && ly == 0) return;
  if (machine_abs(lx) <= machine_abs(ly)) {
    path.y().set(low_16(path.y().get() + stride.y));
    const std::int32_t along = machine_abs(wrapping_sub(path.y().get(), from.y().get()));
    path.x().set(low_16(
        wrapping_add(from.x().get(), machine_divide(wrapping_mul(along, lx), machine_abs(ly)))));
  } else {
    path.x().set(low_16(path.x().get() + stride.x));
    const std::int32_t along = machine_abs(wrapping_sub(path.x().get(), from.x().get()));
    path.y().set(low_16(
        wrapping_add(from.y().get(), machine_divide(wrapping_mul(along, ly), machine_abs(lx)))));
  }
}

void hold_at_target(const SpritePath& path, const SpritePathPoint& target,
                    const PathStride& stride) {
  const std::int32_t tx = target.x().get();
  const std::int32_t ty = target.y().get();
  if ((stride.x < 0 && path.x().get() < tx) || (stride.x > 0 && path.x().get() > tx))
    path.x().set(low_16(tx));
  if ((stride.y < 0 && path.y().get() < ty) || (stride.y > 0 && path.y().get() > ty))
    path.y().set(low_16(ty));
}

// The scale at the point: interpolated by the distance walked along the leg
// from `from`, whose scale holds where the leg has no length or the two ends
// share their scale.
std::int32_t scale_on_leg(const SpritePath& path, const SpritePathPoint& from,
                          const SpritePathPoint& to) {
  const std::int32_t d = to.scale().get() - from.scale().get();
  const std::int32_t lx = wrapping_sub(to.x().get(), from.x().get());
  const std::int32_t ly = wrapping_sub(to.y().get(), from.y().get());
  const double leg = root_of_squares(lx, ly);
  if (d == 0 || x87_truncate<std::int32_t>(leg) == 0) return from.scale().get();
  const double walked = root_of_squares(wrapping_sub(path.x().get(), from.x().get()),
                                        wrapping_sub(path.y().get(), from.y().get()));
  const auto product = static_cast<double>(static_cast<long double>(d) * walked);
  return wrapping_add(from.scale().get(),
                      x87_truncate<std::int32_t>(static_cast<long double>(product) / leg));
}

// A sprite partly off the screen and walking away from its middle jumps to
// its waypoint, leaving the screen in one step.
void jump_when_leaving_screen(const Sprite& sprite, const SpritePath& path,
                              const SpritePathPoint& target) {
  const std::int32_t x = path.x().get();
  const std::int32_t half = sprite.shown_width().get() / 2;
  const bool partly_off = x - half < 0 ||
                          x + half >= static_cast<std::int32_t>(rd32(kScreenPitch)) ||
                          path.y().get() - sprite.shown_height().get() < 0;
  if (!partly_off) return;
  if ((x > kScreenMiddleX && x < target.x().get()) ||
      (x < kScreenMiddleX && x > target.x().get())) {
    path.x().set(low_16(target.x().get()));
    path.y().set(low_16(target.y().get()));
  }
}

void mark_old_place(const Sprite& sprite) {
  const UiControl control = sprite.control();
  if (control.background().get() == 0) return;
  game_call<GameFn::invalidate_control>(sprite.address(), kPathInvalidateFlags,
                                        control.absolute_rectangle(), kPathInvalidateMode);
  const std::uint32_t placement = control.placement();
  game_call<GameFn::mark_rect_dirty>(static_cast<std::int32_t>(rds16(placement + 0)),
                                     static_cast<std::int32_t>(rds16(placement + 2)),
                                     static_cast<std::int32_t>(rds16(placement + 4)),
                                     static_cast<std::int32_t>(rds16(placement + 6)));
}

// The point follows the path; the linked record learns the sprite walks.
void place_on_path(const Sprite& sprite, const SpritePath& path) {
  sprite.x().set(low_16(path.x().get() + sprite.scaled(sprite.hotspot_x().get())));
  sprite.y().set(low_16(path.y().get() + sprite.scaled(sprite.hotspot_y().get())));
  game_call<GameFn::sprite_sync_record>(sprite.address());
  const std::uint32_t record = game_call<GameFn::sprite_get_linked_record>(sprite.address());
  if (record != 0)
    wr32(record + kObjectWalkArea, static_cast<std::uint32_t>(kLinkedObjectWalking));
  const std::int32_t half = sprite.shown_width().get() / 2;
  if (sprite.x().get() < half) sprite.x().set(low_16(half));
  if (sprite.y().get() < sprite.shown_height().get()) sprite.y().set(sprite.shown_height().get());
}

// The next leg's walking sequence; a new one runs on to the phase the old
// cycle had reached. A script step that changes the sprite list ends the
// catching up: the sprite may be gone.
void start_next_leg(const Sprite& sprite, const SpritePath& path) {
  const std::int32_t phase = sprite.frame_counter().get();
  const std::int32_t sequence = path.walking_sequence_to(path.target().get());
  if (static_cast<std::int32_t>(game_call<GameFn::sprite_get_sequence>(sprite.address())) ==
      sequence)
    return;
  game_call<GameFn::sprite_set_sequence>(sprite.address(), sequence);
  for (std::int32_t step = 1; step < phase && rd32(kSpriteListChanged) == 0; ++step)
    game_call<GameFn::sprite_run_script>(sprite.address());
}

void end_walk(const Sprite& sprite, const SpritePath& path, std::int32_t mode) {
  if (mode == kStopAtObjectsMode) {
    path.target().set(wrapping_sub(path.target().get(), 1));
    game_call<GameFn::sprite_set_sequence>(sprite.address(), kStoppedSequence);
    return;
  }
  const std::uint32_t callback = path.end_callback().get();
  game_call<GameFn::sprite_free_path>(sprite.address());
  if (callback != 0) game_call_address(callback, sprite.linked_record().get());
}

}  // namespace

void step_sprite_path(Sprite sprite, std::int32_t mode) {
  if (!sprite.control().has(kControlRedraw)) return;
  const SpritePath path(sprite.path().get());
  const std::int32_t target_index = path.target().get();
  const SpritePathPoint target = path.waypoint(target_index);
  const bool on_a_leg = target_index != 0;
  const SpritePathPoint from = path.waypoint(wrapping_sub(target_index, 1));

  const PathStride stride = stride_toward(sprite, path, target);
  if (on_a_leg) advance_along_leg(path, from, target, stride);
  hold_at_target(path, target, stride);
  sprite.scale().set(on_a_leg ? scale_on_leg(path, from, target) : path.waypoint(0).scale().get());
  sprite.shown_width().set(low_16(sprite.scaled(sprite.frame_width().get())));
  sprite.shown_height().set(low_16(sprite.scaled(sprite.frame_height().get())));
  game_call<GameFn::control_set_layer>(
      sprite.address(), wrapping_neg(path.y().get() + sprite.scaled(sprite.hotspot_y().get())));
  jump_when_leaving_screen(sprite, path, target);
  mark_old_place(sprite);

  if (target_index > 0) sprite.waypoint_key().set(from.key().get());
  const std::uint32_t record = sprite.linked_record().get();
  if (record != 0) {
    sprite.record_x_before_step().set(low_16(rds32(record + kObjectX)));
    sprite.record_y_before_step().set(low_16(rds32(record + kObjectY)));
  }
  if (mode == kStopAtObjectsMode && record != 0 &&
      game_call<GameFn::location_find_object>(sprite.waypoint_key().get()) != 0) {
    game_call<GameFn::sprite_set_sequence>(sprite.address(), kStoppedSequence);
    return;
  }
  place_on_path(sprite, path);

  if (path.x().get() != target.x().get() || path.y().get() != target.y().get()) return;
  game_call<GameFn::sprite_show>(sprite.address());
  path.target().set(wrapping_add(target_index, 1));
  if (path.target().get() >= path.count().get())
    end_walk(sprite, path, mode);
  else
    start_next_leg(sprite, path);
}
