#include "game/space/combat/ship_event_scripts.h"

#include <cstdlib>

#include "game/binding/game_function.h"
#include "game/scripts/script_context.h"
#include "game/scripts/script_result.h"
#include "game/shell/node_pool.h"
#include "game/space/scene/space_scene_records.h"
#include "game/world/object_records.h"
#include "game/world/script_records.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/interrupts.h"

namespace {

constexpr std::uint8_t kShipEventContext = 2;
constexpr std::uint8_t kShipScriptContext = 6;
constexpr std::uint32_t kNoContextArgument = 0xFFFFFFFF;
// The trigger bits that still let an entry's instructions run.
constexpr std::uint32_t kEventEntryMayRun = kScriptPassed | kScriptOtherMatched;

// Once bits of the world object's two companion script lists, and the bit
// that the second list's run clears.
constexpr std::uint32_t kFirstListDoneByte = kObjectFlags;
constexpr std::uint8_t kFirstListDone = 0x80;
constexpr std::uint32_t kSecondListDoneByte = kObjectFlags + 1;
constexpr std::uint8_t kSecondListDone = 0x40;
constexpr std::uint8_t kClearedBySecondList = 0x20;

constexpr std::int32_t kEvenMargin = 28;
constexpr std::int32_t kFarMargin = 50;

// The context of a ship's script, in the caller's guest frame for as long as
// it lives.
class ShipScriptContext {
 public:
  ShipScriptContext(std::uint8_t kind, std::uint32_t object) : frame_(kScriptContextBytes) {
    const std::uint32_t context = frame_.address();
    wr8(context + kContextAction, kind);
    wr32(context + kContextObject, object);
    wr32(context + kContextOther, static_cast<std::uint32_t>(kNoObject));
    wr32(context + kContextActing, 0);
    wr32(context + kContextFirstArgument, kNoContextArgument);
    wr32(context + kContextSecondArgument, kNoContextArgument);
  }

  std::uint32_t address() const { return frame_.address(); }

 private:
  GuestFrame frame_;
};

// An entry with a trigger runs its instructions only when the trigger's test
// answers no bit but those that let it pass.
void run_entry(std::uint32_t context, std::uint32_t entry) {
  const std::uint32_t trigger = rd32(entry + kScriptEntryTrigger);
  if (trigger != 0 &&
      (game_call<GameFn::script_entry_evaluate>(context, trigger) & ~kEventEntryMayRun) != 0)
    return;
  game_call<GameFn::script_run>(context, rd32(entry + kScriptEntryInstructions));
}

// Sets the event's bit in the ship's fired-event mask: false when it was set
// already, or when the ship has no system set to keep it.
bool mark_event_fired(const ShipRecord& ship, std::int32_t event) {
  const std::uint32_t systems = ship.systems().get();
  if (systems == 0) return false;
  const GuestField<std::int32_t> mask = ShipSystemSet(systems).fired_events();
  const std::uint32_t bit = 1u << (static_cast<std::uint8_t>(event) % 32u);
  const auto fired = static_cast<std::uint32_t>(mask.get());
  if ((fired & bit) != 0) return false;
  mask.set(static_cast<std::int32_t>(fired | bit));
  return true;
}

// The entry of the list with the `number`-th trigger, counted from 1; 0 for
// none.
std::uint32_t nth_entry_with_trigger(std::uint32_t list, std::int32_t number) {
  std::int32_t counted = 0;
  for (std::uint32_t node = list; node != 0; node = rd32(node + kListNodeNext)) {
    const std::uint32_t entry = rd32(node + kListNodeData);
    if (entry != 0 && rd32(entry + kScriptEntryTrigger) != 0 && ++counted == number) return entry;
    rt_poll_if_requested();
  }
  return 0;
}

std::int32_t overall_condition_of(std::uint32_t ship) {
  return ShipRecord(ship).overall_condition().get();
}

// Events outside the ship's slots have no script.
bool has_event_slot(std::int32_t event) {
  return event >= 0 && event < static_cast<std::int32_t>(ShipRecord::kEventScripts);
}

}  // namespace

void ship_fire_event_script(std::uint32_t ship_address, std::int32_t event) {
  if (ship_address == 0 || !has_event_slot(event)) return;
  const ShipRecord ship(ship_address);
  const std::uint32_t entry = ship.event_script(static_cast<std::uint32_t>(event)).get();
  if (entry == 0 || !mark_event_fired(ship, event)) return;
  {
    const ShipScriptContext context(kShipEventContext, ship.world_object().get());
    run_entry(context.address(), entry);
  }
  game_call<GameFn::space_run_subscreen_request>();
}

std::uint8_t ship_fire_event_scripts(std::uint32_t ship_address, std::int32_t event) {
  if (ship_address == 0) return 0;
  const ShipRecord ship(ship_address);
  if (!mark_event_fired(ship, event)) return 0;
  const std::uint32_t object = ship.world_object().get();
  if (object == 0) return 0;
  // The script may change the list: the walk ends with the entry it runs,
  // after which no entry could match.
  const std::uint32_t entry = nth_entry_with_trigger(rd32(object + kObjectScripts), event);
  if (entry == 0) return 0;
  {
    const ShipScriptContext context(kShipScriptContext, object);
    run_entry(context.address(), entry);
  }
  return static_cast<std::uint8_t>(game_call<GameFn::space_run_subscreen_request>());
}

void ship_run_object_script_a(std::uint32_t context) {
  const std::uint32_t object = rd32(context + kContextObject);
  if (object == 0) return;
  const std::uint32_t companion = rd32(object + kObjectCompanion);
  if (companion == 0) return;
  const std::uint32_t scripts = rd32(companion + kCompanionThresholdScripts);
  if (scripts == 0 || (rd8(object + kFirstListDoneByte) & kFirstListDone) != 0) return;
  game_call<GameFn::object_run_scripts>(context, scripts);
  wr8(object + kFirstListDoneByte, rd8(object + kFirstListDoneByte) | kFirstListDone);
  wr8(companion + kCompanionThresholdDone, 1);
  game_call<GameFn::space_run_subscreen_request>();
}

void ship_run_object_script_b(std::uint32_t context) {
  const std::uint32_t object = rd32(context + kContextObject);
  if (object == 0) return;
  const std::uint32_t companion = rd32(object + kObjectCompanion);
  if (companion == 0) return;
  const std::uint32_t scripts = rd32(companion + kCompanionZeroScripts);
  if (scripts == 0 || (rd8(object + kSecondListDoneByte) & kSecondListDone) != 0) return;
  game_call<GameFn::object_run_scripts>(context, scripts);
  wr8(object + kSecondListDoneByte, rd8(object + kSecondListDoneByte) | kSecondListDone);
  wr8(object + kFirstListDoneByte,
      static_cast<std::uint8_t>(rd8(object + kFirstListDoneByte) & ~kClearedBySecondList));
  game_call<GameFn::space_run_subscreen_request>();
}

void ship_react_by_condition(std::uint32_t ship_address) {
  if (ship_address == 0) return;
  const ShipRecord ship(ship_address);
  const std::uint32_t object = ship.world_object().get();
  if (object == 0) return;
  const std::uint32_t companion = rd32(object + kObjectCompanion);
  if (companion == 0 || ship.systems().get() == 0) return;
  {
    const ShipScriptContext context(kShipScriptContext, object);
    const std::int32_t condition = ship.overall_condition().get();
    if (ship.removed().get() == 0 && condition >= 1 && condition < ship.script_threshold().get() &&
        rd8(companion + kCompanionThresholdDone) == 0)
      game_call<GameFn::ship_run_object_script_a>(context.address());
  }
  const auto code =
      static_cast<std::int32_t>(game_call<GameFn::ship_condition_balance_code>(ship_address));
  game_call<GameFn::ship_fire_event_script>(ship_address, code);
  game_call<GameFn::space_run_subscreen_request>();
}

std::int32_t ship_condition_balance_code(std::uint32_t ship_address) {
  const ShipRecord ship(ship_address);
  std::uint32_t player = ship_address;
  std::uint32_t opponent = ship.target().get();
  if (ship.kind().get() != kPlayerShipKind) {
    const std::uint32_t list = kShipListPointer.get();
    player = list == 0 ? 0 : ShipList(list).player().get();
    opponent = ship_address;
  }
  if (player == 0 || opponent == 0) return kFightAboutEven;
  const std::int32_t lead = overall_condition_of(player) - overall_condition_of(opponent);
  if (std::abs(lead) <= kEvenMargin) return kFightAboutEven;
  if (lead > 0) return lead >= kFarMargin ? kFightFarAhead : kFightAhead;
  return lead <= -kFarMargin ? kFightFarBehind : kFightBehind;
}

void ship_do_action_subscreen(std::uint32_t object) {
  if (object != 0 && rd32(object + kObjectScripts) != 0)
    game_call<GameFn::object_do_action>(object, 0u, 0, -1, -1, -1);
  game_call<GameFn::space_run_subscreen_request>();
}
