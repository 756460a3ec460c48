/*
 * Opens a movie stream for playing and closes it again. `movie_mode_prepare` comes first: it puts
 * the pixel format into the shared decode header and the bank routine into the mode record, and
 * `movie_open` relies on both. `movie_open` then allocates the player, fills its chunk ring from
 * the file, completes the header, places the picture, opens the output, sets up sound and locks
 * memory. `kMovieOpen` is set only at the end of that, and `movie_close` acts only when it is set,
 * undoing the locks, the output and the player.
 */
#include <array>
#include <optional>

#include "game/binding/game_function.h"
#include "game/movies/movie_records.h"
#include "game/movies/movie_sound.h"
#include "game/movies/stream_control.h"
#include "game/records/game_clock.h"
#include "game/shell/memory.h"
#include "game/sound/sound_setup.h"

namespace {

using namespace movie_stream;

constexpr std::uint16_t kVgaMode = 2;

// Where a movie may stand on a screen of the row's height, and where it goes
// when it may not stand where the player put it.
struct MoviePlace {
  std::uint16_t screen_height;
  bool half;
  std::optional<std::pair<std::int16_t, std::int16_t>> largest;
  std::int16_t x, y;
};

constexpr std::array kMoviePlaces{
    MoviePlace{200, true, std::pair<std::int16_t, std::int16_t>{159, 99}, 80, 50},
    MoviePlace{200, false, std::nullopt, 0, 0},
    MoviePlace{400, true, std::pair<std::int16_t, std::int16_t>{479, 299}, 240, 150},
    MoviePlace{400, false, std::pair<std::int16_t, std::int16_t>{319, 199}, 160, 100},
    MoviePlace{480, true, std::pair<std::int16_t, std::int16_t>{479, 379}, 240, 180},
    MoviePlace{480, false, std::pair<std::int16_t, std::int16_t>{319, 279}, 160, 140},
    MoviePlace{600, true, std::pair<std::int16_t, std::int16_t>{639, 499}, 320, 250},
    MoviePlace{600, false, std::pair<std::int16_t, std::int16_t>{479, 399}, 240, 200},
};

void place_movie(MovieDecodeHeader header) {
  const bool half = header.flags().get() == MovieDecodeHeader::kHalfSize;
  for (const MoviePlace& place : kMoviePlaces) {
    if (place.screen_height != header.screen_height().get() || place.half != half) continue;
    const auto x = static_cast<std::int16_t>(kMovieFrameRecord.x().get());
    const auto y = static_cast<std::int16_t>(kMovieFrameRecord.y().get());
    // Both coordinates must be within the limit, or both are replaced. On a 480-line screen at
    // full size, (320, 10) exceeds 319 and becomes (160, 140), while (319, 279) stays. A screen
    // height without a row keeps the requested position.
    if (place.largest && x <= place.largest->first && y <= place.largest->second) return;
    kMovieFrameRecord.x().set(static_cast<std::uint16_t>(place.x));
    kMovieFrameRecord.y().set(static_cast<std::uint16_t>(place.y));
    return;
  }
}

// The player's own memory goes last, because the calls before it still take its address.
// `file_open` is false when the ring came out too small, before any file was opened.
void release_player(MoviePlayer player, bool file_open) {
  if (file_open) game_call<GameFn::movie_file_close>(player.address());
  game_call<GameFn::unlock_data_region>(player.address(), MoviePlayer::kBytes);
  game_call<GameFn::movie_ring_free>(player.address());
  game_call<GameFn::mem_release>(player.address());
}

bool sound_device_configured() { return rd32(kSoundDevice) != 0; }

// The decode header from the video header and the mode; false when a colour
// movie's palette ranges do not fit 256 colours.
bool describe_movie(MoviePlayer player, MovieVideoMode mode) {
  const MovieDecodeHeader header(kDecodeHeader);
  kMovieFrameRecord.skip_request().set(0);
  // A count in the mode record overrides the player's own; 0 leaves that one in force.
  if (mode.fixed_colours().get() != 0)
    player.fixed_count().set(static_cast<std::uint8_t>(mode.fixed_colours().get()));
  const std::uint8_t fixed = player.fixed_count().get();
  // With many fixed colours the two ranges share what is left of 255. For 32 fixed colours each
  // gets (255 - 32) / 2 = 111, so the first colour below comes to 255 - 32 - 222 = 1 and the
  // ranges fit.
  if (fixed > 31) player.range_size().set(static_cast<std::uint8_t>((255 - fixed) / 2));
  const std::uint8_t range = player.range_size().get();

  header.colour().set(player.colour().get());
  wr8(header.address() + 1, 0);
  header.width().set(player.width().get());
  header.height().set(player.height().get());
  header.flags().set(mode.decoder_flags().get());
  header.screen_width().set(mode.screen_width().get());
  header.screen_height().set(mode.screen_height().get());
  header.range_size().set(range);
  header.fixed_count().set(fixed);
  if (fixed != 0) {
    const std::uint32_t palette = mode.palette().get();
    // A mode without a palette of its own falls back to the default one. Without fixed colours the
    // header's palette field is left alone.
    header.palette().set(palette != 0 ? palette : kDefaultPalette);
  }
  header.pitch().set(mode.line_bytes().get());
  header.bank_routine().set(mode.bank_routine().get());
  kMovieFrameRecord.x().set(static_cast<std::uint16_t>(mode.x().get()));
  kMovieFrameRecord.y().set(static_cast<std::uint16_t>(mode.y().get()));

  if (player.colour().get() == 0)
    header.flags().set(header.flags().get() | MovieDecodeHeader::kGreyMovie);
  // The pixel format is not set in this function; it is the one that `movie_mode_prepare` left in
  // the header.
  const bool palette_screen = header.pixel_format().get() == 0;
  if ((header.flags().get() & MovieDecodeHeader::kGreyMovie) != 0) {
    kMoviePaletteMode.set(0);
    if (palette_screen) header.first_colour().set(191);
  } else if (palette_screen) {
    kMoviePaletteMode.set(1);
    // Kept signed so that too large a demand shows as negative. 10 fixed colours with ranges of
    // 120 give 255 - 10 - 240 = 5; no fixed colours with ranges of 128 give -1, and the movie is
    // refused.
    const auto first = static_cast<std::int16_t>(255 - fixed - 2 * range);
    if (first < 0) return false;
    header.first_colour().set(static_cast<std::uint8_t>(first));
  } else {
    kMoviePaletteMode.set(0);
  }
  return true;
}

}  // namespace

// Returns 1 when a mode that needs bank switching has no routine for its chipset, leaving the
// header and the mode as they were, and 0 otherwise. A routine already given in the mode is used
// as it is, and a VGA mode may go on with none.
std::uint32_t movie_mode_prepare(std::uint32_t address) {
  const MovieVideoMode mode(address);
  const MovieDecodeHeader header(kDecodeHeader);
  std::uint32_t routine = mode.bank_routine().get();
  if (routine == 0 && mode.mode_kind().get() != kVgaMode) {
    routine = game_call<GameFn::select_bank_routine>(std::uint32_t{mode.chipset_kind().get()});
    if (routine == 0) return 1;
  }
  switch (mode.bits_per_pixel().get()) {
    case 8: header.pixel_format().set(0); kMoviePaletteMode.set(1); break;
    case 15: header.pixel_format().set(1); kMoviePaletteMode.set(0); break;
    case 16: header.pixel_format().set(3); kMoviePaletteMode.set(0); break;
    case 24: header.pixel_format().set(5); kMoviePaletteMode.set(0); break;
    // Another depth keeps the pixel format and palette mode from before.
    default: break;
  }
  header.screen_width().set(mode.screen_width().get());
  header.screen_height().set(mode.screen_height().get());
  header.pitch().set(mode.line_bytes().get());
  header.bank_routine().set(routine);
  // Written back because `movie_open` copies the routine from the mode record into the header
  // again.
  mode.bank_routine().set(routine);
  return 0;
}

std::int32_t movie_open(std::uint32_t name, std::uint32_t mode_address) {
  const MovieVideoMode mode(mode_address);
  kMovieSoundState.set(movie_sound::kNone);
  kMovieOpen.set(0);
  kChunkReading.set(0);
  kMovieSoundBlockLimit.set(movie_sound::kInitialBlockLimit);
  kMovieSoundStartPending.set(1);
  // A buffer count outside the allowed range is replaced by the default, not moved to the nearest
  // limit.
  const std::uint32_t wanted = mode.chunk_buffers().get();
  const std::uint32_t buffers =
      wanted >= kMinimumChunkBuffers && wanted <= movie_file::kMaxSlots ? wanted
                                                                        : kDefaultChunkBuffers;

  const std::uint32_t address =
      game_call<GameFn::mem_alloc_2>(MoviePlayer::kBytes, kNoSourceFile, kNoSourceLine);
  kMoviePlayerPointer.set(address);
  if (address == 0) return kUnreadable;
  const MoviePlayer player(address);
  game_call<GameFn::movie_ring_alloc>(address, kMinimumChunkBuffers, buffers);
  game_call<GameFn::lock_data_region>(address, MoviePlayer::kBytes);
  // The ring may come out smaller than asked for. Fewer slots than the minimum end the opening
  // here, before the file is touched.
  if (player.slot_count().get() < kMinimumChunkBuffers) {
    release_player(player, false);
    return kUnreadable;
  }
  if (static_cast<std::int32_t>(game_call<GameFn::movie_file_open>(address, name)) == -1) {
    release_player(player, true);
    return kUnreadable;
  }
  // Steps the stream until the slot after the one being written is no longer free, so playing
  // starts with chunks already in the ring.
  while (player.current_write_slot().next_slot().state().get() == MovieChunkSlot::kFree)
    game_call<GameFn::movie_stream_step>(address);
  player.current_read_slot().state().set(MovieChunkSlot::kCurrent);
  if (player.magic().get() != movie_file::kMagic) {
    release_player(player, true);
    return kNotAMovie;
  }

  if (!describe_movie(player, mode)) {
    release_player(player, true);
    return 0;
  }
  if (mode.sound_wanted().get() != 0) kMovieSoundState.set(movie_sound::kWanted);
  // Needs the header's screen height and the requested position, both of which `describe_movie`
  // has just stored.
  place_movie(MovieDecodeHeader(kDecodeHeader));

  const auto output = static_cast<std::int32_t>(game_call<GameFn::movie_output_open>(kDecodeHeader));
  // Only the low 16 bits tell of a failure, but the caller gets the whole value.
  if ((output & 0xFFFF) != 0) {
    game_call<GameFn::unlock_movie_code>();
    release_player(player, true);
    return output;
  }
  // Sound is set up only if a device is configured, the movie carries sound and the mode asked for
  // it.
  if (sound_device_configured() && player.has_sound().get() != 0 &&
      kMovieSoundState.get() == movie_sound::kWanted) {
    game_call<GameFn::movie_sound_setup>();
    game_call<GameFn::movie_sound_stop>();
  }
  kMovieFrameIndex.set(-1);
  game_call<GameFn::lock_code_region>(kLockedCode, kLockedCodeBytes);
  game_call<GameFn::lock_data_region>(kGlobals, kGlobalsBytes);
  game_call<GameFn::lock_data_region>(kInitialisedData, kInitialisedDataBytes);
  // Set once everything is in place; after an earlier return `movie_close` therefore does nothing,
  // and each of those returns has released what it held.
  kMovieOpen.set(1);
  kMovieStartClock.set(game_clock());
  return 0;
}

void movie_close() {
  if (kMovieOpen.get() == 0) return;
  // Cleared before the teardown, so a repeated call returns at once.
  kMovieOpen.set(0);
  // The sample is stopped first, before the memory is unlocked and the sound buffer freed.
  if (kMovieSoundPieces.get() != 0)
    game_call<GameFn::rt_sos_stop_sample>(kMovieSoundDriver.get(), kMovieSoundVoice.get());
  // The three regions are unlocked in the reverse of the order in which `movie_open` locked them,
  // with the same addresses and sizes.
  game_call<GameFn::unlock_data_region>(kInitialisedData, kInitialisedDataBytes);
  game_call<GameFn::unlock_data_region>(kGlobals, kGlobalsBytes);
  game_call<GameFn::unlock_code_region>(kLockedCode, kLockedCodeBytes);
  game_call<GameFn::movie_output_close>();
  if (sound_device_configured()) game_call<GameFn::movie_sound_buffer_free>();
  release_player(open_movie_player(), true);
}
