/*
 * Builds each entry in a guest stack frame that lasts only for the one call; a routine named as a
 * game function is first turned into its guest address.
 */
#include "game/shell/control_entries.h"

#include "game/binding/game_function.h"
#include "game/records/ui_control.h"
#include "runtime/machine/guest_memory.h"

std::uint32_t add_control_entry_at(std::uint32_t control, std::uint8_t kind, std::uint32_t value,
                                   std::uint32_t routine) {
  GuestFrame frame(UiHandler::kBytes);
  // The setters below fill only three fields, so the remaining bytes must be cleared here.
  for (std::uint32_t offset = 0; offset < UiHandler::kBytes; offset += 4)
    wr32(frame.address() + offset, 0);
  const UiHandler entry(frame.address());
  entry.kind().set(kind);
  entry.caller_value().set(value);
  entry.routine().set(routine);
  return game_call<GameFn::control_add_handler>(control, entry.address());
}

std::uint32_t add_control_entry(std::uint32_t control, std::uint8_t kind, std::uint32_t value,
                                GameFn routine) {
  return add_control_entry_at(control, kind, value, guest_address_of(routine));
}
