/*
 * Runs one dissolve from start to end inside a single call, with its own frame loop. Set-up copies
 * the sprite pointers into an array of entries, takes a picture of each shown sprite and makes an
 * overlay for it; the later steps work from those entries and no longer read the caller's array.
 * The overlays are then started, the pictures are dithered level by level, and the end restores
 * the sprites and releases what was made. The steps share the entries, the effect sprite and the
 * sound, so their order is fixed.
 */
#include "game/screens/sprite_dissolve.h"

#include <algorithm>
#include <cstdint>

#include "game/binding/game_function.h"
#include "game/records/ui_control.h"
#include "game/pictures/sprite_globals.h"
#include "game/records/sprite_record.h"
#include "game/records/game_clock.h"
#include "game/screens/screen_frames.h"
#include "game/screens/screen_sprites.h"
#include "game/shell/memory.h"
#include "game/shell/out_of_memory.h"
#include "game/shell/small_routines.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/guest_record.h"

namespace {

// The game's tables by effect kind: the effect sprite's file name, and a
// pair of sound names (the first for direction 1).
constexpr std::uint32_t kEffectSprites = 0x560D24;
constexpr std::uint32_t kEffectSounds = 0x560D2C;
constexpr std::uint32_t kEffectSoundPairBytes = 8;
// The dither masks: 4 rows of 7 masks, one for each level; bit 4 r + c makes
// pixel (r, c) of a 4 by 4 block transparent.
constexpr std::uint32_t kDitherMasks = 0x560CB4;
// Seven masks of 4 bytes, so row 2 at level 3 lies 2 x 28 + 3 x 4 = 68 bytes into the table.
constexpr std::uint32_t kDitherRowBytes = 28;
constexpr std::int32_t kDitherLevels = 7;
constexpr std::int32_t kBlockSide = 4;
constexpr std::uint8_t kTransparent = 13;
// The least time one level stays, in units of the game clock; the seven levels take at least 420.
constexpr std::int32_t kUnitsPerLevel = 60;

constexpr std::uint8_t kBuildUp = 0;
constexpr std::uint8_t kFirstSoundDirection = 1;
// The dialog loop's modes: the pass that shows the scene before it starts,
// and a plain pass; the scene update's mode before the pictures are taken.
constexpr std::uint32_t kShowPass = 5;
constexpr std::int32_t kCaptureUpdate = 5;
constexpr std::uint32_t kFilelessControlFlag = 1;
constexpr std::int8_t kWalkAreaOfSprite = 2;
constexpr std::uint32_t kAnimationFlags = Sprite::kScriptEnded | Sprite::kWaiting;
constexpr std::int32_t kEffectSequence = 1;

// A `Bitmap`: 16-bit width and height, then the rows of pixels.
constexpr std::uint32_t kDissolveBitmapHeaderBytes = 4;
// Extra room at the end of both picture blocks. It is left out of `picture_bytes`, so the copy in
// `dither` does not touch it.
constexpr std::uint32_t kPictureSlackBytes = 32;

// `DissolveEntry` (36 bytes), one for each sprite of the array.
class DissolveEntry : public GuestRecord {
 public:
  static constexpr std::uint32_t kBytes = 36;
  using GuestRecord::GuestRecord;

  constexpr GuestField<std::uint32_t> overlay() const { return field<std::uint32_t>(0); }
  // 0 for a sprite that takes no part.
  constexpr GuestField<std::uint32_t> sprite() const { return field<std::uint32_t>(4); }
  constexpr GuestField<std::uint32_t> picture_bytes() const { return field<std::uint32_t>(8); }
  constexpr GuestField<std::uint32_t> work_picture() const { return field<std::uint32_t>(12); }
  constexpr GuestField<std::uint32_t> captured_picture() const { return field<std::uint32_t>(16); }
  // An address and not a field: `sprite_draw_now` is handed this place in the entry as its third
  // argument.
  constexpr std::uint32_t background_out() const { return address() + 20; }
  constexpr GuestField<std::int32_t> width() const { return field<std::int32_t>(24); }
  constexpr GuestField<std::int32_t> height() const { return field<std::int32_t>(28); }
  constexpr GuestField<std::int32_t> sequence() const { return field<std::int32_t>(32); }
};

// Holds the state of one dissolve. A 0 in `entries_`, `effect_` or `sound_` means that the thing
// was not made, and the steps test for it before use. A negative count becomes 0, which leaves the
// loops over sprites empty while the levels still run their frames.
class DissolveScene {
 public:
  DissolveScene(std::uint32_t sprites, std::int32_t count, std::uint8_t direction,
                std::uint32_t frame_callback, std::int8_t effect_kind)
      : sprites_(sprites),
        count_(static_cast<std::uint32_t>(std::max(count, 0))),
        direction_(direction),
        frame_callback_(frame_callback),
        effect_kind_(effect_kind) {}

  void run() {
    set_up();
    play_effect();
    dissolve();
    finish();
  }

 private:
  DissolveEntry entry(std::uint32_t i) const {
    return DissolveEntry(entries_ + i * DissolveEntry::kBytes);
  }
  std::uint32_t array_sprite(std::uint32_t i) const { return rd32(sprites_ + 4 * i); }
  // The way the later steps reach the entries. An entry whose sprite is 0 never went through
  // `capture`, so its other fields were not filled and must not be read.
  template <typename Step>
  void for_each_taking_part(Step step) const {
    for (std::uint32_t i = 0; i < count_; ++i)
      if (entry(i).sprite().get() != 0) step(entry(i), Sprite(entry(i).sprite().get()));
  }

  // Memory the scene cannot do without: failure goes to `fail_out_of_memory` under the scene's own
  // function number. The effect and overlay sprites are allocated differently, and the scene goes
  // on without them.
  std::uint32_t picture_block(std::uint32_t bytes) const {
    const std::uint32_t block = game_call<GameFn::mem_alloc_3>(bytes);
    if (block == 0) fail_out_of_memory(GameFn::sprite_scene_screen_run, bytes);
    return block;
  }

  void frame() const { run_screen_frame(frame_callback_); }

  void set_up() {
    if (count_ != 0) entries_ = picture_block(count_ * DissolveEntry::kBytes);
    // Seeds the generator from which `dither` draws its mask rows; the seed is the sprite count,
    // so it does not vary with the time.
    game_call<GameFn::srand>(count_);
    create_effect();
    const std::uint32_t sounds = kEffectSounds + effect_offset(kEffectSoundPairBytes);
    // Only direction 1 takes the first name of the pair. Direction 0 takes the second, 4 bytes
    // further on, and so would any other value, although `dissolve` treats every value but 0 as
    // breaking down.
    sound_ = game_call<GameFn::sound_load>(
        rd32(sounds + (direction_ == kFirstSoundDirection ? 0 : 4)), 0u, 0u);
    for (std::uint32_t i = 0; i < count_; ++i) {
      const Sprite sprite(array_sprite(i));
      entry(i).sprite().set(sprite.address());
      const UiControl control = sprite.control();
      control.flags().set(control.flags().get() | kControlMoved);
    }
    game_call<GameFn::run_modal_dialog>(kScreenRoot, kShowPass);
    // For a build-up the sprites must be shown before the test of `kShown` below, or hidden ones
    // would be dropped from the scene.
    if (direction_ == kBuildUp)
      for (std::uint32_t i = 0; i < count_; ++i) game_call<GameFn::sprite_show>(array_sprite(i));
    game_call<GameFn::scene_update>(kSpriteModuleContext, kCaptureUpdate);
    // Sprites that are not shown at this point get 0 in their entry and are left out of all later
    // steps, the restoring at the end included.
    for (std::uint32_t i = 0; i < count_; ++i) {
      const Sprite sprite(entry(i).sprite().get());
      if (sprite.has_flag(Sprite::kShown))
        capture(entry(i), sprite);
      else
        entry(i).sprite().set(0);
    }
    if (sound_ != 0) game_call<GameFn::sound_play>(sound_, rd32(kSoundVolume));
  }

  // The kind is widened with its sign before the multiplication. Kind 1 gives 4 in the table of
  // names and 8 in the table of sound pairs; a negative kind wraps round and so reaches below the
  // table's start.
  std::uint32_t effect_offset(std::uint32_t entry_bytes) const {
    return static_cast<std::uint32_t>(std::int32_t{effect_kind_}) * entry_bytes;
  }

  void create_effect() {
    const std::uint32_t block =
        game_call<GameFn::mem_alloc_2>(Sprite::kBytes, kNoSourceFile, kNoSourceLine);
    if (block == 0) return;
    effect_ = game_call<GameFn::sprite_create>(block, rd32(kEffectSprites + effect_offset(4)), 0u);
    if (effect_ == 0) return;
    const Sprite effect(effect_);
    // The effect sprite is itself kept hidden and stopped at frame 0; it serves as the source
    // whose animation the overlays share.
    game_call<GameFn::sprite_set_sequence>(effect_, 0);
    effect.set_flags(Sprite::kScriptEnded);
    game_call<GameFn::sprite_hide>(effect_);
    effect.frame().set(0);
  }

  // Without the effect sprite there is no animation to lay over the sprite.
  std::uint32_t create_overlay(const Sprite& sprite) const {
    if (effect_ == 0) return 0;
    const std::uint32_t block =
        game_call<GameFn::mem_alloc_2>(Sprite::kBytes, kNoSourceFile, kNoSourceLine);
    if (block == 0) return 0;
    const std::uint32_t overlay = game_call<GameFn::sprite_create>(block, 0u, kFilelessControlFlag);
    if (overlay == 0) return 0;
    game_call<GameFn::sprite_share_animation>(overlay, effect_);
    game_call<GameFn::sprite_set_position>(overlay, std::int32_t{sprite.x().get()},
                                           std::int32_t{sprite.y().get()});
    // The overlay takes the layer number one below its sprite's, for example 6 for a sprite on 7.
    // The layer is written straight into the control, so the flag set next asks for the controls
    // to be sorted again.
    Sprite(overlay).control().layer().set(sprite.control().layer().get() - 1);
    wr8(kUiStateFlags, rd8(kUiStateFlags) | kResortControls);
    game_call<GameFn::sprite_set_scale>(overlay, overlay_scale(sprite));
    return overlay;
  }

  // A sprite wider than high takes the scale of the walk area at its point.
  static std::int32_t overlay_scale(const Sprite& sprite) {
    if (sprite.shown_width().get() <= sprite.shown_height().get()) return sprite.scale().get();
    const GuestFrame scale(4);
    // Full scale is put in first, so that it is the answer if the call leaves the value as it is.
    // A sprite of 120 by 80 comes here; one of 80 by 120, or a square one, has already returned
    // its own scale.
    wr32(scale.address(), Sprite::kFullScale);
    game_call<GameFn::locate_walk_area>(kWalkAreaOfSprite, std::int32_t{sprite.x().get()},
                                        std::int32_t{sprite.y().get()}, 0u, scale.address());
    return rds32(scale.address());
  }

  void capture(const DissolveEntry& entry, const Sprite& sprite) const {
    // The sequence is noted before anything is changed, because `finish` restarts the sprite from
    // it. The ended flag set next is cleared again there.
    entry.sequence().set(sprite.sequence().get());
    sprite.set_flags(Sprite::kScriptEnded);
    game_call<GameFn::sprite_free_path>(sprite.address());
    entry.overlay().set(create_overlay(sprite));
    const std::int32_t width = sprite.shown_width().get();
    const std::int32_t height = sprite.shown_height().get();
    // Negative sizes count as 0 for the memory. A sprite of 100 by 50 has 5000 pixels, so
    // `picture_bytes` is 5004 and each of the two blocks is 5036 bytes.
    const auto pixels = static_cast<std::uint32_t>(std::max(width, 0) * std::max(height, 0));
    entry.width().set(width);
    entry.height().set(height);
    entry.picture_bytes().set(pixels + kDissolveBitmapHeaderBytes);
    entry.captured_picture().set(
        picture_block(pixels + kDissolveBitmapHeaderBytes + kPictureSlackBytes));
    entry.work_picture().set(
        picture_block(pixels + kDissolveBitmapHeaderBytes + kPictureSlackBytes));
    game_call<GameFn::sprite_draw_now>(sprite.address(), entry.captured_picture().get(),
                                       entry.background_out());
    // The sprite may be hidden only after its picture has been drawn into the block; `play_effect`
    // shows it again.
    if (direction_ == kBuildUp) game_call<GameFn::sprite_hide>(sprite.address());
  }

  bool effect_running() const {
    bool running = false;
    for_each_taking_part([&](const DissolveEntry& entry, const Sprite&) {
      const std::uint32_t overlay = entry.overlay().get();
      if (overlay != 0 && !Sprite(overlay).has_flag(Sprite::kScriptEnded)) running = true;
    });
    return running;
  }

  // Waits until no overlay is still running, then starts all overlays in one go. It does not wait
  // for the sequence it starts, so that animation runs on under the frames of `dissolve`. No frame
  // comes between showing the sprites here and giving them their first dithered picture.
  void play_effect() const {
    while (effect_running()) frame();
    for_each_taking_part([](const DissolveEntry& entry, const Sprite& sprite) {
      const std::uint32_t overlay = entry.overlay().get();
      if (overlay != 0) {
        game_call<GameFn::sprite_set_sequence>(overlay, kEffectSequence);
        Sprite(overlay).clear_flags(kAnimationFlags);
        game_call<GameFn::sprite_show>(overlay);
      }
      game_call<GameFn::sprite_show>(sprite.address());
    });
  }

  // The captured picture with the blocks of the level's dither made
  // transparent; a block at the right edge runs on into the next row, and
  // nothing beyond the picture's pixels is written.
  static void dither(const DissolveEntry& entry, std::int32_t level) {
    const std::uint32_t work = entry.work_picture().get();
    // Each dither starts from the captured picture, so holes from an earlier level or pass do not
    // add up. The copy brings the header along, from which width and height are read next.
    game_call<GameFn::memmove>(work, entry.captured_picture().get(), entry.picture_bytes().get());
    const std::int32_t width = rds16(work);
    const std::int32_t height = rds16(work + 2);
    // The smaller of the header's size and the room in the entry limits the writes, in 64 bits so
    // that the product cannot overflow.
    const std::int64_t pixels =
        std::min(std::int64_t{width} * height,
                 std::int64_t{entry.picture_bytes().get()} - kDissolveBitmapHeaderBytes);
    const std::uint32_t first = work + kDissolveBitmapHeaderBytes;
    for (std::int32_t by = 0; by < height; by += kBlockSide) {
      for (std::int32_t bx = 0; bx < width; bx += kBlockSide) {
        // Every block draws its own row of masks from bits 3 and 4 of the random number: 45
        // shifted by 3 is 5, which leaves row 1.
        const std::uint32_t row = (static_cast<std::uint32_t>(game_call<GameFn::rand>()) >> 3) & 3;
        const std::uint32_t mask =
            rd32(kDitherMasks + row * kDitherRowBytes + static_cast<std::uint32_t>(level) * 4);
        for (std::int32_t r = 0; r < kBlockSide; ++r)
          for (std::int32_t c = 0; c < kBlockSide; ++c) {
            if ((mask & (1u << (kBlockSide * r + c))) == 0) continue;
            // In a picture 10 wide, the block at column 8 with c = 3 gives offset 11 in the top
            // row, which is column 1 of the row below.
            const std::int64_t at = std::int64_t{by + r} * width + bx + c;
            if (at < pixels) wr8(first + static_cast<std::uint32_t>(at), kTransparent);
          }
      }
    }
  }

  void dissolve() const {
    const bool breaks_down = direction_ != kBuildUp;
    // Building up goes through levels 0 to 6, breaking down through 6 to 0.
    std::int32_t level = breaks_down ? kDitherLevels - 1 : 0;
    const std::int32_t step = breaks_down ? -1 : 1;
    for (std::int32_t n = 0; n < kDitherLevels; ++n, level += step) {
      const std::uint32_t deadline = game_clock() + kUnitsPerLevel;
      // The body runs at least once, so no level is skipped even when a frame takes longer than 60
      // units. Each pass dithers afresh with new random rows, so the pattern changes within a
      // level too. The signed difference keeps the test right when the clock wraps: deadline 0x10
      // against clock 0xFFFFFFF0 gives -32, and the level goes on.
      do {
        for_each_taking_part([level](const DissolveEntry& entry, const Sprite& sprite) {
          dither(entry, level);
          game_call<GameFn::sprite_show_picture>(sprite.address(), entry.work_picture().get());
        });
        frame();
      } while (static_cast<std::int32_t>(game_clock() - deadline) < 0);
    }
  }

  void finish() const {
    // A sound longer than the levels keeps the scene here, with frames still running, before the
    // sprites get their own pictures back.
    if (sound_ != 0)
      while (game_call<GameFn::sound_is_playing>(sound_) != 0) frame();
    for_each_taking_part([](const DissolveEntry& entry, const Sprite& sprite) {
      // The work picture is taken off the sprite before its block is released below. This also
      // makes a broken-down sprite whole again.
      game_call<GameFn::sprite_show_picture>(sprite.address(), 0u);
      game_call<GameFn::sprite_show>(sprite.address());
      game_call<GameFn::sprite_set_sequence>(sprite.address(), entry.sequence().get());
      sprite.clear_flags(kAnimationFlags);
      delete_screen_sprite(entry.overlay().get());
      game_call<GameFn::mem_release>(entry.captured_picture().get());
      game_call<GameFn::mem_release>(entry.work_picture().get());
    });
    // Released after the loop, which still reads the entries. The effect sprite follows the
    // overlays, since they share its animation.
    if (entries_ != 0) game_call<GameFn::mem_release>(entries_);
    delete_screen_sprite(effect_);
    if (sound_ != 0) game_call<GameFn::sound_release>(sound_);
  }

  std::uint32_t sprites_;
  std::uint32_t count_;
  std::uint8_t direction_;
  std::uint32_t frame_callback_;
  std::int8_t effect_kind_;
  std::uint32_t entries_ = 0;
  std::uint32_t effect_ = 0;
  std::uint32_t sound_ = 0;
};

}  // namespace

// Only the low bytes of direction and kind count: direction 0x100 builds up, and kind 0xFF is -1.
void sprite_scene_screen_run(std::uint32_t sprites, std::int32_t count, std::uint32_t direction,
                             std::uint32_t frame_callback, std::uint32_t effect_kind) {
  DissolveScene(sprites, count, static_cast<std::uint8_t>(direction), frame_callback,
                static_cast<std::int8_t>(effect_kind))
      .run();
}
