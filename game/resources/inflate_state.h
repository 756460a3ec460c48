// The inflate's state: guest globals of the game's data segment, and the
// read-only tables of the game's data that the decoder reads.
#pragma once

#include <cstdint>

// Decoded bytes in the window that are not flushed yet (0 to 32767 between
// steps), and the input bits not yet used (next bit in bit 0) with their count.
inline constexpr std::uint32_t kWindowPosition = 0x58A5DC;
inline constexpr std::uint32_t kBitBuffer = 0x58A5E0;
inline constexpr std::uint32_t kBitCount = 0x58A5E4;
// The fixed code's tables (guest pointers; the literal/length one is 0 while
// they are not built) and their root widths (i32).
inline constexpr std::uint32_t kFixedLiteralTable = 0x58A5EC;
inline constexpr std::uint32_t kFixedDistanceTable = 0x58A5F0;
inline constexpr std::uint32_t kFixedLiteralWidth = 0x58A5F4;
inline constexpr std::uint32_t kFixedDistanceWidth = 0x58A5F8;
// u32 arrays: the table builder's symbols sorted by code length (288), the
// code lengths of the fixed code (288), and those of a dynamic block (320:
// literal/length lengths, then distance lengths).
inline constexpr std::uint32_t kSortedSymbols = 0x5897DC;
inline constexpr std::uint32_t kFixedCodeLengths = 0x589C5C;
inline constexpr std::uint32_t kDynamicCodeLengths = 0x58A0DC;

// The game's data: the order in which a dynamic block sends the code-length
// code's lengths (19 x u32); base values and extra bits (u16) of the length
// symbols 257 to 287 (31 rows) and of the distance symbols (30 rows); the
// masks 2^n - 1 for n = 0 to 16 (u16); the requested root widths (i32) of a
// dynamic block's literal/length and distance tables.
inline constexpr std::uint32_t kCodeLengthOrder = 0x502D6C;
inline constexpr std::uint32_t kLengthBases = 0x502DB8;
inline constexpr std::uint32_t kLengthExtraBits = 0x502DF6;
inline constexpr std::uint32_t kDistanceBases = 0x502E34;
inline constexpr std::uint32_t kDistanceExtraBits = 0x502E70;
inline constexpr std::uint32_t kBitMasks = 0x502EAC;
inline constexpr std::uint32_t kDynamicLiteralWidth = 0x502ED0;
inline constexpr std::uint32_t kDynamicDistanceWidth = 0x502ED4;

inline constexpr std::uint32_t kCodeLengthSymbols = 19;
inline constexpr std::uint32_t kLengthRows = 31;
inline constexpr std::uint32_t kDistanceRows = 30;
inline constexpr std::uint32_t kMaskCount = 17;

// Results of the decoding functions.
inline constexpr std::uint32_t kInflateOk = 0;
inline constexpr std::uint32_t kInflateBadData = 1;    // also: input ended, incomplete code
inline constexpr std::uint32_t kInflateBadCode = 2;    // block type 3, over-subscribed code
inline constexpr std::uint32_t kInflateNoMemory = 3;
