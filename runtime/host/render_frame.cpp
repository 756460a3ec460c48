// Drawing one frame: the device's state, the back buffer's size, textures
// remade when a size changes, then the filter passes or the plain stretch,
// and the client-sized part of the back buffer shown in the window.
#include "runtime/host/render_frame.h"

#include <SDL.h>

#include <algorithm>
#include <array>

#include "runtime/host/gpu/gl_device.h"
#include "runtime/host/host_options.h"
#include "runtime/host/menu_bar.h"
#include "runtime/host/post_passes.h"
#include "runtime/host/render_device.h"
#include "runtime/machine/log.h"

namespace {

// The size a texture was made at, kept so that frames of the same size reuse it.
struct TextureSize {
  int width = 0;  // 0: no texture
  int height = 0;
  bool operator==(const TextureSize&) const = default;
};

// What the renderer keeps between frames. `textures` is indexed by Surface and records which
// textures the device holds, so it must change together with every create and release. The back
// buffer's size is the one last asked of the device.
struct Renderer {
  std::unique_ptr<GpuDevice> device;
  RenderWindow window;
  bool ready = false;
  int back_width = 0;
  int back_height = 0;
  std::array<TextureSize, kTextureCount> textures{};
  int shown_width = 0;  // client size of the last picture shown
  int shown_height = 0;
};

// Lives until the process ends: its GL objects go with the context, and a
// static destructor would run after SDL has shut the context down.
Renderer& g_renderer = *new Renderer;

TextureSize& texture_size(Surface texture) { return g_renderer.textures[static_cast<int>(texture)]; }

void release_all_textures() {
  for (int i = 0; i < kTextureCount; ++i)
    g_renderer.device->release_texture(static_cast<Surface>(i));
  // The sizes must be cleared along with the textures, or the next frame would take them as
  // present and not remake them.
  g_renderer.textures.fill({});
}

// Releases the textures and makes the back buffer at the virtual screen's
// size, raised to at least the given client size.
bool reset_device(int client_width, int client_height) {
  release_all_textures();
  int width = 0;
  int height = 0;
  g_renderer.window.virtual_screen(width, height);
  // A 1920 x 1080 virtual screen with a 2560 x 1000 client area gives 2560 x 1080, since each side
  // is raised on its own.
  g_renderer.back_width = std::max({width, client_width, 640});
  g_renderer.back_height = std::max({height, client_height, 480});
  return g_renderer.device->reset(g_renderer.back_width, g_renderer.back_height);
}

bool exists(Surface texture) { return texture_size(texture).width != 0; }

bool recreate_texture(Surface texture, int width, int height) {
  if (exists(texture)) g_renderer.device->release_texture(texture);
  // Cleared before the attempt, so that a failed creation leaves the texture recorded as absent.
  texture_size(texture) = {};
  if (!g_renderer.device->create_texture(texture, width, height)) return false;
  texture_size(texture) = {width, height};
  return true;
}

void draw_passes(const PostFrame& frame) {
  // The plan depends on the frame's facts and on the device; its passes are drawn in the order
  // listed.
  for (const PostPass& pass : plan_post_passes(frame, *g_renderer.device)) {
    g_renderer.device->draw_pass(pass);
  }
}

}  // namespace

void rt_virtual_screen_size(int& width, int& height) {
  // An empty rectangle adds nothing to a union, so the box covers just the displays whose bounds
  // could be read. Two 1920 x 1080 displays side by side give 3840 x 1080; with none the result is
  // 640 x 480.
  SDL_Rect all{0, 0, 0, 0};
  for (int i = 0; i < SDL_GetNumVideoDisplays(); ++i) {
    SDL_Rect bounds;
    if (SDL_GetDisplayBounds(i, &bounds) == 0) SDL_UnionRect(&all, &bounds, &all);
  }
  width = std::max(640, all.w);
  height = std::max(480, all.h);
}

// Takes ownership of the device. The previous one is dropped first, and a failed reset drops the
// new one too, so a false result leaves none installed.
bool rt_install_gpu_device(std::unique_ptr<GpuDevice> device, const RenderWindow& window) {
  rt_release_gpu_device();
  g_renderer.device = std::move(device);
  g_renderer.window = window;
  if (reset_device(0, 0)) return true;
  rt_release_gpu_device();
  return false;
}

// Assigning a fresh Renderer destroys the device and also clears the ready flag, the texture sizes
// and the last shown size.
void rt_release_gpu_device() { g_renderer = Renderer{}; }

bool rt_create_gpu_device(SDL_Window* window) {
  std::unique_ptr<GlDevice> device =
      GlDevice::create(window, default_post_shader_sources(), &menu_strip_draw);
  // The null check comes first, so a failed creation installs nothing and leaves a device already
  // in place alone.
  return device && rt_install_gpu_device(std::move(device), RenderWindow{});
}

// Needs an installed device. The renderer becomes ready even without the copy shader, because
// rt_render_frame then falls back to the plain stretch.
void rt_create_post_shaders() {
  g_renderer.device->create_post_shaders();
  if (!g_renderer.device->has_shader(PostShader::copy)) {
    rt_log_printf("video: post shaders unavailable, plain scaling only\n");
  }
  rt_log_printf("video: OpenGL 3.3, back buffer %ux%u\n",
                static_cast<unsigned>(g_renderer.back_width),
                static_cast<unsigned>(g_renderer.back_height));
  g_renderer.ready = true;
}

bool rt_device_ready() { return g_renderer.ready; }

// Needs an installed device. Each early return leaves the recorded shown size as the last present
// set it.
void rt_render_frame(const std::uint32_t* frame32, int width, int height,
                     const std::uint32_t* overlay, int overlay_width, int overlay_height) {
  GpuDevice& device = *g_renderer.device;
  switch (device.status()) {
    case DeviceStatus::lost:
      return;
    case DeviceStatus::needs_reset:
      // The client size is not known yet, so 0 x 0 asks for the virtual screen's size; the check
      // below enlarges the buffer if the window needs more.
      if (!reset_device(0, 0)) return;
      break;
    case DeviceStatus::ready:
      break;
  }

  GameArea area{};
  // A window without a client area (minimised) shows nothing.
  if (!g_renderer.window.game_area(area) || area.width <= 0 || area.height <= 0) return;
  const int cw = area.width;
  const int ch = area.height;
  // A smaller client area keeps the larger buffer. Growing it releases the textures, and the size
  // checks below then make them again.
  if (g_renderer.back_width < cw || g_renderer.back_height < ch) {
    if (!reset_device(cw, ch)) return;
  }

  PixelRect out;
  g_renderer.window.output_rect(cw, ch, out.x, out.y, out.width, out.height);

  if (texture_size(Surface::source) != TextureSize{width, height}) {
    // Without a source texture there is nothing to draw. The anti-aliasing target is optional: its
    // absence is passed to the planner in `aa_target`.
    if (!recreate_texture(Surface::source, width, height)) return;
    recreate_texture(Surface::aa_target, width, height);
  }
  // Sized to the output rectangle rather than to the frame, so it is remade when the window or the
  // picture's placement changes size. If this fails, the plain stretch below is used.
  if (texture_size(Surface::scaled_target) != TextureSize{out.width, out.height}) {
    recreate_texture(Surface::scaled_target, out.width, out.height);
  }
  device.upload(Surface::source, frame32);

  // The texture is remade only when its size differs. If that fails, the frame is drawn without
  // its overlay.
  const bool overlay_shown =
      overlay != nullptr &&
      (texture_size(Surface::overlay) == TextureSize{overlay_width, overlay_height} ||
       recreate_texture(Surface::overlay, overlay_width, overlay_height));
  if (overlay_shown) device.upload(Surface::overlay, overlay);

  const PixelRect client{0, 0, cw, ch};
  // The filter passes need both the copy shader and the scaled target; lacking either, the source
  // is stretched directly.
  if (device.has_shader(PostShader::copy) && exists(Surface::scaled_target)) {
    PostFrame frame;
    frame.frame_width = width;
    frame.frame_height = height;
    frame.output = out;
    frame.client_width = cw;
    frame.client_height = ch;
    frame.band_top = g_widescreen.top_fraction;
    frame.band_bottom = g_widescreen.bottom_fraction;
    frame.aa_target = exists(Surface::aa_target);
    frame.overlay = overlay_shown;
    frame.overlay_width = overlay_width;
    frame.overlay_height = overlay_height;
    frame.filter = g_host_options.filter;
    frame.fxaa = g_host_options.fxaa;
    frame.sharpen = g_host_options.sharpen;
    draw_passes(frame);
  } else {
    device.stretch_source(client, out, g_host_options.filter != 0);
  }

  // The back buffer can be larger than the window, so the client size says which part to show and
  // `area.top` places it below the menu strip.
  device.present(area.top, cw, ch);
  g_renderer.shown_width = cw;
  g_renderer.shown_height = ch;
}

void rt_show_again() {
  GameArea area{};
  // A shown width of 0 means that no picture has been presented since the device was installed.
  if (!g_renderer.ready || g_renderer.shown_width == 0 || !g_renderer.window.game_area(area))
    return;
  // Uses the size of the last picture, not the current client size, because that is the part of
  // the back buffer that was drawn; only the strip's offset is fresh.
  g_renderer.device->present(area.top, g_renderer.shown_width, g_renderer.shown_height);
}

bool rt_read_back_window(std::vector<std::uint32_t>& pixels, int& width, int& height) {
  // Returns before `width` and `height` are touched, so they keep the caller's values when there
  // is no device or no scaled target.
  if (!g_renderer.device || !exists(Surface::scaled_target)) return false;
  width = g_renderer.shown_width;
  height = g_renderer.shown_height;
  return g_renderer.device->read_back(width, height, pixels);
}
