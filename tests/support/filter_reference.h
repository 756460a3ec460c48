// The post filters computed on the CPU from their formulas, for comparing
// with what the GPU draws. Images hold colours 0..1; sampling clamps at the
// edges like the GPU's textures do.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

struct Colour {
  float r = 0.0f;
  float g = 0.0f;
  float b = 0.0f;
  float a = 1.0f;
};

struct FloatImage {
  int width = 0;
  int height = 0;
  std::vector<Colour> pixels;  // rows from the top

  const Colour& at(int x, int y) const;
};

// From and to 0xAARRGGBB pixels.
FloatImage image_from_argb(const std::vector<std::uint32_t>& pixels, int width, int height);
std::vector<std::uint32_t> argb_from_image(const FloatImage& image);
// Rounded to 8 bits per channel, as a GPU render target keeps it.
FloatImage quantized(const FloatImage& image);

Colour sample_point(const FloatImage& image, float u, float v);
Colour sample_linear(const FloatImage& image, float u, float v);

// A width x height picture whose pixel centres take texture coordinates
// u = 0..1 across and v = top..bottom down, each coloured by `shade`.
FloatImage draw_quad(int width, int height, float top, float bottom,
                     const std::function<Colour(float u, float v)>& shade);

// One pixel of each filter at texture coordinate (u, v) of `source`.
Colour copy_filter(const FloatImage& source, float u, float v, bool linear);
Colour bicubic_filter(const FloatImage& source, float u, float v);
Colour sharp_bilinear_filter(const FloatImage& source, float u, float v, float kx, float ky);
Colour fxaa_filter(const FloatImage& source, float u, float v);
Colour sharpen_filter(const FloatImage& source, float u, float v, float strength);
Colour xbr_filter(const FloatImage& source, float u, float v, float scale);

// `over` laid on `under` by its alpha.
Colour blend_over(const Colour& under, const Colour& over);
