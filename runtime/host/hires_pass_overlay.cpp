// The large picture of the last pass over the presented frame, and the
// diagnostic shot that shows it beside the frame.
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <vector>

#include "runtime/host/hires_pass.h"
#include "runtime/host/hires_pass_pixels.h"
#include "runtime/host/hires_pass_state.h"
#include "runtime/host/host_options.h"
#include "runtime/host/presenter_state.h"
#include "runtime/host/screenshot.h"
#include "runtime/machine/dac_palette.h"
#include "runtime/platform/host_clock.h"

using namespace hires;

namespace {

// The presenter lays a pass over its frames this long after its close.
constexpr std::uint64_t kOverlayLifetimeMs = 250;

// Gate shared by the compositor and the pass-number query, so both judge by the same conditions.
// It also guards what follows: a true result means the frame's source is non-null and has the
// dimensions that the mask and the shot index by.
bool overlay_applies(const ClosedPass& last, const PresentedFrame& shown) {
  if (!last.closed_ms || last.window.width <= 0) return false;
  // The low clamp makes an option of 0 or 1 compare as 1, while a pass opens only at scale 2 or
  // more, so turning the option off hides the last picture at once instead of after its lifetime.
  if (last.window.scale != std::clamp(g_host_options.render_scale, 1, kMaxScale)) return false;
  if (host_clock().milliseconds() - *last.closed_ms > kOverlayLifetimeMs) return false;
  return shown.source != nullptr && shown.width == kFrameWidth && shown.height == kFrameHeight;
}

// The mask row by row, each byte written once: blocks of the window's pixels
// where the pass still shows, 0 everywhere else. True when any block is set.
bool build_mask(const ClosedPass& last, const std::uint8_t* shown, std::uint8_t* mask) {
  const PassWindow& window = last.window;
  const auto width = static_cast<std::size_t>(window.width);
  const auto scale = static_cast<std::size_t>(window.scale);
  // With x0 = 10, width = 300 and scale = 2, the blocks fill columns 20 to 619 of each mask row.
  const std::size_t pitch = kFrameWidth * scale;
  const std::size_t left = static_cast<std::size_t>(window.x0) * scale;
  const std::size_t right = left + width * scale;
  const std::size_t first_row = static_cast<std::size_t>(window.y0) * scale;
  const std::size_t end_row = first_row + static_cast<std::size_t>(window.height) * scale;

  std::memset(mask, 0, first_row * pitch);
  bool any = false;
  for (int y = 0; y < window.height; ++y) {
    std::uint8_t* row = mask + (first_row + static_cast<std::size_t>(y) * scale) * pitch;
    const std::size_t at = static_cast<std::size_t>(y) * width;
    std::memset(row, 0, left);
    // The non-short-circuit |= matters: mask_blocks has to run for each window row, even after a
    // block was found, because it also writes that row's mask bytes.
    any |= mask_blocks(last.changed.data() + at, last.final_value.data() + at,
                       shown + static_cast<std::size_t>(window.y0 + y) * kFrameWidth +
                           static_cast<std::size_t>(window.x0),
                       width, window.scale, row + left);
    std::memset(row + right, 0, pitch - right);
    // Only the first of the scale rows is built; the others copy it whole, margins included, so
    // both margins must be cleared before this.
    for (std::size_t r = 1; r < scale; ++r) std::memcpy(row + r * pitch, row, pitch);
  }
  // A window that reaches the frame's bottom makes this length zero.
  std::memset(mask + end_row * pitch, 0, (kFrameHeight * scale - end_row) * pitch);
  return any;
}

// Low byte first, as BMP fields are stored; bits above the sixteenth are dropped.
void put_u16(std::vector<std::uint8_t>& bytes, std::uint32_t value) {
  bytes.push_back(static_cast<std::uint8_t>(value));
  bytes.push_back(static_cast<std::uint8_t>(value >> 8));
}

void put_u32(std::vector<std::uint8_t>& bytes, std::uint32_t value) {
  put_u16(bytes, value & 0xFFFF);
  put_u16(bytes, value >> 16);
}

// An uncompressed 24-bit BMP of palette indexes, the DAC's 6-bit components
// times four, rows bottom-up and padded to four bytes.
std::vector<std::uint8_t> bmp_file(const std::vector<std::uint8_t>& indexes, int width,
                                   int height) {
  constexpr std::uint32_t kHeaderBytes = 54;
  // Rounds up to a multiple of four: a width of 5 gives 15 bytes of colour and a 16-byte row.
  const std::uint32_t row_bytes = (static_cast<std::uint32_t>(width) * 3 + 3) & ~3u;
  const std::uint32_t file_bytes = kHeaderBytes + row_bytes * static_cast<std::uint32_t>(height);
  std::vector<std::uint8_t> bytes = {'B', 'M'};
  bytes.reserve(file_bytes);
  put_u32(bytes, file_bytes);
  put_u32(bytes, 0);
  put_u32(bytes, kHeaderBytes);
  put_u32(bytes, 40);
  put_u32(bytes, static_cast<std::uint32_t>(width));
  put_u32(bytes, static_cast<std::uint32_t>(height));
  put_u16(bytes, 1);
  put_u16(bytes, 24);
  // Six zero fields complete the 40-byte info header; the first, compression, marks the pixels as
  // uncompressed.
  for (int i = 0; i < 6; ++i) put_u32(bytes, 0);
  for (int y = height - 1; y >= 0; --y) {
    const std::size_t row_start = bytes.size();
    for (int x = 0; x < width; ++x) {
      const DacColour& colour =
          g_dac_palette.entries[indexes[static_cast<std::size_t>(y) * width + x]];
      // BMP stores blue first. A 6-bit component of 63 becomes 252, so the product fits a byte.
      bytes.insert(bytes.end(), {static_cast<std::uint8_t>(colour.blue * 4),
                                 static_cast<std::uint8_t>(colour.green * 4),
                                 static_cast<std::uint8_t>(colour.red * 4)});
    }
    bytes.resize(row_start + row_bytes, 0);
  }
  return bytes;
}

// The pass's part of the large picture where the overlay shows it, beside
// the same part of the frame as presented.
std::vector<std::uint8_t> side_by_side(const ClosedPass& last, const HiresPicture& picture,
                                       const std::uint8_t* shown) {
  const PassWindow& window = last.window;
  const int scale = window.scale;
  const int width = window.width * scale;
  const int height = window.height * scale;
  std::vector<std::uint8_t> indexes(static_cast<std::size_t>(2 * width) * height);
  for (int row = 0; row < height; ++row) {
    const int picture_row = window.y0 * scale + row;
    // Integer division maps the scale rows of a block to one frame row: with y0 = 50 and scale 2,
    // output row 5 is picture row 105 and frame row 52.
    const std::uint8_t* frame_row = shown + static_cast<std::size_t>(picture_row / scale) * kFrameWidth;
    const std::size_t at = static_cast<std::size_t>(picture_row) * picture.width;
    std::uint8_t* out = indexes.data() + static_cast<std::size_t>(row) * 2 * width;
    for (int i = 0; i < width; ++i) {
      const std::size_t column = static_cast<std::size_t>(window.x0 * scale + i);
      const std::uint8_t low = frame_row[column / static_cast<std::size_t>(scale)];
      // Left half: the pass where the mask is set, else the frame's pixel repeated, as the overlay
      // would look. The right half takes the frame's pixel throughout.
      out[i] = picture.mask[at + column] != 0 ? picture.pixels[at + column] : low;
      out[width + i] = low;
    }
  }
  return indexes;
}

}  // namespace

// Rebuilds the shared mask against the last presented frame on each call that passes the gate. On
// false the caller's picture is left untouched; on true its pointers borrow the pass's own
// buffers, so they must not outlive a reallocation of those at another scale.
bool rt_compose_hires_overlay(HiresPicture& picture) {
  HiresPass& pass = g_hires_pass;
  const PresentedFrame& shown = g_presenter.last_frame;
  if (!overlay_applies(pass.last, shown)) return false;
  if (!build_mask(pass.last, shown.source, pass.mask.data())) return false;
  picture = {pass.picture.data(), pass.mask.data(), kFrameWidth * pass.picture_scale,
             kFrameHeight * pass.picture_scale};
  return true;
}

// Does not build the mask, so it can give a number even when composing would find no visible block
// and answer false.
std::optional<std::uint64_t> rt_hires_overlay_pass() {
  if (!overlay_applies(g_hires_pass.last, g_presenter.last_frame)) return std::nullopt;
  return g_hires_pass.last.number;
}

void rt_save_hires_shot() {
  HiresPass& pass = g_hires_pass;
  const std::uint64_t now = host_clock().milliseconds();
  if (!pass.shot_period.ready(now)) return;
  HiresPicture picture;
  if (!rt_compose_hires_overlay(picture)) return;
  // Restarted only once there is an overlay to save, so a due shot without one is tried again on
  // the next call. A file that fails to open still uses up the period and a number.
  pass.shot_period.restart(now);

  const PassWindow& window = pass.last.window;
  const std::vector<std::uint8_t> file =
      bmp_file(side_by_side(pass.last, picture, g_presenter.last_frame.source),
               2 * window.width * window.scale, window.height * window.scale);
  char name[32];
  std::snprintf(name, sizeof name, "hr_%04u.bmp", pass.shot_counter++);
  std::FILE* out = std::fopen(shot_file_path(name).c_str(), "wb");
  if (out == nullptr) return;
  std::fwrite(file.data(), 1, file.size(), out);
  std::fclose(out);
}
