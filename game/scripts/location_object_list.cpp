/*
 * Appends an object to the current location's list of added objects, then reduces the location
 * argument to a 16-bit result that never affects which list is used.
 */
#include "game/scripts/location_object_list.h"

#include "game/binding/game_function.h"
#include "game/records/location_record.h"
#include "runtime/machine/guest_memory.h"

namespace {

// Debug line of the game's data for a location number of 0.
constexpr std::uint32_t kNoLocationLine = 0x4FFB33;

}  // namespace

std::int16_t location_list_add_object(std::uint32_t object, std::int32_t location) {
  const std::uint32_t list = current_location() + location_list(LocationList::added);
  // The append's result becomes the new list head.
  wr32(list, game_call<GameFn::list_append>(rd32(list), object));
  // Cut before testing, so 65536 counts as 0.
  const auto number = static_cast<std::int16_t>(location);
  if (number == 0) {
    game_call<GameFn::debug_printf>(kNoLocationLine);
    return 0;
  }
  if (number < 0) return static_cast<std::int16_t>(rds32(current_location() + kLocationNumber));
  return number;
}
