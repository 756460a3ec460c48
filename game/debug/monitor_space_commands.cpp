#include "game/debug/monitor_space_commands.h"

#include <cstdint>

#include "game/binding/game_function.h"
#include "game/debug/monitor_support.h"
#include "game/records/ship_records.h"
#include "game/records/object_records.h"
#include "runtime/machine/guest_memory.h"

namespace {

// What the commands read of the space records beside the ship list's count
// and ships: the ship list's selected and player's ship and its two
// objects, a ship's removed flag, world object and AI program, and an AI program's trace flag.
constexpr std::uint32_t kShipListSelectedShip = 4;
constexpr std::uint32_t kShipListPlayerShip = 12;
constexpr std::uint32_t kShipListActionObjectA = 48;
constexpr std::uint32_t kShipListActionObjectB = 52;
constexpr std::uint32_t kShipRemoved = 36;
constexpr std::uint32_t kShipWorldObject = 204;
constexpr std::uint32_t kShipAiProgram = 1360;
constexpr std::uint32_t kAiProgramTrace = 28;

// A script request as the commands make it on their stack: kind, world
// object, and the fixed words after it.
constexpr std::uint32_t kScriptRequestBytes = 24;
constexpr std::uint8_t kScriptRequestKind = 6;
constexpr std::uint32_t kRequestNoValue = 0xFFFFFFFF;

constexpr std::int32_t kNumberSize = 4;
constexpr std::uint32_t kNumberBytes = 8;
constexpr std::int32_t kFirstEvent = 1;
constexpr std::int32_t kLastEvent = 12;
constexpr std::uint32_t kCompanionMessageBytes = 60;

// The messages of the game's data that a command shows for each missing
// piece, its prompt and its refusal.
struct EventCommand {
  std::uint32_t ship;
  std::uint32_t no_ship_list, no_ship, removed, prompt, refused;
};
constexpr EventCommand kSelectedShipEvent{
    kShipListSelectedShip, 0x4F3364, 0x4F338D, 0x4F33A8, 0x4F33C7, 0x4F33E2};
constexpr EventCommand kPlayerShipEvent{
    kShipListPlayerShip, 0x4F35B0, 0x4F35D9, 0x4F35EF, 0x4F3612, 0x4F362D};

struct ScriptCommand {
  std::uint32_t ship;
  std::uint32_t no_ship_list, no_ship, removed, no_object, no_companion, object_format;
};
constexpr ScriptCommand kSelectedShipScriptA{
    kShipListSelectedShip, 0x4F3406, 0x4F342F, 0x4F344A, 0x4F3469, 0x4F348E, 0x4F34C7};
constexpr ScriptCommand kSelectedShipScriptB{
    kShipListSelectedShip, 0x4F34DB, 0x4F3504, 0x4F351F, 0x4F353E, 0x4F3563, 0x4F359C};
constexpr ScriptCommand kPlayerShipScriptA{
    kShipListPlayerShip, 0x4F3651, 0x4F367A, 0x4F3699, 0x4F36BC, 0x4F36E5, 0x4F371E};
constexpr ScriptCommand kPlayerShipScriptB{
    kShipListPlayerShip, 0x4F3732, 0x4F375B, 0x4F377A, 0x4F379D, 0x4F37C6, 0x4F37FF};

struct ActionCommand {
  std::uint32_t object;
  std::uint32_t no_ship_list, no_object;
};
constexpr ActionCommand kObjectActionB{kShipListActionObjectB, 0x4F3813, 0x4F383C};
constexpr ActionCommand kObjectActionA{kShipListActionObjectA, 0x4F3853, 0x4F387C};

constexpr std::uint32_t kTraceNoShipList = 0x4F3894;
constexpr std::uint32_t kTracePrompt = 0x4F38BD;
constexpr std::uint32_t kTraceRefused = 0x4F38CC;
constexpr std::uint32_t kPrintedText = 0x4F38E5;

void say(std::uint32_t message) { game_call<GameFn::debug_monitor_message_box>(message); }

// The ship at `ship` of the ship list, when there is a list, a ship and it
// is not removed; else the matching message is shown.
std::uint32_t present_ship(std::uint32_t ship, std::uint32_t no_ship_list, std::uint32_t no_ship,
                           std::uint32_t removed) {
  const std::uint32_t list = kShipListPointer.get();
  if (list == 0) {
    say(no_ship_list);
    return 0;
  }
  const std::uint32_t address = rd32(list + ship);
  if (address == 0) {
    say(no_ship);
    return 0;
  }
  if (rd32(address + kShipRemoved) != 0) {
    say(removed);
    return 0;
  }
  return address;
}

// The number typed into a query box without default; none when cancelled.
template <typename Use>
void ask_ship_number(std::uint32_t prompt, Use use) {
  GuestFrame answer(kNumberBytes);
  wr8(answer.address(), 0);
  if (game_call<GameFn::debug_monitor_query_box>(prompt, 0u, answer.address(), kNumberSize) == 0)
    return;
  use(static_cast<std::int32_t>(game_call<GameFn::atoi>(answer.address())));
}

void fire_event(const EventCommand& command) {
  if (present_ship(command.ship, command.no_ship_list, command.no_ship, command.removed) == 0)
    return;
  ask_ship_number(command.prompt, [&command](std::int32_t event) {
    if (event >= kFirstEvent && event <= kLastEvent)
      game_call<GameFn::ship_fire_event_script>(rd32(kShipListPointer.get() + command.ship), event);
    else
      say(command.refused);
  });
}

// Runs the once-only script routine for the ship's world object; an object
// without companion record is named in a second box.
template <GameFn Script>
void run_object_script(const ScriptCommand& command) {
  const std::uint32_t ship =
      present_ship(command.ship, command.no_ship_list, command.no_ship, command.removed);
  if (ship == 0) return;
  const std::uint32_t object = rd32(ship + kShipWorldObject);
  if (object == 0) {
    say(command.no_object);
    return;
  }
  if (rd32(object + kObjectCompanion) == 0) {
    say(command.no_companion);
    GuestFrame message(kCompanionMessageBytes);
    format_into(message.address(), kCompanionMessageBytes, command.object_format,
                {rd32(object + kObjectId)});
    say(message.address());
    return;
  }
  GuestFrame request(kScriptRequestBytes);
  const std::uint32_t at = request.address();
  wr8(at, kScriptRequestKind);
  wr32(at + 4, object);
  wr32(at + 8, kRequestNoValue);
  wr32(at + 12, 0);
  wr32(at + 16, kRequestNoValue);
  wr32(at + 20, kRequestNoValue);
  game_call<Script>(at);
}

void run_action(const ActionCommand& command) {
  const std::uint32_t list = kShipListPointer.get();
  if (list == 0) {
    say(command.no_ship_list);
    return;
  }
  const std::uint32_t object = rd32(list + command.object);
  if (object == 0) {
    say(command.no_object);
    return;
  }
  game_call<GameFn::ship_do_action_subscreen>(object);
}

}  // namespace

void debug_monitor_cmd_selected_ship_event() { fire_event(kSelectedShipEvent); }
void debug_monitor_cmd_selected_ship_script_b() {
  run_object_script<GameFn::ship_run_object_script_b>(kSelectedShipScriptB);
}
void debug_monitor_cmd_selected_ship_script_a() {
  run_object_script<GameFn::ship_run_object_script_a>(kSelectedShipScriptA);
}
void debug_monitor_cmd_player_ship_event() { fire_event(kPlayerShipEvent); }
void debug_monitor_cmd_player_ship_script_b() {
  run_object_script<GameFn::ship_run_object_script_b>(kPlayerShipScriptB);
}
void debug_monitor_cmd_player_ship_script_a() {
  run_object_script<GameFn::ship_run_object_script_a>(kPlayerShipScriptA);
}
void debug_monitor_cmd_object_action_b() { run_action(kObjectActionB); }
void debug_monitor_cmd_object_action_a() { run_action(kObjectActionA); }

// A ship without AI program, or no ship at that place, has no trace flag to
// switch.
void debug_monitor_cmd_toggle_ai_trace() {
  if (kShipListPointer.get() == 0) {
    say(kTraceNoShipList);
    return;
  }
  ask_ship_number(kTracePrompt, [](std::int32_t number) {
    const ShipList list(kShipListPointer.get());
    if (number < 0 || static_cast<std::uint32_t>(number) >= list.count().get()) {
      say(kTraceRefused);
      return;
    }
    const std::uint32_t ship = list.ship(static_cast<std::uint32_t>(number)).get();
    const std::uint32_t program = ship != 0 ? rd32(ship + kShipAiProgram) : 0;
    if (program == 0) return;
    wr32(program + kAiProgramTrace, rd32(program + kAiProgramTrace) == 0 ? 1 : 0);
  });
}

void debug_monitor_cmd_print_text() { game_call<GameFn::debug_printf>(kPrintedText); }
