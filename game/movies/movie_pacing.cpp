/*
 * Keeps an open movie in time with its sound or, without a sound ring, with the game clock.
 * movie_step paces, lets the stream read on and paces again; movie_pace compares the frames due
 * with kMovieFrameIndex and asks for at most one frame. movie_present_frame then has
 * movie_advance_frame fill kMovieFrameRecord from the next frame record and passes it to the
 * output.
 */
#include "game/binding/game_function.h"
#include "game/movies/movie_records.h"
#include "game/movies/movie_sound.h"
#include "game/movies/stream_control.h"
#include "game/records/game_clock.h"
#include "game/sound/sound_setup.h"

namespace {

// Whether `offset` bytes on from the record still lie inside the chunk,
// with `tail` bytes behind them.
bool inside_chunk(std::uint32_t record, std::uint32_t offset, std::uint64_t tail) {
  // Summed in 64 bits, because the offset comes from the movie file: 0xFFFFFFF0 would wrap in 32
  // bits and seem to lie before the end.
  return std::uint64_t{record} + offset + tail <= g_movie_frame_chunk_end;
}

// The picture must start inside the chunk; a palette or a sound block must
// lie in it whole (a sound block with its count's samples).
bool frame_parts_fit(std::uint32_t record) {
  const MovieFrameHeader frame(record);
  if (!inside_chunk(record, frame.picture().get(), 1)) return false;
  const std::uint32_t palette = frame.palette().get();
  if (palette != 0 && !inside_chunk(record, palette, 1)) return false;
  // The first check covers the four bytes that hold the count, so they can be read for the second.
  // A count of 100 needs 104 bytes inside the chunk.
  const std::uint32_t sound = frame.sound().get();
  return sound == 0 ||
         (inside_chunk(record, sound, 4) &&
          inside_chunk(record, sound, 4 + (rd32(record + sound) & 0xFFFF)));
}

}  // namespace

void movie_resume() {
  if (kMovieOpen.get() != 0 && kMovieSoundStartPending.get() == 0)
    game_call<GameFn::movie_sound_start>();
}

std::uint32_t movie_step() {
  if (kMovieOpen.get() == 0) return 1;
  const MoviePlayer player = open_movie_player();
  game_call<GameFn::movie_pace>();
  game_call<GameFn::movie_stream_step>(player.address());
  // Paced a second time because a frame may have come due during the stream step.
  game_call<GameFn::movie_pace>();
  if (rd32(kSoundDevice) != 0 && kMovieSoundState.get() == movie_sound::kBlockWaits)
    game_call<GameFn::movie_sound_retry>();
  const auto index = static_cast<std::uint32_t>(kMovieFrameIndex.get());
  // The result 1 ends the movie: with 100 frames that is at index 99.
  if (player.frame_count().get() - index <= 1) return 1;
  return player.current_read_slot().state().get() == MovieChunkSlot::kEnd ? 1 : 0;
}

void movie_pace() {
  std::uint32_t shown_by_now = 0;
  if (kMovieSoundRing.get() != 0) {
    const std::uint32_t played = game_call<GameFn::rt_sos_get_sample_position>(
        kMovieSoundDriver.get(), kMovieSoundVoice.get());
    shown_by_now = played / kMovieSoundBytesPerFrame.get();
  } else {
    shown_by_now = (game_clock() - kMovieStartClock.get()) * movie_stream::kFramesPerStep / movie_stream::kClockPerStep;
  }
  // The signed difference is negative when the movie is ahead, and nothing is shown. With 5 frames
  // due by now, index 4 gives 1 and a normal frame, while index 3 gives 2 and a frame with the
  // skip request set.
  const auto due =
      static_cast<std::int32_t>(shown_by_now - static_cast<std::uint32_t>(kMovieFrameIndex.get()));
  if (due > 0) game_call<GameFn::movie_present_frame>(due != 1 ? 1u : 0u);
}

void movie_present_frame(std::uint32_t skip) {
  if (open_movie_player().current_read_slot().state().get() == MovieChunkSlot::kCurrent) {
    // Cleared first because movie_advance_frame sets it only for a record whose parts fit; 0
    // afterwards means there is no picture to output.
    kMovieFrameRecord.data().set(0);
    kMovieFrameRecord.skip_request().set(static_cast<std::uint16_t>(skip));
    game_call<GameFn::movie_advance_frame>();
  }
  if (kMovieFrameRecord.data().get() == 0) return;
  game_call<GameFn::movie_output_frame>(kMovieFrameRecord.address(), movie_stream::kPaletteRangeOut);
  if (kMovieDoubled.get() != 0 && skip == 0) game_call<GameFn::call_frame_output_routine>();
  // A pending sound start waits until a picture has gone out, and is then used up.
  if (kMovieSoundStartPending.get() == 1) {
    game_call<GameFn::movie_sound_start>();
    kMovieSoundStartPending.set(0);
  }
}

void movie_advance_frame() {
  const std::uint32_t record = game_call<GameFn::movie_next_frame_record>(
      kMoviePlayerPointer.get() + MoviePlayer::kReadSlotOffset);
  if (record == 0) return;
  // Counted before the parts are checked, so a rejected frame still moves the pacing on.
  kMovieFrameIndex.set(kMovieFrameIndex.get() + 1);
  g_movie_frame_chunk_end = open_movie_player().current_read_slot().chunk().end();
  if (!frame_parts_fit(record)) {
    take_movie_sound_block(0);
    return;
  }
  const MovieFrameHeader frame(record);
  kMovieFrameRecord.data().set(record + frame.picture().get());
  const std::uint32_t palette = frame.palette().get();
  kMovieFrameRecord.new_colours().set(
      palette != 0 && kMoviePaletteMode.get() == 1 ? record + palette : 0);
  const std::uint32_t sound = frame.sound().get();
  take_movie_sound_block(sound != 0 ? record + sound : 0);
}
