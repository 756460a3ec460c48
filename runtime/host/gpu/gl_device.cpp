/*
 * Runs the renderer's passes on OpenGL. create makes the context and the device that owns it,
 * reset makes the back buffer, and create_post_shaders builds the programs. Each frame is then
 * drawn into the back buffer by draw_pass or stretch_source, and present copies it to the window.
 * The methods expect the device's context to be current, and each binds the framebuffers it needs
 * instead of relying on earlier bindings.
 */
#include "runtime/host/gpu/gl_device.h"

#include <utility>

namespace {

// A sampler bound to a unit overrides the texture's own filter settings, so one texture can be
// drawn with either filter. Clamping keeps linear filtering from mixing in the opposite edge.
GLuint make_sampler(GLint filter) {
  GLuint sampler = 0;
  glGenSamplers(1, &sampler);
  glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, filter);
  glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER, filter);
  glSamplerParameteri(sampler, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glSamplerParameteri(sampler, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  return sampler;
}

}  // namespace

std::unique_ptr<GlDevice> GlDevice::create(SDL_Window* window, PostShaderSources sources,
                                           void (*draw_over_frame)()) {
  if (window == nullptr) return nullptr;
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GLContext context = SDL_GL_CreateContext(window);
  if (context == nullptr) return nullptr;
  // The version can be asked only with the context current. Up to here the context has no owner
  // and is deleted by hand; afterwards the device's context_ member deletes it.
  if (SDL_GL_MakeCurrent(window, context) != 0 || epoxy_gl_version() < 33) {
    SDL_GL_DeleteContext(context);
    return nullptr;
  }
  SDL_GL_SetSwapInterval(0);  // presenting never waits for the display
  return std::unique_ptr<GlDevice>(
      new GlDevice(window, context, std::move(sources), draw_over_frame));
}

GlDevice::GlDevice(SDL_Window* window, SDL_GLContext context, PostShaderSources sources,
                   void (*draw_over_frame)())
    : context_{context},
      window_(window),
      sources_(std::move(sources)),
      draw_over_frame_(draw_over_frame) {
  // One quad of four vertices (x, y, u, v), rewritten by each pass.
  glGenVertexArrays(1, &vertex_array_);
  glBindVertexArray(vertex_array_);
  glGenBuffers(1, &vertex_buffer_);
  glBindBuffer(GL_ARRAY_BUFFER, vertex_buffer_);
  // Room for four vertices of four floats; draw_pass fills it.
  glBufferData(GL_ARRAY_BUFFER, 16 * sizeof(float), nullptr, GL_DYNAMIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 4 * sizeof(float), nullptr);
  glEnableVertexAttribArray(1);
  // Each vertex is 16 bytes long, with the position at byte 0 and the texture coordinates at byte
  // 8.
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 4 * sizeof(float),
                        reinterpret_cast<const void*>(2 * sizeof(float)));
  point_sampler_ = make_sampler(GL_NEAREST);
  linear_sampler_ = make_sampler(GL_LINEAR);
}

GlDevice::~GlDevice() {
  // The members are destroyed after this body in reverse order, so programs, textures and back
  // buffer still find the context current, and context_ goes last.
  SDL_GL_MakeCurrent(window_, context_.handle);  // the objects below are this context's
  glDeleteSamplers(1, &linear_sampler_);
  glDeleteSamplers(1, &point_sampler_);
  glDeleteBuffers(1, &vertex_buffer_);
  glDeleteVertexArrays(1, &vertex_array_);
}

bool GlDevice::reset(int back_width, int back_height) {
  return back_buffer_.create(back_width, back_height, false);
}

void GlDevice::create_post_shaders() {
  const GLuint vertex = rt_compile_shader(GL_VERTEX_SHADER, sources_.vertex);
  // All programs share one vertex shader. If it failed to compile, its 0 makes each build return
  // false, and has_shader then reports every shader as missing.
  for (int i = 0; i < kPostShaderCount; ++i) programs_[i].build(vertex, sources_.fragments[i]);
  if (vertex != 0) glDeleteShader(vertex);
}

bool GlDevice::has_shader(PostShader shader) const {
  return programs_[static_cast<int>(shader)].exists();
}

GlSurface& GlDevice::surface(Surface which) {
  if (which == Surface::back_buffer) return back_buffer_;
  // The enum value is the array index, which holds only while back_buffer stays the last Surface.
  return textures_[static_cast<int>(which)];
}

bool GlDevice::create_texture(Surface texture, int width, int height) {
  // Only the overlay gets an alpha channel; the other textures read as opaque.
  return surface(texture).create(width, height, texture == Surface::overlay);
}

void GlDevice::release_texture(Surface texture) { surface(texture).release(); }

void GlDevice::upload(Surface texture, const std::uint32_t* pixels) {
  surface(texture).upload(pixels);
}

// Clears a rectangle of the bound draw framebuffer.
void GlDevice::clear_to_black(const PixelRect& rect) {
  // glClear ignores the viewport but obeys the scissor rectangle, so that is what limits the
  // clear.
  glEnable(GL_SCISSOR_TEST);
  glScissor(rect.x, rect.y, rect.width, rect.height);
  glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  glDisable(GL_SCISSOR_TEST);
}

// The target and the sampled texture must differ, since GL leaves reading a texture while drawing
// into it undefined. The shader must exist: a missing one would leave program 0 current.
void GlDevice::draw_pass(const PostPass& pass) {
  glBindFramebuffer(GL_FRAMEBUFFER, surface(pass.target).framebuffer());
  if (pass.clear_first.width > 0 && pass.clear_first.height > 0) clear_to_black(pass.clear_first);
  glViewport(pass.viewport.x, pass.viewport.y, pass.viewport.width, pass.viewport.height);

  // Top left, top right, bottom left, bottom right: the order in which a triangle strip covers the
  // quad with two triangles.
  const float vertices[16] = {-1.0f, 1.0f,         0.0f,  pass.tex_top,   1.0f, 1.0f,
                              1.0f,  pass.tex_top, -1.0f, -1.0f,          0.0f, pass.tex_bottom,
                              1.0f,  -1.0f,        1.0f,  pass.tex_bottom};
  glBindVertexArray(vertex_array_);
  glBindBuffer(GL_ARRAY_BUFFER, vertex_buffer_);
  glBufferSubData(GL_ARRAY_BUFFER, 0, sizeof(vertices), vertices);

  const float width = static_cast<float>(pass.texture_width);
  const float height = static_cast<float>(pass.texture_height);
  // For a 320 x 200 texture this is (320, 200, 0.003125, 0.005).
  const float c1[4] = {width, height, 1.0f / width, 1.0f / height};
  const float c2[4] = {pass.c2[0], pass.c2[1], pass.c2[2], pass.c2[3]};
  programs_[static_cast<int>(pass.shader)].use(c1, c2);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, surface(pass.texture).texture());
  glBindSampler(0, pass.linear ? linear_sampler_ : point_sampler_);

  // Set on each pass, because draw_over_frame_ draws in the same context and may leave other
  // settings behind.
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glDisable(GL_SCISSOR_TEST);
  if (pass.blend) {
    glEnable(GL_BLEND);
    // The targets have no alpha of their own to change.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
  } else {
    glDisable(GL_BLEND);
  }
  glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
  glDisable(GL_BLEND);
}

void GlDevice::stretch_source(const PixelRect& clear, const PixelRect& out, bool linear) {
  const GlSurface& source = textures_[static_cast<int>(Surface::source)];
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, back_buffer_.framebuffer());
  // Must come before the blit, which it would otherwise erase. It also leaves the scissor test
  // off, which would cut the blit.
  clear_to_black(clear);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, source.framebuffer());
  // A blit takes corners and not sizes, hence the sums.
  glBlitFramebuffer(0, 0, source.width(), source.height(), out.x, out.y, out.x + out.width,
                    out.y + out.height, GL_COLOR_BUFFER_BIT, linear ? GL_LINEAR : GL_NEAREST);
}

void GlDevice::present(int top, int client_width, int client_height) {
  int window_width = 0;
  int window_height = 0;
  // The size in pixels, which can differ from the window's size on high-density displays.
  SDL_GL_GetDrawableSize(window_, &window_width, &window_height);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  if (!shown_before_) {
    // The first buffer swap into a newly shown window can be lost (seen with
    // the software renderer under X): a black one goes first.
    clear_to_black({0, 0, window_width, window_height});
    SDL_GL_SwapWindow(window_);
    shown_before_ = true;
  }
  // A buffer's content is undefined after a swap, so the area around the game is blackened for
  // each frame.
  clear_to_black({0, 0, window_width, window_height});
  // The window's rows count from the bottom: the back buffer's first row goes
  // to the top of the game area.
  glBindFramebuffer(GL_READ_FRAMEBUFFER, back_buffer_.framebuffer());
  // In a window 480 high with top = 20 and client_height = 400, row 0 goes to y = 460 and the last
  // edge to y = 60. The reversed target range is what turns the picture over.
  glBlitFramebuffer(0, 0, client_width, client_height, 0, window_height - top, client_width,
                    window_height - top - client_height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  // The callback finds the window's own framebuffer bound and the viewport covering the whole
  // window.
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glViewport(0, 0, window_width, window_height);
  if (draw_over_frame_ != nullptr) draw_over_frame_();
  SDL_GL_SwapWindow(window_);
}

bool GlDevice::read_back(int width, int height, std::vector<std::uint32_t>& pixels) {
  // A size beyond the back buffer is refused before `pixels` is touched.
  if (width > back_buffer_.width() || height > back_buffer_.height()) return false;
  pixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
  discard_gl_errors();
  glBindFramebuffer(GL_READ_FRAMEBUFFER, back_buffer_.framebuffer());
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  glPixelStorei(GL_PACK_ROW_LENGTH, 0);
  // This format and type pack each pixel as 0xAARRGGBB. The back buffer has no alpha channel, so
  // the top byte reads as 0xFF. Its row 0 is the picture's top, so the rows need no turning.
  glReadPixels(0, 0, width, height, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, pixels.data());
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  return glGetError() == GL_NO_ERROR;
}
