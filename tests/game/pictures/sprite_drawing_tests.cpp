// The draw handler: the four ways a frame is drawn, the decoded frame a
// sprite keeps, large and tiny frames, composite sprites, and what a failed
// allocation leaves undrawn.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "game/binding/game_function.h"
#include "game/records/sprite_record.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/pictures/sprite_test.h"

namespace {

// The first block that the fake heap hands out after a reset. Tests that expect this address must
// not allocate anything before the draw.
constexpr std::uint32_t kBuffer = kFakeHeapBase;
// The decoded pixels begin 8 bytes into the buffer, behind its own header.
constexpr std::uint32_t kDecoded = kBuffer + 8;

// Sets up a shown, keyed sprite before each test, which then changes the fields it is about. The
// expected boxes follow from the sprite's point: it is the middle of the bottom edge, so a 10 x 8
// frame at 100, 200 starts at 100 - 10 / 2 = 95 and 200 - 8 = 192.
class SpriteDrawing : public SpriteTest {
 protected:
  void SetUp() override {
    SpriteTest::SetUp();
    // A 10 x 8 frame standing on 100, 200: its box is 95, 192, 10 x 8.
    sprite_.flags().set(Sprite::kShown);
    sprite_.frame().set(kKeyedFrame);
    set_frame_size(10, 8);
    sprite_.x().set(100);
    sprite_.y().set(200);
    // Half size, as 256 is full size. It matters to the tests that set the scaled flag; the others
    // still expect the frame's full size.
    sprite_.scale().set(128);
  }

  // Stores the frame's size and the shown size that follows from it. The shown size is worked out
  // once, from the sprite's state at this moment, so a test that changes how the sprite is scaled
  // has to call this again afterwards.
  void set_frame_size(std::int16_t width, std::int16_t height) const {
    sprite_.frame_width().set(width);
    sprite_.frame_height().set(height);
    sprite_.shown_width().set(static_cast<std::int16_t>(sprite_.scaled(width)));
    sprite_.shown_height().set(static_cast<std::int16_t>(sprite_.scaled(height)));
  }
  // Draws and answers the drawing calls that it made.
  std::vector<RecordedCall> draw_once() const {
    // The recorded calls add up over a test, so the count before the draw marks where this draw's
    // own calls begin.
    const std::size_t first = drawing_calls().size();
    // The handler answers -1 whether or not it drew anything, as the tests that expect no calls
    // come through here too.
    EXPECT_EQ(draw(kSprite), -1);
    const std::vector<RecordedCall> all = drawing_calls();
    return {all.begin() + static_cast<std::ptrdiff_t>(first), all.end()};
  }

  // A view of the record in guest memory: setting a field writes there, which is why a const
  // object can be changed.
  const Sprite sprite_{kSprite};
};

// Half scale turns 10 x 8 into 5 x 4, so the scaled case starts at 100 - 5 / 2 = 98 and 200 - 4 =
// 196; its 84 is 10 x 8 + 4. The still picture is placed by the middle of its box: 100 and 192 + 8
// / 2 = 196.
TEST_F(SpriteDrawing, EachKindOfFrameIsDrawnItsOwnWay) {
  const struct {
    const char* what;
    std::uint32_t flags, frame;
    bool keeps_background;
    std::vector<RecordedCall> calls;
  } cases[] = {
      {"opaque",
       0,
       kOpaqueFrame,
       false,
       {{GameFn::draw_packed_picture, {95, 192, 10, 8, kOpaqueFrame}}}},
      {"keyed",
       0,
       kKeyedFrame,
       false,
       {{GameFn::decode_packed_picture, {10, 8, kKeyedFrame, kDecoded}},
        {GameFn::draw_bitmap_keyed, {95, 192, kDecoded}}}},
      {"scaled",
       Sprite::kScaled,
       kOpaqueFrame,
       false,
       {{GameFn::decode_packed_picture, {10, 8, kOpaqueFrame, kDecoded}},
        {GameFn::draw_picture_scaled, {98, 196, kDecoded, 84, 128, 0}}}},
      {"still picture",
       Sprite::kStillPicture,
       kOpaqueFrame,
       false,
       {{GameFn::draw_picture_clipped, {100, 196, kOpaqueFrame}}}},
      {"over its saved background",
       0,
       kKeyedFrame,
       true,
       {{GameFn::decode_packed_picture, {10, 8, kKeyedFrame, kDecoded}},
        {GameFn::draw_bitmap_keyed, {300, 100, kDecoded}}}},
  };
  // Its corner lies far from the sprite's own box at 95, 192, so the last case shows that the
  // frame is placed by the background when one is kept.
  const SavedBackground background(kBackground);
  background.x().set(300);
  background.y().set(100);
  background.width().set(12);
  background.height().set(9);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The heap starts again at kBuffer, the address that the expected calls hold. The sprite must
    // forget its buffer and decoded frame as well: two cases in the table use the same keyed
    // frame, and a kept one would be drawn without the expected decode.
    reset_shell_heap_fakes();
    sprite_.decode_buffer().set(0);
    sprite_.decoded_frame().set(0);
    sprite_.flags().set(Sprite::kShown | c.flags);
    sprite_.control().flags().set(c.keeps_background ? kControlKeepsBackground : 0);
    sprite_.control().background().set(c.keeps_background ? kBackground : 0);
    sprite_.frame().set(c.frame);
    // Comes after the flags, since the shown size depends on the state they leave.
    set_frame_size(10, 8);

    EXPECT_EQ(draw_once(), c.calls);
  }
}

// Each case spoils one condition of a sprite that would otherwise be drawn. The last one sets a
// flag in the control while no background record is given.
TEST_F(SpriteDrawing, NothingIsDrawnWithoutAShownFrameOrABox) {
  const struct {
    const char* what;
    void (*prepare)(const Sprite&);
  } cases[] = {
      {"not shown", [](const Sprite& s) { s.clear_flags(Sprite::kShown); }},
      {"no frame", [](const Sprite& s) { s.frame().set(0); }},
      {"no width", [](const Sprite& s) { s.shown_width().set(0); }},
      {"no height", [](const Sprite& s) { s.shown_height().set(0); }},
      {"a kept background not there", [](const Sprite& s) { s.control().flags().set(0x100); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Restores the whole sprite, so that one case's missing field does not hide what the next one
    // tests.
    SetUp();
    c.prepare(sprite_);
    EXPECT_TRUE(draw_once().empty());
  }
}

TEST_F(SpriteDrawing, AKeptKeyedFrameIsDecodedOnceAndItsBufferGrowsOnly) {
  EXPECT_EQ(draw_once().size(), 2u);
  // The frame needs 10 x 8 + 15 = 95 bytes, which is the capacity the buffer records; the block
  // itself is 16 bytes larger, 111.
  EXPECT_EQ(g_shell_fakes.allocs,
            (std::vector<AllocCall>{{10 * 8 + 15 + 16, 0x4F1EE1, 0x4F1ECF, 1011}}));
  EXPECT_EQ(DecodedFrameBuffer(kBuffer).capacity().get(), 95);
  EXPECT_EQ(sprite_.decoded_frame().get(), kKeyedFrame);

  EXPECT_EQ(draw_once(),
            (std::vector<RecordedCall>{{GameFn::draw_bitmap_keyed, {95, 192, kDecoded}}}))
      << "drawn again without a decode";

  // Another frame than the one noted as decoded forces a new decode. It needs 8 x 8 + 15 = 79
  // bytes, which fit the capacity of 95, so the buffer stays.
  sprite_.frame().set(kOtherKeyedFrame);
  set_frame_size(8, 8);
  EXPECT_EQ(draw_once().front(),
            (RecordedCall{GameFn::decode_packed_picture, {8, 8, kOtherKeyedFrame, kDecoded}}))
      << "a smaller frame in the same buffer";
  EXPECT_EQ(g_shell_fakes.allocs.size(), 1u);

  // An opaque frame is drawn straight from its packed form, so the buffer is given back and both
  // fields that speak of it are zeroed.
  sprite_.frame().set(kOpaqueFrame);
  EXPECT_EQ(
      draw_once(),
      (std::vector<RecordedCall>{{GameFn::draw_packed_picture, {96, 192, 8, 8, kOpaqueFrame}}}));
  EXPECT_EQ(g_shell_fakes.frees, (std::vector<FreeCall>{{kBuffer, 0x4F1E99, 986}}));
  EXPECT_EQ(sprite_.decode_buffer().get(), 0u);
  EXPECT_EQ(sprite_.decoded_frame().get(), 0u);
}

TEST_F(SpriteDrawing, AKeyedFrameAbove64KIsDrawnPackedUnlessTheSpriteIsScaled) {
  // 300 x 300 + 15 bytes exceed 0x10000; a kept smaller buffer goes.
  sprite_.decode_buffer().set(0x00A90000);
  DecodedFrameBuffer(0x00A90000).capacity().set(95);
  sprite_.decoded_frame().set(kOtherKeyedFrame);
  set_frame_size(300, 300);

  // The box starts left of and above the screen: 100 - 300 / 2 = -50 and 200 - 300 = -100. Calls
  // are recorded as unsigned words, hence the wrapped values.
  EXPECT_EQ(draw_once(), (std::vector<RecordedCall>{
                             {GameFn::draw_packed_picture, {-50u, -100u, 300, 300, kKeyedFrame}}}));
  EXPECT_EQ(g_shell_fakes.frees, (std::vector<FreeCall>{{0x00A90000, 0x4F1EAB, 1001}}));
  EXPECT_TRUE(g_shell_fakes.allocs.empty());

  // Scaling works from decoded pixels, so the size limit does not apply here and a block of 90031
  // bytes is asked for.
  sprite_.set_flags(Sprite::kScaled);
  set_frame_size(300, 300);
  const std::vector<RecordedCall> scaled = draw_once();
  ASSERT_EQ(scaled.size(), 2u);
  EXPECT_EQ(scaled[0].function, GameFn::decode_packed_picture);
  EXPECT_EQ(scaled[1].function, GameFn::draw_picture_scaled);
  EXPECT_EQ(g_shell_fakes.allocs.at(0).size, 300u * 300u + 15 + 16);
}

TEST_F(SpriteDrawing, AScaledFrameOfTwoByTwoIsNotDrawn) {
  sprite_.set_flags(Sprite::kScaled);
  // Four pixels, as 2 x 2 or 1 x 4, are too few; the six of 2 x 3 are drawn.
  for (const auto& [width, height, drawn] :
       {std::tuple{2, 2, false}, {2, 3, true}, {1, 4, false}}) {
    SCOPED_TRACE(testing::Message() << width << "x" << height);
    sprite_.decoded_frame().set(0);
    sprite_.frame_width().set(static_cast<std::int16_t>(width));
    sprite_.frame_height().set(static_cast<std::int16_t>(height));
    // A shown size of 1 x 1 keeps the box from being empty, which would stop the draw for another
    // reason.
    sprite_.shown_width().set(1);
    sprite_.shown_height().set(1);
    EXPECT_EQ(!draw_once().empty(), drawn);
  }
}

TEST_F(SpriteDrawing, ACompositeSpriteDrawsTheMarkedFrameAndTheCurrentOneAtTheAlternatePoint) {
  sprite_.frame().set(kOpaqueFrame);
  sprite_.marked_frame().set(kMarkedFrame);
  sprite_.alternate_x().set(400);
  sprite_.alternate_y().set(300);
  sprite_.composite_width().set(6);
  sprite_.composite_height().set(4);
  // Placed like the main box but from the composite size: 400 - 6 / 2 = 397 and 300 - 4 = 296.
  const RecordedCall at_alternate = {GameFn::draw_packed_picture, {397, 296, 6, 4, kOpaqueFrame}};

  sprite_.set_flags(Sprite::kComposite);
  EXPECT_EQ(draw_once(), (std::vector<RecordedCall>{
                             {GameFn::decode_packed_picture, {10, 8, kMarkedFrame, kDecoded}},
                             {GameFn::draw_bitmap_keyed, {95, 192, kDecoded}},
                             at_alternate}));

  // With this flag the marked frame is skipped and just the current one is drawn. The flag holds
  // for one draw: the handler clears it and leaves kComposite set.
  sprite_.set_flags(Sprite::kCompositeUnchanged);
  EXPECT_EQ(draw_once(), (std::vector<RecordedCall>{at_alternate}));
  EXPECT_EQ(sprite_.flags().get(), Sprite::kShown | Sprite::kComposite);
}

TEST_F(SpriteDrawing, AScaledCompositeFrameLargerThanTheStoredSizeStaysInsideItsBuffer) {
  reset_shell_heap_fakes(/*guarded=*/true);
  sprite_.flags().set(Sprite::kShown | Sprite::kScaled | Sprite::kComposite |
                      Sprite::kCompositeUnchanged);
  // The stored size stays 4 x 4 while the composite size changes with each case, so a copy sized
  // by the wrong one would overrun its guarded block.
  set_frame_size(4, 4);
  sprite_.frame().set(kOpaqueFrame);
  sprite_.alternate_x().set(400);
  sprite_.alternate_y().set(300);
  const struct {
    std::int16_t width, height;
    bool drawn;
  } cases[] = {{10, 10, true}, {4, 4, false}, {4, 10, false}, {5, 5, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
    g_shell_fakes.allocs.clear();
    g_shell_fakes.frees.clear();
    // Has to be set again in each round, because the draw before cleared it.
    sprite_.set_flags(Sprite::kCompositeUnchanged);
    sprite_.composite_width().set(c.width);
    sprite_.composite_height().set(c.height);

    const std::vector<RecordedCall> calls = draw_once();

    ASSERT_EQ(g_shell_fakes.allocs.size(), 1u);
    const AllocCall alloc = g_shell_fakes.allocs[0];
    // The copy is sized by the composite frame: 10 x 10 + 20 = 120 bytes.
    EXPECT_EQ(alloc, (AllocCall{static_cast<std::uint32_t>(c.width * c.height + 20), 0x4F1EF9,
                                0x4F1EE7, 1093}));
    const std::uint32_t copy = g_shell_fakes.blocks.back().address;
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls[0], (RecordedCall{GameFn::decode_packed_picture,
                                      {static_cast<std::uint32_t>(c.width),
                                       static_cast<std::uint32_t>(c.height), kOpaqueFrame, copy}}));
    // Half size, rounded: 10 becomes 1408 >> 8 = 5, which puts the picture at 398, 295. A width of
    // 4 becomes 2 and is not drawn at either height, while 5 becomes 3 and is.
    const std::int32_t side = (c.width * 128 + 128) >> 8;
    const std::int32_t high = (c.height * 128 + 128) >> 8;
    if (c.drawn) {
      EXPECT_EQ(calls.at(1),
                (RecordedCall{GameFn::draw_picture_scaled,
                              {static_cast<std::uint32_t>(400 - side / 2),
                               static_cast<std::uint32_t>(300 - high), copy, 4 * 4 + 4, 128, 0}}));
    } else {
      EXPECT_EQ(calls.size(), 1u);
    }
    // The copy lives for one draw and is freed even when the frame is decoded but not drawn.
    EXPECT_EQ(g_shell_fakes.frees, (std::vector<FreeCall>{{copy, 0x4F1EFE, 1110}}));
  }
  EXPECT_TRUE(overrun_heap_blocks().empty());
  EXPECT_TRUE(live_heap_blocks().empty());
}

TEST_F(SpriteDrawing, AFailedAllocationDrawsNothing) {
  const struct {
    const char* what;
    std::uint32_t flags;
  } cases[] = {
      {"keyed", 0},
      {"scaled", Sprite::kScaled},
      {"composite and scaled", Sprite::kScaled | Sprite::kComposite | Sprite::kCompositeUnchanged},
  };
  g_shell_fakes.alloc_fails = true;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    sprite_.flags().set(Sprite::kShown | c.flags);
    // A size that is drawn when memory is there, so the failed allocation is what leaves it out.
    sprite_.composite_width().set(10);
    sprite_.composite_height().set(10);
    set_frame_size(10, 8);

    EXPECT_TRUE(draw_once().empty());
    // The sprite must not keep an address from the failed allocation, or a later draw would take
    // it for a buffer.
    EXPECT_EQ(sprite_.decode_buffer().get(), 0u);
  }
}

}  // namespace
