#include "game/location_objects/object_animation.h"

#include <utility>

#include "game/binding/game_function.h"
#include "game/interface/beam_effect.h"
#include "game/records/ui_control.h"
#include "game/pictures/sprite_globals.h"
#include "game/records/sprite_record.h"
#include "game/records/game_clock.h"
#include "game/shell/small_routines.h"
#include "game/records/object_records.h"
#include "runtime/host/hires_pass.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/interrupts.h"

namespace {

constexpr std::uint32_t kBoxActiveByte = 26;
constexpr std::uint32_t kSpriteHotspotOffset = 112;
constexpr std::int32_t kNoTargetX = -1;
constexpr std::int32_t kShownSpriteState = 1;
constexpr std::int32_t kLayerWithoutSprites = 0;

// Direction indices of a target point against the actor's rectangle (x - w/2
// to x + w/2, y - h/2 to y), by row (below, level with, above) and column
// (left of it, over it, right of it).
constexpr std::int32_t kTargetDirections[3][3] = {{7, 6, 5}, {9, 6, 5}, {10, 0, 2}};

// The locals whose addresses go to other game functions: three points and the
// trigger step that the anchor computation writes.
struct AnimationLocals {
  static constexpr std::uint32_t kBytes = 16;
  explicit AnimationLocals(std::uint32_t base)
      : anchor(base), target(base + 4), anchor_copy(base + 8), trigger_step(base + 12) {}
  std::uint32_t anchor, target, anchor_copy, trigger_step;
};

std::uint32_t sprite_of(std::uint32_t object) { return rd32(object + kObjectSprite); }
bool is_shown(std::uint32_t object) {
  return sprite_of(object) != 0 && rds32(object + kObjectSpriteState) == kShownSpriteState;
}

// A sprite offset at the sprite's scale when it is scaled, rounded and
// divided toward zero.
std::int32_t scaled_offset(std::uint32_t sprite, std::int32_t offset) {
  if ((game_call<GameFn::sprite_get_flags>(sprite) & Sprite::kScaled) == 0) return offset;
  const std::uint32_t product =
      static_cast<std::uint32_t>(offset) * game_call<GameFn::sprite_get_scale>(sprite) + 128u;
  return static_cast<std::int32_t>(product) / 256;
}

// The target point from the target's shown sprite: its script point less its
// hotspot, both scaled, from the sprite's position; none while that point is
// (0, 0).
std::pair<std::int32_t, std::int32_t> sprite_target_point(std::uint32_t sprite) {
  const std::uint32_t point = game_call<GameFn::sprite_get_hot_spot>(sprite);
  const std::int32_t point_x = rds16(point), point_y = rds16(point + 2);
  if (point_x == 0 && point_y == 0) return {kNoTargetX, 0};
  const std::uint32_t hotspot = game_call<GameFn::sprite_hotspot_offset>(sprite);
  const auto x = static_cast<std::int32_t>(game_call<GameFn::sprite_get_x>(sprite)) +
                 scaled_offset(sprite, point_x) - scaled_offset(sprite, rds16(hotspot));
  const auto y = static_cast<std::int32_t>(game_call<GameFn::sprite_get_y>(sprite)) +
                 scaled_offset(sprite, point_y) - scaled_offset(sprite, rds16(hotspot + 2));
  return {x, y};
}

// The target point from the record: its position, raised by half its height
// (its sprite's when the record has none).
std::pair<std::int32_t, std::int32_t> record_target_point(std::uint32_t target) {
  std::int32_t height = rds16(target + kObjectHeight);
  if (height == 0 && sprite_of(target) != 0)
    height = static_cast<std::int32_t>(game_call<GameFn::sprite_get_height>(sprite_of(target)));
  return {rds32(target + kObjectX), rds32(target + kObjectY) - height / 2};
}

std::pair<std::int32_t, std::int32_t> target_point(std::uint32_t target) {
  std::pair<std::int32_t, std::int32_t> point{kNoTargetX, 0};
  if (is_shown(target)) point = sprite_target_point(sprite_of(target));
  if (point.first == kNoTargetX) point = record_target_point(target);
  return point;
}

std::int32_t direction_toward(std::uint32_t actor, std::int32_t x, std::int32_t y) {
  const std::int32_t actor_x = rds32(actor + kObjectX), actor_y = rds32(actor + kObjectY);
  const std::int32_t half_width = rds16(actor + kObjectWidth) / 2;
  const std::int32_t left = actor_x - half_width, right = actor_x + half_width;
  const std::int32_t top = actor_y - rds16(actor + kObjectHeight) / 2, bottom = actor_y;
  const int row = y > bottom ? 0 : y >= top ? 1 : 2;
  const int column = x < left ? 0 : x < right ? 1 : 2;
  return kTargetDirections[row][column];
}

// One pass of the modal dialog loop and a presented frame.
void keep_screen_alive() {
  game_call<GameFn::run_modal_dialog>(kScreenRoot, kAnimationDialogMode);
  game_call_named_entry<GameFn::N_hr_flush>();
}

// A character's turn runs until its sequence passes the trigger step or ends.
void wait_for_trigger(std::uint32_t sprite, std::int32_t trigger_step) {
  while (static_cast<std::int32_t>(game_call<GameFn::sprite_get_sequence_state>(sprite)) <=
             trigger_step &&
         (game_call<GameFn::sprite_get_flags>(sprite) & Sprite::kScriptEnded) == 0) {
    keep_screen_alive();
    rt_poll_timer_and_input();
  }
}

// Below the target's sprite, else below the actor's; without either at the
// bottom layer.
void set_box_layer(std::uint32_t control, std::uint32_t actor, std::uint32_t target) {
  const std::uint32_t sprite = sprite_of(target) != 0 ? sprite_of(target) : sprite_of(actor);
  const std::int32_t layer =
      sprite == 0 ? kLayerWithoutSprites
                  : static_cast<std::int32_t>(game_call<GameFn::control_get_layer>(sprite)) -
                        kBeamLayerBelowSprite;
  game_call<GameFn::control_set_layer>(control, layer);
}

// The beam steps on the game clock, one per kBeamStepUnits; a loop that fell
// behind steps on every pass until it has caught up. Between steps the host
// rests.
void run_beam(std::uint32_t control) {
  std::uint32_t step_time = game_clock();
  while ((game_call<GameFn::framed_box_is_active>(kBeamEffect) & 0xFFu) != 0) {
    if (static_cast<std::int32_t>(step_time + kBeamStepUnits) <=
        static_cast<std::int32_t>(game_clock())) {
      step_time += kBeamStepUnits;
      if (control != 0) UiControl(control).add_flags(kControlErase);
      keep_screen_alive();
      game_call<GameFn::draw_beam_effect>(kBeamEffect, 0u);
    } else {
      rt_pacing_sleep();
    }
    rt_poll_timer_and_input();
  }
}

void wait_for_effect_sound(std::uint32_t sound) {
  while ((game_call<GameFn::sound_is_playing>(sound) & 0xFFu) != 0) {
    keep_screen_alive();
    rt_poll_timer_and_input();
  }
  game_call<GameFn::sound_release>(sound);
}

std::uint32_t open_effect_sound(std::uint32_t name) {
  return game_call<GameFn::sound_open_stream>(0u, name, 0u, 0u, rd32(kSoundVolume));
}

}  // namespace

void object_animate_blocking(std::uint32_t actor, std::uint32_t target) {
  const GuestFrame frame(AnimationLocals::kBytes);
  const AnimationLocals locals(frame.address());
  for (const std::uint32_t point : {locals.anchor, locals.target, locals.anchor_copy})
    game_call<GameFn::point_clear>(point);

  const auto [target_x, target_y] = target_point(target);
  const bool character = object_is_character(actor);
  const std::uint32_t actor_sprite = sprite_of(actor);
  std::int32_t direction = 0;
  if (character) {
    // A character without a sprite has no walk to stop.
    if (actor_sprite != 0 && game_call<GameFn::sprite_is_walking>(actor_sprite) != 0)
      game_call<GameFn::sprite_free_path>(actor_sprite);
    direction = direction_toward(actor, target_x, target_y);
    if (!is_shown(actor)) {
      game_call<GameFn::debug_printf>(kActorNotShownLine);
      return;
    }
    game_call<GameFn::sprite_clear_sequence>(actor_sprite);
    game_call<GameFn::sprite_set_sequence>(actor_sprite, direction + kTurnSequenceBase);
  }
  const auto anchor = [&] {
    game_call<GameFn::compute_object_anchor>(actor_sprite, actor, locals.anchor,
                                             locals.trigger_step, direction);
  };
  anchor();
  if (character) wait_for_trigger(actor_sprite, rds32(locals.trigger_step));
  const std::uint32_t sound =
      open_effect_sound(character ? kCharacterEffectSound : kObjectEffectSound);
  anchor();

  game_call<GameFn::point_set_x>(locals.target, static_cast<std::uint32_t>(target_x) & 0xFFFFu);
  game_call<GameFn::point_set_y>(locals.target, static_cast<std::uint32_t>(target_y) & 0xFFFFu);
  const std::uint32_t anchor_x = game_call<GameFn::point_get_x>(locals.anchor);
  const std::uint32_t anchor_y = game_call<GameFn::point_get_y>(locals.anchor);
  game_call<GameFn::point_set_x>(locals.anchor_copy, anchor_x);
  game_call<GameFn::point_set_y>(locals.anchor_copy, anchor_y);

  game_call<GameFn::setup_beam_effect>(kBeamEffect, locals.target, locals.anchor_copy);
  const std::uint32_t control =
      game_call<GameFn::create_beam_effect_control>(locals.target, locals.anchor_copy);
  if (control != 0) set_box_layer(control, actor, target);
  if (character) game_call<GameFn::sprite_mark_script_done>(actor_sprite);

  run_beam(control);
  if (control != 0) {
    game_call<GameFn::destroy_control>(control);
    game_call<GameFn::mem_release>(control);
  }
  if (sound != 0) wait_for_effect_sound(sound);
  if (character) game_call<GameFn::sprite_clear_done_flags>(actor_sprite);
  game_call<GameFn::scene_update>(kSpriteModuleContext, kAnimationSceneUpdateMode);
}

std::uint32_t framed_box_is_active(std::uint32_t box) {
  return (box & 0xFFFFFF00u) | rd8(box + kBoxActiveByte);
}

std::uint32_t sprite_hotspot_offset(std::uint32_t sprite) { return sprite + kSpriteHotspotOffset; }
