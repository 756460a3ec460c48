#include "game/location_objects/pending_actions.h"

#include "game/binding/game_function.h"
#include "game/shell/node_pool.h"
#include "game/location_objects/action_request.h"
#include "game/location_objects/action_steps.h"
#include "game/records/location_record.h"
#include "game/location_objects/object_actions.h"
#include "game/records/object_records.h"
#include "game/location_objects/object_state_saves.h"
#include "game/location_objects/record_fields.h"
#include "runtime/machine/guest_memory.h"

namespace {

// Debug lines of the game's data: a queued request, an arrival action taken
// off, a cancelled one, a deferred one performed, and the lists cleared.
constexpr std::uint32_t kQueuedLine = 0x500B81;
constexpr std::uint32_t kArrivalTakenLine = 0x500AFB;
constexpr std::uint32_t kCancelledLine = 0x500B2E;
constexpr std::uint32_t kDeferredLine = 0x500B52;
constexpr std::uint32_t kClearedLine = 0x500B70;

constexpr RecordAllocation kPendingRecord{ActionRequest::kBytes,
                                          0x500BB7,
                                          0x500BA2,
                                          1884,
                                          {0x500BCB, 0x500BBB, 0x500BE4, 0x500BCF, 1889, 0x500C08}};

// The source-file texts and lines that the frees of records name: an
// arrival action performed or a walk marker, an actor's arrival actions
// dropped, a cancelled action, a deferred action performed.
struct PendingFree {
  std::uint32_t file, line;
};
constexpr PendingFree kArrivalFree{0x500B19, 1777};
constexpr PendingFree kDroppedFree{0x500B04, 1765};
constexpr PendingFree kCancelFree{0x500B3D, 1811};
constexpr PendingFree kDeferredFree{0x500B5B, 1835};

// A character stops walking into this sequence.
constexpr std::int32_t kStandingSequence = 78;
// Character states whose sequence a cancel leaves alone.
constexpr std::int8_t kCharacterState2 = 2;
constexpr std::int8_t kCharacterState3 = 3;
constexpr std::int32_t kShownSprite = 1;

// The bodies of modes 1 to 3, which only the mode table names.
constexpr std::uint32_t kDeferredBody = 0x4AA79D;
constexpr std::uint32_t kCancelBody = 0x4AA6B4;
constexpr std::uint32_t kClearBody = 0x4AA86D;

// The walk-area search that also looks around the point.
constexpr std::uint32_t kSearchAround = 2;

std::uint32_t pending_head(std::uint32_t list) { return rd32(list); }

void print_record(std::uint32_t format, ActionRequest record) {
  game_call<GameFn::debug_printf>(format, object_id_or_none(record.object().get()),
                                  std::uint32_t{record.kind().get()}, record.actor().get());
}

void free_record(std::uint32_t record, const PendingFree& where) {
  game_call<GameFn::mem_free>(record, where.file, where.line);
}

void take_off(std::uint32_t list, std::uint32_t record) {
  wr32(list, game_call<GameFn::list_remove>(pending_head(list), record));
}

bool is_listed(std::uint32_t list, std::uint32_t record) {
  return game_call<GameFn::list_find>(pending_head(list), record) != 0;
}

// From `node` on, the first node of the arrival list whose record's actor
// is `actor`, or 0.
std::uint32_t find_actor_node(std::uint32_t node, std::int32_t actor) {
  for (; node != 0; node = rd32(node + kListNodeNext))
    if (ActionRequest(rd32(node + kListNodeData)).actor().get() == actor) return node;
  return 0;
}

// Every record of `actor` taken off the arrival list, each with the debug
// line `line` (none for 0), and freed.
void drop_arrivals_of(std::int32_t actor, std::uint32_t line, const PendingFree& where) {
  for (std::uint32_t node = find_actor_node(pending_head(kArrivalActions), actor); node != 0;
       node = find_actor_node(pending_head(kArrivalActions), actor)) {
    const std::uint32_t record = rd32(node + kListNodeData);
    if (line != 0) print_record(line, ActionRequest(record));
    take_off(kArrivalActions, record);
    free_record(record, where);
  }
}

// Performs a queued action with its actor, when a character, as the acting
// object meanwhile.
std::uint32_t perform_pending(ActionRequest record) {
  const std::uint32_t acting = current_location() + kLocationActor;
  const std::uint32_t kept = rd32(acting);
  const std::int32_t actor = record.actor().get();
  if (actor < kCharacterCount) wr32(acting, static_cast<std::uint32_t>(actor));
  const std::uint32_t result = game_call<GameFn::object_do_action>(
      record.object().get(), std::uint32_t{record.kind().get()}, actor, record.tool().get(),
      record.x().get(), record.y().get());
  wr32(current_location() + kLocationActor, kept);
  return result;
}

// Always the current head, newest first: actions queued meanwhile run next.
void run_deferred() {
  while (pending_head(kDeferredActions) != 0) {
    const ActionRequest record(rd32(pending_head(kDeferredActions) + kListNodeData));
    print_record(kDeferredLine, record);
    perform_pending(record);
    // A deferred run nested in the action may have taken it off already.
    if (!is_listed(kDeferredActions, record.address())) continue;
    take_off(kDeferredActions, record.address());
    free_record(record.address(), kDeferredFree);
  }
}

void cancel(std::uint32_t object) {
  if (pending_head(kArrivalActions) == 0) return;
  const std::uint32_t sprite = rd32(object + kObjectSprite);
  if (sprite != 0 && rds32(object + kObjectSpriteState) == kShownSprite) {
    game_call<GameFn::sprite_free_path>(sprite);
    const std::int8_t state = rds8(object + kObjectState);
    if (object_is_character(object) && state != kCharacterState3 &&
        state != kCharacterState2)
      game_call<GameFn::sprite_set_sequence>(sprite, kStandingSequence);
  }
  drop_arrivals_of(rds32(object + kObjectId), kCancelledLine, kCancelFree);
}

void clear_list(std::uint32_t list) {
  if (pending_head(list) == 0) return;
  game_call<GameFn::list_destroy>(pending_head(list), guest_address_of(GameFn::mem_free));
  wr32(list, 0);
}

void clear_lists() {
  game_call<GameFn::debug_printf>(kClearedLine);
  clear_list(kArrivalActions);
  clear_list(kDeferredActions);
}

}  // namespace

void object_queue_action(std::uint32_t request_address, std::uint32_t mode) {
  const ActionRequest request(request_address);
  std::uint32_t found = 0;
  if (mode == static_cast<std::uint32_t>(PendingMode::arrival)) {
    for (std::uint32_t node = pending_head(kArrivalActions); node != 0 && found == 0;
         node = rd32(node + kListNodeNext)) {
      const ActionRequest record(rd32(node + kListNodeData));
      if (record.object().get() == request.object().get() &&
          record.kind().get() == request.kind().get() &&
          record.actor().get() == request.actor().get())
        found = record.address();
    }
  }
  if (request.actor().get() == kActingObjectRef)
    request.actor().set(rds32(current_location() + kLocationActor));
  game_call<GameFn::debug_printf>(kQueuedLine, object_id_or_none(request.object().get()),
                                  std::uint32_t{request.kind().get()}, request.actor().get(),
                                  request.tool().get(), request.x().get(), request.y().get());
  if (found != 0) {
    game_call<GameFn::memcpy>(found, request_address, ActionRequest::kBytes);
    return;
  }
  // A request for neither list is not kept.
  std::uint32_t list = 0;
  if (mode == static_cast<std::uint32_t>(PendingMode::arrival)) list = kArrivalActions;
  if (mode == static_cast<std::uint32_t>(PendingMode::deferred)) list = kDeferredActions;
  if (list == 0) return;
  const std::uint32_t record = allocate_record(GameFn::object_queue_action, kPendingRecord);
  game_call<GameFn::memcpy>(record, request_address, ActionRequest::kBytes);
  wr32(list, game_call<GameFn::list_push>(pending_head(list), record));
}

void object_run_pending(std::uint32_t object, std::uint32_t mode) {
  if (mode >= 4) return;
  guest_switch(rd32(kPendingModeBodies + 4 * mode),
               guest_case(guest_address_of(GameFn::object_run_arrivals),
                          [object] { game_call<GameFn::object_run_arrivals>(object); }),
               guest_case(kDeferredBody, &run_deferred),
               guest_case(kCancelBody, [object] { cancel(object); }),
               guest_case(kClearBody, &clear_lists));
}

void object_run_arrivals(std::uint32_t object) {
  const std::int32_t id = rds32(object + kObjectId);
  std::uint32_t node = find_actor_node(pending_head(kArrivalActions), id);
  while (node != 0) {
    const ActionRequest record(rd32(node + kListNodeData));
    const std::uint32_t next = rd32(node + kListNodeNext);
    const std::uint32_t next_record = next == 0 ? 0 : rd32(next + kListNodeData);
    take_off(kArrivalActions, record.address());
    print_record(kArrivalTakenLine, record);
    if (record.kind().get() != kWalkToTarget) {
      if ((perform_pending(record) & kActionNotThere) != 0) {
        drop_arrivals_of(record.actor().get(), 0, kDroppedFree);
        free_record(record.address(), kArrivalFree);
        return;
      }
    }
    free_record(record.address(), kArrivalFree);
    if (next_record == 0) return;
    // The action may have changed the list: the walk goes on at the record
    // it meant to visit next while that one is listed, else from the head.
    node = game_call<GameFn::list_find>(pending_head(kArrivalActions), next_record);
    if (node == 0) node = pending_head(kArrivalActions);
    node = find_actor_node(node, id);
  }
}

std::uint8_t object_actions_pending() { return pending_head(kDeferredActions) != 0 ? 1 : 0; }

void object_walk_ended(std::uint32_t object) {
  game_call<GameFn::sprite_set_sequence>(rd32(object + kObjectSprite), kStandingSequence);
  game_call<GameFn::locate_walk_area>(kSearchAround, rds32(object + kObjectX),
                                      rds32(object + kObjectY), object + kObjectWalkArea, 0u);
  const std::uint32_t area_object =
      game_call<GameFn::location_find_object>(rds32(object + kObjectWalkArea));
  const std::int32_t id = rds32(object + kObjectId);
  if (area_object != 0) {
    game_call<GameFn::object_run_pending>(object, static_cast<std::uint32_t>(PendingMode::cancel));
    game_call<GameFn::object_do_action>(area_object, std::uint32_t{kActOnObject}, id, -1, -1, -1);
  }
  game_call<GameFn::object_run_pending>(object, static_cast<std::uint32_t>(PendingMode::arrival));
  wr32(object + kObjectChanges, rd32(object + kObjectChanges) | kChangedForFullSave);
  game_call<GameFn::object_commit_changes>(object);
}
