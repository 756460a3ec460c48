/*
 * Draws a sprite when its control's handler is called and maintains the decoded frame copy that
 * repeated draws reuse. The handler finds the target box, passes the frame to draw_at_point and,
 * for a composite, draws a second image at the alternate point. draw_at_point has
 * sprite_decode_frame run first and then looks at the sprite's buffer: an address means a bitmap
 * to draw, zero means the packed frame goes straight to the screen. The sprite's decode_buffer and
 * decoded_frame fields describe one cached copy and have to stay in step.
 */
#include "game/pictures/sprite_drawing.h"

#include <algorithm>

#include "game/binding/game_function.h"
#include "game/records/sprite_record.h"
#include "runtime/machine/guest_memory.h"

namespace {

// A frame whose first byte is the key colour has pixels that are left out.
constexpr std::uint8_t kFrameKeyColour = 0x0D;
// A keyed frame larger than this is drawn without a copy unless forced.
constexpr std::int64_t kLargestKeptFrame = 0x10000;
constexpr std::int32_t kDrawHandlerResult = -1;
// A scaled frame of no more than this many bitmap bytes is not drawn.
constexpr std::int64_t kSmallestScaledBitmap = 8;
constexpr std::int32_t kSmallestCompositeSide = 2;
constexpr std::uint32_t kDrawnBitmapHeaderBytes = 4;
// What `sprite_decode_frame` answers.
constexpr std::int32_t kFrameReady = 1;
constexpr std::int32_t kNoMemoryForFrame = 0;

// Texts of the game's data that tag the decode buffer's allocation and its
// releases, and the composite frame's temporary block.
constexpr std::uint32_t kDecodeBufferKind = 0x4F1EE1;
constexpr std::uint32_t kBufferAllocSource = 0x4F1ECF;
constexpr std::uint32_t kBufferAllocLine = 1011;
constexpr std::uint32_t kOpaqueFrameFreeSource = 0x4F1E99;
constexpr std::uint32_t kOpaqueFrameFreeLine = 986;
constexpr std::uint32_t kLargeFrameFreeSource = 0x4F1EAB;
constexpr std::uint32_t kLargeFrameFreeLine = 1001;
constexpr std::uint32_t kRegrowFreeSource = 0x4F1EBD;
constexpr std::uint32_t kRegrowFreeLine = 1009;
constexpr std::uint32_t kCompositeKind = 0x4F1EF9;
constexpr std::uint32_t kCompositeAllocSource = 0x4F1EE7;
constexpr std::uint32_t kCompositeAllocLine = 1093;
constexpr std::uint32_t kCompositeFreeSource = 0x4F1EFE;
constexpr std::uint32_t kCompositeFreeLine = 1110;

// Both fields are cleared even when there was no buffer. A stale decoded_frame would make
// sprite_decode_frame answer that the frame is ready although its copy is gone.
void drop_buffer(Sprite sprite, std::uint32_t source, std::uint32_t line) {
  const std::uint32_t buffer = sprite.decode_buffer().get();
  if (buffer != 0) game_call<GameFn::mem_free>(buffer, source, line);
  sprite.decode_buffer().set(0);
  sprite.decoded_frame().set(0);
}

// Widening the first factor makes the multiplication 64-bit, so large sides do not overflow before
// the callers compare the result with their limits.
std::int64_t stored_pixels(Sprite sprite) {
  return std::int64_t{sprite.frame_width().get()} * sprite.frame_height().get();
}

// The rectangle that the frame at the sprite's point fills.
struct DrawBox {
  std::int32_t x, y, width, height;
};

// Without a kept background the sprite's point is the middle of the box's bottom edge: a 40 by 60
// sprite at (200, 150) gets its corner at (180, 90). The answer is false only when the control
// keeps a background but has no record yet.
bool find_box(Sprite sprite, DrawBox& box) {
  if (sprite.control().has(kControlKeepsBackground)) {
    if (sprite.control().background().get() == 0) return false;
    const SavedBackground background(sprite.control().background().get());
    box = {background.x().get(), background.y().get(), background.width().get(),
           background.height().get()};
    return true;
  }
  box = {sprite.x().get() - sprite.shown_width().get() / 2,
         sprite.y().get() - sprite.shown_height().get(), sprite.shown_width().get(),
         sprite.shown_height().get()};
  return true;
}

// The frame at the sprite's point: scaled through a forced copy, keyed
// through a kept copy, otherwise straight onto the screen.
bool decode_for_drawing(Sprite sprite, std::uint32_t frame, std::uint32_t force) {
  return static_cast<std::int32_t>(game_call<GameFn::sprite_decode_frame>(
             sprite.address(), frame, force)) != kNoMemoryForFrame;
}

void draw_at_point(Sprite sprite, std::uint32_t frame, const DrawBox& box) {
  if (frame == 0) return;
  const std::int64_t bitmap_bytes = stored_pixels(sprite) + kDrawnBitmapHeaderBytes;
  if (sprite.has_flag(Sprite::kScaled)) {
    // The scaler needs a decoded bitmap, so the decode is forced even for opaque or large frames.
    // With the 4 header bytes, a 2 by 2 frame comes to 8 and is skipped, while 3 by 2 comes to 10
    // and is drawn.
    if (bitmap_bytes <= kSmallestScaledBitmap || !decode_for_drawing(sprite, frame, 1)) return;
    const std::uint32_t buffer = sprite.decode_buffer().get();
    game_call<GameFn::draw_picture_scaled>(box.x, box.y, DecodedFrameBuffer(buffer).bitmap(),
                                           static_cast<std::uint32_t>(bitmap_bytes),
                                           sprite.scale().get(), 0, 0);
    return;
  }
  if (!decode_for_drawing(sprite, frame, 0)) return;
  // A successful decode does not imply a buffer: an opaque frame, or a keyed one too large to
  // keep, leaves zero here and is drawn from its packed form.
  const std::uint32_t buffer = sprite.decode_buffer().get();
  if (buffer != 0) {
    game_call<GameFn::draw_bitmap_keyed>(box.x, box.y, DecodedFrameBuffer(buffer).bitmap());
  } else {
    game_call<GameFn::draw_packed_picture>(box.x, box.y, box.width, box.height, frame);
  }
}

// The current frame at the alternate point, at its composite size.
void draw_at_alternate_point(Sprite sprite) {
  // The alternate point is the middle of the bottom edge too, but the composite size replaces the
  // shown size.
  const std::int32_t width = sprite.composite_width().get();
  const std::int32_t height = sprite.composite_height().get();
  if (!sprite.has_flag(Sprite::kScaled)) {
    game_call<GameFn::draw_packed_picture>(sprite.alternate_x().get() - width / 2,
                                           sprite.alternate_y().get() - height, width, height,
                                           sprite.frame().get());
    return;
  }
  // Room for the larger of the stored and the composite size: the decode
  // writes the composite size.
  const std::int64_t pixels =
      std::max({stored_pixels(sprite), std::int64_t{width} * height, std::int64_t{0}});
  // This block is separate from the sprite's decode buffer, so the copy cached for the main point
  // survives the composite draw.
  const std::uint32_t copy =
      game_call<GameFn::mem_alloc>(static_cast<std::uint32_t>(pixels + kDrawnBitmapHeaderBytes +
                                                              DecodedFrameBuffer::kBlockExtraBytes),
                                   kCompositeKind, kCompositeAllocSource, kCompositeAllocLine);
  if (copy == 0) return;
  game_call<GameFn::decode_packed_picture>(width, height, sprite.frame().get(), copy);
  const std::int32_t scale = sprite.scale().get();
  const std::int32_t drawn_width = scaled_by(width, scale);
  const std::int32_t drawn_height = scaled_by(height, scale);
  // A scaled side of 2 pixels or fewer suppresses the draw, but control still falls through to the
  // release of the copy.
  if (drawn_width > kSmallestCompositeSide && drawn_height > kSmallestCompositeSide) {
    game_call<GameFn::draw_picture_scaled>(
        sprite.alternate_x().get() - drawn_width / 2, sprite.alternate_y().get() - drawn_height,
        copy, static_cast<std::uint32_t>(stored_pixels(sprite) + kDrawnBitmapHeaderBytes), scale, 0,
        0);
  }
  game_call<GameFn::mem_free>(copy, kCompositeFreeSource, kCompositeFreeLine);
}

}  // namespace

std::int32_t sprite_decode_frame(std::uint32_t sprite, std::uint32_t frame, std::uint32_t force) {
  const Sprite decoding(sprite);
  // The cache is matched by the frame's address, not its contents. After drop_buffer the stored
  // address is 0, so a frame of 0 also ends here and its first byte is not read.
  if (decoding.decoded_frame().get() == frame) return kFrameReady;
  if (rd8(frame) != kFrameKeyColour && force == 0) {
    drop_buffer(decoding, kOpaqueFrameFreeSource, kOpaqueFrameFreeLine);
    return kFrameReady;
  }
  const std::int64_t needed = stored_pixels(decoding) + DecodedFrameBuffer::kSizeSlack;
  const std::uint32_t kept = decoding.decode_buffer().get();
  // A buffer that is large enough is kept and overwritten, which spares an allocation when
  // successive frames are of similar size.
  if (kept == 0 || DecodedFrameBuffer(kept).capacity().get() < needed) {
    // The limit matters only when a new block would be needed: a frame needing 70000 bytes still
    // goes into an existing buffer with a capacity of 80000.
    if (needed > kLargestKeptFrame && force == 0) {
      drop_buffer(decoding, kLargeFrameFreeSource, kLargeFrameFreeLine);
      return kFrameReady;
    }
    // The old block is released before the new one is requested. If the request fails, the sprite
    // is left with both fields at zero and a later call starts afresh.
    drop_buffer(decoding, kRegrowFreeSource, kRegrowFreeLine);
    // A negative size is treated like a failed allocation instead of being converted to a huge
    // unsigned one.
    const std::uint32_t buffer =
        needed < 0 ? 0
                   : game_call<GameFn::mem_alloc>(
                         static_cast<std::uint32_t>(needed + DecodedFrameBuffer::kBlockExtraBytes),
                         kDecodeBufferKind, kBufferAllocSource, kBufferAllocLine);
    if (buffer == 0) return kNoMemoryForFrame;
    decoding.decode_buffer().set(buffer);
    // Capacity leaves out the block's extra bytes, so it compares directly with `needed` on the
    // next call.
    DecodedFrameBuffer(buffer).capacity().set(static_cast<std::int32_t>(needed));
  }
  const DecodedFrameBuffer buffer(decoding.decode_buffer().get());
  // Width and height are rewritten at each decode, since a reused block may still describe a frame
  // of another size.
  buffer.width().set(decoding.frame_width().get());
  buffer.height().set(decoding.frame_height().get());
  game_call<GameFn::decode_packed_picture>(decoding.frame_width().get(),
                                           decoding.frame_height().get(), frame, buffer.bitmap());
  // Recorded after the decode, so the address names a frame whose pixels are really in the buffer.
  decoding.decoded_frame().set(frame);
  return kFrameReady;
}

// The entry's caller value is the sprite's address, stored there when sprite_create registers the
// handler. The result is the same whether or not anything was drawn.
std::int32_t sprite_draw_handler(std::uint32_t /*unused*/, std::uint32_t entry) {
  const Sprite sprite(UiHandler(entry).caller_value().get());
  DrawBox box{};
  if (!find_box(sprite, box)) return kDrawHandlerResult;
  if (box.width == 0 || box.height == 0 || !sprite.has_flag(Sprite::kShown) ||
      sprite.frame().get() == 0)
    return kDrawHandlerResult;

  if (sprite.has_flag(Sprite::kStillPicture)) {
    // This routine is given the middle of the box, not its corner: a box at x 180 that is 40 wide
    // passes 200.
    game_call<GameFn::draw_picture_clipped>(box.x + box.width / 2, box.y + box.height / 2,
                                            sprite.frame().get());
    return kDrawHandlerResult;
  }
  const bool composite = sprite.has_flag(Sprite::kComposite);
  // An unchanged composite skips its marked frame at the main point. The flag is cleared further
  // down, so it suppresses that draw once and must be set again for another skip.
  if (!composite || !sprite.has_flag(Sprite::kCompositeUnchanged)) {
    draw_at_point(sprite, composite ? sprite.marked_frame().get() : sprite.frame().get(), box);
  }
  if (composite) {
    draw_at_alternate_point(sprite);
    sprite.clear_flags(Sprite::kCompositeUnchanged);
  }
  return kDrawHandlerResult;
}
