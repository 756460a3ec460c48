/*
 * Keeps a program's rules in a stack of lists, one per level, with current_level naming the one in
 * use. Pushing moves up to an emptied list and popping empties the list it leaves, so rules do not
 * carry over between levels. Removal is steered by the operand at the cursor and hits the global
 * spare list, the current level or the rules of one condition. Abandoning drops all levels and
 * returns together.
 */
#include "game/space/ai/ai_rule_levels.h"

#include <string>
#include <vector>

#include "game/binding/game_function.h"
#include "game/crt/guest_text.h"
#include "game/shell/assertion_end.h"
#include "game/shell/node_pool.h"
#include "game/records/ai_program_records.h"
#include "game/space/ai/ai_program_walk.h"
#include "game/space/scene/space_scene_records.h"

namespace {

// Texts of the game's data.
constexpr std::uint32_t kSpareListFormat = 0x4FA0C3;
constexpr std::uint32_t kEmptyLevelFormat = 0x4FA0A6;
constexpr std::uint32_t kRemoveConditionFormat = 0x4FA0DD;
constexpr std::uint32_t kClearGoalFormat = 0x4FA0FD;
constexpr std::uint32_t kPushFormat = 0x4FA242;
constexpr std::uint32_t kTopLevelFormat = 0x4FA25E;
constexpr std::uint32_t kPopFormat = 0x4FA2EF;
constexpr AssertionFailure kBadLevel = {0x4FA314, 0x4FA306, 0x4FA32D, 0x4FA318, 1594, 0x4FA351};
constexpr std::uint32_t kBottomLevelFormat = 0x4FA35F;

constexpr std::uint32_t kTopLevel = kAiRuleLevels - 1;

// Room for a condition's number as text: "-2147483648" and its terminator.
constexpr std::uint32_t kConditionNumberBytes = 12;

void empty_list(GuestField<std::uint32_t> list) {
  if (list.get() == 0) return;
  game_call<GameFn::list_destroy>(list.get(), 0u);
  // A zero head reads as empty, so a later call returns early instead of destroying the list
  // twice.
  list.set(0);
}

// Takes every rule of `condition` off the current level; the others keep
// their order.
void remove_rules_of(const ShipAiProgram& program, std::uint32_t condition) {
  const auto rules = program.current_rules();
  // Rules are collected first, because removing during the walk could free the node whose next
  // link is still needed.
  std::vector<std::uint32_t> doomed;
  for (std::uint32_t node = rules.get(); node != 0; node = rd32(node + kListNodeNext)) {
    const std::uint32_t rule = rd32(node + kListNodeData);
    if (AiInstruction(rule).opcode().get() == condition) doomed.push_back(rule);
  }
  // list_remove hands back the head, which changes when the first node goes, so it is stored after
  // each removal.
  for (const std::uint32_t rule : doomed)
    rules.set(game_call<GameFn::list_remove>(rules.get(), rule));
}

// Traces the removal of condition `which`'s rules with the condition's name,
// or with its number for an opcode the name table does not hold.
void trace_removed_condition(std::int32_t which) {
  const auto condition = static_cast<std::uint32_t>(which);
  // Unsigned, so negative values fail too: -5 becomes 0xFFFFFFFB and is printed as a number, not
  // used as an index.
  if (condition < kAiConditionHandlers) {
    game_call<GameFn::debug_printf>(kRemoveConditionFormat,
                                    kAiConditionNames + kAiConditionNameBytes * condition);
    return;
  }
  const GuestFrame number(kConditionNumberBytes);
  write_guest_text(number.address(), std::to_string(which));
  game_call<GameFn::debug_printf>(kRemoveConditionFormat, number.address());
}

}  // namespace

void ai_push_rule_level(std::uint32_t program_address) {
  const ShipAiProgram program(program_address);
  if (ai_tracing()) game_call<GameFn::debug_printf>(kPushFormat, ai_traced_ship());
  std::uint32_t level = program.current_level().get() + 1;
  // A push at the topmost level stays there and empties the rules it already holds.
  if (level >= kTopLevel) {
    game_call<GameFn::debug_printf>(kTopLevelFormat, ai_traced_ship());
    level = kTopLevel;
  }
  program.current_level().set(level);
  empty_list(program.rule_level(level));
}

void ai_pop_rule_level(std::uint32_t program_address) {
  const ShipAiProgram program(program_address);
  if (ai_tracing()) game_call<GameFn::debug_printf>(kPopFormat);
  const std::uint32_t level = program.current_level().get();
  // Checked before the level is used as an index into the rule lists.
  if (level > kTopLevel) fail_assertion(GameFn::ai_pop_rule_level, 0, kBadLevel);
  empty_list(program.rule_level(level));
  // The bottom level loses its rules but stays current, as there is none below it.
  if (level > 0) {
    program.current_level().set(level - 1);
  } else {
    game_call<GameFn::debug_printf>(kBottomLevelFormat, ai_traced_ship());
  }
}

void ai_remove_rules(std::uint32_t program_address) {
  const ShipAiProgram program(program_address);
  // A layout of 0 bytes makes no copy; word(0) fills in zeros itself, so a missing operand reads
  // as 0.
  const auto which =
      static_cast<std::int32_t>(AiOperand(program, program.cursor().get(), 0).word(0));
  if (which == kAiRemoveSpareList) {
    if (ai_tracing()) game_call<GameFn::debug_printf>(kSpareListFormat);
    empty_list(AiInterpreterState::spare_list);
  } else if (which == kAiRemoveCurrentLevel) {
    if (ai_tracing()) game_call<GameFn::debug_printf>(kEmptyLevelFormat, ai_traced_ship());
    empty_list(program.current_rules());
  } else {
    trace_removed_condition(which);
    remove_rules_of(program, static_cast<std::uint32_t>(which));
  }
}

void ai_abandon_rules(std::uint32_t program_address) {
  const ShipAiProgram program(program_address);
  // Without a return point there is nowhere to go on, so rules, level and cursor stay as they are.
  if (program_address == 0 || program.return_list().get() == 0) return;
  for (std::uint32_t level = 0; level < kAiRuleLevels; ++level) empty_list(program.rule_level(level));
  program.current_level().set(0);
  // The oldest return sits at the tail: for a list C, B, A the cursor goes to A, and B and C are
  // dropped.
  std::uint32_t last = program.return_list().get();
  while (rd32(last + kListNodeNext) != 0) last = rd32(last + kListNodeNext);
  // Read before empty_list destroys the node.
  const std::uint32_t oldest = rd32(last + kListNodeData);
  empty_list(program.return_list());
  program.cursor().set(oldest);
}

void ai_clear_goal_point() {
  if (ai_tracing()) game_call<GameFn::debug_printf>(kClearGoalFormat, ai_traced_ship());
  ShipRecord(AiInterpreterState::ship.get()).has_camera_point().set(0);
}
