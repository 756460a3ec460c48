#include "runtime/host/hires_pass.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "runtime/host/hires_pass_pixels.h"
#include "runtime/host/hires_pass_state.h"
#include "runtime/host/space_frame_times.h"
#include "runtime/host/host_options.h"
#include "runtime/host/named_entry.h"
#include "runtime/machine/cpu_state.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/log.h"
#include "runtime/platform/host_clock.h"

HiresPass g_hires_pass;

using namespace hires;

namespace {

constexpr unsigned kMostChangedWordsLogged = 20;

// Calls `visit(index, guest address)` for every saved word, in order.
template <typename Visit>
void for_each_saved_word(Visit visit) {
  std::size_t index = 0;
  for (const GuestRange& range : kSavedRanges)
    for (std::uint32_t address = range.first; address < range.end; address += 4)
      visit(index++, address);
}

void read_saved_words(std::array<std::uint32_t, kSavedWords>& words) {
  for_each_saved_word([&](std::size_t i, std::uint32_t address) { words[i] = rd32(address); });
}

// The game's 3D window when a pass can be opened on it: the RenderScale
// option asks for one, the 3D engine draws every pixel, and the window is a
// part of the frame.
std::optional<PassWindow> window_for_pass() {
  const int scale = std::min(g_host_options.render_scale, kMaxScale);
  if (scale < 2 || rd32(kPixelDoublingFlag) != 0) return std::nullopt;
  const std::int32_t width = rds32(kWindowWidth);
  const std::int32_t height = rds32(kWindowHeight);
  if (width < 1 || width > kFrameWidth || height < 1 || height > kFrameHeight ||
      rds32(kWindowPitch) != kFrameWidth)
    return std::nullopt;
  const std::uint32_t pixels = rd32(kWindowPixels);
  const std::uint32_t offset = pixels - rd32(kFrameAddress);
  if (offset >= std::uint32_t{kFrameWidth * kFrameHeight}) return std::nullopt;
  const int x0 = static_cast<int>(offset % kFrameWidth);
  const int y0 = static_cast<int>(offset / kFrameWidth);
  if (x0 + width > kFrameWidth || y0 + height > kFrameHeight) return std::nullopt;
  return PassWindow{pixels, width, height, x0, y0, scale};
}

void log_when_resized(const PassWindow& window) {
  const std::array<int, 3> size{window.width, window.height, window.scale};
  if (g_hires_pass.logged_size == size) return;
  g_hires_pass.logged_size = size;
  rt_log_printf("hires: 3D window %d,%d %dx%d at %dx\n", window.x0, window.y0, window.width,
                window.height, window.scale);
}

std::uint32_t frame_row_address(const PassWindow& window, int y) {
  return window.pixels + static_cast<std::uint32_t>(y * kFrameWidth);
}

std::uint32_t target_row_address(const PassWindow& window, std::size_t row) {
  const auto pitch = static_cast<std::uint32_t>(window.width * window.scale);
  return kRenderTarget + static_cast<std::uint32_t>(row) * pitch;
}

// Keeps the window's pixels and writes each as a block into the render
// target, so that the target starts as the frame showed it.
void copy_window_into_target(const PassWindow& window) {
  HiresPass& pass = g_hires_pass;
  const auto width = static_cast<std::size_t>(window.width);
  const std::size_t pitch = width * static_cast<std::size_t>(window.scale);
  pass.before.assign(width * static_cast<std::size_t>(window.height), 0);
  pass.row.resize(pitch);
  for (int y = 0; y < window.height; ++y) {
    std::uint8_t* before = pass.before.data() + static_cast<std::size_t>(y) * width;
    guest_copy_out(before, frame_row_address(window, y), width);
    widen_pixels(before, width, window.scale, pass.row.data());
    for (int r = 0; r < window.scale; ++r)
      guest_copy_in(target_row_address(window, static_cast<std::size_t>(y * window.scale + r)),
                    pass.row.data(), pitch);
  }
}

// The 3D window becomes the render target and the camera's viewport grows
// with it; the guest's own 32-bit arithmetic, so any value stays defined.
void redirect_render_window(const PassWindow& window) {
  const auto scale = static_cast<std::uint32_t>(window.scale);
  const std::uint32_t half = (scale - 1) / 2;
  wr32(kWindowPixels, kRenderTarget);
  wr32(kWindowPitch, static_cast<std::uint32_t>(window.width) * scale);
  wr32(kWindowWidth, static_cast<std::uint32_t>(window.width) * scale);
  wr32(kWindowHeight, static_cast<std::uint32_t>(window.height) * scale);
  wr32(kCameraLeft, rd32(kCameraLeft) * scale);
  wr32(kCameraTop, rd32(kCameraTop) * scale);
  wr32(kCameraRight, (rd32(kCameraRight) + 1) * scale - 1);
  wr32(kCameraBottom, (rd32(kCameraBottom) + 1) * scale - 1);
  wr32(kCameraCentreColumn, rd32(kCameraCentreColumn) * scale + half);
  wr32(kCameraCentreRow, rd32(kCameraCentreRow) * scale + half);
}

// The game's viewport set-up on the redirected values; it may leave flags,
// segments and the x87 state as it likes, but not the general registers.
void set_up_viewport() {
  const GuestCpuState saved = g_cpu;
  call_guest_from_replacement(kViewportSetup);
  g_cpu.eax = saved.eax;
  g_cpu.ecx = saved.ecx;
  g_cpu.edx = saved.edx;
  g_cpu.ebx = saved.ebx;
  g_cpu.esp = saved.esp;
  g_cpu.ebp = saved.ebp;
  g_cpu.esi = saved.esi;
  g_cpu.edi = saved.edi;
}

void open_pass(const PassWindow& window) {
  HiresPass& pass = g_hires_pass;
  log_when_resized(window);
  pass.window = window;
  read_saved_words(pass.saved_words);
  pass.saved_depth_buffer = rd32(kDepthBufferAddress);
  copy_window_into_target(window);
  redirect_render_window(window);
  set_up_viewport();
  wr32(kDepthBufferAddress, kPassDepthBuffer);
  for (const std::uint32_t address : kProjectionScales)
    wrf64(address, rdf64(address) * window.scale);
  read_saved_words(pass.snapshot);
  pass.open = true;
}

// What the game set during the pass stays; everything else is as before it.
void put_back_saved_words() {
  HiresPass& pass = g_hires_pass;
  for_each_saved_word([&](std::size_t i, std::uint32_t address) {
    const std::uint32_t now = rd32(address);
    if (now == pass.snapshot[i]) {
      wr32(address, pass.saved_words[i]);
    } else if (pass.changed_words_logged < kMostChangedWordsLogged) {
      ++pass.changed_words_logged;
      rt_log_printf("hires: %08x changed during the pass (%08x -> %08x)\n", address,
                    pass.snapshot[i], now);
    }
  });
}

// Commits the guest room and has the host give it pages, so that the pass
// that first draws there does not wait for them.
void touch_guest_room(std::uint32_t address, std::size_t bytes) {
  if (!guest_commit_range(address, bytes)) return;
  std::memset(guest_ptr(address), 0, bytes);
}

void make_picture_for_scale(int scale) {
  HiresPass& pass = g_hires_pass;
  if (pass.picture_scale == scale) return;
  const auto size = static_cast<std::size_t>(kFrameWidth * scale) *
                    static_cast<std::size_t>(kFrameHeight * scale);
  pass.picture.assign(size, 0);
  pass.mask.assign(size, 0);
  pass.picture_scale = scale;
}

// The render target's rows go into the large picture at the window's place,
// and each window pixel of the frame takes what the pass drew over it.
void fold_target_into_frame(const PassWindow& window) {
  HiresPass& pass = g_hires_pass;
  ClosedPass& last = pass.last;
  const auto width = static_cast<std::size_t>(window.width);
  const auto scale = static_cast<std::size_t>(window.scale);
  const std::size_t target_pitch = width * scale;
  const std::size_t picture_pitch = kFrameWidth * scale;
  last.window = window;
  last.changed.resize(width * static_cast<std::size_t>(window.height));
  last.final_value.resize(last.changed.size());
  std::uint8_t* frame_row = pass.row.data();
  for (int y = 0; y < window.height; ++y) {
    const std::size_t first_row = static_cast<std::size_t>(window.y0 + y) * scale;
    std::uint8_t* blocks =
        pass.picture.data() + first_row * picture_pitch + static_cast<std::size_t>(window.x0) * scale;
    for (std::size_t r = 0; r < scale; ++r)
      guest_copy_out(blocks + r * picture_pitch,
                     target_row_address(window, static_cast<std::size_t>(y) * scale + r),
                     target_pitch);
    const std::size_t at = static_cast<std::size_t>(y) * width;
    guest_copy_out(frame_row, frame_row_address(window, y), width);
    fold_blocks(blocks, picture_pitch, window.scale, pass.before.data() + at, width, frame_row,
                last.changed.data() + at, last.final_value.data() + at);
    guest_copy_in(frame_row_address(window, y), frame_row, width);
  }
}

}  // namespace

void rt_hook_hr_begin() {
  if (in_space_frame_loop(replacement_return_address())) {
    if (!g_hires_pass.open) {
      if (const std::optional<PassWindow> window = window_for_pass()) open_pass(*window);
    }
    space_frame_started(g_hires_pass.open ? g_hires_pass.window.scale : 1);
  }
  continue_into_game_function("N_hr_begin");
}

void rt_hook_hr_end() {
  rt_close_hires_pass();
  continue_into_game_function("N_hr_end");
}

void rt_close_hires_pass() {
  HiresPass& pass = g_hires_pass;
  if (!pass.open) return;
  pass.open = false;
  put_back_saved_words();
  wr32(kDepthBufferAddress, pass.saved_depth_buffer);
  make_picture_for_scale(pass.window.scale);
  fold_target_into_frame(pass.window);
  pass.last.closed_ms = host_clock().milliseconds();
  ++pass.last.number;
}

std::optional<int> rt_prepare_hires_pass() {
  const int scale = std::min(g_host_options.render_scale, kMaxScale);
  if (scale < 2) return std::nullopt;
  make_picture_for_scale(scale);
  const auto pixels = static_cast<std::size_t>(kFrameWidth * scale) *
                      static_cast<std::size_t>(kFrameHeight * scale);
  touch_guest_room(kRenderTarget, pixels);
  touch_guest_room(kPassDepthBuffer, pixels * sizeof(std::uint32_t));
  touch_guest_room(kPassRowTable, static_cast<std::size_t>(kMaxPassRows) * sizeof(std::uint32_t));
  return scale;
}

std::uint32_t rt_hires_row_table() { return g_hires_pass.open ? kPassRowTable : 0; }
