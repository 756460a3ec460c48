/*
 * Keeps a small object world in guest memory and replaces the game functions around it with host
 * fakes. The load, resolve and resource lookup fakes all go through fuzz_object, so they agree on
 * which ids exist. install_running_scene_fakes binds the fakes once, while reset_running_scene
 * rewrites the records and list heads and can be repeated for each input.
 */
#include "fuzz/running_scene.h"

#include <memory>
#include <string>
#include <vector>

#include "fuzz/game_machine.h"
#include "runtime/machine/function_table.h"
#include "game/binding/game_function.h"
#include "game/crt/guest_text.h"
#include "game/records/event_records.h"
#include "game/shell/fatal_end.h"
#include "game/shell/node_pool.h"
#include "game/records/location_record.h"
#include "game/records/object_records.h"
#include "game/location_objects/pending_actions.h"
#include "game/location_objects/record_pool.h"
#include "game/location_objects/world_resources.h"
#include "runtime/machine/guest_memory.h"

namespace {

std::uint32_t fuzz_nothing() { return 0; }
// The head is zeroed after the list is destroyed, or the next set-up would hand the freed nodes to
// list_destroy again.
std::uint32_t fuzz_set_up_scene() {
  const std::uint32_t texts = kFuzzLocation + kLocationConversationTexts;
  game_call<GameFn::list_destroy>(rd32(texts), guest_address_of(GameFn::mem_free));
  wr32(texts, 0);
  return 0;
}
// Answers with the address it was handed, so the caller gets back its own memory where
// fuzz_nothing would give 0.
std::uint32_t fuzz_sprite(std::uint32_t memory) { return memory; }

// The objects' descriptions are named "<id in hex>.OBJ"; loading an object
// without one ends the game, as the game's loader does.
constexpr std::uint32_t kDescriptionNameFormat = 0x50052F;

std::uint32_t load_described(std::int32_t id) {
  const std::uint32_t object = fuzz_object(id);
  if (object == 0) call_fatal_error(GameFn::object_load, 0, 0);
  return object;
}
// A negative ref, one above kLastObjectId and the acting object's give 0 quietly. Any other ref is
// loaded, so one within the range but without a record ends in call_fatal_error.
std::uint32_t fuzz_resolve(std::int32_t ref) {
  return ref < 0 || ref > kLastObjectId || ref == kActingObjectRef ? 0 : load_described(ref);
}
// Parses the name back into an id: "F.OBJ" gives 15 and exists, "10.OBJ" gives 16 and does not.
// The least length of 5 leaves at least one digit for stoul, and lower-case digits are refused.
std::uint8_t fuzz_resource_exists(std::uint32_t name) {
  const std::string text = read_guest_text(name, kResourceNameBytes);
  if (text.size() < 5 || text.substr(text.size() - 4) != ".OBJ") return 0;
  const std::string digits = text.substr(0, text.size() - 4);
  if (digits.find_first_not_of("0123456789ABCDEF") != std::string::npos) return 0;
  return fuzz_object(static_cast<std::int32_t>(std::stoul(digits, nullptr, 16))) != 0 ? 1 : 0;
}

}  // namespace

std::uint32_t fuzz_object(std::int32_t id) {
  return id > 0 && id < kFuzzObjectIds
             ? kFuzzObjects + static_cast<std::uint32_t>(id) * kObjectRecordBytes
             : 0u;
}

void install_running_scene_fakes() {
  // Holds the replacements for the process and also serves as the installed mark: once filled, a
  // later call returns at once.
  static std::vector<std::unique_ptr<ScopedGameFunction>> fakes;
  if (!fakes.empty()) return;
  const auto fake = [](GameFn function, HostFunction host) {
    fakes.push_back(std::make_unique<ScopedGameFunction>(function, host));
  };
  for (const GameFn function :
       {GameFn::objects_commit_all, GameFn::objects_remove_sprites,
        GameFn::objects_deactivate_all, GameFn::object_deactivate, GameFn::object_table_load,
        GameFn::location_place_object,
        GameFn::redraw_location_screen, GameFn::refresh_location_objects,
        GameFn::panel_add_item, GameFn::panel_remove_item, GameFn::dialogue_run,
        GameFn::sprite_is_walking, GameFn::sprite_file_name, GameFn::sprite_set_script_value,
        GameFn::sprite_set_position, GameFn::sprite_set_sequence, GameFn::sprite_get_flags,
        GameFn::sprite_animate, GameFn::sprite_hide, GameFn::sprite_show,
        GameFn::sprite_set_scale, GameFn::locate_walk_area, GameFn::control_set_layer,
        GameFn::scene_update, GameFn::events_free, GameFn::events_load_initial})
    fake(function, &game_function<&fuzz_nothing>);
  // These need an effect or an answer that depends on the argument, so they cannot share
  // fuzz_nothing.
  fake(GameFn::location_setup_scene, &game_function<&fuzz_set_up_scene>);
  fake(GameFn::sprite_create, &game_function<&fuzz_sprite>);
  fake(GameFn::object_resolve, &game_function<&fuzz_resolve>);
  fake(GameFn::object_load, &game_function<&load_described>);
  fake(GameFn::resource_exists, &game_function<&fuzz_resource_exists>);
}

void reset_running_scene() {
  poke_text(kDescriptionNameFormat, "%X.OBJ");
  // Also clears the conversation texts' head, so the first set-up of this run does not free a list
  // left by an earlier one.
  guest_zero_range(kFuzzLocation, kLocationRecordBytes);
  wr32(kCurrentLocation, kFuzzLocation);
  for (std::int32_t id = 1; id < kFuzzObjectIds; ++id) {
    const std::uint32_t object = fuzz_object(id);
    guest_zero_range(object, kObjectRecordBytes);
    // The id and sprite number go in after the zeroing, which would wipe them.
    wr32(object + kObjectId, static_cast<std::uint32_t>(id));
    wr16(object + kObjectSpriteNumber, 0xFFFF);
  }
  // The heads are dropped, not walked and freed, so no list still leads to nodes of an earlier
  // run.
  wr32(kCurrentNodeChunk, 0);
  kEventList.set(0);
  for (const std::uint32_t head : {kPoolRecords, kPoolBlocks, kArrivalActions, kDeferredActions})
    wr32(head, 0);
}
