// Reading a tactics program without leaving its data: the records lie
// between the program's first record (data + 107) and its end, a record
// whose head or operand would pass the end ends the data, every transfer
// target must lie in that range, and every routine reads its operand inside
// its record.
#pragma once

#include <cstdint>
#include <optional>

#include "game/binding/game_function.h"
#include "game/records/ai_program_records.h"

// The running program is traced.
bool ai_tracing();

// The running program's ship, as traces print it.
inline std::uint32_t ai_traced_ship() { return AiInterpreterState::traced_ship.get(); }

inline std::uint32_t ai_first_record(const ShipAiProgram& program) {
  return program.data().get() + kTacticsHeaderBytes;
}

// The record at `record` lies whole between the first record and the end.
bool ai_record_fits(const ShipAiProgram& program, std::uint32_t record);
// The same for a rule and its action behind it.
bool ai_rule_fits(const ShipAiProgram& program, std::uint32_t rule);
// The record behind one that fits.
std::uint32_t ai_record_after(std::uint32_t record);

// A NUL ends the text at `address` inside the data.
bool ai_text_in_data(const ShipAiProgram& program, std::uint32_t address);

// data + `offset` when that lies between the first record and the end
// (the end included); otherwise a trace while tracing, and the end.
std::uint32_t ai_target(const ShipAiProgram& program, std::int64_t offset);

// The record after the one at the cursor, or the end when no record fits
// there.
std::uint32_t ai_record_after_cursor(const ShipAiProgram& program);

// The operand a routine reads: the bytes behind a record's head, which it
// reads as a fixed layout, the routines of the condition and action tables
// from the operand they are handed, the flow routines from the record at
// their program's cursor. A record holds only its operand length of them; a
// routine reads nothing past that. Where its layout is longer than the
// record's operand, the routine reads a copy of the record's bytes followed
// by zeros (a field it writes goes back into the record's bytes), words past
// the layout read as zero past the record too, and a text must end inside
// the record. The first time a program's record falls short, the program is
// named on the debug console.
//
// An operand handed to a table routine that no record of the running
// program holds (a routine called on its own) is read as handed.
class AiOperand {
 public:
  // The operand at `handed`, read as a layout of `layout_bytes`.
  AiOperand(std::uint32_t handed, std::uint32_t layout_bytes);
  // The operand of `program`'s record at `record`, read as a layout of
  // `layout_bytes`; a record that does not lie whole in the program's data
  // holds none of it.
  AiOperand(const ShipAiProgram& program, std::uint32_t record, std::uint32_t layout_bytes);
  ~AiOperand();
  AiOperand(const AiOperand&) = delete;
  AiOperand& operator=(const AiOperand&) = delete;

  // Where the routine reads its layout: the record's operand, or the copy.
  std::uint32_t address() const { return read_at_; }
  // A NUL ends the text at `offset` of the operand inside the record.
  bool text_ends(std::uint32_t offset) const;
  // The word at `offset` of the operand, inside the layout or past it.
  std::uint32_t word(std::uint64_t offset) const;
  // The word at `offset` lies whole inside the layout or the record.
  bool holds_word(std::uint64_t offset) const;
  // Writes a copy's fields back into the record and gives its guest stack
  // back, before the routine leaves through a computed jump; the operand is
  // then read as handed.
  void give_back();

 private:
  static constexpr std::uint32_t kUnbounded = 0xFFFFFFFF;

  AiOperand(const ShipAiProgram& program, std::uint32_t handed, std::uint32_t record_bytes,
            std::uint32_t layout_bytes);
  // The bytes the routine may read at `read_at_`.
  std::uint64_t readable_bytes() const;
  void report_short() const;

  std::uint32_t program_;
  std::uint32_t handed_;
  // The record's operand length, or kUnbounded.
  std::uint32_t record_bytes_;
  std::uint32_t layout_bytes_;
  // Only an operand shorter than its layout takes guest stack, given back
  // before a computed jump: no frame may outlive the jump.
  std::optional<GuestFrame> copy_;
  std::uint32_t read_at_;
};

// The first word of the operand at `handed`, for the routines whose operand
// is one word.
std::uint32_t ai_operand_word(std::uint32_t handed);
