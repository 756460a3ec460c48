/*
 * Runs the guest's movie frame decoder on streams built in the test and checks pixels, block
 * states and registers. Random valid streams are compared with a separate reference decoder; the
 * other tests build one kind of code at a time and work out its result. A test opens an output
 * first, since that sets up the planes and tables, then places a frame and decodes it. Planes,
 * state map and motion vectors persist between frames, so several tests depend on the order of
 * their decodes.
 */
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <utility>
#include <vector>

#include "game/binding/game_function.h"
#include "game/movies/decoder_tables.h"
#include "game/movies/frame_decoder.h"
#include "game/movies/movie_output.h"
#include "tests/game/movies/movie_test.h"
#include "tests/game/movies/reference_decoder.h"
#include "tests/game/support/movie_memory_watch.h"

namespace {

namespace picture = movie_picture;

// The accessors look the selectors up anew on every call, so after a frame that exchanges the
// buffers they name the new ones. Addresses and map indices are looked up by block number in
// stream order, whereas state() takes an index into the map; state(map_index(n)) joins the two.
class FrameDecoder : public MovieTest {
 protected:
  std::uint32_t luma_out() const {
    return descriptor_base(current_movie_output().luma_output().get());
  }
  std::uint32_t luma_ref() const {
    return descriptor_base(current_movie_output().luma_reference().get());
  }
  std::uint32_t chroma_out() const {
    return descriptor_base(current_movie_output().chroma_output().get());
  }
  std::uint32_t chroma_ref() const {
    return descriptor_base(current_movie_output().chroma_reference().get());
  }
  static std::uint8_t state(std::uint32_t index) { return rd8(kBlockStateMap + index); }
  static std::uint32_t address(std::uint32_t block) { return rd32(kBlockAddressTable + 4 * block); }
  static std::uint32_t map_index(std::uint32_t block) {
    return rd32(kBlockMapIndexTable + 4 * block);
  }

  void fill_random(std::uint32_t address, std::uint32_t bytes) {
    for (std::uint32_t i = 0; i < bytes; ++i)
      wr8(address + i, static_cast<std::uint8_t>(random_()));
  }
  void fill_planes() {
    fill_random(luma_out(), picture::kLumaBytes);
    fill_random(luma_ref(), picture::kLumaBytes);
    // A grey movie has a zero chroma selector and no chroma planes to fill.
    if (current_movie_output().chroma_output().get() != 0) {
      fill_random(chroma_out(), picture::kChromaBytes);
      fill_random(chroma_ref(), picture::kChromaBytes);
    }
  }

  // The 4 x 4 pixels of a plane block.
  static std::vector<std::uint8_t> block_pixels(std::uint32_t plane, std::uint32_t at) {
    std::vector<std::uint8_t> pixels;
    for (std::uint32_t y = 0; y < 4; ++y)
      for (std::uint32_t x = 0; x < 4; ++x) pixels.push_back(rd8(plane + at + 320 * y + x));
    return pixels;
  }

  // Decodes and expects the reference's result.
  void decode_as_reference(const MovieBytes& frame) {
    place_frame(frame, static_cast<std::uint32_t>(frame.size()));
    // The snapshot is taken after the frame is placed and before the guest runs, so both decoders
    // start from the same memory.
    MovieModel expected = MovieModel::capture();
    reference_decode(expected);
    const std::uint32_t esp = g_cpu.esp;
    poison_general_registers();
    const GeneralRegisters before = general_registers();
    const std::uint16_t es = g_cpu.es;
    const std::uint16_t fs = g_cpu.fs;
    game_call<GameFn::movie_decode_frame>();
    GeneralRegisters after = general_registers();
    // EAX carries the result and is checked by itself; copying the old value lets one comparison
    // cover the other registers.
    after.eax = before.eax;
    EXPECT_EQ(g_cpu.eax, 0u);
    EXPECT_EQ(after, before);
    EXPECT_EQ(g_cpu.esp, esp);
    EXPECT_EQ(g_cpu.es, es);
    EXPECT_EQ(g_cpu.fs, fs);
    EXPECT_EQ(MovieModel::capture().first_difference(expected), "");
  }

  std::mt19937 random_{95};
};

// Codes that cover a plane from `block` to its end with skips.
MovieCodeStream& skip_to(MovieCodeStream& codes, std::uint32_t from, std::uint32_t end) {
  // With no blocks left the stream comes back unchanged, since a skip of zero blocks must not be
  // asked for.
  return from < end ? codes.skip(end - from) : codes;
}

TEST_F(FrameDecoder, RandomValidStreamsDecodeAsTheReferenceDoes) {
  for (const bool colour : {false, true}) {
    SCOPED_TRACE(colour ? "colour" : "grey");
    open_decoding(colour);
    fill_planes();
    // The table keeps the vectors of earlier movies; the frames start afresh.
    for (std::uint32_t i = 0; i < 2 * kMotionVectorCapacity; ++i) wr8(kMotionVectorTable + i, 0);
    RandomMovieFrames frames(movie_block_addresses(), colour, colour ? 7 : 3);
    for (int i = 0; i < 8; ++i) {
      SCOPED_TRACE(i);
      // Skipped blocks are marked with 2 in most frames and with 3 in frames 2 and 5, so both
      // values meet states left by earlier frames.
      current_movie_output().copy_value().set(i % 3 == 2 ? 3 : 2);
      decode_as_reference(frames.next(i % 4 == 0));
    }
    game_call<GameFn::movie_output_close>();
  }
}

// Each 4 x 4 isometry on a domain whose samples name their place.
TEST_F(FrameDecoder, RangeBlocksTakeTheirDomainThroughIsometryAndBrightness) {
  open_decoding(false);
  // A domain number counts steps of two pixels, 160 to a row: row 10, column 20 is pixel row 20,
  // column 40, at byte 640 * 10 + 40.
  const std::uint32_t domain = 160 * 10 + 20;  // rows 20-27, columns 40-47
  const std::uint32_t origin = 640 * 10 + 40;
  for (std::uint32_t j = 0; j < 8; ++j)
    for (std::uint32_t i = 0; i < 8; ++i)
      wr8(luma_ref() + origin + 640 * j + 2 * i, static_cast<std::uint8_t>(16 * j + i));
  using Sample =
      std::function<std::pair<std::uint32_t, std::uint32_t>(std::uint32_t, std::uint32_t)>;
  // In order: mirrored left to right, mirrored top to bottom, both, and unchanged. A block takes 4
  // x 4 samples from every second pixel of its domain.
  const std::vector<Sample> isometries{[](std::uint32_t x, std::uint32_t y) {
                                         return std::pair{3 - x, y};
                                       },
                                       [](std::uint32_t x, std::uint32_t y) {
                                         return std::pair{x, 3 - y};
                                       },
                                       [](std::uint32_t x, std::uint32_t y) {
                                         return std::pair{3 - x, 3 - y};
                                       },
                                       [](std::uint32_t x, std::uint32_t y) {
                                         return std::pair{x, y};
                                       }};
  MovieCodeStream codes;
  for (std::uint32_t k = 0; k < 4; ++k) codes.range4(k, 64, domain);
  decode(movie_frame(0, {}, skip_to(codes, 4, 4000).bytes()));
  for (std::uint32_t k = 0; k < 4; ++k)
    for (std::uint32_t y = 0; y < 4; ++y)
      for (std::uint32_t x = 0; x < 4; ++x) {
        const auto [i, j] = isometries[k](x, y);
        // Brightness 64 adds nothing, so only the scaling by 3/4 remains. With isometry 1, pixel
        // (2, 1) takes sample (2, 2), value 34, and becomes (102 + 2) / 4 = 26.
        EXPECT_EQ(rd8(luma_out() + address(k) + 320 * y + x), (3 * (16 * j + i) + 2) / 4)
            << "isometry " << k << " pixel " << x << "," << y;
      }
  // A coded block is marked 0 and a skipped one gets the copy value, here 2.
  EXPECT_EQ(state(map_index(0)), 0);
  EXPECT_EQ(state(map_index(4)), 2);
}

TEST_F(FrameDecoder, EightByEightBlocksTurnTheirDomainAsTheirHandlerSays) {
  open_decoding(false);
  const std::uint32_t domain = 160 * 4;
  for (std::uint32_t j = 0; j < 8; ++j)
    for (std::uint32_t i = 0; i < 8; ++i)
      wr8(luma_ref() + 640 * 4 + 640 * j + 2 * i, static_cast<std::uint8_t>(8 * j + i));
  // Pairs are column and row of the sample for the top-left pixel. They repeat after four entries,
  // so the corner cannot tell isometry 3 from 7.
  const std::pair<std::uint32_t, std::uint32_t> corner_samples[8] = {
      {7, 0}, {0, 7}, {7, 7}, {0, 0}, {7, 0}, {0, 7}, {7, 7}, {0, 0}};
  for (std::uint32_t isometry = 0; isometry < 8; ++isometry) {
    SCOPED_TRACE(isometry);
    MovieCodeStream codes;
    codes.range8(isometry, 127, domain);
    decode(movie_frame(0, {}, skip_to(codes, 4, 4000).bytes()));
    // Table 127 adds 252: the top-left pixel tells the sample it took.
    const auto [i, j] = corner_samples[isometry];
    EXPECT_EQ(rd8(luma_out()), std::min(255u, (3 * (8 * j + i) + 2) / 4 + 252));
    for (std::uint32_t k = 0; k < 4; ++k) EXPECT_EQ(state(map_index(k)), 0);
  }
  // Transposing handlers: pixel (1, 0) samples (0, 1) or its mirror.
  MovieCodeStream codes;
  codes.range8(3, 64, domain);
  decode(movie_frame(0, {}, skip_to(codes, 4, 4000).bytes()));
  // Transposed, pixel (1, 0) takes the sample of value 8 and becomes 26 / 4 = 6; untransposed it
  // would take value 1 and become 1.
  EXPECT_EQ(rd8(luma_out() + 1), (3 * 8 + 2) / 4);
}

TEST_F(FrameDecoder, SkippedBlocksAreCopiedOnceThenMarkedEqual) {
  open_decoding(false);
  fill_planes();
  MovieCodeStream coded;
  coded.raw({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}).skip(3999);
  MovieCodeStream skipped;
  skipped.skip(4000);
  decode(movie_frame(0, {}, skipped.bytes()));
  EXPECT_EQ(state(map_index(0)), 2);
  EXPECT_EQ(block_pixels(luma_out(), address(0)), block_pixels(luma_ref(), address(0)));
  // The reference changes while the output keeps its copy, so a second copy would show as 77.
  wr8(luma_ref() + address(0), 77);
  decode(movie_frame(0, {}, skipped.bytes()));
  // The block was already marked 2, so another skip only raises it to 3 and leaves its pixels
  // alone.
  EXPECT_EQ(state(map_index(0)), 3);
  EXPECT_NE(rd8(luma_out() + address(0)), 77);
  decode(movie_frame(0, {}, coded.bytes()));
  EXPECT_EQ(state(map_index(0)), 0);
  // Offset 321 is row 1, column 1, the sixth raw pixel.
  EXPECT_EQ(rd8(luma_out() + address(0) + 321), 6);
  // With copy value 3 a skip after a coded block copies the pixels, hence the 77, and marks the
  // block 3 at once.
  current_movie_output().copy_value().set(3);
  decode(movie_frame(0, {}, skipped.bytes()));
  EXPECT_EQ(state(map_index(0)), 3);
  EXPECT_EQ(rd8(luma_out() + address(0)), 77);
}

TEST_F(FrameDecoder, RunLengthsOfEachSkipAndMotionForm) {
  open_decoding(false);
  struct Run {
    const char* name;
    std::function<void(MovieCodeStream&)> code;
    std::uint32_t blocks;
  };
  // The lengths sit at the limits of each form: short skips cover 1 to 32 blocks, two-byte long
  // skips 33 to 288, and longer runs need three bytes. A motion run stores its length less 2, so
  // 255 means 257 blocks.
  const std::vector<Run> runs{
      {"skip c=0", [](MovieCodeStream& c) { c.short_skip(1); }, 1},
      {"skip c=31", [](MovieCodeStream& c) { c.short_skip(32); }, 32},
      {"long skip r=0", [](MovieCodeStream& c) { c.long_skip(33); }, 33},
      {"long skip r=255", [](MovieCodeStream& c) { c.long_skip(288); }, 288},
      {"long skip 3 bytes r=0", [](MovieCodeStream& c) { c.long_skip(289); }, 289},
      {"long skip 3 bytes", [](MovieCodeStream& c) { c.long_skip(3000); }, 3000},
      {"motion", [](MovieCodeStream& c) { c.motion(1, 1); }, 1},
      {"motion run r=0", [](MovieCodeStream& c) { c.motion(1, 2); }, 2},
      {"motion run r=255", [](MovieCodeStream& c) { c.motion(1, 257); }, 257}};
  const std::int16_t vectors[2] = {0, 320 * 4};
  for (const Run& run : runs) {
    SCOPED_TRACE(run.name);
    // Without a clear map, a block skipped in the previous round would end at 3 instead of 2.
    game_call<GameFn::clear_block_state_map>();
    MovieCodeStream codes;
    run.code(codes);
    // A raw block after the run shows where the run ended.
    codes.raw({}).skip(4000 - run.blocks - 1);
    decode(movie_frame(0, vectors, codes.bytes()));
    EXPECT_EQ(block_pixels(luma_out(), address(run.blocks)), std::vector<std::uint8_t>(16, 0));
    EXPECT_EQ(state(map_index(run.blocks)), 0);
    // The last block of the run tells its kind: motion counts as coded and leaves 0, a skip leaves
    // 2.
    EXPECT_EQ(state(map_index(run.blocks - 1)),
              std::string(run.name).starts_with("motion") ? 0 : 2);
  }
}

TEST_F(FrameDecoder, MotionCopiesFromTheMovedBlockAndAFrameWithoutVectorsKeepsTheLast) {
  open_decoding(false);
  fill_planes();
  // A vector is one signed byte offset into the plane: 640 + 8 means two rows down and eight
  // pixels right.
  const std::int16_t vectors[3] = {5, -3, 640 + 8};
  MovieCodeStream codes;
  codes.motion(2, 2).skip(3998);
  decode(movie_frame(0, vectors, codes.bytes()));
  for (std::uint32_t block = 0; block < 2; ++block)
    EXPECT_EQ(block_pixels(luma_out(), address(block)),
              block_pixels(luma_ref(), address(block) + 648));
  EXPECT_EQ(rds16(kMotionVectorTable + 4), 648);
  // Changing the stored vector and sending a frame without any shows that the decoder reads the
  // table left by the last frame: the block now comes from offset 9.
  wr16(kMotionVectorTable + 4, 9);
  decode(movie_frame(0, {}, codes.bytes()));
  EXPECT_EQ(block_pixels(luma_out(), address(0)), block_pixels(luma_ref(), address(0) + 9));
}

TEST_F(FrameDecoder, AFrameWithMoreVectorsThanTheTableHoldsKeepsTheFirstAndDecodesNothing) {
  open_decoding(false);
  fill_planes();
  // The table holds 256 vectors, so index 255 is the last one kept and the mark at 256 must not be
  // used.
  std::vector<std::int16_t> vectors(257);
  for (std::size_t i = 0; i < vectors.size(); ++i) vectors[i] = static_cast<std::int16_t>(i);
  vectors[256] = 0x5A5A;
  MovieCodeStream codes;
  const std::vector<std::uint8_t> before = block_pixels(luma_out(), address(0));
  codes.raw({}).skip(3999);
  decode(movie_frame(0, vectors, codes.bytes()));
  EXPECT_EQ(rds16(kMotionVectorTable + 2 * 255), 255);
  EXPECT_EQ(state(0), 0);
  // A decoded raw block would also leave 0 at index 0, but the skip behind it would have set index
  // 1 to 2.
  EXPECT_EQ(state(1), 0);
  EXPECT_EQ(block_pixels(luma_out(), address(0)), before);
}

TEST_F(FrameDecoder, ARunStopsAtThePlaneEndAndTheNextCodeStartsTheChroma) {
  open_decoding(true);
  fill_planes();
  MovieCodeStream codes;
  // After 3990 blocks only 10 remain in the luma plane, so the run of 60 stops there and its other
  // 50 are dropped. The raw block is therefore block 4000, and 1999 more complete the chroma.
  codes.skip(3990).long_skip(60).raw({}).skip(1999);
  decode(movie_frame(0, {}, codes.bytes()));
  // In a colour movie bits 2 and 3 of a luma state can hold merged chroma, so only the low two are
  // compared.
  EXPECT_EQ(state(map_index(3999)) & 3, 2);
  EXPECT_EQ(block_pixels(chroma_out(), address(4000)), std::vector<std::uint8_t>(16, 0));
  EXPECT_EQ(state(map_index(4000)), 0);
  EXPECT_EQ(state(map_index(5999)), 2);
}

TEST_F(FrameDecoder, AnOverrideRedrawsOneBlockOfItsGroup) {
  open_decoding(false);
  fill_planes();
  MovieOverride raw;
  raw.kind = MovieOverride::Kind::raw;
  raw.place = 3;
  raw.pixels.fill(200);
  MovieCodeStream codes;
  // The 8 x 8 code covers blocks 0 to 3 whatever its override does, so the raw code lands on block
  // 4, and 4 + 1 + 3995 fills the plane.
  codes.range8(7, 64, 0, raw).raw({}).skip(3995);
  decode(movie_frame(0, {}, codes.bytes()));
  EXPECT_EQ(block_pixels(luma_out(), address(3)), std::vector<std::uint8_t>(16, 200));
  EXPECT_NE(block_pixels(luma_out(), address(2)), std::vector<std::uint8_t>(16, 200));
  EXPECT_EQ(block_pixels(luma_out(), address(4)), std::vector<std::uint8_t>(16, 0));
  EXPECT_EQ(rd8(frame_decoder_globals::kOverrideFlag), 1);
  // The place is kept as a byte offset into tables of dwords: 4 * 3 = 12.
  EXPECT_EQ(rd32(frame_decoder_globals::kOverridePlace), 12u);

  MovieOverride copy;
  copy.place = 1;
  MovieCodeStream copied;
  copied.range8(7, 64, 0, copy).skip(3996);
  // The map is cleared so that the copied block is marked 2, as after a fresh skip, rather than by
  // its earlier state.
  game_call<GameFn::clear_block_state_map>();
  decode(movie_frame(0, {}, copied.bytes()));
  EXPECT_EQ(state(map_index(1)), 2);
  EXPECT_EQ(block_pixels(luma_out(), address(1)), block_pixels(luma_ref(), address(1)));
  // Only the overridden block counts as skipped; the rest of the group stays coded.
  for (const std::uint32_t block : {0u, 2u, 3u}) EXPECT_EQ(state(map_index(block)), 0);
}

// An override-kind entry that names a continuation hands it the frame: the
// continuation decodes from the chosen block on and returns for the decoder.
TEST_F(FrameDecoder, AnOverrideThatLeavesForAContinuationEndsTheFrameOnce) {
  open_decoding(false);
  fill_planes();
  // The patch handler is a continuation: it goes on decoding the stream itself instead of coming
  // back to the 8 x 8 code.
  wr32(kDecoderOverrideKindTable + 4 * 7, decoder_handler::kPatch);
  MovieCodeStream codes;
  codes.range8(7, 64, 0).bytes(std::vector<std::uint8_t>{7, 0, 0, 1, 2, 3, 4}).skip(4000);
  MovieBytes frame = movie_frame(0, {}, codes.bytes());
  frame[8 + 1] |= 0x80;  // the override bit of the 8 x 8 code
  poison_general_registers();
  const GeneralRegisters before = general_registers();
  const std::uint32_t esp = g_cpu.esp;
  decode(frame);
  GeneralRegisters after = general_registers();
  after.eax = before.eax;
  EXPECT_EQ(after, before);
  // A second return for the same frame would leave the stack pointer moved.
  EXPECT_EQ(g_cpu.esp, esp);
  EXPECT_EQ(g_cpu.eax, 0u);
  // The 8 x 8 code alone would leave 0 here. The 2 shows that the skip of 4000 began again at
  // block 0, and block 3999 shows that it reached the end.
  EXPECT_EQ(state(map_index(0)), 2);
  EXPECT_EQ(state(map_index(3999)), 2);
}

TEST_F(FrameDecoder, APatchChangesFourPixelsAndNoBlockState) {
  open_decoding(false);
  fill_planes();
  MovieCodeStream codes;
  // A patch writes a 2 x 2 square at a plane offset; 321 is row 1, column 1 of block 0. It uses up
  // no block, so one raw block and 3999 skipped ones still fill the plane.
  codes.raw({}).patch(address(0) + 321, {11, 12, 13, 14}).skip(3999);
  decode(movie_frame(0, {}, codes.bytes()));
  EXPECT_EQ(block_pixels(luma_out(), address(0)),
            (std::vector<std::uint8_t>{0, 0, 0, 0, 0, 11, 12, 0, 0, 13, 14, 0, 0, 0, 0, 0}));
  EXPECT_EQ(state(map_index(0)), 0);
  EXPECT_EQ(state(map_index(1)), 2);
}

TEST_F(FrameDecoder, FlagBitsZeroAndTwoExchangeTheBuffersForTheNextFrame) {
  open_decoding(true);
  MovieCodeStream codes;
  codes.skip(6000);
  // The fields are read through this object before and after a decode, so it follows the live
  // record through the exchanges.
  const MovieOutput output = current_movie_output();
  for (const std::uint8_t flags : {0, 1, 4, 8}) {
    SCOPED_TRACE(int{flags});
    const std::uint32_t luma = output.luma_output().get();
    const std::uint32_t chroma = output.chroma_output().get();
    const std::uint8_t pair = output.buffer_pair().get();
    decode(movie_frame(flags, {}, codes.bytes()));
    // 5 is bits 0 and 2, so flags 1 and 4 exchange the buffers while 0 and 8 do not.
    const bool exchanged = (flags & 5) != 0;
    // These globals keep the buffers the frame was drawn into, even when it ends with an exchange.
    EXPECT_EQ(rd32(frame_decoder_globals::kLumaOutputEntry), luma);
    EXPECT_EQ(rd32(frame_decoder_globals::kChromaOutputEntry), chroma);
    EXPECT_EQ(output.luma_reference().get() == luma, exchanged);
    EXPECT_EQ(output.chroma_reference().get() == chroma, exchanged);
    EXPECT_EQ(output.buffer_pair().get(), exchanged ? pair ^ 1 : pair);
  }
}

TEST_F(FrameDecoder, ChromaStatesMergeIntoTheLumaBlocksTheyCover) {
  open_decoding(true);
  MovieCodeStream codes;
  codes.skip(4000);
  // U block 0 stays coded (0) in the second frame; V block 1 stays too.
  codes.raw({}).skip(1).skip(998).skip(1).raw({}).skip(998);
  decode(movie_frame(0, {}, codes.bytes()));
  decode(movie_frame(0, {}, codes.bytes()));
  current_movie_output().copy_value().set(3);
  decode(movie_frame(0, {}, codes.bytes()));
  // Luma blocks under chroma block (0, 0): U 0, V 3: nothing merged.
  EXPECT_EQ(state(0), 3);
  // Under chroma block (0, 1): U 3, V 0.
  EXPECT_EQ(state(2), 3);
  // Under chroma block (0, 2): U and V 3.
  for (const std::uint32_t s : {4u, 5u, 84u, 85u}) EXPECT_EQ(state(s), 15) << s;
  game_call<GameFn::clear_block_state_map>();
  current_movie_output().copy_value().set(2);
  decode(movie_frame(0, {}, codes.bytes()));
  // U 2 and V 2 after a clear: bit 1 moves to bit 3.
  EXPECT_EQ(state(4), 2 | 8);
}

TEST_F(FrameDecoder, AGreyMovieEndsAfterItsLumaBlocks) {
  open_decoding(false);
  MovieCodeStream codes;
  // The raw code stands where a colour movie would begin its chroma. A grey one must stop before
  // it, with one plane finished.
  codes.skip(4000).raw({});
  decode(movie_frame(0, {}, codes.bytes()));
  EXPECT_EQ(state(0), 2);
  EXPECT_EQ(rd16(frame_decoder_globals::kPlanesFinished), 1);
}

using FrameDecoderDeathTest = FrameDecoder;

TEST_F(FrameDecoderDeathTest, AnUnknownHandlerAddressEndsInTheJumpDispatcher) {
  open_decoding(false);
  // Raw codes are dispatched through entry 6 of the kind table, so the code below jumps to the
  // address put there.
  wr32(kDecoderKindTable + 4 * 6, 0x4E9999);
  MovieCodeStream codes;
  codes.raw({});
  // The statement runs in a child process, so the exit does not end the test program.
  EXPECT_EXIT(decode(movie_frame(0, {}, codes.bytes())), ::testing::ExitedWithCode(1),
              "jump to unknown code 004e9999 from 004e5740");
}

TEST_F(FrameDecoder, MalformedStreamsEndWithoutAStrayWrite) {
  struct Case {
    const char* name;
    bool colour;
    std::function<MovieBytes()> frame;
    // The cut shortens only the length the decoder is told; the watch still gets the size of the
    // whole frame.
    std::uint32_t chunk_cut = 0;  // bytes cut off the end of the chunk
  };
  const auto codes_of = [](const std::function<void(MovieCodeStream&)>& make) {
    MovieCodeStream codes;
    make(codes);
    return codes.bytes();
  };
  std::mt19937 random(5);
  MovieBytes noise(20000);
  for (auto& byte : noise) byte = static_cast<std::uint8_t>(random());
  const std::vector<Case> cases{
      {"257 vectors", true,
       [&] {
         return movie_frame(1, std::vector<std::int16_t>(257, 99),
                            codes_of([](auto& c) { c.raw({}); }));
       }},
      {"5000 vectors", false,
       [&] {
         return movie_frame(0, std::vector<std::int16_t>(5000, -7),
                            codes_of([](auto& c) { c.raw({}); }));
       }},
      {"a run across the plane end", true,
       [&] {
         // The long run asks for far more than the 10 luma blocks left; what follows belongs to
         // the chroma.
         return movie_frame(0, {},
                            codes_of([](auto& c) { c.skip(3990).long_skip(60000).skip(30); }));
       }},
      {"a motion run across the frame end", true,
       [&] {
         const std::int16_t vectors[1] = {0};
         // One block is left in the frame while the run asks for 200.
         return movie_frame(0, vectors, codes_of([](auto& c) { c.skip(5999).motion(0, 200); }));
       }},
      {"an 8x8 group in the last chroma row", true,
       [&] {
         // Block 4960 opens the last row of the U plane, 24 rows of 40 blocks after 4000, so a
         // square of 2 x 2 blocks there has no lower half.
         return movie_frame(0, {},
                            codes_of([](auto& c) { c.skip(4960).range8(2, 5, 100).skip(100); }));
       }},
      {"an 8x8 group in the last V row", true,
       [&] {
         return movie_frame(0, {}, codes_of([](auto& c) { c.skip(5996).range8(2, 5, 100); }));
       }},
      {"an unaligned 8x8 group in the last luma row", false,
       [&] {
         // Blocks 3998 to 4001 cross the plane's end, and domain 16383 lies behind the 16000 that
         // the displacement table lists.
         return movie_frame(0, {}, codes_of([](auto& c) { c.skip(3998).range8(0, 5, 16383); }));
       }},
      {"an override past the plane end", false,
       [&] {
         MovieOverride raw;
         raw.kind = MovieOverride::Kind::raw;
         raw.place = 3;
         // Place 3 after block 3998 means block 4001, beyond the 4000 of the luma plane.
         return movie_frame(0, {}, codes_of([&](auto& c) { c.skip(3998).range8(0, 5, 0, raw); }));
       }},
      {"a patch at the plane's end", true,
       [&] {
         return movie_frame(
             0, {}, codes_of([](auto& c) {
               // The square's last pixel is 321 bytes on: 63679 + 321 = 64000 is the first byte
               // behind the luma plane, and 31800 + 320 is already behind the 32000 chroma bytes.
               c.patch(63679, {1, 2, 3, 4}).skip(3000).patch(31800, {1, 2, 3, 4}).skip(3000);
             }));
       }},
      {"a stream cut short", true,
       [&] {
         return movie_frame(0, {}, codes_of([](auto& c) { c.skip(200).raw({}).range8(1, 2, 3); }));
       },
       9},
      {"random bytes", true, [&] { return movie_frame(0, {}, noise); }},
      {"random bytes with vectors", false,
       [&] { return movie_frame(4, std::vector<std::int16_t>(16, 30000), noise); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    open_decoding(c.colour);
    fill_planes();
    const MovieBytes frame = c.frame();
    place_frame(frame, static_cast<std::uint32_t>(frame.size() - c.chunk_cut));
    // The watch starts after the fills and the placed frame, so that only writes by the decoder
    // can count as stray.
    const MovieMemoryWatch memory(kFrameData, static_cast<std::uint32_t>(frame.size()));
    game_call<GameFn::movie_decode_frame>();
    EXPECT_EQ(memory.first_stray(), 0u);
    // Closing here lets the next case open its own output, grey or colour.
    game_call<GameFn::movie_output_close>();
  }
}

}  // namespace
