#include "game/locations/location_object_step.h"

#include <cstdint>

#include "game/binding/game_function.h"
#include "game/locations/player_character.h"
#include "game/records/game_clock.h"
#include "game/shell/node_pool.h"
#include "game/location_objects/location_lists.h"
#include "game/records/location_record.h"
#include "game/records/object_records.h"
#include "game/location_objects/object_sprites.h"
#include "runtime/machine/guest_memory.h"

namespace {

constexpr std::int32_t kAreaUnknown = -1;
constexpr std::int8_t kAreaLookupMode = 2;
constexpr std::uint32_t kNoScaleWanted = 0;
constexpr std::uint8_t kTriggerAction = 0;
constexpr std::int32_t kNoValue = -1;
constexpr std::uint32_t kActivateAnimated = 1;
// A character at or below its critical level regains a point this often
// (15 seconds of the game clock).
constexpr std::uint32_t kRegainPeriod = 4365;

bool in_view(std::uint32_t location, std::uint32_t object) {
  return rds8(object + kObjectScene) == rds32(location + kLocationScene);
}

// Only a sprite walks; an object shown by a hotspot control or not at all
// stands still.
bool walks(std::uint32_t object) {
  const std::uint32_t sprite = object_scene_sprite(object);
  return sprite != 0 && game_call<GameFn::sprite_is_walking>(sprite) != 0;
}

// The object walked into a walk area: the trigger objects of that area act
// with it as the actor, one after the other, while its sprite walks, until
// an action asks for a change of location. The sprite is read afresh after
// each action, which may have changed it; the next node is taken before the
// action, which may take the trigger out of the list.
void fire_area_triggers(std::uint32_t location, std::uint32_t object, std::int32_t area) {
  for (std::uint32_t node = location_list_head(LocationList::area_objects), next = 0; node != 0;
       node = next) {
    next = rd32(node + kListNodeNext);
    const std::uint32_t trigger = rd32(node + kListNodeData);
    if (rds32(trigger + kObjectWalkArea) != area || !walks(object)) continue;
    game_call<GameFn::sprite_mark_script_done>(object_scene_sprite(object));
    const std::int32_t id = rds32(object + kObjectId);
    wr32(location + kLocationActor, static_cast<std::uint32_t>(id));
    wr32(location + kLocationActorRecord, object);
    game_call<GameFn::object_do_action>(trigger, kTriggerAction, id, kNoValue, kNoValue, kNoValue);
    if (rd8(location + kLocationRebuildPending) != 0) return;
    if (const std::uint32_t sprite = object_scene_sprite(object); sprite != 0)
      game_call<GameFn::sprite_clear_done_flags>(sprite);
  }
}

// The placed list is looked up anew for every object, since the actions may
// change it.
void run_area_triggers(std::uint32_t location) {
  for (std::int32_t i = 0;; ++i) {
    const std::uint32_t node =
        game_call<GameFn::list_nth>(location_list_head(LocationList::placed), i);
    if (node == 0) return;
    const std::uint32_t object = rd32(node + kListNodeData);
    // Only an area not known since the object last moved is news.
    if (rds32(object + kObjectWalkArea) != kAreaUnknown) continue;
    game_call<GameFn::locate_walk_area>(kAreaLookupMode, rds32(object + kObjectX),
                                        rds32(object + kObjectY), object + kObjectWalkArea,
                                        kNoScaleWanted);
    const std::int32_t area = rds32(object + kObjectWalkArea);
    if (area != kAreaUnknown) fire_area_triggers(location, object, area);
  }
}

void hand_over_player_character(std::uint32_t location) {
  const std::uint32_t actor = rd32(location + kLocationActorRecord);
  if (actor == 0 || !object_is_present(actor) || !in_view(location, actor))
    game_call<GameFn::refresh_location_objects>(kNextAbleCharacter);
  const std::uint32_t chosen = rd32(location + kLocationActorRecord);
  if (chosen == 0 || !companion_past_limit(chosen))
    game_call<GameFn::refresh_location_objects>(kNextAbleCharacter);
}

std::int8_t condition_of(std::uint32_t companion) { return rds8(companion + kCompanionCounter); }

bool regain_due(std::uint32_t companion, std::uint32_t threshold) {
  return static_cast<std::int32_t>(rd32(companion + kCompanionCrossingTime) - threshold) < 0;
}

void regain_point(std::uint32_t companion, std::uint32_t clock) {
  wr8(companion + kCompanionCounter, static_cast<std::uint8_t>(condition_of(companion) + 1));
  stamp_companion_crossing(companion, clock);
}

// Objects without a companion have no condition and are passed over.
void update_conditions(std::uint32_t clock, std::uint32_t threshold) {
  for (std::uint32_t node = location_list_head(LocationList::placed); node != 0;
       node = rd32(node + kListNodeNext)) {
    const std::uint32_t object = rd32(node + kListNodeData);
    const std::uint32_t companion = rd32(object + kObjectCompanion);
    if (companion == 0) continue;
    const std::int8_t critical = rds8(companion + kCompanionThreshold);
    if (condition_of(companion) > critical) {
      set_object_stage(object, condition_of(companion) >= rds8(companion + kCompanionCounterStart)
                            ? ObjectStage::full
                            : ObjectStage::above);
    } else if (condition_of(companion) < 0) {
      set_object_stage(object, ObjectStage::below);
    } else {
      set_object_stage(object, ObjectStage::reached);
      if (!regain_due(companion, threshold)) continue;
      regain_point(companion, clock);
      if (condition_of(companion) > critical) wr8(companion + kCompanionThresholdDone, 0);
    }
  }
}

// Characters off the scene regain a point while they have at least one; one
// able to act again in the current view comes back into the scene.
void bring_back_recovered(std::uint32_t location, std::uint32_t clock, std::uint32_t threshold) {
  std::uint32_t node = location_list_head(LocationList::waiting);
  while (node != 0) {
    const std::uint32_t object = rd32(node + kListNodeData);
    const std::uint32_t next = rd32(node + kListNodeNext);
    const std::uint32_t companion = rd32(object + kObjectCompanion);
    if (companion != 0 && !companion_past_limit(object) && regain_due(companion, threshold) &&
        condition_of(companion) >= 1) {
      regain_point(companion, clock);
      if (!companion_past_limit(object) || !in_view(location, object)) {
        game_call<GameFn::object_ext4_get>(object);
      } else {
        game_call<GameFn::object_activate>(object, kActivateAnimated);
        set_object_stage(object, ObjectStage::above);
      }
    }
    node = next;
  }
}

}  // namespace

void step_location_objects() {
  const std::uint32_t location = current_location();
  run_area_triggers(location);
  hand_over_player_character(location);
  const std::uint32_t clock = game_clock();
  const std::uint32_t threshold = clock - kRegainPeriod;
  update_conditions(clock, threshold);
  bring_back_recovered(location, clock, threshold);
}
