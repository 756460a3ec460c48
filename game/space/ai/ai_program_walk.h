// Reading a tactics program without leaving its data: the records lie
// between the program's first record (data + 107) and its end, a record
// whose head or operand would pass the end ends the data, every transfer
// target must lie in that range, and the routines of the handler tables read
// their operands inside their records.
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

// The word at `address` when it lies inside the data, else 0.
std::uint32_t ai_data_word(const ShipAiProgram& program, std::uint32_t address);
// A NUL ends the text at `address` inside the data.
bool ai_text_in_data(const ShipAiProgram& program, std::uint32_t address);

// data + `offset` when that lies between the first record and the end
// (the end included); otherwise a trace while tracing, and the end.
std::uint32_t ai_target(const ShipAiProgram& program, std::int64_t offset);

// A field of an operand, read as `ai_data_word` reads its word.
template <typename T>
T ai_data_field(const ShipAiProgram& program, GuestField<T> field) {
  static_assert(sizeof(T) == 4, "operand fields are words");
  return static_cast<T>(ai_data_word(program, field.address()));
}

// The record after the one at the cursor, or the end when no record fits
// there.
std::uint32_t ai_record_after_cursor(const ShipAiProgram& program);

// The operand a routine of the condition and action tables is handed: the
// bytes behind a record's head, which it reads as a fixed layout. A record of
// the running program holds only its operand length of them; a routine reads
// nothing past that. Where its layout is longer than the record's operand,
// the routine reads a copy of the record's bytes followed by zeros (a field
// it writes goes back into the record's bytes), and a text must end inside
// the record. The first time a program's record falls short, the program is
// named on the debug console.
//
// An operand that no record of the running program holds (a routine called
// on its own) is read as handed.
class AiOperand {
 public:
  // The operand at `handed`, read as a layout of `layout_bytes`.
  AiOperand(std::uint32_t handed, std::uint32_t layout_bytes);
  ~AiOperand();
  AiOperand(const AiOperand&) = delete;
  AiOperand& operator=(const AiOperand&) = delete;

  // Where the routine reads its layout: the record's operand, or the copy.
  std::uint32_t address() const { return read_at_; }
  // A NUL ends the text at `offset` of the operand inside the record.
  bool text_ends(std::uint32_t offset) const;
  // Writes a copy's fields back into the record and gives its guest stack
  // back, before the routine leaves through a computed jump; the operand is
  // then read as handed.
  void give_back();

 private:
  static constexpr std::uint32_t kUnbounded = 0xFFFFFFFF;

  std::uint32_t handed_;
  // The record's operand length, or kUnbounded.
  std::uint32_t record_bytes_;
  // Only an operand shorter than its layout takes guest stack, given back
  // before a computed jump: no frame may outlive the jump.
  std::optional<GuestFrame> copy_;
  std::uint32_t read_at_;
};

// The first word of the operand at `handed`, for the routines whose operand
// is one word.
std::uint32_t ai_operand_word(std::uint32_t handed);
