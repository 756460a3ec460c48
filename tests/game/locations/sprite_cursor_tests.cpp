// The cursor made from a sprite's frame: its shape and image, the limits of
// the frame's size, and what happens to the shapes that named an image
// once it is replaced.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

#include "game/binding/game_function.h"
#include "game/records/cursor_shape_state.h"
#include "game/records/game_clock.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/locations/cursor_resources.h"
#include "tests/game/locations/cursor_test.h"

namespace {

using State = CursorShapeState;

// Two sprites at separate addresses, so that one test can replace the cursor of the first with
// that of the second while the first is still intact.
constexpr std::uint32_t kSprite = 0x00A00000;
constexpr std::uint32_t kOtherSprite = 0x00A02000;

// Fixture for the cursor taken from a sprite. Its tests follow the image that `sprite_shape` owns:
// other shapes, such as the start-up shape, the stack's levels, the one saved under the busy
// cursor and the current one, may name the same image, and have to lose it when it is freed.
class SpriteCursor : public CursorTest {
 protected:
  // The object id is stored along with the shape. Sprite 0 with object -1 drops the sprite cursor
  // instead of making one.
  static void from_sprite(std::uint32_t sprite, std::int32_t object) {
    game_call<GameFn::cursor_from_sprite_frame>(sprite, object);
  }
};

TEST_F(SpriteCursor, TheFramesPixelsBecomeTheCursorWithItsHotSpotOrTheMiddle) {
  // A hot spot coordinate of 0 stands for the middle, each axis on its own: 7 / 2 = 3 and 9 / 2 =
  // 4, so (2, 0) becomes (2, 4). A negative coordinate is not 0 and is kept as it is.
  const struct {
    std::int16_t hot_x, hot_y;
    std::int32_t shape_x, shape_y;
  } cases[] = {{0, 0, 3, 4}, {2, 0, 2, 4}, {0, -1, 3, -1}, {5, 6, 5, 6}};
  start_cursors();
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "hot spot " << c.hot_x << "," << c.hot_y);
    // The fakes gather their calls over all the cases, so each case is measured against the counts
    // at its start.
    const std::size_t allocations = g_shell_fakes.allocs.size();
    const std::size_t releases = g_shell_fakes.releases.size();
    const std::uint32_t sprite = make_sprite(kSprite, 7, 9, c.hot_x, c.hot_y);

    from_sprite(sprite, 0x20304);

    const std::uint32_t image = State::sprite_shape.image().get();
    EXPECT_EQ(mouse_shape(), (MouseShape{7, 9, c.shape_x, c.shape_y, image}));
    EXPECT_EQ(State::cursor_object_id.get(), 0x20304);
    // The image comes first with two bytes a pixel, 7 * 9 * 2 = 126, then the block for the
    // decoded frame with one byte a pixel and 20 more, 83.
    ASSERT_EQ(g_shell_fakes.allocs.size(), allocations + 2);
    EXPECT_EQ(g_shell_fakes.allocs[allocations].size, 7u * 9u * 2u);
    EXPECT_EQ(g_shell_fakes.allocs[allocations + 1].size, 7u * 9u + 20u);
    EXPECT_EQ(rd16(image), first_frame_pixel(sprite));
    // Index 62 is the last of the 63 pixels, at byte 124 of the image; the first and the last
    // together show that the whole frame was converted.
    EXPECT_EQ(rd16(image + 2 * 62), cursor_pixel(static_cast<std::uint8_t>(40 + 62)));
    const std::vector<std::uint32_t> decode =
        calls_of(GameFn::decode_packed_picture).back().arguments;
    EXPECT_EQ(std::vector<std::uint32_t>(decode.begin(), decode.begin() + 3),
              (std::vector<std::uint32_t>{7, 9, rd32(sprite + 88)}));
    // Exactly one release a call, though from the second case on an older image is replaced as
    // well: images go back through `frees`, not through `releases`.
    ASSERT_EQ(g_shell_fakes.releases.size(), releases + 1);
    EXPECT_EQ(g_shell_fakes.releases.back(), decode[3]) << "the decoded frame's block goes";
  }
  // Sides of 7 and 9 are large enough at once, so no animation step is taken.
  EXPECT_TRUE(calls_of(GameFn::sprite_animate).empty());
  EXPECT_TRUE(g_service_fakes.fatals.empty());
}

// Frame sides before and after the one animation step that a small frame
// gets; the message of the fatal end, none when the cursor is made.
TEST_F(SpriteCursor, AFrameMustBeLargerThanFivePixelsAfterOneAnimationStep) {
  // The two checks differ by one. Before the step a side of 5 is enough and nothing is animated;
  // after a step a side must be at least 6, so 4 that grows to 5 ends the game. Without `animated`
  // the step changes nothing, and sides of 0 or below stay too small. The largest 16-bit sides
  // pass this check and end with another message.
  const struct {
    std::int16_t width, height;
    std::optional<std::pair<std::int16_t, std::int16_t>> animated;
    bool animates;
    std::optional<std::uint32_t> fatal;
  } cases[] = {
      {5, 5, std::nullopt, false, std::nullopt}, {4, 40, {{6, 40}}, true, std::nullopt},
      {40, 4, {{40, 6}}, true, std::nullopt},    {4, 40, {{5, 40}}, true, 0x4F46B3},
      {40, 4, {{40, 5}}, true, 0x4F46B3},        {0, 0, std::nullopt, true, 0x4F46B3},
      {-3, 50, std::nullopt, true, 0x4F46B3},    {32767, 32767, std::nullopt, false, 0x4F46E8},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
    g_service_fakes = {};
    // A case that ended the game may leave its image behind; clearing the address starts the next
    // case without one to replace.
    State::sprite_shape.image().set(0);
    const std::size_t animations = calls_of(GameFn::sprite_animate).size();
    const std::uint32_t sprite = make_sprite(kSprite, c.width, c.height);
    // Replaced on each pass, so the reference to `c` is not used after its case is over.
    on_animate_ = [&c](std::uint32_t animated) {
      if (c.animated) set_sprite_sides(animated, c.animated->first, c.animated->second);
    };

    if (c.fatal) {
      expect_game_end([sprite] { from_sprite(sprite, 1); });
      EXPECT_EQ(g_service_fakes.fatals, (std::vector<FatalCall>{{1, *c.fatal, 0xFFFFFFFF}}));
    } else {
      from_sprite(sprite, 1);
      EXPECT_TRUE(g_service_fakes.fatals.empty());
      const auto [width, height] = c.animated.value_or(std::pair{c.width, c.height});
      EXPECT_EQ(mouse_shape().width, width);
      EXPECT_EQ(mouse_shape().height, height);
    }
    // At most one step, also for a frame that is still too small after it.
    EXPECT_EQ(calls_of(GameFn::sprite_animate).size(), animations + (c.animates ? 1 : 0));
  }
}

TEST_F(SpriteCursor, ASpriteWithoutAFrameEndsTheGame) {
  const std::uint32_t sprite = make_sprite(kSprite, 10, 10);
  // The word at offset 88 holds the frame's address, the same one that `sprite_get_frame` reads.
  wr32(sprite + 88, 0);

  expect_game_end([sprite] { from_sprite(sprite, 1); });

  EXPECT_EQ(g_service_fakes.fatals, (std::vector<FatalCall>{{1, 0x4F46F8, 0xFFFFFFFF}}));
}

TEST_F(SpriteCursor, WithoutRoomForTheDecodedFrameTheImageStaysBlank) {
  const std::uint32_t sprite = make_sprite(kSprite, 10, 10);
  // Only the block for the decoded frame fails, 10 * 10 + 20 = 120 bytes. The image's own 200
  // bytes are still granted.
  g_shell_fakes.alloc_fails_for = [](std::uint32_t size) { return size == 120; };

  from_sprite(sprite, 1);

  EXPECT_TRUE(calls_of(GameFn::decode_packed_picture).empty());
  EXPECT_TRUE(calls_of(GameFn::bitmap_to_cursor_pixels).empty());
  EXPECT_TRUE(g_shell_fakes.releases.empty());
  const std::uint32_t image = State::sprite_shape.image().get();
  // The cursor is set all the same, with its hot spot in the middle. Its image must have been
  // cleared when it was made, or the pointer would show whatever the memory held before.
  EXPECT_EQ(mouse_shape(), (MouseShape{10, 10, 5, 5, image}));
  EXPECT_EQ(peek_bytes(image, 200), Bytes(200, 0));
}

TEST_F(SpriteCursor, DroppingTheSpriteFreesItsImageAndGivesTheStartUpShapeAndKindThreeBack) {
  start_cursors();
  from_sprite(make_sprite(kSprite, 10, 12), 0x20304);
  const std::uint32_t image = State::sprite_shape.image().get();
  const std::size_t shows = redraws();
  // While an object's cursor shows, asking for kind 3 draws nothing. The same call after the drop
  // does take effect.
  game_call<GameFn::set_cursor_kind>(3, 1);
  EXPECT_EQ(redraws(), shows) << "the object cursor stays";

  from_sprite(0, -1);

  EXPECT_EQ(mouse_shape(), built_in_shape());
  EXPECT_EQ(State::sprite_shape.image().get(), 0u);
  EXPECT_EQ(State::cursor_object_id.get(), -1);
  ASSERT_EQ(g_shell_fakes.frees.size(), 1u);
  EXPECT_EQ(g_shell_fakes.frees[0].block, image);
  game_call<GameFn::set_cursor_kind>(3, 1);
  EXPECT_EQ(mouse_shape(), shape_of(State::pointer_shape(3)));
}

// No `start_cursors` here, so there is no start-up shape to go back to. The drop then stores the
// current shape as that shape and leaves the pointer unchanged.
TEST_F(SpriteCursor, DroppingItBeforeStartUpKeepsTheCurrentShapeAsTheStartUpShape) {
  const MouseShape current{12, 14, 6, 7, 0x00A06000};
  set_mouse_shape(current);

  from_sprite(0, -1);

  EXPECT_EQ(shape_of(State::startup_shape), current);
  EXPECT_EQ(mouse_shape(), current);
}

TEST_F(SpriteCursor, AStackLevelWhoseSpriteImageWasReplacedPopsWithoutTouchingTheCursor) {
  start_cursors();
  from_sprite(make_sprite(kSprite, 10, 12), 1);
  const std::uint32_t first_image = State::sprite_shape.image().get();
  // The pushed level now names the first sprite's image, which the next call frees.
  game_call<GameFn::push_pop_cursor>(1);
  from_sprite(make_sprite(kOtherSprite, 20, 22), 2);
  const MouseShape second = mouse_shape();
  // Needed for the rest to mean anything: with the same address for both images, a stale level
  // could not be told from a good one.
  ASSERT_NE(second.image, first_image);
  EXPECT_EQ(State::stack_shape(0).image().get(), 0u);
  const std::size_t shows = redraws();

  // The level is taken off the stack, but as its shape has no image any more it is not put back,
  // and the second sprite's cursor stays.
  EXPECT_EQ(game_call<GameFn::push_pop_cursor>(0), 0u);

  EXPECT_EQ(redraws(), shows);
  EXPECT_EQ(mouse_shape(), second);
}

TEST_F(SpriteCursor, TheShapeUnderTheBusyCursorLosesAReplacedSpriteImageToo) {
  start_cursors();
  from_sprite(make_sprite(kSprite, 10, 12), 1);
  // The busy cursor does not show on the first request but on one made long enough after it, here
  // 101 clock units later. Only then is the sprite's shape saved under it.
  wr32(kGameClock, 1000);
  game_call<GameFn::set_busy_cursor>(1);
  wr32(kGameClock, 1101);
  game_call<GameFn::set_busy_cursor>(2);
  ASSERT_EQ(State::busy_shown.get(), 1);
  from_sprite(make_sprite(kOtherSprite, 20, 22), 2);
  const MouseShape second = mouse_shape();
  EXPECT_EQ(State::busy_saved_shape.image().get(), 0u);
  const std::size_t shows = redraws();

  game_call<GameFn::set_busy_cursor>(0);

  EXPECT_EQ(redraws(), shows);
  EXPECT_EQ(mouse_shape(), second);
  EXPECT_EQ(State::busy_shown.get(), 0);
}

// An install whose mouse layer has no built-in image keeps a start-up shape
// without one. Dropping the sprite must not fill it from the current shape,
// whose picture is the block just freed: a later push and kind -1 show no
// pointer, never that block.
TEST_F(SpriteCursor, AStartUpShapeWithoutAnImageIsNotFilledFromTheFreedSpriteImage) {
  // Has to come before `start_cursors`, which keeps the current shape as the start-up shape.
  set_mouse_shape({0, 0, 0, 0, 0});
  start_cursors();
  from_sprite(make_sprite(kSprite, 10, 12), 1);
  const std::uint32_t image = State::sprite_shape.image().get();

  from_sprite(0, -1);

  EXPECT_EQ(State::startup_shape.image().get(), 0u);
  EXPECT_EQ(mouse_shape().image, 0u);
  game_call<GameFn::set_cursor_kind>(2, 0);
  game_call<GameFn::push_pop_cursor>(1);
  EXPECT_EQ(mouse_shape(), shape_of(State::pointer_shape(4))) << "the level keeps the cursor";
  game_call<GameFn::set_cursor_kind>(-1, 0);
  EXPECT_EQ(mouse_shape().image, 0u);
  // The freed image was unlocked once, as it stopped being current, and no
  // image address 0 was ever locked or unlocked.
  std::vector<std::uint32_t> unlocked;
  for (const RecordedCall& call : calls_of(GameFn::unlock_data_region))
    unlocked.push_back(call.arguments[0]);
  EXPECT_EQ(std::count(unlocked.begin(), unlocked.end(), image), 1);
  EXPECT_EQ(std::count(unlocked.begin(), unlocked.end(), 0u), 0);
  for (const RecordedCall& call : calls_of(GameFn::lock_data_region))
    EXPECT_NE(call.arguments[0], 0u);
}

// A start-up shape kept while a sprite cursor showed names the sprite's
// image; the current shape names it until a new shape is set, and the mouse
// handler or a frame flush may draw it meanwhile (here during the next
// sprite's animation step). Both lose it as it is freed, and the cursor drawn
// from it is removed.
TEST_F(SpriteCursor, TheStartUpShapeAndTheCurrentShapeLoseTheFreedSpriteImage) {
  // The sprite cursor is made before the start-up on purpose: the start-up then keeps a shape that
  // names the sprite's image, as the assertion below confirms.
  from_sprite(make_sprite(kSprite, 10, 12), 1);
  const std::uint32_t image = State::sprite_shape.image().get();
  start_cursors();
  ASSERT_EQ(State::startup_shape.image().get(), image);
  std::optional<std::uint32_t> current_while_animating;
  std::size_t removals_before_animating = 0;
  // Runs inside the second `from_sprite`, between the freeing of the old image and the making of
  // the new one, the only moment when a stale address in the current shape could be seen. A width
  // of 4 forces the step, and the new sides let the call finish.
  on_animate_ = [&](std::uint32_t animated) {
    current_while_animating = mouse_shape().image;
    removals_before_animating = calls_of(GameFn::remove_software_cursor).size();
    set_sprite_sides(animated, 20, 40);
  };

  from_sprite(make_sprite(kOtherSprite, 4, 40), 2);

  EXPECT_EQ(current_while_animating, 0u);
  EXPECT_EQ(removals_before_animating, 1u);
  EXPECT_EQ(State::startup_shape.image().get(), 0u);
  // The drop goes back to the start-up shape, which has lost its image, so no pointer shows.
  from_sprite(0, -1);
  EXPECT_EQ(mouse_shape().image, 0u);
}

TEST_F(SpriteCursor, AShutdownPutsBackNoStartUpShapeThatNamesTheFreedSpriteImage) {
  from_sprite(make_sprite(kSprite, 10, 12), 1);
  const std::uint32_t image = State::sprite_shape.image().get();
  start_cursors();

  game_call<GameFn::cursor_shutdown>();

  // The sprite's image is the second block freed. The start-up shape has to lose it too, as the
  // shutdown makes that shape current again.
  ASSERT_EQ(g_shell_fakes.frees.size(), 2u);
  EXPECT_EQ(g_shell_fakes.frees[1].block, image);
  EXPECT_EQ(State::startup_shape.image().get(), 0u);
  EXPECT_EQ(mouse_shape().image, 0u);
}

TEST_F(SpriteCursor, TheSpriteAccessorsReadTheFrameAndNameTheHotSpotWords) {
  const std::uint32_t sprite = make_sprite(kSprite, 10, 12, 3, 4);

  EXPECT_EQ(game_call<GameFn::sprite_get_frame>(sprite), rd32(sprite + 88));
  // The hot spot accessor gives the address of the words at offset 100, not their values, so a
  // caller reads them through it.
  EXPECT_EQ(game_call<GameFn::sprite_get_hot_spot>(sprite), sprite + 100);
}

}  // namespace
