// The decoders' loop heads, entered as a jump inside a decoder's frame, and
// the way out of a decoder through a table entry that the map binds: the
// decoder's state is in its frame and registers.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "runtime/machine/function_table.h"
#include "game/binding/game_function.h"
#include "runtime/machine/dispatch.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/screen/drawing_test.h"
#include "tests/game/screen/packed_picture_builder.h"

namespace {

using packed_test::Bytes;
using packed_test::PrefixStream;
using packed_test::TwoBitStream;

constexpr std::int32_t kSplitWidth = 20;
constexpr std::int32_t kSplitHeight = 6;
constexpr std::int32_t kSplitPixels = kSplitWidth * kSplitHeight;
constexpr std::int32_t kSplitDrawX = 30;
constexpr std::int32_t kSplitDrawY = 40;
constexpr std::uint8_t kSplitBase = 0x07;
constexpr std::uint32_t kResumeRowStarts = 0x550350;

// The caller's return address, frame pointer and kept registers.
constexpr std::uint32_t kCallerReturn = 0x00401234;
constexpr std::uint32_t kCallerEbp = 0x0077AA00;
constexpr std::uint32_t kCallerEbx = 0xB0B0B0B0;
constexpr std::uint32_t kCallerEsi = 0x5151515A;
constexpr std::uint32_t kCallerEdi = 0xD1D1D1D1;

// A picture in two parts: the first part's codes give the first 23 pixels
// and end on a literal colour; the codes of the second give the rest.
struct SplitPicture {
  Bytes whole;       // both parts
  Bytes first_part;  // the first part, then base runs up to the picture's end
  std::size_t split_bit;
  std::uint32_t colour_at_split;
};
constexpr std::int32_t kPixelsBeforeSplit = 23;

template <typename Stream>
void fill_with_base_runs(Stream& stream, std::int32_t pixels) {
  for (; pixels > 0; pixels -= 32)
    stream.base_run(static_cast<std::uint32_t>(std::min(pixels, 32)));
}

SplitPicture prefix_coded_split() {
  const auto first = [](PrefixStream& s) {
    s.long_run(0x31, 13);
    s.base_run(3);
    s.high_run(5, 7);
  };
  PrefixStream whole;
  first(whole);
  const std::size_t split = whole.bit_count();
  whole.delta_run(false, 0, 4);
  whole.long_run(0x10, 50);
  whole.width_run();
  whole.long_run(0x44, 23);
  PrefixStream part;
  first(part);
  fill_with_base_runs(part, kSplitPixels - kPixelsBeforeSplit);
  return {packed_test::packed_picture(1, kSplitBase, whole.bytes()),
          packed_test::packed_picture(1, kSplitBase, part.bytes()), split, 0x85858585};
}

SplitPicture two_bit_split() {
  const auto first = [](TwoBitStream& s) {
    s.long_run(0x31, 13);
    s.single_pixel(0x77);
    s.base_run(9);
  };
  TwoBitStream whole;
  first(whole);
  const std::size_t split = whole.bit_count();
  whole.short_run(0x12, 5);
  whole.long_run(0x13, 92);
  TwoBitStream part;
  first(part);
  part.base_run(kSplitPixels - kPixelsBeforeSplit);
  return {packed_test::packed_picture(2, kSplitBase, whole.bytes()),
          packed_test::packed_picture(2, kSplitBase, part.bytes()), split, 0};
}

// The bit reader's state at a bit of the stream: accumulator, count and
// source cursor.
struct SplitReaderState {
  std::uint32_t accumulator, count, source;
};
SplitReaderState reader_at_bit(const Bytes& picture, std::uint32_t address, std::size_t bit) {
  const std::size_t byte = bit / 8;
  const auto used = static_cast<std::uint32_t>(bit % 8);
  const std::uint32_t data = address + 4;
  if (used == 0) return {0, 0, data + static_cast<std::uint32_t>(byte)};
  return {static_cast<std::uint32_t>(picture[4 + byte]) << (24 + used), 8 - used,
          data + static_cast<std::uint32_t>(byte) + 1};
}

class DecoderLoopHeads : public DrawingTest {
 protected:
  void SetUp() override {
    DrawingTest::SetUp();
    packed_test::poke_code_tables();
  }

  // Builds the decoder's frame on the test stack as the decoder's prologue
  // leaves it after a call from the caller with `arguments`; answers ebp.
  static std::uint32_t build_frame(const std::vector<std::uint32_t>& arguments,
                                   std::uint32_t locals) {
    g_cpu.esp = kTestStackTop;
    const auto push = [](std::uint32_t value) {
      g_cpu.esp -= 4;
      wr32(g_cpu.esp, value);
    };
    for (auto argument = arguments.rbegin(); argument != arguments.rend(); ++argument)
      push(*argument);
    push(kCallerReturn);
    push(kCallerEbp);
    g_cpu.ebp = g_cpu.esp;
    g_cpu.esp -= 4 * locals;
    for (const std::uint32_t kept : {kCallerEbx, kCallerEsi, kCallerEdi}) push(kept);
    return g_cpu.ebp;
  }
  static void local(std::uint32_t ebp, std::uint32_t index, std::uint32_t value) {
    wr32(ebp - 4 * index, value);
  }

  // Enters the loop head as the decoder's own jump does, and expects the
  // return to the caller with its registers.
  static void enter_and_expect_return(GameFn loop_head, std::uint32_t ebp) {
    g_pending_return = kCallerReturn;
    rt_jump_indirect(guest_address_of(loop_head), guest_address_of(loop_head));
    EXPECT_EQ(g_cpu.ebx, kCallerEbx);
    EXPECT_EQ(g_cpu.esi, kCallerEsi);
    EXPECT_EQ(g_cpu.edi, kCallerEdi);
    EXPECT_EQ(g_cpu.ebp, kCallerEbp);
    EXPECT_EQ(g_cpu.esp, ebp + 8);
  }
};

TEST_F(DecoderLoopHeads, AMemoryDecoderResumedMidPictureFinishesItAsAWholeDecodeDoes) {
  struct Case {
    const char* what;
    SplitPicture picture;
    GameFn decoder, loop_head;
  };
  const Case cases[] = {
      {"kind 1", prefix_coded_split(), GameFn::decode_packed_picture,
       GameFn::resume_decode_packed_picture},
      {"kind 2", two_bit_split(), GameFn::decode_two_bit_picture,
       GameFn::resume_decode_two_bit_picture},
  };
  constexpr std::uint32_t kWhole = kBuffer;
  constexpr std::uint32_t kResumed = kBuffer + 0x1000;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    poke_bytes(kPicture, c.picture.whole);
    game_call<GameFn::decode_packed_picture>(kSplitWidth, kSplitHeight, kPicture, kWhole);
    poke_bytes(kPicture + 0x1000, c.picture.first_part);
    game_call<GameFn::decode_packed_picture>(kSplitWidth, kSplitHeight, kPicture + 0x1000,
                                             kResumed);

    const SplitReaderState reader = reader_at_bit(c.picture.whole, kPicture, c.picture.split_bit);
    const std::uint32_t remaining = kSplitPixels - kPixelsBeforeSplit;
    const bool prefix = c.loop_head == GameFn::resume_decode_packed_picture;
    const std::uint32_t ebp =
        build_frame({kSplitWidth, kSplitHeight, kPicture, kResumed}, prefix ? 6 : 3);
    if (prefix) {
      local(ebp, 1, reader.accumulator);
      local(ebp, 2, reader.count);
      local(ebp, 3, reader.source);
      local(ebp, 4, remaining);
      local(ebp, 5, c.picture.colour_at_split);
      local(ebp, 6, kSplitBase * 0x01010101u);
    } else {
      local(ebp, 1, reader.source);
      local(ebp, 2, remaining);
      local(ebp, 3, kSplitBase * 0x01010101u);
      g_cpu.esi = reader.accumulator;
      g_cpu.edx = reader.count;
    }
    g_cpu.edi = kResumed + 4 + kPixelsBeforeSplit;
    enter_and_expect_return(c.loop_head, ebp);
    EXPECT_EQ(peek_bytes(kResumed, 4 + kSplitPixels), peek_bytes(kWhole, 4 + kSplitPixels));
  }
}

TEST_F(DecoderLoopHeads, AFrameDecoderResumedMidPictureFinishesItAsAWholeDrawDoes) {
  struct Case {
    const char* what;
    SplitPicture picture;
    GameFn loop_head;
  };
  const Case cases[] = {
      {"kind 1", prefix_coded_split(), GameFn::resume_draw_packed_picture},
      {"kind 2", two_bit_split(), GameFn::resume_draw_two_bit_picture},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    reset_frame();
    poke_bytes(kPicture, c.picture.whole);
    game_call<GameFn::draw_packed_picture>(kSplitDrawX, kSplitDrawY, kSplitWidth, kSplitHeight,
                                           kPicture);
    const Bytes whole = peek_bytes(kFrame, kWidth * kHeight);
    reset_frame();
    poke_bytes(kPicture + 0x1000, c.picture.first_part);
    game_call<GameFn::draw_packed_picture>(kSplitDrawX, kSplitDrawY, kSplitWidth, kSplitHeight,
                                           kPicture + 0x1000);

    const SplitReaderState reader = reader_at_bit(c.picture.whole, kPicture, c.picture.split_bit);
    const std::int32_t row = kSplitDrawY + kPixelsBeforeSplit / kSplitWidth;
    const std::int32_t column = kPixelsBeforeSplit % kSplitWidth;
    const std::uint32_t ebp =
        build_frame({kSplitDrawX, kSplitDrawY, kSplitWidth, kSplitHeight, kPicture}, 8);
    local(ebp, 1, reader.accumulator);
    local(ebp, 2, reader.count);
    local(ebp, 3, reader.source);
    local(ebp, 4, c.picture.colour_at_split);
    local(ebp, 5, kSplitBase * 0x01010101u);
    local(ebp, 6, static_cast<std::uint32_t>(kSplitHeight - (row - kSplitDrawY)));
    local(ebp, 7, kResumeRowStarts + 4 * static_cast<std::uint32_t>(row));
    local(ebp, 8, static_cast<std::uint32_t>(kSplitWidth - column));
    g_cpu.edi = kFrame + static_cast<std::uint32_t>(row * kWidth + kSplitDrawX + column);
    enter_and_expect_return(c.loop_head, ebp);
    EXPECT_EQ(peek_bytes(kFrame, kWidth * kHeight), whole);
  }
}

// A routine at an address that a code table names: it sees the decoder's
// frame and registers, and leaves through the decoder's frame as its loop
// heads do.
std::uint32_t g_seen_remaining;
std::uint32_t g_seen_cursor;
std::uint32_t g_seen_count;
void look_at_decoder_frame() {
  g_seen_remaining = rd32(g_cpu.ebp - 16);
  g_seen_count = rd32(g_cpu.ebp - 8);
  g_seen_cursor = g_cpu.edi;
  g_cpu.esp = g_cpu.ebp;
  g_cpu.ebp = rd32(g_cpu.esp);
  g_cpu.esp += 4;
}

TEST_F(DecoderLoopHeads, ATableEntryThatTheMapBindsContinuesThereWithTheDecodersState) {
  const ScopedGameFunction fake(GameFn::remap_frame, &game_function<&look_at_decoder_frame>);
  // The width run's entry names the bound routine.
  wr32(0x503F88, guest_address_of(GameFn::remap_frame));
  PrefixStream stream;
  stream.long_run(0x31, 5);
  stream.width_run();
  poke_bytes(kPicture, packed_test::packed_picture(1, kSplitBase, stream.bytes()));
  game_call<GameFn::decode_packed_picture>(kSplitWidth, kSplitHeight, kPicture, kBuffer);
  EXPECT_EQ(g_seen_remaining, static_cast<std::uint32_t>(kSplitPixels - 5));
  EXPECT_EQ(g_seen_cursor, kBuffer + 4 + 5);
  EXPECT_EQ(g_seen_count, 26u);  // refilled, nothing taken
  EXPECT_EQ(g_cpu.esp, kTestStackTop);
}

}  // namespace
