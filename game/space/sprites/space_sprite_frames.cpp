/*
 * Unpacks the frames of a loaded sprite file and plays them by the game clock. Both forms use the
 * same slots: while `compressed` is set a slot names packed data, and after decoding it names
 * pixels behind a Bitmap header. Decoding replaces the data block, so slot addresses fetched
 * before it no longer hold. The current frame and the time of the last step live in the record, so
 * callers that draw the same record share one animation.
 */
#include "game/space/sprites/space_sprite_frames.h"

#include "game/binding/game_function.h"
#include "game/pictures/sprite_file.h"
#include "game/records/game_clock.h"
#include "game/screen/bitmap.h"
#include "game/shell/out_of_memory.h"
#include "game/space/sprites/space_sprite_files.h"
#include "runtime/machine/interrupts.h"

namespace {

// The decoded frames (a Bitmap each) lie this many bytes more than their
// pixels apart in the decoded block.
constexpr std::uint32_t kDecodedFrameSpacing = 16;

bool is_loaded(const SpaceSpriteFile& file) { return file.tag().get() == kSpriteFileTag; }

bool holds_frame(const SpaceSpriteFile& file, std::int32_t index) {
  return index >= 0 && index < file.frame_count().get();
}

}  // namespace

void space_decode_sprite_frames(std::uint32_t file_address, std::uint32_t label) {
  const SpaceSpriteFile file(file_address);
  // The cleared `compressed` flag is what makes a second call do nothing.
  if (file.data().get() == 0 || !is_loaded(file) || file.compressed().get() == 0) return;
  const auto frame_bytes = static_cast<std::uint32_t>(space_sprite_frame_bytes(file));
  const std::uint32_t count = static_cast<std::uint32_t>(file.frame_count().get());
  const auto size = static_cast<std::uint32_t>(std::uint64_t{count} * frame_bytes);
  const std::uint32_t block = game_call<GameFn::mem_alloc>(size, label, 0u, 0u);
  if (block == 0) fail_out_of_memory(GameFn::space_decode_sprite_frames, size);
  // The block grants 20 bytes a frame beyond the pixels, but frames lie 16 apart: three frames of
  // 10 x 10 take a block of 360 bytes and start at 0, 116 and 232.
  const auto stride =
      static_cast<std::uint32_t>(space_sprite_frame_pixels(file)) + kDecodedFrameSpacing;
  for (std::uint32_t i = 0; i < count; ++i) {
    rt_poll_if_requested();
    const std::uint32_t decoded = block + i * stride;
    game_call<GameFn::decode_packed_picture>(file.width().get(), file.height().get(),
                                             file.frame(i).get(), decoded);
    file.frame(i).set(decoded + Bitmap::kHeaderBytes);
  }
  // The packed frames lie in the old data, so it can go only after the last one is decoded.
  game_call<GameFn::mem_free>(file.data().get(), 0u, 0u);
  file.data().set(block);
  file.data_end().set(block + size);
  file.compressed().set(0);
}

std::uint32_t space_sprite_draw_next_frame(std::uint32_t file_address, std::int32_t x,
                                           std::int32_t y) {
  const SpaceSpriteFile file(file_address);
  if (!is_loaded(file) || file.frame_count().get() <= 0) return 0;
  // A stale frame number restarts at 0 before it is used to pick a slot.
  if (!holds_frame(file, file.current_frame().get())) file.current_frame().set(0);
  const std::int32_t width = file.width().get();
  const std::int32_t height = file.height().get();
  const std::uint32_t frame =
      file.frame(static_cast<std::uint32_t>(file.current_frame().get())).get();
  if (file.compressed().get() != 0) {
    game_call<GameFn::draw_packed_picture>(x, y, width, height, frame);
  } else {
    // A decoded frame's slot names its pixels; the picture drawn is the
    // Bitmap that heads them.
    game_call<GameFn::draw_picture>(x, y, frame - Bitmap::kHeaderBytes);
  }
  game_call<GameFn::mark_rect_dirty>(x, y, x + width, y + height);
  // Added as unsigned, because a clock value near the top may wrap and signed overflow is
  // undefined.
  const auto due = static_cast<std::int32_t>(static_cast<std::uint32_t>(file.last_step().get()) +
                                             static_cast<std::uint32_t>(file.period().get()));
  if (game_clock_passed(due)) {
    // One call steps one frame at most, however late it comes, and the next period counts from
    // now.
    file.current_frame().set(file.current_frame().get() + 1);
    file.last_step().set(static_cast<std::int32_t>(game_clock()));
  }
  // With 3 frames, the step from frame 2 gives 3, which becomes 0 and returns 0 once per round.
  if (file.current_frame().get() >= file.frame_count().get()) {
    file.current_frame().set(0);
    return 0;
  }
  return 1;
}

// The last step's time stays, so frame 0 may show for less than a whole period.
void space_sprite_rewind(std::uint32_t file) { SpaceSpriteFile(file).current_frame().set(0); }

std::uint32_t space_sprite_frame_slot(std::uint32_t file_address, std::int32_t index) {
  const SpaceSpriteFile file(file_address);
  return holds_frame(file, index) ? file.frame(static_cast<std::uint32_t>(index)).get() : 0;
}

void space_sprite_copy_frame(std::uint32_t file_address, std::uint32_t source, std::int32_t index) {
  const SpaceSpriteFile file(file_address);
  if (!is_loaded(file) || file.compressed().get() == 0 || !holds_frame(file, index)) return;
  const std::uint32_t frame = file.frame(static_cast<std::uint32_t>(index)).get();
  const std::uint64_t bytes = space_sprite_frame_pixels(file);
  // With 100 bytes left to the data's end, a 10 x 10 frame is copied and an 11 x 10 one is not.
  if (bytes > std::uint64_t{file.data_end().get()} - frame) return;
  game_call<GameFn::memcpy>(frame, source, static_cast<std::uint32_t>(bytes));
}
