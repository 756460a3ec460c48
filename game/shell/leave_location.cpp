#include "game/shell/leave_location.h"

#include "game/binding/game_function.h"
#include "game/shell/node_pool.h"
#include "game/records/location_record.h"
#include "game/records/object_records.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/interrupts.h"

namespace {

constexpr std::uint8_t kNoScene = 255;
constexpr std::uint8_t kLeavingCarriedFlag = 0x40;
// Ids from here on belong to a location other than 0 (the upper 16 bits).
constexpr std::uint32_t kFirstLocationBoundId = 0x10000;
constexpr std::uint32_t kNoPoolValue = 255;

std::uint32_t list_head(std::uint32_t location, LocationList list) {
  return rd32(location + location_list(list));
}

void set_list_head(std::uint32_t location, LocationList list, std::uint32_t head) {
  wr32(location + location_list(list), head);
}

// Calls `step`(node, object) for every node of the list. The next node is
// read before the step, which may move its node to another list.
template <typename Step>
void for_each_node(std::uint32_t head, Step step) {
  for (std::uint32_t node = head; node != 0;) {
    const std::uint32_t next = rd32(node + kListNodeNext);
    step(node, rd32(node + kListNodeData));
    node = next;
    rt_poll_if_requested();
  }
}

void delete_sprite(std::uint32_t object) {
  const std::uint32_t sprite = rd32(object + kObjectSprite);
  if (sprite == 0) return;
  game_call<GameFn::mem_release>(game_call<GameFn::sprite_delete>(sprite, 0u));
  wr32(object + kObjectSprite, 0);
}

// The companion's counter starts again from its start value; true when the
// object has a companion.
bool restart_companion_counter(std::uint32_t object) {
  const std::uint32_t companion = rd32(object + kObjectCompanion);
  if (companion == 0) return false;
  wr8(companion + kCompanionCounter, rd8(companion + kCompanionCounterStart));
  return true;
}

}  // namespace

void leave_location_screen(std::uint32_t location_number) {
  const std::uint32_t location = current_location();
  wr32(location + kLocationNumber, location_number);
  wr8(location + kLocationRebuildPending, 0);

  // The waiting objects come into the scene, and the whole scene goes back
  // to the location's global list.
  for_each_node(
      list_head(location, LocationList::waiting),
      [](std::uint32_t, std::uint32_t object) { game_call<GameFn::object_activate>(object, 0u); });
  set_list_head(location, LocationList::global,
                game_call<GameFn::list_concat>(list_head(location, LocationList::global),
                                               list_head(location, LocationList::placed)));
  set_list_head(location, LocationList::placed, 0);
  for_each_node(list_head(location, LocationList::global),
                [](std::uint32_t node, std::uint32_t object) {
                  wr32(node + kListNodeSecond, 0);
                  wr8(object + kObjectScene, kNoScene);
                  delete_sprite(object);
                  if (restart_companion_counter(object)) game_call<GameFn::object_ext4_get>(object);
                });

  for_each_node(list_head(location, LocationList::every_scene),
                [](std::uint32_t, std::uint32_t object) {
                  delete_sprite(object);
                  restart_companion_counter(object);
                });
  game_call<GameFn::list_destroy>(list_head(location, LocationList::every_scene), 0u);
  set_list_head(location, LocationList::every_scene, 0);

  // The objects that accompanied the player leave the location.
  for (std::uint32_t head = list_head(location, LocationList::accompanying); head != 0;
       head = list_head(location, LocationList::accompanying)) {
    const std::uint32_t object = rd32(head + kListNodeData);
    set_list_head(location, LocationList::accompanying,
                  game_call<GameFn::list_remove>(head, object));
    game_call<GameFn::object_deactivate>(object);
    rt_poll_if_requested();
  }

  // The carried objects join list 4; those of a location other than 0 lose
  // their carried flag.
  for_each_node(list_head(location, LocationList::carried),
                [](std::uint32_t node, std::uint32_t object) {
                  wr32(node + kListNodeSecond, 0);
                  if (rd32(object + kObjectId) < kFirstLocationBoundId) return;
                  game_call<GameFn::object_ext8_add>(object, kNoPoolValue);
                  wr8(object + kObjectScene, kNoScene);
                  wr8(object + kObjectFlags, rd8(object + kObjectFlags) & ~kLeavingCarriedFlag);
                });
  set_list_head(location, LocationList::scene_112,
                game_call<GameFn::list_concat>(list_head(location, LocationList::scene_112),
                                               list_head(location, LocationList::carried)));
  set_list_head(location, LocationList::carried, 0);
  wr32(location + kLocationNumber, 0);

  game_call<GameFn::location_enter>(0u, 0u);
  game_call<GameFn::music_set_active>(0u);
}
