/*
 * Builds a tree of controls under a given root and switches the lower panel between two views.
 * mode1_build_controls hangs the handlers on the tree and keeps in PartyState the controls and
 * sprites that later code looks up. mode1_switch_view, itself one of those handlers, takes the
 * view from its entry and shows or hides the slider sprites. The build does not make the sliders:
 * the first switch to view 1 does, and later switches find them in PartyState. The build must run
 * before a switch, which reads the edges of two stored controls, and both need the picture bundle
 * in PartyState::bundle.
 */
#include "game/partyscreen/party_controls.h"

#include <array>

#include "game/binding/game_function.h"
#include "game/shell/control_entries.h"
#include "game/records/ui_control.h"
#include "game/partyscreen/party_screen_state.h"
#include "game/records/sprite_record.h"
#include "game/screen/frame_globals.h"
#include "game/screens/interface_sounds.h"
#include "game/shell/memory.h"
#include "game/shell/small_routines.h"
#include "runtime/machine/guest_memory.h"

namespace {

constexpr std::int32_t kUpperBottom = 287;
// Edges are inclusive, so the lower panel starts on the row right after kUpperBottom; change the
// two together.
constexpr std::int32_t kLowerTop = 288;
constexpr std::int32_t kSlotWidth = 50;
constexpr std::int32_t kSlotHeight = 145;
// A row covers y 12 to 34, both included, so a pitch of 23 puts row 1 at 35 to 57, with neither
// gap nor overlap.
constexpr std::int32_t kPoolRowPitch = 23;

constexpr PartyRect kPanelDraw = {1, 288, 2, 289};
constexpr PartyRect kSwitchTo1 = {7, 71, 52, 134};
constexpr PartyRect kSwitchTo0 = {7, 12, 52, 75};
constexpr PartyRect kItemRow = {60, 12, 196, 34};
constexpr PartyRect kWalkerRow = {263, 12, 399, 34};
constexpr PartyRect kSelection = {208, 5, 260, 57};
constexpr PartyRect kSelectionFrame = {203, 7, 255, 56};
constexpr PartyRect kUp = {210, 71, 257, 94};
constexpr PartyRect kDown = {210, 95, 257, 118};
constexpr PartyRect kScene = {418, 3, 542, 119};
// Counted from the top of the lower panel: 288 + 136 = 424, the screen row at which
// mode1_draw_chosen_items draws the cells. Moving the strip means changing both places.
constexpr PartyRect kStrip = {71, 136, 570, 183};
constexpr PartyRect kStripLeft = {297, 136, 320, 188};
constexpr PartyRect kStripRight = {321, 136, 346, 188};

// A push button's first picture: its three are this and the next two.
constexpr std::uint32_t kUpPictures = 0;
constexpr std::uint32_t kDownPictures = 3;
constexpr std::uint32_t kStripLeftPictures = 6;
constexpr std::uint32_t kStripRightPictures = 9;

constexpr std::uint32_t kStandingSpriteName = 0x4F75B8;
constexpr std::uint32_t kDoorSpriteName = 0x4F75D9;
constexpr std::uint32_t kPlainSpriteFlag = 0;
constexpr std::int32_t kStandingLayer = -1000;

// The slider sprites.
constexpr std::uint32_t kSliderSpriteFlag = 1;
// One line of the creation table: the PartyState field that receives the sprite's address, the
// guest address of the sprite's name, and the flags added once the sprite exists.
struct SliderSprite {
  GuestField<std::uint32_t> kept_in;
  std::uint32_t name;
  std::uint32_t control_flags;
};
constexpr std::array kSliderSprites = {
    SliderSprite{PartyState::gate_sprite, 0x4F73AE, kControlOpaque},
    SliderSprite{PartyState::horizontal_slider, 0x4F73CF, kControlLayerGuard},
    SliderSprite{PartyState::vertical_slider, 0x4F73F3, kControlLayerGuard},
    SliderSprite{PartyState::marker_sprite, 0x4F7417, kControlOpaque},
};
// The gate, the marker and the sliders take neighbouring layer values in this order, and the two
// sliders share one. Keep the order when a value changes.
constexpr std::int32_t kGateLayer = -1005;
constexpr std::int32_t kMarkerLayer = -1006;
constexpr std::int32_t kSliderLayer = -1007;
// Where the horizontal slider starts.
constexpr std::int32_t kHorizontalStartX = 51;
constexpr std::int32_t kSlideVolumeDivisor = 3;
constexpr std::uint32_t kNoDestinationSoundName = 0x4F7424;
constexpr std::uint32_t kStartWithoutWaiting = 0;

// The two pictures of the switch controls in each view.
constexpr std::uint32_t kView1Pictures[2] = {14, 17};
// In both arrays element 0 is for switch_to_0 and element 1 for switch_to_1.
constexpr std::uint32_t kView0Pictures[2] = {15, 16};

// Takes a block, builds a plain control in it as a child of `parent` and answers its address. A
// caller that drops the answer leaves the control reachable through the tree only.
std::uint32_t new_party_control(std::uint32_t parent, const PartyRect& rect) {
  const std::uint32_t control = party_screen_block(GameFn::mode1_build_controls, UiControl::kBytes);
  game_call<GameFn::create_control>(control, parent, rect.x0, rect.y0, rect.x1, rect.y1, 0u);
  return control;
}

std::uint32_t party_bundle_picture(std::uint32_t n) {
  return game_call<GameFn::get_bundle_item>(PartyState::bundle.get(), n);
}

// Takes three neighbouring bundle pictures: with kStripLeftPictures, 6 is the normal one, 7 the
// pressed and 8 the inactive one. The action is handed over as a guest address, because the button
// is a guest record.
std::uint32_t new_party_button(std::uint32_t parent, const PartyRect& rect, std::uint32_t first_picture,
                         GameFn action) {
  const std::uint32_t inactive = party_bundle_picture(first_picture + 2);
  const std::uint32_t pressed = party_bundle_picture(first_picture + 1);
  const std::uint32_t normal = party_bundle_picture(first_picture);
  const std::uint32_t button = party_screen_block(GameFn::mode1_build_controls, kButtonBytes);
  game_call<GameFn::create_button>(button, parent, rect.x0, rect.y0, rect.x1, rect.y1, normal,
                                   pressed, inactive, guest_address_of(action));
  return button;
}

// Moves the first row's rectangle down by `r` pitches and leaves x alone: row 2 of kItemRow is y
// 12 + 46 = 58 to 34 + 46 = 80.
PartyRect row_rect(const PartyRect& first, std::int32_t r) {
  return {first.x0, first.y0 + kPoolRowPitch * r, first.x1, first.y1 + kPoolRowPitch * r};
}

// A sprite of the screen, 0 when no block can be had.
std::uint32_t new_sprite(std::uint32_t name, std::uint32_t flag) {
  // The record is constructed in this block, so a failed allocation must skip sprite_create.
  // Callers store the 0 as it is and test for it before each use.
  const std::uint32_t block =
      game_call<GameFn::mem_alloc_2>(Sprite::kBytes, kNoSourceFile, kNoSourceLine);
  return block == 0 ? 0 : game_call<GameFn::sprite_create>(block, name, flag);
}

// Each slot's press area carries the slot number as its caller value, so one handler serves them
// all. The positions come from the slot records, which must be filled in before the build.
void build_upper_area(std::uint32_t root) {
  const std::uint32_t upper =
      new_party_control(root, {0, 0, static_cast<std::int32_t>(rd32(kScreenPitch)) - 1, kUpperBottom});
  for (std::uint32_t s = 0; s < Mode1Slot::kCount; ++s) {
    const Mode1Slot slot = PartyState::slot(s);
    const std::int32_t x = slot.area_x().get(), y = slot.area_y().get();
    add_control_entry(new_party_control(upper, {x, y, x + kSlotWidth, y + kSlotHeight}),
                      kMouseEventHandler, s, GameFn::mode1_slot_press);
  }
}

// Stores the controls that are drawn, marked or enabled later; the rows, the selection and the
// scene control are known only to the tree and their handlers.
void build_lower_panel(std::uint32_t root) {
  const std::uint32_t lower =
      new_party_control(root, {0, kLowerTop, static_cast<std::int32_t>(rd32(kScreenPitch)) - 1,
                         static_cast<std::int32_t>(rd32(kScreenHeight)) - 1});
  PartyState::panel_control.set(new_party_control(lower, kPanelDraw));
  add_control_entry(PartyState::panel_control.get(), kDrawHandler, 0, GameFn::mode1_panel_draw);
  PartyState::switch_to_1.set(new_party_control(lower, kSwitchTo1));
  add_control_entry(PartyState::switch_to_1.get(), kMouseEventHandler, 1, GameFn::mode1_switch_view);
  PartyState::switch_to_0.set(new_party_control(lower, kSwitchTo0));
  add_control_entry(PartyState::switch_to_0.get(), kMouseEventHandler, 0, GameFn::mode1_switch_view);
  for (std::int32_t r = 0; r < kPartyPoolRows; ++r) {
    // The row number, counted from the top visible row, is the caller value of both columns; which
    // list entry it means depends on the column's first row at the time of the press.
    const auto row = static_cast<std::uint32_t>(r);
    add_control_entry(new_party_control(lower, row_rect(kItemRow, r)), kMouseEventHandler, row,
                      GameFn::mode1_item_pool_press);
    add_control_entry(new_party_control(lower, row_rect(kWalkerRow, r)), kMouseEventHandler, row,
                      GameFn::mode1_walker_pool_press);
  }
  add_control_entry(new_party_control(lower, kSelection), kMouseEventHandler, 0,
                    GameFn::mode1_press_selection);
  new_party_control(lower, kSelectionFrame);
  PartyState::up_button.set(new_party_button(lower, kUp, kUpPictures, GameFn::mode1_select_up));
  PartyState::down_button.set(new_party_button(lower, kDown, kDownPictures, GameFn::mode1_select_down));
  const std::uint32_t scene = new_party_control(lower, kScene);
  // One function takes all four kinds and tells them apart by the kind stored in the entry, which
  // is why the caller value can stay 0.
  for (const std::uint8_t kind :
       {kMouseEventHandler, kEnterHandler, kLeaveHandler, kMouseHeldHandler})
    add_control_entry(scene, kind, 0, GameFn::mode1_scene_pointer);
  PartyState::strip_control.set(new_party_control(lower, kStrip));
  // The pool rows use the caller values 0 to kPartyPoolRows - 1, so the strip's value is the first
  // one past them.
  add_control_entry(PartyState::strip_control.get(), kMouseEventHandler, kPartyPoolRows,
                    GameFn::mode1_chosen_item_press);
  PartyState::strip_left_button.set(
      new_party_button(lower, kStripLeft, kStripLeftPictures, GameFn::mode1_strip_scroll_left));
  PartyState::strip_right_button.set(
      new_party_button(lower, kStripRight, kStripRightPictures, GameFn::mode1_strip_scroll_right));
}

// Both fields are set even when no sprite could be made, so that a 0 there tells later code to
// leave the sprite alone.
void build_sprites() {
  const std::uint32_t standing = new_sprite(kStandingSpriteName, kPlainSpriteFlag);
  PartyState::standing_sprite.set(standing);
  if (standing != 0) {
    game_call<GameFn::control_set_layer>(standing, kStandingLayer);
    game_call<GameFn::sprite_show>(standing);
  }
  const std::uint32_t door = new_sprite(kDoorSpriteName, kPlainSpriteFlag);
  PartyState::door_sprite.set(door);
  if (door != 0) {
    add_control_entry(door, kMouseEventHandler, 0, GameFn::mode1_menu_click);
    // The caller value is only a yes or no for mode1_hover_cursor: the door's own address is
    // nonzero and gives the pointing cursor, while the 0 of the leave entry gives the standard
    // one.
    add_control_entry(door, kEnterHandler, door, GameFn::mode1_hover_cursor);
    add_control_entry(door, kLeaveHandler, 0, GameFn::mode1_hover_cursor);
    game_call<GameFn::sprite_show>(door);
  }
}

// This helper and the three below pass over a field of 0, so show_view_1 can run through all its
// steps when a slider sprite could not be made.
void hide_slider(GuestField<std::uint32_t> sprite) {
  if (sprite.get() != 0) game_call<GameFn::sprite_hide>(sprite.get());
}
void show_slider(GuestField<std::uint32_t> sprite) {
  if (sprite.get() != 0) game_call<GameFn::sprite_show>(sprite.get());
}
void slider_sequence(GuestField<std::uint32_t> sprite, std::int32_t sequence) {
  if (sprite.get() != 0) game_call<GameFn::sprite_set_sequence>(sprite.get(), sequence);
}
void slider_layer(GuestField<std::uint32_t> sprite, std::int32_t layer) {
  if (sprite.get() != 0) game_call<GameFn::control_set_layer>(sprite.get(), layer);
}

// Makes the four sprites in table order and sets the layers afterwards. `kind` chooses only the
// sequence the gate starts with.
void make_slider_sprites(std::int32_t kind) {
  for (const SliderSprite& slider : kSliderSprites) {
    const std::uint32_t sprite = new_sprite(slider.name, kSliderSpriteFlag);
    slider.kept_in.set(sprite);
    if (sprite == 0) continue;
    UiControl(sprite).add_flags(slider.control_flags);
    // The table holds fields, not roles, so the gate is recognised by the guest address of its
    // field. The other three sprites are done at this point.
    if (slider.kept_in.address() != PartyState::gate_sprite.address()) continue;
    // Presses, releases and held buttons all need an entry: mode1_swallow_clicks consumes them
    // while the gate is shown, and a kind left out would reach the controls beneath.
    for (const std::uint8_t handler : {kMouseEventHandler, kReleaseHandler, kMouseHeldHandler})
      add_control_entry(sprite, handler, 0, GameFn::mode1_swallow_clicks);
    game_call<GameFn::sprite_set_sequence>(sprite, kind);
  }
  slider_layer(PartyState::gate_sprite, kGateLayer);
  slider_layer(PartyState::marker_sprite, kMarkerLayer);
  slider_layer(PartyState::vertical_slider, kSliderLayer);
  slider_layer(PartyState::horizontal_slider, kSliderLayer);
}

// The table has 4 bytes for each kind, two signed 16-bit numbers. `word` is a byte offset, 0 for
// the horizontal target and 2 for the vertical one, so kind 3 with `word` 2 reads at byte 14.
std::int16_t slide_target(std::int32_t kind, std::uint32_t word) {
  return rds16(PartyState::kSlideTargets + 4 * static_cast<std::uint32_t>(kind) + word);
}

// Brings all sprites back to their starting state before anything is shown, since a former slide
// may have left the sliders elsewhere and the marker visible. An unset location kind counts as
// kind 0, because the kind indexes the target table.
void show_view_1() {
  const std::int32_t kind = party_location_kind() == kUnsetKind ? 0 : party_location_kind();
  if (PartyState::gate_sprite.get() == 0) make_slider_sprites(kind);
  hide_slider(PartyState::marker_sprite);
  hide_slider(PartyState::horizontal_slider);
  hide_slider(PartyState::vertical_slider);
  place_party_sprite(PartyState::vertical_slider, kVerticalX, kVerticalStartY);
  place_party_sprite(PartyState::horizontal_slider, kHorizontalStartX, kHorizontalY);
  slider_sequence(PartyState::gate_sprite, kind);
  show_slider(PartyState::gate_sprite);
  // The gate is already shown and the sliders are still hidden during this call; they appear once
  // it has returned.
  game_call<GameFn::run_modal_dialog>(kScreenRoot, 0u);
  show_slider(PartyState::horizontal_slider);
  show_slider(PartyState::vertical_slider);
  // Positions, targets and arrived flags belong together: a flag left at 1 from the slide before
  // would contradict the new start position.
  PartyState::vertical_y.set(kVerticalStartY);
  PartyState::vertical_target.set(slide_target(kind, 2));
  PartyState::horizontal_x.set(kHorizontalStartX);
  PartyState::horizontal_target.set(slide_target(kind, 0));
  PartyState::vertical_arrived.set(0);
  PartyState::horizontal_arrived.set(0);
  // The slide sound plays at a third of the set volume, rounded down: 100 gives 33. A sound entry
  // of 0 is skipped.
  if (const std::uint32_t slide = PartyState::sound(kMode1SlideSound).entry().get(); slide != 0)
    game_call<GameFn::sound_play>(
        slide, static_cast<std::int32_t>(rd32(kSoundVolume)) / kSlideVolumeDivisor);
  // Kind 0 stands for no destination, and it matches itself here. Only the vertical target is
  // compared, so a kind whose vertical number equals that of kind 0 plays the sound too.
  if (slide_target(0, 2) == PartyState::vertical_target.get())
    game_call<GameFn::play_sound_and_wait>(kNoDestinationSoundName, kStartWithoutWaiting);
}

// Undoes show_view_1 in reverse: sliders and marker go first, the gate last. A gate field of 0
// means that view 1 has not made its sprites, so only the redraw remains.
void show_view_0() {
  if (PartyState::gate_sprite.get() != 0) {
    hide_slider(PartyState::vertical_slider);
    hide_slider(PartyState::horizontal_slider);
    hide_slider(PartyState::marker_sprite);
    game_call<GameFn::run_modal_dialog>(kScreenRoot, 0u);
    hide_slider(PartyState::gate_sprite);
  }
  ask_party_panel_redraw();
}

void draw_switch(GuestField<std::uint32_t> control, std::uint32_t picture) {
  const UiControl area(control.get());
  game_call<GameFn::draw_picture>(area.left().get(), area.top().get(), picture);
}

void mark_switch(GuestField<std::uint32_t> control) {
  const UiControl area(control.get());
  game_call<GameFn::mark_rect_dirty>(area.left().get(), area.top().get(), area.right().get(),
                                     area.bottom().get());
}

}  // namespace

// Hangs the root's handlers first, then builds the two areas and the sprites. The drag handler is
// entered for both the held button and its release.
void mode1_build_controls(std::uint32_t root) {
  add_control_entry(root, kMouseHeldHandler, 0, GameFn::mode1_drag_handler);
  add_control_entry(root, kReleaseHandler, 0, GameFn::mode1_drag_handler);
  add_control_entry(root, kPassHandler, 0, GameFn::mode1_scene_step);
  build_upper_area(root);
  build_lower_panel(root);
  build_sprites();
}

// The order matters: the old slide sound stops before show_view_1 can start it again, the view is
// stored before the panel is asked to redraw, and the switch pictures are drawn after the view has
// changed.
std::int32_t mode1_switch_view(std::uint32_t control, std::uint32_t entry, std::uint32_t) {
  if (control != 0) {
    if (interface_sound(InterfaceSound::view_switch) != 0)
      play_interface_sound(InterfaceSound::view_switch);
  }
  if (const std::uint32_t slide = PartyState::sound(kMode1SlideSound).entry().get(); slide != 0)
    game_call<GameFn::sound_stop>(slide);
  // The entry is read whatever `control` is, so a call with `control` 0 must still bring an entry
  // that holds the view.
  const auto view = static_cast<std::int32_t>(UiHandler(entry).caller_value().get());
  PartyState::view.set(view);
  // A value other than 1 gets the pictures and the steps of view 0, though it is stored in
  // PartyState::view as it came.
  const std::uint32_t* pictures = view == 1 ? kView1Pictures : kView0Pictures;
  const std::uint32_t first = party_bundle_picture(pictures[0]);
  const std::uint32_t second = party_bundle_picture(pictures[1]);
  if (view == 1)
    show_view_1();
  else
    show_view_0();
  draw_switch(PartyState::switch_to_0, first);
  draw_switch(PartyState::switch_to_1, second);
  mark_switch(PartyState::switch_to_0);
  mark_switch(PartyState::switch_to_1);
  return kEventConsumed;
}
