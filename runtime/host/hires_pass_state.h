// What the high-resolution pass keeps between its steps, and the game's
// guest values that it reads and redirects.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "runtime/machine/poll_diagnostics.h"

namespace hires {

// The 3D engine's window: the address of its first pixel, its row pitch and
// size. During a pass it is the render target.
inline constexpr std::uint32_t kRenderWindow = 0x6114A8;
inline constexpr std::uint32_t kWindowPixels = kRenderWindow + 0x04;
inline constexpr std::uint32_t kWindowPitch = kRenderWindow + 0x18;
inline constexpr std::uint32_t kWindowWidth = kRenderWindow + 0x1C;
inline constexpr std::uint32_t kWindowHeight = kRenderWindow + 0x20;

// The camera's viewport: inclusive bounds and centre in window pixels.
inline constexpr std::uint32_t kCamera = 0x611E94;
inline constexpr std::uint32_t kCameraCentreRow = kCamera + 0x50;
inline constexpr std::uint32_t kCameraBottom = kCamera + 0x64;
inline constexpr std::uint32_t kCameraTop = kCamera + 0x74;
inline constexpr std::uint32_t kCameraRight = kCamera + 0x78;
inline constexpr std::uint32_t kCameraLeft = kCamera + 0x7C;
inline constexpr std::uint32_t kCameraCentreColumn = kCamera + 0x8C;

// The two projection scale factors (doubles).
inline constexpr std::array<std::uint32_t, 2> kProjectionScales = {0x611E74, 0x611E7C};
inline constexpr std::uint32_t kDepthBufferAddress = 0x636F0C;
inline constexpr std::uint32_t kPixelDoublingFlag = 0x56CAD0;
// The guest address of the game's 640 x 480 frame.
inline constexpr std::uint32_t kFrameAddress = 0x50534C;
inline constexpr int kFrameWidth = 640;
inline constexpr int kFrameHeight = 480;

// The game's viewport set-up, run on the redirected window and camera.
inline constexpr std::uint32_t kViewportSetup = 0x4B9504;

// Where a pass draws: the render target, (width * scale) x (height * scale)
// bytes with a pitch of width * scale, its depth buffer and its row table.
inline constexpr std::uint32_t kRenderTarget = 0x30000000;
inline constexpr std::uint32_t kPassDepthBuffer = 0x31000000;
inline constexpr std::uint32_t kPassRowTable = 0x34000000;

inline constexpr int kMaxScale = 4;
// A pass is never higher than this many rows.
inline constexpr int kMaxPassRows = 4096;
static_assert(kFrameHeight * kMaxScale <= kMaxPassRows);

// The space frame loop: calls whose return address lies in it open passes
// and pace frames.
inline constexpr std::uint32_t kSpaceFrameLoopFirst = 0x4827C4;
inline constexpr std::uint32_t kSpaceFrameLoopLast = 0x482CA0;

constexpr bool in_space_frame_loop(std::uint32_t return_address) {
  return return_address - kSpaceFrameLoopFirst <= kSpaceFrameLoopLast - kSpaceFrameLoopFirst;
}

// The guest words that a pass changes or that the game's viewport set-up
// recomputes, saved before the pass and put back after it: [first, end).
struct GuestRange {
  std::uint32_t first;
  std::uint32_t end;
};
inline constexpr std::array<GuestRange, 4> kSavedRanges = {
    {{0x611E60, 0x611E94}, {0x611EC4, 0x611F1C}, {0x611F20, 0x611F24}, {0x6114A8, 0x6114CC}}};
inline constexpr std::size_t kSavedWords = 45;  // 180 bytes

// The 3D window of a pass in the game's frame.
struct PassWindow {
  std::uint32_t pixels = 0;  // guest address of the first pixel
  int width = 0;
  int height = 0;
  int x0 = 0;
  int y0 = 0;
  int scale = 0;
};

}  // namespace hires

// What the last closed pass left: its window and, per window pixel, whether
// the pass drew there and the frame pixel it left.
struct ClosedPass {
  hires::PassWindow window;
  std::vector<std::uint8_t> changed;
  std::vector<std::uint8_t> final_value;
  std::optional<std::uint64_t> closed_ms;  // none before the first close
  std::uint64_t number = 0;                // passes closed so far
};

struct HiresPass {
  bool open = false;
  hires::PassWindow window;  // of the open pass
  std::optional<std::array<int, 3>> logged_size;  // width, height, scale last logged

  std::array<std::uint32_t, hires::kSavedWords> saved_words{};  // before the pass
  std::array<std::uint32_t, hires::kSavedWords> snapshot{};     // after its set-up
  std::uint32_t saved_depth_buffer = 0;
  std::vector<std::uint8_t> before;  // the window's pixels before the pass
  std::vector<std::uint8_t> row;     // room for a row of blocks, or a frame row

  ClosedPass last;
  // The large picture, (640 scale) x (480 scale) palette indexes, and its
  // overlay mask; remade when the scale changes.
  int picture_scale = 0;
  std::vector<std::uint8_t> picture;
  std::vector<std::uint8_t> mask;
  unsigned changed_words_logged = 0;

  std::uint32_t last_paced_clock = 0;

  PeriodicSwitch shot_period{"MX_HRSHOT"};
  unsigned shot_counter = 0;
};

extern HiresPass g_hires_pass;
