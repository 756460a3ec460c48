// The per-frame step and the banked screen output: the split table, the
// pictures that decoded frames leave in the runtime's frame buffer, what is
// redrawn when, the palette's way to the screen, and frames placed at the
// screen's edges and past them.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <random>
#include <vector>

#include "game/binding/game_function.h"
#include "game/movies/colour_map.h"
#include "game/movies/doubled_output.h"
#include "game/movies/frame_decoder.h"
#include "game/movies/movie_output.h"
#include "game/movies/pixel_routines.h"
#include "game/movies/screen_output.h"
#include "game/video/vesa_queries.h"
#include "tests/game/movies/movie_test.h"
#include "tests/game/movies/reference_decoder.h"
#include "tests/game/support/game_call_recorder.h"
#include "tests/game/support/movie_memory_watch.h"
#include "tests/support/video_fixture.h"

namespace {

namespace screen_picture = movie_picture;
namespace globals = screen_output_globals;

// Second argument of the per-frame step: where the tests look for the value it reports.
constexpr std::uint32_t kRangeOut = 0x00720000;
constexpr std::uint32_t kNewColours = 0x00700400;

// Fixture for the drawing tests. A movie has to be open before place_at, fill_planes or
// show_frame, which work on the current movie output; a test that opens several movies closes each
// before the next.
class ScreenOutput : public MovieTest {
 protected:
  // A colour movie of pixel `format` opened for a screen of `width` x
  // `height`, drawn through the VESA bank routine.
  static void open_on_screen(std::uint16_t format, std::uint16_t width, std::uint16_t height) {
    const MovieDecodeHeader header = poke_header(true, format);
    header.screen_width().set(width);
    header.screen_height().set(height);
    header.bank_routine().set(guest_address_of(GameFn::bank_set_vesa));
    // A failed ASSERT ends this helper but not the test that called it.
    ASSERT_EQ(open_output(), 0);
    // 48 colours of three components, each from 0 to 63.
    for (std::uint32_t i = 0; i < 3 * 48; ++i)
      wr8(kNewColours + i, static_cast<std::uint8_t>((i * 11) % 64));
  }

  // The VESA mode, and window A for the VESA bank routine.
  static void set_vesa_mode(std::uint16_t mode) {
    VideoFixture::set_vesa_mode(mode);
    wr8(kWindowAUsable, 3);
    wr8(kBankShift, 0);
  }

  // Also ties the frame record to the output. reference_decode and direct calls of the screen
  // output need that link when the per-frame step has not run yet.
  static void place_at(std::uint16_t x, std::uint16_t y) {
    current_movie_output().frame().set(kMovieFrameRecord.address());
    kMovieFrameRecord.x().set(x);
    kMovieFrameRecord.y().set(y);
  }

  // Runs the whole per-frame step, decoding included, unlike a direct call of
  // output_frame_to_screen.
  static std::uint32_t show_frame() {
    return game_call<GameFn::movie_output_frame>(kMovieFrameRecord.address(), kRangeOut);
  }

  static void fill_planes(std::uint32_t seed) {
    std::mt19937 random(seed);
    const MovieOutput output = current_movie_output();
    for (const std::uint32_t entry : {output.luma_output().get(), output.luma_reference().get()})
      for (std::uint32_t i = 0; i < screen_picture::kLumaBytes; ++i)
        wr8(descriptor_base(entry) + i, static_cast<std::uint8_t>(random()));
    for (const std::uint32_t entry : {output.chroma_output().get(), output.chroma_reference().get()})
      for (std::uint32_t i = 0; i < screen_picture::kChromaBytes; ++i)
        wr8(descriptor_base(entry) + i, static_cast<std::uint8_t>(random()));
    // A movie without a colour map skips this. The map's bytes are made odd, so no pixel drawn
    // through it is 0 and one left out shows against a cleared buffer.
    if (output.colour_map().get() != 0)
      for (std::uint32_t i = 0; i < kColourMapBytes; ++i)
        wr8(descriptor_base(output.colour_map().get()) + i, static_cast<std::uint8_t>(random() | 1));
  }
};

// A comparable copy of a split table entry; fields left out of an expected value are 0.
struct SplitFields {
  std::uint16_t rows = 0, split_rows = 0, head = 0, next_start = 0, tail = 0, tail_rows = 0;
  friend bool operator==(const SplitFields&, const SplitFields&) = default;
};

std::ostream& operator<<(std::ostream& out, const SplitFields& f) {
  return out << "{" << f.rows << ", " << f.split_rows << ", " << f.head << ", " << f.next_start
             << ", " << f.tail << ", " << f.tail_rows << "}";
}

TEST_F(ScreenOutput, BankSplitsOfOneBankAndOfAFrameAcrossThree) {
  struct Case {
    std::uint16_t screen_width;
    std::uint32_t offset;
    std::vector<SplitFields> entries;  // the last one: rows only
  };
  // The second frame starts at byte 89760, which is 24224 into bank 1. Sixteen block rows of 4 *
  // 640 bytes reach 65184; one more pixel row ends at 65504, and the next starts at 65824, or 288
  // in bank 2, with 3 rows of the cut block row left. From there those 3 rows, 24 block rows and 3
  // pixel rows fit, and the next row starts at 32 in bank 3. In block rows that is 16 + 1 + 24 + 1
  // + 8 = 50.
  const Case cases[] = {
      {320, 0, {{50, 0, 0}}},
      {640, 140 * 640 + 160, {{16, 1, 0, 288, 0, 3}, {24, 3, 0, 32, 0, 1}, {8, 0, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.screen_width);
    open_on_screen(0, c.screen_width, 480);
    wr32(globals::kScreenOffset, c.offset);
    // compute_bank_splits takes the output's address in edi, not as a call argument.
    g_cpu.edi = current_movie_output().address();
    game_call<GameFn::compute_bank_splits>();
    ASSERT_EQ(rd16(globals::kBankCount), c.entries.size());
    for (std::uint32_t i = 0; i < c.entries.size(); ++i) {
      const BankSplitEntry e = bank_split_entry(static_cast<std::int32_t>(i));
      SplitFields got{e.block_rows().get(), e.split_rows().get(), e.head_bytes().get(), 0, 0, 0};
      // No bank follows the last entry, so its remaining fields are not compared and stay 0.
      if (i + 1 < c.entries.size()) {
        got.next_start = e.next_row_start().get();
        got.tail = e.tail_bytes().get();
        got.tail_rows = e.tail_rows().get();
      }
      EXPECT_EQ(got, c.entries[i]) << "entry " << i;
    }
    game_call<GameFn::movie_output_close>();
  }
}

TEST_F(ScreenOutput, DecodedFramesLeaveTheOraclesPictureInTheFrameBuffer) {
  // For the frame at (0, 100), byte 64000 is the start; two rows of 640 reach 65280, and the third
  // row is cut after 256 of its 320 bytes.
  struct Case {
    const char* name;
    std::uint16_t format, mode, width, height, x, y;
    std::uint32_t bytes_per_pixel;
  };
  // At (0, 100) a bank ends inside a row: its head and tail are copied.
  const Case cases[] = {{"8-bit colour on 640 x 480", 0, 0x101, 640, 480, 160, 140, 1},
                        {"8-bit colour on 640 x 480, a row cut", 0, 0x101, 640, 480, 0, 100, 1},
                        {"16-bit colour on 320 x 200", 3, 0x10E, 320, 200, 0, 0, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VideoFixture video;
    set_vesa_mode(c.mode);
    open_on_screen(c.format, c.width, c.height);
    // The table keeps the vectors of earlier movies; the frames start afresh.
    for (std::uint32_t i = 0; i < 2 * kMotionVectorCapacity; ++i) wr8(kMotionVectorTable + i, 0);
    RandomMovieFrames frames(movie_block_addresses(), true, c.mode + c.y);
    std::vector<std::uint8_t> screen(c.width * c.bytes_per_pixel * c.height, 0);
    // `screen` carries over from frame to frame, because blocks that are not redrawn must still
    // show the earlier picture.
    for (int i = 0; i < 3; ++i) {
      SCOPED_TRACE(i);
      const bool key = i == 0;
      const MovieBytes frame = frames.next(key);
      place_frame(frame, static_cast<std::uint32_t>(frame.size()));
      place_at(c.x, c.y);
      const bool new_palette = key && c.format == 0;
      kMovieFrameRecord.new_colours().set(new_palette ? kNewColours : 0);
      // Captured before show_frame, which decodes the same frame in guest memory and changes the
      // state the prediction starts from.
      MovieModel expected = MovieModel::capture();
      // A key frame takes 16 passes, each with the previous pass's result as its reference.
      for (int pass = 0; pass < (key ? 16 : 1); ++pass) reference_decode(expected);
      // The range bit belongs to the palette change, which reference_decode does not model.
      if (new_palette) expected.buffer_pair ^= MovieOutput::kSecondRange;
      ASSERT_EQ(show_frame(), 0u);
      // The output clears the state map it drew by.
      MovieModel decoded = MovieModel::capture();
      decoded.states = expected.states;
      ASSERT_EQ(decoded.first_difference(expected), "");
      const MovieOutput output = current_movie_output();
      // Read after the step, so the expected picture goes through the map that belongs to the new
      // palette.
      const std::uint32_t map =
          c.format == 0 ? descriptor_base(output.colour_map().get()) : 0;
      const std::uint32_t pitch = c.width * c.bytes_per_pixel;
      const std::uint32_t screen_bytes = pitch * c.height;
      // The expected picture takes its planes from the decoder's globals, since the output and
      // reference fields of the record may have changed places during decoding.
      ASSERT_EQ(screen.size(), screen_bytes);
      // The first frame and the palette's change redraw every block.
      draw_movie_picture(screen, pitch, c.y * pitch + c.x * c.bytes_per_pixel,
                    expected.planes.at(rd32(frame_decoder_globals::kLumaOutputEntry)),
                    expected.planes.at(rd32(frame_decoder_globals::kChromaOutputEntry)), map,
                    key ? nullptr : &expected.states);
      EXPECT_EQ(VideoFixture::video_bytes(0, screen_bytes), screen);
    }
    game_call<GameFn::movie_output_close>();
  }
}

TEST_F(ScreenOutput, UnchangedBlocksAreNotRedrawnButSplitRowsAndEveryBankAre) {
  open_on_screen(0, 640, 480);
  fill_planes(3);
  place_at(160, 140);
  GameCallRecorder recorder;
  std::vector<std::uint32_t> banks;
  std::vector<std::uint32_t> outputs;
  // The fakes just note the bank number in al and the block's destination in edi; returning eax
  // leaves that register as it was.
  recorder.fake(GameFn::bank_set_vesa, 0, [&banks](const RecordedCall&) {
    banks.push_back(g_cpu.eax & 0xFF);
    return g_cpu.eax;
  });
  recorder.fake(GameFn::put_block_map8, 0, [&outputs](const RecordedCall&) {
    outputs.push_back(g_cpu.edi);
    return g_cpu.eax;
  });
  game_call<GameFn::output_frame_to_screen>();
  EXPECT_EQ(outputs.size(), screen_picture::kLumaBlocks);
  EXPECT_EQ(banks, (std::vector<std::uint32_t>{1, 2, 3}));

  // With every state unchanged, the cut block rows alone are left to draw, yet the output must
  // still step through all three banks.
  for (std::uint32_t i = 0; i < screen_picture::kBlocks; ++i) wr8(kBlockStateMap + i, kBlockUnchanged);
  banks.clear();
  outputs.clear();
  const GeneralRegisters before = general_registers();
  game_call<GameFn::output_frame_to_screen>();
  GeneralRegisters after = general_registers();
  // eax is the one register the call may change.
  after.eax = before.eax;
  EXPECT_EQ(after, before);
  EXPECT_EQ(banks, (std::vector<std::uint32_t>{1, 2, 3}));
  // The two split block rows, each block into the staging buffer.
  ASSERT_EQ(outputs.size(), 160u);
  // A block row has 80 blocks of 4 bytes, so the staging address starts over after each 80 calls.
  for (std::uint32_t n = 0; n < outputs.size(); ++n)
    EXPECT_EQ(outputs[n], globals::kStaging + 4 * (n % 80)) << n;
  EXPECT_EQ(rd32(output_geometry::kPitch), 640u);

  // A full redraw request draws every block again at the same place.
  current_movie_output().full_redraw().set(1);
  outputs.clear();
  game_call<GameFn::output_frame_to_screen>();
  EXPECT_EQ(outputs.size(), screen_picture::kLumaBlocks);
  // The request holds for one draw and is then cleared.
  EXPECT_EQ(current_movie_output().full_redraw().get(), 0u);
}

using ScreenOutputDeathTest = ScreenOutput;

// Format 3 picks entry 3 of the routine table. The exit happens in the child process that
// EXPECT_EXIT starts, so the test run itself goes on.
TEST_F(ScreenOutputDeathTest, APixelRoutineAddressThatNothingServesIsFatal) {
  open_on_screen(3, 320, 200);
  place_at(0, 0);
  wr32(kPixelRoutineTable + 4 * 3, 0x4E9999);
  EXPECT_EXIT(game_call<GameFn::output_frame_to_screen>(), ::testing::ExitedWithCode(1),
              "movie output: no pixel routine at 004e9999");
}

// The per-frame step with its neighbours faked: what it decodes, shows and
// does with the palette and the record.
class FrameStep : public ScreenOutput {
 protected:
  // Replaces the functions the step calls, so a test sees which calls it makes and in what order.
  // The recorder is a member because the fakes have to last through the test body.
  void SetUp() override {
    ScreenOutput::SetUp();
    open_on_screen(0, 640, 480);
    // The decoder gets the output record in eax and the pass number in ebx, so both are read from
    // the registers.
    recorder_.fake(GameFn::movie_decode_frame, 0, [this](const RecordedCall&) {
      passes_.push_back(g_cpu.ebx);
      EXPECT_EQ(g_cpu.eax, current_movie_output().address());
      return 0u;
    });
    recorder_.fake(GameFn::output_frame_to_screen, 0, [](const RecordedCall&) { return 0u; });
    recorder_.fake(GameFn::build_inverse_colour_map, 2, [](const RecordedCall&) { return 0u; });
    recorder_.fake(GameFn::dac_upload, 3);
    recorder_.fake(GameFn::clear_block_state_map, 0);
  }

  // A frame with `flags` and the record's requests.
  void step(std::uint8_t flags, std::uint16_t skip, std::uint16_t decode_only,
            std::uint32_t colours) {
    // Byte 4 of the frame holds the flags; the zeros in bytes 6 and 7 are its vector count.
    poke_bytes(kFrameData, {0, 0, 0, 0, flags, 0, 0, 0});
    kMovieFrameRecord.data().set(kFrameData);
    kMovieFrameRecord.skip_request().set(skip);
    kMovieFrameRecord.decode_only().set(decode_only);
    kMovieFrameRecord.new_colours().set(colours);
    // Cleared right before the call, so the counts belong to this step alone. The pattern at
    // kRangeOut tells a step that reports nothing from one that reports a value.
    passes_.clear();
    recorder_.clear();
    wr32(kRangeOut, 0xEEEEEEEE);
    EXPECT_EQ(show_frame(), 0u);
  }

  // Both functions in one list, which lets a test check their order too.
  std::vector<RecordedCall> palette_calls() const {
    return recorder_.calls_among({GameFn::build_inverse_colour_map, GameFn::dac_upload});
  }
  std::size_t shown() const { return recorder_.calls_of(GameFn::output_frame_to_screen).size(); }

  GameCallRecorder recorder_;
  std::vector<std::uint32_t> passes_;
};

TEST_F(FrameStep, FlagsAndRequestsChooseDecodingShowingAndTheNextCopyValue) {
  struct Case {
    const char* name;
    std::uint8_t flags;
    std::uint16_t skip, decode_only;
    std::size_t passes, shown;
    std::uint8_t copy_value;
    std::uint16_t full_redraw;
  };
  // A skip request drops a plain frame, but flag 4 has it decoded and shown all the same, with 3
  // as the next copy value. A frame that is decoded only asks for a full redraw, as the screen has
  // missed it. Flag 8 wins over the key flag and both requests.
  const Case cases[] = {
      {"plain", 0, 0, 0, 1, 1, 2, 0},
      {"key frame", 1, 0, 0, 16, 1, 2, 0},
      {"dropped when late", 0, 1, 0, 0, 0, 2, 0},
      {"decoded though late", 4, 1, 0, 1, 1, 3, 0},
      {"decoded only", 0, 0, 1, 1, 0, 2, 1},
      {"empty", 8 | 1, 1, 1, 0, 0, 2, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const MovieOutput output = current_movie_output();
    // 7 is no expected copy value, so a match proves that the step wrote it. The 1 in buffer_pair
    // is what a decoded frame must report at kRangeOut.
    output.copy_value().set(7);
    output.full_redraw().set(0);
    output.buffer_pair().set(1);
    step(c.flags, c.skip, c.decode_only, 0);
    EXPECT_EQ(passes_.size(), c.passes);
    if (c.passes == 16) {
      // The number of the first pass is not checked; the later ones must count from 1 to 15.
      EXPECT_EQ(std::vector<std::uint32_t>(passes_.begin() + 1, passes_.end()),
                (std::vector<std::uint32_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}));
    }
    EXPECT_EQ(shown(), c.shown);
    EXPECT_EQ(output.copy_value().get(), c.copy_value);
    EXPECT_EQ(output.full_redraw().get(), c.full_redraw);
    EXPECT_EQ(rd32(kRangeOut), c.passes != 0 ? 1u : 0xEEEEEEEEu);
    // A frame that is not decoded must still use up the skip request, or the next one would be
    // dropped as well.
    if (c.passes == 0) {
      EXPECT_EQ(kMovieFrameRecord.skip_request().get(), 0u);
    }
    EXPECT_EQ(output.frame().get(), kMovieFrameRecord.address());
  }
}

TEST_F(FrameStep, ANewPaletteLoadsTheOtherRangeAndRedrawsEverything) {
  // Read before the step, which exchanges the two ranges and flips the range bit.
  const MovieOutput output = current_movie_output();
  const std::uint16_t next = output.next_range().get();
  const std::uint16_t in_use = output.range_in_use().get();
  const std::uint8_t pair = output.buffer_pair().get();
  step(0, 0, 0, kNewColours);
  // The inverse map is built before the colours go to the DAC, and both calls name the range that
  // was not in use.
  EXPECT_EQ(palette_calls(), (std::vector<RecordedCall>{
                                 {GameFn::build_inverse_colour_map, {kNewColours, next}},
                                 {GameFn::dac_upload, {kNewColours, next, 48}}}));
  EXPECT_EQ(recorder_.calls_of(GameFn::clear_block_state_map).size(), 1u);
  EXPECT_EQ(output.range_in_use().get(), next);
  EXPECT_EQ(output.next_range().get(), in_use);
  EXPECT_EQ(output.buffer_pair().get(), pair ^ MovieOutput::kSecondRange);
  EXPECT_EQ(rd32(kRangeOut), pair ^ MovieOutput::kSecondRange);
  EXPECT_EQ(output.full_redraw().get(), 1u);
  EXPECT_EQ(shown(), 1u);

  // A late frame with new colours is still decoded and shown; an empty one
  // leaves the palette alone.
  step(0, 1, 0, kNewColours);
  EXPECT_EQ(passes_.size(), 1u);
  EXPECT_EQ(palette_calls().size(), 2u);
  // Flag 8 leaves the recorder empty: no decoding, no palette call and no drawing.
  step(8, 0, 0, kNewColours);
  EXPECT_TRUE(recorder_.calls().empty());
}

TEST_F(FrameStep, APaletteOfAFrameNotShownWaitsForTheNextShownFrame) {
  const MovieOutput output = current_movie_output();
  const std::uint16_t next = output.next_range().get();
  step(0, 0, 1, kNewColours);
  EXPECT_TRUE(palette_calls().empty());
  EXPECT_EQ(output.palette_pending().get(), 1u);
  EXPECT_EQ(peek_bytes(output.pending_palette().get(), 3 * 48), peek_bytes(kNewColours, 3 * 48));
  // A second frame that is not shown and brings no colours must not load or drop the waiting
  // palette.
  step(0, 0, 1, 0);
  EXPECT_TRUE(palette_calls().empty());
  step(0, 0, 0, 0);
  const std::uint32_t pending = output.pending_palette().get();
  // The step had no colours of its own, so both calls must take the pending palette, for the range
  // that was next when it arrived.
  EXPECT_EQ(palette_calls(), (std::vector<RecordedCall>{
                                 {GameFn::build_inverse_colour_map, {pending, next}},
                                 {GameFn::dac_upload, {pending, next, 48}}}));
  EXPECT_EQ(output.palette_pending().get(), 0u);
  EXPECT_EQ(shown(), 1u);
}

TEST_F(FrameStep, ADirectColourMovieIgnoresNewColours) {
  game_call<GameFn::movie_output_close>();
  open_on_screen(3, 320, 200);
  // A late frame with new colours is decoded in an 8-bit movie. Here the colours count for
  // nothing, so the skip request drops the frame.
  step(0, 1, 0, kNewColours);
  EXPECT_TRUE(palette_calls().empty());
  EXPECT_TRUE(passes_.empty());
}

TEST_F(ScreenOutput, FramesAtAndPastTheScreensEdgesWriteOnlyTheWindowStagingAndStateMap) {
  struct Case {
    std::uint16_t format, width, height, pitch, x, y;
  };
  // The positions go from the origin over the last pixel to 65535, the largest the fields hold.
  // With rows 100 bytes apart, (36, 603) is byte 60336, which leaves 5200 bytes or 52 row starts
  // in the bank; the last of these rows starts at 65436 and its 320 bytes end at 65756, past
  // 65536.
  const Case cases[] = {
      {0, 640, 480, 0, 0, 0},         {0, 640, 480, 0, 320, 280},
      {0, 640, 480, 0, 639, 479},     {0, 640, 480, 0, 600, 300},
      {0, 640, 480, 0, 0, 470},       {0, 640, 480, 0, 65535, 65535},
      {3, 320, 200, 0, 319, 199},     {3, 320, 200, 0, 1, 100},
      {5, 640, 480, 0, 100, 300},     {0, 640, 480, 100, 10, 10},
      {0, 640, 480, 65535, 3, 2},     {3, 320, 200, 1282, 7, 50},
      // Rows 100 bytes apart: the last whole block row of the first bank
      // ends past it.
      {0, 640, 480, 100, 36, 603},
      // A screen within one window has no bank routine to call.
      {0, 320, 200, 0, 0, 150},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "format " << c.format << " pitch " << c.pitch << " at "
                                    << c.x << ", " << c.y);
    const MovieDecodeHeader header = poke_header(true, c.format);
    header.screen_width().set(c.width);
    header.screen_height().set(c.height);
    header.pitch().set(c.pitch);
    // 320 x 200 at one byte a pixel takes 64000 bytes and fits one window of 65536; the
    // direct-colour cases are larger and need banks.
    const bool banked = c.format != 0 || c.width * c.height >= 0x10000;
    header.bank_routine().set(banked ? guest_address_of(GameFn::bank_set_vesa) : 0);
    ASSERT_EQ(open_output(), 0);
    fill_planes(c.x + c.y);
    g_movie_frame_chunk_end = 0;
    // No frame is decoded in this test, so it names the planes to draw itself.
    wr32(frame_decoder_globals::kLumaOutputEntry, current_movie_output().luma_output().get());
    wr32(frame_decoder_globals::kChromaOutputEntry, current_movie_output().chroma_output().get());
    place_at(c.x, c.y);
    GameCallRecorder recorder;
    // With the bank switch faked, the bytes of every bank land in the same window, 0xA0000 to
    // 0xB0000.
    recorder.fake(GameFn::bank_set_vesa, 0, [](const RecordedCall&) { return g_cpu.eax; });
    MovieMemoryWatch watch(kFrameData, 16);
    // watch() gives the range to look at and own() the parts that may be written. The margins on
    // both sides of the window catch rows that run off either end, and first_stray() is 0 when
    // nothing did.
    watch.watch(0x90000, 0xC0000);
    watch.own(0xA0000, 0xB0000);
    watch.own(globals::kStaging, globals::kStaging + globals::kStagingBytes);
    watch.own(globals::kStagingRead, kBankSplitTable + kBankSplitCapacity * BankSplitEntry::kBytes);
    watch.own(globals::kBankNumber, globals::kBankNumber + 1);
    game_call<GameFn::output_frame_to_screen>();
    EXPECT_EQ(watch.first_stray(), 0u);
    game_call<GameFn::movie_output_close>();
  }
}

// A guest block standing for the doubled output's frame buffer and the
// staging row behind it.
constexpr std::uint32_t kDoubledFrameBuffer = 0x00740000;

// The player's double-size output: the bank routine moves the output into
// the frame buffer, which the picture fills at its own row length; a frame
// the split table would take past the buffer's end leaves it and all else
// untouched.
TEST_F(ScreenOutput, ADoubledMovieIsDrawnIntoItsFrameBufferAndNeverPastIt) {
  struct Case {
    const char* name;
    std::uint16_t format, pitch, y;
    std::uint32_t bytes_per_pixel, staging_after;
    bool drawn;
  };
  // 320 * 200 = 64000 bytes fit in 0x10000, and 640 * 200 = 128000 fit in 0x20000. Rows of 400
  // bytes would need about 80000 of 65536, and starting at row 100 would end near 300 * 640 =
  // 192000 of 131072, so these two are not drawn.
  const Case cases[] = {
      {"8-bit, one bank", 0, 320, 0, 1, 0x10000, true},
      {"16-bit, a row cut by the bank end", 3, 640, 0, 2, 0x20000, true},
      {"8-bit, rows longer than the buffer holds", 0, 400, 0, 1, 0x10000, false},
      {"16-bit, placed below the top", 3, 640, 100, 2, 0x20000, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const MovieDecodeHeader header = poke_header(true, c.format);
    header.screen_width().set(640);
    header.screen_height().set(480);
    header.pitch().set(c.pitch);
    header.bank_routine().set(guest_address_of(GameFn::reset_output_pointer));
    ASSERT_EQ(open_output(), 0);
    fill_planes(c.pitch + c.y);
    wr32(frame_decoder_globals::kLumaOutputEntry, current_movie_output().luma_output().get());
    wr32(frame_decoder_globals::kChromaOutputEntry, current_movie_output().chroma_output().get());
    wr32(doubled_output::kFrameBuffer, kDoubledFrameBuffer);
    // The staging row begins right at the buffer's end, so a write past the buffer would run into
    // it.
    wr32(doubled_output::kStagingRow, kDoubledFrameBuffer + c.staging_after);
    const std::uint32_t buffer_end = kDoubledFrameBuffer + c.staging_after;
    // Cleared to match the zero-filled expected picture; the comparison also covers the bytes
    // behind the last row.
    for (std::uint32_t at = kDoubledFrameBuffer; at < buffer_end; ++at) wr8(at, 0);
    place_at(0, c.y);
    MovieMemoryWatch watch(kFrameData, 16);
    // The screen window is watched but not owned here, so a write to it counts as stray.
    watch.watch(0x90000, 0xC0000);
    watch.watch(kDoubledFrameBuffer - 0x1000, buffer_end + 0x1000);
    watch.own(globals::kStaging, globals::kStaging + globals::kStagingBytes);
    watch.own(globals::kStagingRead, kBankSplitTable + kBankSplitCapacity * BankSplitEntry::kBytes);
    watch.own(globals::kBankNumber, globals::kBankNumber + 1);
    watch.own(kDoubledFrameBuffer, buffer_end);
    game_call<GameFn::output_frame_to_screen>();
    EXPECT_EQ(watch.first_stray(), 0u);
    if (c.drawn) {
      const MovieOutput output = current_movie_output();
      const auto plane = [](std::uint32_t entry, std::uint32_t bytes) {
        const std::uint8_t* first = guest_ptr(descriptor_base(entry));
        return std::vector<std::uint8_t>(first, first + bytes);
      };
      // Sized to the whole buffer, not to the picture. The null states passed below make every
      // block count as redrawn.
      std::vector<std::uint8_t> picture(std::size_t{c.staging_after}, 0);
      draw_movie_picture(picture, c.pitch, 0,
                         plane(output.luma_output().get(), screen_picture::kLumaBytes),
                         plane(output.chroma_output().get(), screen_picture::kChromaBytes),
                         c.format == 0 ? descriptor_base(output.colour_map().get()) : 0, nullptr);
      EXPECT_EQ(std::vector<std::uint8_t>(guest_ptr(kDoubledFrameBuffer), guest_ptr(buffer_end)),
                picture);
    }
    game_call<GameFn::movie_output_close>();
  }
}

}  // namespace
