// Sprite animation scripts built for tests and fuzzing: commands with their
// opcode words, and the opcode table that the game's image holds, with
// placeholder letters where only the image knows them.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "tools/synthetic_install/image_tables.h"

using ScriptBytes = std::vector<std::uint8_t>;

// The opcode word of four letters, the first in the most significant byte.
std::uint32_t script_word(const char (&letters)[5]);

class SpriteScriptBuilder {
 public:
  // A command of 32-bit operands; `length` overrides the length word.
  SpriteScriptBuilder& command(const char (&word)[5], std::initializer_list<std::int32_t> operands,
                               std::int32_t length = -1);
  // A command with 32-bit operands followed by raw bytes (a frame picture,
  // a sound name, a sample block, a palette).
  SpriteScriptBuilder& command(const char (&word)[5], std::initializer_list<std::int32_t> operands,
                               const ScriptBytes& tail);
  // Offset of the next command from the script's start.
  std::uint32_t size() const { return static_cast<std::uint32_t>(bytes_.size()); }
  const ScriptBytes& bytes() const { return bytes_; }

 private:
  ScriptBytes bytes_;
};
