// The game's data that the picture library reads, poked with standard values:
// the closed stream's slot, the library's message texts and tags, the read
// mode and the extensions of its loaders, the load reports' texts and the
// factors of their version lines, the GIF
// signature, code masks and interlace tables, and the IFF identifiers and bit
// tables.
#pragma once

#include <cstdint>

// Texts of the library as the tests poke them.
inline constexpr std::uint32_t kMessageFormat = 0x4FD880;
inline constexpr std::uint32_t kAllocKind = 0x4FD896;
inline constexpr std::uint32_t kAllocSource = 0x4FD884;
inline constexpr std::uint32_t kFreeSource = 0x4FD89E;
inline constexpr std::uint32_t kBusyMessage = 0x4FD8B0;
inline constexpr std::uint32_t kBufferKind = 0x4FD8E6;
inline constexpr std::uint32_t kBufferSource = 0x4FD8D4;
inline constexpr std::uint32_t kNoBufferFormat = 0x4FD8F3;
inline constexpr std::uint32_t kNoBufferText = 0x4FD8EC;
inline constexpr std::uint32_t kNoBufferWhereFormat = 0x4FD909;
inline constexpr std::uint32_t kNoBufferSource = 0x4FD8F7;
inline constexpr std::uint32_t kNoBufferMessage = 0x4FD92D;
inline constexpr std::uint32_t kReleaseSource = 0x4FD934;
inline constexpr std::uint32_t kStubText = 0x4FD946;

// The read mode of the library's loaders.
inline constexpr std::uint32_t kReadModeText = 0x501D38;
// The three-letter texts that choose the GIF, IFF ILBM and PCX decoders.
inline constexpr std::uint32_t kGifExtension = 0x501D3C;
inline constexpr std::uint32_t kIlbmExtension = 0x501D40;
inline constexpr std::uint32_t kPcxExtension = 0x501D44;
// The load report's closing text, and the two lines of a picture cache
// entry that cannot be allocated.
inline constexpr std::uint32_t kReportClosingText = 0x501D84;
// The factors by which the reports multiply the version of a model file and
// of a texture table file (doubles).
inline constexpr std::uint32_t kModelVersionFactor = 0x501FD7;
inline constexpr std::uint32_t kTableVersionFactor = 0x5020FB;
inline constexpr double kVersionFactor = 0.01;
inline constexpr std::uint32_t kNoPictureEntryLine = 0x502230;
inline constexpr std::uint32_t kNoPictureEntryLine2 = 0x502264;
// The directory prefixes of texture pictures and of the model library's
// files (empty unless a test sets them).
inline constexpr std::uint32_t kPicturePrefix = 0x56CAD4;
inline constexpr std::uint32_t kModelPrefix = 0x56CB24;

void poke_picture_library_data();
