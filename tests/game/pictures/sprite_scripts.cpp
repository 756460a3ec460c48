#include "tests/game/pictures/sprite_scripts.h"

#include <array>

#include "game/binding/registry.h"
#include "runtime/machine/guest_memory.h"

namespace {

void put_word(ScriptBytes& bytes, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

struct TableEntry {
  const char* word;
  GameFn handler;
};

// Ascending by value; "DAGA", "EXAT", "MARK", "MASK" and "PAUS" stand for
// the five words whose letters only the image holds.
constexpr std::array<TableEntry, 26> kTestOpcodeTable = {{
    {"BSON", GameFn::sprite_script_bson}, {"COMP", GameFn::sprite_script_comp},
    {"DAGA", GameFn::sprite_script_sample}, {"EXAT", GameFn::sprite_script_end},
    {"JUMP", GameFn::sprite_script_jump}, {"LIST", GameFn::sprite_script_list},
    {"MARK", GameFn::sprite_script_mark}, {"MASK", GameFn::sprite_script_mask},
    {"MOVE", GameFn::sprite_script_move}, {"MPOS", GameFn::sprite_script_mpos},
    {"OBJS", GameFn::sprite_script_objs}, {"PAUS", GameFn::sprite_script_end},
    {"PLAY", GameFn::sprite_script_play}, {"POSN", GameFn::sprite_script_posn},
    {"RAND", GameFn::sprite_script_rand}, {"RGBP", GameFn::sprite_script_rgbp},
    {"RPOS", GameFn::sprite_script_rpos}, {"SCOM", GameFn::sprite_script_scom},
    {"SETF", GameFn::sprite_script_setf}, {"SETI", GameFn::sprite_script_seti},
    {"SILE", GameFn::sprite_script_sile}, {"SNDF", GameFn::sprite_script_sndf},
    {"SNDW", GameFn::sprite_script_sndw}, {"STAT", GameFn::sprite_script_stat},
    {"TIME", GameFn::sprite_script_time}, {"UNSE", GameFn::sprite_script_unse},
}};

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
  const auto natural = static_cast<std::int32_t>(8 + 4 * operands.size());
  put_word(bytes_, static_cast<std::uint32_t>(length < 0 ? natural : length));
  for (const std::int32_t operand : operands) put_word(bytes_, static_cast<std::uint32_t>(operand));
  return *this;
}

SpriteScriptBuilder& SpriteScriptBuilder::command(const char (&word)[5],
                                                  std::initializer_list<std::int32_t> operands,
                                                  const ScriptBytes& tail) {
  const auto length = static_cast<std::int32_t>(8 + 4 * operands.size() + tail.size());
  command(word, operands, length);
  bytes_.insert(bytes_.end(), tail.begin(), tail.end());
  return *this;
}

void poke_sprite_script_opcode_table() {
  constexpr std::uint32_t kWords = 0x4260AC;
  constexpr std::uint32_t kHandlers = 0x426114;
  for (std::uint32_t i = 0; i < kTestOpcodeTable.size(); ++i) {
    wr32(kWords + 4 * i, word_of(kTestOpcodeTable[i].word));
    wr32(kHandlers + 4 * i, guest_address_of(kTestOpcodeTable[i].handler));
  }
  wr32(kHandlers + 4 * 26, guest_address_of(GameFn::sprite_script_skip));
}
