/*
 * Tells whether a present would repeat the last picture drawn, by comparing its description and
 * bytes with a kept copy. `keep` copies the bytes and the palette rather than the pointers, so
 * later writes to guest memory show up as a difference.
 */
#include "runtime/host/shown_picture.h"

#include <cstring>

namespace {

bool same_colours(const std::array<DacColour, 256>& a, const std::array<DacColour, 256>& b) {
  return std::memcmp(a.data(), b.data(), sizeof(DacColour) * a.size()) == 0;
}

bool same_area(const GameArea& a, const GameArea& b) {
  return a.top == b.top && a.width == b.width && a.height == b.height;
}

}  // namespace

bool ShownPicture::shows(const PictureView& view) const {
  // The cheap fields go first, and equal sizes keep the byte comparison at the end within the kept
  // copy.
  if (!kept_ || view.width != width_ || view.height != height_ || view.bits != bits_ ||
      view.band_top != band_top_ || view.band_bottom != band_bottom_ ||
      !same_area(view.area, area_) || view.overlay_pass != overlay_pass_ ||
      view.size != bytes_.size())
    return false;
  // A view without a palette is judged on the rest alone.
  if (view.dac != nullptr && !same_colours(*view.dac, dac_)) return false;
  // An empty view may have a null pointer, which memcmp must not be given.
  return view.size == 0 || std::memcmp(view.bytes, bytes_.data(), view.size) == 0;
}

void ShownPicture::keep(const PictureView& view) {
  kept_ = true;
  bytes_.assign(view.bytes, view.bytes + view.size);
  width_ = view.width;
  height_ = view.height;
  bits_ = view.bits;
  if (view.dac != nullptr) dac_ = *view.dac;
  band_top_ = view.band_top;
  band_bottom_ = view.band_bottom;
  area_ = view.area;
  overlay_pass_ = view.overlay_pass;
}
