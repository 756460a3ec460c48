/*
 * Feeds a movie's sample blocks into a ring buffer and keeps one driver voice playing from it.
 * Setup fixes the sample width, stores the driver and record and allocates the ring; start plays
 * the first piece. New blocks then go in at the write position, and the callback moves the read
 * position on as pieces end. The free count links both sides: the ring size less the free count is
 * what is still to be played, the current piece included.
 */
#include "game/movies/movie_sound.h"

#include <algorithm>

#include "game/binding/game_function.h"
#include "game/movies/movie_records.h"
#include "game/shell/memory.h"
#include "game/shell/small_routines.h"
#include "game/sound/sound_setup.h"
#include "game/sound/voice_slots.h"

namespace {

using movie_sound::kPieceSamples;
using movie_sound::kRingSamples;

SosSampleRecord movie_record() { return SosSampleRecord(kMovieSoundRecord.get()); }
bool sixteen_bit() { return kMovieSound16Bit.get() != 0; }
std::uint32_t ring_bytes_for(std::uint32_t samples) { return sixteen_bit() ? 2 * samples : samples; }

// The block's samples, at most what its chunk holds behind it.
bool sound_block_in_chunk(std::uint32_t block) {
  // Summed in 64 bits so that a high block address cannot wrap round and pass; the 4 is the count
  // word before the samples.
  return std::uint64_t{block} + 4 + (rd32(block) & 0xFFFF) <= g_movie_frame_chunk_end;
}

void copy_into_ring(std::uint32_t position, std::uint32_t samples, std::uint32_t count) {
  std::uint8_t* out = guest_ptr(kMovieSoundRing.get() + ring_bytes_for(position));
  const std::uint8_t* in = guest_ptr(samples);
  if (!sixteen_bit()) {
    std::copy_n(in, count, out);
    return;
  }
  // Flipping the top bit turns unsigned samples into signed ones, and the doubled byte fills 16
  // bits: 0x80 (silence) becomes 0x0000 and 0xFF becomes 0x7F7F.
  for (std::uint32_t n = 0; n < count; ++n) {
    const auto sample = static_cast<std::uint8_t>(in[n] ^ 0x80);
    out[2 * n] = sample;
    out[2 * n + 1] = sample;
  }
}

void continue_voice(SosSampleRecord record) {
  game_call<GameFn::rt_sos_continue_sample>(kMovieSoundDriver.get(), kMovieSoundVoice.get(),
                                            record.address(), std::uint32_t{g_cpu.ds});
}

}  // namespace

void movie_sound_setup() {
  const SosSampleRecord record(movie_sound::kSampleRecord);
  record.channels().set(2);
  record.flags().set(0);
  const bool wide = kDriverCapabilities.bits_per_sample().get() > 8;
  kMovieSound16Bit.set(wide ? 1 : 0);
  kMovieSoundBytesPerFrame.set(wide ? 2 * movie_sound::kBytesPerFrame : movie_sound::kBytesPerFrame);
  // The order matters: the allocation below fails without the record stored here, and it sizes the
  // ring by the width set above, 45056 bytes for 8-bit and 90112 for 16-bit.
  game_call<GameFn::movie_sound_set_driver>(rd32(kDriverHandleCopy), movie_sound::kSampleRecord);
  kMovieSoundState.set(game_call<GameFn::movie_sound_buffer_alloc>() == 0 ? movie_sound::kReady
                                                                          : movie_sound::kNone);
}

std::uint32_t movie_sound_set_driver(std::uint32_t driver, std::uint32_t record) {
  kMovieSoundDriver.set(driver);
  kMovieSoundRecord.set(record);
  return record;
}

std::uint32_t movie_sound_buffer_alloc() {
  if (kMovieSoundRecord.get() == 0) return 1;
  const SosSampleRecord record = movie_record();
  record.point_at(0, 0);
  const std::uint32_t bytes = ring_bytes_for(kRingSamples);
  kMovieRingBytes.set(bytes);
  const std::uint32_t ring =
      game_call<GameFn::mem_alloc>(bytes, kNoAllocationKind, kNoSourceFile, kNoSourceLine);
  kMovieSoundRing.set(ring);
  if (ring == 0) return 1;
  game_call<GameFn::lock_data_region>(ring, bytes);
  kMovieSoundPieces.set(0);
  // A byte length, as the callback reads it: with 16-bit output this first piece is 1024 samples,
  // not 2048.
  record.length().set(kPieceSamples);
  record.callback_offset().set(movie_sound::kCallback);
  record.callback_selector().set(g_cpu.cs);
  kMovieSoundWritePosition.set(0);
  kMovieSoundReadPosition.set(0);
  kMovieSoundFreeSamples.set(kRingSamples);
  record.point_at(ring, g_cpu.ds);
  return 0;
}

void movie_sound_start() {
  if (kMovieSoundRing.get() == 0) return;
  const SosSampleRecord record = movie_record();
  record.volume().set(rd32(kSoundVolume));
  record.flags().set(record.flags().get() | kSampleStarted);
  kMovieSoundVoice.set(game_call<GameFn::rt_sos_start_sample>(
      kMovieSoundDriver.get(), record.address(), std::uint32_t{g_cpu.ds}));
  kMovieSoundPieces.set(kMovieSoundPieces.get() + 1);
}

void movie_sound_stop() {
  if (kMovieSoundRing.get() == 0) return;
  game_call<GameFn::rt_sos_stop_sample>(kMovieSoundDriver.get(), kMovieSoundVoice.get());
}

void movie_sound_buffer_free() {
  const std::uint32_t ring = kMovieSoundRing.get();
  if (ring == 0) return;
  // Needs the byte count of the lock, kept since the allocation. The ring pointer cleared below
  // makes later start, stop and copy calls return at once.
  game_call<GameFn::unlock_data_region>(ring, kMovieRingBytes.get());
  game_call<GameFn::mem_free>(ring, kNoSourceFile, kNoSourceLine);
  const SosSampleRecord record = movie_record();
  record.point_at(0, 0);
  record.callback_offset().set(0);
  record.callback_selector().set(0);
  record.length().set(0);
  kMovieSoundRing.set(0);
  kMovieSoundPieces.set(0);
}

void movie_sound_copy(std::uint32_t count, std::uint32_t samples) {
  if (kMovieSoundRing.get() == 0) return;
  const std::uint32_t free = kMovieSoundFreeSamples.get();
  const std::uint32_t n = std::min(count & 0xFFFF, free);
  kMovieSoundFreeSamples.set(free - n);
  // A copy may end exactly at 45056; the next nonempty one then puts all its samples at the start.
  // From 45000 with n = 100, 56 samples go to the end and 44 to the start.
  const std::uint32_t position = std::min(kMovieSoundWritePosition.get(), kRingSamples);
  if (position + n > kRingSamples) {
    const std::uint32_t first = kRingSamples - position;
    copy_into_ring(position, samples, first);
    copy_into_ring(0, samples + first, n - first);
    kMovieSoundWritePosition.set(n - first);
  } else {
    copy_into_ring(position, samples, n);
    kMovieSoundWritePosition.set(position + n);
  }
}

void movie_sound_retry() {
  const std::uint32_t block = kMovieSoundBlock.get();
  if (block == 0 || !sound_block_in_chunk(block)) return;
  const std::uint32_t count = rd32(block);
  if (count == 0 || count > kMovieSoundFreeSamples.get()) return;
  game_call<GameFn::movie_sound_copy>(count, block + 4);
  kMovieSoundState.set(movie_sound::kReady);
}

void movie_sound_callback() {
  kMovieSoundPieces.set(kMovieSoundPieces.get() + 1);
  const SosSampleRecord record = movie_record();
  std::uint32_t done = record.length().get();
  if (sixteen_bit()) done = static_cast<std::uint32_t>(static_cast<std::int32_t>(done) >> 1);
  const std::uint32_t free = kMovieSoundFreeSamples.get();
  // True when the finished piece was the last one queued, for example free 43008 and done 2048.
  // The free count and read position stay put, so the repeated piece is counted off once newer
  // samples have arrived.
  if (std::uint64_t{free} + done >= kRingSamples) {
    // Nothing new to play: the last piece again keeps the voice, and with it
    // the played-bytes count, running.
    if (done > 1) continue_voice(record);
    return;
  }
  kMovieSoundFreeSamples.set(free + done);
  std::uint32_t position = kMovieSoundReadPosition.get() + done;
  if (position >= kRingSamples) position = 0;
  kMovieSoundReadPosition.set(position);
  // Ending a piece at the ring's end is what lets the position above land on exactly 45056 and
  // restart at 0.
  const std::uint32_t piece =
      std::min({kPieceSamples, kRingSamples - position, kRingSamples - (free + done)});
  record.point_at(kMovieSoundRing.get() + ring_bytes_for(position), g_cpu.ds);
  record.length().set(ring_bytes_for(piece));
  continue_voice(record);
}

void take_movie_sound_block(std::uint32_t block) {
  kMovieSoundBlock.set(block);
  if (block == 0 || kMovieSoundState.get() != movie_sound::kReady) return;
  std::uint32_t count = rd32(block);
  // Over a limit of 16000, a count of 17000 just raises the limit to 19048. A count of 41000 would
  // raise it to 43048, above the cap of 43008, so the block is cut to 38912 samples. The cut count
  // goes back into the block because movie_sound_retry reads it from there.
  if (count > kMovieSoundBlockLimit.get()) {
    const auto limit = static_cast<std::uint16_t>(count + kPieceSamples);
    kMovieSoundBlockLimit.set(limit);
    if (limit > movie_sound::kLimitCap) {
      count = movie_sound::kCutSamples;
      wr32(block, count);
      kMovieSoundBlockLimit.set(movie_sound::kLimitCap);
    }
  }
  if (kMovieSoundFreeSamples.get() < count) {
    // Room comes only from pieces that have ended, so before the voice starts the state stays
    // ready and the block is not marked as waiting.
    if (kMovieSoundPieces.get() != 0) kMovieSoundState.set(movie_sound::kBlockWaits);
    return;
  }
  game_call<GameFn::movie_sound_copy>(count, block + 4);
}
