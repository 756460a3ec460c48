#include "game/locations/sprite_cursor.h"

#include "game/binding/game_function.h"
#include "game/records/cursor_shape_state.h"
#include "game/screen/mouse_state.h"
#include "game/shell/fatal_end.h"
#include "runtime/machine/guest_memory.h"

namespace {

using State = CursorShapeState;

// Fields of the `Sprite` record.
constexpr std::uint32_t kSpriteFrame = 88;     // packed picture
constexpr std::uint32_t kSpriteHotSpot = 100;  // two 16-bit words

// A frame side must be larger than this after one animation step.
constexpr std::int32_t kSmallestSide = 5;
// The decoded frame is a bitmap: its 16-bit width and height, then the
// pixels; its block has room to spare.
constexpr std::uint32_t kDecodedFrameExtraBytes = 20;

constexpr std::uint32_t kFrameTooSmallMessage = 0x4F46B3;
constexpr std::uint32_t kNoImageMemoryMessage = 0x4F46E8;
constexpr std::uint32_t kNoFrameMessage = 0x4F46F8;
constexpr std::uint32_t kFailureExitCode = 1;

[[noreturn]] void fail_sprite_cursor(std::uint32_t message) {
  call_fatal_error(GameFn::cursor_from_sprite_frame, kFailureExitCode, message);
}

// The scaled frame sides, as the 16-bit values the sprite keeps.
std::int32_t frame_width(std::uint32_t sprite) {
  return static_cast<std::int16_t>(game_call<GameFn::sprite_get_width>(sprite));
}
std::int32_t frame_height(std::uint32_t sprite) {
  return static_cast<std::int16_t>(game_call<GameFn::sprite_get_height>(sprite));
}

// The mouse layer's current shape loses the image: the cursor drawn from it,
// whose rows a frame flush draws again from the image, is removed; the image
// is unlocked as a new shape would unlock it and gone from the shape that the
// mouse handler draws at any poll, which then draws no pointer until a new
// shape is set.
void take_current_image(std::uint32_t image) {
  if (rd32(kCursorShapePixels) != image) return;
  game_call<GameFn::remove_software_cursor>();
  game_call<GameFn::unlock_data_region>(image, State::current_image_bytes.get());
  wr32(kCursorShapePixels, 0);
}

}  // namespace

// The image is freed first, because the sound service that runs before the
// free may keep the current shape under the busy cursor; then every shape
// that names it loses its image.
void free_sprite_cursor_image() {
  const std::uint32_t image = State::sprite_shape.image().get();
  if (image == 0) return;
  game_call<GameFn::mem_free>(image);
  State::sprite_shape.image().set(0);
  const auto forget = [image](const CursorShape& shape) {
    if (shape.image().get() == image) shape.image().set(0);
  };
  const std::int32_t depth = State::stack_depth.get();
  for (std::int32_t level = 0; level < depth && level < State::kStackLevels; ++level) {
    forget(State::stack_shape(static_cast<std::uint32_t>(level)));
  }
  forget(State::busy_saved_shape);
  forget(State::startup_shape);
  take_current_image(image);
}

namespace {

// A start-up shape without an image takes the current shape's, unless the
// current shape has none either (its picture was freed): it then stays
// without one and no pointer is drawn.
void show_start_up_shape() {
  if (State::startup_shape.image().get() == 0 && rd32(kCursorShapePixels) != 0) {
    game_call<GameFn::get_cursor_shape>(State::startup_shape.address());
  }
  game_call<GameFn::set_cursor_shape>(State::startup_shape.address());
}

// The hot spot's words of the sprite; 0 stands for the middle of the side.
std::int16_t hot_spot(std::uint32_t word, std::int32_t side) {
  const std::int16_t value = rds16(word);
  return value != 0 ? value : static_cast<std::int16_t>(side / 2);
}

}  // namespace

void cursor_from_sprite_frame(std::uint32_t sprite, std::int32_t object_id) {
  free_sprite_cursor_image();
  State::cursor_object_id.set(object_id);
  if (sprite == 0) {
    show_start_up_shape();
    return;
  }

  std::int32_t width = frame_width(sprite);
  std::int32_t height = frame_height(sprite);
  if (width < kSmallestSide || height < kSmallestSide) {
    game_call<GameFn::sprite_animate>(sprite);
    width = frame_width(sprite);
    height = frame_height(sprite);
    if (width <= kSmallestSide || height <= kSmallestSide)
      fail_sprite_cursor(kFrameTooSmallMessage);
  }

  const CursorShape shape = State::sprite_shape;
  shape.width().set(static_cast<std::int16_t>(width));
  shape.height().set(static_cast<std::int16_t>(height));
  const std::uint32_t hot_spot_words = game_call<GameFn::sprite_get_hot_spot>(sprite);
  shape.hot_spot_x().set(hot_spot(hot_spot_words, width));
  shape.hot_spot_y().set(hot_spot(hot_spot_words + 2, height));

  // Both sides are at most 32767 here, so the sizes fit 32 bits.
  const auto pixels = static_cast<std::uint32_t>(width * height);
  const std::uint32_t image = game_call<GameFn::mem_alloc>(2 * pixels);
  if (image == 0) fail_sprite_cursor(kNoImageMemoryMessage);
  shape.image().set(image);

  const std::uint32_t frame = game_call<GameFn::sprite_get_frame>(sprite);
  if (frame == 0) fail_sprite_cursor(kNoFrameMessage);
  // Without the decoded frame's block the image stays as allocated.
  const std::uint32_t decoded = game_call<GameFn::mem_alloc_3>(pixels + kDecodedFrameExtraBytes);
  if (decoded != 0) {
    game_call<GameFn::decode_packed_picture>(width, height, frame, decoded);
    game_call<GameFn::bitmap_to_cursor_pixels>(decoded, image);
  }
  game_call<GameFn::set_cursor_shape>(shape.address());
  if (decoded != 0) game_call<GameFn::mem_release>(decoded);
}

std::uint32_t sprite_get_frame(std::uint32_t sprite) { return rd32(sprite + kSpriteFrame); }

std::uint32_t sprite_get_hot_spot(std::uint32_t sprite) { return sprite + kSpriteHotSpot; }

void restore_normal_cursor() {
  game_call<GameFn::cursor_from_sprite_frame>(0u, -1);
}
