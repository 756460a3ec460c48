/*
 * Builds sprite scripts as raw bytes: a command appends an opcode word, a length word and its
 * operands, all little-endian, then any raw tail. Both overloads grow the same vector and return
 * the builder for chaining.
 */
#include "tests/game/pictures/sprite_scripts.h"

#include <array>

#include "game/registry/registry.h"
#include "runtime/machine/guest_memory.h"

namespace {

void put_word(ScriptBytes& bytes, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// The first letter ends in the top byte, so put_word stores the letters reversed: "ABCD" becomes
// 0x41424344, written as 44 43 42 41.
std::uint32_t word_of(const char* letters) {
  std::uint32_t value = 0;
  for (int i = 0; i < 4; ++i) value = (value << 8) | static_cast<std::uint8_t>(letters[i]);
  return value;
}

}  // namespace

std::uint32_t script_word(const char (&letters)[5]) { return word_of(letters); }

SpriteScriptBuilder& SpriteScriptBuilder::command(const char (&word)[5],
                                                  std::initializer_list<std::int32_t> operands,
                                                  std::int32_t length) {
  put_word(bytes_, word_of(word));
  // The length includes the two header words, so two operands give 16.
  const auto natural = static_cast<std::int32_t>(8 + 4 * operands.size());
  put_word(bytes_, static_cast<std::uint32_t>(length < 0 ? natural : length));
  for (const std::int32_t operand : operands) put_word(bytes_, static_cast<std::uint32_t>(operand));
  return *this;
}

SpriteScriptBuilder& SpriteScriptBuilder::command(const char (&word)[5],
                                                  std::initializer_list<std::int32_t> operands,
                                                  const ScriptBytes& tail) {
  // The tail counts too, unpadded: one operand and three raw bytes give 15.
  const auto length = static_cast<std::int32_t>(8 + 4 * operands.size() + tail.size());
  command(word, operands, length);
  bytes_.insert(bytes_.end(), tail.begin(), tail.end());
  return *this;
}

