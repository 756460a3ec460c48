// A texture with a framebuffer object on it: drawn into as a render target,
// sampled by shaders, and read by blits. Rows are kept top row first.
#pragma once

#include <epoxy/gl.h>

#include <cstdint>

// Forgets GL errors left by earlier calls, so that the next check sees only
// its own.
inline void discard_gl_errors() {
  while (glGetError() != GL_NO_ERROR) {
  }
}

class GlSurface {
 public:
  GlSurface() = default;
  ~GlSurface() { release(); }
  GlSurface(const GlSurface&) = delete;
  GlSurface& operator=(const GlSurface&) = delete;

  // Makes the surface anew; false (and no surface) when GL refuses the size.
  // `with_alpha`: RGBA, else RGB (alpha reads as 1).
  bool create(int width, int height, bool with_alpha);
  void release();

  bool exists() const { return texture_ != 0; }
  int width() const { return width_; }
  int height() const { return height_; }
  GLuint texture() const { return texture_; }
  GLuint framebuffer() const { return framebuffer_; }

  // Whole-size rows of 0xAARRGGBB pixels.
  void upload(const std::uint32_t* pixels);

 private:
  GLuint texture_ = 0;
  GLuint framebuffer_ = 0;
  int width_ = 0;
  int height_ = 0;
};
