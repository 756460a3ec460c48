/*
 * Manages a texture and the framebuffer attached to it as one unit: create makes both or neither,
 * and release drops both and returns the size to 0.
 */
#include "runtime/host/gpu/gl_surface.h"

bool GlSurface::create(int width, int height, bool with_alpha) {
  release();
  discard_gl_errors();
  GLint limit = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &limit);
  // The old surface is already gone here, so a refused size leaves none.
  if (width <= 0 || height <= 0 || width > limit || height > limit) return false;

  glGenTextures(1, &texture_);
  glBindTexture(GL_TEXTURE_2D, texture_);
  glTexImage2D(GL_TEXTURE_2D, 0, with_alpha ? GL_RGBA8 : GL_RGB8, width, height, 0, GL_BGRA,
               GL_UNSIGNED_INT_8_8_8_8_REV, nullptr);
  // Only level 0 exists. Without this limit the texture would be incomplete under GL's default
  // minifying filter.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
  glGenFramebuffers(1, &framebuffer_);
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture_, 0);
  const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  if (!complete || glGetError() != GL_NO_ERROR) {
    release();
    return false;
  }
  width_ = width;
  height_ = height;
  return true;
}

void GlSurface::release() {
  if (framebuffer_ != 0) glDeleteFramebuffers(1, &framebuffer_);
  if (texture_ != 0) glDeleteTextures(1, &texture_);
  // Cleared names make a second release do nothing, so create and the destructor can call it at
  // any time.
  framebuffer_ = 0;
  texture_ = 0;
  width_ = 0;
  height_ = 0;
}

// Needs a created surface and reads width_ * height_ pixels with no gaps between rows.
void GlSurface::upload(const std::uint32_t* pixels) {
  glBindTexture(GL_TEXTURE_2D, texture_);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width_, height_, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV,
                  pixels);
}
