// The 3D view's buffers that the picture and model library keeps: the 3D
// engine's work buffer and the depth buffer sized for the `RenderWindow`,
// set up by `render_startup`, resized with the view and freed by
// `render_shutdown`.
#pragma once

#include <cstdint>

#include "runtime/machine/guest_record.h"

struct RenderBuffers {
  // Non-zero: a depth buffer above kLargestUncappedDepthBuffer bytes is
  // made a quarter of its size.
  static constexpr GuestField<std::uint32_t> depth_cap{0x56CB74};
  static constexpr GuestField<std::uint32_t> depth_size{0x56CB78};
  static constexpr GuestField<std::uint32_t> depth_buffer{0x56CB7C};
  static constexpr GuestField<std::uint32_t> work_buffer{0x56CB80};
  // Non-zero: the buffers come from elsewhere; no work buffer is allocated
  // and sizes are only recorded.
  static constexpr GuestField<std::uint32_t> external{0x56CB84};

  static constexpr std::int32_t kLargestUncappedDepthBuffer = 1'000'000;
  static constexpr std::uint32_t kWorkBufferBytes = 0x10000;
  static constexpr std::uint32_t kDepthBytesPerPixel = 4;
};

// The view that `render_view_reset` puts back, set by the space screens:
// its size in pixels and the offset of its top-left pixel in the frame.
struct SavedView {
  static constexpr GuestField<std::int32_t> width{0x56839C};
  static constexpr GuestField<std::int32_t> height{0x5683A0};
  static constexpr GuestField<std::int32_t> frame_offset{0x5683A4};
};

// Game functions (arguments and results as the guest sees them).

// Allocates the work buffer (unless external), sizes the depth buffer,
// resets the lights, empties the caches and the model draw-flag word: 0; 1
// when a buffer cannot be allocated, with neither left allocated.
std::uint32_t render_startup();
// Sizes the depth buffer for the `RenderWindow` (width x height x 4 bytes,
// capped when asked) and hands it to the span set-up: 0; 1 when it cannot be
// allocated, with no depth buffer left.
std::uint32_t view_buffer_resize();
// Puts the `RenderWindow` back to the saved view and resizes the depth
// buffer; a buffer that cannot be allocated ends the program through
// `picture_fatal_exit`.
void render_view_reset();
// Frees both buffers and everything the caches hold.
void render_shutdown();
// The model draw-flag word: ORs in `bits`, or becomes `value`.
void model_set_draw_flags(std::uint32_t bits);
void model_reset_draw_flags(std::uint32_t value);
