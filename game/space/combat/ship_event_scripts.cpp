/*
 * Drives a ship's scripts from hits and numbered events: `ship_react_by_condition` may first run
 * `ship_run_object_script_a`, then hands the code of `ship_condition_balance_code` to
 * `ship_fire_event_script`. What has run is remembered in the ship's fired-event mask, in flag
 * bits of the world object and in a byte of its companion record. The event functions mark before
 * they run a script, the two list functions afterwards.
 */
#include "game/space/combat/ship_event_scripts.h"

#include <cstdlib>

#include "game/binding/game_function.h"
#include "game/records/script_context.h"
#include "game/space/combat/ship_script_context.h"
#include "game/shell/node_pool.h"
#include "game/space/scene/space_scene_records.h"
#include "game/records/object_records.h"
#include "game/location_objects/script_records.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/interrupts.h"

namespace {

// Once bits of the world object's two companion script lists, and the bit
// that the second list's run clears.
constexpr std::uint32_t kFirstListDoneByte = kObjectFlags;
constexpr std::uint8_t kFirstListDone = 0x80;
constexpr std::uint32_t kSecondListDoneByte = kObjectFlags + 1;
constexpr std::uint8_t kSecondListDone = 0x40;
// This bit sits in the first flag byte, beside `kFirstListDone`, not in the byte that holds
// `kSecondListDone`.
constexpr std::uint8_t kClearedBySecondList = 0x20;

constexpr std::int32_t kEvenMargin = 28;
constexpr std::int32_t kFarMargin = 50;

// The entry of the list with the `number`-th trigger, counted from 1; 0 for
// none.
std::uint32_t nth_entry_with_trigger(std::uint32_t list, std::int32_t number) {
  std::int32_t counted = 0;
  for (std::uint32_t node = list; node != 0; node = rd32(node + kListNodeNext)) {
    const std::uint32_t entry = rd32(node + kListNodeData);
    // The count rises only after both tests pass: with triggers 0, 4, 9 the number 2 gives the
    // third entry. A number below 1 matches nothing.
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
  // The entry is tested first, so an event without a script is not marked as fired.
  if (entry == 0 || !mark_ship_event_fired(ship, event)) return;
  {
    const ShipScriptContext context(kShipEventContext, ship.world_object().get());
    run_ship_script_entry(context.address(), entry);
  }
  game_call<GameFn::space_run_subscreen_request>();
}

std::uint8_t ship_fire_event_scripts(std::uint32_t ship_address, std::int32_t event) {
  if (ship_address == 0) return 0;
  const ShipRecord ship(ship_address);
  // Marks before looking for an object or entry, so the event is used up even when nothing runs.
  // The mask is shared with `ship_fire_event_script`, and events 1 and 33 use the same bit.
  if (!mark_ship_event_fired(ship, event)) return 0;
  const std::uint32_t object = ship.world_object().get();
  if (object == 0) return 0;
  // The script may change the list: the walk ends with the entry it runs,
  // after which no entry could match.
  const std::uint32_t entry = nth_entry_with_trigger(rd32(object + kObjectScripts), event);
  if (entry == 0) return 0;
  {
    const ShipScriptContext context(kShipScriptContext, object);
    run_ship_script_entry(context.address(), entry);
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
  // The byte is read again after the run, so changes the scripts made to its other bits are kept.
  wr8(object + kFirstListDoneByte, rd8(object + kFirstListDoneByte) | kFirstListDone);
  // `ship_react_by_condition` tests this byte, while the guard above tests the object's bit.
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
  // Leaves the first list's done bit alone: 0xA0 becomes 0x80.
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
    // With a threshold of 40, a condition of 39 runs the list, while 40 and 0 do not.
    if (ship.removed().get() == 0 && condition >= 1 && condition < ship.script_threshold().get() &&
        rd8(companion + kCompanionThresholdDone) == 0)
      game_call<GameFn::ship_run_object_script_a>(context.address());
  }
  // Computed after the script list, so it reflects whatever conditions the scripts left.
  const auto code =
      static_cast<std::int32_t>(game_call<GameFn::ship_condition_balance_code>(ship_address));
  game_call<GameFn::ship_fire_event_script>(ship_address, code);
  // The event call returns without serving the request when the code has no script or has already
  // fired, so it is served here as well.
  game_call<GameFn::space_run_subscreen_request>();
}

std::int32_t ship_condition_balance_code(std::uint32_t ship_address) {
  const ShipRecord ship(ship_address);
  std::uint32_t player = ship_address;
  std::uint32_t opponent = ship.target().get();
  if (ship.kind().get() != kPlayerShipKind) {
    // For any other ship the player comes from the ship list; that ship's own target is not
    // consulted.
    const std::uint32_t list = kShipListPointer.get();
    player = list == 0 ? 0 : ShipList(list).player().get();
    opponent = ship_address;
  }
  if (player == 0 || opponent == 0) return kFightAboutEven;
  // Positive means the player is better off, whichever ship was passed in: 80 against 45 gives 35,
  // which is ahead.
  const std::int32_t lead = overall_condition_of(player) - overall_condition_of(opponent);
  if (std::abs(lead) <= kEvenMargin) return kFightAboutEven;
  if (lead > 0) return lead >= kFarMargin ? kFightFarAhead : kFightAhead;
  // Reached with a lead of -29 or lower: -49 is still behind, -50 is far behind.
  return lead <= -kFarMargin ? kFightFarBehind : kFightBehind;
}

void ship_do_action_subscreen(std::uint32_t object) {
  if (object != 0 && rd32(object + kObjectScripts) != 0)
    game_call<GameFn::object_do_action>(object, 0u, 0, -1, -1, -1);
  // Served even when there is no object or it has no scripts.
  game_call<GameFn::space_run_subscreen_request>();
}
