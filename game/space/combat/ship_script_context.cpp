/*
 * Prepares and runs the scripts of a ship in space flight. A context object fills a guest record
 * with the script's kind and object; its address then goes with a script entry to the runner,
 * which lets the entry's trigger decide whether the instructions run. The fired-event mask is
 * separate: it tells a caller whether an event is new for the ship.
 */
#include "game/space/combat/ship_script_context.h"

#include "game/records/script_context.h"
#include "game/records/script_result.h"
#include "game/records/object_records.h"
#include "game/location_objects/script_records.h"
#include "runtime/machine/guest_memory.h"

namespace {

constexpr std::uint32_t kNoContextArgument = 0xFFFFFFFF;
// The trigger bits that still let an entry's instructions run.
constexpr std::uint32_t kEventEntryMayRun = kScriptPassed | kScriptOtherMatched;

}  // namespace

ShipScriptContext::ShipScriptContext(std::uint8_t kind, std::uint32_t object)
    : frame_(kScriptContextBytes) {
  const std::uint32_t context = frame_.address();
  wr8(context + kContextAction, kind);
  wr32(context + kContextObject, object);
  wr32(context + kContextOther, static_cast<std::uint32_t>(kNoObject));
  wr32(context + kContextActing, 0);
  wr32(context + kContextFirstArgument, kNoContextArgument);
  wr32(context + kContextSecondArgument, kNoContextArgument);
}

void run_ship_script_entry(std::uint32_t context, std::uint32_t entry) {
  const std::uint32_t trigger = rd32(entry + kScriptEntryTrigger);
  // An answer of 0 also passes, since only bits outside the mask stop the entry.
  if (trigger != 0 &&
      (game_call<GameFn::script_entry_evaluate>(context, trigger) & ~kEventEntryMayRun) != 0)
    return;
  game_call<GameFn::script_run>(context, rd32(entry + kScriptEntryInstructions));
}

bool mark_ship_event_fired(const ShipRecord& ship, std::int32_t event) {
  const std::uint32_t systems = ship.systems().get();
  if (systems == 0) return false;
  const GuestField<std::int32_t> mask = ShipSystemSet(systems).fired_events();
  // Event 33 shares bit 1 with event 1, and -1 becomes 255 and takes bit 31.
  const std::uint32_t bit = 1u << (static_cast<std::uint8_t>(event) % 32u);
  const auto fired = static_cast<std::uint32_t>(mask.get());
  if ((fired & bit) != 0) return false;
  mask.set(static_cast<std::int32_t>(fired | bit));
  return true;
}
