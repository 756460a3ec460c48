// The GPU device on OpenGL 3.3 core: a context on the SDL window, the back
// buffer as a framebuffer object of its own (shown in the window by a blit),
// the renderer's textures and the post shaders as GL programs.
#pragma once

#include <SDL.h>
#include <epoxy/gl.h>

#include <array>
#include <memory>

#include "runtime/host/gpu/gl_program.h"
#include "runtime/host/gpu/gl_surface.h"
#include "runtime/host/gpu/gpu_device.h"
#include "runtime/host/gpu/post_shader_sources.h"

class GlDevice final : public GpuDevice {
 public:
  // Makes a GL 3.3 core context on the window (made with SDL_WINDOW_OPENGL)
  // and makes it current; null when none can be made. `draw_over_frame`
  // draws over the window just before each frame is shown (may be null).
  static std::unique_ptr<GlDevice> create(SDL_Window* window, PostShaderSources sources,
                                          void (*draw_over_frame)());
  ~GlDevice() override;
  GlDevice(const GlDevice&) = delete;
  GlDevice& operator=(const GlDevice&) = delete;

  // GL keeps its objects; only a back buffer that could not be made (a failed
  // reset) asks for another reset.
  DeviceStatus status() override {
    return back_buffer_.exists() ? DeviceStatus::ready : DeviceStatus::needs_reset;
  }
  bool reset(int back_width, int back_height) override;
  void create_post_shaders() override;
  bool has_shader(PostShader shader) const override;
  bool create_texture(Surface texture, int width, int height) override;
  void release_texture(Surface texture) override;
  void upload(Surface texture, const std::uint32_t* pixels) override;
  void draw_pass(const PostPass& pass) override;
  void stretch_source(const PixelRect& clear, const PixelRect& out, bool linear) override;
  void present(int top, int client_width, int client_height) override;
  bool read_back(int width, int height, std::vector<std::uint32_t>& pixels) override;

 private:
  GlDevice(SDL_Window* window, SDL_GLContext context, PostShaderSources sources,
           void (*draw_over_frame)());

  GlSurface& surface(Surface which);
  void clear_to_black(const PixelRect& rect);

  // Declared first: the context outlives every GL object below.
  struct Context {
    SDL_GLContext handle;
    ~Context() { SDL_GL_DeleteContext(handle); }
  } context_;
  SDL_Window* window_;
  PostShaderSources sources_;
  void (*draw_over_frame_)();
  GlSurface back_buffer_;
  std::array<GlSurface, kTextureCount> textures_;
  std::array<GlProgram, kPostShaderCount> programs_;
  GLuint vertex_array_ = 0;
  GLuint vertex_buffer_ = 0;
  GLuint point_sampler_ = 0;
  GLuint linear_sampler_ = 0;
  bool shown_before_ = false;
};
