/*
 * Builds the guest machine that the scene tests run on and gives them short ways to add sprites,
 * start walks and run updates. `SetUp` writes the clock, the pitch and one shared sequence table,
 * then fakes the routines around the sprite module. The fakes read the fixture's members and
 * callbacks when they are called, so a test may change them at any time after `SetUp`. Sprites go
 * into the guest's linked list through `add_sprite`, and `update` then walks that list.
 */
#include "tests/game/pictures/scene_test.h"

#include "game/binding/game_function.h"
#include "game/records/ui_control.h"
#include "game/pictures/sprite_globals.h"
#include "game/screen/frame_globals.h"
#include "game/records/game_clock.h"
#include "runtime/machine/guest_memory.h"

namespace {

// Sequence k of the shared table starts this far into the file's body.
std::uint32_t scene_sequence_offset(std::int32_t k) {
  // Sixteen bytes a sequence from 0x100 on: sequence 3 starts at 0x130 and the last, 79, at 0x5F0.
  return 0x100 + 16 * static_cast<std::uint32_t>(k);
}

}  // namespace

void SceneTest::SetUp() {
  // The base class goes first, since the writes and fakes below need the machine it prepares.
  WorldTest::SetUp();
  wr32(kGameClock, kStartClock);
  wr32(kScreenPitch, kFrameWidth);
  for (std::int32_t k = 0; k < kSequenceCount; ++k)
    wr32(kSequenceTable + 4 * static_cast<std::uint32_t>(k), scene_sequence_offset(k));
  fake_neighbour(GameFn::read_key, [this](const RecordedCall&) { return shift_keys_; });
  fake_neighbour(GameFn::sprite_run_script, [this](const RecordedCall& call) {
    // The callback gets the sprite's address and may change or delete the sprite, so nothing here
    // touches the sprite afterwards.
    if (on_script_step_) on_script_step_(call.arguments[0]);
    return 0u;
  });
  fake_neighbour(GameFn::control_set_layer);
  fake_neighbour(GameFn::invalidate_control);
  fake_neighbour(GameFn::mark_rect_dirty);
  fake_neighbour(GameFn::destroy_control,
                 [](const RecordedCall& call) { return call.arguments[0]; });
  // As the control framework promises: shown, its hidden bits cleared, a
  // redraw asked for.
  fake_neighbour(GameFn::sprite_show, [](const RecordedCall& call) {
    const Sprite sprite(call.arguments[0]);
    sprite.set_flags(Sprite::kShown);
    sprite.control().clear_flags(kControlReleaseBackground | kControlHidden);
    sprite.control().add_flags(Sprite::kMovedControlFlags);
    return 0u;
  });
  fake_neighbour(GameFn::sprite_get_linked_record, [](const RecordedCall& call) {
    return Sprite(call.arguments[0]).linked_record().get();
  });
  fake_neighbour(GameFn::location_find_object, [this](const RecordedCall& call) {
    const auto found = objects_by_key_.find(static_cast<std::int32_t>(call.arguments[0]));
    return found == objects_by_key_.end() ? 0u : found->second;
  });
  // Arguments 1 and 2 are the point. Argument 4 is where the scale goes and may be 0, in which
  // case only the answer is given: 1 inside an area, 0 outside. With no `area_scale_` set, no
  // point lies in an area.
  fake_neighbour(GameFn::locate_walk_area, [this](const RecordedCall& call) {
    const std::optional<std::int32_t> scale =
        area_scale_ ? area_scale_(static_cast<std::int32_t>(call.arguments[1]),
                                  static_cast<std::int32_t>(call.arguments[2]))
                    : std::nullopt;
    if (!scale) return 0u;
    if (call.arguments[4] != 0) wr32(call.arguments[4], static_cast<std::uint32_t>(*scale));
    return 1u;
  });
  fake_neighbour(GameFn::run_modal_dialog, [this](const RecordedCall&) {
    if (on_dialog_pass_) on_dialog_pass_();
    return 0u;
  });
  fake_neighbour(GameFn::rt_hook_hr_flush);
  fake_neighbour(kWalkEndCallback, [this](const RecordedCall& call) {
    if (on_walk_end_) on_walk_end_(call.arguments[0]);
    return 0u;
  });
}

// Prepares a sprite that is due at once: its step time equals the start clock. Since each one goes
// to the head, the sprite added last is visited first. Adding an address already at the head would
// make the record its own successor.
Sprite SceneTest::add_sprite(std::uint32_t address, std::int16_t x, std::int16_t y,
                             std::int16_t width, std::int16_t height) {
  const Sprite sprite(address);
  sprite.flags().set(Sprite::kShown | Sprite::kFileNotOwned);
  sprite.x().set(x);
  sprite.y().set(y);
  sprite.frame_width().set(width);
  sprite.frame_height().set(height);
  sprite.shown_width().set(width);
  sprite.shown_height().set(height);
  sprite.sequence_table().set(kSequenceTable);
  sprite.sequence_count().set(kSequenceCount);
  sprite.sequence().set(-1);
  sprite.next_step_time().set(static_cast<std::int32_t>(kStartClock));
  sprite.control().add_flags(kControlRedraw);
  sprite.next_sprite().set(rd32(kSpriteListHead));
  wr32(kSpriteListHead, address);
  return sprite;
}

// Writes the waypoints one after another at `kCallerWaypoints` and then starts the walk. Each call
// reuses the same place and overwrites the array of the call before.
void SceneTest::follow(const Sprite& sprite, const std::vector<Waypoint>& waypoints,
                       std::uint32_t use_areas) {
  for (std::size_t i = 0; i < waypoints.size(); ++i) {
    const SpritePathPoint point(kCallerWaypoints +
                                static_cast<std::uint32_t>(i) * SpritePathPoint::kBytes);
    point.x().set(waypoints[i].x);
    point.y().set(waypoints[i].y);
    point.walking_sequence().set(waypoints[i].sequence);
    point.key().set(waypoints[i].key);
    point.scale().set(waypoints[i].scale);
  }
  game_call<GameFn::sprite_follow_path>(
      sprite.address(), static_cast<std::int32_t>(waypoints.size()), kCallerWaypoints, use_areas);
}

std::uint32_t SceneTest::update(std::int32_t mode) {
  return game_call<GameFn::scene_update>(kSpriteModuleContext, mode);
}

// Counts from the recorded calls, so the steps of an earlier update stay included; a test that
// needs one update's share subtracts the count taken before it.
std::size_t SceneTest::script_steps_of(std::uint32_t sprite) const {
  std::size_t steps = 0;
  for (const RecordedCall& call : calls_of(GameFn::sprite_run_script))
    if (call.arguments[0] == sprite) ++steps;
  return steps;
}
