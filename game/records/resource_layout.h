// The game's one resource set and the records inside it, as they lie in
// guest memory.
#pragma once

#include <cstdint>

// ResourceSet: 4096 bucket heads, the entry array, count and capacity, the
// installation directory and the 30 stream slots.
inline constexpr std::uint32_t kResourceSet = 0x58AAFC;
inline constexpr std::uint32_t kResourceBuckets = 4096;
inline constexpr std::uint32_t kSetEntries = 16384;
inline constexpr std::uint32_t kSetCount = 16388;
inline constexpr std::uint32_t kSetCapacity = 16392;
inline constexpr std::uint32_t kSetDirectory = 16396;
inline constexpr std::uint32_t kSetDirectorySize = 144;
inline constexpr std::uint32_t kSetStreams = 16540;

// ResourceEntry: 32 bytes in the entry array.
inline constexpr std::uint32_t kEntrySize = 32;
inline constexpr std::uint32_t kEntryName = 0;  // 14 bytes, at most 13 characters
inline constexpr std::uint32_t kLongestEntryName = 13;
inline constexpr std::uint32_t kEntryMethod = 14;
inline constexpr std::uint32_t kEntryDataOffset = 16;  // negative: -location code of a loose file
inline constexpr std::uint32_t kEntrySizeField = 20;
inline constexpr std::uint32_t kEntryPackedSize = 24;
inline constexpr std::uint32_t kEntryNext = 28;

// ResourceStream: 24-byte slots from kSetStreams on.
inline constexpr std::uint32_t kStreamSlots = 30;
inline constexpr std::uint32_t kStreamSlotSize = 24;
inline constexpr std::uint32_t kStreamHandle = 0;  // -1: held in memory
inline constexpr std::uint32_t kStreamDataOffset = 4;
inline constexpr std::uint32_t kStreamPosition = 8;
inline constexpr std::uint32_t kStreamSize = 12;  // 0: free slot
inline constexpr std::uint32_t kStreamMemoryCopy = 16;
inline constexpr std::uint32_t kStreamName = 20;

// The settings' directory texts (144 bytes each): the installation
// directory (`Path`) and the CD directory (`CD`).
inline constexpr std::uint32_t kInstallDirectoryText = 0x589560;
inline constexpr std::uint32_t kCdDirectoryText = 0x5895F0;
