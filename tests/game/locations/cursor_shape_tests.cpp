// The cursor sets loaded at start-up, the shape handed to the mouse layer,
// the choice of a pointer shape by kind, and the shutdown.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "game/binding/game_function.h"
#include "game/records/cursor_shape_state.h"
#include "game/screen/mouse_state.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/locations/cursor_resources.h"
#include "tests/game/locations/cursor_test.h"

namespace {

using State = CursorShapeState;

class CursorShapes : public CursorTest {};

// The image of `bitmap` as cursor pixels.
std::vector<std::uint16_t> cursor_pixels_of(const CursorBitmap& bitmap) {
  std::vector<std::uint16_t> pixels;
  for (const std::uint8_t colour : bitmap.pixels) pixels.push_back(cursor_pixel(colour));
  return pixels;
}

// Reads `count` 16-bit pixels starting at guest address `image`, two bytes apart, for comparison
// with cursor_pixels_of.
std::vector<std::uint16_t> guest_pixels(std::uint32_t image, std::size_t count) {
  std::vector<std::uint16_t> pixels;
  for (std::size_t i = 0; i < count; ++i) pixels.push_back(rd16(image + 2 * std::uint32_t(i)));
  return pixels;
}

// Both sets share a single allocation: 12 pointer images of 23 x 37 pixels at 2 bytes are 12 x
// 1702 = 20424 bytes, and 15 busy images of 32 x 32 are 15 x 2048 = 30720, together 51144.
TEST_F(CursorShapes, StartUpConvertsBothSetsIntoOneBufferAndKeepsTheStartUpShape) {
  start_cursors();

  ASSERT_EQ(g_shell_fakes.allocs.size(), 1u);
  EXPECT_EQ(g_shell_fakes.allocs[0].size, 51144u);
  const std::uint32_t buffer = State::pixel_buffer.get();
  ASSERT_NE(buffer, 0u);
  const std::vector<CursorBitmap> pointers = pointer_set_bitmaps();
  for (std::uint32_t i = 0; i < 12; ++i) {
    MouseShape expected = pointer_record(i);
    // Size and hot spot have to stay as the record had them; start-up fills in only the image
    // address, 1702 bytes further for each shape.
    expected.image = buffer + 1702 * i;
    EXPECT_EQ(shape_of(State::pointer_shape(i)), expected) << "pointer " << i;
    EXPECT_EQ(guest_pixels(expected.image, 851), cursor_pixels_of(pointers[i])) << i;
  }
  const std::vector<CursorBitmap> busy = busy_set_bitmaps();
  for (std::uint32_t i = 0; i < 15; ++i) {
    // The busy images follow the pointer images, from offset 20424 on, and have their hot spot in
    // the middle, at (16, 16).
    const MouseShape expected{32, 32, 16, 16, buffer + 20424 + 2048 * i};
    EXPECT_EQ(shape_of(State::busy_shape(i)), expected) << "busy " << i;
    EXPECT_EQ(guest_pixels(expected.image, 1024), cursor_pixels_of(busy[i])) << i;
  }
  EXPECT_EQ(State::busy_shape(14).image().get() + 2048, buffer + 51144) << "the buffer is full";
  EXPECT_EQ(shape_of(State::startup_shape), built_in_shape());
  EXPECT_EQ(mouse_shape(), built_in_shape()) << "nothing is drawn at start-up";
  // The loaded resources are needed only until their pixels are converted, so start-up has to
  // release both.
  EXPECT_TRUE(unreleased_blobs().empty());
  EXPECT_TRUE(g_service_fakes.fatals.empty());
}

// A failed allocation is not fatal here: start-up gives up before it loads a resource, and the
// image addresses stay 0.
TEST_F(CursorShapes, StartUpWithoutItsBufferLoadsNothingAndKeepsNoShape) {
  g_shell_fakes.alloc_fails = true;
  start_cursors();

  EXPECT_EQ(State::pixel_buffer.get(), 0u);
  EXPECT_TRUE(g_resource_blobs.loads.empty());
  EXPECT_EQ(State::pointer_shape(0).image().get(), 0u);
  EXPECT_EQ(State::startup_shape.image().get(), 0u);
  EXPECT_TRUE(g_service_fakes.fatals.empty());
}

// A missing or damaged cursor resource ends the game naming it, before any
// pixel of it is converted past the buffer.
TEST_F(CursorShapes, AMissingOrDamagedCursorResourceEndsTheGameNamingIt) {
  // The intact sets. Each case below spoils or leaves out one of them and keeps the other, so the
  // message has to name the right resource.
  const Bytes pointers = cursor_resource(pointer_set_bitmaps(), kPointerBitmapStep);
  const Bytes busy = cursor_resource(busy_set_bitmaps(), kBusyBitmapStep);
  std::vector<CursorBitmap> wide_pointer = pointer_set_bitmaps();
  // 864 pixels are 13 more than the 851 an image has room for. As the last pointer bitmap, it
  // would run on into the first busy image.
  wide_pointer[11] = patterned_bitmap(24, 36, 1);  // 864 pixels
  std::vector<CursorBitmap> tall_busy = busy_set_bitmaps();
  // 32 x 33 = 1056 pixels, 32 more than the image holds, in the middle of the set.
  tall_busy[3] = patterned_bitmap(32, 33, 1);
  std::vector<CursorBitmap> huge_busy = busy_set_bitmaps();
  // The last busy image ends where the buffer ends, so converting 65535 pixels there would write
  // far beyond the allocation.
  huge_busy[14] = patterned_bitmap(0xFFFF, 1, 1);
  const struct {
    const char* name;
    std::optional<Bytes> pointer_set, busy_set;
    std::string message;
  } cases[] = {
      {"no pointer set", std::nullopt, busy, "Cannot load resource ARROWS.CUR"},
      {"no busy set", pointers, std::nullopt, "Cannot load resource WAIT.CUR"},
      {"pointer set a byte short", Bytes(pointers.begin(), pointers.end() - 1), busy,
       "Malformed resource ARROWS.CUR"},
      {"busy set a byte short", pointers, Bytes(busy.begin(), busy.end() - 1),
       "Malformed resource WAIT.CUR"},
      {"pointer bitmap larger than its image", cursor_resource(wide_pointer, kPointerBitmapStep),
       busy, "Malformed resource ARROWS.CUR"},
      {"busy bitmap larger than its image", pointers, cursor_resource(tall_busy, kBusyBitmapStep),
       "Malformed resource WAIT.CUR"},
      {"busy bitmap of 65535 pixels", pointers, cursor_resource(huge_busy, kBusyBitmapStep),
       "Malformed resource WAIT.CUR"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from emptied fakes, since the checks below count exactly one fatal call.
    // The guarded heap lets overrun_heap_blocks report writes past a block.
    reset_shell_heap_fakes(/*guarded=*/true);
    reset_resource_blobs();
    g_service_fakes = {};
    // Guest addresses of the two resource names. ARROWS.CUR and its terminating zero fill exactly
    // the 11 bytes up to the second name, so a longer text would run into it.
    poke_text(0x4F4643, "ARROWS.CUR");
    poke_text(0x4F464E, "WAIT.CUR");
    // A set without a value is not registered at all, which makes the load itself fail instead of
    // the check of its contents.
    if (c.pointer_set) g_resource_blobs.blobs["ARROWS.CUR"] = *c.pointer_set;
    if (c.busy_set) g_resource_blobs.blobs["WAIT.CUR"] = *c.busy_set;

    expect_game_end([] { game_call<GameFn::cursor_startup>(); });

    ASSERT_EQ(g_service_fakes.fatals.size(), 1u);
    EXPECT_EQ(g_service_fakes.fatals[0].code, 1u);
    // The fatal call carries the guest address of the message, so the text is read from guest
    // memory.
    EXPECT_EQ(peek_text(g_service_fakes.fatals[0].message), c.message);
    // Ending the game with the right message is not enough: neither a write past a heap block nor
    // a read past the resource may have happened on the way.
    EXPECT_TRUE(overrun_heap_blocks().empty());
    EXPECT_FALSE(read_past_a_resource());
  }
}

TEST_F(CursorShapes, ANewShapeIsDrawnBetweenHideAndShowWithItsImageLockedInsteadOfTheOld) {
  const CursorShape first(0x00A00000);
  first.width().set(10);
  first.height().set(7);
  first.hot_spot_x().set(-2);
  first.hot_spot_y().set(3);
  first.image().set(0x00A01000);
  const CursorShape built_in(0x00A00100);
  // Takes a copy of the shape shown at the beginning, to be set again below.
  game_call<GameFn::get_cursor_shape>(built_in.address());

  game_call<GameFn::set_cursor_shape>(first.address());
  EXPECT_EQ(mouse_shape(), (MouseShape{10, 7, -2, 3, 0x00A01000}));
  // The image's size in bytes is 10 x 7 pixels x 2 = 140. It is kept because the later unlock must
  // name the same region, when the record being set already describes another image.
  EXPECT_EQ(State::current_image_bytes.get(), 140u);
  game_call<GameFn::set_cursor_shape>(built_in.address());
  EXPECT_EQ(mouse_shape(), built_in_shape());

  // The built-in image is neither locked nor unlocked.
  EXPECT_EQ(called_functions(),
            (std::vector<GameFn>{GameFn::hide_mouse_cursor, GameFn::lock_data_region,
                                 GameFn::show_mouse_cursor, GameFn::hide_mouse_cursor,
                                 GameFn::unlock_data_region, GameFn::show_mouse_cursor}));
  // The unlock has to match the lock in both address and size.
  EXPECT_EQ(calls_of(GameFn::lock_data_region)[0].arguments[0], 0x00A01000u);
  EXPECT_EQ(calls_of(GameFn::lock_data_region)[0].arguments[1], 140u);
  EXPECT_EQ(calls_of(GameFn::unlock_data_region)[0].arguments[0], 0x00A01000u);
  EXPECT_EQ(calls_of(GameFn::unlock_data_region)[0].arguments[1], 140u);
}

TEST_F(CursorShapes, TheCurrentShapeIsReadBackAsTheRecordsSixteenBitWords) {
  // Every field but the image address is narrowed to 16 bits: 0x12345 comes back as 0x2345, while
  // -5 and -1 survive because the words are read as signed.
  set_mouse_shape({-5, 300, -1, 0x12345, 0x00A01000});
  const CursorShape shape(0x00A00000);

  EXPECT_EQ(game_call<GameFn::get_cursor_shape>(shape.address()), shape.address());
  EXPECT_EQ(shape_of(shape), (MouseShape{-5, 300, -1, 0x2345, 0x00A01000}));
}

// Which image of the pointer set each kind chooses; none: the cursor stays.
TEST_F(CursorShapes, EachKindChoosesItsImageAndKindsWithoutOneLeaveTheCursor) {
  // Kinds 0 to 3 each have a pair of images, and kinds 8 to 11 take image kind + variant. Any
  // variant other than 0 counts as 1, as {2, 7} shows. Kind 11 with variant 1 would be image 12,
  // past the set's last image 11, so it chooses none. Kind 3 also needs a cursor object of -1,
  // which kind 0 does not.
  const struct {
    std::int32_t kind;
    std::uint32_t variant;
    std::int32_t cursor_object;
    std::optional<std::uint32_t> image;
  } cases[] = {
      {0, 0, -1, 0},
      {0, 1, -1, 1},
      {1, 0, -1, 6},
      {1, 1, -1, 7},
      {2, 0, -1, 4},
      {2, 7, -1, 5},
      {3, 0, -1, 2},
      {3, 1, -1, 3},
      {3, 0, 0x10203, std::nullopt},
      {3, 1, 0x10203, std::nullopt},
      {8, 0, -1, 8},
      {8, 1, -1, 9},
      {9, 0, -1, 9},
      {9, 1, -1, 10},
      {10, 0, -1, 10},
      {10, 1, -1, 11},
      {11, 0, -1, 11},
      {11, 1, -1, std::nullopt},
      {0, 0, 0x10203, 0},
      {4, 0, -1, std::nullopt},
      {5, 1, -1, std::nullopt},
      {7, 0, -1, std::nullopt},
      {12, 0, -1, std::nullopt},
      {-2, 0, -1, std::nullopt},
      {0x7FFFFFFF, 0, -1, std::nullopt},
  };
  start_cursors();
  // This shape belongs to no set, so a cursor left alone can be told from one that was set.
  const MouseShape elsewhere{8, 8, 0, 0, 0x00A08000};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "kind " << c.kind << " variant " << c.variant << " object " << c.cursor_object);
    // Put back before each case, because a kind already on show is not drawn again: {8, 1} and {9,
    // 0} both choose image 9, and the second would otherwise not redraw.
    set_mouse_shape(elsewhere);
    State::cursor_object_id.set(c.cursor_object);
    const std::size_t shows = redraws();

    game_call<GameFn::set_cursor_kind>(c.kind, c.variant);

    if (c.image) {
      // The shape, the remembered image index and a single redraw must agree; the index is what a
      // later call for the same kind can be compared with.
      EXPECT_EQ(mouse_shape(), shape_of(State::pointer_shape(*c.image)));
      EXPECT_EQ(State::last_kind_image.get(), *c.image);
      EXPECT_EQ(redraws(), shows + 1);
    } else {
      EXPECT_EQ(mouse_shape(), elsewhere);
      EXPECT_EQ(redraws(), shows);
    }
  }
}

TEST_F(CursorShapes, KindMinusOneShowsTheStartUpShape) {
  start_cursors();
  // Moves the cursor away from the start-up shape first, so that its return can be seen.
  game_call<GameFn::set_cursor_kind>(8, 0);

  game_call<GameFn::set_cursor_kind>(-1, 1);

  EXPECT_EQ(mouse_shape(), built_in_shape());
}

TEST_F(CursorShapes, AKindThatIsAlreadyShownIsNotDrawnAgain) {
  start_cursors();

  game_call<GameFn::set_cursor_kind>(2, 0);
  // The repeated call must not even hide the cursor, hence one hide as well as one show.
  game_call<GameFn::set_cursor_kind>(2, 0);
  EXPECT_EQ(redraws(), 1u);
  EXPECT_EQ(calls_of(GameFn::hide_mouse_cursor).size(), 1u);

  // Another shape came meanwhile: the same kind is drawn again.
  game_call<GameFn::set_cursor_kind>(-1, 0);
  game_call<GameFn::set_cursor_kind>(2, 0);
  // One draw for the first pair of calls, one for the start-up shape and one for kind 2 again.
  // Remembering the last kind alone would leave out the third.
  EXPECT_EQ(redraws(), 3u);
  EXPECT_EQ(mouse_shape(), shape_of(State::pointer_shape(4)));
}

TEST_F(CursorShapes, ShutdownPutsTheStartUpShapeBackAndFreesTheImages) {
  start_cursors();
  const std::uint32_t buffer = State::pixel_buffer.get();
  game_call<GameFn::set_cursor_kind>(1, 0);
  const std::uint32_t sprite_image = 0x00A04000;
  // The sprite's image is a block apart from the shared buffer, so shutdown has to free it
  // separately. It is set by hand here, as no sprite cursor has been made.
  State::sprite_shape.image().set(sprite_image);
  State::busy_deadline.set(500);

  game_call<GameFn::cursor_shutdown>();

  EXPECT_EQ(mouse_shape(), built_in_shape());
  EXPECT_EQ(State::pixel_buffer.get(), 0u);
  EXPECT_EQ(State::sprite_shape.image().get(), 0u);
  EXPECT_EQ(State::busy_deadline.get(), 0) << "no busy frame of the freed buffer comes up";
  // The shared buffer is freed first, then the sprite image, once each. Both addresses are
  // cleared, so the second shutdown below finds nothing to free.
  ASSERT_EQ(g_shell_fakes.frees.size(), 2u);
  EXPECT_EQ(g_shell_fakes.frees[0].block, buffer);
  EXPECT_EQ(g_shell_fakes.frees[1].block, sprite_image);

  // Without the sets there is nothing to shut down.
  const std::size_t shows = redraws();
  game_call<GameFn::cursor_shutdown>();
  EXPECT_EQ(g_shell_fakes.frees.size(), 2u);
  EXPECT_EQ(redraws(), shows);
}

}  // namespace
