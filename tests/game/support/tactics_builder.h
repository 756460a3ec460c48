// Tactics resources of the ship AI, assembled record by record:
//
//   TacticsBuilder tactics;
//   const auto start = tactics.rule(7, {1});     // condition 7, operand {1}
//   tactics.action(12, {5});                     // its action
//   const auto jump = tactics.jump(0);           // target set below
//   tactics.label("START", start);
//   tactics.set_operand_word(jump, 1, tactics.next_offset());
//
// Every adding call returns the record's offset from the start of the data
// (the first record lies at 107). Nothing is checked: damaged programs are
// written with the same calls and `raw`.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "game/records/ai_program_records.h"
#include "tests/support/bytes.h"

class TacticsBuilder {
 public:
  // The signature and the rest of the header; `signature` replaces the
  // letters.
  explicit TacticsBuilder(std::string_view signature = "TACTICS");

  // A record of any kind with the operand's words.
  std::uint32_t record(std::uint32_t kind, std::uint32_t opcode,
                       const std::vector<std::uint32_t>& operand = {});
  std::uint32_t rule(std::uint32_t condition, const std::vector<std::uint32_t>& operand = {});
  std::uint32_t action(std::uint32_t opcode, const std::vector<std::uint32_t>& operand = {});
  std::uint32_t flow(std::uint32_t opcode, const std::vector<std::uint32_t>& operand = {});
  // A label whose sequence starts at `sequence` (an offset).
  std::uint32_t label(std::string_view name, std::uint32_t sequence);

  // Flow records with their operands: `target` is an offset from the data.
  std::uint32_t jump(std::uint32_t target, std::uint32_t opcode = kAiJump);
  std::uint32_t jump_to_continuation();
  std::uint32_t call(std::uint32_t target, std::uint32_t opcode = kAiCall);
  std::uint32_t continuation(std::uint32_t target);
  std::uint32_t choose(std::uint32_t choice_mode, std::uint32_t transfer,
                       const std::vector<std::uint32_t>& targets,
                       std::uint32_t opcode = kAiChooseFirst);
  // Flow 1: a menu entry for the player's ship.
  std::uint32_t menu_entry(std::uint32_t transfer, std::uint32_t target, bool adds,
                           std::string_view name);

  // Bytes as they are, for damaged records.
  void raw(const Bytes& bytes);
  // Word `index` of the operand of the record at `offset`.
  void set_operand_word(std::uint32_t offset, std::uint32_t index, std::uint32_t value);

  std::uint32_t next_offset() const { return static_cast<std::uint32_t>(bytes_.size()); }
  const Bytes& bytes() const { return bytes_; }

 private:
  std::uint32_t record_with(std::uint32_t kind, std::uint32_t opcode, const Bytes& operand);

  Bytes bytes_;
};
