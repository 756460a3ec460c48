// The fractal block frame decoder: rebuilds the luma and chroma planes of one
// movie frame from the frame's code stream, and keeps the block state map
// that tells the screen output which blocks changed.
#pragma once

#include <cstdint>

// The motion vector table: up to 256 signed 16-bit plane offsets, copied from
// the frames that bring vectors.
inline constexpr std::uint32_t kMotionVectorTable = 0x584F40;
inline constexpr std::uint32_t kMotionVectorCapacity = 256;

// The tables of handler addresses (game data): by bits 0 to 2 of a code, by
// bits 3 to 6 of a code that the first table extends, and by bits 0 to 2 of
// an override code.
inline constexpr std::uint32_t kDecoderKindTable = 0x5868B0;
inline constexpr std::uint32_t kDecoderExtendedKindTable = 0x5868D0;
inline constexpr std::uint32_t kDecoderOverrideKindTable = 0x586910;
inline constexpr std::uint32_t kDecoderKinds = 8;
inline constexpr std::uint32_t kDecoderExtendedKinds = 16;

// The decoder's working globals.
namespace frame_decoder_globals {
inline constexpr std::uint32_t kCopyValue = 0x57139C;           // byte
inline constexpr std::uint32_t kLumaMapPitch = 0x57139D;        // byte, 80
inline constexpr std::uint32_t kChromaBlockRows = 0x57139E;     // byte, 25
inline constexpr std::uint32_t kChromaBlockColumns = 0x57139F;  // byte, 40
inline constexpr std::uint32_t kOverrideFlag = 0x5713A0;        // byte
inline constexpr std::uint32_t kPlaneCount = 0x5713A4;          // u16
inline constexpr std::uint32_t kPlanesFinished = 0x5713A6;      // u16
inline constexpr std::uint32_t kFirstChromaBlock = 0x5713A8;    // u16, 4000
inline constexpr std::uint32_t kChromaOutputSelector = 0x5713AA;
inline constexpr std::uint32_t kChromaReferenceSelector = 0x5713AC;
inline constexpr std::uint32_t kPlaneEnd = 0x5713B0;       // u32, 4 x block number
inline constexpr std::uint32_t kOverridePlace = 0x5713B4;  // u32, 4 x place
inline constexpr std::uint32_t kLumaOutputEntry = 0x5713B8;
inline constexpr std::uint32_t kChromaOutputEntry = 0x5713BC;
}  // namespace frame_decoder_globals

// The handlers' guest addresses, as the kind tables hold them.
namespace decoder_handler {
inline constexpr std::uint32_t kRange4MirrorX = 0x4E5812;
inline constexpr std::uint32_t kRange4MirrorY = 0x4E590F;
inline constexpr std::uint32_t kRange4Turn = 0x4E5A0C;
inline constexpr std::uint32_t kRange4Identity = 0x4E5B09;
inline constexpr std::uint32_t kSkip = 0x4E5C06;
inline constexpr std::uint32_t kMotion = 0x4E5CA2;
inline constexpr std::uint32_t kRaw = 0x4E5D88;
inline constexpr std::uint32_t kExtended = 0x4E5DDD;
// The eight isometries of an 8 x 8 range block, in table order.
inline constexpr std::uint32_t kRange8[8] = {0x4E5DEA, 0x4E6179, 0x4E6508, 0x4E6897,
                                             0x4E6C26, 0x4E6FB5, 0x4E7344, 0x4E76D3};
inline constexpr std::uint32_t kLongSkip = 0x4E7F52;
inline constexpr std::uint32_t kPatch = 0x4E80A0;
// Override handlers: the four 4 x 4 range isometries, the plain copy, the
// motion copy and the raw block.
inline constexpr std::uint32_t kOverrideRange4[4] = {0x4E7A93, 0x4E7B84, 0x4E7C75, 0x4E7D66};
inline constexpr std::uint32_t kOverrideCopy = 0x4E7E57;
inline constexpr std::uint32_t kOverrideMotion = 0x4E7EAB;
inline constexpr std::uint32_t kOverrideRaw = 0x4E7EF9;
}  // namespace decoder_handler

std::uint32_t movie_decode_frame();
std::uint32_t movie_decode_long_skip();
std::uint32_t movie_decode_patch();
