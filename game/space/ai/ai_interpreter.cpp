/*
 * Runs the tactics program of one ship for one turn. The run publishes the ship, its target and
 * the trace flag in the shared interpreter state, then makes one pass over the current rules or
 * steps through the sequence for as long as the repeat flag is set. The rule loop, the stepper and
 * the rule step share the routines that perform actions and flow, and tell them by a path value
 * how the cursor has to move. Mode, cursor, rule list and return list live in the program record,
 * so they carry over from one run to the next.
 */
#include "game/space/ai/ai_interpreter.h"

#include "game/binding/game_function.h"
#include "game/crt/guest_text.h"
#include "game/records/ai_program_records.h"
#include "game/space/ai/ai_program_walk.h"
#include "game/space/scene/space_scene_records.h"
#include "runtime/machine/interrupts.h"
#include "runtime/machine/log.h"

namespace {

// Trace formats of the game's data.
constexpr std::uint32_t kRulePassFormat = 0x4F9DE2;
constexpr std::uint32_t kSequenceFormat = 0x4F9DFC;
constexpr std::uint32_t kRunEndFormat = 0x4F9E17;
constexpr std::uint32_t kOffEndReturnFormat = 0x4F9E4C;
constexpr std::uint32_t kRestartFormat = 0x4F9E74;
constexpr std::uint32_t kStepperUnknownFlowFormat = 0x4F9E8F;
constexpr std::uint32_t kLabelReturnFormat = 0x4F9EBA;
constexpr std::uint32_t kSequenceEndFormat = 0x4F9EE2;
constexpr std::uint32_t kUnknownRecordKindFormat = 0x4F9F28;
constexpr std::uint32_t kBadConditionFormat = 0x4F9F56;
constexpr std::uint32_t kBadActionFormat = 0x4F9F88;
constexpr std::uint32_t kRuleLoopUnknownFlowFormat = 0x4F9FB8;
constexpr std::uint32_t kRuleLoopUnknownKindFormat = 0x4F9FE3;
constexpr std::uint32_t kRuleStepUnknownFlowFormat = 0x4FA00E;
constexpr std::uint32_t kRuleStepUnknownKindFormat = 0x4FA039;

// The rule loop's bound on opcodes: above it a pass ends at once.
constexpr std::uint32_t kRuleLoopOpcodeBound = 50;

// Who performs an action; each moves the cursor its own way afterwards.
enum class ActionPath { rule_loop, stepper, rule_step };

// The condition of `rule` holds; an opcode past the table is traced and
// answers false.
bool condition_holds(const AiInstruction& rule) {
  const std::uint32_t opcode = rule.opcode().get();
  if (opcode >= kAiConditionHandlers) {
    game_call<GameFn::debug_printf>(kBadConditionFormat, ai_traced_ship());
    return false;
  }
  // The table holds one 4-byte handler address per opcode, so opcode 3 reads the word 12 bytes in.
  const std::uint32_t handler = rd32(kAiConditionTable + 4 * opcode);
  // Only the low byte of the handler's result counts: 0x100 is false, 0x101 is true.
  return (game_call_address(handler, rule.operand()) & 0xFFu) != 0;
}

// Runs the handler of an action from the table; an opcode past the table is
// traced and skipped.
void run_table_action(const AiInstruction& action) {
  const std::uint32_t opcode = action.opcode().get();
  if (opcode >= kAiActionHandlers) {
    game_call<GameFn::debug_printf>(kBadActionFormat, ai_traced_ship());
    return;
  }
  game_call_address(rd32(kAiActionTable + 4 * opcode), action.operand());
}

// A kind-1 action; where the cursor goes afterwards belongs to `path`.
void perform_action(const ShipAiProgram& program, const AiInstruction& action, ActionPath path) {
  // Worked out from the action's own address, since the cursor need not stand there: in a rule
  // step it is still on the rule, and in the rule loop it is wherever the sequence stopped.
  const std::uint32_t past = ai_record_after(action.address());
  // Where the routines of the rule levels and the goal point leave the
  // stepper: behind the record's head, as the game's stepper does.
  std::uint32_t stepper_cursor = past;
  switch (action.opcode().get()) {
    case kAiPushRuleLevel:
      game_call<GameFn::ai_push_rule_level>(program.address());
      stepper_cursor = action.operand();
      break;
    case kAiPopRuleLevel:
      game_call<GameFn::ai_pop_rule_level>(program.address());
      stepper_cursor = action.operand();
      break;
    case kAiClearGoalPoint:
      game_call<GameFn::ai_clear_goal_point>();
      stepper_cursor = action.operand();
      break;
    case kAiRemoveRules:
      game_call<GameFn::ai_remove_rules>(program.address());
      break;
    case kAiReturn:
      // The return sets the cursor itself. Falling through to the cursor writes below would
      // overwrite the return point for the stepper and the rule step.
      game_call<GameFn::ai_return>(program.address());
      return;
    default:
      run_table_action(action);
      break;
  }
  // The rule loop matches neither test, so plain actions of rules leave the sequence where it was.
  if (path == ActionPath::stepper) program.cursor().set(stepper_cursor);
  if (path == ActionPath::rule_step) program.cursor().set(past);
}

std::uint32_t unknown_flow_format(ActionPath path) {
  switch (path) {
    case ActionPath::rule_loop: return kRuleLoopUnknownFlowFormat;
    case ActionPath::stepper: return kStepperUnknownFlowFormat;
    case ActionPath::rule_step: break;
  }
  return kRuleStepUnknownFlowFormat;
}

// A kind-2 action. The flow routines find their operand through the cursor,
// which stands on the action; those that do not move it leave it there,
// except that the stepper steps past the continuation and the pass.
void perform_flow(const ShipAiProgram& program, const AiInstruction& action, std::uint32_t rule,
                  ActionPath path) {
  // The cursor has to be on the action before any flow routine runs: they read their operand
  // there, and a call takes the record behind it as its return point.
  program.cursor().set(action.address());
  const std::uint32_t opcode = action.opcode().get();
  // A jump or call that works once takes its rule off the current level before the transfer, so
  // later passes no longer find it. The stepper passes 0 as the rule because its action belongs to
  // none.
  if (rule != 0 && (opcode == kAiJumpOnce || opcode == kAiCallOnce)) {
    const auto rules = program.current_rules();
    rules.set(game_call<GameFn::list_remove>(rules.get(), rule));
  }
  switch (opcode) {
    case kAiToggleSlot:
      // The toggle moves the cursor past its record itself, so it must not reach the stepping at
      // the end.
      game_call<GameFn::ai_toggle_player_slot>(program.address());
      return;
    case kAiJump:
    case kAiJumpOnce:
      game_call<GameFn::ai_jump>(program.address());
      return;
    case kAiChooseFirst:
    case kAiChooseAtRandom:
    case kAiChooseByOption:
      game_call<GameFn::ai_choose_label>(program.address());
      return;
    case kAiCall:
    case kAiCallOnce:
      game_call<GameFn::ai_call>(program.address());
      return;
    case kAiAppendContinuation:
      game_call<GameFn::ai_append_continuation>(program.address());
      break;
    case kAiPass:
      game_call<GameFn::ai_pass>(action.operand());
      break;
    default:
      game_call<GameFn::debug_printf>(unknown_flow_format(path), ai_traced_ship());
      return;
  }
  if (path == ActionPath::stepper) program.cursor().set(ai_record_after(action.address()));
}

// Takes the head of the return list off as the new cursor; false when the
// list is empty.
bool take_return_point(const ShipAiProgram& program) {
  // The point is read out of the node before the node is removed, because it is needed both to
  // find the entry and as the new cursor.
  const std::uint32_t head = program.return_list().get();
  if (head == 0) return false;
  const std::uint32_t point = rd32(head);
  program.return_list().set(game_call<GameFn::list_remove>(head, point));
  program.cursor().set(point);
  return true;
}

// The sequence has run off its data.
void run_off_the_end(const ShipAiProgram& program) {
  // A return point lets the sequence go on there with the mode unchanged. Without one the program
  // turns to its rules, and only if it has none does it start again at its first record.
  if (take_return_point(program)) {
    if (ai_tracing())
      game_call<GameFn::debug_printf>(kOffEndReturnFormat, program.cursor().get(),
                                      ai_traced_ship());
    return;
  }
  program.mode().set(kAiRuleMode);
  if (program.current_rules().get() != 0) return;
  game_call<GameFn::debug_printf>(kRestartFormat, ai_traced_ship());
  program.cursor().set(ai_first_record(program));
}

void end_sequence_at_label(const ShipAiProgram& program, std::uint32_t label) {
  // The cursor goes behind the label first; a return point, if there is one, then replaces it.
  // Without one the sequence resumes behind the label when it is next stepped.
  program.cursor().set(ai_record_after(label));
  // Set whether or not a return point follows, so the next run passes over the rules if the level
  // holds some.
  program.mode().set(kAiRuleMode);
  if (take_return_point(program)) {
    if (ai_tracing())
      game_call<GameFn::debug_printf>(kLabelReturnFormat, program.cursor().get(), ai_traced_ship());
  } else if (program.current_rules().get() == 0) {
    game_call<GameFn::debug_printf>(kSequenceEndFormat, ai_traced_ship());
  }
}

void report_step_cap(const ShipAiProgram& program) {
  // Cleared before the test below, so the repeat ends each time the cap is hit, while the log line
  // appears once per program.
  AiInterpreterState::repeat.set(0);
  if ((program.reported().get() & kAiStepCapReported) != 0) return;
  program.reported().set(program.reported().get() | kAiStepCapReported);
  rt_log_printf("ship AI: program %s stopped after %u steps in one run\n",
                read_guest_text(program.name(), ShipAiProgram::kNameBytes).c_str(),
                kAiStepsPerRun);
}

}  // namespace

// Decides between a rule pass and the sequence. The shared state must be filled first, because
// handlers and traces take the running ship from it and not from an argument.
void run_ship_ai(std::uint32_t program_address) {
  const ShipAiProgram program(program_address);
  AiInterpreterState::trace.set(program.trace().get());
  const ShipRecord ship(program.owner().get());
  AiInterpreterState::ship.set(ship.address());
  AiInterpreterState::target.set(ship.target().get());
  // The player's ship, while not handed over, asks for repeated steps. For other ships the flag is
  // not reset here and keeps the value it had.
  if (ship.kind().get() == kPlayerShipKind && AiInterpreterState::player_handed_over.get() == 0)
    AiInterpreterState::repeat.set(1);
  AiInterpreterState::traced_ship.set(ship.address());

  // Rule mode counts only while the level holds rules; with an empty level the run steps the
  // sequence instead and sets the mode to match.
  if (program.mode().get() == kAiRuleMode && program.current_rules().get() != 0) {
    if (ai_tracing()) game_call<GameFn::debug_printf>(kRulePassFormat);
    program.mode().set(kAiRuleMode);
    game_call<GameFn::ai_run_rules>(program_address);
  } else {
    if (ai_tracing()) game_call<GameFn::debug_printf>(kSequenceFormat);
    program.mode().set(kAiSequenceMode);
    // At least one step is made, even with the repeat flag clear. The flag is tested before the
    // cap, so a program that clears it in step 1000 ends without a report.
    for (std::uint32_t steps = 1;; ++steps) {
      game_call<GameFn::ai_step_sequence>(program_address);
      if (AiInterpreterState::repeat.get() == 0) break;
      if (steps == kAiStepsPerRun) {
        report_step_cap(program);
        break;
      }
      // A run can make up to 1000 steps without leaving this loop, so a requested poll is served
      // between them.
      rt_poll_if_requested();
    }
  }

  // Handlers may have changed the shared flag during the run; writing it back keeps that change
  // for the program's next run.
  program.trace().set(AiInterpreterState::trace.get());
  if (ai_tracing()) game_call<GameFn::debug_printf>(kRunEndFormat);
}

// Tests each rule of the level in list order and performs the actions of those that hold. The pass
// does not stop at the first match, nor at a flow action.
void ai_run_rules(std::uint32_t program_address) {
  const ShipAiProgram program(program_address);
  std::uint32_t node = program.current_rules().get();
  // With nothing to test, the program goes over to its sequence for the next run.
  if (node == 0) {
    program.mode().set(kAiSequenceMode);
    return;
  }
  while (node != 0) {
    // The first word of a node is the rule's address; the word 8 bytes in leads to the next node,
    // and 0 ends the list.
    const std::uint32_t rule_address = rd32(node);
    // A rule that does not fit the data together with its action ends the whole pass, before its
    // opcode or the action behind it is read.
    if (!ai_rule_fits(program, rule_address)) return;
    const AiInstruction rule(rule_address);
    const AiInstruction action(ai_record_after(rule_address));
    // Opcode 50 still passes and 51 ends the pass. An opcode within this bound but past the
    // handler table merely counts as false, and the next rule follows.
    if (rule.opcode().get() > kRuleLoopOpcodeBound) {
      game_call<GameFn::debug_printf>(kBadConditionFormat, ai_traced_ship());
      return;
    }
    if (condition_holds(rule)) {
      // Checked only once the condition holds, so a high action opcode behind a false condition
      // does not end the pass.
      if (action.opcode().get() > kRuleLoopOpcodeBound) {
        game_call<GameFn::debug_printf>(kBadActionFormat, ai_traced_ship());
        return;
      }
      switch (action.kind().get()) {
        case kAiAction:
          perform_action(program, action, ActionPath::rule_loop);
          break;
        case kAiFlow:
          perform_flow(program, action, rule_address, ActionPath::rule_loop);
          // The next run then steps the sequence from where the flow left the cursor. The
          // remaining rules are still tested in this pass, and a later flow action moves the
          // cursor again.
          program.mode().set(kAiSequenceMode);
          break;
        default:
          game_call<GameFn::debug_printf>(kRuleLoopUnknownKindFormat, ai_traced_ship());
          break;
      }
    }
    // A node the action took off its level reads 0 from here on.
    node = rd32(node + 8);
    rt_poll_if_requested();
  }
}

void ai_step_sequence(std::uint32_t program_address) {
  const ShipAiProgram program(program_address);
  const std::uint32_t cursor = program.cursor().get();
  // The kind is read only after the record itself fits. A rule must also fit with its action,
  // since the rule step reads both records.
  const bool fits = ai_record_fits(program, cursor) &&
                    (AiInstruction(cursor).kind().get() != kAiRule || ai_rule_fits(program, cursor));
  if (!fits) {
    run_off_the_end(program);
    return;
  }
  const AiInstruction record(cursor);
  switch (record.kind().get()) {
    case kAiRule:
      game_call<GameFn::ai_step_rule>(program_address);
      return;
    case kAiAction:
      perform_action(program, record, ActionPath::stepper);
      return;
    case kAiFlow:
      perform_flow(program, record, 0, ActionPath::stepper);
      return;
    case kAiLabel:
      end_sequence_at_label(program, cursor);
      return;
    default:
      game_call<GameFn::debug_printf>(kUnknownRecordKindFormat, record.kind().get(),
                                      ai_traced_ship());
      // An unknown record is stepped over by its own length, so the sequence goes on behind it.
      program.cursor().set(ai_record_after(cursor));
      return;
  }
}

// Meeting a rule in the sequence does two things: it adds the rule to the current level for later
// passes, and it tries the rule at once.
void ai_step_rule(std::uint32_t program_address) {
  const ShipAiProgram program(program_address);
  const std::uint32_t rule_address = program.cursor().get();
  const auto rules = program.current_rules();
  // Pushed before the condition is tested, so a rule that fails now can still hold in a later
  // pass, and a flow that works once finds the rule in the list to remove.
  rules.set(game_call<GameFn::list_push>(rules.get(), rule_address));
  const AiInstruction rule(rule_address);
  const AiInstruction action(ai_record_after(rule_address));
  if (!condition_holds(rule)) {
    // Steps over two records, the rule and its action, so that the action is not performed on its
    // own by the next step.
    program.cursor().set(ai_record_after(action.address()));
    return;
  }
  switch (action.kind().get()) {
    case kAiAction:
      perform_action(program, action, ActionPath::rule_step);
      return;
    case kAiFlow:
      perform_flow(program, action, rule_address, ActionPath::rule_step);
      return;
    default:
      game_call<GameFn::debug_printf>(kRuleStepUnknownKindFormat, action.address());
      program.cursor().set(ai_record_after(action.address()));
      return;
  }
}
