/*
 * Builds an AI program in one growing byte vector: a zero-padded header, then records laid end to
 * end. The calls that add a record all end in `record_with`, which writes three head words and the
 * operand and returns where the record starts. That offset can be the target of a later record,
 * and `set_operand_word` uses it to fill in a target that was not yet known.
 */
#include "tests/game/support/tactics_builder.h"

TacticsBuilder::TacticsBuilder(std::string_view signature) {
  append(bytes_, signature);
  // Pads a short signature with zeros and cuts one longer than the header, so the first record's
  // offset does not depend on the signature.
  bytes_.resize(kTacticsHeaderBytes, 0);
}

std::uint32_t TacticsBuilder::record_with(std::uint32_t kind, std::uint32_t opcode,
                                          const Bytes& operand) {
  const std::uint32_t offset = next_offset();
  put_le(bytes_, kind, 4);
  put_le(bytes_, opcode, 4);
  // The length counts bytes, not words: `rule(7, {1})` writes 4 here, an empty operand 0.
  put_le(bytes_, static_cast<std::uint32_t>(operand.size()), 4);
  append(bytes_, operand);
  return offset;
}

std::uint32_t TacticsBuilder::record(std::uint32_t kind, std::uint32_t opcode,
                                     const std::vector<std::uint32_t>& operand) {
  Bytes words;
  for (const std::uint32_t word : operand) put_le(words, word, 4);
  return record_with(kind, opcode, words);
}

std::uint32_t TacticsBuilder::rule(std::uint32_t condition,
                                   const std::vector<std::uint32_t>& operand) {
  return record(kAiRule, condition, operand);
}

std::uint32_t TacticsBuilder::action(std::uint32_t opcode,
                                     const std::vector<std::uint32_t>& operand) {
  return record(kAiAction, opcode, operand);
}

std::uint32_t TacticsBuilder::flow(std::uint32_t opcode,
                                   const std::vector<std::uint32_t>& operand) {
  return record(kAiFlow, opcode, operand);
}

// The name ends in a zero byte without padding, so the next record may start at an odd offset:
// "START" gives an operand of 4 + 4 + 6 = 14 bytes.
std::uint32_t TacticsBuilder::label(std::string_view name, std::uint32_t sequence) {
  Bytes operand;
  put_le(operand, sequence, 4);
  put_le(operand, 0, 4);
  append(operand, name);
  operand.push_back(0);
  return record_with(kAiLabel, 0, operand);
}

// The target is operand word 1, as in `call` and `continuation`; `menu_entry` has it in word 2.
std::uint32_t TacticsBuilder::jump(std::uint32_t target, std::uint32_t opcode) {
  return flow(opcode, {0, target, 0});
}

std::uint32_t TacticsBuilder::jump_to_continuation() {
  return flow(kAiJump, {0, 0, static_cast<std::uint32_t>(AiJumpOperand::kToContinuation)});
}

std::uint32_t TacticsBuilder::call(std::uint32_t target, std::uint32_t opcode) {
  return flow(opcode, {0, target, 0, 0});
}

std::uint32_t TacticsBuilder::continuation(std::uint32_t target) {
  return flow(kAiAppendContinuation, {0, target});
}

std::uint32_t TacticsBuilder::choose(std::uint32_t choice_mode, std::uint32_t transfer,
                                     const std::vector<std::uint32_t>& targets,
                                     std::uint32_t opcode) {
  std::vector<std::uint32_t> operand = {choice_mode, 0, transfer,
                                        static_cast<std::uint32_t>(targets.size())};
  operand.insert(operand.end(), targets.begin(), targets.end());
  // Targets start at word 4; the zeros added here reach one word per target past
  // `kShownWordsOffset`.
  operand.resize(AiLabelChoice::kShownWordsOffset / 4 + targets.size(), 0);
  return flow(opcode, operand);
}

std::uint32_t TacticsBuilder::menu_entry(std::uint32_t transfer, std::uint32_t target, bool adds,
                                         std::string_view name) {
  Bytes operand;
  put_le(operand, transfer, 4);
  put_le(operand, 0, 4);
  put_le(operand, target, 4);
  put_le(operand, adds ? 1 : 0, 4);
  append(operand, name);
  operand.push_back(0);
  return record_with(kAiFlow, kAiToggleSlot, operand);
}

void TacticsBuilder::raw(const Bytes& bytes) { append(bytes_, bytes); }

void TacticsBuilder::set_operand_word(std::uint32_t offset, std::uint32_t index,
                                      std::uint32_t value) {
  // Word 1 of the record at 107 lies at 107 + 12 + 4 = 123. The word must already exist, since
  // nothing is appended here.
  const std::uint32_t at = offset + AiInstruction::kHeadBytes + 4 * index;
  for (std::uint32_t i = 0; i < 4; ++i) bytes_[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}
