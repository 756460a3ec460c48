/*
 * Turns an emblem picture into a set of PNG icons beside an executable. The picture is decoded,
 * its visible part is centred on a square canvas, and each icon is then averaged from that full
 * canvas, not from another icon. Pixels are ARGB words with the alpha in the top byte, and 0
 * stands for a transparent one throughout. A step that fails ends the work with a message in the
 * log; icons already written stay.
 */
#include "setup/core/game_icon.h"

#include <algorithm>
#include <string>

#include "setup/core/file_util.h"
#include "setup/core/setup_log.h"

namespace {

std::uint32_t palette_argb(const PbmPicture& picture, std::uint8_t index) {
  if (index >= picture.palette.size()) return 0;
  const auto& [r, g, b] = picture.palette[index];
  // A sum of 20 + 20 + 19 = 59 gives a transparent pixel, 20 + 20 + 20 = 60 an opaque one. Opaque
  // colours carry alpha 0xFF, so none of them equals 0.
  if (r + g + b < 60) return 0;
  return 0xFF000000u | static_cast<std::uint32_t>(r) << 16 | static_cast<std::uint32_t>(g) << 8 | b;
}

}  // namespace

std::optional<ArgbImage> emblem_canvas(const PbmPicture& picture) {
  const auto pixel = [&](int x, int y) {
    return palette_argb(
        picture,
        picture.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(picture.row_bytes) +
                       static_cast<std::size_t>(x)]);
  };
  // The box starts inside out, so the first opaque pixel sets all four sides; right stays -1 when
  // there is none.
  int left = picture.width;
  int top = picture.height;
  int right = -1;
  int bottom = -1;
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x) {
      if (pixel(x, y) == 0) continue;
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
  }
  if (right < 0) return std::nullopt;

  const int box_width = right - left + 1;
  const int box_height = bottom - top + 1;
  const int larger = std::max(box_width, box_height);
  ArgbImage canvas;
  // A box of 100 by 60 gives a side of 100 + 6 = 106 and is placed at x 3, y 23; a larger side
  // below 16 gets no margin.
  canvas.width = canvas.height = larger + larger / 16;
  canvas.pixels.assign(
      static_cast<std::size_t>(canvas.width) * static_cast<std::size_t>(canvas.height), 0);
  const int x0 = (canvas.width - box_width) / 2;
  const int y0 = (canvas.height - box_height) / 2;
  for (int y = 0; y < box_height; ++y) {
    for (int x = 0; x < box_width; ++x) {
      canvas.pixels[static_cast<std::size_t>(y0 + y) * static_cast<std::size_t>(canvas.width) +
                    static_cast<std::size_t>(x0 + x)] = pixel(left + x, top + y);
    }
  }
  return canvas;
}

ArgbImage scale_icon(const ArgbImage& canvas, int size) {
  ArgbImage icon;
  icon.width = icon.height = size;
  icon.pixels.resize(static_cast<std::size_t>(size) * static_cast<std::size_t>(size));
  const int side = canvas.width;
  const auto span_of = [&](int i) {
    const int from = i * side / size;
    // At least one canvas pixel is taken, even when the icon is larger than the canvas. From side
    // 20 to size 16, i = 3 covers pixels 3 and 4, i = 4 only pixel 5.
    return std::pair(from, std::max(from + 1, (i + 1) * side / size));
  };
  for (int y = 0; y < size; ++y) {
    const auto [y_from, y_to] = span_of(y);
    for (int x = 0; x < size; ++x) {
      const auto [x_from, x_to] = span_of(x);
      std::uint64_t alpha_sum = 0;
      std::uint64_t red = 0;
      std::uint64_t green = 0;
      std::uint64_t blue = 0;
      for (int sy = y_from; sy < y_to; ++sy) {
        for (int sx = x_from; sx < x_to; ++sx) {
          const std::uint32_t p =
              canvas.pixels[static_cast<std::size_t>(sy) * static_cast<std::size_t>(side) +
                            static_cast<std::size_t>(sx)];
          const std::uint64_t alpha = p >> 24;
          alpha_sum += alpha;
          red += (p >> 16 & 0xFF) * alpha;
          green += (p >> 8 & 0xFF) * alpha;
          blue += (p & 0xFF) * alpha;
        }
      }
      // The colours are divided by alpha_sum, so a wholly transparent box is skipped and its pixel
      // stays 0.
      if (alpha_sum == 0) continue;
      // Alpha is averaged over the whole box, the colours over the alpha alone: one opaque pixel
      // with red 255 among four gives alpha 63 but still red 255, so edges do not darken.
      const std::uint64_t count =
          static_cast<std::uint64_t>(y_to - y_from) * static_cast<std::uint64_t>(x_to - x_from);
      icon.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(size) +
                  static_cast<std::size_t>(x)] =
          static_cast<std::uint32_t>(alpha_sum / count << 24 | red / alpha_sum << 16 |
                                     green / alpha_sum << 8 | blue / alpha_sum);
    }
  }
  return icon;
}

std::filesystem::path icon_path(const std::filesystem::path& executable, int size) {
  return executable.parent_path() / "icons" /
         (executable.filename().string() + "-" + std::to_string(size) + ".png");
}

bool inject_icon_lbm(const std::filesystem::path& executable,
                     std::span<const std::uint8_t> picture) {
  const std::optional<PbmPicture> decoded = decode_pbm(picture);
  if (!decoded) {
    setup_log_failure("ERROR: %s", "game emblem picture not understood");
    return false;
  }
  const std::optional<ArgbImage> canvas = emblem_canvas(*decoded);
  if (!canvas) {
    setup_log_failure("ERROR: %s", "game emblem picture is empty");
    return false;
  }
  if (!make_dirs(icon_path(executable, kIconSizes.front()).parent_path())) {
    setup_log_failure("ERROR: %s", "cannot update the game executable's icon");
    return false;
  }
  for (const int size : kIconSizes) {
    if (!write_file(icon_path(executable, size), encode_png(scale_icon(*canvas, size)))) {
      setup_log_failure("ERROR: %s", "cannot write the game executable's icon");
      return false;
    }
  }
  return true;
}
