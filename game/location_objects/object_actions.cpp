#include "game/location_objects/object_actions.h"

#include "game/binding/game_function.h"
#include "game/records/script_context.h"
#include "game/shell/assertion_end.h"
#include "game/shell/node_pool.h"
#include "game/location_objects/action_steps.h"
#include "game/records/location_record.h"
#include "game/records/object_records.h"
#include "game/location_objects/object_state_saves.h"
#include "game/location_objects/pending_actions.h"
#include "game/location_objects/record_fields.h"
#include "runtime/machine/guest_memory.h"

namespace {

// Debug lines of the game's data: a kind outside the table, the action with
// its arguments, the request's dump, the bodies' opening lines, a talk
// without text and the reply that the result finds.
constexpr std::uint32_t kActionKindLine = 0x50081F;
constexpr std::uint32_t kActionStartLine = 0x500836;
constexpr RequestDumpLines kActionDumpLines = {0x50085B, 0x500868, 0x500873, 0x50087D, 0x500885};
constexpr std::uint32_t kScriptsBodyLine = 0x500967;
constexpr std::uint32_t kScripts2BodyLine = 0x500AB8;
constexpr std::uint32_t kScriptsOrTalkBodyLine = 0x500972;
constexpr std::uint32_t kWalkBodyLine = 0x5009FE;
constexpr std::uint32_t kTalkBodyLine = 0x500A8A;
constexpr std::uint32_t kNoTalkTextLine = 0x500A96;
constexpr std::uint32_t kActionReplyLine = 0x500ADD;

// A proxy that does not resolve: a line naming the proxy, then the game's
// assertion, in the script-or-talk body and in the walk body.
constexpr std::uint32_t kScriptsProxyLine = 0x50097E;
constexpr AssertionFailure kScriptsProxyMissing{0x5009B4, 0x5009A7, 0x5009CD,
                                                0x5009B8, 1460,     0x5009F1};
constexpr std::uint32_t kWalkProxyLine = 0x500A0A;
constexpr AssertionFailure kWalkProxyMissing{0x500A40, 0x500A33, 0x500A59,
                                             0x500A44, 1505,     0x500A7D};

// Locations 0 and 95 have no location screen to redraw.
constexpr std::int32_t kNoLocationScreen = 95;
// From this location number on, talking never walks.
constexpr std::int32_t kFirstTalkInPlaceLocation = 16;
// A talk starts at once within this distance; otherwise the actor walks to
// beside the object, this far below its foot.
constexpr std::int32_t kTalkDistance = 180;
constexpr std::int16_t kTalkStepBelow = 2;
// Texts beginning with these are spoken by the actor.
constexpr char kActorSpeaksMark = '@';
constexpr char kActorSpeaksMark2 = '!';

constexpr auto kArrivalList = static_cast<std::uint32_t>(PendingMode::arrival);

// A point of two i16, as `walk_object_to` reads it.
constexpr std::uint32_t kWalkPointBytes = 4;

struct WalkTarget {
  std::int16_t x, y;
};

std::uint32_t resolve(std::int32_t ref) { return game_call<GameFn::object_resolve>(ref); }

void queue_on_arrival(ActionRequest request) {
  game_call<GameFn::object_queue_action>(request.address(), kArrivalList);
}

// The record of the object's proxy; a proxy that does not resolve ends the
// game.
std::uint32_t resolve_proxy(std::uint32_t object, GameFn body, std::uint32_t line,
                            const AssertionFailure& failure) {
  const std::int32_t proxy = rds32(object + kObjectProxy);
  const std::uint32_t record = resolve(proxy);
  if (record == 0) {
    game_call<GameFn::debug_printf>(line, proxy);
    fail_assertion(body, kAssertionExitCode, failure);
  }
  return record;
}

// The request becomes a kind-`kind` action on `object` at its point and
// goes onto the arrival list; the actor stays.
void queue_arrival_action(ActionRequest request, std::uint8_t kind, std::uint32_t object,
                          WalkTarget point) {
  request.set(kind, object, kNoObject, request.actor().get(), point.x, point.y);
  queue_on_arrival(request);
}

WalkTarget place_of(std::uint32_t object) {
  return {rds16(object + kObjectX), rds16(object + kObjectY)};
}

// The actor walks to the point; the request marks the walk on the arrival
// list. Without a walk an actor standing there has arrived at once; one
// that stands elsewhere cannot get there.
std::uint32_t follow_walk(ActionRequest request, std::uint32_t actor, WalkTarget target) {
  wr32(actor + kObjectChanges, rd32(actor + kObjectChanges) | kChangedByAction);
  const GuestFrame point(kWalkPointBytes);
  wr16(point.address(), static_cast<std::uint16_t>(target.x));
  wr16(point.address() + 2, static_cast<std::uint16_t>(target.y));
  const auto walking = static_cast<std::int32_t>(game_call<GameFn::walk_object_to>(
      actor, point.address(), guest_address_of(GameFn::object_walk_ended)));
  if (walking != 0) {
    queue_arrival_action(request, kWalkToTarget, actor, target);
    return 0;
  }
  if (rds32(actor + kObjectX) == target.x && rds32(actor + kObjectY) == target.y) {
    game_call<GameFn::object_run_pending>(actor, kArrivalList);
    return 0;
  }
  return kActionNotThere;
}

std::uint32_t run_scripts_body(std::uint32_t line, ActionRequest request) {
  print_body_line(line, request);
  const std::uint32_t object = request.object().get();
  return object == 0 ? 0 : run_scripts_of_kind(request, object);
}

// The object's conversation, spoken by `speaker`.
void run_conversation(std::uint32_t object, std::int32_t speaker) {
  game_call<GameFn::dialogue_run>(rds32(object + kObjectId) >> 16, object, speaker,
                                  object + kObjectConversation, rds32(object + kObjectTalkSecond),
                                  std::int32_t{rds16(object + kObjectTalkThird)},
                                  rds32(object + kObjectTalkFirst));
}

// A text that begins with a mark is spoken by the actor, any other by the
// object itself.
void talk_now(std::uint32_t object, std::int32_t actor) {
  const char first = static_cast<char>(rd8(object + kObjectConversation));
  if (first == 0) return;
  const bool actor_speaks = first == kActorSpeaksMark || first == kActorSpeaksMark2;
  run_conversation(object, actor_speaks ? actor : rds32(object + kObjectId));
}

// One call of `object_do_action` once its kind has a body: the request
// lives in a guest frame while the body runs.
struct ActionCall {
  std::uint32_t object;
  std::uint8_t kind;
  std::int32_t actor, tool, x, y;
  std::uint32_t result = 0;
  bool performed = false;

  template <GameFn Body>
  void perform() {
    const GuestFrame frame(ActionRequest::kBytes);
    const ActionRequest request(frame.address());
    request.set(kind, object, tool, actor, x, y);
    const std::uint32_t loaded_actor =
        actor == kNoObject ? 0 : game_call<GameFn::object_find>(actor);
    print_request(request, kActionDumpLines);
    result = game_call<Body>(request.address(), loaded_actor);
    performed = true;
  }
};

template <GameFn Body>
auto body_case(ActionCall& call) {
  return guest_case(guest_address_of(Body), [&call] { call.perform<Body>(); });
}

void rebuild_scene() {
  for (const LocationList list : {LocationList::placed, LocationList::accompanying})
    for (std::uint32_t node = rd32(current_location() + location_list(list)); node != 0;
         node = rd32(node + kListNodeNext))
      wr32(rd32(node + kListNodeData) + kObjectWalkArea, static_cast<std::uint32_t>(-1));
  game_call<GameFn::location_setup_scene>(rd32(current_location() + kLocationScene), 0u);
  const std::int32_t location = current_location_number();
  if (location != 0 && location != kNoLocationScreen) game_call<GameFn::redraw_location_screen>();
}

}  // namespace

std::uint32_t object_do_action(std::uint32_t object, std::uint32_t kind_word, std::int32_t actor,
                               std::int32_t tool, std::int32_t x, std::int32_t y) {
  const auto kind = static_cast<std::uint8_t>(kind_word);
  if (kind >= kActionKindCount) {
    game_call<GameFn::debug_printf>(kActionKindLine, std::uint32_t{kind});
    return 0;
  }
  const std::uint32_t outer = kActionInProgress.get();
  if (outer == 0) {
    game_call<GameFn::set_busy_cursor>(1);
    kActionInProgress.set(1);
    kOutermostActor.set(actor);
    kOutermostObject.set(object);
  }
  game_call<GameFn::debug_printf>(kActionStartLine, object_id_or_none(object), std::uint32_t{kind},
                                  actor, tool, x, y);

  ActionCall call{object, kind, actor, tool, x, y};
  guest_switch(
      rd32(kActionBodies + 4 * std::uint32_t{kind}), body_case<GameFn::object_action_use>(call),
      body_case<GameFn::object_action_scripts>(call),
      body_case<GameFn::object_action_scripts_or_talk>(call),
      body_case<GameFn::object_action_walk>(call), body_case<GameFn::object_action_talk>(call),
      body_case<GameFn::object_action_scripts_2>(call));
  // A table entry that names no body left through the jump dispatcher.
  if (!call.performed) return 0;
  const std::uint32_t result = call.result;

  if (outer != 0) {
    kActionInProgress.set(outer);
  } else {
    if (rd8(current_location() + kLocationRebuildPending) != 0) rebuild_scene();
    game_call<GameFn::set_busy_cursor>(0);
    kActionInProgress.set(0);
    kOutermostObject.set(0);
  }
  if (result != 0) {
    const std::uint32_t reply =
        game_call<GameFn::dialogue_find_response>(std::uint32_t{kind}, actor, result);
    game_call<GameFn::debug_printf>(kActionReplyLine, reply, result);
  }
  return result;
}

std::uint32_t object_action_scripts(std::uint32_t request, std::uint32_t) {
  return run_scripts_body(kScriptsBodyLine, ActionRequest(request));
}

std::uint32_t object_action_scripts_2(std::uint32_t request, std::uint32_t) {
  return run_scripts_body(kScripts2BodyLine, ActionRequest(request));
}

std::uint32_t object_action_scripts_or_talk(std::uint32_t request_address, std::uint32_t) {
  const ActionRequest request(request_address);
  print_body_line(kScriptsOrTalkBodyLine, request);
  const std::uint32_t object = request.object().get();
  if (object == 0) return 0;
  const std::uint32_t met_sound_object =
      rds32(object + kObjectId) == kSoundTool ? kActionMetSoundObject : 0;
  const std::uint32_t kind = request.kind().get();
  if (kind >= kObjectActionKinds || rd32(object + kObjectScripts + 4 * kind) == 0) {
    game_call<GameFn::object_start_dialogue>(request.actor().get(), object);
    return 0;
  }
  if (!location_filter_passes(object)) return met_sound_object;
  const std::uint32_t result = run_scripts_of_kind(request, object);
  if (rds32(object + kObjectProxy) != kNoObject) {
    const std::uint32_t proxy = resolve_proxy(object, GameFn::object_action_scripts_or_talk,
                                              kScriptsProxyLine, kScriptsProxyMissing);
    queue_arrival_action(request, kActOnObject, proxy, place_of(proxy));
  }
  return result;
}

std::uint32_t object_action_walk(std::uint32_t request_address, std::uint32_t) {
  const ActionRequest request(request_address);
  print_body_line(kWalkBodyLine, request);
  const std::uint32_t actor = resolve(request.actor().get());
  if (actor == 0) return 0;
  const std::uint32_t object = request.object().get();
  WalkTarget target{static_cast<std::int16_t>(request.x().get()),
                    static_cast<std::int16_t>(request.y().get())};
  if (object != 0 && rds32(object + kObjectProxy) == kNoObject) {
    target = place_of(object);
  } else if (object != 0) {
    const std::uint32_t proxy =
        resolve_proxy(object, GameFn::object_action_walk, kWalkProxyLine, kWalkProxyMissing);
    target = place_of(proxy);
    queue_arrival_action(request, kActOnObject, proxy, target);
  }
  return follow_walk(request, actor, target);
}

std::uint32_t object_action_talk(std::uint32_t request_address, std::uint32_t loaded_actor) {
  const ActionRequest request(request_address);
  print_body_line(kTalkBodyLine, request);
  const std::uint32_t object = request.object().get();
  // No object has no text either.
  if (object == 0 || rd8(object + kObjectConversation) == 0) {
    game_call<GameFn::debug_printf>(kNoTalkTextLine, object_id_or_none(object));
    return kActionNothingToSay;
  }
  if (loaded_actor == 0) {
    run_conversation(object, rds32(current_location() + kLocationActor));
    return 0;
  }
  const std::int32_t actor = request.actor().get();
  const bool talks_in_place =
      current_location_number() >= kFirstTalkInPlaceLocation || request.kind().get() == kTalkAtOnce;
  const std::int32_t object_x = rds32(object + kObjectX);
  const std::int32_t object_y = rds32(object + kObjectY);
  const std::int32_t actor_x = rds32(loaded_actor + kObjectX);
  if (talks_in_place ||
      static_cast<std::uint8_t>(game_call<GameFn::points_within_distance>(
          kTalkDistance, object_x, object_y, actor_x, rds32(loaded_actor + kObjectY))) != 0) {
    talk_now(object, actor);
    return 0;
  }
  request.kind().set(kTalkAtOnce);
  queue_on_arrival(request);
  const std::int16_t side = rds16(object + kObjectWidth);
  const WalkTarget beside{
      static_cast<std::int16_t>(object_x <= actor_x ? object_x + side : object_x - side),
      static_cast<std::int16_t>(object_y + kTalkStepBelow)};
  return follow_walk(request, loaded_actor, beside);
}
