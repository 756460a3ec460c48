// The movie file reader over movie files served by the resource stream
// fakes: the ring of chunk buffers, the open, the piecewise reading of the
// following chunks and the hand-out of frame records, with damaged files.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "game/binding/game_function.h"
#include "game/movies/movie_player.h"
#include "tests/game/support/game_call_recorder.h"
#include "tests/game/support/game_function_fakes.h"
#include "tests/game/support/heap_expectations.h"
#include "tests/game/support/memory_resources.h"
#include "tests/game/support/movie_file_builder.h"
#include "tests/game/support/shell_heap_fakes.h"
#include "tests/support/guest_machine_test.h"

namespace {

constexpr std::uint32_t kPlayer = 0x00300000;
constexpr std::uint32_t kReaderFileName = 0x00301000;
// Guest memory on both sides of the record that the reader must not touch.
constexpr std::uint32_t kGuardedBytes = 0x1000;

// A test opens a file, which puts the first chunk in slot 0, then alternates steps and record
// requests, and closes. movie_stream_step fills the write slot; movie_next_frame_record takes
// frames from the read slot and frees that slot when it moves on, which gives the step room again.
class ChunkReaderTest : public GuestMachineTest {
 protected:
  void SetUp() override {
    GuestMachineTest::SetUp();
    install_shell_fakes(fakes_);
    reset_shell_heap_fakes(true);
    g_memory_resources = {};
    fakes_.install(memory_resource_bindings());
    recorder_.fake(GameFn::lock_data_region, 2);
    recorder_.fake(GameFn::unlock_data_region, 2);
    poke_text(kReaderFileName, "INTRO.FVF");
  }

  // The ring of `slots` buffers and the open of `file`.
  std::int32_t open(const Bytes& file, std::int32_t slots = 4) {
    g_memory_resources.members["INTRO.FVF"] = file;
    // This flag is kept apart from the player record, so the clearing of the record between cases
    // does not reset it. A read left half done by one case would otherwise carry over into the
    // next.
    kChunkReading.set(0);
    // The ring has to exist before the open, because the open already reads the first chunk into
    // slot 0.
    game_call<GameFn::movie_ring_alloc>(kPlayer, 2, slots);
    return static_cast<std::int32_t>(game_call<GameFn::movie_file_open>(kPlayer, kReaderFileName));
  }

  static void step() { game_call<GameFn::movie_stream_step>(kPlayer); }
  static std::uint32_t next_record() {
    // The function takes the address of the field that holds the read slot, not the address of the
    // player.
    return game_call<GameFn::movie_next_frame_record>(kPlayer + MoviePlayer::kReadSlotOffset);
  }
  static MovieChunkSlot read_slot() { return player().current_read_slot(); }
  static MoviePlayer player() { return MoviePlayer(kPlayer); }

  // The first picture byte of every frame handed out, reading the file
  // whenever no frame is ready, until the read slot reaches the end state.
  static std::vector<int> play() {
    std::vector<int> shown;
    // The limit on turns makes a reader that never reaches the end state fail the check below
    // instead of hanging the test.
    for (int turn = 0; turn < 10000 && read_slot().state().get() != MovieChunkSlot::kEnd; ++turn) {
      // Zero means that no frame is ready. One step reads at most one piece of a chunk, so a large
      // chunk takes several turns before its first record appears.
      const std::uint32_t record = next_record();
      if (record == 0) step();
      else shown.push_back(rd8(record + rd32(record + kMovieFramePictureField)));
    }
    EXPECT_EQ(read_slot().state().get(), MovieChunkSlot::kEnd);
    return shown;
  }

  // Also runs after a failed open, so both calls have to cope with a player that holds no usable
  // file. Afterwards no heap block may be left and none may have been written past its end.
  void close() {
    game_call<GameFn::movie_file_close>(kPlayer);
    game_call<GameFn::movie_ring_free>(kPlayer);
    EXPECT_TRUE(live_heap_blocks().empty());
    expect_no_heap_overruns();
  }

  GameFunctionFakes fakes_;
  GameCallRecorder recorder_;
};

// The end is not included: count_up(0, 2) is {0, 1}.
std::vector<int> count_up(int from, int to) {
  std::vector<int> values;
  for (int n = from; n < to; ++n) values.push_back(n);
  return values;
}

TEST_F(ChunkReaderTest, EveryFrameOfAChainedFileComesOnceInOrderWhateverTheRing) {
  // Eleven frames at three to a chunk make four chunks. Rings of 2 and 3 have to reuse their slots
  // to get through the file, while a ring of 8 has more slots than there are chunks.
  for (const std::int32_t slots : {2, 3, 8}) {
    SCOPED_TRACE(slots);
    ASSERT_EQ(open(build_movie_file(numbered_movie(11, 3)).bytes, slots), 0);
    EXPECT_EQ(play(), count_up(0, 11));
    EXPECT_EQ(next_record(), 0u);
    close();
    // The record lives in guest memory that the next pass uses again, so it is zeroed to start
    // that pass like the first.
    std::memset(guest_ptr(kPlayer), 0, MoviePlayer::kBytes);
  }
}

TEST_F(ChunkReaderTest, RingKeepsItsCircleAndGivesEveryBufferBack) {
  game_call<GameFn::movie_ring_alloc>(kPlayer, 2, 3);
  ASSERT_EQ(player().slot_count().get(), 3u);
  for (std::uint32_t n = 0; n < 3; ++n) {
    const MovieChunkSlot slot = player().slot(n);
    // With three slots, n + 2 wraps round to the slot before n: slot 0 has slot 1 after it and
    // slot 2 before it.
    EXPECT_EQ(slot.next().get(), player().slot((n + 1) % 3).address());
    EXPECT_EQ(slot.previous().get(), player().slot((n + 2) % 3).address());
    EXPECT_EQ(slot.state().get(), MovieChunkSlot::kFree);
    // The cursor starts behind the 16 bytes of the chunk header, where the first frame record
    // begins.
    EXPECT_EQ(slot.cursor().get(), slot.buffer().get() + 16);
  }
  EXPECT_EQ(recorder_.calls_of(GameFn::lock_data_region).size(), 3u);
  game_call<GameFn::movie_ring_free>(kPlayer);
  EXPECT_EQ(recorder_.calls_of(GameFn::unlock_data_region).size(), 3u);
  EXPECT_TRUE(live_heap_blocks().empty());
}

TEST_F(ChunkReaderTest, TooFewBuffersLeaveNoSlot) {
  int given = 0;
  // The first allocation succeeds and each later one fails, which leaves one buffer of the four,
  // below the minimum of 2 passed to the call. That one must be given back too, and the slot count
  // stays 0.
  g_shell_fakes.alloc_fails_for = [&](std::uint32_t) { return ++given > 1; };
  game_call<GameFn::movie_ring_alloc>(kPlayer, 2, 4);
  EXPECT_EQ(player().slot_count().get(), 0u);
  EXPECT_EQ(player().slot(0).buffer().get(), 0u);
  EXPECT_TRUE(live_heap_blocks().empty());
}

// A movie of two chunks whose second chunk is `length` bytes long.
MovieFileLayout second_chunk_of(std::uint32_t length) {
  MovieFileBuild build = numbered_movie(1, 1);
  // The picture takes what the 16-byte chunk header and the frame header leave over, so the chunk
  // comes out at exactly the wanted length. A length below the two headers together would wrap
  // round in the unsigned subtraction.
  build.chunks.push_back({{Bytes(length - 16 - kMovieFrameHeaderBytes, 1), {}, std::nullopt}});
  return build_movie_file(build);
}

TEST_F(ChunkReaderTest, ChunksAreReadInPiecesOfAtMost6144Bytes) {
  struct Case {
    std::uint32_t length;
    std::vector<std::int32_t> pieces;
  };
  // One full piece, one byte more than a piece, and the longest chunk the reader accepts: 63488 is
  // ten pieces of 6144 and a rest of 2048.
  const Case cases[] = {
      {6144, {6144}},
      {6145, {6144, 1}},
      {63488, {6144, 6144, 6144, 6144, 6144, 6144, 6144, 6144, 6144, 6144, 2048}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    ASSERT_EQ(open(second_chunk_of(c.length).bytes, 2), 0);
    // The open has reads of its own; they are dropped so that the list holds the pieces of the
    // second chunk alone.
    g_memory_resources.reads.clear();
    for (std::size_t n = 0; n < c.pieces.size(); ++n) {
      // The slot stays free until its last piece is in. Marking it filled earlier would hand out
      // frames from a chunk that is still partly unread.
      EXPECT_EQ(player().slot(1).state().get(), MovieChunkSlot::kFree);
      step();
    }
    EXPECT_EQ(g_memory_resources.reads, c.pieces);
    EXPECT_EQ(player().slot(1).state().get(), MovieChunkSlot::kFilled);
    EXPECT_EQ(player().write_slot().get(), player().slot(1).address());
    EXPECT_EQ(kChunkReading.get(), 0u);
    close();
    std::memset(guest_ptr(kPlayer), 0, MoviePlayer::kBytes);
  }
}

TEST_F(ChunkReaderTest, NextLengthsOutsideAChunksSizeEndTheStreamUnread) {
  // Valid lengths run from 16, a bare header, to 63488. The values here are zero and the nearest
  // ones outside both ends.
  for (const std::uint32_t length : {0u, 15u, 63489u}) {
    SCOPED_TRACE(length);
    MovieFileLayout file = second_chunk_of(6144);
    // Each chunk gives the length of the one after it, so the bad value goes into the first chunk.
    // The second stays intact in the file and is skipped because of that length alone.
    put_le_at(file.bytes, file.chunks[0] + kMovieChunkNextLengthField, length, 4);
    ASSERT_EQ(open(file.bytes, 2), 0);
    g_memory_resources.reads.clear();
    step();
    EXPECT_TRUE(g_memory_resources.reads.empty());
    EXPECT_EQ(play(), std::vector<int>{0});
    close();
    std::memset(guest_ptr(kPlayer), 0, MoviePlayer::kBytes);
  }
}

TEST_F(ChunkReaderTest, AShortReadEndsTheStreamAfterTheFramesInTheRing) {
  MovieFileLayout file = build_movie_file(numbered_movie(4, 2));
  // One missing byte at the end costs the whole second chunk: frame 2 is not shown either,
  // although the cut falls in the data after it. Frames 0 and 1 are already in the ring and still
  // come.
  file.bytes.resize(file.bytes.size() - 1);
  ASSERT_EQ(open(file.bytes, 3), 0);
  EXPECT_EQ(play(), count_up(0, 2));
  EXPECT_EQ(kChunkReading.get(), 0u);
  close();
}

TEST_F(ChunkReaderTest, AFullRingReadsNothingUntilTheReadSlotMovesOn) {
  ASSERT_EQ(open(build_movie_file(numbered_movie(6, 2)).bytes, 2), 0);
  // Slot 0 is being shown and this step fills slot 1, so the ring of two is full although the file
  // has a third chunk.
  step();
  ASSERT_EQ(player().slot(1).state().get(), MovieChunkSlot::kFilled);
  g_memory_resources.reads.clear();
  step();
  step();
  EXPECT_TRUE(g_memory_resources.reads.empty());
  // These two calls hand out frames 0 and 1. Frame 1 still lies in slot 0, so reading into that
  // slot now would overwrite a picture in use.
  next_record();
  next_record();
  step();
  EXPECT_TRUE(g_memory_resources.reads.empty()) << "the first chunk's last frame is still current";
  // The third request moves on to slot 1, and this move is what frees slot 0 for the third chunk.
  next_record();
  EXPECT_EQ(player().slot(0).state().get(), MovieChunkSlot::kFree);
  step();
  EXPECT_EQ(player().slot(0).state().get(), MovieChunkSlot::kFilled);
  close();
}

TEST_F(ChunkReaderTest, OpenKeepsTheHeadersAndTheFixedColours) {
  for (const Bytes& colours : {Bytes{}, Bytes{1, 2, 3, 4, 5, 6}}) {
    SCOPED_TRACE(colours.size());
    MovieFileBuild build = numbered_movie(2, 2);
    build.colour = true;
    build.range_size = 100;
    build.fixed_colours = colours;
    ASSERT_EQ(open(build_movie_file(build).bytes), 0);
    EXPECT_EQ(player().magic().get(), movie_file::kMagic);
    EXPECT_EQ(player().colour().get(), 1u);
    EXPECT_EQ(player().frame_count().get(), 2u);
    EXPECT_EQ(player().range_size().get(), 100u);
    // Six bytes are two colours of three components. Without fixed colours the same place must
    // read as zeros.
    EXPECT_EQ(peek_bytes(player().fixed_colours(), 6), colours.empty() ? Bytes(6, 0) : colours);
    EXPECT_EQ(player().slot(0).state().get(), MovieChunkSlot::kCurrent);
    close();
    std::memset(guest_ptr(kPlayer), 0, MoviePlayer::kBytes);
  }
}

TEST_F(ChunkReaderTest, DamagedFilesFailTheOpenOrLoseOnlyTheirBadFrames) {
  using Damage = std::function<void(MovieFileLayout&)>;
  // Makes a damage that overwrites the length field of the first chunk, which the open itself
  // reads; a bad value there fails the open instead of ending the stream later.
  const auto first_length = [](std::uint32_t length) {
    return [length](MovieFileLayout& f) {
      put_le_at(f.bytes, f.chunks[0] + kMovieChunkLengthField, length, 4);
    };
  };
  struct Case {
    const char* what;
    Damage damage;
    std::int32_t result;
    // Unset: whatever the reader makes of the file, as long as it stays
    // inside its buffers.
    std::optional<std::vector<int>> frames;
  };
  // The intact file has three chunks with frames 0 and 1, 2 and 3, 4 and 5. Damage in the middle
  // chunk costs at most frames 2 and 3, because the next chunk is found without the frame records.
  // The frames are compared when the open succeeds, so rows with -1 leave them unset.
  const Case cases[] = {
      {"intact", [](MovieFileLayout&) {}, 0, count_up(0, 6)},
      {"first chunk shorter than its header", first_length(15), -1, {}},
      {"first chunk of only its header", first_length(16), 0, std::nullopt},
      {"first chunk above the largest", first_length(63489), -1, {}},
      {"17 fixed colours",
       [](MovieFileLayout& f) { f.bytes[f.video_header + kMovieFixedCountField] = 17; }, -1, {}},
      {"16 fixed colours",
       [](MovieFileLayout& f) { f.bytes[f.video_header + kMovieFixedCountField] = 16; }, 0,
       count_up(0, 6)},
      {"a chunk without frames",
       [](MovieFileLayout& f) { put_le_at(f.bytes, f.chunks[1] + kMovieChunkFramesField, 0, 2); },
       0, std::vector<int>{0, 1, 4, 5}},
      {"a frame record running past its chunk",
       [](MovieFileLayout& f) {
         // 0x10000 is more than the longest chunk of 63488 bytes, so frame 2 cannot fit. Its
         // length is also the way to frame 3, which is lost with it.
         put_le_at(f.bytes, f.frames[2] + kMovieFrameLengthField, 0x10000, 4);
       },
       0, std::vector<int>{0, 1, 4, 5}},
      {"a record beyond the end of its chunk",
       [](MovieFileLayout& f) { put_le_at(f.bytes, f.frames[2] + kMovieFrameLengthField, 40, 4); },
       0, std::vector<int>{0, 1, 2, 4, 5}},
      {"a frame count above the records",
       [](MovieFileLayout& f) { put_le_at(f.bytes, f.chunks[2] + kMovieChunkFramesField, 900, 2); },
       0, std::vector<int>{0, 1, 2, 3, 4, 5}},
      {"cut inside the video header", [](MovieFileLayout& f) { f.bytes.resize(f.video_header + 20); },
       -1, {}},
      {"cut inside the first chunk", [](MovieFileLayout& f) { f.bytes.resize(f.chunks[0] + 20); },
       -1, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MovieFileLayout file = build_movie_file(numbered_movie(6, 2));
    c.damage(file);
    // Taken before the open and compared before the close, so a write outside the player record by
    // the open or the reading shows up.
    const Bytes before = peek_bytes(kPlayer - kGuardedBytes, kGuardedBytes);
    const Bytes after = peek_bytes(kPlayer + MoviePlayer::kBytes, kGuardedBytes);
    const std::int32_t result = open(file.bytes);
    EXPECT_EQ(result, c.result);
    if (result == 0) {
      const std::vector<int> frames = play();
      if (c.frames) {
        EXPECT_EQ(frames, *c.frames);
      }
    }
    EXPECT_EQ(peek_bytes(kPlayer - kGuardedBytes, kGuardedBytes), before);
    EXPECT_EQ(peek_bytes(kPlayer + MoviePlayer::kBytes, kGuardedBytes), after);
    close();
    std::memset(guest_ptr(kPlayer), 0, MoviePlayer::kBytes);
  }
}

}  // namespace
