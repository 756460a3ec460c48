/*
 * Makes, checks and frees the record of the mode-7 screen and switches its panels between locked
 * and unlocked. Start-up hands back the address and does not itself write kMode7ScreenPointer,
 * through which the other functions find the record. The tag marks a live record: start-up writes
 * it, shutdown checks and clears it.
 */
#include "game/space/screen7/mode7_screen_record.h"

#include "game/binding/game_function.h"
#include "game/shell/assertion_end.h"
#include "game/space/scene/panel_records.h"
#include "game/space/scene/space_scene_records.h"

namespace {

constexpr std::uint32_t kMode7RecordKind = 0x4FB063;
constexpr std::uint32_t kMode7RecordSource = 0x4FB050;
constexpr std::uint32_t kMode7RecordLine = 365;
constexpr AssertionFailure kNoMode7Record{0x4FB09C, 0x4FB06A, 0x4FB0B3, 0x4FB0A0, 366, 0x4FB0D7};
constexpr AssertionFailure kMode7RecordBadTag{0x4FB128, 0x4FB0F6, 0x4FB13F, 0x4FB12C, 408,
                                              0x4FB163};
constexpr std::uint32_t kMode7RecordFreeSource = 0x4FB182;
constexpr std::uint32_t kMode7RecordFreeLine = 415;

// Below this option value the player's ship starts under computer control.
constexpr std::int32_t kFirstOptionWithoutControl = 1;

// Element 0 is the panel's usual first button, element 28 stands in for the
// panel while it is locked.
constexpr std::uint32_t kUnlockedPanelElement = 0;
constexpr std::uint32_t kLockedPanelElement = 28;

// Keeps exactly one of the two elements active on each panel: locking writes 0 and 1, unlocking 1
// and 0. The panels must have been built, because their element records are written here.
void switch_mode7_panels(bool locked) {
  const Mode7Screen screen(kMode7ScreenPointer.get());
  for (std::uint32_t view = 0; view < Mode7Screen::kPanels; ++view) {
    const SpacePanel panel = screen.panel(view);
    panel_element(panel, kUnlockedPanelElement).active().set(locked ? 0 : 1);
    panel_element(panel, kLockedPanelElement).active().set(locked ? 1 : 0);
  }
  SpaceFrameState::redraw_request.set(1);
}

}  // namespace

std::uint32_t space_mode7_startup() {
  const std::uint32_t address = game_call<GameFn::mem_alloc>(
      Mode7Screen::kBytes, kMode7RecordKind, kMode7RecordSource, kMode7RecordLine);
  if (address == 0) fail_assertion(GameFn::space_mode7_startup, 0, kNoMode7Record);
  const Mode7Screen screen(address);
  // While this is 1, shutdown skips the scene tear-down, so a game that never opened the screen
  // can end without one.
  screen.not_set_up().set(1);
  screen.tag().set(kMode7ScreenTag);
  // Zero means that there is no table; the function that frees the panel bitmaps tests for it.
  screen.bitmap_items().set(0);
  // The list holds pointers to accessors of the record, each called on it in turn. A further table
  // pointer is cleared by adding its accessor here.
  for (const auto table :
       {&Mode7Screen::picture_items, &Mode7Screen::view_button_items,
        &Mode7Screen::unused_table, &Mode7Screen::text_items, &Mode7Screen::gauge_items,
        &Mode7Screen::button_items, &Mode7Screen::toggle_item, &Mode7Screen::anim_items,
        &Mode7Screen::info_items})
    (screen.*table)().set(0);
  // Option 0 gives 1, options 1 and 2 give 0.
  screen.computer_control().set(
      kComputerControlOption.get() < kFirstOptionWithoutControl ? 1 : 0);
  return address;
}

std::uint32_t space_mode7_shutdown() {
  const std::uint32_t address = kMode7ScreenPointer.get();
  if (address == 0) return 0;
  const Mode7Screen screen(address);
  if (screen.tag().get() != kMode7ScreenTag)
    fail_assertion(GameFn::space_mode7_shutdown, 0, kMode7RecordBadTag);
  // Has to come before the tag is cleared and the memory is freed, while the record is still
  // whole.
  if (screen.not_set_up().get() == 0) game_call<GameFn::space_teardown>();
  screen.tag().set(0);
  game_call<GameFn::mem_free>(address, kMode7RecordFreeSource, kMode7RecordFreeLine);
  // With the pointer at 0 a second shutdown returns 0 at once instead of freeing the block again.
  kMode7ScreenPointer.set(0);
  return 1;
}

void mode7_lock_panels() { switch_mode7_panels(true); }

void mode7_unlock_panels() { switch_mode7_panels(false); }
