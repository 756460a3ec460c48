// The inflate's decoding tables: canonical Huffman codes as multi-level
// lookup tables in guest memory.
//
// A table is a root of 2^w entries, indexed by the next w input bits, plus
// subtables for longer codes, each indexed by the bits that follow. Every
// table, root or sub, is one block of the game's allocation holding a link
// entry and then its entries; pointers to a table point past the link, whose
// value holds the next table of the same build (0 for the last), so all the
// tables of one build form a chain from the root.
#pragma once

#include <cstdint>
#include <cstring>

// `CodeTableEntry`, 8 bytes: operation (byte 0), bits (byte 1), value
// (bytes 4 to 7: a literal or base value, or the guest pointer of a subtable).
inline constexpr std::uint32_t kCodeEntryBytes = 8;
// Operations: below 15 a length or distance base with that many extra bits;
// above 16 a subtable of (operation - 16) index bits.
inline constexpr std::uint8_t kEndOfBlockOperation = 15;
inline constexpr std::uint8_t kLiteralOperation = 16;
inline constexpr std::uint8_t kInvalidOperation = 99;
// The end-of-block symbol, and the most symbols and code length a build takes.
inline constexpr std::uint32_t kEndOfBlockSymbol = 256;
inline constexpr std::uint32_t kMaxCodeSymbols = 288;
inline constexpr std::uint32_t kMaxCodeLength = 16;

struct CodeTableEntry {
  std::uint8_t operation;
  std::uint8_t bits;
  std::uint32_t value;
};

// The entry at host address `entry` (a pointer into guest memory).
inline CodeTableEntry read_code_entry(const std::uint8_t* entry) {
  std::uint64_t raw;
  std::memcpy(&raw, entry, sizeof raw);
  return {static_cast<std::uint8_t>(raw), static_cast<std::uint8_t>(raw >> 8),
          static_cast<std::uint32_t>(raw >> 32)};
}

// Builds the tables of the code whose n lengths (u32 each) are at `lengths`.
// Symbols below `plain_count` decode to themselves (256 to the end of a
// block when n is above 256); the others take their value and operation from
// the u16 tables `bases` and `extra_bits` at (symbol - plain_count). Stores
// the root pointer at `table_out` and the actual root width at `width_inout`,
// which holds the requested one. Result: 0, 1 for an incomplete code (longer
// than one bit), 2 for an over-subscribed code, 3 when an allocation fails.
std::uint32_t build_code_tables(std::uint32_t lengths, std::uint32_t n, std::uint32_t plain_count,
                                std::uint32_t bases, std::uint32_t extra_bits,
                                std::uint32_t table_out, std::uint32_t width_inout);

// Frees every table of the chain that starts at `table`; 0.
std::uint32_t free_code_tables(std::uint32_t table);
