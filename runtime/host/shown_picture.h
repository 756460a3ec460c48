// What the window shows, kept so that a present which would draw the same
// picture again is left out: the guest bytes the frame was made from, the
// DAC palette they went through, the widescreen band, the window's game area
// and the high-resolution pass laid over the frame.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "runtime/host/presenter.h"
#include "runtime/machine/dac_palette.h"

// The picture a present would draw now.
struct PictureView {
  const std::uint8_t* bytes = nullptr;  // the frame in guest memory; null: no mode
  std::size_t size = 0;
  int width = 0;
  int height = 0;
  int bits = 0;
  const std::array<DacColour, 256>* dac = nullptr;
  float band_top = 0.0f;
  float band_bottom = 1.0f;
  GameArea area{};
  std::optional<std::uint64_t> overlay_pass;  // the high-resolution pass laid over it
};

class ShownPicture {
 public:
  // Whether the window shows `view` as it stands.
  bool shows(const PictureView& view) const;
  // `view` was drawn.
  void keep(const PictureView& view);
  // The window must be drawn again (it was exposed, resized or a picture
  // went over it that `keep` did not see).
  void forget() { kept_ = false; }

 private:
  bool kept_ = false;
  std::vector<std::uint8_t> bytes_;
  int width_ = 0;
  int height_ = 0;
  int bits_ = 0;
  std::array<DacColour, 256> dac_{};
  float band_top_ = 0.0f;
  float band_bottom_ = 1.0f;
  GameArea area_{};
  std::optional<std::uint64_t> overlay_pass_;
};
