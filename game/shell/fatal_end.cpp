/*
 * Ends the game through a chain of guest calls that must not come back; should the last one return
 * all the same, both functions stop in the runtime.
 */
#include "game/shell/fatal_end.h"

#include "game/binding/game_function.h"
#include "runtime/machine/game_fatal_error.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/log.h"

void set_player_quitting(const char* place) {
  // Must be set before `fatal_error` is entered, which reads the byte first to tell the runtime a
  // quit from an error.
  wr8(kQuittingFlag, 1);
  rt_note_player_quit(place);
}

void fatal_error(std::uint32_t exit_code, std::uint32_t message, std::uint32_t /*extra*/) {
  const bool quitting = rd8(kQuittingFlag) != 0;
  if (rt_game_fatal_error(message, quitting)) game_call<GameFn::game_shutdown>();
  game_call<GameFn::puts>(message);
  game_call<GameFn::exit>(exit_code);
  rt_fail_noreturn_returned(game_function_info(GameFn::fatal_error).guest_address);
}

void call_fatal_error(GameFn caller, std::uint32_t exit_code, std::uint32_t message) {
  const std::uint32_t unused = game_call<GameFn::return_minus_one>();
  game_call<GameFn::fatal_error>(exit_code, message, unused);
  rt_fail_noreturn_returned(game_function_info(caller).guest_address);
}
