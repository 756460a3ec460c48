// The archive reader's state: guest globals of the game's data segment that
// the reader, the inflate and the stream reader share.
#pragma once

#include <cstdint>

// Byte: 1 while a member is being copied or inflated into its block.
inline constexpr std::uint32_t kExtractionInProgress = 0x5896C8;
// Guest pointer to the 32768-byte inflate window.
inline constexpr std::uint32_t kInflateWindow = 0x5896CC;
// Read pointer into the input buffer, and the bytes not yet read there (signed).
inline constexpr std::uint32_t kInputReadPointer = 0x5896D0;
inline constexpr std::uint32_t kInputUnread = 0x5896D4;
// Bytes each refill of the input buffer asks for.
inline constexpr std::uint32_t kInputRefillSize = 0x5896D8;
// Compressed bytes of the member being inflated that are not yet taken (signed).
inline constexpr std::uint32_t kCompressedLeft = 0x5896DC;
// DOS handle of the open archive; -1 while the archive is closed for a while.
inline constexpr std::uint32_t kArchiveHandle = 0x5896E0;
// Text buffer: the path of the open archive.
inline constexpr std::uint32_t kArchivePath = 0x5896E4;
// Guest pointer to the member's output block, and the bytes written there.
inline constexpr std::uint32_t kOutputBlock = 0x589724;
inline constexpr std::uint32_t kOutputCount = 0x589728;
// While the directory is read: file offset of the input buffer's first byte.
inline constexpr std::uint32_t kInputFileOffset = 0x58972C;
// Guest pointer to the 20480-byte input buffer.
inline constexpr std::uint32_t kInputBuffer = 0x589734;

inline constexpr std::uint32_t kInflateWindowSize = 0x8000;
inline constexpr std::uint32_t kInputBufferSize = 20480;

// Host-side companion of the output block: the member's uncompressed size,
// which its block holds. The loader sets it with the other values it hands
// over before an extraction; a flush never writes beyond it.
extern std::uint32_t g_output_block_size;
