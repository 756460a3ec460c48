/*
 * Keeps a sprite's point, shown size, control rectangle and script position in step when it is
 * moved, scaled, or given another sequence or picture. The point is the anchor plus the scaled
 * hotspot, so a move adds the hotspot and a sequence change takes it off again. Shown sizes are
 * derived from the stored frame size, and the rectangle from the point and shown size, so those
 * come first.
 */
#include "game/pictures/sprite_placement.h"

#include "game/binding/game_function.h"
#include "game/records/sprite_record.h"
#include "runtime/machine/guest_memory.h"

namespace {

constexpr std::uint32_t kRectangleBytes = 8;

// The shown size from the stored one, under the sprite's scale flag.
void update_shown_size(Sprite sprite) {
  // Starting from the stored frame size keeps repeated scale changes from compounding.
  sprite.shown_width().set(low_16(sprite.scaled(sprite.frame_width().get())));
  sprite.shown_height().set(low_16(sprite.scaled(sprite.frame_height().get())));
}

}  // namespace

// The point is the bottom middle of the frame, just below its last row, and the corners are
// inclusive. A 41 by 60 frame at 100, 200 gives left 80, top 140, right 120 and bottom 199.
void place_sprite_rectangle(Sprite sprite) {
  const std::int32_t width = sprite.shown_width().get();
  const std::int32_t x0 = sprite.x().get() - width / 2;
  const std::int32_t bottom = sprite.y().get();
  const std::uint32_t placement = sprite.control().placement();
  wr16(placement + 0, static_cast<std::uint16_t>(x0));
  wr16(placement + 2, static_cast<std::uint16_t>(bottom - sprite.shown_height().get()));
  wr16(placement + 4, static_cast<std::uint16_t>(x0 + width - 1));
  wr16(placement + 6, static_cast<std::uint16_t>(bottom - 1));
  for (std::uint32_t i = 0; i < kRectangleBytes; i += 2)
    wr16(sprite.control().absolute_rectangle() + i, rd16(placement + i));
}

void sprite_set_position(std::uint32_t sprite, std::int32_t x, std::int32_t y) {
  const Sprite placed(sprite);
  // One bad coordinate replaces both: 50, 0 does not keep its 50.
  if (x < 1 || y < 1) {
    x = Sprite::kHomeX;
    y = Sprite::kHomeY;
  }
  const std::int32_t point_x = x + placed.scaled(placed.hotspot_x().get());
  const std::int32_t point_y = y + placed.scaled(placed.hotspot_y().get());
  if (placed.has_flag(Sprite::kComposite)) {
    placed.alternate_x().set(low_16(point_x));
    placed.alternate_y().set(low_16(point_y));
  } else {
    placed.x().set(low_16(point_x));
    placed.y().set(low_16(point_y));
  }
  // Runs before the rectangle is placed, which reads the shown size.
  if (placed.has_flag(Sprite::kScaled)) {
    update_shown_size(placed);
    game_call<GameFn::control_set_layer>(sprite, -(placed.y().get() + placed.hotspot_y().get()));
  }
  place_sprite_rectangle(placed);
  placed.control().add_flags(Sprite::kMovedControlFlags);
}

void sprite_set_sequence(std::uint32_t sprite, std::int32_t n) {
  const Sprite animated(sprite);
  animated.frame_counter().set(0);
  // Asking for the running sequence does not rewind its script; sprite_show_picture gets round
  // this by storing -1 first.
  if (n < 0 || n >= animated.sequence_count().get() || n == animated.sequence().get()) return;
  const std::uint32_t offset =
      rd32(animated.sequence_table().get() + 4 * static_cast<std::uint32_t>(n));
  if (offset == 0) return;

  animated.clear_flags(Sprite::kScriptEnded | Sprite::kWaiting);
  // The point goes back to the anchor: the new sequence sets its own hotspot.
  const auto fold = [&animated](GuestField<std::int16_t> coordinate, std::int32_t hotspot) {
    coordinate.set(low_16(coordinate.get() - animated.scaled(hotspot)));
  };
  // A composite sprite has two points, each folded by its own hotspot: the alternate one by the
  // current hotspot, the main one by the marked hotspot.
  if (animated.has_flag(Sprite::kComposite)) {
    fold(animated.alternate_x(), animated.hotspot_x().get());
    fold(animated.alternate_y(), animated.hotspot_y().get());
    fold(animated.x(), animated.marked_hotspot_x().get());
    fold(animated.y(), animated.marked_hotspot_y().get());
  } else {
    fold(animated.x(), animated.hotspot_x().get());
    fold(animated.y(), animated.hotspot_y().get());
  }
  // Cleared only after the folds, which need the old values; left set, they would be taken off
  // again at the next change.
  animated.hotspot_x().set(0);
  animated.hotspot_y().set(0);
  if (animated.has_flag(Sprite::kShown)) animated.control().add_flags(Sprite::kMovedControlFlags);

  animated.sequence().set(n);
  // Offsets count from the "LIST" block, 12 bytes before the table.
  animated.script_position().set(animated.sequence_table().get() + offset - 12);
  game_call<GameFn::sprite_sync_record>(sprite);
}

void sprite_set_scale(std::uint32_t sprite, std::int32_t scale) {
  const Sprite scaled(sprite);
  // A scale of 256 or more, 0 or a negative one only drops the flag. Neither branch moves the
  // rectangle.
  if (scale >= 1 && scale < Sprite::kFullScale) {
    scaled.scale().set(scale);
    scaled.set_flags(Sprite::kScaled);
  } else {
    scaled.clear_flags(Sprite::kScaled);
  }
  update_shown_size(scaled);
}

void sprite_show_picture(std::uint32_t sprite, std::uint32_t picture) {
  const Sprite shown(sprite);
  if (picture != 0) {
    shown.frame().set(picture);
    shown.shown_width().set(rds16(picture));
    shown.shown_height().set(rds16(picture + 2));
    shown.frame_width().set(shown.shown_width().get());
    shown.frame_height().set(shown.shown_height().get());
    shown.set_flags(Sprite::kScriptEnded | Sprite::kStillPicture);
  } else {
    shown.frame().set(0);
    for (const GuestField<std::int16_t> size :
         {shown.shown_width(), shown.shown_height(), shown.frame_width(), shown.frame_height()})
      size.set(0);
    shown.clear_flags(Sprite::kScriptEnded | Sprite::kStillPicture | Sprite::kWaiting);
    const std::int32_t sequence = shown.sequence().get();
    // With -1 stored, the old number no longer counts as running, so its script restarts. A
    // sequence that was already -1 is refused by the range check and stays -1.
    shown.sequence().set(-1);
    game_call<GameFn::sprite_set_sequence>(sprite, sequence);
  }
  shown.control().add_flags(Sprite::kRepaintControlFlags);
}
