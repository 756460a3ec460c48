#include <cstdint>

#include "game/binding/game_function.h"
#include "game/crt/guest_text.h"
#include "game/records/ui_control.h"
#include "game/shell/menu_control_parts.h"
#include "game/shell/menu_controls.h"
#include "game/shell/saved_games.h"
#include "game/shell/small_routines.h"
#include "game/records/location_record.h"
#include "runtime/machine/guest_memory.h"

namespace {

// Texts of the game's data: the status after a panel event while saving and
// after the cancel or no box, the cursor text behind a description being
// typed, and the debug format that reports a new sound volume.
constexpr std::uint32_t kSavingStatusText = 0x4F0212;
constexpr std::uint32_t kCancelledStatusText = 0x4F0206;
constexpr std::uint32_t kTypingCursorText = 0x4F022A;
constexpr std::uint32_t kSoundVolumeMessage = 0x4F0226;

// The slot rows: a row's clickable band lies strictly between its top and
// bottom; rows are drawn 3 pixels higher than they are clicked.
constexpr std::int32_t kRowPitch = 21;
constexpr std::int32_t kRowClickTop = 18;
constexpr std::int32_t kRowDrawTop = 15;
constexpr std::uint32_t kLastSlot = kSaveSlotCount - 1;
constexpr std::uint32_t kRowTextBytes = 36;
constexpr std::uint32_t kRowFont = 2;
constexpr std::uint32_t kChosenRowFont = 3;

// Screen boxes, exclusive bounds: x0 < x < x1 and y0 < y < y1.
struct ScreenBox {
  std::int32_t x0, y0, x1, y1;
  bool holds(std::int32_t x, std::int32_t y) const { return x0 < x && x < x1 && y0 < y && y < y1; }
};
constexpr ScreenBox kCancelBoxArea{274, 269, 364, 384};
constexpr ScreenBox kYesBoxArea{188, 168, 282, 185};
constexpr ScreenBox kNoBoxArea{357, 168, 455, 185};
constexpr ScreenBox kMusicBar{334, 81, 461, 243};
constexpr ScreenBox kSoundBar{176, 81, 302, 243};
constexpr std::uint32_t kCancelPressed = 25;
constexpr std::uint32_t kNoPressed = 26;
constexpr std::uint32_t kYesPressed = 27;

// The volume bars: 27 segments of 6 pixels from y 237 up to 81; a click's
// height above y 244 scaled to 0..32767 over 162 pixels, small values
// counting as 0.
constexpr std::int32_t kBarBottomClick = 244;
constexpr std::int32_t kBarBottomLevel = 240;
constexpr std::int32_t kBarHeight = 162;
constexpr std::int32_t kMenuFullVolume = 32767;
constexpr std::int32_t kSilentBelow = 800;
constexpr std::int32_t kLowestSegment = 237;
constexpr std::int32_t kHighestSegment = 81;
constexpr std::int32_t kSegmentStep = 6;
constexpr std::uint32_t kSegmentAbove = 23;
constexpr std::uint32_t kSegmentLit = 24;
constexpr std::uint32_t kVolumeButtonHeld = 22;
constexpr std::int32_t kVolumeButtonX0 = 34;
constexpr std::int32_t kVolumeButtonY0 = 321;
constexpr std::int32_t kVolumeButtonX1 = 176;
constexpr std::int32_t kVolumeButtonY1 = 363;

// Quitting: the location record leaves for game mode 254 with the closing
// text screen (parameter 32), and the menu's result says the same.
constexpr std::uint32_t kQuitMode = 254;
constexpr std::uint32_t kQuitParameter = 32;
constexpr std::int32_t kPanelQuitResult = 0x20FE;
constexpr std::int32_t kMenuInitialSavedGame = -1;

UiControl menu_sprite() { return UiControl(rd32(kMenuSprite)); }

std::uint32_t slot_description(std::uint32_t slot) {
  return rd32(kSaveDescriptionTable + 4 * slot);
}

std::int32_t volume_at(std::int32_t y) {
  return (kBarBottomClick - y) * kMenuFullVolume / kBarHeight;
}

// States 1 and 3: a row selects its slot (in state 1 that chooses it for
// loading); outside the rows the cancel box gives up.
void choose_slot(std::uint8_t state, std::uint8_t kind, const UiEvent& event) {
  if (state == kMenuSaving) {
    wr32(kMenuStatusText, kSavingStatusText);
    redraw_menu_control(kMenuPanel);
  }
  play_menu_click(kPanelClick);
  if (kind != kMouseEventHandler) return;

  const std::int32_t x = event.mouse_x().get();
  const std::int32_t y = event.mouse_y().get();
  bool found = false;
  if (const std::uint32_t panel = rd32(kMenuPanel); panel != 0) {
    for (std::uint32_t slot = 0; slot < kSaveSlotCount; ++slot) {
      const std::int32_t top =
          UiControl(panel).top().get() + kRowClickTop + kRowPitch * static_cast<std::int32_t>(slot);
      if (!(top < y && y < top + kRowPitch)) continue;
      wr32(kMenuSelectedSlot, slot);
      const UiControl sprite = menu_sprite();
      sprite.add_flags(kControlRedraw);
      game_call<GameFn::invalidate_control>(sprite.address(), kControlRedraw,
                                            sprite.absolute_rectangle(), 1u);
      found = true;
      if (state == kMenuChoosingLoad) wr8(kMenuState, kMenuLoadChosen);
    }
  }
  if (!found && kCancelBoxArea.holds(x, y)) {
    wr8(kMenuState, kMenuIdle);
    game_call<GameFn::menu_cancel_choice>(kCancelPressed, kCancelBoxArea.x0, kCancelBoxArea.y0,
                                          kCancelBoxArea.x1, kCancelBoxArea.y1);
  }
}

// State 4: a click or drag on a bar sets its volume and plays the click at
// it.
void set_volume(const UiEvent& event) {
  const std::int32_t x = event.mouse_x().get();
  const std::int32_t y = event.mouse_y().get();
  if (kMusicBar.holds(x, y)) {
    std::int32_t volume = volume_at(y);
    if (volume < kSilentBelow) volume = 0;
    wr32(kMusicVolumeSetting, static_cast<std::uint32_t>(volume));
    const std::uint32_t sound_volume = rd32(kSoundVolume);
    wr32(kSoundVolume, static_cast<std::uint32_t>(volume));
    play_menu_click(kPanelClick);
    wr32(kSoundVolume, sound_volume);
  } else if (kSoundBar.holds(x, y)) {
    std::int32_t volume = volume_at(y);
    if (volume < kSilentBelow)
      volume = 0;
    else
      wr8(kVoicesSetting, 1);
    wr32(kSoundVolume, static_cast<std::uint32_t>(volume));
    play_menu_click(kPanelClick);
    game_call<GameFn::debug_printf>(kSoundVolumeMessage, volume);
  }
  redraw_menu_control(kMenuPanel);
  wr8(kMenuSettingsChanged, 1);
}

// States 5 and 6: the yes box starts anew from the initial saved game or
// quits; the no box gives up.
std::int32_t confirm(std::uint8_t state, std::uint8_t kind, const UiEvent& event) {
  play_menu_click(kPanelClick);
  if (kind != kMouseEventHandler) return kEventConsumed;
  const std::int32_t x = event.mouse_x().get();
  const std::int32_t y = event.mouse_y().get();
  if (kYesBoxArea.holds(x, y)) {
    game_call<GameFn::draw_picture>(kYesBoxArea.x0, kYesBoxArea.y0, menu_picture(kYesPressed));
    game_call<GameFn::mark_rect_dirty>(kYesBoxArea.x0, kYesBoxArea.y0, kYesBoxArea.x1,
                                       kYesBoxArea.y1);
    if (state == kMenuConfirmRestart)
      return static_cast<std::int32_t>(game_call<GameFn::load_game>(kMenuInitialSavedGame));
    show_frame_briefly();
    const std::uint32_t location = current_location();
    wr32(location + kLocationNumber, 0);
    wr32(location + kLocationScene, kQuitMode);
    wr32(location + kLocationArrivalVariant, kQuitParameter);
    return kPanelQuitResult;
  }
  if (kNoBoxArea.holds(x, y)) {
    wr8(kMenuState, kMenuIdle);
    game_call<GameFn::menu_cancel_choice>(kNoPressed, kNoBoxArea.x0, kNoBoxArea.y0, kNoBoxArea.x1,
                                          kNoBoxArea.y1);
  }
  return kEventConsumed;
}

// Row `slot` of the slot list. The chosen row (not while choosing a slot to
// load) is highlighted and drawn in the larger font, with the cursor behind
// it while saving; true when it is the row to load.
bool draw_slot_row(std::uint32_t slot, std::uint8_t state, const UiControl& panel) {
  GuestFrame row(kRowTextBytes);
  copy_guest_text_bounded(row.address(), slot_description(slot), kRowTextBytes);
  const std::int32_t x0 = panel.left().get();
  const std::int32_t y0 = panel.top().get();
  const std::int32_t text_y = y0 + kRowPitch * static_cast<std::int32_t>(slot + 1);
  bool load = false;
  if (slot == rd32(kMenuSelectedSlot) && state != kMenuChoosingLoad) {
    game_call<GameFn::select_font>(kChosenRowFont);
    const bool last = slot == kLastSlot;
    const std::uint32_t highlight = state == kMenuLoadChosen ? (last ? 5u : 3u) : (last ? 4u : 2u);
    if (state == kMenuSaving) {
      const std::uint32_t length = guest_text_length(row.address(), kRowTextBytes - 1);
      copy_guest_text_bounded(row.address() + length, kTypingCursorText, kRowTextBytes - length);
    }
    const std::int32_t top = y0 + kRowDrawTop + kRowPitch * static_cast<std::int32_t>(slot);
    const std::uint32_t picture = menu_picture(highlight);
    const std::int32_t width = rd16(picture);
    const std::int32_t height = rd16(picture + 2);
    game_call<GameFn::draw_picture_clipped>(x0 - 9 + width / 2, top - 6 + height / 2, picture);
    game_call<GameFn::mark_rect_dirty>(x0 - 10, top - 4, panel.right().get() + 10,
                                       top + kRowPitch + 10);
    if (state == kMenuLoadChosen) {
      game_call<GameFn::draw_text>(x0 + 2, text_y, row.address());
      wr8(kMenuState, kMenuIdle);
      load = true;
    }
  }
  game_call<GameFn::draw_text>(x0 + 2, text_y, row.address());
  game_call<GameFn::select_font>(kRowFont);
  return load;
}

// The volume button held, and both bars lit up to their volumes.
void draw_volume_bars() {
  const UiControl sprite = menu_sprite();
  const std::int32_t x = sprite.left().get();
  const std::int32_t y = sprite.top().get();
  game_call<GameFn::draw_picture>(x + kVolumeButtonX0, y + kVolumeButtonY0,
                                  menu_picture(kVolumeButtonHeld));
  game_call<GameFn::mark_rect_dirty>(x + kVolumeButtonX0, y + kVolumeButtonY0, x + kVolumeButtonX1,
                                     y + kVolumeButtonY1);
  const auto level_of = [](std::uint32_t setting) {
    return kBarBottomLevel -
           static_cast<std::int32_t>(std::int64_t{rds32(setting)} * kBarHeight / kMenuFullVolume);
  };
  const std::int32_t sound_level = level_of(kSoundVolume);
  const std::int32_t music_level = level_of(kMusicVolumeSetting);
  const std::uint32_t above = menu_picture(kSegmentAbove);
  const std::uint32_t lit = menu_picture(kSegmentLit);
  for (std::int32_t segment = kLowestSegment; segment >= kHighestSegment; segment -= kSegmentStep) {
    game_call<GameFn::draw_picture>(kSoundBar.x0, segment, segment >= sound_level ? lit : above);
    game_call<GameFn::draw_picture>(kMusicBar.x0, segment, segment >= music_level ? lit : above);
  }
  game_call<GameFn::mark_rect_dirty>(kSoundBar.x0, kSoundBar.y0, kMusicBar.x1, kMusicBar.y1);
}

}  // namespace

std::int32_t menu_panel_click(std::uint32_t, std::uint32_t entry, std::uint32_t event) {
  const std::uint8_t kind = UiHandler(entry).kind().get();
  const UiEvent mouse(event);
  // The game's code jumps through a table by state here; states 1 to 6
  // are all there are.
  switch (const std::uint8_t state = rd8(kMenuState)) {
    case kMenuChoosingLoad:
    case kMenuSaving:
      choose_slot(state, kind, mouse);
      return kEventConsumed;
    case kMenuVolume:
      set_volume(mouse);
      return kEventConsumed;
    case kMenuConfirmRestart:
    case kMenuConfirmQuit:
      return confirm(state, kind, mouse);
    default:  // idle, or chosen: the panel's redraw loads
      return kEventConsumed;
  }
}

void menu_cancel_choice(std::uint32_t item, std::int32_t x0, std::int32_t y0, std::int32_t x1,
                        std::int32_t y1) {
  game_call<GameFn::draw_picture>(x0, y0, menu_picture(item));
  game_call<GameFn::mark_rect_dirty>(x0, y0, x1, y1);
  show_frame_briefly();
  game_call<GameFn::read_save_header>();
  set_menu_sequence(0);
  wr32(kMenuStatusText, kCancelledStatusText);
}

std::int32_t menu_panel_draw(std::uint32_t control, std::uint32_t, std::uint32_t) {
  const std::uint8_t state = rd8(kMenuState);
  if (state == kMenuVolume) {
    draw_volume_bars();
    return kEventPassesOn;
  }
  if (state != kMenuChoosingLoad && state != kMenuLoadChosen && state != kMenuSaving)
    return kEventPassesOn;
  const UiControl panel(control);
  bool load = false;
  for (std::uint32_t slot = 0; slot < kSaveSlotCount; ++slot)
    load = draw_slot_row(slot, state, panel) || load;
  if (!load) return kEventPassesOn;
  show_frame_briefly();
  return static_cast<std::int32_t>(game_call<GameFn::load_game>(rd32(kMenuSelectedSlot)));
}
