#include <array>

#include "game/resources/code_tables.h"
#include "game/resources/inflate.h"
#include "game/resources/inflate_input.h"
#include "game/resources/inflate_state.h"
#include "game/resources/inflate_window.h"

namespace {

using BitMasks = std::array<std::uint32_t, kMaskCount>;

BitMasks read_bit_masks() {
  BitMasks masks{};
  for (std::uint32_t n = 0; n < kMaskCount; ++n) masks[n] = rd16(kBitMasks + 2 * n);
  return masks;
}

// One code of a table: the root entry that the next `width` bits index, then
// down the subtables, dropping each level's bits. False when the input ends
// inside the code, the code is invalid, or an entry takes no bits (no code
// pattern reaches it).
inline bool decode_code(InflateInput& input, const std::uint8_t* guest, std::uint32_t table,
                        std::uint32_t width, const BitMasks& masks, CodeTableEntry& entry) {
  input.need_for_lookup(width);
  entry = read_code_entry(guest + (table + kCodeEntryBytes * (input.bits() & masks[width])));
  for (;;) {
    if (entry.bits == 0 || entry.bits > input.count() || entry.operation == kInvalidOperation)
      return false;
    input.drop(entry.bits);
    if (entry.operation <= kLiteralOperation) return true;
    const std::uint32_t sub_width = entry.operation - kLiteralOperation;
    if (sub_width >= kMaskCount) return false;
    input.need_for_lookup(sub_width);
    entry = read_code_entry(guest +
                            (entry.value + kCodeEntryBytes * (input.bits() & masks[sub_width])));
  }
}

// A length or distance: the entry's base plus its extra bits.
inline bool add_extra_bits(InflateInput& input, const CodeTableEntry& entry,
                           const BitMasks& masks, std::uint32_t& value) {
  if (!input.need(entry.operation)) return false;
  value = (entry.value & 0xFFFF) + (input.bits() & masks[entry.operation]);
  input.drop(entry.operation);
  return true;
}

bool usable_width(std::int32_t width) {
  return width >= 0 && width < static_cast<std::int32_t>(kMaskCount);
}

}  // namespace

std::uint32_t decode_block_symbols(std::uint32_t literal_table, std::uint32_t distance_table,
                                   std::int32_t literal_width, std::int32_t distance_width) {
  if (literal_table == 0 || !usable_width(literal_width) || !usable_width(distance_width))
    return kInflateBadData;
  const BitMasks masks = read_bit_masks();
  const std::uint8_t* guest = guest_ptr(0);
  const auto literal_bits = static_cast<std::uint32_t>(literal_width);
  const auto distance_bits = static_cast<std::uint32_t>(distance_width);
  InflateInput input;
  InflateWindow window;
  for (;;) {
    CodeTableEntry entry;
    if (!decode_code(input, guest, literal_table, literal_bits, masks, entry))
      return kInflateBadData;
    if (entry.operation == kLiteralOperation) {
      window.put(static_cast<std::uint8_t>(entry.value), input);
      continue;
    }
    if (entry.operation == kEndOfBlockOperation) break;

    std::uint32_t length;
    std::uint32_t distance;
    // A block whose distance code has no codes at all holds only literals.
    if (distance_table == 0 || !add_extra_bits(input, entry, masks, length) ||
        !decode_code(input, guest, distance_table, distance_bits, masks, entry) ||
        !add_extra_bits(input, entry, masks, distance))
      return kInflateBadData;
    window.copy_match(distance, length, input);
  }
  window.store_position();
  input.store_bits();
  return kInflateOk;
}
