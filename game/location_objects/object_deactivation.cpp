/*
 * Tears down loaded objects, either a single one or the whole loaded list. A teardown first
 * cancels pending actions, then stops if one of the keeping lists holds the object; otherwise it
 * commits changes, unlinks the object from the shared lists, and frees what the record points to
 * before the record itself. The bulk version walks the list at kLoadedObjects and sends each
 * object through the same path.
 */
#include "game/location_objects/object_deactivation.h"

#include "game/binding/game_function.h"
#include "game/shell/node_pool.h"
#include "game/location_objects/location_lists.h"
#include "game/records/object_records.h"
#include "game/location_objects/object_sprites.h"
#include "game/location_objects/pending_actions.h"
#include "runtime/machine/guest_memory.h"

namespace {

// Debug formats of the game's data, each with the object's id: changes of
// the record, and a counter step of its companion, that are committed.
constexpr std::uint32_t kChangesLine = 0x50074A;
constexpr std::uint32_t kCompanionChangesLine = 0x500766;
constexpr std::uint32_t kCompanionFreeSource = 0x500789;
constexpr std::uint32_t kCompanionFreeLine = 868;
constexpr std::uint32_t kRecordFreeSource = 0x50079E;
constexpr std::uint32_t kRecordFreeLine = 892;

// Objects in these lists stay with the location.
constexpr LocationList kKeepingLists[] = {LocationList::carried, LocationList::scene_112,
                                          LocationList::accompanying};
// The lists a deactivated object leaves, in this order; the timed list
// follows once its sprite is gone.
constexpr LocationList kLeftLists[] = {
    LocationList::boxed,   LocationList::talk_95, LocationList::deactivated,
    LocationList::sprites, LocationList::walkers, LocationList::every_scene,
    LocationList::deactivated_2,
};
constexpr std::uint32_t kCompanionScriptLists[] = {
    kCompanionThresholdScripts, kCompanionSecondScripts, kCompanionZeroScripts};

bool kept_by_location(std::uint32_t object) {
  for (const LocationList list : kKeepingLists)
    if (location_list_node(list, object) != 0) return true;
  return false;
}

// The script lists go first because their heads stand inside the companion; a head of 0 is
// skipped.
void free_companion(std::uint32_t companion) {
  for (const std::uint32_t list : kCompanionScriptLists)
    if (const std::uint32_t scripts = rd32(companion + list); scripts != 0)
      game_call<GameFn::script_records_free>(scripts);
  game_call<GameFn::mem_free>(companion, kCompanionFreeSource, kCompanionFreeLine);
}

}  // namespace

void object_deactivate(std::uint32_t object) {
  // This runs ahead of the test for the keeping lists, so a kept object with a sprite in state 1
  // has its pending actions cancelled too.
  if (rd32(object + kObjectSprite) != 0 && rds32(object + kObjectSpriteState) == 1)
    game_call<GameFn::object_run_pending>(object, static_cast<std::uint32_t>(PendingMode::cancel));
  if (kept_by_location(object)) return;

  const std::uint32_t id = rd32(object + kObjectId);
  // Changes must be committed while the record, its companion and its lists are still whole; the
  // steps further down take them apart.
  if (rd32(object + kObjectChanges) != 0) {
    game_call<GameFn::debug_printf>(kChangesLine, id);
    game_call<GameFn::object_commit_changes>(object);
  }
  if (const std::uint32_t companion = rd32(object + kObjectCompanion);
      companion != 0 && rd32(companion + kCompanionFlags) != 0) {
    game_call<GameFn::debug_printf>(kCompanionChangesLine, id);
    game_call<GameFn::object_commit_changes>(object);
  }
  wr32(kLoadedObjects, game_call<GameFn::list_remove>(rd32(kLoadedObjects), object));
  for (const LocationList list : kLeftLists) location_list_drop(list, object);
  // Passing mem_free makes list_destroy free the entries along with the nodes.
  if (const std::uint32_t dialogues = rd32(object + kObjectDialogues); dialogues != 0)
    game_call<GameFn::list_destroy>(dialogues, guest_address_of(GameFn::mem_free));
  if (const std::uint32_t companion = rd32(object + kObjectCompanion); companion != 0)
    free_companion(companion);
  drop_object_sprite(object);
  location_list_drop(LocationList::timed, object);
  for (std::uint32_t kind = 0; kind < kObjectActionKinds; ++kind)
    game_call<GameFn::script_records_free>(rd32(object + kObjectScripts + 4 * kind));
  game_call<GameFn::mem_free>(object, kRecordFreeSource, kRecordFreeLine);
}

void objects_deactivate_all() {
  if (rd32(kLoadedObjects) == 0) return;
  std::uint32_t node = rd32(kLoadedObjects);
  while (node != 0) {
    // Read before the call, because deactivating the object can take its node off this very list.
    const std::uint32_t next = rd32(node + kListNodeNext);
    game_call<GameFn::object_deactivate>(rd32(node + kListNodeData));
    node = next;
  }
  // The nodes still here belong to kept objects. The 0 in place of a free function leaves their
  // records allocated.
  game_call<GameFn::list_destroy>(rd32(kLoadedObjects), 0u);
  wr32(kLoadedObjects, 0);
}
