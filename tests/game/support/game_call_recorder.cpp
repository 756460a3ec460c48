/*
 * Routes every faked function to the single static run_fake, which finds the recorder in charge
 * through a global map from function to recorder. fake() enters this recorder there and remembers
 * the one it displaced; the destructor puts that one back.
 */
#include "tests/game/support/game_call_recorder.h"

#include <algorithm>

#include "game/binding/game_function.h"
#include "runtime/machine/cpu_state.h"
#include "runtime/machine/guest_memory.h"

namespace {

// The recorder that answers for each faked function.
std::map<GameFn, GameCallRecorder*> g_recorders;

}  // namespace

void PrintTo(const RecordedCall& call, std::ostream* out) {
  *out << game_function_info(call.function).name << "(" << std::hex;
  for (std::size_t i = 0; i < call.arguments.size(); ++i)
    *out << (i == 0 ? "" : ", ") << "0x" << call.arguments[i];
  *out << std::dec << ")";
}

GameCallRecorder::~GameCallRecorder() {
  // The fakes are uninstalled before the map changes. Undoing in reverse matters when a function
  // was faked twice here: the last entry restores this recorder, the first the one before it.
  // Restored pointers are plain, so an older recorder must outlive a newer one that fakes the same
  // function.
  slots_.clear();
  for (auto earlier = earlier_recorders_.rbegin(); earlier != earlier_recorders_.rend();
       ++earlier) {
    if (earlier->second != nullptr)
      g_recorders[earlier->first] = earlier->second;
    else
      g_recorders.erase(earlier->first);
  }
}

void GameCallRecorder::fake(GameFn function, unsigned arity, Action action) {
  const auto answering = g_recorders.find(function);
  earlier_recorders_.emplace_back(function,
                                  answering != g_recorders.end() ? answering->second : nullptr);
  g_recorders[function] = this;
  fakes_[function] = {arity, std::move(action)};
  slots_.install(function, &game_function<&run_fake>);
}

std::vector<RecordedCall> GameCallRecorder::calls_of(GameFn function) const {
  std::vector<RecordedCall> of;
  for (const RecordedCall& call : calls_)
    if (call.function == function) of.push_back(call);
  return of;
}

std::vector<RecordedCall> GameCallRecorder::calls_among(
    std::initializer_list<GameFn> functions) const {
  std::vector<RecordedCall> among;
  for (const RecordedCall& call : calls_)
    if (std::find(functions.begin(), functions.end(), call.function) != functions.end())
      among.push_back(call);
  return among;
}

// Runs inside the adapter: esp points at the return address, the arguments
// lie above it.
std::uint32_t GameCallRecorder::run_fake() {
  const GameFn self = g_current_game_function->self;
  GameCallRecorder& recorder = *g_recorders.at(self);
  const Fake& fake = recorder.fakes_.at(self);
  RecordedCall call{self, {}};
  // With esp at the return address, the first argument is at esp + 4 and the second at esp + 8.
  for (unsigned i = 0; i < fake.arity; ++i) call.arguments.push_back(rd32(g_cpu.esp + 4 + 4 * i));
  // Recorded before the action runs, so calls the action makes come later in the list and a
  // throwing action still leaves its call recorded.
  recorder.calls_.push_back(call);
  return fake.action ? fake.action(call) : g_cpu.eax;
}
