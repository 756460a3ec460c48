#include "game/resources/code_tables.h"

#include <algorithm>
#include <array>

#include "game/binding/game_function.h"
#include "game/resources/inflate_state.h"
#include "runtime/machine/guest_memory.h"

namespace {

// Texts of the game's data that the allocation and the free are given.
constexpr std::uint32_t kTableKindText = 0x4F0F6B;
constexpr std::uint32_t kAllocSourceFile = 0x4F0F58;
constexpr std::uint32_t kAllocSourceLine = 503;
constexpr std::uint32_t kTablesFreeSourceFile = 0x4F0F70;
constexpr std::uint32_t kFreeSourceLine = 583;

// The link entry's value: the next table of the chain.
constexpr std::uint32_t kLinkValue = 4;

using LengthCounts = std::array<std::uint32_t, kMaxCodeLength + 1>;

// One table level while codes are placed: its width, its table and the code
// pattern (the bits of the levels above) that leads to it.
struct Level {
  std::uint32_t width;
  std::uint32_t table;
  std::uint32_t prefix;
};

void write_code_entry(std::uint32_t address, CodeTableEntry entry) {
  wr32(address, std::uint32_t{entry.operation} | std::uint32_t{entry.bits} << 8);
  wr32(address + kLinkValue, entry.value);
}

// The width of a new table level that starts `start` bits into the code and
// first receives a code of `length` bits, `remaining` of them left (this one
// included): as narrow as that code allows, widened while the codes of the
// next lengths are needed to fill it, never wider than `limit`, and ending at
// the end-of-block code's length where the level would reach past it.
std::uint32_t level_width(const LengthCounts& counts, std::uint32_t start, std::uint32_t length,
                          std::uint32_t remaining, std::uint32_t limit,
                          std::uint32_t end_of_block_length) {
  std::uint32_t width = length - start;
  if (width >= limit) {
    width = limit;
  } else if ((1u << width) > remaining) {
    std::uint32_t unfilled = (1u << width) - remaining;
    for (std::uint32_t next = length + 1; ++width < limit; ++next) {
      unfilled <<= 1;
      if (unfilled <= counts[next]) break;
      unfilled -= counts[next];
    }
  }
  if (start < end_of_block_length && start + width > end_of_block_length)
    width = end_of_block_length - start;
  return width;
}

// What the next code of the sorted list decodes to; codes past the list fill
// an incomplete set and are invalid.
CodeTableEntry symbol_entry(std::uint32_t sorted_index, std::uint32_t symbols,
                            std::uint32_t plain_count, std::uint32_t bases,
                            std::uint32_t extra_bits) {
  if (sorted_index >= symbols) return {kInvalidOperation, 0, 0};
  const std::uint32_t symbol = rd32(kSortedSymbols + 4 * sorted_index);
  if (symbol < plain_count) {
    const std::uint8_t operation =
        symbol == kEndOfBlockSymbol ? kEndOfBlockOperation : kLiteralOperation;
    return {operation, 0, symbol};
  }
  // The distance tables (a build without plain symbols) have rows for 30
  // symbols; the two more that a block may declare are invalid.
  const std::uint32_t row = symbol - plain_count;
  if (row >= (plain_count == 0 ? kDistanceRows : kLengthRows)) return {kInvalidOperation, 0, 0};
  return {static_cast<std::uint8_t>(rd16(extra_bits + 2 * row)), 0, rd16(bases + 2 * row)};
}

}  // namespace

std::uint32_t build_code_tables(std::uint32_t lengths, std::uint32_t n, std::uint32_t plain_count,
                                std::uint32_t bases, std::uint32_t extra_bits,
                                std::uint32_t table_out, std::uint32_t width_inout) {
  if (n > kMaxCodeSymbols) return kInflateBadCode;
  std::array<std::uint8_t, kMaxCodeSymbols> length_of{};
  LengthCounts counts{};
  for (std::uint32_t symbol = 0; symbol < n; ++symbol) {
    const std::uint32_t length = rd32(lengths + 4 * symbol);
    if (length > kMaxCodeLength) return kInflateBadCode;
    length_of[symbol] = static_cast<std::uint8_t>(length);
    ++counts[length];
  }
  if (counts[0] == n) {
    wr32(table_out, 0);
    wr32(width_inout, 0);
    return kInflateOk;
  }

  std::uint32_t shortest = 1;
  while (counts[shortest] == 0) ++shortest;
  std::uint32_t longest = kMaxCodeLength;
  while (counts[longest] == 0) --longest;
  const std::uint32_t root = static_cast<std::uint32_t>(std::clamp<std::int32_t>(
      rds32(width_inout), static_cast<std::int32_t>(shortest), static_cast<std::int32_t>(longest)));

  // Code patterns left over at each length; none may be over-used.
  std::int32_t unused = 1 << shortest;
  for (std::uint32_t length = shortest; length < longest; ++length) {
    unused -= static_cast<std::int32_t>(counts[length]);
    if (unused < 0) return kInflateBadCode;
    unused <<= 1;
  }
  unused -= static_cast<std::int32_t>(counts[longest]);
  if (unused < 0) return kInflateBadCode;

  // The symbols in code order: by length, then by symbol.
  LengthCounts next_slot{};
  for (std::uint32_t length = 2; length <= kMaxCodeLength; ++length)
    next_slot[length] = next_slot[length - 1] + counts[length - 1];
  for (std::uint32_t symbol = 0; symbol < n; ++symbol) {
    const std::uint32_t length = length_of[symbol];
    if (length != 0) wr32(kSortedSymbols + 4 * next_slot[length]++, symbol);
  }
  const std::uint32_t symbols = n - counts[0];
  // The patterns left over become invalid codes of the longest length.
  counts[longest] += static_cast<std::uint32_t>(unused);

  const std::uint32_t end_of_block_length =
      n > kEndOfBlockSymbol ? length_of[kEndOfBlockSymbol] : kMaxCodeLength;
  std::array<Level, kMaxCodeLength + 1> levels{};
  std::int32_t depth = -1;
  std::uint32_t start = 0;  // code bits taken by the levels above the current one
  std::uint32_t code = 0;   // the current code, first bit in bit 0
  std::uint32_t sorted_index = 0;
  std::uint32_t link = table_out;
  for (std::uint32_t length = shortest; length <= longest; ++length) {
    for (std::uint32_t remaining = counts[length]; remaining > 0; --remaining) {
      while (depth < 0 || length > start + levels[depth].width) {
        if (depth >= 0) start += levels[depth].width;
        ++depth;
        const std::uint32_t width = level_width(counts, start, length, remaining,
                                                std::min(longest - start, root),
                                                end_of_block_length);
        const std::uint32_t block =
            game_call<GameFn::mem_alloc>(((1u << width) + 1) * kCodeEntryBytes, kTableKindText,
                                         kAllocSourceFile, kAllocSourceLine);
        if (block == 0) {
          if (depth > 0) game_call<GameFn::free_code_tables>(levels[0].table);
          wr32(table_out, 0);
          return kInflateNoMemory;
        }
        const std::uint32_t table = block + kCodeEntryBytes;
        wr32(link, table);
        link = block + kLinkValue;
        wr32(link, 0);
        levels[depth] = {width, table, code};
        if (depth > 0) {
          const Level& parent = levels[depth - 1];
          const std::uint32_t index = (code & ((1u << start) - 1)) >> (start - parent.width);
          write_code_entry(parent.table + kCodeEntryBytes * index,
                           {static_cast<std::uint8_t>(kLiteralOperation + width),
                            static_cast<std::uint8_t>(parent.width), table});
        }
      }

      CodeTableEntry entry = symbol_entry(sorted_index++, symbols, plain_count, bases, extra_bits);
      entry.bits = static_cast<std::uint8_t>(length - start);
      const Level& level = levels[depth];
      for (std::uint32_t index = code >> start; index < (1u << level.width);
           index += 1u << entry.bits)
        write_code_entry(level.table + kCodeEntryBytes * index, entry);

      // The next code of this length, counted with its first bit lowest.
      std::uint32_t bit = 1u << (length - 1);
      while ((code & bit) != 0) {
        code ^= bit;
        bit >>= 1;
      }
      code ^= bit;
      // Back to the level whose part of the code space the next code is in.
      while ((code & ((1u << start) - 1)) != levels[depth].prefix) {
        --depth;
        start -= levels[depth].width;
      }
    }
  }

  wr32(width_inout, levels[0].width);
  return unused != 0 && longest != 1 ? kInflateBadData : kInflateOk;
}

std::uint32_t free_code_tables(std::uint32_t table) {
  while (table != 0) {
    const std::uint32_t block = table - kCodeEntryBytes;
    const std::uint32_t next = rd32(block + kLinkValue);
    game_call<GameFn::mem_free>(block, kTablesFreeSourceFile, kFreeSourceLine);
    table = next;
  }
  return 0;
}
