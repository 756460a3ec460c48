#include "game/movies/play_movie.h"

#include <array>
#include <cstddef>

#include "game/binding/game_function.h"
#include "game/debug/mouse_input.h"
#include "game/records/movies_option.h"
#include "game/movies/movie_records.h"
#include "game/records/movie_video_mode.h"
#include "game/movies/stream_control.h"
#include "game/screen/frame_globals.h"
#include "game/shell/fatal_end.h"
#include "game/shell/memory.h"
#include "game/records/sound_entry.h"
#include "game/sound/sound_setup.h"
#include "runtime/machine/interrupts.h"

namespace {

constexpr std::uint32_t kMovieMasterVolume = 0x7FFF;
constexpr std::uint32_t kMovieEscKey = 27;
constexpr std::uint32_t kMoviePalette = 0x502ED8;
constexpr std::uint16_t kMovieFixedColours = 15;
constexpr std::uint16_t kMovieChunkBuffers = 8;
constexpr std::uint16_t kTableChipsetKind = 7;
constexpr std::uint16_t kModeRecordConstant = 2;
constexpr std::int32_t kDoubledTopLine = 40;
constexpr std::uint32_t kPaletteStaging = 0x10500;
constexpr std::uint32_t kHiColourStaging = 0x20A00;
constexpr std::uint32_t kMovieExitCode = 5;
constexpr std::uint32_t kPrepareFailedMessage = 0x4F108B;
constexpr std::uint32_t kOpenFailedMessage = 0x4F109C;

// Whether the open movie's chunk ring has no free slot to read into.
bool stream_ring_full() {
  return open_movie_player().current_write_slot().next_slot().state().get() !=
         MovieChunkSlot::kFree;
}

// A row of the player's mode table; `doubled_line` 0 for a row that is no
// double-size candidate.
struct MovieModeRow {
  std::uint16_t kind, width, height;
  std::int16_t x, y;
  std::uint16_t bits, doubled_line;
};

constexpr std::array<MovieModeRow, 6> kMovieModeRows{{
    {2, 320, 200, 0, 0, 8, 0},
    {4, 640, 480, 160, 140, 8, 320},
    {10, 320, 200, 0, 0, 15, 0},
    {12, 640, 480, 160, 140, 15, 640},
    {16, 320, 200, 0, 0, 16, 0},
    {18, 640, 480, 160, 140, 16, 640},
}};

const MovieVideoMode kMode = kMovieVideoModeRecord;

void write_mode_row(const MovieModeRow& row) {
  kMode.mode_kind().set(row.kind);
  kMode.screen_width().set(row.width);
  kMode.screen_height().set(row.height);
  kMode.x().set(row.x);
  kMode.y().set(row.y);
  kMode.bits_per_pixel().set(row.bits);
  if (row.doubled_line == 0 || kMovieDoubleSizeOption.get() == 0) return;
  kMode.x().set(0);
  kMode.y().set(0);
  kMovieDoubled.set(1);
  kMode.line_bytes().set(row.doubled_line);
}

std::uint32_t mode_case_address(std::uint32_t index) { return rd32(kMovieModeCases + 4 * index); }

// The row that the index's case names: entries 6 and 7 of the case table
// name the case of one of the first six rows. False when the case address
// was no row's and the player left through the jump dispatcher.
bool fill_mode_row(std::uint32_t index) {
  if (index >= kMovieModeCaseCount) return true;
  bool written = false;
  const auto row_case = [&written](std::size_t row) {
    return guest_case(mode_case_address(static_cast<std::uint32_t>(row)), [&written, row] {
      write_mode_row(kMovieModeRows[row]);
      written = true;
    });
  };
  guest_switch(mode_case_address(index), row_case(0), row_case(1), row_case(2), row_case(3),
               row_case(4), row_case(5));
  return written;
}

// The staging buffer of a doubled picture; `size` 0 when it is the game's
// frame rather than a block of its own.
struct MovieStaging {
  std::uint32_t buffer = 0, size = 0;
};

void release_staging(MovieStaging& staging) {
  if (staging.size == 0) return;
  game_call<GameFn::unlock_data_region>(staging.buffer, staging.size);
  game_call<GameFn::mem_free>(staging.buffer, kNoSourceFile, kNoSourceLine);
  staging = {};
}

// Readies the doubled output; false when it cannot be had.
bool set_up_doubled_output(std::uint32_t line, MovieStaging& staging) {
  const std::uint16_t bits = kMode.bits_per_pixel().get();
  kMode.bank_routine().set(guest_address_of(GameFn::reset_output_pointer));
  const std::uint32_t width = kMode.screen_width().get();
  const std::uint32_t natural_line = bits > 8 ? 2 * width : width;
  // A negative count tells the output that screen lines are longer than
  // the picture's rows.
  const std::int32_t signed_bits = line == natural_line ? bits : -std::int32_t{bits};
  const std::uint32_t size = bits <= 8 ? kPaletteStaging : kHiColourStaging;
  staging.buffer =
      game_call<GameFn::mem_alloc>(size, kNoAllocationKind, kNoSourceFile, kNoSourceLine);
  if (staging.buffer != 0) {
    staging.size = size;
    game_call<GameFn::lock_data_region>(staging.buffer, size);
  } else {
    staging.buffer = rd32(kScreenFrame);
    if (staging.buffer == 0) return false;
  }
  return game_call<GameFn::lock_movie_buffers>(signed_bits, kDoubledTopLine, rd32(kBankStepCopy),
                                               staging.buffer) != 0;
}

// The picture in the middle of the screen at the screen's own line length.
void centre_picture(std::uint32_t line, bool doubling_dropped, MovieStaging& staging) {
  if (doubling_dropped) {
    kMode.x().set(static_cast<std::int16_t>((kMode.screen_width().get() - 320) >> 1));
    kMode.y().set(static_cast<std::int16_t>((kMode.screen_height().get() - 200) >> 1));
  }
  kMode.bank_routine().set(0);
  kMode.line_bytes().set(static_cast<std::uint16_t>(line));
  release_staging(staging);
}

void complete_mode_record() {
  kMode.palette().set(kMoviePalette);
  kMode.chunk_buffers().set(kMovieChunkBuffers);
  kMode.fixed_colours().set(kMovieFixedColours);
  kMode.sound_word_a().set(rd16(kSoundHardwareValues + 8));
  kMode.sound_word_b().set(rd16(kSoundHardwareValues + 4));
  kMode.sound_word_c().set(rd16(kSoundHardwareValues));
  kMode.constant_two().set(kModeRecordConstant);
  kMode.sound_wanted().set(static_cast<std::int8_t>(rd8(kSoundEffectsOn)));
}

// The movie opened and stepped until it ends or Esc is pressed.
void run_movie(std::uint32_t file_name) {
  const auto prepared = game_call<GameFn::movie_mode_prepare>(kMode.address());
  if (prepared != 0) call_fatal_error(GameFn::N_movie_play, kMovieExitCode, kPrepareFailedMessage);
  const auto opened =
      static_cast<std::int32_t>(game_call<GameFn::movie_open>(file_name, kMode.address()));
  if (opened == movie_stream::kUnreadable) return;
  if (opened != 0) call_fatal_error(GameFn::N_movie_play, kMovieExitCode, kOpenFailedMessage);
  game_call<GameFn::movie_resume>();
  for (;;) {
    if (game_call<GameFn::key_poll_char>() == kMovieEscKey) return;
    if (game_call<GameFn::movie_step>() != 0) return;
    // Reading goes on a piece a step while the ring has room; once it is
    // full the loop only waits for the next frame's time.
    if (stream_ring_full()) rt_poll_while_waiting();
    else rt_poll_if_requested();
  }
}

}  // namespace

void play_one_movie(std::uint32_t file_name) {
  game_call<GameFn::movie_mark_seen>(file_name);
  game_call<GameFn::sound_set_master_volume>(kMovieMasterVolume);
  kMovieDoubled.set(0);
  if (kMoviesOption.get() == 0) return;
  if (game_call<GameFn::key_poll_char>() == kMovieEscKey) return;
  game_call<GameFn::music_set_active>(0u);
  const GuestFrame mouse(kMouseInputBytes);
  game_call<GameFn::mouse_input_read>(mouse.address());
  game_call<GameFn::hide_mouse_cursor>();

  const std::uint32_t index = kMovieVideoMode.get();
  if (!fill_mode_row(index)) return;
  kMode.decoder_flags().set(0);
  kMode.cleared_word().set(0);
  kMode.chipset_kind().set(kTableChipsetKind);
  std::uint32_t line = game_call<GameFn::set_video_mode>(index);
  if (line == 0) {
    write_mode_row(kMovieModeRows[0]);
    line = 320;
    kMode.line_bytes().set(320);
    kMovieDoubled.set(0);
  }
  const bool doubling_asked = kMovieDoubled.get() == 1;
  MovieStaging staging;
  if (!doubling_asked || !set_up_doubled_output(line, staging)) {
    kMovieDoubled.set(0);
    centre_picture(line, doubling_asked, staging);
  }
  complete_mode_record();

  game_call<GameFn::lock_movie_code>();
  run_movie(file_name);
  game_call<GameFn::movie_close>();
  game_call<GameFn::unlock_movie_code>();
  game_call<GameFn::restore_video_mode>();
  if (kMovieDoubled.get() == 1) {
    game_call<GameFn::unlock_movie_buffers>();
    release_staging(staging);
  }
  game_call<GameFn::mouse_set_x_range>(0u, rd16(kScreenPitch) - 1u);
  game_call<GameFn::mouse_set_y_range>(0u, rd16(kScreenHeight) - 1u);
  const MouseInput saved(mouse.address());
  saved.cursor_visible().set(1);
  game_call<GameFn::mouse_input_apply>(mouse.address());
  game_call<GameFn::mouse_input_read>(mouse.address());
  game_call<GameFn::music_set_active>(1u);
}
