/*
 * Answers questions about objects by walking two kinds of node chain: the global list of loaded
 * objects, and lists reached through the current location or passed in by the caller. The walks
 * keep no state between calls, and a search that finds nothing gives 0.
 */
#include "game/location_objects/object_queries.h"

#include "game/binding/game_function.h"
#include "game/shell/node_pool.h"
#include "game/records/location_record.h"
#include "game/records/object_records.h"
#include "runtime/machine/guest_memory.h"

namespace {

// The code that tests the flag word (present in its location) instead of
// the condition word.
constexpr std::uint32_t kPresentCondition = 0x20;

// Debug line of the game's data naming an object whose changes are
// committed.
constexpr std::uint32_t kCommitLine = 0x50072E;

std::uint32_t node_data(std::uint32_t node) { return rd32(node + kListNodeData); }
std::uint32_t node_next(std::uint32_t node) { return rd32(node + kListNodeNext); }

}  // namespace

std::uint32_t objects_test_condition(std::uint32_t code) {
  // The code must equal 0x20 exactly to select the flag word; 0x21 is tested against the condition
  // word. A code of 0 matches nothing.
  const std::uint32_t tested = code == kPresentCondition ? kObjectFlags : kObjectConditions;
  std::uint32_t matches = 0;
  for (std::uint32_t node = rd32(kLoadedObjects); node != 0; node = node_next(node)) {
    const std::uint32_t object = node_data(node);
    if ((rd32(object + tested) & code) != 0)
      matches = game_call<GameFn::list_push>(matches, object);
  }
  return matches;
}

void objects_commit_all() {
  for (std::uint32_t node = rd32(kLoadedObjects); node != 0; node = node_next(node)) {
    const std::uint32_t object = node_data(node);
    if (rd32(object + kObjectChanges) == 0) continue;
    game_call<GameFn::debug_printf>(kCommitLine, rd32(object + kObjectId));
    game_call<GameFn::object_commit_changes>(object);
  }
}

// The location record holds the list's head at the offset that location_list gives. The first
// match in list order wins.
std::uint32_t location_find_object(std::int32_t area) {
  const std::uint32_t list = current_location() + location_list(LocationList::area_objects);
  for (std::uint32_t node = rd32(list); node != 0; node = node_next(node))
    if (rds32(node_data(node) + kObjectWalkArea) == area) return node_data(node);
  return 0;
}

// The table is the outer loop, so its order beats the list's: with A before B in the table, a list
// of B then A gives A.
std::uint32_t object_pick_preferred(std::uint32_t list) {
  for (std::uint32_t i = 0; i < kPreferredObjectCount; ++i) {
    const std::uint32_t preferred = rd32(kPreferredObjects + 4 * i);
    // A node without an object is passed over.
    for (std::uint32_t node = list; node != 0; node = node_next(node))
      if (node_data(node) != 0 && rd32(node_data(node) + kObjectId) == preferred) return preferred;
  }
  // Without a match the first node alone decides, and one without an object gives 0.
  if (list == 0 || node_data(list) == 0) return 0;
  return rd32(node_data(list) + kObjectId);
}
