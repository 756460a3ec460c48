/*
 * Reports a failed check and ends the game; both debug lines must go out first, because
 * call_fatal_error does not return.
 */
#include "game/shell/assertion_end.h"

#include "game/binding/game_function.h"
#include "game/shell/fatal_end.h"

void fail_assertion(GameFn caller, std::uint32_t exit_code, const AssertionFailure& failure) {
  game_call<GameFn::debug_printf>(failure.message_format, failure.message);
  game_call<GameFn::debug_printf>(failure.where_format, failure.source_file, failure.line);
  call_fatal_error(caller, exit_code, failure.fatal_message);
}
