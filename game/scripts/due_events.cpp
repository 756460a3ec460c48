/*
 * Walks the event list for one context, asks the routine of each record's kind whether it is due,
 * and fires those that are. A created record runs its body's callback and is then discarded, while
 * a resource record makes its object act and ends the walk. Since the routines called may change
 * the list, the walk compares the list's generation before and after and starts again at the head
 * when its nodes may be gone. Switching contexts also moves the due times of periodic records, so
 * the switch comes before the walk.
 */
#include "game/scripts/due_events.h"

#include <array>
#include <cstdint>
#include <optional>

#include "game/binding/game_function.h"
#include "game/scripts/event_list.h"
#include "game/records/event_records.h"
#include "game/records/game_clock.h"
#include "game/shell/node_pool.h"
#include "game/records/object_records.h"
#include "runtime/machine/guest_memory.h"

namespace {

// The world database, and its byte that is non-zero while a journey runs.
constexpr std::uint32_t kWorldDatabase = 0x610764;
constexpr std::uint32_t kWorldTravelling = 12;

// What a firing resource record asks of its object: action 0 by the first
// character, with no other object and no point.
constexpr std::uint32_t kDueAction = 0;
constexpr std::int32_t kDueActor = 0;
constexpr std::int32_t kDueNone = -1;

constexpr std::uint32_t kAxes = 3;
constexpr std::array<std::uint32_t, kAxes> kObjectPlace = {kObjectPlaceX, kObjectPlaceY,
                                                           kObjectPlace36};

std::uint32_t resolve_object(std::int32_t ref) { return game_call<GameFn::object_resolve>(ref); }

bool world_travelling() {
  const std::uint32_t world = rd32(kWorldDatabase);
  return world != 0 && rd8(world + kWorldTravelling) != 0;
}

// Whether the record takes part in a run of `context`: its context byte
// against the context as a signed byte, so a byte of 128 or more never does.
bool checked_in(EventRecord record, std::uint32_t context) {
  return record.active().get() != 0 &&
         std::int32_t{record.context().get()} == std::int32_t{static_cast<std::int8_t>(context)};
}

// go_on takes the next node, which was read before the check; restart begins again at the head;
// stop ends the whole run.
enum class Walk { go_on, restart, stop };

// Checks one record and fires it when due; what the walk does next.
Walk check_event(EventRecord record, std::uint32_t generation) {
  const std::uint32_t kind = record.kind().get();
  // The kind indexes the routine table and later the header sizes, so a kind out of range is
  // passed over first.
  if (kind >= kEventKindCount) return Walk::go_on;
  const std::uint32_t routine = rd32(kEventKindRoutines + 4 * kind);
  const auto due = static_cast<std::uint8_t>(game_call_address(routine, record.address()));
  // This comes before the record is touched again, because the routine may have freed it. A due
  // answer is dropped here, and the record is asked again on the new walk if it is still listed.
  if (event_list_generation() != generation) return Walk::restart;
  if (due == 0) return Walk::go_on;

  // A resource record is not discarded, and the walk stops even when its object does not resolve.
  if (!record.is_created()) {
    if (const std::uint32_t object = resolve_object(record.object().get()); object != 0)
      game_call<GameFn::object_do_action>(object, kDueAction, kDueActor, kDueNone, kDueNone,
                                          kDueNone);
    return Walk::stop;
  }
  bool freed = false;
  {
    // Registered for the length of the callback, so that a free of this record in there is
    // noticed. The answer is copied out before the scope ends and the mark goes away.
    const FiringEvent firing(record.address());
    game_call<GameFn::invoke_record_callback>(record.address() +
                                              kEventHeaderBytes[kind]);
    freed = firing.freed();
  }
  // Must be read before the discard, which raises the generation itself and would otherwise force
  // a restart each time.
  const bool list_kept = event_list_generation() == generation;
  if (!freed) game_call<GameFn::event_discard>(record.address());
  return list_kept ? Walk::go_on : Walk::restart;
}

}  // namespace

void events_run_due(std::uint32_t context) {
  if (kEventList.get() == 0) return;
  game_call<GameFn::events_set_context>(context);
  // A record's routines may change the list: then the nodes held may be
  // gone, and the walk begins again at the head.
  for (bool restart = true; restart;) {
    restart = false;
    for (std::uint32_t node = kEventList.get(); node != 0;) {
      // Read ahead of the check, because firing can take this node out of the list.
      const std::uint32_t next = rd32(node + kListNodeNext);
      const EventRecord record(rd32(node + kListNodeData));
      if (checked_in(record, context)) {
        // Taken afresh for each record, so the discard of an earlier one does not count as a
        // change.
        const std::uint32_t generation = event_list_generation();
        const Walk walk = check_event(record, generation);
        if (walk == Walk::stop) return;
        if (walk == Walk::restart) {
          restart = true;
          break;
        }
        // The record's own discard changed the list, but only by its node.
      }
      node = next;
    }
  }
}

void events_set_context(std::uint32_t context_word) {
  const auto context = static_cast<std::uint8_t>(context_word);
  // Setting the same context again keeps the time of entry, so the whole stay is counted on the
  // way back to 0.
  if (context == kEventContext.get()) return;
  if (context != 0) {
    kEventContextEntered.set(game_clock());
    kEventContext.set(context);
    return;
  }
  // Entered at clock 1000 and left at 1600, the stay is 600, and a due time of 1200 becomes 1800.
  // A due time of 0 is left alone below.
  const std::uint32_t elapsed = game_clock() - kEventContextEntered.get();
  for (std::uint32_t node = kEventList.get(); node != 0; node = rd32(node + kListNodeNext)) {
    const EventRecord record(rd32(node + kListNodeData));
    if (record.active().get() != 0 && record.context().get() == 0 &&
        record.kind().get() == kPeriodicEventKind && record.due_time().get() != 0)
      record.due_time().set(record.due_time().get() + elapsed);
  }
  kEventContext.set(0);
}

std::uint8_t event_test_always(std::uint32_t) { return 1; }

// The first check only starts the period and is not due. With a period of 2 (582 units) started at
// 1000, the record is due from 1582. The next period counts from the check that found it due:
// found at 1700, it is due again at 2282, and missed periods are not made up.
std::uint8_t event_test_period(std::uint32_t address) {
  const EventRecord record(address);
  const std::uint32_t now = game_clock();
  const std::uint32_t period =
      static_cast<std::uint32_t>(record.period().get()) * kEventSecond;
  if (record.period_start().get() == 0) {
    record.period_start().set(now);
    record.due_time().set(now + period);
    return 0;
  }
  if (now < record.due_time().get()) return 0;
  record.period_start().set(now);
  record.due_time().set(now + period);
  return 1;
}

std::uint8_t event_test_proximity(std::uint32_t address) {
  const EventRecord record(address);
  const std::uint32_t mover = resolve_object(record.mover().get());
  if (mover == 0) return 0;
  std::uint32_t target = 0;
  // A target that is not named or does not resolve leaves 0, and the record's own point is then
  // the place measured to.
  if (record.target().get() != kNoEventTarget) target = resolve_object(record.target().get());

  // Squares and sum wrap in 32 bits as the game computes them.
  std::array<std::uint32_t, kAxes> there{};
  std::uint32_t distance = 0;
  for (std::uint32_t axis = 0; axis < kAxes; ++axis) {
    there[axis] = target != 0 ? rd32(target + kObjectPlace[axis])
                              : static_cast<std::uint32_t>(std::int32_t{record.point(axis).get()});
    // An offset of -3 is 0xFFFFFFFD here, and its square still wraps to 9.
    const std::uint32_t offset = rd32(mover + kObjectPlace[axis]) - there[axis];
    distance += offset * offset;
  }
  const auto radius = static_cast<std::uint32_t>(std::int32_t{record.radius().get()});
  // Squares are compared, so no root is needed, and the edge counts as inside: offsets 3, 4, 0
  // give 25, which is inside a radius of 5.
  const bool inside = static_cast<std::int32_t>(distance) <= static_cast<std::int32_t>(radius * radius);
  bool at_destination = false;
  if (target != 0)
    at_destination =
        (game_call<GameFn::world_at_destination>(there[0], there[1], there[2]) & 0xFF) != 0;

  const bool due_inside = record.due_inside().get() != 0;
  // With a radius the distance alone decides: due on being inside or on being outside, as the
  // record asks.
  if (radius != 0) return inside == due_inside ? 1 : 0;
  // Radius 0 asks for the place itself. Arrival also waits until the journey has ended and, with a
  // target, until the destination test agrees; for leaving a target, that test alone decides.
  if (due_inside) return inside && !world_travelling() && (target == 0 || at_destination) ? 1 : 0;
  if (target != 0) return at_destination ? 0 : 1;
  return inside ? 0 : 1;
}

// Never reports the record as due; it only arms it. The first check limits the value to 100 and
// sets a time 4365 units ahead, which is 15 seconds of 291. Later checks find a time set and
// change nothing.
std::uint8_t event_test_arm(std::uint32_t address) {
  const EventRecord record(address);
  if (record.arm_time().get() == 0 && record.second_time().get() == 0) {
    if (record.arm_value().get() > kLargestArmValue) record.arm_value().set(kLargestArmValue);
    record.arm_time().set(game_clock() + kEventArmDelay);
  }
  return 0;
}

void invoke_record_callback(std::uint32_t body) {
  const std::uint32_t routine = game_call<GameFn::get_record_callback>(body);
  if (routine != 0) game_call_address(routine, body);
}

std::uint32_t get_record_callback(std::uint32_t body) { return rd32(body + kEventBodyRoutine); }
