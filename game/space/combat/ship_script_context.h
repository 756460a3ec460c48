// The context that space flight builds on the guest stack for a script of
// one of its ships, and how a ship's script entry is run for it.
#pragma once

#include <cstdint>

#include "game/binding/game_function.h"
#include "game/space/scene/space_scene_records.h"

// Action kinds of the context: a ship's numbered event, and the scripts of
// a ship's world object.
inline constexpr std::uint8_t kShipEventContext = 2;
inline constexpr std::uint8_t kShipScriptContext = 6;

// A 24-byte context in the caller's guest frame for as long as it lives:
// the kind, the ship's world object, no other object, acting object 0 and
// no further arguments.
class ShipScriptContext {
 public:
  ShipScriptContext(std::uint8_t kind, std::uint32_t object);

  std::uint32_t address() const { return frame_.address(); }

 private:
  GuestFrame frame_;
};

// An entry with a trigger runs its instructions only when the trigger's test
// answers no bit but those that let it pass; one without runs them.
void run_ship_script_entry(std::uint32_t context, std::uint32_t entry);

// Sets the event's bit (its low byte mod 32) in the ship's fired-event mask:
// false when it was set already, or when the ship has no system set to keep
// it.
bool mark_ship_event_fired(const ShipRecord& ship, std::int32_t event);
