/*
 * Manages the mode-9 screen from the allocation of its record to its release, and runs single
 * visits to it. Startup makes the record and shutdown frees it; in between, run_space_mode9 sets
 * the screen up, runs the frame loop and normally tears it down, returning the next mode. The
 * other functions find the record through kMode9ScreenPointer, which startup leaves to its caller
 * to fill from the returned address. Bits in kSpaceScreenFlags record what is set up and which
 * screen led to which.
 */
#include "game/space/screen9/mode9_screen.h"

#include "game/binding/game_function.h"
#include "game/shell/assertion_end.h"
#include "game/space/scene/space_scene_records.h"
#include "game/space/screen9/mode9_panels.h"

namespace {

// Texts of the game's data: the allocation's kind and source file, the
// debug formats and the release's source file.
constexpr std::uint32_t kMode9RecordKind = 0x4F7755;
constexpr std::uint32_t kRecordSource = 0x4F7740;
constexpr std::uint32_t kMode9RecordLine = 323;
constexpr std::uint32_t kMode9RecordFreeSource = 0x4F78E6;
constexpr std::uint32_t kMode9RecordFreeLine = 419;
constexpr std::uint32_t kRecordFreedFormat = 0x4F78FB;
constexpr std::uint32_t kReleasedFormat = 0x4F77F1;

constexpr AssertionFailure kNoMemoryForRecord{0x4F7788, 0x4F775C, 0x4F77A1,
                                              0x4F778C, 326,      0x4F77C5};
constexpr AssertionFailure kNoRecordAtSetUp{0x4F7830, 0x4F7807, 0x4F7849,
                                            0x4F7834, 374,      0x4F786D};
constexpr AssertionFailure kMode9PanelsNotBuilt{0x4F789A, 0x4F7896, 0x4F78B3,
                                           0x4F789E, 377,      0x4F78D7};

constexpr std::uint32_t kMode9Palette = 0x4F78DB;
constexpr std::uint32_t kMode9PaletteFlags = 33;
constexpr std::int32_t kMode9FrameRight = 639;
constexpr std::int32_t kMode9FrameBottom = 479;

// The computer-control option: on both screens, on this screen only, off.
constexpr std::int32_t kControlEverywhere = 0;
constexpr std::int32_t kControlHereOnly = 1;
constexpr std::int32_t kControlNowhere = 2;

// Applies a changed option to the screen's computer control; values outside
// the three are remembered but change nothing.
void track_control_option(const Mode9Screen& record) {
  // An unchanged option returns at once, so a computer control setting altered elsewhere stands
  // until the option itself changes.
  const std::int32_t option = kComputerControlOption.get();
  if (option == kMode9LastOption.get()) return;
  if (option == kControlEverywhere || option == kControlHereOnly)
    record.computer_control().set(1);
  else if (option == kControlNowhere)
    record.computer_control().set(0);
  kMode9LastOption.set(option);
}

}  // namespace

std::uint32_t space_mode9_startup() {
  const Mode9Screen record(game_call<GameFn::mem_alloc>(Mode9Screen::kBytes, kMode9RecordKind,
                                                        kRecordSource, kMode9RecordLine));
  if (record.address() == 0) fail_assertion(GameFn::space_mode9_startup, 0, kNoMemoryForRecord);
  record.bitmap_table().set(0);
  record.not_set_up().set(1);
  // Only option 2 starts with control off; a value outside the three starts with it on, whereas
  // track_control_option leaves the setting as it is for such values.
  record.computer_control().set(kComputerControlOption.get() != kControlNowhere ? 1 : 0);
  clear_mode9_click_sounds(record);
  return record.address();
}

// Frees the record alone; the panels belong to space_mode9_teardown, which needs the record and so
// has to run earlier. Returns 0 when there is no record.
std::uint32_t space_mode9_shutdown() {
  const std::uint32_t record = kMode9ScreenPointer.get();
  if (record == 0) return 0;
  game_call<GameFn::mem_free>(record, kMode9RecordFreeSource, kMode9RecordFreeLine);
  // Clearing the pointer makes a second shutdown return 0 instead of freeing the same block again.
  kMode9ScreenPointer.set(0);
  game_call<GameFn::debug_printf>(kRecordFreedFormat);
  return 1;
}

std::uint32_t space_mode9_setup() {
  kPanelLockHold.set(0);
  const Mode9Screen record(kMode9ScreenPointer.get());
  if (record.address() == 0) fail_assertion(GameFn::space_mode9_setup, 0, kNoRecordAtSetUp);
  // Only the low byte of the result counts, so a return of 0x100 would be taken as failure.
  if (static_cast<std::uint8_t>(game_call<GameFn::mode9_build_panels>()) == 0)
    fail_assertion(GameFn::space_mode9_setup, 0, kMode9PanelsNotBuilt);
  game_call<GameFn::mouse_input_init>(record.mouse().address());
  game_call<GameFn::apply_palette_resource>(kMode9Palette, kMode9PaletteFlags);
  game_call<GameFn::mark_rect_dirty>(0, 0, kMode9FrameRight, kMode9FrameBottom);
  game_call_named_entry<GameFn::N_hr_flush>();
  game_call<GameFn::ship_setup_systems>(kPlayerShipSystemsPointer.get());
  // Uses the mouse state initialised above. Waiting here keeps a button still held on entry from
  // carrying over into the frame loop.
  game_call<GameFn::mouse_wait_released>(record.mouse().address());
  // The flag and the record's field change only after every step above has finished, so neither
  // reports a half-built screen as set up.
  kSpaceScreenFlags.set(kSpaceScreenFlags.get() | kMode9SetUp);
  record.not_set_up().set(0);
  return 1;
}

std::uint32_t space_mode9_teardown() {
  game_call<GameFn::mode9_free_panels>();
  game_call<GameFn::ship_clear_systems>(kPlayerShipSystemsPointer.get());
  // Clears two bits and keeps the rest, kMode9FromMode7 included. The cast is needed because ~
  // widens its operand to int.
  kSpaceScreenFlags.set(kSpaceScreenFlags.get() &
                        static_cast<std::uint8_t>(~(kMode9SetUp | kMode7FromMode9)));
  // The record stays allocated for the next visit and is only marked as not set up.
  Mode9Screen(kMode9ScreenPointer.get()).not_set_up().set(1);
  game_call<GameFn::debug_printf>(kReleasedFormat);
  return 1;
}

std::uint32_t run_space_mode9() {
  game_call<GameFn::space_mode9_setup>();
  const Mode9Screen record(kMode9ScreenPointer.get());
  // Runs before the toggle is refreshed and the profile selected, so both follow an option changed
  // since the last visit.
  track_control_option(record);
  game_call<GameFn::mode9_refresh_control_toggle>(record.toggle_item().get());
  if (record.computer_control().get() != 0)
    game_call<GameFn::ship_select_system_profile>(kCurrentSystemProfile.get());
  game_call<GameFn::sound_service_queues>();
  if (kSpacePanelsLocked.get() != 0)
    game_call<GameFn::space_lock_panels>();
  else
    game_call<GameFn::space_unlock_panels>();
  game_call<GameFn::space_mode9_frame_loop>();
  // Reset once the loop has ended, so that the request to leave is not still set when a frame loop
  // next starts.
  SpaceFrameState::leave.set(0);

  const std::uint8_t flags = kSpaceScreenFlags.get();
  // True only when the scene bit is set and the mode-7 bit is clear: a scene that is set up is
  // kept when this screen was entered from mode 7.
  if ((flags & (kSpaceSceneSetUp | kMode9FromMode7)) == kSpaceSceneSetUp)
    game_call<GameFn::space_teardown>();
  // Entered from the mode-7 screen and sent back to it: the screen stays set
  // up for the mode-7 screen that goes on.
  if (kSpaceNextMode.get() == kMode7SpaceScreen &&
      (kSpaceScreenFlags.get() & kMode9FromMode7) != 0)
    return static_cast<std::uint32_t>(kMode7SpaceScreen);
  // Reached on every exit except the return to mode 7 above, which also leaves kCurrentSpaceScreen
  // unchanged.
  game_call<GameFn::space_mode9_teardown>();
  game_call<GameFn::palette_cycle_noop>();
  kCurrentSpaceScreen.set(kSpaceNextMode.get());
  return static_cast<std::uint32_t>(kSpaceNextMode.get());
}
