/*
 * Binds N_hr_flush to a function that only passes the call on to flush_dirty_rows and logs
 * nothing.
 */
#include "tests/game/support/game_flush_fake.h"

#include <array>

#include "game/binding/game_function.h"

namespace {

void games_own_flush() { game_call<GameFn::flush_dirty_rows>(); }

constexpr std::array kGameFlushFakes = {
    GameBinding{GameFn::N_hr_flush, &game_function<&games_own_flush>},
};

}  // namespace

std::span<const GameBinding> game_flush_fake_bindings() { return kGameFlushFakes; }
