#include "runtime/machine/function_table.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <map>
#include <vector>

#include "runtime/machine/log.h"
#include "runtime/machine/running_game_functions.h"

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

// What binding installed in each entry.
Table g_installed = make_unbound_table();
// The living fakes of each faked entry, oldest first.
std::map<GameFn, std::vector<const ScopedGameFunction*>> g_fakes;

std::size_t index_of(GameFn fn) { return static_cast<std::size_t>(fn); }

}  // namespace

GameFunctionFrame* g_current_game_function = nullptr;

namespace game_table {

// The newest fake of each entry while one lives, else the bound function.
Table g_running = g_installed;

GameCallResult enter_through_record(GameFn self, std::uint32_t esp) {
  take_stack(esp);
  g_running[index_of(self)].record()(self);
  return {g_cpu.esp, g_cpu.eax};
}

}  // namespace game_table

namespace {

// Makes the entry run what it should: its newest fake, else what is bound.
void settle(GameFn fn) {
  const auto faked = g_fakes.find(fn);
  game_table::g_running[index_of(fn)] =
      faked != g_fakes.end() ? faked->second.back()->replacement() : g_installed[index_of(fn)];
}

}  // namespace

void fail_entered_off_the_record(std::uint32_t esp) {
  rt_fatal("a game function was entered with esp %08x while the CPU record holds %08x", esp,
           g_cpu.esp);
}

HostFunction game_function_entry(GameFn fn) { return game_table::g_running[index_of(fn)]; }

void install_game_bindings(std::span<const GameBinding> bindings) {
  for (const GameBinding& binding : bindings) {
    g_installed[index_of(binding.function)] = binding.host;
    settle(binding.function);
  }
}

void unbind_game_functions() {
  g_installed = make_unbound_table();
  game_table::g_running = g_installed;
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
