/*
 * Opens the movie output for grey, direct colour and 8-bit colour movies and checks what the
 * opening leaves in guest memory, in the descriptors and in the VGA DAC. Each test writes a decode
 * header, opens the output, reads the current output record and closes it again, after which no
 * heap block or descriptor may remain. One test makes every allocation and descriptor call fail in
 * turn to check the same clean-up on the failure paths. The heap and descriptor fakes keep counts,
 * so they are reset before each kind or failure.
 */
#include <gtest/gtest.h>

#include <vector>

#include "game/binding/game_function.h"
#include "game/movies/colour_map.h"
#include "game/movies/frame_decoder.h"
#include "game/movies/movie_output.h"
#include "runtime/machine/vga_dac_ports.h"
#include "tests/game/movies/movie_test.h"
#include "tests/game/support/shell_heap_fakes.h"

namespace {

using MovieOutputSetUp = MovieTest;

// Selecting the entry once is enough: the DAC moves on by itself after each read, giving red,
// green and blue in that order.
std::vector<std::uint8_t> dac_entry(std::uint8_t index) {
  dac_select_read_entry(index);
  std::vector<std::uint8_t> rgb;
  for (int i = 0; i < 3; ++i) rgb.push_back(dac_read_component());
  return rgb;
}

// A kind of movie, with the number of descriptors and heap buffers its output record must report.
struct Kind {
  const char* name;
  bool colour;
  std::uint16_t format;
  std::uint16_t descriptors, buffers;
};

// Only the 8-bit colour movie has more buffers than descriptors, 7 against 6.
const Kind kKinds[] = {{"grey 8-bit", false, 0, 3, 3},
                       {"colour direct", true, 3, 5, 5},
                       {"colour 8-bit", true, 0, 6, 7}};

TEST_F(MovieOutputSetUp, EachKindOfMovieGetsItsBuffersDescriptorsAndTables) {
  for (const Kind& kind : kKinds) {
    SCOPED_TRACE(kind.name);
    reset_shell_heap_fakes(true);
    g_descriptor_fakes = {};
    poke_header(kind.colour, kind.format);
    // Read before the opening, so that the direct colour case can show that opening leaves the
    // palette alone.
    const auto dac_before = dac_entry(130);
    // A non-zero state, so the check for 0 below proves that opening clears the map.
    wr8(kBlockStateMap + 17, 5);
    ASSERT_EQ(open_output(), 0);
    const MovieOutput output = current_movie_output();
    EXPECT_EQ(output.descriptor_count().get(), kind.descriptors);
    EXPECT_EQ(output.buffer_count().get(), kind.buffers);
    EXPECT_EQ(g_descriptor_fakes.calls, kind.descriptors);
    // The last byte of a 64000-byte plane, so the fill has to reach its end.
    EXPECT_EQ(rd8(descriptor_base(output.luma_output().get()) + 63999), kPlaneFill);
    EXPECT_EQ(rd8(descriptor_base(output.luma_reference().get())), kPlaneFill);
    EXPECT_EQ(DescriptorEntry(output.brightness().get()).size().get(), 0x8000u);
    // The brightness tables take the last descriptor of each kind, hence the index one below the
    // count.
    EXPECT_EQ(output.brightness().get(), movie_descriptor(kind.descriptors - 1).address());
    EXPECT_EQ(output.colour_map().get() != 0, kind.colour && kind.format == 0);
    EXPECT_EQ(output.last_x().get(), 0xFFFF);
    EXPECT_EQ(output.copy_value().get(), 2);
    EXPECT_EQ(output.address_table().get(), 0x577180u);
    EXPECT_EQ(rd8(kBlockStateMap + 17), 0);
    EXPECT_EQ(rd16(frame_decoder_globals::kPlaneCount), kind.colour ? 2 : 1);
    if (kind.colour) {
      // The chroma plane is half the luma plane's size, so its last byte is at 31999.
      EXPECT_EQ(rd8(descriptor_base(output.chroma_reference().get()) + 31999), kPlaneFill);
    }
    if (!kind.colour) {
      // The grey ramp puts its 64 levels at entries 128 to 191, with equal red, green and blue.
      for (std::uint8_t level = 0; level < 64; ++level)
        EXPECT_EQ(dac_entry(static_cast<std::uint8_t>(128 + level)),
                  (std::vector<std::uint8_t>{level, level, level}));
    } else if (kind.format == 0) {
      EXPECT_EQ(dac_entry(130), (std::vector<std::uint8_t>{42, 49, 56}));
      EXPECT_EQ(rd16(kColourWordTable + 2 * 128), colour_word(0, 7, 14));
    } else {
      EXPECT_EQ(dac_entry(130), dac_before);
    }
    game_call<GameFn::movie_output_close>();
    EXPECT_TRUE(live_heap_blocks().empty());
    EXPECT_EQ(g_descriptor_fakes.freed.size(), kind.descriptors);
  }
}

TEST_F(MovieOutputSetUp, TheAlternatingRangesFollowTheFixedColoursInEitherOrder) {
  // The two ranges start at 159 and 207. The header's flag swaps which one comes next and which
  // counts as in use, and moves the buffer pair from 0 to 2.
  for (const std::uint8_t second_first : {0, 1}) {
    SCOPED_TRACE(second_first);
    poke_header(true, 0).second_range_first().set(second_first);
    ASSERT_EQ(open_output(), 0);
    const MovieOutput output = current_movie_output();
    EXPECT_EQ(output.next_range().get(), second_first ? 207 : 159);
    EXPECT_EQ(output.range_in_use().get(), second_first ? 159 : 207);
    EXPECT_EQ(output.buffer_pair().get(), second_first ? 2 : 0);
    EXPECT_EQ(output.pending_palette().get(), output.buffer(5).get());
    game_call<GameFn::movie_output_close>();
  }
}

TEST_F(MovieOutputSetUp, AMovieWithNeitherColoursNorTheGreyFlagAllocatesNothing) {
  // Clearing the flags takes away the grey flag, so the opening must refuse the header before it
  // asks for any memory.
  poke_header(false, 0).flags().set(0);
  EXPECT_EQ(open_output(), kMovieOutputNoColours);
  EXPECT_TRUE(g_shell_fakes.allocs.empty());
  EXPECT_EQ(g_descriptor_fakes.calls, 0);
}

TEST_F(MovieOutputSetUp, AnyFailedAllocationOrDescriptorReleasesEverything) {
  for (const Kind& kind : kKinds) {
    // The record, the header copy, then the kind's buffers; a grey 8-bit
    // movie also allocates its ramp, whose failure leaves the DAC alone.
    const int allocations = 2 + kind.buffers + (kind.colour || kind.format != 0 ? 0 : 1);
    // Failures are numbered through the allocations first and then the descriptor calls. A grey
    // 8-bit movie has 2 + 3 + 1 = 6 allocations and 3 descriptors, so it runs from 1 to 9.
    for (int failing = 1; failing <= allocations + kind.descriptors; ++failing) {
      SCOPED_TRACE(testing::Message() << kind.name << ", failure " << failing);
      reset_shell_heap_fakes(true);
      g_descriptor_fakes = {};
      poke_header(kind.colour, kind.format);
      int seen = 0;
      if (failing <= allocations)
        g_shell_fakes.alloc_fails_for = [&](std::uint32_t) { return ++seen == failing; };
      else
        g_descriptor_fakes.failing_call = failing - allocations;
      // The ramp is the grey movie's fifth allocation. Its failure does not stop the opening, so
      // the output has to be closed here before the leak checks.
      const bool ramp = !kind.colour && failing == 5;
      EXPECT_EQ(open_output(), ramp ? 0 : kMovieOutputNoMemory);
      // The callback holds a reference to the local counter and must not outlive this round.
      g_shell_fakes.alloc_fails_for = nullptr;
      if (ramp) game_call<GameFn::movie_output_close>();
      EXPECT_TRUE(live_heap_blocks().empty());
      // A failing descriptor call is counted but makes nothing: if the second call fails, calls is
      // 2 and one descriptor has to be freed.
      const int descriptors_made = g_descriptor_fakes.calls - (failing > allocations ? 1 : 0);
      EXPECT_EQ(static_cast<int>(g_descriptor_fakes.freed.size()), descriptors_made);
    }
  }
}

TEST_F(MovieOutputSetUp, GeometryFillsThePitchInTheCopyAndTellsBankedScreens) {
  MovieDecodeHeader header = poke_header(true, 3);
  ASSERT_EQ(open_output(), 0);
  // 320 pixels of 2 bytes give a pitch of 640, and four such lines make the 2560 bytes of a block
  // row. Only the output's copy of the header receives the pitch.
  EXPECT_EQ(rd32(output_geometry::kPitch), 640u);
  EXPECT_EQ(MovieDecodeHeader(current_movie_output().header().get()).pitch().get(), 640);
  EXPECT_EQ(header.pitch().get(), 0);
  EXPECT_EQ(rd32(output_geometry::kBytesPerPixel), 2u);
  EXPECT_EQ(rd16(output_geometry::kBanked), 1);
  EXPECT_EQ(rd32(output_geometry::kBlockRowBytes), 2560u);
  EXPECT_EQ(rd32(output_geometry::kLineSkip), 0u);
  EXPECT_EQ(rd32(output_geometry::kPixelRoutine), 12u);
  game_call<GameFn::movie_output_close>();

  header = poke_header(true, 0);
  header.screen_width().set(640);
  header.screen_height().set(480);
  ASSERT_EQ(open_output(), 0);
  EXPECT_EQ(rd16(output_geometry::kBanked), 1);
  // A 640-byte screen line less the picture's 320 bytes leaves 320 to skip.
  EXPECT_EQ(rd32(output_geometry::kLineSkip), 320u);
  // The first colour, 128, is repeated in all four bytes of the word.
  EXPECT_EQ(rd32(output_geometry::kFirstColourBytes), 0x80808080u);
  game_call<GameFn::movie_output_close>();

  header = poke_header(false, 0);
  ASSERT_EQ(open_output(), 0);
  EXPECT_EQ(rd16(output_geometry::kBanked), 0);
  EXPECT_EQ(rd32(output_geometry::kPixelRoutine), 64u);
  game_call<GameFn::movie_output_close>();
}

}  // namespace
