#include "game/locations/location_screen_redraw.h"

#include "game/binding/game_function.h"
#include "game/registry/registry.h"
#include "game/debug/monitor_records.h"
#include "game/records/ui_control.h"
#include "game/records/location_screen_state.h"
#include "game/screen/frame_globals.h"
#include "game/records/location_record.h"
#include "runtime/machine/guest_memory.h"

namespace {

constexpr std::int32_t kLocationRequestLeaves = -1;
constexpr std::uint32_t kMouseRecordBytes = 48;
constexpr std::uint32_t kLayoutLoopMode = 3;
constexpr std::uint32_t kSliderMarks = kControlRedraw | kControlMoved;

// The screen's menu and its commands: guest addresses of texts of the
// game's data.
constexpr std::uint32_t kLocationMenuName = 0x4F429B;

// An overlay command: its switch, its item and the item's names while off
// and while on.
struct OverlayCommand {
  GuestField<std::uint32_t> overlay, item;
  std::uint32_t name, off_text, on_text;
  GameFn routine;
};
constexpr OverlayCommand kAreaOutlines{kAreaOutlineOverlay, kAreaOutlineCommand, 0x4F42A1,
                                       0x4F422C, 0x4F423F, GameFn::toggle_area_outlines};
constexpr OverlayCommand kObjectBoxes{kObjectBoxOverlay, kObjectBoxCommand, 0x4F42B4,
                                      0x4F4251, 0x4F4264, GameFn::toggle_object_boxes};
constexpr OverlayCommand kObjectMarks{kObjectMarkOverlay, kObjectMarkCommand, 0x4F42C7,
                                      0x4F4276, 0x4F4289, GameFn::toggle_object_marks};

void toggle(const OverlayCommand& command) {
  const MonitorMenuItem item(command.item.get());
  const bool on = command.overlay.get() != 0;
  command.overlay.set(on ? 0 : 1);
  game_call<GameFn::strcpy>(item.name(), on ? command.off_text : command.on_text);
  item.name_length().set(game_call<GameFn::strlen>(item.name()));
}

// The panel's picture and marks, the portrait, the walk mode and the
// switches that the location asks for, and the pointer's present position.
void redraw_panel(UiControl panel) {
  draw_panel_picture(panel.left().get(), panel.top().get(), kPanelBackgroundPicture);
  if (const std::uint32_t knob = kLocationSliderKnob.get(); knob != 0) {
    UiControl(knob).add_flags(kSliderMarks);
  } else if (const std::uint32_t strip = kLocationSliderStrip.get(); strip != 0) {
    draw_panel_picture(static_cast<std::int16_t>(UiControl(strip).left().get() + 1),
                       UiControl(strip).top().get(), kSliderCoverPicture);
  }
  mark_whole_frame_dirty();
  game_call<GameFn::panel_slots_mark_redraw>(0, 0, 0);
  game_call<GameFn::draw_mode_buttons>(0, 0, 0);
  const std::uint32_t location = current_location();
  if (rds32(location + kLocationActor) != -1) game_call<GameFn::refresh_location_objects>(0);
  panel.add_flags(kControlRedraw);
  wr32(location + kLocationSecondActorRecord, 0);
  if (kLocationPanelMode.get() == kWalkMode && rd8(location + kLocationWalkingOff) != 0) {
    kLocationPanelMode.set(kUseMode);
    game_call<GameFn::mode_button_click>(0, 0, 0);
  }
  game_call<GameFn::location_panel_set_state>(
      static_cast<std::int32_t>(rds8(location + kLocationLockRequest)),
      static_cast<std::int32_t>(rds8(location + kLocationSwitchRequest)));
  const GuestFrame mouse(kMouseRecordBytes);
  game_call<GameFn::mouse_input_read>(mouse.address());
  game_call<GameFn::hover_location_view>(panel.address(), 0, mouse.address());
}

void make_monitor_menu() {
  const std::uint32_t menu = game_call<GameFn::debug_monitor_add_item>(kLocationMenuName, 0, 0);
  kLocationMonitorMenu.set(menu);
  for (const OverlayCommand* command : {&kAreaOutlines, &kObjectBoxes, &kObjectMarks})
    command->item.set(game_call<GameFn::debug_monitor_add_item>(
        command->name, guest_address_of(command->routine), menu));
  game_call<GameFn::debug_monitor_draw_menu_bar>();
}

}  // namespace

std::uint32_t panel_picture(std::uint32_t item) {
  return game_call<GameFn::get_bundle_item>(kLocationPanelPictures.get(), item);
}

void draw_panel_picture(std::int32_t x, std::int32_t y, std::uint32_t picture) {
  const std::uint32_t bundle = kLocationPanelPictures.get();
  if (bundle == 0) return;
  game_call<GameFn::draw_picture>(x, y, game_call<GameFn::get_bundle_item>(bundle, picture));
}

void mark_whole_frame_dirty() {
  game_call<GameFn::mark_rect_dirty>(0, 0, rd32(kScreenPitch) - 1, rd32(kScreenHeight) - 1);
}

void redraw_location_screen() {
  if (const std::uint32_t panel = kLocationPanelControl.get(); panel != 0)
    redraw_panel(UiControl(panel));
  if (kLocationMonitorMenu.get() == 0 && monitor_set_up()) make_monitor_menu();
  game_call<GameFn::run_modal_dialog>(kScreenRoot, kLayoutLoopMode);
  mark_whole_frame_dirty();
  if (kAreaOutlineOverlay.get() != 0) game_call<GameFn::draw_area_outlines>();
  if (kObjectBoxOverlay.get() != 0) game_call<GameFn::draw_object_boxes>();
  if (kObjectMarkOverlay.get() != 0) game_call<GameFn::draw_object_marks>();
  while (static_cast<std::int32_t>(game_call<GameFn::push_pop_cursor>(0)) >= 1) {
  }
}

void location_panel_set_state(std::int32_t lock, std::int32_t panel_switch) {
  const std::uint32_t tick_control = kLocationTickControl.get();
  if (tick_control == 0) return;
  if (lock != kLocationRequestLeaves) {
    const std::uint32_t flags = tick_control + kLocationTickControlFlags;
    const std::uint8_t byte = rd8(flags);
    wr8(flags, lock != 0 ? byte | kLocationPanelLockBit : byte & ~kLocationPanelLockBit);
  }
  if (panel_switch != kLocationRequestLeaves)
    kLocationPanelSwitch.set(static_cast<std::uint8_t>(panel_switch));
}

void toggle_area_outlines() { toggle(kAreaOutlines); }
void toggle_object_boxes() { toggle(kObjectBoxes); }
void toggle_object_marks() { toggle(kObjectMarks); }
