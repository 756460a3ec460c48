// A ship's AI program in rule mode: one pass over 20 installed rules whose
// conditions hold and whose actions return at once, beside 20 calls of a game
// function that only returns -1, so that the ratio is the cost of one
// evaluated rule (its condition and its action, each called through the
// guest-to-host map) over one empty game call. Both handler tables point at
// that same function.

#include <benchmark/benchmark.h>

#include <cstdint>

#include "bench/support/frame_share_main.h"
#include "bench/support/guest_machine.h"
#include "game/binding/game_function.h"
#include "game/shell/node_pool.h"
#include "game/shell/shell_bindings.h"
#include "game/records/ai_program_records.h"
#include "game/space/ai/space_ai_bindings.h"
#include "game/space/scene/space_scene_records.h"
#include "runtime/machine/dispatch.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/support/tactics_builder.h"

namespace {

constexpr std::uint32_t kRules = 20;
constexpr std::uint32_t kShip = 0x00C00000;
constexpr std::uint32_t kProgram = 0x00C01000;
constexpr std::uint32_t kNodes = 0x00C02000;
constexpr std::uint32_t kData = 0x00C10000;
constexpr std::uint32_t kAction = 20;

void prepare_machine() {
  prepare_guest_machine();
  rt_bind_guest_map();
  install_game_bindings(shell_bindings());
  install_game_bindings(space_ai_bindings());
  const std::uint32_t handler = guest_address_of(GameFn::return_minus_one);
  for (std::uint32_t opcode = 0; opcode < kAiConditionHandlers; ++opcode)
    wr32(kAiConditionTable + 4 * opcode, handler);
  for (std::uint32_t opcode = 0; opcode < kAiActionHandlers; ++opcode)
    wr32(kAiActionTable + 4 * opcode, handler);
}

// A program in rule mode with its 20 rules installed on level 0.
ShipAiProgram rule_program() {
  TacticsBuilder tactics;
  std::uint32_t rules[kRules];
  for (std::uint32_t i = 0; i < kRules; ++i) {
    rules[i] = tactics.rule(i, {0});
    tactics.action(kAction);
  }
  const Bytes& bytes = tactics.bytes();
  guest_copy_in(kData, bytes.data(), bytes.size());

  const ShipRecord ship(kShip);
  ship.kind().set(5);
  const ShipAiProgram program(kProgram);
  program.data().set(kData);
  program.data_size().set(static_cast<std::uint32_t>(bytes.size()));
  program.end().set(kData + static_cast<std::uint32_t>(bytes.size()));
  program.cursor().set(program.end().get());
  program.owner().set(kShip);
  program.mode().set(kAiRuleMode);
  // The nodes of the level, as the list library lays them out.
  std::uint32_t head = 0;
  for (std::uint32_t i = 0; i < kRules; ++i) {
    const std::uint32_t node = kNodes + 16 * i;
    wr32(node + kListNodeData, kData + rules[i]);
    wr32(node + kListNodeNext, head);
    head = node;
  }
  program.rule_level(0).set(head);
  return program;
}

void TwentyEmptyGameCalls(benchmark::State& state) {
  prepare_machine();
  for (auto _ : state) {
    for (std::uint32_t i = 0; i < kRules; ++i)
      benchmark::DoNotOptimize(game_call<GameFn::return_minus_one>());
  }
}
BENCHMARK(TwentyEmptyGameCalls);

void RulePassOfTwentyRules(benchmark::State& state) {
  prepare_machine();
  const ShipAiProgram program = rule_program();
  for (auto _ : state) {
    game_call<GameFn::run_ship_ai>(program.address());
    if (program.mode().get() != kAiRuleMode) state.SkipWithError("the program left rule mode");
  }
}
BENCHMARK(RulePassOfTwentyRules);

}  // namespace

MERIX_FRAME_BENCHMARK_MAIN("TwentyEmptyGameCalls", bench_support::kSpaceFrame)
