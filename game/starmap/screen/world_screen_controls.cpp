/*
 * Builds the world screen's controls from one compile-time table, loads and frees the screen's
 * pictures, and carries out the place panel, leave lock, highest speed and place announcement.
 * world_build_screen_controls walks the table, create_screen_control turns a row into a guest
 * control, and rows with a kept_in address leave the control's address in a global for later use.
 * The lock, for example, reaches the leave buttons only through those globals. The runner loads
 * the pictures before it builds the controls, because push buttons are handed their pictures when
 * they are created.
 */
#include "game/starmap/screen/world_screen_controls.h"

#include <algorithm>
#include <array>
#include <optional>

#include "game/binding/game_function.h"
#include "game/shell/control_entries.h"
#include "game/records/ui_control.h"
#include "game/planets/world_locations.h"
#include "game/screens/screen_sprites.h"
#include "game/shell/memory.h"
#include "game/shell/out_of_memory.h"
#include "game/starmap/database/travel_estimates.h"
#include "game/starmap/database/world_database.h"
#include "game/starmap/database/world_screen_state.h"
#include "game/starmap/screen/world_screen_globals.h"
#include "game/records/travel_state.h"
#include "runtime/machine/guest_memory.h"

namespace {

struct ScreenRect {
  std::int32_t x0, y0, x1, y1;
};

struct ControlEntry {
  std::uint8_t kind;
  std::uint32_t value;
  GameFn routine;
};

// A push button's normal picture (the pressed one follows it; it has no
// disabled picture) and click routine.
struct PushButton {
  std::uint32_t normal_picture;
  GameFn click;
};

// A plain control with its handler entries, or a push button. The view
// buttons take their rectangles from a table of the game's data.
constexpr std::int32_t kFixedRect = -1;
struct ScreenControl {
  ScreenRect rect;
  // 0 is a real view button, so the mark for a rectangle given in the row itself has to be
  // negative.
  std::int32_t view_button = kFixedRect;
  // Added in array order, with empty slots skipped. A row that has a button never gets this far,
  // as create_screen_control returns before it reads them.
  std::array<std::optional<ControlEntry>, 2> entries{};
  std::optional<PushButton> button{};
  std::uint32_t kept_in = 0;  // 0: not kept
};

constexpr ScreenControl view_button(std::int32_t u) {
  const auto value = static_cast<std::uint32_t>(u);
  // The rectangle stays zero here because it lies in guest memory, which a constexpr table cannot
  // read; create_screen_control looks it up by view_button at run time.
  return {.rect = {},
          .view_button = u,
          .entries = {ControlEntry{kDrawHandler, value, GameFn::world_draw_view_button},
                      ControlEntry{kMouseEventHandler, value, GameFn::world_view_button_click}}};
}
constexpr ScreenControl push_button(ScreenRect rect, std::uint32_t normal, GameFn click,
                                    std::uint32_t kept_in = 0) {
  return {.rect = rect, .button = PushButton{normal, click}, .kept_in = kept_in};
}
constexpr ScreenControl map_kind_control(std::int32_t kind) {
  const auto value = static_cast<std::uint32_t>(kind);
  // Rows follow each other without a gap: kind 0 covers y 376 to 407, kind 1 408 to 439 and kind 2
  // 440 to 471.
  const std::int32_t top = 376 + 32 * kind;
  return {.rect = {124, top, 171, top + 31},
          .entries = {ControlEntry{kMouseEventHandler, value, GameFn::world_map_kind_click},
                      ControlEntry{kDrawHandler, value, GameFn::world_draw_map_kind_buttons}},
          .kept_in = map_kind_button(value).address()};
}
constexpr ScreenControl panel_button(ScreenRect rect, GameFn routine) {
  return {.rect = rect, .entries = {ControlEntry{kMouseEventHandler, 0, routine}}};
}
constexpr ScreenControl map_area() {
  return {.rect = {10, 19, 383, 366},
          .entries = {ControlEntry{kMouseEventHandler, 1, GameFn::world_map_area_click},
                      ControlEntry{kDrawHandler, 1, GameFn::world_draw_map_area}},
          .kept_in = kMapArea.address()};
}

constexpr std::array kScreenControls = {
    map_kind_control(0),
    map_kind_control(1),
    map_kind_control(2),
    view_button(0),
    view_button(1),
    view_button(2),
    view_button(3),
    view_button(4),
    push_button({191, 372, 219, 401}, 6, GameFn::world_cursor_x_up),
    push_button({191, 445, 219, 474}, 8, GameFn::world_cursor_x_down),
    push_button({223, 372, 251, 401}, 6, GameFn::world_cursor_y_up),
    push_button({223, 445, 251, 474}, 8, GameFn::world_cursor_y_down),
    push_button({255, 372, 283, 401}, 6, GameFn::world_cursor_z_up),
    push_button({255, 445, 283, 474}, 8, GameFn::world_cursor_z_down),
    push_button({490, 369, 608, 401}, 20, GameFn::world_leave_to_mode0, leave_button(0).address()),
    push_button({490, 401, 608, 432}, 22, GameFn::world_leave_to_mode5, leave_button(1).address()),
    push_button({490, 432, 608, 468}, 24, GameFn::world_leave_to_mode9, leave_button(2).address()),
    panel_button({389, 49, 460, 73}, GameFn::world_show_place_panel),
    panel_button({479, 49, 551, 73}, GameFn::journey_panel_open),
    panel_button({567, 49, 639, 73}, GameFn::world_open_filter_panel),
    map_area(),
};

// The view buttons' rectangles in the game's data: x, y, width and height.
constexpr std::uint32_t kViewButtonTable = 0x55A0A8;
// Four 32-bit words, so view button 2 starts at 0x55A0A8 + 32 = 0x55A0C8.
constexpr std::uint32_t kViewButtonEntryBytes = 16;

ScreenRect view_button_rect(std::int32_t u) {
  const std::uint32_t entry =
      kViewButtonTable + kViewButtonEntryBytes * static_cast<std::uint32_t>(u);
  const std::int32_t x = rds32(entry), y = rds32(entry + 4);
  // Position plus size is one past the edge: x 10 and width 20 give x1 = 29.
  return {x, y, x + rds32(entry + 8) - 1, y + rds32(entry + 12) - 1};
}

// Unlike mem_alloc_2_or_fail this lets a failed allocation come back as 0, and
// create_screen_control then leaves that one control out instead of ending the game.
std::uint32_t new_world_control_block(std::uint32_t bytes) {
  return game_call<GameFn::mem_alloc_2>(bytes, kNoSourceFile, kNoSourceLine);
}

std::uint32_t create_screen_control(std::uint32_t root, const ScreenControl& row) {
  const ScreenRect rect =
      row.view_button == kFixedRect ? row.rect : view_button_rect(row.view_button);
  // A button needs its own block size and constructor and takes the click routine directly as a
  // guest address, so it bypasses the entry loop.
  if (row.button) {
    const std::uint32_t block = new_world_control_block(kButtonBytes);
    if (block == 0) return 0;
    return game_call<GameFn::create_button>(
        block, root, rect.x0, rect.y0, rect.x1, rect.y1, world_picture(row.button->normal_picture),
        world_picture(row.button->normal_picture + 1), 0u, guest_address_of(row.button->click));
  }
  const std::uint32_t block = new_world_control_block(UiControl::kBytes);
  if (block == 0) return 0;
  const std::uint32_t control =
      game_call<GameFn::create_control>(block, root, rect.x0, rect.y0, rect.x1, rect.y1, 0u);
  for (const std::optional<ControlEntry>& entry : row.entries)
    if (entry) add_control_entry(control, entry->kind, entry->value, entry->routine);
  return control;
}

// The bundle, the marker sprite and their names in the game's data.
constexpr std::uint32_t kScreenBundleName = 0x4F4EDD;
constexpr std::uint32_t kMarkerSpriteName = 0x4F4EFA;
constexpr std::uint32_t kScreenBundleBytes = 16;

// The highest speed code: 100 at rating 0, 10 more per point, at most 940.
constexpr std::int32_t kSlowestHighestSpeed = 100;
constexpr std::int32_t kSpeedPerRatingPoint = 10;
constexpr std::int32_t kFastestHighestSpeed = 940;
constexpr std::uint32_t kPlayerShip = 0;

// The place panel's frame picture and its cleared area.
constexpr std::uint32_t kPlacePanelFrame = 69;
constexpr std::int16_t kPlacePanelFrameX = 384, kPlacePanelFrameY = 24;
constexpr ScreenRect kPlacePanelArea{391, 91, 637, 360};
constexpr std::uint32_t kPlacePanelFill = 128;
constexpr ScreenRect kPlacePanelDirty{360, 23, 637, 360};

}  // namespace

void close_world_panel(GuestField<std::uint32_t> panel) {
  if (panel.get() == 0) return;
  game_call<GameFn::mem_release>(game_call<GameFn::destroy_control>(panel.get(), 0u));
  // Without this a second close would destroy and release the same control again.
  panel.set(0);
}

void world_build_screen_controls(std::uint32_t root) {
  for (const ScreenControl& row : kScreenControls) {
    const std::uint32_t control = create_screen_control(root, row);
    // Also writes 0 when creation failed, which replaces an address left from an earlier visit and
    // lets world_set_leave_lock skip that button.
    if (row.kept_in != 0) wr32(row.kept_in, control);
  }
}

void world_load_screen_pictures() {
  const std::uint32_t record =
      mem_alloc_2_or_fail(GameFn::world_load_screen_pictures, kScreenBundleBytes);
  const std::uint32_t bundle = game_call<GameFn::load_bundle>(record, kScreenBundleName);
  kScreenBundle.set(bundle);
  // Only the low 16 bits count and they are signed: 0xFFFF reads as -1, which the clamp below
  // turns into 0 items.
  const auto count = static_cast<std::int16_t>(game_call<GameFn::indexed_resource_count>(bundle));
  const std::uint32_t sprite_block =
      mem_alloc_2_or_fail(GameFn::world_load_screen_pictures, Sprite::kBytes);
  const std::uint32_t sprite =
      game_call<GameFn::sprite_create>(sprite_block, kMarkerSpriteName, 0u);
  kMarkerSprite.set(sprite);
  game_call<GameFn::sprite_hide>(sprite);
  const std::uint32_t items = std::max<std::int16_t>(count, 0);
  const std::uint32_t array =
      game_call<GameFn::mem_alloc_3>(4 * items, kNoSourceFile, kNoSourceLine);
  // With no items a 0 from the allocator is accepted, since the loop below then writes nothing.
  if (array == 0 && items != 0)
    fail_out_of_memory(GameFn::world_load_screen_pictures, 4 * std::uint64_t{items});
  kWorldPictures.set(array);
  for (std::uint32_t i = 0; i < items; ++i)
    wr32(array + 4 * i, game_call<GameFn::get_bundle_item>(bundle, i));
}

void world_free_screen_pictures() {
  if (const std::uint32_t bundle = kScreenBundle.get(); bundle != 0) {
    game_call<GameFn::mem_release>(game_call<GameFn::free_bundle>(bundle, 0u));
    kScreenBundle.set(0);
  }
  delete_screen_sprite(kMarkerSprite.get());
  game_call<GameFn::mem_release>(kWorldPictures.get());
}

void world_refresh_highest_speed() {
  // The clamp's upper limit is (940 - 100) / 10 = 84. A rating of 50 gives 600, -3 gives 100, and
  // 90 is cut to 84 and gives 940.
  const std::int32_t rating =
      std::clamp(static_cast<std::int32_t>(game_call<GameFn::ship_overall_rating>(kPlayerShip)), 0,
                 (kFastestHighestSpeed - kSlowestHighestSpeed) / kSpeedPerRatingPoint);
  kWorldSettings.highest_drive0_speed().set(kSlowestHighestSpeed + kSpeedPerRatingPoint * rating);
}

void world_set_leave_lock(std::uint32_t flag) {
  const auto locked = static_cast<std::uint8_t>(flag);
  // Besides going with the disabled buttons, a set lock tells the next served pass in guarded_pass
  // that a destination was taken in and Engage is to be pressed.
  kLeaveLock.set(locked);
  for (std::uint32_t i = 0; i < kLeaveButtonCount; ++i) {
    const std::uint32_t button = leave_button(i).get();
    if (button == 0) continue;
    if (locked != 0)
      UiControl(button).add_flags(kControlDisabled);
    else
      UiControl(button).clear_flags(kControlDisabled);
  }
  // Unlocking leaves the drive as it is; only locking falls back to drive 0, the one whose speed
  // select_requested_speed sets.
  if (locked != 0) kWorldSettings.drive().set(0);
}

std::int32_t world_show_place_panel(std::uint32_t, std::uint32_t, std::uint32_t) {
  game_call<GameFn::sprite_hide>(kMarkerSprite.get());
  if (kJourneyPanel.get() != 0) {
    close_world_panel(kJourneyPanel);
    kSpeedUpButton.set(0);
  }
  close_world_panel(kFilterPanel);
  kWorldSettings.open_panel().set(kPlacePanelOpen);
  // Frame first, then the fill over its inner area, then the contents: any other order would paint
  // over what was drawn before.
  game_call<GameFn::draw_picture>(kPlacePanelFrameX, kPlacePanelFrameY,
                                  world_picture(kPlacePanelFrame));
  game_call<GameFn::fill_screen_rect>(kPlacePanelArea.x0, kPlacePanelArea.y0, kPlacePanelArea.x1,
                                      kPlacePanelArea.y1, kPlacePanelFill);
  game_call<GameFn::mark_rect_dirty>(kPlacePanelDirty.x0, kPlacePanelDirty.y0, kPlacePanelDirty.x1,
                                     kPlacePanelDirty.y1);
  game_call<GameFn::world_draw_place_panel>();
  return kEventPassesOn;
}

// A posted place is not remembered here: announce_current_place copies it into kAnnouncedPlace
// after the call, and a caller that skips that copy would get the same place posted again.
void world_announce_place(std::uint32_t reference, std::int32_t code, std::uint32_t text) {
  const PlaceRef place(reference);
  bool same = true;
  for (std::uint32_t i = 0; i < kPlaceWordCount; ++i)
    same = same && place_ref_word(place, i).get() == place_ref_word(kAnnouncedPlace, i).get();
  if (same) {
    // Unless a place is copied in afterwards, the memory no longer matches a named place and the
    // next call posts again.
    for (std::uint32_t i = 0; i < kPlaceWordCount; ++i)
      place_ref_word(kAnnouncedPlace, i).set(kUnsetPlaceWord);
    return;
  }
  const std::uint32_t event = game_call<GameFn::world_location_get_data>(kTravelState);
  game_call<GameFn::message_text_list_build>(text, kPendingAnnouncement.get(), 0u, event, reference,
                                             static_cast<std::int8_t>(code));
  // The pending text was an input of the build above, so it is freed only now; emptying the global
  // keeps the next call from using or freeing it again.
  if (const std::uint32_t extra = kPendingAnnouncement.get(); extra != 0) {
    game_call<GameFn::mem_free>(extra);
    kPendingAnnouncement.set(0);
  }
}
