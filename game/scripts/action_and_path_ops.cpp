/*
 * Carries out two script instructions: one has an actor perform an action on an object, the other
 * switches areas and sends the context's object along a path. Both handlers read their operands
 * from the instruction record, print a debug line, make the game calls and return the answer of
 * `handler_stop_check`.
 */
#include "game/scripts/action_and_path_ops.h"

#include "game/binding/game_function.h"
#include "game/scripts/object_op_support.h"
#include "game/records/script_context.h"
#include "game/scripts/script_op_lines.h"
#include "game/shell/own_debug_line.h"
#include "game/records/location_record.h"
#include "game/records/object_records.h"
#include "runtime/machine/guest_memory.h"

namespace {

constexpr std::int8_t kEmptyAreaSlot = -1;
constexpr std::int32_t kPathEnd = -1;

// Two reserved actor values are looked up, one in the current location and one in the script
// context; any other number is passed on unchanged.
std::int32_t action_actor(std::uint32_t context, ActionInstruction op) {
  switch (const std::int32_t actor = op.actor().get()) {
    case kLocationActorRef:
      return rds32(current_location() + kLocationActor);
    case kContextActorRef:
      return rds32(context + kContextActing);
    default:
      return actor;
  }
}

// The leading waypoints up to the path's end, at most the walked ones.
std::int32_t walked_waypoints(AreasAndPathInstruction op) {
  // The limit is tested before the waypoint is read, so a full path needs no end mark. The x
  // values 40, 55, -1 give 2, and -1 in front gives 0.
  std::int32_t count = 0;
  while (count < AreasAndPathInstruction::kMostWaypoints &&
         op.waypoint_x(static_cast<std::uint32_t>(count)).get() != kPathEnd)
    ++count;
  return count;
}

}  // namespace

std::uint32_t script_op_object_action(std::uint32_t context, std::uint32_t instruction) {
  const ActionInstruction op(instruction);
  print_handler_line("object action", instruction);
  // `kNoObject` skips the lookup, and the action is then called with object 0.
  const std::uint32_t object =
      op.object().get() == kNoObject ? 0 : game_call<GameFn::object_resolve>(op.object().get());
  const std::int32_t actor = action_actor(context, op);
  debug_line_of_own_format("object action: actor %d\n", actor);
  game_call<GameFn::object_do_action>(object, std::uint32_t{op.kind().get()}, actor,
                                      op.tool().get(), std::int32_t{op.x().get()},
                                      std::int32_t{op.y().get()});
  return handler_stop_check("object action", instruction);
}

std::uint32_t script_op_areas_and_path(std::uint32_t context, std::uint32_t instruction) {
  const AreasAndPathInstruction op(instruction);
  print_handler_line("areas and path", instruction);
  // Slot by slot, so that an area named in both lists of one slot ends
  // disabled.
  for (std::uint32_t slot = 0; slot < AreasAndPathInstruction::kAreaSlots; ++slot) {
    if (const std::int8_t area = op.enabled_area(slot).get(); area != kEmptyAreaSlot)
      game_call<GameFn::area_enable>(std::int32_t{area});
    if (const std::int8_t area = op.disabled_area(slot).get(); area != kEmptyAreaSlot)
      game_call<GameFn::area_disable>(std::int32_t{area});
  }
  // The walk belongs to the context's object, not to one named in the instruction. It starts only
  // with at least one waypoint and an object that has a sprite and is in the shown state;
  // otherwise the path is passed over and the area changes still stand.
  const std::uint32_t object = rd32(context + kContextObject);
  if (const std::int32_t count = walked_waypoints(op); count != 0 && object != 0) {
    const std::uint32_t sprite = rd32(object + kObjectSprite);
    if (sprite != 0 && rds32(object + kObjectSpriteState) == kObjectShownState)
      game_call<GameFn::sprite_follow_path>(sprite, count, op.waypoints(), 0u);
  }
  return handler_stop_check("areas and path", instruction);
}
