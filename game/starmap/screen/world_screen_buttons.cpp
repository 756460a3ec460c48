/*
 * Carries out the clicks and the drawing of the world screen's controls. The handlers read their
 * button number or mouse position from the handler entry or the event, change the shared settings
 * and the current place, and flag the map area for the dialog loop to redraw. An arrow changes the
 * cursor first, and world_cursor_moved then works out the place from it; a click on the map
 * settles the place and, outside the system view, brings the cursor into line afterwards. Wherever
 * the travel estimate is renewed, its break-down follows it.
 */
#include "game/starmap/screen/world_screen_buttons.h"

#include <algorithm>
#include <array>

#include "game/binding/game_function.h"
#include "game/records/ui_control.h"
#include "game/planets/planet_view.h"
#include "game/records/game_clock.h"
#include "game/starmap/database/map_items.h"
#include "game/starmap/database/place_entries.h"
#include "game/starmap/database/world_database.h"
#include "game/starmap/database/world_screen_state.h"
#include "game/starmap/screen/world_screen_globals.h"
#include "game/starmap/texts/map_item_lists.h"
#include "game/starmap/views/planet_globe.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/machine_arithmetic.h"

namespace {

// The map-kind buttons' pictures in the game's data: the selected and the
// unselected picture number of each.
constexpr std::uint32_t kSelectedKindPictures = 0x559D68;
constexpr std::uint32_t kUnselectedKindPictures = 0x559D74;

// The view buttons: the angle each turns (0: `WorldSettings` +100, 1:
// +102) and which way, with its normal and pressed picture; button 4 stops
// or resets.
struct ViewButton {
  std::uint32_t angle;
  std::int16_t step;
  std::uint32_t normal, pressed;
};
// The rows are indexed by the caller value of a button's handler entry, so their order has to
// match the values the buttons were given.
constexpr std::array<ViewButton, 5> kWorldViewButtons{{
    {1, 3, 10, 11},
    {1, -3, 12, 13},
    {0, 3, 16, 17},
    {0, -3, 14, 15},
    {0, 0, 18, 19},
}};
constexpr std::uint32_t kResetButton = 4;
constexpr std::int16_t kResetAngles[2] = {3, 6};
constexpr std::int16_t kDegreesAround = 360;
// A second click within this many clock units starts the spin.
constexpr std::int32_t kQuickClickUnits = 60;
constexpr std::int16_t kPressedTenths = 1;

// The grid map's cells as drawn: 200 x 180 pixels from (100, 90), eight
// cells each way, cell row 0 at the bottom.
constexpr std::int32_t kGridLeft = 100, kGridTop = 90;
constexpr std::int32_t kGridWidth = 200, kGridHeight = 180;
constexpr std::int32_t kGridCellsAcross = 8;
constexpr std::int32_t kCellPositions = 20;

constexpr std::int32_t kArrowResult = kEventConsumed;

void draw_at_control(std::uint32_t control, std::uint32_t picture) {
  const UiControl shown(control);
  game_call<GameFn::draw_picture>(shown.left().get(), shown.top().get(), picture);
  // The picture goes to the control's top left corner, but the control's whole rectangle is marked
  // dirty.
  game_call<GameFn::mark_rect_dirty>(
      std::int32_t{shown.left().get()}, std::int32_t{shown.top().get()},
      std::int32_t{shown.right().get()}, std::int32_t{shown.bottom().get()});
}

std::int16_t turned(std::int16_t angle, std::int16_t step) {
  // One correction is enough as long as the angle starts within 0 to 359 and the step is small:
  // 358 + 3 = 361 becomes 1, and 1 - 3 = -2 becomes 358.
  const auto value = static_cast<std::int16_t>(angle + step);
  if (value >= kDegreesAround) return static_cast<std::int16_t>(value - kDegreesAround);
  if (value < 0) return static_cast<std::int16_t>(value + kDegreesAround);
  return value;
}

// One step of `value` within 0 to limit - 1, wrapping.
std::int32_t stepped(std::int32_t value, std::int32_t step, std::int32_t limit) {
  const std::int32_t next = value + step;
  // The wrapped results are exact for steps of one, which is what the arrows use: with limit 8,
  // stepping up from 7 gives 7 - 7 = 0, and stepping down from 0 gives 0 + 7 = 7.
  if (next >= limit) return value - (limit - 1);
  if (next < 0) return value + (limit - 1);
  return next;
}

std::int32_t step_world_cursor(std::uint32_t axis, std::int32_t step) {
  const std::uint8_t kind = kWorldSettings.map_kind().get();
  // The system view takes the click without a sound or a change.
  if (kind == kWorldSystemView) return kArrowResult;
  play_world_sound(kWorldClickSound.get());
  // The grid map moves by whole cells, 0 to 7, and the cell view by positions inside the cell, 0
  // to 19. A position that wraps stays in its cell and does not carry into the next one.
  const GuestField<std::int32_t> coordinate = kind == kWorldGridMap
                                                  ? kWorldSettings.cursor_cell(axis)
                                                  : kWorldSettings.cursor_position(axis);
  coordinate.set(
      stepped(coordinate.get(), step, kind == kWorldGridMap ? kGridCellsAcross : kCellPositions));
  // The new coordinate has to be stored before this call, since world_cursor_moved takes no
  // argument and reads the cursor back from the settings.
  game_call<GameFn::world_cursor_moved>();
  return kArrowResult;
}

std::int32_t cursor_cell_index() {
  return static_cast<std::int32_t>(game_call<GameFn::grid_cell_index>(
      kWorldSettings.cursor_cell(0).get(), kWorldSettings.cursor_cell(1).get(),
      kWorldSettings.cursor_cell(2).get()));
}

void select_grid_cell(std::int32_t x, std::int32_t y) {
  // Clamping to the last pixel keeps the cell in range: 199 * 8 / 200 gives 7, where 200 would
  // give 8.
  const std::int32_t across = std::clamp(x - kGridLeft, 0, kGridWidth - 1);
  const std::int32_t down = std::clamp(y - kGridTop, 0, kGridHeight - 1);
  kWorldSettings.cursor_cell(0).set(across * kGridCellsAcross / kGridWidth);
  // Screen y grows downwards and cell rows grow upwards, so the quotient is taken from 7: y = 90
  // gives row 7, and y = 269 gives 179 * 8 / 180 = 7, hence row 0. Multiplying first matters
  // because a cell is 22.5 pixels high.
  kWorldSettings.cursor_cell(1).set(kGridCellsAcross - 1 - down * kGridCellsAcross / kGridHeight);
  game_call<GameFn::place_ref_clear>(kCurrentPlace.address());
  // The index comes from the two cells just stored and the third axis, which a click leaves alone,
  // so the selection stays in the layer the cursor was in.
  kCurrentPlace.top_index().set(static_cast<std::int16_t>(cursor_cell_index()));
  const std::int32_t item = game_call<GameFn::map_item_at_point>(x, y);
  // An item under the mouse replaces the bare cell as the current place.
  if (item != kNoMapItem)
    game_call<GameFn::place_ref_copy>(kCurrentPlace.address(), map_item(item).address());
  game_call<GameFn::world_cursor_from_place>();
}

}  // namespace

void ask_world_redraw(std::uint32_t control) {
  if (control != 0) UiControl(control).add_flags(kControlRedraw);
}

void refresh_world_place() {
  game_call<GameFn::world_travel_estimate>();
  game_call<GameFn::travel_time_breakdown>();
  game_call<GameFn::world_draw_place_panel>();
  ask_world_redraw(kMapArea.get());
}

std::int32_t world_map_kind_click(std::uint32_t control, std::uint32_t entry, std::uint32_t) {
  const auto kind = static_cast<std::uint8_t>(UiHandler(entry).caller_value().get());
  // The kind is stored before the list is rebuilt, because the rebuild is not told the kind as an
  // argument.
  kWorldSettings.map_kind().set(kind);
  map_list_build_current();
  if (kind == kWorldSystemView) {
    // This also happens when the system view was already selected, so clicking its button again
    // asks for a fresh view.
    const PlanetView view(kWorldPlanetView);
    view.shown().set(1);
    view.regenerate().set(1);
    forget_shown_globe();
  }
  game_call<GameFn::world_draw_place_panel>();
  ask_world_redraw(kMapArea.get());
  ask_world_redraw(control);
  return kEventConsumed;
}

std::int32_t world_draw_map_kind_buttons(std::uint32_t, std::uint32_t, std::uint32_t) {
  const std::uint8_t selected = kWorldSettings.map_kind().get();
  for (std::uint32_t kind = 0; kind < kMapKindButtonCount; ++kind) {
    const std::uint32_t button = map_kind_button(kind).get();
    // A button without a control is skipped, since drawing reads the position from the control's
    // record.
    if (button == 0) continue;
    const std::uint32_t pictures =
        kind == selected ? kSelectedKindPictures : kUnselectedKindPictures;
    // The tables hold 4-byte picture numbers, one per kind, which world_picture turns into picture
    // pointers.
    draw_at_control(button, world_picture(rd32(pictures + 4 * kind)));
  }
  return kEventPassesOn;
}

std::int32_t world_draw_view_button(std::uint32_t control, std::uint32_t entry, std::uint32_t) {
  const std::uint32_t u = UiHandler(entry).caller_value().get();
  if (u < kWorldViewButtons.size())
    draw_at_control(control, world_picture(kWorldViewButtons[u].normal));
  return kEventPassesOn;
}

std::int32_t world_view_button_click(std::uint32_t control, std::uint32_t entry, std::uint32_t) {
  const std::uint32_t u = UiHandler(entry).caller_value().get();
  if (u >= kWorldViewButtons.size()) return kEventPassesOn;
  const auto now = static_cast<std::int32_t>(game_clock());
  // The sum may wrap at the end of the clock's range without undefined behaviour. If the last
  // click was stored at 1000, a click at 1059 is quick and one at 1060 is not. The time is shared
  // by the five buttons, so a click on a different button counts as well.
  const bool quick = wrapping_add(kLastViewClick.get(), kQuickClickUnits) > now;
  play_world_sound(kWorldConfirmSound.get());
  const ViewButton& button = kWorldViewButtons[u];
  if (u == kResetButton) {
    // The button works in two stages: while the view spins a click only stops it, and the angles
    // are reset by a click made when there is no spin.
    if (kWorldSettings.spin().get() != 0) {
      kWorldSettings.spin().set(0);
      view_spin_direction(0).set(0);
      view_spin_direction(1).set(0);
    } else {
      kWorldSettings.view_angle(0).set(kResetAngles[0]);
      kWorldSettings.view_angle(1).set(kResetAngles[1]);
    }
  } else if (quick) {
    // A quick click leaves the angle alone and makes the button's step the spin direction of its
    // axis. The other axis keeps its stored direction.
    kWorldSettings.spin().set(1);
    view_spin_direction(button.angle).set(button.step);
  } else {
    kWorldSettings.spin().set(0);
    const GuestField<std::int16_t> angle = kWorldSettings.view_angle(button.angle);
    angle.set(turned(angle.get(), button.step));
    view_spin_direction(button.angle).set(0);
  }
  // The start time and the base angles are recorded together after the changes above; taken
  // earlier, the base would miss a turn or a reset made by this click.
  kViewSpinStart.set(now);
  view_base_angle(0).set(kWorldSettings.view_angle(0).get());
  view_base_angle(1).set(kWorldSettings.view_angle(1).get());
  draw_at_control(control, world_picture(button.pressed));
  // The flush comes before the wait so that the pressed picture can be seen during it; the redraw
  // asked for below then replaces that picture.
  game_call_named_entry<GameFn::N_hr_flush>();
  game_call<GameFn::wait_tenths>(kPressedTenths);
  if (kWorldSettings.map_kind().get() != kWorldSystemView) ask_world_redraw(kMapArea.get());
  ask_world_redraw(control);
  // The clock is read again because the handler has waited in between, so the next click's 60
  // units count from the end of this one.
  kLastViewClick.set(static_cast<std::int32_t>(game_clock()));
  return kEventPassesOn;
}

std::int32_t world_cursor_x_up(std::uint32_t, std::uint32_t, std::uint32_t) {
  return step_world_cursor(0, 1);
}
std::int32_t world_cursor_x_down(std::uint32_t, std::uint32_t, std::uint32_t) {
  return step_world_cursor(0, -1);
}
std::int32_t world_cursor_y_up(std::uint32_t, std::uint32_t, std::uint32_t) {
  return step_world_cursor(1, 1);
}
std::int32_t world_cursor_y_down(std::uint32_t, std::uint32_t, std::uint32_t) {
  return step_world_cursor(1, -1);
}
std::int32_t world_cursor_z_up(std::uint32_t, std::uint32_t, std::uint32_t) {
  return step_world_cursor(2, 1);
}
std::int32_t world_cursor_z_down(std::uint32_t, std::uint32_t, std::uint32_t) {
  return step_world_cursor(2, -1);
}

void world_cursor_moved() {
  const std::int32_t cell = cursor_cell_index();
  kWorldSettings.selected_top_entry().set(cell);
  // On the grid map the whole cell becomes the place, while otherwise the place is looked up from
  // the exact point inside the cell.
  if (kWorldSettings.map_kind().get() == kWorldGridMap) {
    game_call<GameFn::place_ref_clear>(kCurrentPlace.address());
    kCurrentPlace.top_index().set(static_cast<std::int16_t>(cell));
    game_call<GameFn::world_cursor_from_place>();
  } else {
    game_call<GameFn::place_ref_clear_keep_top>(kCurrentPlace.address());
    std::array<std::int32_t, 3> point{};
    for (std::uint32_t axis = 0; axis < point.size(); ++axis)
      point[axis] = kWorldSettings.cursor_cell(axis).get() * kCellPositions +
                    kWorldSettings.cursor_position(axis).get();
    game_call<GameFn::place_ref_locate_position>(point[0], point[1], point[2],
                                                 kCurrentPlace.address());
  }
  game_call<GameFn::world_store_cursor_place_terms>();
  game_call<GameFn::world_draw_place_panel>();
  ask_world_redraw(kMapArea.get());
  game_call<GameFn::world_travel_estimate>();
  game_call<GameFn::travel_time_breakdown>();
}

std::int32_t world_draw_map_area(std::uint32_t, std::uint32_t, std::uint32_t) {
  // One redraw of the map area repaints the cursor and position panels along with the map.
  game_call<GameFn::world_draw_map_screen>();
  game_call<GameFn::world_draw_cursor_panel>();
  game_call<GameFn::world_draw_position_panel>();
  return kEventPassesOn;
}

std::int32_t world_map_area_click(std::uint32_t, std::uint32_t, std::uint32_t event) {
  if (kMapItems.get() == 0) return kEventPassesOn;
  const std::int32_t x = UiEvent(event).mouse_x().get(), y = UiEvent(event).mouse_y().get();
  const std::uint8_t kind = kWorldSettings.map_kind().get();
  // The grid map accepts a click without an item under it, as every point belongs to some cell;
  // the other kinds need an item.
  if (kind == kWorldGridMap) {
    select_grid_cell(x, y);
    game_call<GameFn::world_store_cursor_place_terms>();
    refresh_world_place();
    return kEventPassesOn;
  }
  const std::int32_t item = game_call<GameFn::map_item_at_point>(x, y);
  if (item == kNoMapItem) return kEventPassesOn;
  const PlaceRef place = map_item(item).place();
  if (kind != kWorldSystemView) {
    game_call<GameFn::place_ref_copy>(kCurrentPlace.address(), place.address());
    game_call<GameFn::world_cursor_from_place>();
    game_call<GameFn::world_store_cursor_place_terms>();
  } else if (place.sub_index(kObjectIndex).get() == kUnsetPlaceWord) {
    game_call<GameFn::place_ref_copy>(kCurrentPlace.address(), place.address());
    game_call<GameFn::world_store_cursor_place_terms>();
  }
  refresh_world_place();
  return kEventPassesOn;
}

// The handlers above answer with negative codes, so a result of 0 or more is free to name the next
// mode.
std::int32_t world_leave_to_mode0(std::uint32_t, std::uint32_t, std::uint32_t) { return 0; }
std::int32_t world_leave_to_mode5(std::uint32_t, std::uint32_t, std::uint32_t) { return 5; }
std::int32_t world_leave_to_mode9(std::uint32_t, std::uint32_t, std::uint32_t) { return 9; }
