/*
 * Loads the panel bitmaps for the mode-7 screen, frees them again and prepares the display for a
 * space scene. Loading keeps the bundle in kPanelBitmapBundle and a table with one pointer per
 * bundle item in the screen record. Freeing gives back the table first and then the bundle, and
 * zeroes both pointers, so a second call finds nothing to free. The screen record must exist
 * before any of this runs.
 */
#include "game/space/screen7/screen_bitmaps.h"

#include <cstdint>

#include "game/binding/game_function.h"
#include "game/records/game_clock.h"
#include "game/shell/assertion_end.h"
#include "game/shell/memory.h"
#include "game/space/scene/space_scene_records.h"
#include "runtime/machine/guest_memory.h"

namespace {

constexpr std::uint32_t kPanelBundleName = 0x4FB877;
constexpr std::uint32_t kPanelBitmapRecordBytes = 16;
constexpr std::uint32_t kBitmapPointerBytes = 4;
// The panel module's end when memory for the bitmaps cannot be had.
constexpr AssertionFailure kNoBitmapMemory{0x4FB8AD, 0x4FB89E, 0x4FB8C6, 0x4FB8B1, 1353,
                                           0x4FB8EA};

void release_panel_bundle() {
  const std::uint32_t bundle = kPanelBitmapBundle.get();
  if (bundle == 0) return;
  // The result of free_bundle is what mem_release takes, so the inner call has to run first.
  game_call<GameFn::mem_release>(game_call<GameFn::free_bundle>(bundle));
  kPanelBitmapBundle.set(0);
}

constexpr std::uint32_t kSpacePaletteName = 0x4FB90E;
constexpr std::uint8_t kSpacePaletteApplyFlags = 1;
constexpr std::int32_t kPreparedFrameRight = 639;
constexpr std::int32_t kPreparedFrameBottom = 479;
constexpr std::uint32_t kClipValues = 4;
constexpr std::uint32_t kClockSeedMask = 0xFF;

void clip_to_whole_frame() {
  // The clip call takes a guest address, so the four values are laid out in guest memory at
  // offsets 0, 4, 8 and 12. The frame must outlive the call.
  const GuestFrame values(kClipValues * 4);
  const std::int32_t rectangle[kClipValues] = {0, 0, kPreparedFrameRight, kPreparedFrameBottom};
  for (std::uint32_t i = 0; i < kClipValues; ++i)
    wr32(values.address() + 4 * i, static_cast<std::uint32_t>(rectangle[i]));
  game_call<GameFn::set_clip_rect>(values.address());
}

// Shared by both allocations below. As it does not return, the code after each test can rely on a
// nonzero address.
[[noreturn]] void fail_without_bitmap_memory() {
  fail_assertion(GameFn::mode7_load_panel_bitmaps, 0, kNoBitmapMemory);
}

}  // namespace

void mode7_load_panel_bitmaps() {
  // A bundle still held from an earlier load is released here, because its pointer is overwritten
  // below.
  release_panel_bundle();
  const std::uint32_t record = game_call<GameFn::mem_alloc>(
      kPanelBitmapRecordBytes, kNoAllocationKind, kNoSourceFile, kNoSourceLine);
  // Without its record there is no bundle to count the items of.
  if (record == 0) fail_without_bitmap_memory();
  game_call<GameFn::load_bundle>(record, kPanelBundleName);
  kPanelBitmapBundle.set(record);

  // Only the low 16 bits of the count are kept, read as a signed number. A count of 20 asks for a
  // table of 80 bytes.
  const auto count =
      static_cast<std::int16_t>(game_call<GameFn::indexed_resource_count>(record));
  const Mode7Screen screen(kMode7ScreenPointer.get());
  const std::uint32_t items = game_call<GameFn::mem_alloc>(
      static_cast<std::uint32_t>(static_cast<std::int32_t>(count)) * kBitmapPointerBytes,
      kNoAllocationKind, kNoSourceFile, kNoSourceLine);
  screen.bitmap_items().set(items);
  if (items == 0) fail_without_bitmap_memory();
  for (std::int32_t i = 0; i < count; ++i)
    wr32(items + kBitmapPointerBytes * static_cast<std::uint32_t>(i),
         game_call<GameFn::get_bundle_item>(record, i));
}

void mode7_free_panel_bitmaps() {
  const Mode7Screen screen(kMode7ScreenPointer.get());
  // The zero test covers a record that has had no bitmaps loaded since start-up.
  if (const std::uint32_t items = screen.bitmap_items().get(); items != 0)
    game_call<GameFn::mem_free>(items, kNoSourceFile, kNoSourceLine);
  screen.bitmap_items().set(0);
  release_panel_bundle();
}

void space_screen_prepare() {
  clip_to_whole_frame();
  game_call<GameFn::debug_noop>();
  game_call<GameFn::apply_palette_resource>(kSpacePaletteName, kSpacePaletteApplyFlags);
  Mode7Screen(kMode7ScreenPointer.get()).scanner_shown().set(1);
  kSpaceViewLayout.set(kScannerViewValues);
  game_call<GameFn::render_view_reset>();
  // Counting both ends, 0 to 639 and 0 to 479 cover 640 by 480 pixels, the same area as the clip
  // rectangle.
  game_call<GameFn::mark_rect_dirty>(0, 0, kPreparedFrameRight, kPreparedFrameBottom);
  game_call_named_entry<GameFn::N_hr_flush>();
  game_call<GameFn::debug_screen_clear>();
  // The seed is the low 8 bits of the clock, which allows 256 different seeds: a clock of 0x1234
  // gives 0x34.
  game_call<GameFn::srand>(game_clock() & kClockSeedMask);
}
