#include "game/render3d/view_upscale.h"

#include <cstdint>

#include "game/binding/game_function.h"
#include "game/render3d/camera.h"
#include "game/render3d/colour_tables.h"
#include "game/records/render_window.h"
#include "runtime/machine/guest_memory.h"

namespace {

// The detail level whose odd rows blend each pixel with the one below; the
// levels above repeat the even rows.
constexpr std::int32_t kRowBlendingDetail = 2;

// One source row y and the destination rows 2y and 2y + 1 that it becomes,
// with row 2y + 2, written before it. Pixels are reached through one host
// pointer to guest memory held for the whole image, with guest addresses
// that wrap as the accessors' do.
class UpscaleRows {
 public:
  UpscaleRows(std::uint32_t origin, std::uint32_t pitch, std::uint32_t y)
      : source_(origin + y * pitch),
        even_(origin + 2 * y * pitch),
        odd_(even_ + pitch),
        even_below_(odd_ + pitch) {}

  // Row 2y + 1 repeats row 2y: each pixel and the blend with its right
  // neighbour, the last pixel twice.
  void repeat(std::uint32_t x, bool last) const {
    const std::uint8_t s = pixel(source_ + x);
    const std::uint8_t right = last ? s : half_blend(s, pixel(source_ + x + 1));
    for (const std::uint32_t row : {even_, odd_}) {
      set_pixel(row + 2 * x, s);
      set_pixel(row + 2 * x + 1, right);
    }
  }

  // Row 2y + 1 blends row 2y with row 2y + 2.
  void blend_below(std::uint32_t x, bool last) const {
    const std::uint8_t s = pixel(source_ + x);
    const std::uint8_t right = last ? s : half_blend(s, pixel(source_ + x + 1));
    set_pixel(even_ + 2 * x, s);
    set_pixel(even_ + 2 * x + 1, right);
    const std::uint8_t below = half_blend(s, pixel(even_below_ + 2 * x));
    set_pixel(odd_ + 2 * x, below);
    set_pixel(odd_ + 2 * x + 1,
              last ? below : half_blend(pixel(even_ + 2 * x + 1), pixel(even_below_ + 2 * x + 1)));
  }

 private:
  std::uint8_t pixel(std::uint32_t address) const { return memory_[address]; }
  void set_pixel(std::uint32_t address, std::uint8_t value) const { memory_[address] = value; }

  // The palette index nearest to the mean of a (left or upper) and b.
  std::uint8_t half_blend(std::uint8_t a, std::uint8_t b) const {
    return pixel(kHalfBlendTable + a * kColourTableRowBytes + b);
  }

  std::uint8_t* memory_ = guest_ptr(0);
  std::uint32_t source_, even_, odd_, even_below_;
};

}  // namespace

void upscale_3d_view() {
  const std::int32_t detail = kDetailLevel.get();
  if (detail <= kDoubledPixelDetail) return;
  const std::int32_t width = kCamera.depth_pitch().get();
  const std::int32_t height = kCamera.buffer_height().get();
  if (width <= 0 || height <= 0) return;
  const std::uint32_t origin =
      kRenderWindow.first_pixel().get() + static_cast<std::uint32_t>(kCamera.view_offset().get());
  const std::uint32_t pitch = kRenderWindow.pitch().get();
  const auto last_x = static_cast<std::uint32_t>(width - 1);
  const auto last_y = static_cast<std::uint32_t>(height - 1);
  for (std::uint32_t y = last_y + 1; y-- > 0;) {
    const UpscaleRows rows(origin, pitch, y);
    const bool blend_below = detail == kRowBlendingDetail && y != last_y;
    for (std::uint32_t x = last_x + 1; x-- > 0;) {
      if (blend_below)
        rows.blend_below(x, x == last_x);
      else
        rows.repeat(x, x == last_x);
    }
  }
}

void upscale_3d_view_entry() { leave_by_jump(guest_address_of(GameFn::upscale_3d_view)); }
