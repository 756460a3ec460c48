/*
 * Copies or joins texts in a fixed guest buffer, cutting off whatever does not fit.
 */
#include "game/space/ships/ship_file_names.h"

#include "game/binding/game_function.h"
#include "runtime/machine/guest_memory.h"

void copy_file_name(std::uint32_t buffer, std::uint32_t bytes, std::uint32_t text) {
  game_call<GameFn::strncpy>(buffer, text, bytes - 1);
  wr8(buffer + bytes - 1, 0);
}

void join_file_name(std::uint32_t buffer, std::uint32_t bytes, std::uint32_t base,
               std::uint32_t suffix) {
  copy_file_name(buffer, bytes, base);
  const std::uint32_t used = game_call<GameFn::strlen>(buffer);
  // With 16 bytes and a 10-character base, 5 suffix characters fit; the zero that copy_file_name
  // put in the last byte ends them.
  game_call<GameFn::strncpy>(buffer + used, suffix, bytes - 1 - used);
}
