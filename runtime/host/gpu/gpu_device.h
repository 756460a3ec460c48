// What the renderer asks of the GPU: four textures, a back buffer, seven post
// shaders drawn as one quad per pass, a plain stretch, presenting and reading
// the shown picture back. The OpenGL device implements it; tests put in fakes.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "runtime/host/pixel_rect.h"

// The renderer's textures and the back buffer. Source and overlay are filled
// from the host; the anti-aliasing and scaled targets are drawn into.
enum class Surface { source, aa_target, scaled_target, overlay, back_buffer };
inline constexpr int kTextureCount = 4;  // every Surface before back_buffer

enum class PostShader { copy, bicubic, sharp_bilinear, fxaa, sharpen, overlay, xbr };
inline constexpr int kPostShaderCount = 7;

// One quad with one shader, drawn into `target` over `viewport`. Texture
// coordinates run from 0 to 1 across and from `tex_top` to `tex_bottom` down;
// c1 = (texture width, texture height, 1 / width, 1 / height), c2 = `c2`.
struct PostPass {
  Surface target = Surface::back_buffer;
  Surface texture = Surface::source;
  int texture_width = 0;
  int texture_height = 0;
  PostShader shader = PostShader::copy;
  PixelRect viewport;
  bool linear = false;  // else point sampling
  std::array<float, 4> c2{};
  float tex_top = 0.0f;
  float tex_bottom = 1.0f;
  bool blend = false;     // source alpha over the target, target kept where alpha is 0
  PixelRect clear_first;  // cleared to black before drawing; empty: nothing
  bool operator==(const PostPass&) const = default;
};

enum class DeviceStatus { ready, lost, needs_reset };

class GpuDevice {
 public:
  virtual ~GpuDevice() = default;

  virtual DeviceStatus status() = 0;
  // Makes the back buffer anew at this size; every texture must be released
  // first.
  virtual bool reset(int back_width, int back_height) = 0;

  // Compiles the post shaders; a shader that fails is missing from then on.
  virtual void create_post_shaders() = 0;
  virtual bool has_shader(PostShader shader) const = 0;

  virtual bool create_texture(Surface texture, int width, int height) = 0;
  virtual void release_texture(Surface texture) = 0;
  // Rows of 0xAARRGGBB pixels, top row first, the texture's whole size.
  virtual void upload(Surface texture, const std::uint32_t* pixels) = 0;

  virtual void draw_pass(const PostPass& pass) = 0;
  // Clears `clear` of the back buffer to black and stretches the whole source
  // texture into `out`.
  virtual void stretch_source(const PixelRect& clear, const PixelRect& out, bool linear) = 0;
  // Shows the top-left client_width x client_height of the back buffer in
  // the window, `top` rows below the window's top.
  virtual void present(int top, int client_width, int client_height) = 0;
  // The top-left width x height of the back buffer, 0xFFRRGGBB rows from the
  // top.
  virtual bool read_back(int width, int height, std::vector<std::uint32_t>& pixels) = 0;
};
