#include "game/space/ai/ai_program_walk.h"

#include "game/shell/own_debug_line.h"
#include "runtime/machine/guest_memory.h"

namespace {

std::uint64_t first_record_of(const ShipAiProgram& program) {
  return std::uint64_t{program.data().get()} + kTacticsHeaderBytes;
}

}  // namespace

bool ai_tracing() { return AiInterpreterState::trace.get() != 0; }

bool ai_record_fits(const ShipAiProgram& program, std::uint32_t record) {
  const std::uint64_t end = program.end().get();
  if (record < first_record_of(program) || std::uint64_t{record} + AiInstruction::kHeadBytes > end)
    return false;
  const std::uint64_t length = AiInstruction(record).operand_length().get();
  return std::uint64_t{record} + AiInstruction::kHeadBytes + length <= end;
}

bool ai_rule_fits(const ShipAiProgram& program, std::uint32_t rule) {
  return ai_record_fits(program, rule) && ai_record_fits(program, ai_record_after(rule));
}

std::uint32_t ai_record_after(std::uint32_t record) {
  return record + AiInstruction::kHeadBytes + AiInstruction(record).operand_length().get();
}

std::uint32_t ai_data_word(const ShipAiProgram& program, std::uint32_t address) {
  const bool inside = address >= program.data().get() &&
                      std::uint64_t{address} + 4 <= std::uint64_t{program.end().get()};
  return inside ? rd32(address) : 0;
}

bool ai_text_in_data(const ShipAiProgram& program, std::uint32_t address) {
  const std::uint32_t end = program.end().get();
  if (address < program.data().get()) return false;
  for (std::uint32_t at = address; at < end; ++at)
    if (rd8(at) == 0) return true;
  return false;
}

std::uint32_t ai_target(const ShipAiProgram& program, std::int64_t offset) {
  const std::int64_t target = std::int64_t{program.data().get()} + offset;
  const std::uint32_t end = program.end().get();
  if (target >= static_cast<std::int64_t>(first_record_of(program)) && target <= end)
    return static_cast<std::uint32_t>(target);
  if (ai_tracing())
    debug_line_of_own_format("AI program %s: offset %d lies outside its records; it ends\n",
                             program.name(), static_cast<std::uint32_t>(offset));
  return end;
}

std::uint32_t ai_record_after_cursor(const ShipAiProgram& program) {
  const std::uint32_t cursor = program.cursor().get();
  return ai_record_fits(program, cursor) ? ai_record_after(cursor) : program.end().get();
}
