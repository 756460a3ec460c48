#include "runtime/host/hires_pass_pixels.h"

namespace {

template <int Scale>
void widen(const std::uint8_t* pixels, std::size_t width, std::uint8_t* row) {
  for (std::size_t x = 0; x < width; ++x)
    for (int i = 0; i < Scale; ++i) row[x * Scale + i] = pixels[x];
}

template <int Scale>
void fold(const std::uint8_t* blocks, std::size_t pitch, const std::uint8_t* before,
          std::size_t width, std::uint8_t* frame, std::uint8_t* changed,
          std::uint8_t* final_value) {
  const std::uint8_t* centres = blocks + (Scale / 2) * pitch + Scale / 2;
  for (std::size_t x = 0; x < width; ++x) {
    std::uint8_t difference = 0;
    for (int r = 0; r < Scale; ++r)
      for (int i = 0; i < Scale; ++i) difference |= blocks[r * pitch + x * Scale + i] ^ before[x];
    const bool drawn = difference != 0;
    const std::uint8_t value = drawn ? centres[x * Scale] : frame[x];
    changed[x] = drawn ? 1 : 0;
    final_value[x] = value;
    frame[x] = value;
  }
}

template <int Scale>
bool mask(const std::uint8_t* changed, const std::uint8_t* final_value, const std::uint8_t* shown,
          std::size_t width, std::uint8_t* row) {
  std::uint8_t any = 0;
  for (std::size_t x = 0; x < width; ++x) {
    const std::uint8_t set = changed[x] & (final_value[x] == shown[x] ? 1 : 0);
    any |= set;
    for (int i = 0; i < Scale; ++i) row[x * Scale + i] = set;
  }
  return any != 0;
}

}  // namespace

void widen_pixels(const std::uint8_t* pixels, std::size_t width, int scale, std::uint8_t* row) {
  switch (scale) {
    case 2: return widen<2>(pixels, width, row);
    case 3: return widen<3>(pixels, width, row);
    default: return widen<4>(pixels, width, row);
  }
}

void fold_blocks(const std::uint8_t* blocks, std::size_t pitch, int scale,
                 const std::uint8_t* before, std::size_t width, std::uint8_t* frame,
                 std::uint8_t* changed, std::uint8_t* final_value) {
  switch (scale) {
    case 2: return fold<2>(blocks, pitch, before, width, frame, changed, final_value);
    case 3: return fold<3>(blocks, pitch, before, width, frame, changed, final_value);
    default: return fold<4>(blocks, pitch, before, width, frame, changed, final_value);
  }
}

bool mask_blocks(const std::uint8_t* changed, const std::uint8_t* final_value,
                 const std::uint8_t* shown, std::size_t width, int scale, std::uint8_t* row) {
  switch (scale) {
    case 2: return mask<2>(changed, final_value, shown, width, row);
    case 3: return mask<3>(changed, final_value, shown, width, row);
    default: return mask<4>(changed, final_value, shown, width, row);
  }
}
