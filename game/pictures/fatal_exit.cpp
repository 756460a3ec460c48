/*
 * Runs the shutdown steps and `exit` through `game_call`, with a failure call behind each exit
 * that must not return.
 */
#include "game/pictures/fatal_exit.h"

#include "game/binding/game_function.h"
#include "runtime/machine/log.h"

namespace {

constexpr std::uint32_t kExitCode = 1;

}  // namespace

void picture_fatal_exit() {
  game_call<GameFn::render_shutdown>();
  game_call<GameFn::mouse_call>();
  game_call<GameFn::video_shutdown>();
  game_call<GameFn::remove_timer>();
  game_call<GameFn::exit>(kExitCode);
  // Reached only if `exit` comes back.
  rt_fail_noreturn_returned(game_function_info(GameFn::picture_fatal_exit).guest_address);
}

void call_picture_fatal_exit(GameFn caller) {
  game_call<GameFn::picture_fatal_exit>();
  // Passes the address of `caller`, into which control would otherwise return.
  rt_fail_noreturn_returned(game_function_info(caller).guest_address);
}
