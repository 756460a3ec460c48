// The movie stream control: it opens one movie over the file reader, the
// movie output and the movie sound, keeps the pictures in step with the
// game clock (or with the bytes the movie's voice has played), hands each
// due frame to the movie output, and closes everything again.
//
// Calling order for one movie: movie_mode_prepare, movie_open,
// movie_resume, then movie_step once per pass of the player's loop until it
// answers 1, then movie_close.
#pragma once

#include <cstdint>

#include "game/movies/movie_player.h"
#include "game/records/frame_periods.h"
#include "runtime/machine/guest_record.h"

namespace movie_stream {
// The functions that run while a movie plays lie in this code range; the
// module's globals and its initialised data (with the sound's sample
// record) are locked beside it.
inline constexpr std::uint32_t kLockedCode = 0x417468;
inline constexpr std::uint32_t kLockedCodeBytes = 1332;
inline constexpr std::uint32_t kGlobals = 0x58973C;
inline constexpr std::uint32_t kGlobalsBytes = 156;
inline constexpr std::uint32_t kInitialisedData = 0x502CF0;
inline constexpr std::uint32_t kInitialisedDataBytes = 120;

inline constexpr std::uint32_t kDecodeHeader = 0x589768;
inline constexpr std::uint32_t kPaletteRangeOut = 0x589750;
inline constexpr std::uint32_t kDefaultPalette = 0x502CBC;
inline constexpr std::uint32_t kDefaultChunkBuffers = 4;
inline constexpr std::uint32_t kMinimumChunkBuffers = 2;
// 15 frames per 291 game clock units: 15 frames a second.
inline constexpr std::uint32_t kFramesPerStep = frame_periods::kMovieFramesPerStep;
inline constexpr std::uint32_t kClockPerStep = frame_periods::kMovieClockPerStep;

// movie_open's results beside 0 and movie_output_open's own.
inline constexpr std::int32_t kUnreadable = -1;
inline constexpr std::int32_t kNotAMovie = -7;
}  // namespace movie_stream

// Number of the frame shown last; -1 after the open.
inline constexpr GuestField<std::int32_t> kMovieFrameIndex{0x502CEC};
inline constexpr GuestField<std::uint32_t> kMovieDoubled{0x589748};
inline constexpr GuestField<std::uint32_t> kMovieStartClock{0x589790};
// 1 from the open until the first frame is shown.
inline constexpr GuestField<std::uint16_t> kMovieSoundStartPending{0x589798};
inline constexpr GuestField<std::uint8_t> kMovieOpen{0x58979C};
// 1 when frames may carry palette data for an 8-bit palette screen.
inline constexpr GuestField<std::uint16_t> kMoviePaletteMode{0x5897A0};
inline constexpr GuestField<std::uint32_t> kMoviePlayerPointer{0x5897A4};

inline MoviePlayer open_movie_player() { return MoviePlayer(kMoviePlayerPointer.get()); }

// Game functions (arguments and results as the guest sees them).

// 0 = ready, 1 = no window routine for this screen.
std::uint32_t movie_mode_prepare(std::uint32_t mode);
// 0 = open, or quietly dropped when its colours do not fit the palette;
// -1 = the file could not be read (or no memory); -7 = not a movie file;
// else movie_output_open's failure.
std::int32_t movie_open(std::uint32_t name, std::uint32_t mode);
void movie_close();
void movie_resume();
// 0 = go on; 1 = the movie ended or nothing is open.
std::uint32_t movie_step();
void movie_pace();
// `skip`: 1 when more frames are due than this one.
void movie_present_frame(std::uint32_t skip);
void movie_advance_frame();
