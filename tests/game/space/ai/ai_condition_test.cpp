/*
 * Asks one condition handler the same question twice, as the only rule of a loaded program and by
 * a direct call, and expects the two answers to agree. `holds` lets `fires` do the program run
 * first and then drops its prints. `SetUp` must have placed the ships before, because the program
 * is loaded for `ship_`.
 */
#include "tests/game/space/ai/ai_condition_test.h"

#include <gtest/gtest.h>

#include "game/binding/game_function.h"
#include "game/registry/registry.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/support/shell_service_fakes.h"

void AiConditionTest::SetUp() {
  AiProgramTest::SetUp();
  ship_ = add_ship({.kind = 5});
  target_ = add_ship({.kind = 6});
  set_target(target_.address());
  AiInterpreterState::ship.set(ship_.address());
}

void AiConditionTest::set_target(std::uint32_t target) const {
  ship_.target().set(target);
  AiInterpreterState::target.set(target);
}

bool AiConditionTest::holds(GameFn condition, const std::vector<std::uint32_t>& words) {
  const bool fired = fires(condition, words);
  g_service_fakes.prints.clear();
  // The extra word gives an empty operand an address of its own too.
  const std::uint32_t operand = allocate(4 * static_cast<std::uint32_t>(words.size()) + 4);
  poke_words(operand, words);
  const bool answer = (game_call_address(guest_address_of(condition), operand) & 0xFFu) != 0;
  EXPECT_EQ(fired, answer) << "the rule of a one-rule program disagrees with the map";
  return answer;
}

bool AiConditionTest::fires(GameFn condition, const std::vector<std::uint32_t>& words) {
  plant_condition(kConditionOpcode, condition);
  TacticsBuilder tactics;
  const std::uint32_t rule = tactics.rule(kConditionOpcode, words);
  tactics.action(kConditionOpcode);
  const ShipAiProgram program = load(tactics, ship_);
  last_operand = AiInstruction(at(program, rule)).operand();
  // Calls of earlier runs stay recorded, so a new call shows only as a larger count.
  const std::size_t actions_before = calls_of(kFakeAction).size();
  game_call<GameFn::run_ship_ai>(program.address());
  return calls_of(kFakeAction).size() > actions_before;
}
