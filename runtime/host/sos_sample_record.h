// The guest records that the game's sound layer hands to the sound driver's
// functions: byte offsets of their fields.
#pragma once

#include <cstdint>

// A sample record: a far pointer to the sample bytes and how to play them.
inline constexpr std::uint32_t kSampleDataOffset = 0;    // u32
inline constexpr std::uint32_t kSampleDataSelector = 4;  // u16
inline constexpr std::uint32_t kSampleLength = 8;        // u32, bytes
inline constexpr std::uint32_t kSampleChannels = 16;     // u32, 3 = stereo
inline constexpr std::uint32_t kSampleVolume = 20;       // u32, or two 16-bit halves
inline constexpr std::uint32_t kSampleCallback = 28;     // u32 guest code address
inline constexpr std::uint32_t kSampleFlags = 40;        // u32
inline constexpr std::uint32_t kSamplePitch = 56;        // u32, 16.16 times 22050 Hz
inline constexpr std::uint32_t kSamplePan = 64;          // u16

inline constexpr std::uint32_t kStereoChannels = 3;

// Bits of the sample flags.
inline constexpr std::uint32_t kSampleLoopsWithoutCallback = 0x40;
inline constexpr std::uint32_t kSampleEightBit = 0x20;
inline constexpr std::uint32_t kSampleSixteenBitAnyway = 0x80;
inline constexpr std::uint32_t kSamplePanValid = 0x200;
inline constexpr std::uint32_t kSamplePitchValid = 0x400;
inline constexpr std::uint32_t kSampleLoops = 0x4000;

// The driver initialisation record: the driver fills in its timer routine.
inline constexpr std::uint32_t kInitBufferSize = 0;      // u32
inline constexpr std::uint32_t kInitSampleRate = 16;     // u32
inline constexpr std::uint32_t kInitTimerOffset = 28;    // u32
inline constexpr std::uint32_t kInitTimerSelector = 32;  // u16

// The capability record, filled whole by the driver.
inline constexpr std::uint32_t kCapabilitiesSize = 96;
inline constexpr std::uint32_t kCapabilitiesFieldsOffset = 32;  // after the name
