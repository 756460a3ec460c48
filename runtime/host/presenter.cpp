#include "runtime/host/presenter.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <utility>

#include "runtime/host/colour_conversion.h"
#include "runtime/host/hires_pass.h"
#include "runtime/host/hires_pass_state.h"
#include "runtime/host/host_options.h"
#include "runtime/host/presenter_gpu.h"
#include "runtime/host/presenter_state.h"
#include "runtime/host/video_state.h"
#include "runtime/host/widescreen.h"
#include "runtime/machine/dac_palette.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/log.h"
#include "runtime/machine/monochrome_adapter.h"
#include "runtime/machine/poll.h"
#include "runtime/platform/environment.h"
#include "runtime/platform/host_clock.h"

PresenterState g_presenter;

namespace {

// Presents that draw start at least this far apart, unless forced.
constexpr std::uint64_t kPresentIntervalMs = 15;
constexpr std::uint32_t kBlack = 0xFF000000;

void shoot_moment(const GameMoment& moment);

const PresenterSwitches& switches() {
  if (!g_presenter.switches) {
    PresenterSwitches read;
    read.log_fps = env_is_set("MX_FPS");
    if (const auto text = env_value("MX_SHOTMEM")) {
      char* rest = nullptr;
      const unsigned long address = std::strtoul(text->c_str(), &rest, 16);
      if (rest != text->c_str()) read.shot_memory = static_cast<std::uint32_t>(address);
    }
    read.shot_window = env_is_set("MX_SHOTOUT");
    g_presenter.switches = read;
    if (const auto moments_text = env_value("MX_SHOT_AT")) {
      std::string fault;
      std::optional<std::vector<GameMoment>> moments = parse_game_moments(*moments_text, fault);
      if (!moments) rt_fatal("MX_SHOT_AT: %s", fault.c_str());
      g_presenter.moment_watch =
          std::make_unique<GameMomentWatch>(std::move(*moments), &shoot_moment);
    }
  }
  return *g_presenter.switches;
}

std::size_t frame_pixels() {
  return static_cast<std::size_t>(g_video.width) * static_cast<std::size_t>(g_video.height);
}

void show_whole_texture() {
  g_widescreen.top_fraction = 0.0f;
  g_widescreen.bottom_fraction = 1.0f;
}

// A window shrunk to nothing (minimised) shows no picture.
bool game_area_is_empty() {
  GameArea area{};
  return rt_game_area(area) && (area.width <= 0 || area.height <= 0);
}

void render(const std::uint32_t* frame, int width, int height, const std::uint32_t* overlay = nullptr,
            int overlay_width = 0, int overlay_height = 0) {
  if (game_area_is_empty()) return;
  presenter_gpu().render_frame(frame, width, height, overlay, overlay_width, overlay_height);
}

// The guest bytes at the MX_SHOTMEM address, zero where they would run past
// the end of guest memory.
const std::uint8_t* guest_memory_view(std::uint32_t address) {
  g_presenter.memory_view.assign(frame_pixels(), 0);
  guest_copy_out(g_presenter.memory_view.data(), address, g_presenter.memory_view.size());
  return g_presenter.memory_view.data();
}

// Frames 320 pixels wide fit the VGA window; wider ones fill the linear frame
// buffer, which takes the window's bytes back first, whatever is shown.
const std::uint8_t* indexed_source() {
  const bool in_vga_window = g_video.width == 320;
  if (!in_vga_window) sync_vga_window_to_bank();
  if (switches().shot_memory) return guest_memory_view(*switches().shot_memory);
  return in_vga_window ? guest_ptr(kVgaWindow) : guest_ptr(kLinearFrameBuffer);
}

void present_hicolour() {
  sync_vga_window_to_bank();
  convert_hicolour_pixels(guest_ptr(kLinearFrameBuffer), frame_pixels(), g_video.bits,
                          g_video_frame.frame32.data());
  show_whole_texture();
  if (presenter_gpu().device_ready())
    render(g_video_frame.frame32.data(), g_video.width, g_video.height);
}

void count_frame_rate(const std::uint8_t* source, std::uint64_t now) {
  frame_rate_step(g_presenter.frame_rate, source, g_video.width, g_video.height, now,
                  g_host_options.show_fps != 0, switches().log_fps);
}

void present_indexed(std::uint64_t now) {
  const std::uint8_t* source = indexed_source();
  count_frame_rate(source, now);
  rt_widescreen_band_step(source, now);
  convert_indexed_pixels(source, frame_pixels(), g_video_frame.palette32,
                         g_video_frame.frame32.data());
  g_presenter.last_frame = {source, g_video.width, g_video.height};
  rt_save_hires_shot();

  if (!presenter_gpu().device_ready()) return;
  HiresPicture picture;
  if (!rt_compose_hires_overlay(picture)) {
    render(g_video_frame.frame32.data(), g_video.width, g_video.height);
    return;
  }
  const std::size_t count =
      static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height);
  if (g_presenter.overlay.size() < count) g_presenter.overlay.resize(count);
  convert_masked_pixels(picture.pixels, picture.mask, count, g_video_frame.palette32,
                        g_presenter.overlay.data());
  render(g_video_frame.frame32.data(), g_video.width, g_video.height, g_presenter.overlay.data(),
         picture.width, picture.height);
}

void save_shot(const std::string& path) {
  std::vector<std::uint32_t> window;
  int width = 0;
  int height = 0;
  if (switches().shot_window && presenter_gpu().device_ready() &&
      presenter_gpu().read_back_window(window, width, height)) {
    save_argb_bmp(path, window.data(), width, height);
    return;
  }
  save_argb_bmp(path, g_video_frame.frame32.data(), g_video.width, g_video.height);
}

void take_due_screenshot(std::uint64_t now) {
  if (const std::optional<std::string> path = due_screenshot_path(g_presenter.shots, now))
    save_shot(*path);
}

bool mode_is_set() { return g_video.width != 0 && !g_video_frame.frame32.empty(); }

// The picture a present would draw now, the band as the last present left it.
PictureView current_picture() {
  PictureView view;
  GameArea area{};
  if (rt_game_area(area)) view.area = area;
  view.band_top = g_widescreen.top_fraction;
  view.band_bottom = g_widescreen.bottom_fraction;
  view.overlay_pass = rt_hires_overlay_pass();
  if (!mode_is_set()) return view;
  view.width = g_video.width;
  view.height = g_video.height;
  view.bits = g_video.bits;
  if (g_video.bits > 8) {
    sync_vga_window_to_bank();
    view.bytes = guest_ptr(kLinearFrameBuffer);
    view.size = frame_pixels() * 2;
  } else {
    view.bytes = indexed_source();
    view.size = frame_pixels();
    view.dac = &g_dac_palette.entries;
  }
  return view;
}

// Whether an unforced present would draw the picture that the window shows.
// A smaller band that waits its turn changes it with the time.
bool picture_is_shown() {
  if (g_widescreen.pending_top != -1) return false;
  return g_presenter.shown.shows(current_picture());
}

// Answers whether it drew.
bool present(std::uint64_t now, bool force) {
  switches();  // read at the first present, which starts the watch of MX_SHOT_AT
  if (!force && picture_is_shown()) {
    // The window keeps its picture; the frame rate counts the frame shown.
    if (mode_is_set() && g_video.bits <= 8) count_frame_rate(indexed_source(), now);
    take_due_screenshot(now);
    return false;
  }
  if (g_dac_palette.dirty) {
    build_palette32(g_dac_palette, g_video_frame.palette32);
    g_dac_palette.dirty = false;
  }
  if (!mode_is_set()) {
    if (force || !presenter_gpu().device_ready()) return false;
    show_whole_texture();
    render(&kBlack, 1, 1);
    g_presenter.shown.keep(current_picture());
    return true;
  }
  if (g_video.bits > 8) {
    present_hicolour();
  } else {
    present_indexed(now);
  }
  g_presenter.shown.keep(current_picture());
  take_due_screenshot(now);
  return true;
}

// After a present that drew, the next may draw once the interval has passed
// since it started and as long as it took has passed since it ended: a
// present that takes time (software GL on a loaded machine) follows the
// previous one as soon as the interval allows, yet the game keeps at least
// half of the time between presents, rather than every poll presenting
// again. The host timer asks for a poll at that moment.
void present_and_time(std::uint64_t now, bool force) {
  if (!present(now, force)) return;
  const std::uint64_t end = host_clock().milliseconds();
  ++g_presenter.drawn.presents;
  g_presenter.drawn.milliseconds += end - now;
  g_presenter.next_present_ms = std::max(now + kPresentIntervalMs, end + (end - now));
  wake_for_present_at(g_presenter.next_present_ms);
}

void save_text_screen_shot(const GameMoment& moment) {
  const std::string name = shot_moment_file_name(moment, ".txt");
  std::ofstream(shot_file_path(name), std::ios::binary) << monochrome_screen_text();
  rt_log_printf("screenshot %s\n", name.c_str());
}

// A moment of MX_SHOT_AT: the frame as it stands is shown and saved, and the
// monochrome adapter's text screen beside it.
void shoot_moment(const GameMoment& moment) {
  if (monochrome_adapter_present()) save_text_screen_shot(moment);
  const std::string name = shot_moment_file_name(moment, ".bmp");
  if (g_video.width == 0 || g_video_frame.frame32.empty()) {
    rt_log_printf("screenshot %s: no picture yet\n", name.c_str());
    return;
  }
  present_and_time(host_clock().milliseconds(), true);
  save_shot(shot_file_path(name));
  rt_log_printf("screenshot %s\n", name.c_str());
}

}  // namespace

void rt_present_frame(bool force) {
  const std::uint64_t now = host_clock().milliseconds();
  if (!force && now < g_presenter.next_present_ms) return;
  present_and_time(now, force);
}

void rt_prepare_hires_presents() {
  const std::optional<int> scale = rt_prepare_hires_pass();
  if (!scale) return;
  const int width = hires::kFrameWidth * *scale;
  const int height = hires::kFrameHeight * *scale;
  g_presenter.overlay.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
  if (!presenter_gpu().device_ready()) return;
  show_whole_texture();
  render(&kBlack, 1, 1, g_presenter.overlay.data(), width, height);
}

std::optional<std::uint64_t> rt_present_due_ms() {
  if (picture_is_shown()) return std::nullopt;
  return g_presenter.next_present_ms;
}

void rt_window_needs_drawing() { g_presenter.shown.forget(); }

PresentTally rt_presents_drawn() { return g_presenter.drawn; }
