/*
 * Each addition or removal searches the list first, then stores the head that the list call
 * returns, since either change may replace it.
 */
#include "game/location_objects/location_lists.h"

#include "game/binding/game_function.h"
#include "runtime/machine/guest_memory.h"

std::uint32_t location_list_head(LocationList list) {
  return rd32(current_location() + location_list(list));
}

void set_location_list_head(LocationList list, std::uint32_t head) {
  wr32(current_location() + location_list(list), head);
}

std::uint32_t location_list_node(LocationList list, std::uint32_t object) {
  return game_call<GameFn::list_find>(location_list_head(list), object);
}

void location_list_add(LocationList list, std::uint32_t object) {
  if (location_list_node(list, object) != 0) return;
  set_location_list_head(list, game_call<GameFn::list_append>(location_list_head(list), object));
}

// 0 comes back in two cases: the object was not in the list, or it was the only one in it.
std::uint32_t location_list_drop(LocationList list, std::uint32_t object) {
  if (location_list_node(list, object) == 0) return 0;
  const std::uint32_t head = game_call<GameFn::list_remove>(location_list_head(list), object);
  set_location_list_head(list, head);
  return head;
}
