/*
 * Moves the cursor of a ship AI program: jumps, calls, returns, label choices, menu entries and
 * the pending start. Most routines read their operand from the record under the cursor and then
 * replace the cursor, so anything derived from the old position has to be taken first. Calls leave
 * a return point in the program's return list, and a return takes the head of that list, then the
 * continuation, then the first record. Offsets in operands are turned into addresses by the same
 * target lookup throughout.
 */
#include "game/space/ai/ai_program_flow.h"

#include "game/binding/game_function.h"
#include "game/shell/assertion_end.h"
#include "game/records/ai_program_records.h"
#include "game/space/ai/ai_program_walk.h"
#include "game/space/scene/space_scene_records.h"

namespace {

// Texts of the game's data.
constexpr std::uint32_t kNoStartFormat = 0x4F9E2D;
constexpr std::uint32_t kPushReturnFormat = 0x4FA076;
constexpr std::uint32_t kContinuationFormats[] = {0x4FA11E, 0x4FA13B, 0x4FA155};
constexpr std::uint32_t kNoOffsetFormat = 0x4FA195;
constexpr std::uint32_t kNoOffsetTexts[] = {0x4FA184, 0x4FA16F};
constexpr std::uint32_t kNoOffsetLine = 1479;
constexpr std::uint32_t kMenuEntryFormats[] = {0x4FA1B2, 0x4FA1C8, 0x4FA1DE,
                                               0x4FA1F4, 0x4FA20A, 0x4FA220};
constexpr std::uint32_t kMenuEntryPickedFormat = 0x4FA236;
constexpr std::uint32_t kReturnFormat = 0x4FA29A;
constexpr std::uint32_t kContinuationReturnFormat = 0x4FA2C2;
constexpr std::uint32_t kPassFormat = 0x4FA3E2;
constexpr std::uint32_t kChoiceFormats[] = {0x4FA882, 0x4FA893, 0x4FA8AD, 0x4FA8C7};
constexpr std::uint32_t kChoiceLabelFormat = 0x4FA8E1;
constexpr std::uint32_t kChoiceShownFormat = 0x4FA8FD;
constexpr AssertionFailure kChoiceOutOfRange = {0x4FA933, 0x4FA918, 0x4FA94C, 0x4FA937, 2309, 0x4FA970};
constexpr std::uint32_t kSlotFormats[] = {0x4FA98B, 0x4FA99B, 0x4FA9B1, 0x4FA9C7};
constexpr std::uint32_t kJumpFormats[] = {0x4FAA3E, 0x4FAA4F, 0x4FAA65, 0x4FAA7B};
constexpr std::uint32_t kNoContinuationFormat = 0x4FAA91;
constexpr std::uint32_t kCallFormats[] = {0x4FAAB3, 0x4FAAC8, 0x4FAADE, 0x4FAAF4, 0x4FAB0A};

// The operand of the instruction at the cursor, read as a layout of
// `layout_bytes`.
AiOperand cursor_operand(const ShipAiProgram& program, std::uint32_t layout_bytes) {
  return AiOperand(program, program.cursor().get(), layout_bytes);
}

}  // namespace

// The pending start is copied, not cleared, so the same start can be used again. Without one the
// cursor and the mode stay as they are.
void ai_start_pending_program(std::uint32_t program_address) {
  const ShipAiProgram program(program_address);
  if (program.pending_start().get() == 0) {
    game_call<GameFn::debug_printf>(kNoStartFormat);
    return;
  }
  program.cursor().set(program.pending_start().get());
  program.mode().set(kAiSequenceMode);
}

void ai_push_return(std::uint32_t program_address) {
  const ShipAiProgram program(program_address);
  // The return point is the record behind the one under the cursor, so callers must push it before
  // they move the cursor to the target.
  const std::uint32_t point = ai_record_after_cursor(program);
  // The list routine returns the list's new head, which has to be stored back or the entry is
  // lost.
  program.return_list().set(game_call<GameFn::list_push>(program.return_list().get(), point));
  if (ai_tracing())
    game_call<GameFn::debug_printf>(kPushReturnFormat, point, AiInterpreterState::ship.get());
}

// Records where the program goes on once its calls are used up. The cursor is not moved here;
// stepping past the record is left to the interpreter.
void ai_append_continuation(std::uint32_t program_address) {
  const ShipAiProgram program(program_address);
  const AiOperand layout = cursor_operand(program, AiContinuationOperand::kBytes);
  const AiContinuationOperand operand(layout.address());
  const std::uint32_t offset = operand.target_offset().get();
  if (ai_tracing()) {
    game_call<GameFn::debug_printf>(kContinuationFormats[0], ai_traced_ship());
    game_call<GameFn::debug_printf>(kContinuationFormats[1], operand.shown().get());
    game_call<GameFn::debug_printf>(kContinuationFormats[2], offset);
  }
  // A zero offset is only reported; it is then resolved and stored like any other.
  if (offset == 0)
    game_call<GameFn::debug_printf>(kNoOffsetFormat, kNoOffsetTexts[0], kNoOffsetTexts[1],
                                    kNoOffsetLine);
  const std::uint32_t continuation = ai_target(program, offset);
  // The continuation goes in at the end of the return list and is also kept in its own field, so
  // that returns and jumps can still use it after the list entry has been taken.
  program.return_list().set(
      game_call<GameFn::list_append>(program.return_list().get(), continuation));
  program.continuation().set(continuation);
}

// Carries out the entry picked from the slots, as a jump or a call to its target. The entry is
// checked against the program first, and one that fails the check changes nothing.
void ai_run_menu_entry(std::uint32_t program_address, std::uint32_t entry_address) {
  const ShipAiProgram program(program_address);
  // An entry is the operand of a flow 1 record of the program that holds the
  // entry's name whole, as only such a record puts it into the slots.
  const AiOperand layout(program, entry_address - AiInstruction::kHeadBytes,
                         AiMenuEntry::kNameOffset);
  if (!layout.text_ends(AiMenuEntry::kNameOffset)) return;
  const AiMenuEntry entry(entry_address);
  const std::uint32_t transfer = entry.transfer().get();
  const std::uint32_t offset = entry.target_offset().get();
  if (ai_tracing()) {
    game_call<GameFn::debug_printf>(kMenuEntryFormats[0]);
    game_call<GameFn::debug_printf>(kMenuEntryFormats[1], transfer);
    game_call<GameFn::debug_printf>(kMenuEntryFormats[2], entry.adds().get());
    game_call<GameFn::debug_printf>(kMenuEntryFormats[3], offset);
    game_call<GameFn::debug_printf>(kMenuEntryFormats[4], entry.shown().get());
    game_call<GameFn::debug_printf>(kMenuEntryFormats[5], entry.name());
  }
  game_call<GameFn::debug_printf>(kMenuEntryPickedFormat, entry.name());
  // The return point comes from where the program stands at the moment of the pick, not from the
  // entry's record, so the interrupted sequence resumes behind its current record. It must be
  // pushed before the cursor is replaced.
  if (transfer == kAiTransferCall) game_call<GameFn::ai_push_return>(program_address);
  program.cursor().set(ai_target(program, offset));
  // Takes a program that was in rule mode back to its sequence, so the next run starts at the
  // entry's target.
  program.mode().set(kAiSequenceMode);
}

// Tries three places in turn: the head of the return list, the continuation, the program's start.
// The continuation is not cleared, so with an empty list each further return goes there again.
void ai_return(std::uint32_t program_address) {
  const ShipAiProgram program(program_address);
  const std::uint32_t head = program.return_list().get();
  if (head != 0) {
    // Read before the removal, which takes the entry's value and gives back the new head.
    const std::uint32_t point = rd32(head);
    program.return_list().set(game_call<GameFn::list_remove>(head, point));
    program.cursor().set(point);
    game_call<GameFn::debug_printf>(kReturnFormat, point, ai_traced_ship());
  } else if (program.continuation().get() != 0) {
    program.cursor().set(program.continuation().get());
    game_call<GameFn::debug_printf>(kContinuationReturnFormat, program.cursor().get(),
                                    ai_traced_ship());
  } else {
    // Nowhere to return to: the program starts over.
    program.cursor().set(ai_first_record(program));
  }
}

// Does nothing to the program; its only effect is the trace line.
void ai_pass(std::uint32_t) {
  if (ai_tracing()) game_call<GameFn::debug_printf>(kPassFormat);
}

// Adds or removes a menu entry for the player's ship. For other ships, or when the record does not
// hold its name whole, the record is just stepped over.
void ai_toggle_player_slot(std::uint32_t program_address) {
  const ShipAiProgram program(program_address);
  const ShipList ships(kShipListPointer.get());
  const AiOperand layout = cursor_operand(program, AiMenuEntry::kNameOffset);
  // A record that holds its name whole holds the words before it: the entry
  // is the record's own operand.
  if (AiInterpreterState::ship.get() == ships.player().get() &&
      layout.text_ends(AiMenuEntry::kNameOffset)) {
    const AiMenuEntry entry(layout.address());
    game_call<GameFn::debug_printf>(kSlotFormats[0]);
    game_call<GameFn::debug_printf>(kSlotFormats[1], entry.name());
    game_call<GameFn::debug_printf>(kSlotFormats[2], entry.target_offset().get());
    game_call<GameFn::debug_printf>(kSlotFormats[3], entry.shown().get());
    // The entry's own word decides: nonzero adds it to the slots, 0 takes it off.
    if (entry.adds().get() != 0) {
      game_call<GameFn::display_slot_add>(entry.address());
    } else {
      game_call<GameFn::display_slot_remove>(entry.address());
    }
  }
  // Runs in every case, which is why the interpreter does not step the cursor after this routine.
  program.cursor().set(ai_record_after_cursor(program));
}

// Picks one label offset of the record and goes there. The index is 0 unless the mode takes it
// from the computer control option or from the random generator.
void ai_choose_label(std::uint32_t program_address) {
  const ShipAiProgram program(program_address);
  const AiOperand layout = cursor_operand(program, AiLabelChoice::kHeadBytes);
  const AiLabelChoice choice(layout.address());
  const std::uint32_t mode = choice.choice_mode().get();
  // Kept signed, so a count of 0 or below lets no index through the check further down: index 0
  // against count 0 already fails.
  const std::int32_t count = choice.label_count().get();
  game_call<GameFn::debug_printf>(kChoiceFormats[0]);
  game_call<GameFn::debug_printf>(kChoiceFormats[1], mode);
  game_call<GameFn::debug_printf>(kChoiceFormats[2], choice.shown().get());
  game_call<GameFn::debug_printf>(kChoiceFormats[3], static_cast<std::uint32_t>(count));
  // The shown words that the record holds.
  for (std::uint32_t i = 0; static_cast<std::int64_t>(i) < count &&
                            layout.holds_word(AiLabelChoice::shown_word_at(i));
       ++i) {
    game_call<GameFn::debug_printf>(kChoiceLabelFormat, i);
    game_call<GameFn::debug_printf>(kChoiceShownFormat, i,
                                    layout.word(AiLabelChoice::shown_word_at(i)));
  }

  std::int32_t chosen = 0;
  if (mode == kAiChooseByOption) chosen = kComputerControlOption.get();
  // The generator is given the highest valid index, not the count: with 4 labels it gets 3.
  if (mode == kAiChooseAtRandom)
    chosen = static_cast<std::int32_t>(
        game_call<GameFn::random_range>(static_cast<std::uint32_t>(count - 1)));
  // One check covers all modes. An option value of 3 with 3 labels fails here, before it could
  // read a word behind the label offsets.
  if (chosen < 0 || chosen >= count) fail_assertion(GameFn::ai_choose_label, 0, kChoiceOutOfRange);
  // Must come before the cursor changes: it still stands on the choice record, so a later return
  // goes on behind that record.
  if (choice.transfer().get() == kAiTransferCall) game_call<GameFn::ai_push_return>(program_address);
  const auto offset = static_cast<std::int32_t>(
      layout.word(AiLabelChoice::label_offset_at(static_cast<std::uint32_t>(chosen))));
  program.cursor().set(ai_target(program, offset));
}

// Goes to the operand's target, or to the stored continuation if the operand says so; the offset
// is then only printed. If no continuation is stored, that is reported and the cursor keeps its
// place.
void ai_jump(std::uint32_t program_address) {
  const ShipAiProgram program(program_address);
  const AiOperand layout = cursor_operand(program, AiJumpOperand::kJumpBytes);
  const AiJumpOperand jump(layout.address());
  const std::int32_t offset = jump.target_offset().get();
  const std::int32_t continuation_word = jump.continuation_word().get();
  game_call<GameFn::debug_printf>(kJumpFormats[0]);
  game_call<GameFn::debug_printf>(kJumpFormats[1], jump.shown().get());
  game_call<GameFn::debug_printf>(kJumpFormats[2], static_cast<std::uint32_t>(offset));
  game_call<GameFn::debug_printf>(kJumpFormats[3], static_cast<std::uint32_t>(continuation_word));
  if (continuation_word != AiJumpOperand::kToContinuation) {
    program.cursor().set(ai_target(program, offset));
  } else if (program.continuation().get() != 0) {
    program.cursor().set(program.continuation().get());
  } else {
    game_call<GameFn::debug_printf>(kNoContinuationFormat, ai_traced_ship());
  }
}

// Like a jump, but with a return point pushed first. The continuation word is only printed here
// and does not change the target.
void ai_call(std::uint32_t program_address) {
  const ShipAiProgram program(program_address);
  const AiOperand layout = cursor_operand(program, AiJumpOperand::kCallBytes);
  const AiJumpOperand call(layout.address());
  // The cursor is still on the call record at this point, so the return point is the record behind
  // the call.
  game_call<GameFn::ai_push_return>(program_address);
  const std::int32_t offset = call.target_offset().get();
  game_call<GameFn::debug_printf>(kCallFormats[0]);
  game_call<GameFn::debug_printf>(kCallFormats[1], call.shown().get());
  game_call<GameFn::debug_printf>(kCallFormats[2], static_cast<std::uint32_t>(offset));
  game_call<GameFn::debug_printf>(kCallFormats[3],
                                  static_cast<std::uint32_t>(call.continuation_word().get()));
  game_call<GameFn::debug_printf>(kCallFormats[4], call.call_shown().get());
  program.cursor().set(ai_target(program, offset));
}
