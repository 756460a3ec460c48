// The records and globals of the ship AI's tactics programs: the loaded
// tactics resource and its instruction records, the program record that a
// ship carries, the operands of the flow instructions, the interpreter's
// globals and the two handler tables of the game's data.
//
// A tactics resource is outside input: every record is read through the
// walk of ai_program_walk.h, which keeps the interpreter inside the data.
#pragma once

#include <algorithm>
#include <cstdint>

#include "runtime/machine/guest_record.h"

// ---------------------------------------------------------------------------
// The tactics resource

// "TACTICS" (no terminator), then a header that nothing reads; the first
// instruction record begins behind it.
inline constexpr char kTacticsSignature[] = {'T', 'A', 'C', 'T', 'I', 'C', 'S'};
inline constexpr std::uint32_t kTacticsHeaderBytes = 107;

// Record kinds.
inline constexpr std::uint32_t kAiRule = 0;
inline constexpr std::uint32_t kAiAction = 1;
inline constexpr std::uint32_t kAiFlow = 2;
inline constexpr std::uint32_t kAiLabel = 3;

// `AiInstruction`: the 12-byte head every record begins with, then its
// operand of `operand_length` bytes; the next record follows the operand. A
// rule (kind 0) is a condition, and the record right behind it its action.
class AiInstruction : public GuestRecord {
 public:
  static constexpr std::uint32_t kHeadBytes = 12;
  using GuestRecord::GuestRecord;

  constexpr GuestField<std::uint32_t> kind() const { return field<std::uint32_t>(0); }
  constexpr GuestField<std::uint32_t> opcode() const { return field<std::uint32_t>(4); }
  constexpr GuestField<std::uint32_t> operand_length() const { return field<std::uint32_t>(8); }
  // What the handlers receive.
  constexpr std::uint32_t operand() const { return address() + kHeadBytes; }
};

// The operand of a label: where its sequence starts and its name.
class AiLabelOperand : public GuestRecord {
 public:
  static constexpr std::uint32_t kNameOffset = 8;
  using GuestRecord::GuestRecord;

  // From the start of the resource data.
  constexpr GuestField<std::uint32_t> sequence_offset() const { return field<std::uint32_t>(0); }
  // NUL-terminated.
  constexpr std::uint32_t name() const { return address() + kNameOffset; }
};

// ---------------------------------------------------------------------------
// Instructions the interpreter performs itself

// Kind-1 opcodes.
inline constexpr std::uint32_t kAiPushRuleLevel = 2;
inline constexpr std::uint32_t kAiPopRuleLevel = 3;
inline constexpr std::uint32_t kAiRemoveRules = 10;
inline constexpr std::uint32_t kAiClearGoalPoint = 36;
inline constexpr std::uint32_t kAiReturn = 42;

// Kind-2 opcodes. The one-shot forms of the jump and the call remove their
// rule before they run when a rule performs them.
inline constexpr std::uint32_t kAiToggleSlot = 1;
inline constexpr std::uint32_t kAiJump = 4;
inline constexpr std::uint32_t kAiJumpOnce = 5;
inline constexpr std::uint32_t kAiChooseFirst = 6;
inline constexpr std::uint32_t kAiChooseAtRandom = 22;
inline constexpr std::uint32_t kAiChooseByOption = 30;
inline constexpr std::uint32_t kAiCall = 33;
inline constexpr std::uint32_t kAiCallOnce = 34;
inline constexpr std::uint32_t kAiAppendContinuation = 43;
inline constexpr std::uint32_t kAiPass = 45;

// The transfer word of a label choice or a menu entry that asks for a call;
// any other value jumps.
inline constexpr std::uint32_t kAiTransferCall = 33;

// Sub-codes of `ai_remove_rules`; any other value names a condition opcode.
inline constexpr std::int32_t kAiRemoveSpareList = 1;
inline constexpr std::int32_t kAiRemoveCurrentLevel = 21;

// The operand of a jump (flow 4 and 5); a call (flow 33 and 34) has the same
// target word.
class AiJumpOperand : public GuestRecord {
 public:
  // The continuation word that sends a jump to the program's continuation.
  static constexpr std::int32_t kToContinuation = -2;
  // The words a jump reads, and those a call reads.
  static constexpr std::uint32_t kJumpBytes = 12;
  static constexpr std::uint32_t kCallBytes = 16;
  using GuestRecord::GuestRecord;

  constexpr GuestField<std::uint32_t> shown() const { return field<std::uint32_t>(0); }
  // From the start of the resource data.
  constexpr GuestField<std::int32_t> target_offset() const { return field<std::int32_t>(4); }
  constexpr GuestField<std::int32_t> continuation_word() const { return field<std::int32_t>(8); }
  // A call shows this word too.
  constexpr GuestField<std::uint32_t> call_shown() const { return field<std::uint32_t>(12); }
};

// The operand of flow 43.
class AiContinuationOperand : public GuestRecord {
 public:
  static constexpr std::uint32_t kBytes = 8;
  using GuestRecord::GuestRecord;

  constexpr GuestField<std::uint32_t> shown() const { return field<std::uint32_t>(0); }
  constexpr GuestField<std::uint32_t> target_offset() const { return field<std::uint32_t>(4); }
};

// `AiLabelChoice`, the operand of flow 6, 22 and 30.
class AiLabelChoice : public GuestRecord {
 public:
  // The words before the label offsets; ten offsets fit before the words
  // shown after them.
  static constexpr std::uint32_t kHeadBytes = 16;
  static constexpr std::uint32_t kShownWordsOffset = 56;
  // Where the offset of label `index` and the word shown for it lie in the
  // operand.
  static constexpr std::uint64_t label_offset_at(std::uint32_t index) {
    return kHeadBytes + 4 * std::uint64_t{index};
  }
  static constexpr std::uint64_t shown_word_at(std::uint32_t index) {
    return kShownWordsOffset + 4 * std::uint64_t{index};
  }
  using GuestRecord::GuestRecord;

  // kAiChooseByOption, kAiChooseAtRandom, any other value: the first label.
  constexpr GuestField<std::uint32_t> choice_mode() const { return field<std::uint32_t>(0); }
  constexpr GuestField<std::uint32_t> shown() const { return field<std::uint32_t>(4); }
  // kAiTransferCall or a jump.
  constexpr GuestField<std::uint32_t> transfer() const { return field<std::uint32_t>(8); }
  constexpr GuestField<std::int32_t> label_count() const { return field<std::int32_t>(12); }
  // The label offsets (from the start of the resource data) and the words
  // shown follow at label_offset_at and shown_word_at.
};

// The operand of flow 1, which the player's ship puts into the display slots
// as a menu entry; the operand's address is the entry.
class AiMenuEntry : public GuestRecord {
 public:
  static constexpr std::uint32_t kNameOffset = 16;
  using GuestRecord::GuestRecord;

  // kAiTransferCall or a jump, when the player picks the entry.
  constexpr GuestField<std::uint32_t> transfer() const { return field<std::uint32_t>(0); }
  constexpr GuestField<std::uint32_t> shown() const { return field<std::uint32_t>(4); }
  // From the start of the resource data.
  constexpr GuestField<std::uint32_t> target_offset() const { return field<std::uint32_t>(8); }
  // Non-zero: flow 1 adds the entry; 0: it removes it.
  constexpr GuestField<std::uint32_t> adds() const { return field<std::uint32_t>(12); }
  constexpr std::uint32_t name() const { return address() + kNameOffset; }
};

// ---------------------------------------------------------------------------
// The program a ship carries

inline constexpr std::uint32_t kAiRuleMode = 0;
inline constexpr std::uint32_t kAiSequenceMode = 1;
inline constexpr std::uint32_t kAiRuleLevels = 10;

// What is reported once per program: a run stopped by the step cap, a
// record's operand shorter than its routine reads.
inline constexpr std::uint32_t kAiStepCapReported = 1;
inline constexpr std::uint32_t kAiShortOperandReported = 2;

// `ShipAiProgram`: a loaded tactics resource with the interpreter's state
// for one ship.
class ShipAiProgram : public GuestRecord {
 public:
  static constexpr std::uint32_t kBytes = 112;
  static constexpr std::uint32_t kNameBytes = 16;
  using GuestRecord::GuestRecord;

  constexpr GuestField<std::uint32_t> data_size() const { return field<std::uint32_t>(0); }
  constexpr GuestField<std::uint32_t> data() const { return field<std::uint32_t>(4); }
  constexpr GuestField<std::uint32_t> end() const { return field<std::uint32_t>(8); }
  // The record the sequence stepper executes next.
  constexpr GuestField<std::uint32_t> cursor() const { return field<std::uint32_t>(12); }
  // The entry last appended by flow 43, 0 for none.
  constexpr GuestField<std::uint32_t> continuation() const { return field<std::uint32_t>(16); }
  // The start label's sequence, 0 for none.
  constexpr GuestField<std::uint32_t> pending_start() const { return field<std::uint32_t>(20); }
  // Non-zero: freeing the program leaves its data alone.
  constexpr GuestField<std::uint8_t> data_shared() const { return field<std::uint8_t>(24); }
  constexpr GuestField<std::uint32_t> trace() const { return field<std::uint32_t>(28); }
  constexpr GuestField<std::int32_t> owner_index() const { return field<std::int32_t>(32); }
  // The `ShipRecord` that runs it.
  constexpr GuestField<std::uint32_t> owner() const { return field<std::uint32_t>(36); }
  // A word the game's code leaves unused: the kAiReported... bits of what
  // was reported for this program.
  constexpr GuestField<std::uint32_t> reported() const { return field<std::uint32_t>(40); }
  // `ListNode` lists whose data are rule records (kind 0), newest first.
  constexpr GuestField<std::uint32_t> rule_level(std::uint32_t level) const {
    return field<std::uint32_t>(44 + 4 * level);
  }
  // 0 to 9; the levels above it are empty.
  constexpr GuestField<std::uint32_t> current_level() const { return field<std::uint32_t>(84); }
  GuestField<std::uint32_t> current_rules() const {
    return rule_level(std::min(current_level().get(), kAiRuleLevels - 1));
  }
  // kAiRuleMode or kAiSequenceMode.
  constexpr GuestField<std::uint32_t> mode() const { return field<std::uint32_t>(88); }
  // The resource's name, at most 15 characters.
  constexpr std::uint32_t name() const { return address() + 92; }
  // A `ListNode` list of cursor values; its head is the next return point.
  constexpr GuestField<std::uint32_t> return_list() const { return field<std::uint32_t>(108); }
};

// ---------------------------------------------------------------------------
// `AiInterpreterState` and the handler tables

struct AiInterpreterState {
  // The running program's trace flag: ordinary traces are written while it
  // is set.
  static constexpr GuestField<std::uint32_t> trace{0x610D90};
  // A byte: while set, `run_ship_ai` keeps stepping the sequence.
  static constexpr GuestField<std::uint8_t> repeat{0x610D94};
  // A byte: the player's program handed its ship to the flight step.
  static constexpr GuestField<std::uint8_t> player_handed_over{0x610D95};
  // Every program the loader made, newest first.
  static constexpr GuestField<std::uint32_t> program_list{0x610D98};
  // The running program's ship, and its target as it was when the run began.
  static constexpr GuestField<std::uint32_t> ship{0x610D9C};
  static constexpr GuestField<std::uint32_t> target{0x610DA0};
  // The running program's ship again, as the traces print it.
  static constexpr GuestField<std::uint32_t> traced_ship{0x610DA4};
  // A list nothing adds to.
  static constexpr GuestField<std::uint32_t> spare_list{0x610DAC};
};

// Guest code addresses, one per opcode, called with the operand.
inline constexpr std::uint32_t kAiConditionTable = 0x5662BC;
inline constexpr std::uint32_t kAiConditionHandlers = 46;
inline constexpr std::uint32_t kAiActionTable = 0x566374;
inline constexpr std::uint32_t kAiActionHandlers = 47;
// 24-byte names of the conditions, for traces.
inline constexpr std::uint32_t kAiConditionNames = 0x565B54;
inline constexpr std::uint32_t kAiConditionNameBytes = 24;
