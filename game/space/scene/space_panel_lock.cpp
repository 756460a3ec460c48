#include "game/space/scene/space_panel_lock.h"

#include <cstdint>

#include "game/binding/game_function.h"
#include "game/space/scene/space_scene_records.h"

namespace {

// A scene of two ships whose second is of this kind keeps its panels open.
constexpr std::uint32_t kOpenPanelsShipCount = 2;
constexpr std::uint8_t kOpenPanelsShipKind = 8;

// Palette resource names of the game's data, and how they are applied.
constexpr std::uint32_t kMode9PaletteName = 0x4F8F0A;
constexpr std::uint32_t kMode7PaletteName = 0x4F8F15;
constexpr std::uint8_t kSpacePaletteFlags = 0x21;
constexpr std::uint32_t kFullSpaceVolume = 0x7FFF;
constexpr std::int32_t kFrameRight = 639;
constexpr std::int32_t kFrameBottom = 479;

bool scene_keeps_panels_open() {
  const std::uint32_t list = kShipListPointer.get();
  if (list == 0) return false;
  const ShipList ships(list);
  if (ships.count().get() != kOpenPanelsShipCount) return false;
  const std::uint32_t second = ships.ship(1).get();
  return second != 0 && ShipRecord(second).kind().get() == kOpenPanelsShipKind;
}

// Each screen's own routine marks its panels and asks for a redraw; the
// screens' flags are read afresh for the second, which the first may change.
template <GameFn Mode7Routine, GameFn Mode9Routine>
void set_panels_locked(std::int32_t locked) {
  const bool was_locked = kSpacePanelsLocked.get() != 0;
  if ((kSpaceScreenFlags.get() & kSpaceSceneSetUp) != 0) game_call<Mode7Routine>();
  if ((kSpaceScreenFlags.get() & kMode9SetUp) != 0) game_call<Mode9Routine>();
  if (was_locked) SpaceFrameState::redraw_request.set(1);
  kSpacePanelsLocked.set(locked);
}

}  // namespace

void space_lock_panels() {
  if (kPanelLockHold.get() != 0 || scene_keeps_panels_open()) return;
  set_panels_locked<GameFn::mode7_lock_panels, GameFn::mode9_lock_panels>(1);
}

void space_unlock_panels() {
  if (kPanelLockHold.get() != 0) return;
  set_panels_locked<GameFn::mode7_unlock_panels, GameFn::mode9_unlock_panels>(0);
}

void space_screen_fade_reset() {
  game_call<GameFn::sound_set_master_volume>(kFullSpaceVolume);
  game_call<GameFn::clear_screen>(0u);
  const std::int32_t screen = kCurrentSpaceScreen.get();
  if (screen == kMode9SpaceScreen) {
    game_call<GameFn::apply_palette_resource>(kMode9PaletteName, kSpacePaletteFlags);
  } else if (screen == kMode7SpaceScreen) {
    game_call<GameFn::apply_palette_resource>(kMode7PaletteName, kSpacePaletteFlags);
    const SpaceViewLayout view = kSpaceViewLayout;
    const std::int32_t left = view.left().get();
    const std::int32_t top = view.top().get();
    const std::int32_t right = view.right().get() - 1;
    const std::int32_t bottom = view.bottom().get() - 1;
    game_call<GameFn::fill_screen_rect>(left, top, right, bottom, 0u);
    game_call<GameFn::mark_rect_dirty>(left, top, right, bottom);
  }
  game_call<GameFn::mark_rect_dirty>(0, 0, kFrameRight, kFrameBottom);
  SpaceFrameState::redraw_request.set(1);
}
