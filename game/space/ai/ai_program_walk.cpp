/*
 * Finds record boundaries in a tactics program and gives routines a bounded view of an operand. A
 * record is a head plus the operand length stored in it, so a walk tests ai_record_fits before
 * ai_record_after uses that length. ai_target turns a bad offset into the program's end, where no
 * record fits and a walk stops. AiOperand relies on the same test and works on a zero-filled copy
 * when an operand is short.
 */
#include "game/space/ai/ai_program_walk.h"

#include <optional>

#include "game/shell/own_debug_line.h"
#include "game/space/ai/ai_comparisons.h"
#include "runtime/machine/guest_memory.h"

namespace {

std::uint64_t first_record_of(const ShipAiProgram& program) {
  // Summed in 64 bits so that a data address near the top of the 32-bit range cannot wrap to a
  // small one.
  return std::uint64_t{program.data().get()} + kTacticsHeaderBytes;
}

// The running program, 0 for none.
ShipAiProgram running_program() {
  const ShipRecord ship = ai_running_ship();
  return ShipAiProgram(ship.address() != 0 ? ship.ai_program().get() : 0);
}

// The operand length of `program`'s record whose operand is at `handed`;
// none when no record of that program has its operand there.
std::optional<std::uint32_t> record_operand_bytes(const ShipAiProgram& program,
                                                  std::uint32_t handed) {
  // A handed address below the head size would wrap in the subtraction that follows.
  if (program.address() == 0 || handed < AiInstruction::kHeadBytes) return std::nullopt;
  const std::uint32_t record = handed - AiInstruction::kHeadBytes;
  if (!ai_record_fits(program, record)) return std::nullopt;
  return AiInstruction(record).operand_length().get();
}

}  // namespace

bool ai_tracing() { return AiInterpreterState::trace.get() != 0; }

bool ai_record_fits(const ShipAiProgram& program, std::uint32_t record) {
  const std::uint64_t end = program.end().get();
  // The head must lie inside the data before the length in it is read.
  if (record < first_record_of(program) || std::uint64_t{record} + AiInstruction::kHeadBytes > end)
    return false;
  const std::uint64_t length = AiInstruction(record).operand_length().get();
  return std::uint64_t{record} + AiInstruction::kHeadBytes + length <= end;
}

bool ai_rule_fits(const ShipAiProgram& program, std::uint32_t rule) {
  // ai_record_after uses the rule's length, so the rule itself has to pass first.
  return ai_record_fits(program, rule) && ai_record_fits(program, ai_record_after(rule));
}

std::uint32_t ai_record_after(std::uint32_t record) {
  return record + AiInstruction::kHeadBytes + AiInstruction(record).operand_length().get();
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
  // Offset 107 gives the first record; 106 or a negative offset falls before it, so the program
  // ends.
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

// An operand outside the running program's records gets kUnbounded, which is never below the
// layout, so no copy is made and no shortage reported.
AiOperand::AiOperand(std::uint32_t handed, std::uint32_t layout_bytes)
    : AiOperand(running_program(), handed,
                record_operand_bytes(running_program(), handed).value_or(kUnbounded),
                layout_bytes) {}

AiOperand::AiOperand(const ShipAiProgram& program, std::uint32_t record,
                     std::uint32_t layout_bytes)
    : AiOperand(program, AiInstruction(record).operand(),
                ai_record_fits(program, record) ? AiInstruction(record).operand_length().get() : 0,
                layout_bytes) {}

AiOperand::AiOperand(const ShipAiProgram& program, std::uint32_t handed,
                     std::uint32_t record_bytes, std::uint32_t layout_bytes)
    : program_(program.address()),
      handed_(handed),
      record_bytes_(record_bytes),
      layout_bytes_(layout_bytes),
      read_at_(handed) {
  if (record_bytes_ >= layout_bytes) return;
  // A 12-byte layout over an 8-byte operand takes bytes 0 to 7 from the record and zeros for 8 to
  // 11.
  read_at_ = copy_.emplace(layout_bytes).address();
  for (std::uint32_t i = 0; i < layout_bytes; ++i)
    wr8(read_at_ + i, i < record_bytes_ ? rd8(handed_ + i) : 0);
  report_short();
}

AiOperand::~AiOperand() { give_back(); }

void AiOperand::give_back() {
  if (!copy_) return;
  // The zeros behind the record's own bytes stay out, or they would overwrite whatever follows the
  // record.
  for (std::uint32_t i = 0; i < record_bytes_; ++i) wr8(handed_ + i, rd8(read_at_ + i));
  // With the copy gone a second call does nothing, so the destructor can follow an explicit
  // give_back.
  copy_.reset();
  read_at_ = handed_;
}

bool AiOperand::text_ends(std::uint32_t offset) const {
  if (record_bytes_ == kUnbounded) return true;
  for (std::uint32_t at = offset; at < record_bytes_; ++at)
    if (rd8(handed_ + at) == 0) return true;
  report_short();
  return false;
}

std::uint64_t AiOperand::readable_bytes() const {
  return copy_ ? layout_bytes_ : record_bytes_;
}

bool AiOperand::holds_word(std::uint64_t offset) const {
  return record_bytes_ == kUnbounded || offset + 4 <= readable_bytes();
}

std::uint32_t AiOperand::word(std::uint64_t offset) const {
  if (holds_word(offset)) return rd32(read_at_ + static_cast<std::uint32_t>(offset));
  report_short();
  std::uint32_t value = 0;
  // With 6 readable bytes, offset 4 yields bytes 4 and 5 in the low half and zeros above.
  for (std::uint64_t at = offset; at < offset + 4 && at < readable_bytes(); ++at)
    value |= std::uint32_t{rd8(read_at_ + static_cast<std::uint32_t>(at))} << (8 * (at - offset));
  return value;
}

void AiOperand::report_short() const {
  const ShipAiProgram program(program_);
  if (program.address() == 0 || (program.reported().get() & kAiShortOperandReported) != 0) return;
  // The flag is kept in the program, so later short records of the same program stay silent.
  program.reported().set(program.reported().get() | kAiShortOperandReported);
  debug_line_of_own_format("AI program %s: a record's operand is shorter than its routine reads\n",
                           program.name());
}

std::uint32_t ai_operand_word(std::uint32_t handed) {
  const AiOperand operand(handed, 4);
  return rd32(operand.address());
}
