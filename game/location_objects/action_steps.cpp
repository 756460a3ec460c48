/*
 * Supplies the pieces that object actions need around a request: debug lines, the test whether an
 * object's scripts may run here, and the run itself. The functions keep no state of their own and
 * read the records in guest memory. run_scripts_of_kind does not apply the location test, so a
 * caller that wants it must ask location_filter_passes first.
 */
#include "game/location_objects/action_steps.h"

#include "game/binding/game_function.h"
#include "game/records/location_record.h"
#include "game/records/object_records.h"
#include "runtime/machine/guest_memory.h"

namespace {

// Locations of which every object's scripts run anywhere: 0 (none entered)
// and the numbers above the last location with objects of its own; and the
// location part of objects that belong to no particular location.
constexpr std::int32_t kLastFilteredLocation = 9;
constexpr std::int32_t kObjectsOfNoLocation = 95;

}  // namespace

void print_request(ActionRequest request, const RequestDumpLines& lines) {
  game_call<GameFn::debug_printf>(lines[0], object_id_or_none(request.object().get()));
  game_call<GameFn::debug_printf>(lines[1], std::uint32_t{request.kind().get()});
  game_call<GameFn::debug_printf>(lines[2], request.tool().get());
  game_call<GameFn::debug_printf>(lines[3], request.actor().get());
  game_call<GameFn::debug_printf>(lines[4], request.x().get(), request.y().get());
}

std::int32_t object_id_or_none(std::uint32_t object) {
  return object == 0 ? -1 : rds32(object + kObjectId);
}

bool location_filter_passes(std::uint32_t object) {
  // The upper half of the id is the location part: 0x0003000C gives 3. The shift keeps the sign,
  // so -1 gives -1.
  const std::int32_t part = rds32(object + kObjectId) >> 16;
  const std::int32_t location = current_location_number();
  return part == location || location == 0 || location > kLastFilteredLocation || part == 0 ||
         part == kObjectsOfNoLocation;
}

std::uint32_t run_scripts_of_kind(ActionRequest request, std::uint32_t object) {
  const std::uint32_t kind = request.kind().get();
  // The kind indexes 4-byte entries in the object record, so it is bounded before the read. The
  // object is passed on its own and need not be the one the request names.
  if (kind >= kObjectActionKinds) return 0;
  return game_call<GameFn::object_run_scripts>(request.address(),
                                               rd32(object + kObjectScripts + 4 * kind));
}

void print_body_line(std::uint32_t format, ActionRequest request) {
  const std::uint32_t object = request.object().get();
  game_call<GameFn::debug_printf>(format, object == 0 ? 0u : object + kObjectName,
                                  request.tool().get());
}
