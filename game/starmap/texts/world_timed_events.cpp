/*
 * Replaces the encounters of a journey: the old events are removed first, then the route's end
 * points, x range, speed column and percentage are gathered once in a `Route`, and every object of
 * every cell is tested against it. An object that passes gets a temporary body, which is copied
 * together with its name into a new event record and then destroyed. Bodies and records are
 * handled by guest address throughout, and the position of a body is answered through esi, so that
 * register has to be set before the call and restored after it.
 */
#include "game/starmap/texts/world_timed_events.h"

#include "game/binding/double_result.h"
#include "game/planets/event_info.h"
#include "game/records/event_records.h"
#include "game/records/world_records.h"
#include "game/shell/fatal_end.h"
#include "game/starmap/texts/route_vectors.h"
#include "runtime/machine/cpu_state.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/machine_arithmetic.h"
#include "runtime/machine/x87_convert.h"

namespace {

constexpr std::uint32_t kNoDestinationMessage = 0x4F6498;
constexpr std::uint32_t kNoDestinationExitCode = 1;
constexpr std::uint32_t kSourceFileName = 0x4F64B0;
constexpr std::uint32_t kBodyAllocationLine = 211;

// Rows of ten signed words by type letter - 0x40, one per speed column: the
// strength an object needs to be sensed at that speed.
constexpr std::uint32_t kSensingTable = 0x55A43C;
constexpr std::uint32_t kSensingRowBytes = 20;
// Added to the route distance before it is truncated.
constexpr std::uint32_t kRouteDistanceBias = 0x4F64A8;
// Twelve bytes of this module's zeroed storage, copied into every body.
constexpr std::uint32_t kBodyExtraPosition = 0x6107F0;

// Any speed above this is read as `kTopSpeedTaken`, so 901 and 5000 both end in the last column.
constexpr std::int32_t kLowestTopSpeed = 900;
constexpr std::int32_t kTopSpeedTaken = 1000;

constexpr std::uint32_t kEncounterKind = 2;
constexpr std::uint32_t kEncounterId = 0x0060FFFF;
constexpr std::int32_t kPlayerShipId = 0x005F0100;
// Body data: the 48-byte body, then the name and its NUL.
constexpr std::uint32_t kBodyDataBytes = EventInfo::kBytes + 1;

// The data of one journey, shared by all the `senses` calls. The two addresses point into a frame
// of `world_schedule_timed_events`, so a route must not outlive that call.
struct Route {
  std::uint32_t start, end;  // double vectors
  double lowest_x, highest_x;
  std::int32_t speed_column;
  std::int32_t percentage;
};

// Integer division picks the column: 100 gives 0, 250 gives 1, 900 gives 8, and 901 is taken as
// 1000 and gives 9. A row holds columns 0 to 9, so the speed has to be at least 100.
std::int32_t speed_column(std::int32_t speed) {
  return (speed > kLowestTopSpeed ? kTopSpeedTaken : speed) / 100 - 1;
}

// The body's position through `event_info_position`, which answers into
// the record at esi.
Vec3d destination_position(std::uint32_t destination) {
  GuestFrame result(12);
  // The result address travels in esi, which may hold a value of the guest caller, so it is put
  // back straight after the call.
  const std::uint32_t saved_esi = g_cpu.esi;
  g_cpu.esi = result.address();
  game_call<GameFn::event_info_position>(destination);
  g_cpu.esi = saved_esi;
  return {static_cast<double>(rds32(result.address())),
          static_cast<double>(rds32(result.address() + 4)),
          static_cast<double>(rds32(result.address() + 8))};
}

// Both ends count as inside. A comparison that answers neither less nor equal makes the result
// false.
bool within(double value, double lowest, double highest) {
  const X87Order low = x87_compare(lowest, value);
  const X87Order high = x87_compare(value, highest);
  return (low == X87Order::less || low == X87Order::equal) &&
         (high == X87Order::less || high == X87Order::equal);
}

// Whether the route passes near enough to the object for its type at the
// journey's speed. An object of a type the sensing table has no row for is
// never sensed.
bool senses(const Route& route, const CellObject& object) {
  if (!object.has_known_type()) return false;
  GuestFrame vectors(3 * kVec3dBytes + 8);
  const std::uint32_t position = vectors.address();
  const std::uint32_t foot = position + kVec3dBytes;
  const std::uint32_t along = foot + kVec3dBytes;
  write_vec3d(position, {static_cast<double>(object.position(0).get()),
                         static_cast<double>(object.position(1).get()),
                         static_cast<double>(object.position(2).get())});
  // Besides the distance, the call leaves the foot point on the line, whose x is tested below;
  // what it leaves at `along` is not used here.
  const double distance = game_call_edx_eax_double<GameFn::point_line_distance>(
      route.start, route.end, position, foot, along);
  const auto row = static_cast<std::uint32_t>(object.kind().get() - CellObject::kFirstType);
  const std::int16_t need = rds16(kSensingTable + kSensingRowBytes * row +
                                  2 * static_cast<std::uint32_t>(route.speed_column));
  const std::int32_t near =
      x87_truncate<std::int32_t>(distance + static_cast<long double>(rdf64(kRouteDistanceBias)));
  // The object's quantity is scaled by the ship's percentage: 50 percent of a quantity of 300
  // gives a range of 150. The product wraps before the division instead of being undefined on
  // overflow.
  const std::int32_t range = wrapping_mul(route.percentage, object.quantity().get()) / 100;
  // The distance is measured to the line, so the foot's x must also lie between the two ends, or
  // objects behind the start or beyond the destination would count. The range must be strictly
  // above both the distance and the table's need: with a range of 150, a need of 150 is not
  // sensed. Objects already flagged as sighted are left out.
  return near < range && within(rdf64(foot), route.lowest_x, route.highest_x) && need < range &&
         (place_flags(object.place().get()) & kPlaceSighted) == 0;
}

// The temporary body of the object's encounter; 0 when it cannot be
// allocated.
std::uint32_t build_body(const CellObject& object, std::int32_t cell, std::int32_t index) {
  const std::uint32_t body =
      game_call<GameFn::mem_alloc_2>(EventInfo::kBytes, kSourceFileName, kBodyAllocationLine);
  if (body == 0) return 0;
  const GuestByValue<3> position{{static_cast<std::uint32_t>(object.position(0).get()),
                                  static_cast<std::uint32_t>(object.position(1).get()),
                                  static_cast<std::uint32_t>(object.position(2).get())}};
  const GuestByValue<3> extra{
      {rd32(kBodyExtraPosition), rd32(kBodyExtraPosition + 4), rd32(kBodyExtraPosition + 8)}};
  game_call<GameFn::event_info_construct>(
      body, object.name().get(), position, extra, object.second_name().get(), -1, cell,
      std::uint32_t{object.kind().get()}, index, -1, 0, 1);
  return body;
}

// Fills the record from the object and then from the body. The body must still be alive here,
// because its 48 bytes and its name are read.
void fill_encounter_record(const EventRecord& record, const CellObject& object, std::uint32_t body) {
  record.kind().set(kEncounterKind);
  record.mover().set(kPlayerShipId);
  record.target().set(kNoEventTarget);
  record.due_inside().set(1);
  record.world_mark().set(1);
  record.active().set(1);
  for (std::uint32_t axis = 0; axis < 3; ++axis)
    record.point(axis).set(static_cast<std::int16_t>(object.position(axis).get()));
  record.radius().set(object.quantity().get());
  record.id().set(kEncounterId);
  game_call<GameFn::copy_event_body>(record.address() + kEventBodyOffset, body);
  // Set after the body copy, so that the name pointer refers to the text stored inside the record
  // and not to the body that `schedule` is about to destroy.
  record.body_name().set(record.address() + kEventNameOffset);
  game_call<GameFn::strcpy>(record.address() + kEventNameOffset, EventInfo(body).name().get());
}

// If either allocation fails, the object simply gets no encounter. The body is destroyed and
// released even when no record could be created.
void schedule(const CellObject& object, std::int32_t cell, std::int32_t index) {
  const std::uint32_t body = build_body(object, cell, index);
  if (body == 0) return;
  const std::uint32_t length = game_call<GameFn::strlen>(object.name().get());
  // Room for the 48-byte body, the name and its NUL: a name of 5 characters asks for 54 bytes.
  const std::uint32_t record = game_call<GameFn::event_create>(kEncounterKind, length + kBodyDataBytes);
  if (record != 0) fill_encounter_record(EventRecord(record), object, body);
  game_call<GameFn::event_info_destroy>(body, 0u);
  game_call<GameFn::mem_release>(body);
}

}  // namespace

void world_schedule_timed_events(std::uint32_t from, std::uint32_t destination,
                                 std::uint32_t cells, std::int32_t speed) {
  game_call<GameFn::event_remove>();
  if (destination == 0)
    call_fatal_error(GameFn::world_schedule_timed_events, kNoDestinationExitCode,
                     kNoDestinationMessage);
  GuestFrame ends(2 * kVec3dBytes);
  Route route{ends.address(), ends.address() + kVec3dBytes, 0, 0, speed_column(speed), 0};
  const Vec3d end = destination_position(destination);
  const Vec3d start{static_cast<double>(rds32(from)), static_cast<double>(rds32(from + 4)),
                    static_cast<double>(rds32(from + 8))};
  write_vec3d(route.start, start);
  write_vec3d(route.end, end);
  // `within` needs its limits in ascending order: a journey from x 10 to x 4 is not rising, so the
  // limits become 4 and 10.
  const bool rising = x87_compare(start.x, end.x) == X87Order::less;
  route.lowest_x = rising ? start.x : end.x;
  route.highest_x = rising ? end.x : start.x;
  route.percentage =
      static_cast<std::int32_t>(game_call<GameFn::ship_weighted_pct_systems_8_12>(0));
  for (std::int32_t cell = 0; cell < static_cast<std::int32_t>(kWorldCells); ++cell) {
    const WorldEntry entry = nth_record<WorldEntry>(cells, cell);
    for (std::int32_t index = 0; index < entry.object_count().get(); ++index) {
      const auto object = nth_record<CellObject>(entry.objects().get(), index);
      if (senses(route, object)) schedule(object, cell, index);
    }
  }
}

void event_info_position(std::uint32_t info) {
  const std::uint32_t result = g_cpu.esi;
  for (std::uint32_t offset = 0; offset < EventInfo::kPositionBytes; offset += 4)
    wr32(result + offset, rd32(EventInfo(info).position(0) + offset));
}

// Copies the words as they are, pointers included, so a copy that outlives its source needs its
// name pointer set anew, as `fill_encounter_record` does.
std::uint32_t copy_event_body(std::uint32_t destination, std::uint32_t source) {
  for (std::uint32_t offset = 0; offset < EventInfo::kBytes; offset += 4)
    wr32(destination + offset, rd32(source + offset));
  return destination;
}

// Compares instead of subtracting, because a difference of two far apart values could overflow and
// turn the sign.
std::int32_t compare_field4(std::uint32_t a, std::uint32_t b) {
  const std::int32_t left = rds32(a + 4);
  const std::int32_t right = rds32(b + 4);
  return left < right ? -1 : left > right ? 1 : 0;
}
