#include "game/shell/fatal_end.h"

#include "game/binding/game_function.h"
#include "runtime/machine/log.h"

void call_fatal_error(GameFn caller, std::uint32_t exit_code, std::uint32_t message) {
  const std::uint32_t unused = game_call<GameFn::return_minus_one>();
  game_call<GameFn::fatal_error>(exit_code, message, unused);
  rt_fail_noreturn_returned(game_function_info(caller).guest_address);
}
