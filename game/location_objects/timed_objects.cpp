/*
 * Walks the current location's timed list by index and, for each object that is due, prints a
 * debug line, sets its next due time and then runs its action, polling the runtime before going on
 * to the next index.
 */
#include "game/location_objects/timed_objects.h"

#include "game/binding/game_function.h"
#include "game/records/game_clock.h"
#include "game/shell/node_pool.h"
#include "game/location_objects/location_lists.h"
#include "game/records/location_record.h"
#include "game/records/object_records.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/interrupts.h"

namespace {

constexpr std::int32_t kTimedActionNoValue = -1;

void serve_timed_object(std::uint32_t object) {
  game_call<GameFn::debug_printf>(kTimedObjectServedLine, rds32(object + kObjectId));
  // Arming comes before the action, so a due time that the action itself writes is not overwritten
  // here.
  arm_object_timer(object);
  game_call<GameFn::object_do_action>(object, kTimedObjectActionKind,
                                      rds32(current_location() + kLocationActor),
                                      kTimedActionNoValue, kTimedActionNoValue,
                                      kTimedActionNoValue);
}

}  // namespace

void arm_object_timer(std::uint32_t object) {
  // The period is a signed 16-bit count of units; 0 leaves the object due again on the next run.
  const std::int32_t period = rds16(object + kObjectPeriod);
  wr32(object + kObjectTime, game_clock() + static_cast<std::uint32_t>(period * kObjectPeriodUnits));
}

void location_run_timed_objects() {
  if (location_list_head(LocationList::timed) == 0) return;
  for (std::int32_t i = 0;; ++i) {
    const std::uint32_t node =
        game_call<GameFn::list_nth>(location_list_head(LocationList::timed), i);
    if (node == 0) return;
    const std::uint32_t object = rd32(node + kListNodeData);
    if (static_cast<std::int32_t>(game_clock()) >= rds32(object + kObjectTime))
      serve_timed_object(object);
    rt_poll_if_requested();
  }
}
