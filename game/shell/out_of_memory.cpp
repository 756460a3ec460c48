/*
 * Turns a zero result from `mem_alloc_2` into the end of the game, so callers of
 * `mem_alloc_2_or_fail` need no check of their own.
 */
#include "game/shell/out_of_memory.h"

#include "game/binding/game_function.h"
#include "game/shell/memory.h"
#include "game/shell/message_end.h"

void fail_out_of_memory(GameFn caller, std::uint64_t bytes, std::uint32_t exit_code) {
  // The message prints 32 bits, so larger requests show as 4294967295, not as their low word.
  const auto shown_bytes = static_cast<std::uint32_t>(bytes > UINT32_MAX ? UINT32_MAX : bytes);
  fail_with_message(caller, "Out of memory", "%s: %u bytes\n", shown_bytes, exit_code);
}

std::uint32_t mem_alloc_2_or_fail(GameFn caller, std::uint32_t bytes, std::uint32_t exit_code) {
  const std::uint32_t block = game_call<GameFn::mem_alloc_2>(bytes, kNoSourceFile, kNoSourceLine);
  if (block == 0) fail_out_of_memory(caller, bytes, exit_code);
  return block;
}
