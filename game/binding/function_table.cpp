#include "game/binding/function_table.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <map>
#include <vector>

#include "game/binding/entered_entries.h"
#include "runtime/machine/log.h"

namespace {

void not_built(GameFn self) {
  const GameFunctionInfo& info = game_function_info(self);
  rt_fatal("game function %s at %08x is not built yet", info.name, info.guest_address);
}

using Table = std::array<HostFunction, kGameFunctionCount>;

Table make_unbound_table() {
  Table table{};
  table.fill(&not_built);
  return table;
}

// What binding installed in each entry, and what runs there: the newest fake
// of the entry while one lives, else the bound function.
Table g_installed = make_unbound_table();
Table g_table = g_installed;
// The living fakes of each faked entry, oldest first.
std::map<GameFn, std::vector<const ScopedGameFunction*>> g_fakes;

std::size_t index_of(GameFn fn) { return static_cast<std::size_t>(fn); }

// Makes the entry run what it should: its newest fake, else what is bound.
void settle(GameFn fn) {
  const auto faked = g_fakes.find(fn);
  g_table[index_of(fn)] =
      faked != g_fakes.end() ? faked->second.back()->replacement() : g_installed[index_of(fn)];
}

}  // namespace

void enter_game_function(GameFn fn) {
  mark_entry_entered(fn);
  g_table[index_of(fn)](fn);
}

HostFunction game_function_entry(GameFn fn) { return g_table[index_of(fn)]; }

void install_game_bindings(std::span<const GameBinding> bindings) {
  for (const GameBinding& binding : bindings) {
    g_installed[index_of(binding.function)] = binding.host;
    settle(binding.function);
  }
}

void unbind_game_functions() {
  g_installed = make_unbound_table();
  g_table = g_installed;
  for (const auto& faked : g_fakes) settle(faked.first);
}

ScopedGameFunction::ScopedGameFunction(GameFn fn, HostFunction fake)
    : fn_(fn), replacement_(fake) {
  g_fakes[fn].push_back(this);
  settle(fn);
}

ScopedGameFunction::~ScopedGameFunction() {
  std::vector<const ScopedGameFunction*>& fakes = g_fakes[fn_];
  fakes.erase(std::find(fakes.begin(), fakes.end(), this));
  if (fakes.empty()) g_fakes.erase(fn_);
  settle(fn_);
}
