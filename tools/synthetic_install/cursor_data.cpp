// The mouse cursor's shapes: the pointer set's resource and the sizes and hot
// spots of its twelve shapes, which the data image holds beside it; the busy
// set's resource; and the mouse layer's own shape, current from the start.
// Every size comes from the drawing of its shape. The busy pointer hides all
// of its square: a picture that shows it shows nothing of what lies under
// it, whichever of its shapes the animation has reached.
#include <array>
#include <cstdint>
#include <iterator>
#include <span>
#include <string_view>
#include <vector>

#include "game/records/cursor_shape_state.h"
#include "game/screen/mouse_state.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/locations/cursor_resources.h"
#include "tools/synthetic_install/install_data.h"

namespace {

// A drawing: 'X' the outline, 'O' the fill, '.' the transparent colour.
using Drawing = std::span<const std::string_view>;

// An arrow whose tip is its hot spot.
constexpr std::string_view kArrowRows[] = {
    "X...........",  //
    "XX..........",  //
    "XOX.........",  //
    "XOOX........",  //
    "XOOOX.......",  //
    "XOOOOX......",  //
    "XOOOOOX.....",  //
    "XOOOOOOX....",  //
    "XOOOOOOOX...",  //
    "XOOOOOOOOX..",  //
    "XOOOOOOOOOX.",  //
    "XOOOOOXXXXXX",  //
    "XOOXOOX.....",  //
    "XOX.XOOX....",  //
    "XX..XOOX....",  //
    "X....XXX....",  //
};
// A cross whose middle is its hot spot: the shape over something that the
// pointer can act on.
constexpr std::string_view kCrossRows[] = {
    "......XXX......",  //
    "......XOX......",  //
    "......XOX......",  //
    "......XOX......",  //
    "......XOX......",  //
    "......XOX......",  //
    "XXXXXXXOXXXXXXX",  //
    "XOOOOOO.OOOOOOX",  //
    "XXXXXXXOXXXXXXX",  //
    "......XOX......",  //
    "......XOX......",  //
    "......XOX......",  //
    "......XOX......",  //
    "......XOX......",  //
    "......XXX......",  //
};

struct Shape {
  Drawing drawing;
  std::int16_t hot_spot_x, hot_spot_y;
};
constexpr Shape kArrow{kArrowRows, 0, 0};
constexpr Shape kCross{kCrossRows, 7, 7};

constexpr std::uint8_t kClearColour = 13;
constexpr std::uint8_t kOutline = 0;
// The mouse layer's own arrow, white, within the 256 pixels that the image
// holds for it.
constexpr std::uint8_t kOwnArrowFill = 15;
static_assert(std::size(kArrowRows) * kArrowRows[0].size() <= 256);
// The pointer set's pairs of shapes, one pair for each kind of pointer: its
// arrow first, then its cross, both filled with the pair's colour.
constexpr std::array<std::uint8_t, kPointerBitmaps / 2> kPairFills = {40, 72, 104, 136, 168, 200};

CursorBitmap drawn_bitmap(Drawing drawing, std::uint8_t fill) {
  CursorBitmap bitmap{static_cast<std::uint16_t>(drawing.front().size()),
                      static_cast<std::uint16_t>(drawing.size()),
                      {}};
  for (const std::string_view row : drawing)
    for (const char pixel : row)
      bitmap.pixels.push_back(pixel == 'X' ? kOutline : pixel == 'O' ? fill : kClearColour);
  return bitmap;
}

const Shape& pointer_set_shape(std::uint32_t index) { return index % 2 == 0 ? kArrow : kCross; }

// The busy set's shapes: a square with an outline, filled, and a bar of the
// outline's colour that moves across it from shape to shape.
constexpr std::uint8_t kBusyFill = 15;
constexpr int kBusyBarWidth = 2;
static_assert(kBusyImageSide - 2 >= kBusyBarWidth * static_cast<int>(kBusyBitmaps));

CursorBitmap busy_bitmap(std::uint32_t index) {
  const int side = kBusyImageSide;
  const int bar = 1 + kBusyBarWidth * static_cast<int>(index);
  CursorBitmap bitmap{static_cast<std::uint16_t>(side), static_cast<std::uint16_t>(side), {}};
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x) {
      const bool outline = x == 0 || y == 0 || x == side - 1 || y == side - 1 ||
                           (x >= bar && x < bar + kBusyBarWidth);
      bitmap.pixels.push_back(outline ? kOutline : kBusyFill);
    }
  return bitmap;
}

std::vector<CursorBitmap> busy_set() {
  std::vector<CursorBitmap> bitmaps;
  for (std::uint32_t index = 0; index < kBusyBitmaps; ++index) bitmaps.push_back(busy_bitmap(index));
  return bitmaps;
}

// The pointer set's resource and, in the data image, each shape's size and
// hot spot; `cursor_startup` gives them their images.
void lay_out_pointer_set(InstallFiles& files) {
  std::vector<CursorBitmap> bitmaps;
  for (std::uint32_t index = 0; index < kPointerBitmaps; ++index) {
    const Shape& shape = pointer_set_shape(index);
    const CursorBitmap& bitmap = bitmaps.emplace_back(drawn_bitmap(shape.drawing, kPairFills[index / 2]));
    const CursorShape record = CursorShapeState::pointer_shape(index);
    record.width().set(static_cast<std::int16_t>(bitmap.width));
    record.height().set(static_cast<std::int16_t>(bitmap.height));
    record.hot_spot_x().set(shape.hot_spot_x);
    record.hot_spot_y().set(shape.hot_spot_y);
  }
  files.add_resource("ARROWS.CUR", cursor_resource(bitmaps, kPointerBitmapStep));
}

// The mouse layer's current shape as the data image holds it: its own
// arrow, whose pixels lie in the image.
void lay_out_own_shape() {
  const CursorBitmap bitmap = drawn_bitmap(kArrow.drawing, kOwnArrowFill);
  wr32(kCursorShapeWidth, bitmap.width);
  wr32(kCursorShapeHeight, bitmap.height);
  wr32(kCursorHotSpotX, static_cast<std::uint32_t>(kArrow.hot_spot_x));
  wr32(kCursorHotSpotY, static_cast<std::uint32_t>(kArrow.hot_spot_y));
  wr32(kCursorShapePixels, kImageCursorPixels);
  for (std::uint32_t i = 0; i < bitmap.pixels.size(); ++i)
    wr16(kImageCursorPixels + 2 * i, cursor_pixel(bitmap.pixels[i]));
}

}  // namespace

void lay_out_cursors(InstallFiles& files) {
  lay_out_pointer_set(files);
  files.add_resource("WAIT.CUR", cursor_resource(busy_set(), kBusyBitmapStep));
  lay_out_own_shape();
}
