// The movie's sound: each frame's block of 8-bit samples goes into a ring of
// 45056 samples, and one voice of the sound driver plays the ring a piece of
// at most 2048 samples at a time. The driver calls the movie's sound
// callback when a piece ends, at a poll of the main thread; the callback
// queues the next piece. The bytes the voice has played pace the pictures.
//
// The callback and the main thread's copy share the free-sample count and
// the read position; neither makes a call between reading and writing them.
#pragma once

#include <cstdint>

#include "runtime/machine/guest_record.h"

namespace movie_sound {
inline constexpr std::uint32_t kRingSamples = 0xB000;
inline constexpr std::uint32_t kPieceSamples = 2048;
inline constexpr std::uint32_t kBytesPerFrame = 1470;
inline constexpr std::uint16_t kInitialBlockLimit = 16000;
// A block that raises the limit above kLimitCap is cut to kCutSamples.
inline constexpr std::uint16_t kLimitCap = 0xA800;
inline constexpr std::uint32_t kCutSamples = 0x9800;
// The sample record of the movie's voice.
inline constexpr std::uint32_t kSampleRecord = 0x502CF4;
inline constexpr std::uint32_t kCallback = 0x4177BC;

// Sound states.
inline constexpr std::uint16_t kWanted = 0;
inline constexpr std::uint16_t kReady = 1;
inline constexpr std::uint16_t kBlockWaits = 33;
inline constexpr std::uint16_t kNone = 99;
}  // namespace movie_sound

inline constexpr GuestField<std::uint32_t> kMovieRingBytes{0x589740};
inline constexpr GuestField<std::uint32_t> kMovieSound16Bit{0x589744};
inline constexpr GuestField<std::uint32_t> kMovieSoundBytesPerFrame{0x58974C};
inline constexpr GuestField<std::uint16_t> kMovieSoundState{0x589754};
// The current frame's sound block, 0 = none.
inline constexpr GuestField<std::uint32_t> kMovieSoundBlock{0x589788};
inline constexpr GuestField<std::uint16_t> kMovieSoundBlockLimit{0x589794};
inline constexpr GuestField<std::uint32_t> kMovieSoundRing{0x5897A8};
// Positions and the free count in samples.
inline constexpr GuestField<std::uint32_t> kMovieSoundReadPosition{0x5897AC};
inline constexpr GuestField<std::uint32_t> kMovieSoundWritePosition{0x5897B0};
inline constexpr GuestField<std::uint32_t> kMovieSoundFreeSamples{0x5897B4};
inline constexpr GuestField<std::uint32_t> kMovieSoundRecord{0x5897B8};
inline constexpr GuestField<std::uint32_t> kMovieSoundDriver{0x5897BC};
inline constexpr GuestField<std::uint32_t> kMovieSoundVoice{0x5897C0};
// Pieces handed to the driver; 0 = the voice has not started.
inline constexpr GuestField<std::uint32_t> kMovieSoundPieces{0x5897C4};

// Game functions (arguments and results as the guest sees them).

// Sets the sound state to ready, or to none when no ring could be had.
void movie_sound_setup();
std::uint32_t movie_sound_set_driver(std::uint32_t driver, std::uint32_t record);
// 0, or 1 without a sample record or without memory for the ring.
std::uint32_t movie_sound_buffer_alloc();
void movie_sound_start();
void movie_sound_stop();
void movie_sound_buffer_free();
void movie_sound_copy(std::uint32_t count, std::uint32_t samples);
void movie_sound_retry();
void movie_sound_callback();

// A frame's sound block (0 = none) handed over by the stream control: copied
// into the ring when there is room, else waiting while the voice plays.
void take_movie_sound_block(std::uint32_t block);
