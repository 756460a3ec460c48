/*
 * Switches the visible scene of the current location. The order matters: the old scene's objects
 * go out under its number, the location is entered if needed, both placements are looked up in the
 * scene list loaded by then, and the new objects are loaded before they are placed. Between calls
 * the state lives in guest globals: the current scene record, the last scene number and the loaded
 * location number, where -1 in either number means none. For location 0 or 95 the work ends after
 * the teardown.
 */
#include "game/location_objects/scene_setup.h"

#include <algorithm>
#include <optional>

#include "game/binding/game_function.h"
#include "game/screen/frame_globals.h"
#include "game/shell/node_pool.h"
#include "game/location_objects/action_request.h"
#include "game/location_objects/location_entering.h"
#include "game/location_objects/location_lists.h"
#include "game/location_objects/location_scene.h"
#include "game/records/object_records.h"
#include "game/location_objects/pending_actions.h"
#include "game/location_objects/scene_object_sets.h"
#include "runtime/machine/guest_memory.h"

namespace {

// Debug formats of the game's data: an entry action whose object does not
// resolve (its id), and the entry action queued (scene, id, kind, tool).
constexpr std::uint32_t kNoEntryObjectLine = 0x4FF18C;
constexpr std::uint32_t kEntryActionLine = 0x4FF1AD;

constexpr std::int32_t kNoLocationEntered = 0;
constexpr std::int32_t kLeftLocation = 95;
constexpr std::int32_t kNoSceneOrLocation = -1;
constexpr std::uint32_t kSceneMasterVolume = 0x7FFF;

// Leaving every location: the accompanying objects go, and so do the
// location's resources.
void leave_locations() {
  // Each pass stores the shortened list before deactivating the object, so the list no longer
  // holds the object by then and the loop ends when the head is 0.
  while (const std::uint32_t head = location_list_head(LocationList::accompanying)) {
    const std::uint32_t object = rd32(head + kListNodeData);
    set_location_list_head(LocationList::accompanying,
                           game_call<GameFn::list_remove>(head, object));
    game_call<GameFn::object_deactivate>(object);
  }
  set_location_list_head(LocationList::accompanying, 0);
  release_location_resource(kLocationSpots);
  release_location_resource(kLocationTexts);
  release_location_resource(kLocationAreas);
  wr32(current_location() + kLocationNumber, kLeftLocation);
  // With -1 here the next real location differs from the loaded one and is entered anew; -1 as
  // last scene keeps the next setup from looking for an old placement.
  wr32(kLoadedLocationNumber, static_cast<std::uint32_t>(kNoSceneOrLocation));
  wr32(kLastSceneNumber, static_cast<std::uint32_t>(kNoSceneOrLocation));
}

// The placement of the first scene of the loaded list numbered `scene`.
std::optional<std::uint32_t> find_placement(std::int32_t scene) {
  const std::uint32_t record = find_location_scene(scene, rd32(kCurrentLocationScenes));
  if (record == 0) return std::nullopt;
  return record + kScenePlacement;
}

// GCC 12 at -O2 takes the value of a disengaged optional, never read, for used.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
// A scene without a placement counts as one that shows its objects.
bool hides_objects(std::optional<std::uint32_t> placement) {
  return placement && rd8(*placement + kPlacementObjectsHidden) != 0;
}
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

void queue_entry_action(std::int32_t scene, std::uint32_t placement) {
  const std::int32_t id = rds32(placement + kPlacementActionObject);
  const std::uint32_t object = game_call<GameFn::object_resolve>(id);
  if (object == 0) game_call<GameFn::debug_printf>(kNoEntryObjectLine, id);
  const std::int8_t index = rds8(placement + kPlacementActionKind);
  // The placement holds an index, not the kind itself: index 3 reads the byte at 0x5683DC.
  const std::uint8_t kind = rd8(kEntryActionKinds + 4 * static_cast<std::uint32_t>(index));
  // The request is built in guest memory because `object_queue_action` takes its guest address;
  // the frame must live until that call is done.
  GuestFrame frame(ActionRequest::kBytes);
  const ActionRequest request(frame.address());
  request.set(kind, object, rds32(placement + kPlacementTool), rds32(placement + kPlacementActor),
              rds32(placement + kPlacementX), rds32(placement + kPlacementY));
  game_call<GameFn::debug_printf>(kEntryActionLine, scene, object != 0 ? rd32(object + kObjectId) : id,
                                  kind, request.tool().get());
  // An object that did not resolve is only logged, under the id from the placement; nothing is
  // queued.
  if (object != 0)
    game_call<GameFn::object_queue_action>(request.address(),
                                           static_cast<std::uint32_t>(PendingMode::deferred));
}

}  // namespace

void location_setup_scene(std::int32_t scene, std::uint8_t force) {
  // This must come before the last scene number is overwritten, as the unloading needs the number
  // the objects were set up under. Clearing the record keeps the early returns below from leaving
  // a stale one.
  if (const std::uint32_t previous = rd32(kCurrentSceneRecord); previous != 0) {
    game_call<GameFn::scene_unload_objects>(previous, rd32(kLastSceneNumber));
    wr32(kCurrentSceneRecord, 0);
  }
  game_call<GameFn::object_run_pending>(0u, static_cast<std::uint32_t>(PendingMode::clear));
  // The list owns its text blocks, so `mem_free` is passed to release them along with the nodes.
  if (const std::uint32_t texts = rd32(current_location() + kLocationConversationTexts); texts != 0)
    game_call<GameFn::list_destroy>(texts, guest_address_of(GameFn::mem_free));
  wr32(current_location() + kLocationConversationTexts, 0);

  const std::int32_t location = current_location_number();
  if (location == kNoLocationEntered || location == kLeftLocation) {
    leave_locations();
    return;
  }
  const std::int32_t loaded = rds32(kLoadedLocationNumber);
  if (loaded != location || loaded == kNoSceneOrLocation || force != 0) {
    // Only the low byte of the answer counts. When it is 0 the loaded number stays as it was, so a
    // location that differs from it is tried again at the next setup.
    if ((game_call<GameFn::location_enter>(location, std::uint32_t{force}) & 0xFF) != 0)
      wr32(kLoadedLocationNumber, static_cast<std::uint32_t>(current_location_number()));
    wr32(current_location() + kLocationScene, static_cast<std::uint32_t>(kNoSceneOrLocation));
  }

  wr8(current_location() + kLocationRebuildPending, 0);
  game_call<GameFn::music_set_active>(0u);
  game_call<GameFn::sound_set_master_volume>(kSceneMasterVolume);
  game_call<GameFn::free_control_buffers>();

  // Read before the new number is stored below; the placement of the scene being left decides
  // about walk areas, placing and the entry action.
  const std::int32_t previous_scene = rds32(kLastSceneNumber);
  const std::optional<std::uint32_t> next = find_placement(scene);
  const std::optional<std::uint32_t> old =
      previous_scene == kNoSceneOrLocation ? std::nullopt : find_placement(previous_scene);
  // Stored before the objects are loaded, because `scene_load_objects` compares the waiting
  // objects with this field.
  wr32(current_location() + kLocationScene, static_cast<std::uint32_t>(scene));
  wr32(kLastSceneNumber, static_cast<std::uint32_t>(scene));

  const std::int32_t variant = rds32(current_location() + kLocationArrivalVariant);
  // A next scene that hides its objects counts as variant 0, which is not -1 and so reloads the
  // areas. They are kept only with variant -1, no `force`, and neither the old nor the next scene
  // hiding objects.
  const std::int32_t areas_variant = hides_objects(next) ? 0 : variant;
  if (areas_variant != kNoSceneOrLocation || force != 0 || hides_objects(old))
    game_call<GameFn::load_location_areas>(current_location_number(), scene);
  // The corners are inclusive: a pitch of 640 gives 639 as the right edge.
  game_call<GameFn::mark_rect_dirty>(0, 0, rds32(kScreenPitch) - 1, rds32(kScreenHeight) - 1);

  if (const std::uint32_t scenes = rd32(kCurrentLocationScenes); scenes != 0)
    wr32(kCurrentSceneRecord, game_call<GameFn::scene_load_objects>(scene, scenes));
  const std::uint32_t record = rd32(kCurrentSceneRecord);
  if (record == 0) return;
  const std::uint32_t placement = record + kScenePlacement;

  const std::uint8_t hide = rd8(placement + kPlacementObjectsHidden);
  const bool old_hid_objects = hides_objects(old);
  // Coming back from a hiding scene with variant -1 gives 0, whatever the new scene says. With
  // variant 2 the new scene decides: 1 when it shows its objects, 0 when it hides them.
  const std::uint32_t placing =
      (old_hid_objects && variant == kNoSceneOrLocation) ? 0u : (hide == 0 ? 1u : 0u);
  const std::uint32_t accompanying = location_list_head(LocationList::accompanying);
  const auto count = static_cast<std::int32_t>(game_call<GameFn::list_length>(accompanying));
  game_call<GameFn::location_place_object>(accompanying, std::uint32_t{hide}, placing, 0);
  game_call<GameFn::location_place_object>(location_list_head(LocationList::every_scene),
                                           std::uint32_t{hide}, 0u, 0);
  if (force == 0) {
    const std::uint32_t placed = location_list_head(LocationList::placed);
    const auto index = static_cast<std::int32_t>(game_call<GameFn::list_index_of>(
        placed, rd32(current_location() + kLocationActorRecord)));
    // The last argument continues the count after the accompanying objects: two of them and the
    // actor at index 1 give 3. An actor that is not in the list has index -1, taken as 0, and
    // gives 2.
    game_call<GameFn::location_place_object>(placed, std::uint32_t{hide}, placing,
                                             std::max(index, 0) + count);
  }
  // The restore writes into the scene's own placement, so it has to precede the copy into the
  // location record and the reads of the entry action and texts below.
  if ((game_call<GameFn::object_has_ext16>(scene) & 0xFF) != 0)
    game_call<GameFn::object_ext16_restore>(placement);
  game_call<GameFn::memcpy>(current_location() + kLocationPlacement, placement,
                            kPlacementBytes);

  // The action needs both an object and a placement id other than -1. It is also left out when the
  // scene just left had hidden its objects.
  if (rds32(placement + kPlacementActionObject) != kNoSceneOrLocation &&
      rds16(placement + kPlacementId) != kNoSceneOrLocation && force == 0 && !old_hid_objects)
    queue_entry_action(scene, placement);
  // Only the first entry decides whether texts are selected; the second is passed on even when it
  // is -1.
  if (const std::int16_t first = rds16(placement + kPlacementFirstText); first != kNoSceneOrLocation)
    game_call<GameFn::set_location_text_entry>(std::int32_t{first},
                                               std::int32_t{rds16(placement + kPlacementSecondText)});
}
