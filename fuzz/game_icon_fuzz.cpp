// A game emblem picture decoded as IFF PBM and made into the icons of every
// size. The picture may be refused, but a decoded one holds a pixel for each
// place of its rows, and the canvas and each icon hold as many pixels as their
// sides say, the canvas a square no smaller than the picture's opaque part.
// Input: the picture.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <span>

#include "fuzz/fuzz_target.h"
#include "setup/core/game_icon.h"
#include "setup/core/iff_pbm.h"

namespace {

[[noreturn]] void fail(const char* what, int value) {
  std::fprintf(stderr, "merix fuzz: %s (%d)\n", what, value);
  std::abort();
}

bool holds_its_pixels(const ArgbImage& image) {
  return image.width > 0 && image.height > 0 &&
         image.pixels.size() ==
             static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height);
}

}  // namespace

FUZZ_TARGET(game_icon_fuzz)(const std::uint8_t* data, std::size_t size) {
  const std::optional<PbmPicture> picture = decode_pbm(std::span(data, size));
  if (!picture) return 0;
  if (picture->width <= 0 || picture->height <= 0 || picture->width > kMaxPbmSide ||
      picture->height > kMaxPbmSide)
    fail("a picture of sides out of bounds", picture->width);
  if (picture->row_bytes < picture->width ||
      picture->pixels.size() != static_cast<std::size_t>(picture->row_bytes) *
                                    static_cast<std::size_t>(picture->height))
    fail("a picture without a pixel for each place", picture->row_bytes);

  const std::optional<ArgbImage> canvas = emblem_canvas(*picture);
  if (!canvas) return 0;
  const int larger = std::max(picture->width, picture->height);
  if (!holds_its_pixels(*canvas) || canvas->width != canvas->height ||
      canvas->width > larger + larger / 16)
    fail("a canvas of the wrong sides", canvas->width);
  for (const int side : kIconSizes) {
    const ArgbImage icon = scale_icon(*canvas, side);
    if (!holds_its_pixels(icon) || icon.width != side || icon.height != side)
      fail("an icon of the wrong size", side);
  }
  return 0;
}
