#include "game/locations/cursor_shapes.h"

#include <optional>

#include "game/binding/game_function.h"
#include "game/locations/sprite_cursor.h"
#include "game/records/cursor_shape_state.h"
#include "game/screen/mouse_state.h"
#include "game/shell/malformed_resource.h"
#include "game/shell/required_resource.h"
#include "runtime/machine/guest_memory.h"

namespace {

using State = CursorShapeState;

// A cursor resource: `count` bitmaps at `step`-byte steps, each a 16-bit
// width and height and then at most `step` - 4 pixel bytes.
struct CursorSetResource {
  std::uint32_t name;  // guest address of the resource's name
  std::uint32_t count;
  std::uint32_t step;
};

constexpr CursorSetResource kPointerResource{0x4F4643, State::kPointerShapes, 855};
constexpr CursorSetResource kBusyResource{0x4F464E, State::kBusyShapes, 1028};
constexpr std::uint32_t kBitmapHeaderBytes = 4;

// The image of each set within the pixel buffer.
std::uint32_t pointer_image(std::uint32_t buffer, std::uint32_t index) {
  return buffer + index * kPointerImageStep;
}
std::uint32_t busy_image(std::uint32_t buffer, std::uint32_t index) {
  return buffer + kBusyImagesStart + index * kBusyImageStep;
}

// A resource that does not hold all its bitmaps, or a bitmap with more pixels
// than its place in the resource (and so its image in the buffer) has room
// for, ends the game naming the resource.
void check_cursor_resource(const CursorSetResource& set, std::uint32_t resource,
                           std::uint32_t size) {
  if (std::uint64_t{size} < std::uint64_t{set.count} * set.step) {
    fail_malformed_resource(GameFn::cursor_startup, set.name, resource + size);
  }
  for (std::uint32_t i = 0; i < set.count; ++i) {
    const std::uint32_t bitmap = resource + i * set.step;
    const std::uint64_t pixels = std::uint64_t{rd16(bitmap)} * rd16(bitmap + 2);
    if (pixels > set.step - kBitmapHeaderBytes) {
      fail_malformed_resource(GameFn::cursor_startup, set.name, bitmap);
    }
  }
}

// Loads the set's resource and converts bitmap i into `image_of(i)`.
template <typename ImageOf>
void convert_cursor_set(const CursorSetResource& set, ImageOf image_of) {
  const GuestFrame size(4);
  wr32(size.address(), 0);
  const std::uint32_t resource =
      load_required_resource(GameFn::cursor_startup, set.name, size.address());
  check_cursor_resource(set, resource, rd32(size.address()));
  for (std::uint32_t i = 0; i < set.count; ++i) {
    game_call<GameFn::bitmap_to_cursor_pixels>(resource + i * set.step, image_of(i));
  }
  game_call<GameFn::release_resource>(resource);
}

// The image of the pointer set that a kind chooses before the variant.
std::optional<std::uint32_t> kind_image(std::int32_t kind) {
  switch (kind) {
    case 0: return 0;
    case 1: return 6;
    case 2: return 4;
    case 3: return 2;
    case 8:
    case 9:
    case 10:
    case 11: return static_cast<std::uint32_t>(kind);
    default: return std::nullopt;
  }
}

// The images that a current shape keeps locked: neither the mouse layer's
// built-in image nor none.
bool lockable_image(std::uint32_t image) { return image != 0 && image != kImageCursorPixels; }

constexpr std::int32_t kStartupKind = -1;
constexpr std::int32_t kObjectCursorKind = 3;
constexpr std::int32_t kNoCursorObject = -1;

}  // namespace

void set_cursor_shape(std::uint32_t shape_address) {
  const CursorShape shape(shape_address);
  game_call<GameFn::hide_mouse_cursor>();
  const std::uint32_t old_image = rd32(kCursorShapePixels);
  if (lockable_image(old_image)) {
    game_call<GameFn::unlock_data_region>(old_image, State::current_image_bytes.get());
  }
  const std::int32_t width = shape.width().get();
  const std::int32_t height = shape.height().get();
  wr32(kCursorShapeWidth, static_cast<std::uint32_t>(width));
  wr32(kCursorShapeHeight, static_cast<std::uint32_t>(height));
  wr32(kCursorHotSpotX, static_cast<std::uint32_t>(std::int32_t{shape.hot_spot_x().get()}));
  wr32(kCursorHotSpotY, static_cast<std::uint32_t>(std::int32_t{shape.hot_spot_y().get()}));
  const std::uint32_t image = shape.image().get();
  wr32(kCursorShapePixels, image);
  const auto bytes = static_cast<std::uint32_t>(std::int64_t{width} * height * 2);
  State::current_image_bytes.set(bytes);
  if (lockable_image(image)) game_call<GameFn::lock_data_region>(image, bytes);
  game_call<GameFn::show_mouse_cursor>();
}

std::uint32_t get_cursor_shape(std::uint32_t shape_address) {
  const CursorShape shape(shape_address);
  shape.width().set(static_cast<std::int16_t>(rd32(kCursorShapeWidth)));
  shape.height().set(static_cast<std::int16_t>(rd32(kCursorShapeHeight)));
  shape.hot_spot_x().set(static_cast<std::int16_t>(rd32(kCursorHotSpotX)));
  shape.hot_spot_y().set(static_cast<std::int16_t>(rd32(kCursorHotSpotY)));
  shape.image().set(rd32(kCursorShapePixels));
  return shape_address;
}

void cursor_startup() {
  const std::uint32_t buffer = game_call<GameFn::mem_alloc>(kCursorPixelBufferBytes);
  State::pixel_buffer.set(buffer);
  if (buffer == 0) return;
  convert_cursor_set(kPointerResource, [buffer](std::uint32_t i) {
    const std::uint32_t image = pointer_image(buffer, i);
    State::pointer_shape(i).image().set(image);
    return image;
  });
  convert_cursor_set(kBusyResource, [buffer](std::uint32_t i) {
    const CursorShape shape = State::busy_shape(i);
    shape.width().set(kBusyImageSide);
    shape.height().set(kBusyImageSide);
    shape.hot_spot_x().set(kBusyImageSide / 2);
    shape.hot_spot_y().set(kBusyImageSide / 2);
    shape.image().set(busy_image(buffer, i));
    return busy_image(buffer, i);
  });
  game_call<GameFn::get_cursor_shape>(State::startup_shape.address());
}

// The start-up shape goes back before the images are freed, and the busy
// cursor is disarmed, so that no step of it shows an image of the freed
// buffer. A start-up shape kept while a sprite cursor showed loses the
// sprite's image as it is freed, and the cursor then shows no pointer.
void cursor_shutdown() {
  const std::uint32_t buffer = State::pixel_buffer.get();
  if (buffer == 0) return;
  State::busy_deadline.set(0);
  State::busy_shown.set(0);
  game_call<GameFn::set_cursor_shape>(State::startup_shape.address());
  State::pixel_buffer.set(0);
  game_call<GameFn::mem_free>(buffer);
  free_sprite_cursor_image();
}

void set_cursor_kind(std::int32_t kind, std::uint32_t variant) {
  if (kind == kStartupKind) {
    game_call<GameFn::set_cursor_shape>(State::startup_shape.address());
    return;
  }
  if (kind == kObjectCursorKind && State::cursor_object_id.get() != kNoCursorObject) return;
  std::optional<std::uint32_t> index = kind_image(kind);
  if (!index) return;
  if (variant != 0) ++*index;
  if (*index >= State::kPointerShapes) return;
  const CursorShape shape = State::pointer_shape(*index);
  if (*index == State::last_kind_image.get() && rd32(kCursorShapePixels) == shape.image().get()) {
    return;
  }
  State::last_kind_image.set(*index);
  game_call<GameFn::set_cursor_shape>(shape.address());
}
