// Reading a tactics program without leaving its data: the records lie
// between the program's first record (data + 107) and its end, a record
// whose head or operand would pass the end ends the data, and every
// transfer target must lie in that range.
#pragma once

#include <cstdint>

#include "game/space/ai/ai_program_records.h"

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
