/*
 * Renders a sprite's current frame on the screen inside its saved-background box, grabs the pixels
 * into the caller's bitmap and then puts the saved background back. The screen serves as the
 * scratch surface, so the order is fixed: fill the box, draw the frame, grab, restore. A scaled
 * frame takes a detour through draw_scaled, which decodes it into a temporary block that is freed
 * before the grab.
 */
#include "game/pictures/sprite_capture.h"

#include <algorithm>

#include "game/binding/game_function.h"
#include "game/pictures/sprite_globals.h"
#include "game/records/sprite_record.h"
#include "runtime/machine/guest_memory.h"

namespace {

constexpr std::uint32_t kKeyColour = 13;
constexpr std::uint32_t kDialogPassForBackground = 5;
constexpr std::uint32_t kFrameSelector = 0;
// The scaled frame's temporary block: the bitmap and room to spare.
constexpr std::uint32_t kScaledFrameExtraBytes = 4 + 16;
constexpr std::uint32_t kCaptureBitmapHeaderBytes = 4;
constexpr std::uint32_t kScaledFrameKind = 0;
constexpr std::uint32_t kScaledFrameAllocLine = 362;
constexpr std::uint32_t kScaledFrameFreeLine = 375;
// The saved background's pixels, as a picture with its size words.
constexpr std::uint32_t kBackgroundPicture = 8;

// Draws the frame scaled through a decoded copy; without memory for the copy
// nothing is drawn.
void draw_scaled(Sprite sprite, std::uint32_t frame, std::int32_t x, std::int32_t y) {
  const std::int64_t pixels =
      std::int64_t{sprite.frame_width().get()} * std::int64_t{sprite.frame_height().get()};
  // The product is formed in 64 bits, and a zero or negative one stops here before it is narrowed
  // to an unsigned allocation size.
  if (pixels <= 0) return;
  // A 40 by 30 frame has 1200 pixels: the bitmap counts 1204 bytes with its size words, and the
  // block allocated for it is 1220.
  const auto bitmap_bytes = static_cast<std::uint32_t>(pixels + kCaptureBitmapHeaderBytes);
  const std::uint32_t copy = game_call<GameFn::mem_alloc>(
      static_cast<std::uint32_t>(pixels + kScaledFrameExtraBytes), kScaledFrameKind,
      kSpriteModuleSourceText, kScaledFrameAllocLine);
  if (copy == 0) return;
  game_call<GameFn::decode_packed_picture>(sprite.frame_width().get(), sprite.frame_height().get(),
                                           frame, copy);
  game_call<GameFn::draw_picture_scaled>(x, y, copy, bitmap_bytes, sprite.scale().get(), 0, 0);
  game_call<GameFn::mem_free>(copy, kSpriteModuleSourceText, kScaledFrameFreeLine);
}

}  // namespace

void sprite_draw_now(std::uint32_t sprite, std::uint32_t bitmap, std::uint32_t background_out) {
  const Sprite captured(sprite);
  wr16(bitmap, static_cast<std::uint16_t>(game_call<GameFn::sprite_get_width>(sprite)));
  wr16(bitmap + 2, static_cast<std::uint16_t>(game_call<GameFn::sprite_get_height>(sprite)));
  // A still picture gets its size words only; background_out is not written on this path, so the
  // caller cannot rely on it.
  if (captured.has_flag(Sprite::kStillPicture)) return;

  if (captured.control().background().get() == 0) {
    captured.control().add_flags(kControlMoved);
    game_call<GameFn::run_modal_dialog>(kScreenRoot, kDialogPassForBackground);
  }
  // Read again rather than reused from the test above, because the dialog pass may have filled it
  // in.
  const std::uint32_t record = captured.control().background().get();
  wr32(background_out, record);
  // Without a saved background there is no place to draw on.
  if (record == 0) return;
  const SavedBackground background(record);
  const std::int32_t x = background.x().get();
  const std::int32_t y = background.y().get();
  // The far corner is position plus size minus one: a box 10 wide at x 100 runs to 109. The max
  // keeps the far corner at least one beyond the near one when a side is 0 or 1.
  game_call<GameFn::fill_screen_rect>(x, y, x + std::max(background.width().get() - 1, 1),
                                      y + std::max(background.height().get() - 1, 1), kKeyColour);

  const std::uint32_t frame = captured.has_flag(Sprite::kComposite) ? captured.marked_frame().get()
                                                                    : captured.frame().get();
  if (frame != 0) {
    if (captured.has_flag(Sprite::kScaled)) {
      draw_scaled(captured, frame, x, y);
    } else {
      game_call<GameFn::draw_packed_picture>(x, y, background.width().get(),
                                             background.height().get(), frame);
    }
  }
  // The grab must come before the background is redrawn below. It takes the shown size, the same
  // fields that the size getters read for the bitmap's first two words.
  game_call<GameFn::grab_screen_rect>(x, y, captured.shown_width().get(),
                                      captured.shown_height().get(),
                                      bitmap + kCaptureBitmapHeaderBytes, kFrameSelector);
  game_call<GameFn::draw_picture>(x, y, record + kBackgroundPicture);
  captured.control().add_flags(Sprite::kRepaintControlFlags);
}
