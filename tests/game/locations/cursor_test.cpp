/*
 * Puts a guest machine into a known cursor state and gives tests ways to read that state back.
 * SetUp fakes the neighbours first, then writes the pointer records and the mouse layer's shape
 * straight into guest memory; start_cursors builds on this by running the game's own startup.
 * Mouse layer words and cursor records are both read into MouseShape, so one comparison serves for
 * either. Sprites made here are plain guest records, which the faked accessors and the faked
 * decoder read at call time, so a change to a sprite shows in the next call.
 */
#include "tests/game/locations/cursor_test.h"

#include "game/binding/game_function.h"
#include "game/screen/mouse_state.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/locations/cursor_resources.h"

namespace {

// Sprite fields: the scaled frame sides, the frame and the hot-spot words.
constexpr std::uint32_t kSpriteWidth = 84;
constexpr std::uint32_t kSpriteHeight = 86;
constexpr std::uint32_t kSpriteFrame = 88;
constexpr std::uint32_t kSpriteHotSpot = 100;
// Beyond the hot-spot words at 100 to 103, the last record field written here, so the pixels
// cannot overlap them.
constexpr std::uint32_t kSpriteFrameOffset = 0x200;
constexpr std::uint8_t kFirstFrameColour = 40;

constexpr std::uint32_t kPointerSetName = 0x4F4643;
constexpr std::uint32_t kBusySetName = 0x4F464E;

std::uint32_t read_pixels_of(const RecordedCall& call) {
  convert_bitmap_to_cursor_pixels(call.arguments[0], call.arguments[1]);
  return 0;
}

// The decoder's stand-in: the frame is raw pixels; the destination gets the
// bitmap header and width x height of them.
std::uint32_t decode_frame(const RecordedCall& call) {
  // The pixels are copied as one run with no gap between rows, and the destination needs 4 + width
  // * height bytes. A 3 by 2 frame fills 10 bytes.
  const std::uint32_t width = call.arguments[0];
  const std::uint32_t height = call.arguments[1];
  const std::uint32_t frame = call.arguments[2];
  const std::uint32_t destination = call.arguments[3];
  wr16(destination, static_cast<std::uint16_t>(width));
  wr16(destination + 2, static_cast<std::uint16_t>(height));
  for (std::uint32_t i = 0; i < width * height; ++i) wr8(destination + 4 + i, rd8(frame + i));
  return 0;
}

}  // namespace

// GoogleTest finds this by argument lookup when a comparison fails. The stream goes back to
// decimal at the end, or later numbers in the same message would print in hex.
void PrintTo(const MouseShape& shape, std::ostream* out) {
  *out << shape.width << "x" << shape.height << " at " << shape.hot_x << "," << shape.hot_y
       << " image 0x" << std::hex << shape.image << std::dec;
}

void CursorTest::SetUp() {
  WorldTest::SetUp();
  fake_neighbour(GameFn::hide_mouse_cursor);
  fake_neighbour(GameFn::show_mouse_cursor);
  fake_neighbour(GameFn::remove_software_cursor);
  // The member is read at each call, so a test can hide or show the cursor between two game calls.
  fake_neighbour(GameFn::mouse_cursor_visible,
                 [this](const RecordedCall&) { return cursor_visible_ ? 1u : 0u; });
  fake_neighbour(GameFn::lock_data_region);
  fake_neighbour(GameFn::unlock_data_region);
  fake_neighbour(GameFn::bitmap_to_cursor_pixels, &read_pixels_of);
  fake_neighbour(GameFn::decode_packed_picture, &decode_frame);
  fake_neighbour(GameFn::sprite_get_width,
                 [](const RecordedCall& call) { return rd16(call.arguments[0] + kSpriteWidth); });
  fake_neighbour(GameFn::sprite_get_height,
                 [](const RecordedCall& call) { return rd16(call.arguments[0] + kSpriteHeight); });
  fake_neighbour(GameFn::sprite_animate, [this](const RecordedCall& call) {
    // An empty std::function throws when called, so a test that sets no step gets a plain 0.
    if (on_animate_) on_animate_(call.arguments[0]);
    return 0u;
  });

  for (std::uint32_t i = 0; i < CursorShapeState::kPointerShapes; ++i) {
    const MouseShape record = pointer_record(i);
    const CursorShape shape = CursorShapeState::pointer_shape(i);
    // The records hold 16-bit fields while MouseShape holds 32-bit ones; the values of
    // pointer_record must stay within the signed 16-bit range to come back equal. The image field
    // is not written here.
    shape.width().set(static_cast<std::int16_t>(record.width));
    shape.height().set(static_cast<std::int16_t>(record.height));
    shape.hot_spot_x().set(static_cast<std::int16_t>(record.hot_x));
    shape.hot_spot_y().set(static_cast<std::int16_t>(record.hot_y));
  }
  CursorShapeState::cursor_object_id.set(-1);
  set_mouse_shape(built_in_shape());
}

std::vector<GameFn> CursorTest::called_functions() const {
  std::vector<GameFn> functions;
  for (const RecordedCall& call : neighbour_calls()) functions.push_back(call.function);
  return functions;
}

MouseShape CursorTest::mouse_shape() {
  return {rds32(kCursorShapeWidth), rds32(kCursorShapeHeight), rds32(kCursorHotSpotX),
          rds32(kCursorHotSpotY), rd32(kCursorShapePixels)};
}

MouseShape CursorTest::shape_of(CursorShape shape) {
  return {shape.width().get(), shape.height().get(), shape.hot_spot_x().get(),
          shape.hot_spot_y().get(), shape.image().get()};
}

void CursorTest::set_mouse_shape(const MouseShape& shape) {
  // The casts keep the bits of negative values: a hot spot of -3 is stored as 0xFFFFFFFD, and the
  // signed read in mouse_shape gives -3 again.
  wr32(kCursorShapeWidth, static_cast<std::uint32_t>(shape.width));
  wr32(kCursorShapeHeight, static_cast<std::uint32_t>(shape.height));
  wr32(kCursorHotSpotX, static_cast<std::uint32_t>(shape.hot_x));
  wr32(kCursorHotSpotY, static_cast<std::uint32_t>(shape.hot_y));
  wr32(kCursorShapePixels, shape.image);
}

MouseShape CursorTest::built_in_shape() { return {16, 16, 1, 1, kImageCursorPixels}; }

// Hot spots of every kind, one of them left of and above the image.
MouseShape CursorTest::pointer_record(std::uint32_t index) {
  const auto i = static_cast<std::int32_t>(index);
  return {23, 37, index == 5 ? -3 : i, index == 5 ? -4 : 2 * i, 0};
}

void CursorTest::start_cursors() {
  // Each text written to guest memory must match its key in the blobs, and both must be in place
  // before the startup call at the end.
  poke_text(kPointerSetName, "ARROWS.CUR");
  poke_text(kBusySetName, "WAIT.CUR");
  g_resource_blobs.blobs["ARROWS.CUR"] = cursor_resource(pointer_set_bitmaps(), kPointerBitmapStep);
  g_resource_blobs.blobs["WAIT.CUR"] = cursor_resource(busy_set_bitmaps(), kBusyBitmapStep);
  game_call<GameFn::cursor_startup>();
}

std::uint32_t CursorTest::make_sprite(std::uint32_t address, std::int16_t width,
                                      std::int16_t height, std::int16_t hot_x, std::int16_t hot_y) {
  set_sprite_sides(address, width, height);
  wr16(address + kSpriteHotSpot, static_cast<std::uint16_t>(hot_x));
  wr16(address + kSpriteHotSpot + 2, static_cast<std::uint16_t>(hot_y));
  const std::uint32_t frame = address + kSpriteFrameOffset;
  wr32(address + kSpriteFrame, frame);
  // Fills 4096 bytes whatever the sides are, so a test can enlarge the sprite later up to that
  // area and still read patterned pixels. Values start at 40 and wrap at 256: byte 216 is 0.
  for (std::uint32_t i = 0; i < 64 * 64; ++i)
    wr8(frame + i, static_cast<std::uint8_t>(kFirstFrameColour + i));
  return address;
}

void CursorTest::set_sprite_sides(std::uint32_t sprite, std::int16_t width, std::int16_t height) {
  wr16(sprite + kSpriteWidth, static_cast<std::uint16_t>(width));
  wr16(sprite + kSpriteHeight, static_cast<std::uint16_t>(height));
}

// Follows the frame address stored in the record instead of assuming the fixed offset, so it holds
// even after a test points the sprite at another frame.
std::uint16_t CursorTest::first_frame_pixel(std::uint32_t sprite) {
  return cursor_pixel(rd8(rd32(sprite + kSpriteFrame)));
}
