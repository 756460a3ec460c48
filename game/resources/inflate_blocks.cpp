/*
 * Decodes the bodies of the three deflate block types. A stored block is copied byte by byte into
 * the window; the two coded kinds obtain a literal/length and a distance table and hand both to
 * decode_block_symbols. The steps pass the input on through guest globals, so a step that succeeds
 * stores its bits before the next one loads them. The fixed tables stay cached in globals until
 * they are released, while dynamic tables serve a single block.
 */
#include "game/binding/game_function.h"
#include "game/resources/code_tables.h"
#include "game/resources/inflate.h"
#include "game/resources/inflate_input.h"
#include "game/resources/inflate_state.h"
#include "game/resources/inflate_window.h"

namespace {

constexpr std::uint32_t kFixedLiteralSymbols = 288;
constexpr std::uint32_t kFixedDistanceSymbols = 30;
constexpr std::uint32_t kFixedDistanceLength = 5;
constexpr std::int32_t kFixedLiteralRootWidth = 7;
constexpr std::int32_t kFixedDistanceRootWidth = 5;
constexpr std::int32_t kCodeLengthRootWidth = 7;
constexpr std::uint32_t kLiteralCodeBase = 257;
constexpr std::uint32_t kDistanceCodeBase = 1;
constexpr std::uint32_t kCodeLengthCodeBase = 4;

// The fixed literal/length code's length of a symbol.
std::uint32_t fixed_literal_length(std::uint32_t symbol) {
  // These lengths fill the code space exactly: 152 codes of 8 bits, 112 of 9 and 24 of 7 give
  // 152/256 + 112/512 + 24/128 = 1. The code is thus complete, and its build has to return 0.
  if (symbol < 144) return 8;
  if (symbol < 256) return 9;
  if (symbol < 280) return 7;
  return 8;
}

// Builds both tables or leaves kFixedLiteralTable at 0, which decode_fixed_block takes as not
// built, so a failed build is tried again at the next fixed block.
std::uint32_t build_fixed_tables() {
  for (std::uint32_t symbol = 0; symbol < kFixedLiteralSymbols; ++symbol)
    wr32(kFixedCodeLengths + 4 * symbol, fixed_literal_length(symbol));
  // The builder replaces the requested width with the one it used, so the request is written anew
  // before a build.
  wr32(kFixedLiteralWidth, static_cast<std::uint32_t>(kFixedLiteralRootWidth));
  std::uint32_t result = game_call<GameFn::build_code_tables>(
      kFixedCodeLengths, kFixedLiteralSymbols, kLiteralCodeBase, kLengthBases, kLengthExtraBits,
      kFixedLiteralTable, kFixedLiteralWidth);
  if (result != kInflateOk) {
    wr32(kFixedLiteralTable, 0);
    return result;
  }
  // The literal/length table no longer needs its lengths once it is built, so the same array now
  // takes the distance lengths.
  for (std::uint32_t symbol = 0; symbol < kFixedDistanceSymbols; ++symbol)
    wr32(kFixedCodeLengths + 4 * symbol, kFixedDistanceLength);
  wr32(kFixedDistanceWidth, static_cast<std::uint32_t>(kFixedDistanceRootWidth));
  // The fixed distance code leaves two 5-bit codes unused: incomplete, and fine.
  result = game_call<GameFn::build_code_tables>(kFixedCodeLengths, kFixedDistanceSymbols, 0u,
                                                kDistanceBases, kDistanceExtraBits,
                                                kFixedDistanceTable, kFixedDistanceWidth);
  // Results 2 and 3 are failures here. The finished literal/length table is given up as well,
  // because its pointer alone marks the pair as ready.
  if (result > kInflateBadData) {
    game_call<GameFn::free_code_tables>(rd32(kFixedLiteralTable));
    wr32(kFixedLiteralTable, 0);
    return result;
  }
  return kInflateOk;
}

// A dynamic block's header: its code counts, and the code-length code's
// lengths in the dynamic length array.
struct DynamicHeader {
  std::uint32_t literal_count;
  std::uint32_t distance_count;
};

bool read_dynamic_header(DynamicHeader& header) {
  InflateInput input;
  if (!input.need(5)) return false;
  // The counts reach at most 257 + 31 = 288 and 1 + 31 = 32, together the 320 entries of the
  // dynamic length array.
  header.literal_count = kLiteralCodeBase + (input.bits() & 0x1F);
  input.drop(5);
  if (!input.need(5)) return false;
  header.distance_count = kDistanceCodeBase + (input.bits() & 0x1F);
  input.drop(5);
  if (!input.need(4)) return false;
  const std::uint32_t sent = kCodeLengthCodeBase + (input.bits() & 0xF);
  input.drop(4);
  // All 19 lengths are written, those not sent as 0, because the array may still hold an earlier
  // block's values. A field of 14 means 18 lengths are sent, and the last symbol in the order gets
  // 0.
  for (std::uint32_t i = 0; i < kCodeLengthSymbols; ++i) {
    std::uint32_t length = 0;
    if (i < sent) {
      if (!input.need(3)) return false;
      length = input.bits() & 7;
      input.drop(3);
    }
    wr32(kDynamicCodeLengths + 4 * rd32(kCodeLengthOrder + 4 * i), length);
  }
  input.store_bits();
  return true;
}

// Reads the `count` literal/length and distance code lengths with the
// code-length code's table into the dynamic length array: a symbol below 16
// is a length; 16 repeats the previous length 3 to 6 times, 17 and 18 store
// 3 to 10 and 11 to 138 zeros. False for bad data or when the input ends.
bool read_code_lengths(std::uint32_t table, std::uint32_t width, std::uint32_t count) {
  InflateInput input;
  const std::uint32_t mask = rd16(kBitMasks + 2 * width);
  std::uint32_t stored = 0;
  std::uint32_t previous = 0;
  // Both sets of lengths form one sequence, so a repeat may run from the literal/length part into
  // the distance part.
  while (stored < count) {
    input.need_for_lookup(width);
    const CodeTableEntry entry =
        read_code_entry(guest_ptr(table + kCodeEntryBytes * (input.bits() & mask)));
    // An entry of more bits than are present means the input ended inside the code. The entry must
    // also be a literal: this code's lengths are 3-bit numbers, at most 7, the requested root
    // width, so no subtable is followed here.
    if (entry.bits == 0 || entry.bits > input.count() || entry.operation != kLiteralOperation)
      return false;
    input.drop(entry.bits);
    const std::uint32_t symbol = entry.value & 0xFFFF;
    if (symbol < 16) {
      wr32(kDynamicCodeLengths + 4 * stored++, symbol);
      previous = symbol;
      continue;
    }
    // The defaults serve symbol 18: extra bits of value 5 give 11 + 5 = 16 zeros.
    std::uint32_t repeat_bits = 7;
    std::uint32_t repeat_base = 11;
    std::uint32_t value = 0;
    if (symbol == 16) {
      repeat_bits = 2;
      repeat_base = 3;
      value = previous;
    } else if (symbol == 17) {
      repeat_bits = 3;
      repeat_base = 3;
    }
    if (!input.need(repeat_bits)) return false;
    const std::uint32_t repeat = repeat_base + (input.bits() & ((1u << repeat_bits) - 1));
    input.drop(repeat_bits);
    // Checked before anything is written, which keeps the run inside the array: with 255 of 260
    // lengths stored, a run of 6 would reach 261 and is refused.
    if (stored + repeat > count) return false;
    for (std::uint32_t i = 0; i < repeat; ++i) wr32(kDynamicCodeLengths + 4 * stored++, value);
    // A run of zeros counts as the previous length too, so a 16 that follows a 17 or 18 repeats 0.
    previous = value;
  }
  input.store_bits();
  return true;
}

// The tables and root widths of a dynamic block, guest-stack locals whose
// addresses the table builder fills.
class DynamicTables {
 public:
  // Four 4-byte slots; the getters read guest memory at each call and so see what the last build
  // stored.
  DynamicTables() : frame_(16) {}
  std::uint32_t literal_table_address() const { return frame_.address(); }
  std::uint32_t distance_table_address() const { return frame_.address() + 4; }
  std::uint32_t literal_width_address() const { return frame_.address() + 8; }
  std::uint32_t distance_width_address() const { return frame_.address() + 12; }
  std::uint32_t literal_table() const { return rd32(literal_table_address()); }
  std::uint32_t distance_table() const { return rd32(distance_table_address()); }
  std::int32_t literal_width() const { return rds32(literal_width_address()); }
  std::int32_t distance_width() const { return rds32(distance_width_address()); }

 private:
  GuestFrame frame_;
};

}  // namespace

std::uint32_t copy_stored_block() {
  InflateInput input;
  InflateWindow window;
  // Stored data starts on a byte boundary. Input arrives in whole bytes, so the remainder is what
  // is left of the current byte: of 13 bits, 5 are dropped and one full byte stays.
  input.drop(input.count() % 8);
  if (!input.need(16)) return kInflateBadData;
  std::uint32_t length = input.bits() & 0xFFFF;
  input.drop(16);
  if (!input.need(16)) return kInflateBadData;
  // The length is sent again with its bits inverted: 0x0005 must be followed by 0xFFFA.
  if (length != (~input.bits() & 0xFFFF)) return kInflateBadData;
  input.drop(16);
  for (; length > 0; --length) {
    if (!input.need(8)) return kInflateBadData;
    window.put(static_cast<std::uint8_t>(input.bits()), input);
    input.drop(8);
  }
  window.store_position();
  input.store_bits();
  return kInflateOk;
}

std::uint32_t decode_fixed_block() {
  if (rd32(kFixedLiteralTable) == 0) {
    const std::uint32_t result = build_fixed_tables();
    if (result != kInflateOk) return result;
  }
  const std::uint32_t result = game_call<GameFn::decode_block_symbols>(
      rd32(kFixedLiteralTable), rd32(kFixedDistanceTable), rd32(kFixedLiteralWidth),
      rd32(kFixedDistanceWidth));
  return result != kInflateOk ? kInflateBadData : kInflateOk;
}

// Builds three codes in turn from the same length array: the code-length code, then
// literal/length, then distance. The lengths read with the first table overwrite that code's own
// lengths, which is possible only because its table is already built.
std::uint32_t decode_dynamic_block() {
  DynamicHeader header{};
  if (!read_dynamic_header(header)) return kInflateBadData;

  DynamicTables tables;
  wr32(tables.literal_width_address(), static_cast<std::uint32_t>(kCodeLengthRootWidth));
  // With the plain count equal to the symbol count, all 19 symbols decode to themselves, so no
  // base or extra-bits table is passed.
  std::uint32_t result = game_call<GameFn::build_code_tables>(
      kDynamicCodeLengths, kCodeLengthSymbols, kCodeLengthSymbols, 0u, 0u,
      tables.literal_table_address(), tables.literal_width_address());
  if (result != kInflateOk) {
    // An incomplete code still leaves tables behind, which are freed before the block is refused.
    if (result == kInflateBadData) game_call<GameFn::free_code_tables>(tables.literal_table());
    return result;
  }
  // A code-length code without codes builds no table to read the lengths with.
  if (tables.literal_table() == 0) return kInflateBadData;
  const bool lengths_read =
      read_code_lengths(tables.literal_table(), static_cast<std::uint32_t>(tables.literal_width()),
                        header.literal_count + header.distance_count);
  // Freed before the outcome is tested, so a failed read does not leak the table, and before the
  // next build reuses the slot.
  game_call<GameFn::free_code_tables>(tables.literal_table());
  if (!lengths_read) return kInflateBadData;

  wr32(tables.literal_width_address(), rd32(kDynamicLiteralWidth));
  result = game_call<GameFn::build_code_tables>(
      kDynamicCodeLengths, header.literal_count, kLiteralCodeBase, kLengthBases,
      kLengthExtraBits, tables.literal_table_address(), tables.literal_width_address());
  if (result != kInflateOk) {
    if (result == kInflateBadData) game_call<GameFn::free_code_tables>(tables.literal_table());
    return result;
  }
  // Without literal/length codes the block cannot even end.
  if (tables.literal_table() == 0) return kInflateBadData;

  wr32(tables.distance_width_address(), rd32(kDynamicDistanceWidth));
  // The distance lengths directly follow the literal/length ones: after 286 of those they start
  // 1144 bytes in. A plain count of 0 makes every symbol take a base and extra bits.
  result = game_call<GameFn::build_code_tables>(
      kDynamicCodeLengths + 4 * header.literal_count, header.distance_count, 0u, kDistanceBases,
      kDistanceExtraBits, tables.distance_table_address(), tables.distance_width_address());
  // An incomplete distance code is accepted: a block that uses one distance
  // code has one.
  if (result > kInflateBadData) {
    game_call<GameFn::free_code_tables>(tables.literal_table());
    return result;
  }

  result = game_call<GameFn::decode_block_symbols>(tables.literal_table(), tables.distance_table(),
                                                   tables.literal_width(),
                                                   tables.distance_width());
  game_call<GameFn::free_code_tables>(tables.literal_table());
  game_call<GameFn::free_code_tables>(tables.distance_table());
  return result != kInflateOk ? kInflateBadData : kInflateOk;
}

std::uint32_t release_fixed_tables() {
  // The literal/length pointer stands for the pair; clearing it makes the next fixed block build
  // both tables again.
  if (rd32(kFixedLiteralTable) != 0) {
    game_call<GameFn::free_code_tables>(rd32(kFixedDistanceTable));
    game_call<GameFn::free_code_tables>(rd32(kFixedLiteralTable));
    wr32(kFixedLiteralTable, 0);
    wr32(kFixedDistanceTable, 0);
  }
  return 0;
}
