// The movie's sound ring and voice with the sound driver faked: the set-up
// for 8- and 16-bit output, the copy of sound blocks with its wrap, the
// callback's next pieces and its replay of a dry ring, and a block that
// waits for room.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "game/binding/game_function.h"
#include "game/movies/movie_records.h"
#include "game/movies/movie_sound.h"
#include "game/sound/sound_setup.h"
#include "game/sound/voice_slots.h"
#include "tests/game/support/game_call_recorder.h"
#include "tests/game/support/game_function_fakes.h"
#include "tests/game/support/heap_expectations.h"
#include "tests/game/support/shell_heap_fakes.h"
#include "tests/support/guest_machine_test.h"

namespace {

using movie_sound::kRingSamples;

constexpr std::uint32_t kSoundBlock = 0x00400000;

// A piece queued on the voice: its offset in the ring and its length, in
// bytes.
struct Piece {
  std::uint32_t offset, length;
  friend bool operator==(const Piece&, const Piece&) = default;
};
void PrintTo(const Piece& piece, std::ostream* out) {
  *out << "{" << piece.offset << ", " << piece.length << "}";
}

class MovieSoundTest : public GuestMachineTest {
 protected:
  void SetUp() override {
    GuestMachineTest::SetUp();
    install_shell_fakes(fakes_);
    reset_shell_heap_fakes(true);
    recorder_.fake(GameFn::lock_data_region, 2);
    recorder_.fake(GameFn::unlock_data_region, 2);
    recorder_.fake(GameFn::rt_sos_start_sample, 3, [](const RecordedCall&) { return 0x21u; });
    recorder_.fake(GameFn::rt_sos_stop_sample, 2);
    // The pieces go through one sample record, so its fields are read at the moment of the call,
    // before a later piece overwrites them. The offset is taken from the ring's start because the
    // heap decides where the ring lies.
    recorder_.fake(GameFn::rt_sos_continue_sample, 4, [this](const RecordedCall&) {
      pieces_.push_back({record().data_offset().get() - ring(), record().length().get()});
      return 0u;
    });
    wr32(kDriverHandleCopy, 0x77);
  }

  // The movie's sound set up for `bits`-bit output and its voice started.
  void start(std::uint32_t bits) {
    kDriverCapabilities.bits_per_sample().set(bits);
    game_call<GameFn::movie_sound_setup>();
    // A failed ASSERT leaves only this helper, not the test that called it. The width is set
    // before the set-up, which sizes the ring from it.
    ASSERT_EQ(kMovieSoundState.get(), movie_sound::kReady);
    game_call<GameFn::movie_sound_start>();
  }

  static SosSampleRecord record() { return SosSampleRecord(movie_sound::kSampleRecord); }
  static std::uint32_t ring() { return kMovieSoundRing.get(); }
  static void copy(std::uint32_t count, std::uint32_t samples) {
    game_call<GameFn::movie_sound_copy>(count, samples);
  }
  static void piece_played() { game_call<GameFn::movie_sound_callback>(); }
  // A sound block of `count` samples at kSoundBlock, counting up from `first`.
  static void poke_block(std::uint32_t count, std::uint8_t first = 0) {
    // Only the low 16 bits of the count give samples, while the full value is written in front of
    // them. The sample values wrap at 256.
    wr32(kSoundBlock, count);
    for (std::uint32_t n = 0; n < (count & 0xFFFF); ++n)
      wr8(kSoundBlock + 4 + n, static_cast<std::uint8_t>(first + n));
    g_movie_frame_chunk_end = kSoundBlock + 4 + (count & 0xFFFF);
  }

  GameFunctionFakes fakes_;
  GameCallRecorder recorder_;
  std::vector<Piece> pieces_;
};

TEST_F(MovieSoundTest, SetUpSuitsTheDriversSampleWidth) {
  struct Case {
    std::uint32_t bits, ring_bytes, bytes_per_frame;
  };
  // Ring and frame sizes double with the width, 45056 * 2 = 90112 and 1470 * 2 = 2940, while the
  // first piece keeps its length of 2048. Freeing the ring at the end of a round lets the next
  // set-up begin with an empty heap.
  for (const Case c : {Case{8, 45056, 1470}, Case{16, 90112, 2940}}) {
    SCOPED_TRACE(c.bits);
    start(c.bits);
    EXPECT_EQ(kMovieRingBytes.get(), c.ring_bytes);
    EXPECT_EQ(kMovieSoundBytesPerFrame.get(), c.bytes_per_frame);
    EXPECT_EQ(kMovieSoundDriver.get(), 0x77u);
    EXPECT_EQ(record().channels().get(), 2u);
    EXPECT_EQ(record().length().get(), 2048u);
    EXPECT_EQ(record().callback_offset().get(), movie_sound::kCallback);
    EXPECT_EQ(record().data_offset().get(), ring());
    EXPECT_EQ(record().flags().get(), kSampleStarted);
    EXPECT_EQ(kMovieSoundVoice.get(), 0x21u);
    EXPECT_EQ(kMovieSoundPieces.get(), 1u);
    EXPECT_EQ(kMovieSoundFreeSamples.get(), kRingSamples);
    game_call<GameFn::movie_sound_buffer_free>();
    EXPECT_EQ(ring(), 0u);
    EXPECT_TRUE(live_heap_blocks().empty());
  }
  g_shell_fakes.alloc_fails = true;
  game_call<GameFn::movie_sound_setup>();
  EXPECT_EQ(kMovieSoundState.get(), movie_sound::kNone);
  EXPECT_EQ(ring(), 0u);
}

TEST_F(MovieSoundTest, ABlockPassingTheRingsEndWrapsToItsStart) {
  for (const std::uint32_t bits : {8u, 16u}) {
    SCOPED_TRACE(bits);
    start(bits);
    const std::uint32_t width = bits / 8;
    // Ten samples fit before the end and twenty go to the start, so the position ends at 20.
    // Sample n holds 0x80 + n: the last ring place gets n = 9, the first n = 10, and place 19 gets
    // n = 29, which is 0x9D.
    kMovieSoundWritePosition.set(kRingSamples - 10);
    poke_block(30, 0x80);
    copy(30, kSoundBlock + 4);
    EXPECT_EQ(kMovieSoundWritePosition.get(), 20u);
    EXPECT_EQ(kMovieSoundFreeSamples.get(), kRingSamples - 30);
    if (bits == 8) {
      EXPECT_EQ(rd8(ring() + kRingSamples - 10), 0x80u);
      EXPECT_EQ(rd8(ring() + kRingSamples - 1), 0x89u);
      EXPECT_EQ(rd8(ring()), 0x8Au);
      EXPECT_EQ(rd8(ring() + 19), 0x9Du);
    } else {
      // For 16-bit output these bytes lose 0x80 and then fill both halves of the sample: 0x80
      // becomes 0x0000 and 0x89 becomes 0x0909. Ring offsets double, as a sample takes two bytes.
      EXPECT_EQ(rd16(ring() + 2 * (kRingSamples - 10)), 0x0000u);
      EXPECT_EQ(rd16(ring() + 2 * (kRingSamples - 1)), 0x0909u);
      EXPECT_EQ(rd16(ring()), 0x0A0Au);
      EXPECT_EQ(rd16(ring() + 2 * 19), 0x1D1Du);
    }
    EXPECT_EQ(kMovieRingBytes.get(), kRingSamples * width);
    expect_no_heap_overruns();
    game_call<GameFn::movie_sound_buffer_free>();
  }
}

TEST_F(MovieSoundTest, EachPlayedPieceQueuesTheNextAndADryRingReplaysTheLast) {
  start(8);
  poke_block(5000);
  copy(5000, kSoundBlock + 4);
  piece_played();  // the first 2048
  piece_played();  // the second 2048: 904 left
  piece_played();  // the last 904: dry
  piece_played();
  EXPECT_EQ(pieces_, (std::vector<Piece>{{2048, 2048}, {4096, 904}, {4096, 904}, {4096, 904}}));
  // The replayed piece still counts as unread, so the read position stays at its start. Free
  // samples go from 45056 - 5000 = 40056 up by 2048 twice to 44152, which is 904 short of the
  // whole ring. The piece count is 1 from the start of the voice plus the four callbacks.
  EXPECT_EQ(kMovieSoundReadPosition.get(), 4096u);
  EXPECT_EQ(kMovieSoundFreeSamples.get(), kRingSamples - 904);
  EXPECT_EQ(kMovieSoundPieces.get(), 5u);
  game_call<GameFn::movie_sound_buffer_free>();
}

TEST_F(MovieSoundTest, ThePieceStopsAtTheRingsEnd) {
  start(8);
  // Both positions move together, as in an empty ring. The first callback passes 2048 samples and
  // arrives 100 before the end, so it queues just those 100; the second arrives at offset 0 and
  // can queue a full 2048.
  kMovieSoundReadPosition.set(kRingSamples - 2048 - 100);
  kMovieSoundWritePosition.set(kRingSamples - 2048 - 100);
  poke_block(6000);
  copy(6000, kSoundBlock + 4);
  piece_played();
  piece_played();
  EXPECT_EQ(pieces_, (std::vector<Piece>{{kRingSamples - 100, 100}, {0, 2048}}));
  game_call<GameFn::movie_sound_buffer_free>();
}

TEST_F(MovieSoundTest, ABlockWithoutRoomWaitsAndANewerOneReplacesIt) {
  start(8);
  kMovieSoundFreeSamples.set(1000);
  poke_block(1500);
  take_movie_sound_block(kSoundBlock);
  EXPECT_EQ(kMovieSoundState.get(), movie_sound::kBlockWaits);
  EXPECT_EQ(kMovieSoundFreeSamples.get(), 1000u);
  // Lies clear of the first block, which ends 1504 bytes after kSoundBlock.
  const std::uint32_t newer = kSoundBlock + 0x2000;
  wr32(newer, 1200);
  g_movie_frame_chunk_end = newer + 4 + 1200;
  take_movie_sound_block(newer);
  game_call<GameFn::movie_sound_retry>();
  EXPECT_EQ(kMovieSoundState.get(), movie_sound::kBlockWaits) << "still no room";
  kMovieSoundFreeSamples.set(3000);
  game_call<GameFn::movie_sound_retry>();
  EXPECT_EQ(kMovieSoundState.get(), movie_sound::kReady);
  // 3000 - 1200 = 1800 shows that the newer block was copied; the first one would have left 1500.
  EXPECT_EQ(kMovieSoundFreeSamples.get(), 1800u);
  game_call<GameFn::movie_sound_buffer_free>();
}

TEST_F(MovieSoundTest, BlocksRaiseTheLimitAndAreCutAboveItsCap) {
  start(8);
  kMovieSoundBlockLimit.set(movie_sound::kInitialBlockLimit);
  struct Case {
    std::uint32_t count, copied;
    std::uint16_t limit;
  };
  // One limit carries through the cases, which run from small to large. 1470 leaves it alone,
  // 20000 raises it to 20000 + 2048, and 42000 + 2048 = 44048 is held at 43008, which is 2048 less
  // than the ring. That last block is cut to 38912, or 43008 - 4096, and the count in front of the
  // samples is rewritten to match.
  const Case cases[] = {{1470, 1470, 16000}, {20000, 20000, 22048}, {42000, 38912, 43008}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count);
    kMovieSoundFreeSamples.set(kRingSamples);
    poke_block(c.count);
    take_movie_sound_block(kSoundBlock);
    EXPECT_EQ(kRingSamples - kMovieSoundFreeSamples.get(), c.copied);
    EXPECT_EQ(kMovieSoundBlockLimit.get(), c.limit);
    EXPECT_EQ(rd32(kSoundBlock), c.copied);
  }
  game_call<GameFn::movie_sound_buffer_free>();
}

TEST_F(MovieSoundTest, ABlockBeforeTheVoiceStartsIsDroppedWithoutRoom) {
  kDriverCapabilities.bits_per_sample().set(8);
  // The set-up is called directly because start() would also start the voice. The 500 samples find
  // room for 100, yet the state stays kReady and no block is kept waiting.
  game_call<GameFn::movie_sound_setup>();
  kMovieSoundFreeSamples.set(100);
  poke_block(500);
  take_movie_sound_block(kSoundBlock);
  EXPECT_EQ(kMovieSoundState.get(), movie_sound::kReady);
  EXPECT_EQ(kMovieSoundFreeSamples.get(), 100u);
  game_call<GameFn::movie_sound_buffer_free>();
}

}  // namespace
