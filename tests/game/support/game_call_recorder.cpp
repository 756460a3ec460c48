#include "tests/game/support/game_call_recorder.h"

#include <cstdlib>
#include <iostream>

#include "game/binding/game_function.h"
#include "runtime/machine/cpu_state.h"
#include "runtime/machine/guest_memory.h"

namespace {

GameCallRecorder* g_active = nullptr;

}  // namespace

void PrintTo(const RecordedCall& call, std::ostream* out) {
  *out << game_function_info(call.function).name << "(" << std::hex;
  for (std::size_t i = 0; i < call.arguments.size(); ++i)
    *out << (i == 0 ? "" : ", ") << "0x" << call.arguments[i];
  *out << std::dec << ")";
}

GameCallRecorder::GameCallRecorder() {
  if (g_active != nullptr) {
    std::cerr << "GameCallRecorder: only one recorder may be active\n";
    std::abort();
  }
  g_active = this;
}

GameCallRecorder::~GameCallRecorder() {
  fakes_.clear();
  g_active = nullptr;
}

void GameCallRecorder::fake(GameFn function, unsigned arity, Action action) {
  fakes_.erase(function);  // the entry's own function first, then the new fake
  fakes_[function] = {arity, std::move(action),
                      std::make_unique<ScopedGameFunction>(function, &game_function<&run_fake>)};
}

std::vector<RecordedCall> GameCallRecorder::calls_of(GameFn function) const {
  std::vector<RecordedCall> of;
  for (const RecordedCall& call : calls_)
    if (call.function == function) of.push_back(call);
  return of;
}

// Runs inside the adapter: esp points at the return address, the arguments
// lie above it.
std::uint32_t GameCallRecorder::run_fake() {
  GameCallRecorder& recorder = *g_active;
  const GameFn self = g_current_game_function->self;
  const Fake& fake = recorder.fakes_.at(self);
  RecordedCall call{self, {}};
  for (unsigned i = 0; i < fake.arity; ++i) call.arguments.push_back(rd32(g_cpu.esp + 4 + 4 * i));
  recorder.calls_.push_back(call);
  return fake.action ? fake.action(call) : g_cpu.eax;
}
