#include "game/binding/function_table.h"

#include <array>
#include <cstddef>

#include "runtime/machine/log.h"

namespace {

void not_built(GameFn self) {
  const GameFunctionInfo& info = game_function_info(self);
  rt_fatal("game function %s at %08x is not built yet", info.name, info.guest_address);
}

std::array<HostFunction, kGameFunctionCount> make_unbound_table() {
  std::array<HostFunction, kGameFunctionCount> table{};
  table.fill(&not_built);
  return table;
}

std::array<HostFunction, kGameFunctionCount> g_table = make_unbound_table();

HostFunction& slot(GameFn fn) { return g_table[static_cast<std::size_t>(fn)]; }

}  // namespace

void enter_game_function(GameFn fn) { slot(fn)(fn); }

HostFunction game_function_entry(GameFn fn) { return slot(fn); }

void install_game_bindings(std::span<const GameBinding> bindings) {
  for (const GameBinding& binding : bindings) slot(binding.function) = binding.host;
}

void unbind_game_functions() { g_table = make_unbound_table(); }

ScopedGameFunction::ScopedGameFunction(GameFn fn, HostFunction replacement)
    : fn_(fn), previous_(slot(fn)) {
  slot(fn) = replacement;
}

ScopedGameFunction::~ScopedGameFunction() { slot(fn_) = previous_; }
