/*
 * Keeps the 3D view's work buffer and depth buffer in step with the `RenderWindow`. Startup
 * allocates the work buffer and then sizes the depth buffer; a view reset writes the window first
 * and sizes the depth buffer from it. The recorded depth size decides whether a new block is
 * needed, and `DepthBuffer::base` is rewritten after each successful sizing. Failures clear the
 * words of the freed blocks, so that a later release passes 0 instead of an old address.
 */
#include "game/pictures/render_buffers.h"

#include "game/binding/game_function.h"
#include "game/pictures/fatal_exit.h"
#include "game/records/depth_buffer.h"
#include "game/records/render_object_records.h"
#include "game/records/render_window.h"
#include "game/screen/frame_globals.h"

namespace {

void free_buffer_block(std::uint32_t block) { game_call<GameFn::picture_free>(block); }

// Frees the depth buffer; the span set-up is left none to draw into, so
// that it never writes into a freed block.
void free_depth_buffer() {
  free_buffer_block(RenderBuffers::depth_buffer.get());
  RenderBuffers::depth_buffer.set(0);
  // With the size at 0, the next resize sees a change and allocates again; a size left standing
  // would make it report success with no buffer.
  RenderBuffers::depth_size.set(0);
  DepthBuffer::base.set(0);
}

// The depth buffer's size for the window, in the game's 32-bit arithmetic.
std::uint32_t depth_buffer_bytes() {
  // A 640 x 480 window gives 1,228,800 bytes; with the cap on, that exceeds 1,000,000 and becomes
  // 307,200.
  const std::uint32_t size = kRenderWindow.width().get() * kRenderWindow.height().get() *
                             RenderBuffers::kDepthBytesPerPixel;
  // The comparison is signed, so a product of 2^31 or more counts as negative and is not
  // quartered.
  const auto signed_size = static_cast<std::int32_t>(size);
  if (RenderBuffers::depth_cap.get() != 0 &&
      signed_size > RenderBuffers::kLargestUncappedDepthBuffer) {
    return static_cast<std::uint32_t>(signed_size / 4);
  }
  return size;
}

}  // namespace

std::uint32_t view_buffer_resize() {
  const std::uint32_t size = depth_buffer_bytes();
  if (size != RenderBuffers::depth_size.get()) {
    RenderBuffers::depth_size.set(size);
    if (RenderBuffers::external.get() == 0) {
      // The old block goes before the new one is requested, so the depth values are not carried
      // over a change of size.
      free_buffer_block(RenderBuffers::depth_buffer.get());
      RenderBuffers::depth_buffer.set(game_call<GameFn::picture_alloc>(size));
      if (RenderBuffers::depth_buffer.get() == 0) {
        free_depth_buffer();
        return 1;
      }
    }
  }
  // Also reached when the size is unchanged or the buffers are external; the base then takes the
  // address already in the word.
  DepthBuffer::base.set(RenderBuffers::depth_buffer.get());
  return 0;
}

std::uint32_t render_startup() {
  if (RenderBuffers::external.get() == 0) {
    RenderBuffers::work_buffer.set(
        game_call<GameFn::picture_alloc>(RenderBuffers::kWorkBufferBytes));
    if (RenderBuffers::work_buffer.get() == 0) {
      // A depth buffer may still be held from an earlier startup, so it is released here too.
      free_depth_buffer();
      return 1;
    }
  }
  // A failed resize has already released the depth buffer, which leaves only the work buffer to
  // undo.
  if (game_call<GameFn::view_buffer_resize>() != 0) {
    free_buffer_block(RenderBuffers::work_buffer.get());
    RenderBuffers::work_buffer.set(0);
    return 1;
  }
  game_call<GameFn::reset_lights>();
  game_call<GameFn::cache_clear_all>();
  game_call<GameFn::model_reset_draw_flags>(0u);
  return 0;
}

// Width and height must be set before the resize at the end, which computes the depth size from
// them.
void render_view_reset() {
  kRenderWindow.width().set(static_cast<std::uint32_t>(SavedView::width.get()));
  kRenderWindow.height().set(static_cast<std::uint32_t>(SavedView::height.get()));
  kRenderWindow.first_pixel().set(rd32(kScreenFrame) +
                                  static_cast<std::uint32_t>(SavedView::frame_offset.get()));
  kRenderWindow.aspect().set(1.0);
  kRenderWindow.bytes_per_pixel().set(1);
  kRenderWindow.colour_mode().set(0);
  kRenderWindow.pitch().set(kFrameWidth);
  if (game_call<GameFn::view_buffer_resize>() != 0)
    call_picture_fatal_exit(GameFn::render_view_reset);
}

void render_shutdown() {
  free_buffer_block(RenderBuffers::work_buffer.get());
  RenderBuffers::work_buffer.set(0);
  free_depth_buffer();
  game_call<GameFn::cache_free_all>();
}

// Bits can only be added here; 0x1 with `bits` 0x4 gives 0x5. Clearing one takes
// `model_reset_draw_flags`, which startup calls with 0.
void model_set_draw_flags(std::uint32_t bits) {
  ObjectWorkArea::global_draw_flags.set(ObjectWorkArea::global_draw_flags.get() | bits);
}

void model_reset_draw_flags(std::uint32_t value) { ObjectWorkArea::global_draw_flags.set(value); }
