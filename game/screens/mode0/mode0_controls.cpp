/*
 * Builds the controls of the mode-0 screen under a given root and attaches their handlers, then,
 * in a separate step, prepares and shows the scene's object sprites. Handles that are needed later
 * are stored in guest fields and records, where the handlers of other modules find them. The
 * speaker and scene sprites are made only while their stored handle is 0 and are otherwise reused,
 * whereas the hot spots, buttons, rows and panel are created anew on each build.
 */
#include "game/binding/game_function.h"
#include "game/shell/control_entries.h"
#include "game/records/ui_control.h"
#include "game/screens/mode0/mode0_screen.h"
#include "game/screens/mode0/mode0_state.h"
#include "game/screens/screen_sprites.h"
#include "game/records/object_records.h"
#include "runtime/machine/guest_memory.h"

namespace {

// A picture button of the screen: its rectangle, its two pictures and its
// third value (an item of the same bundle, or none), its action and where
// it is kept.
struct Mode0Button {
  std::int32_t x0, y0, x1, y1;
  // This is the field that holds the bundle's handle, not the handle itself: the table is a
  // compile-time constant, so the handle is read only when the buttons are built.
  GuestField<std::uint32_t> bundle;
  std::uint32_t pictures[2];
  // A flag is needed because 0 is a valid item number, as the scroll-up button's first picture
  // shows.
  bool third_is_item;
  std::uint32_t third_item;
  GameFn action;
  std::uint32_t kept_in;  // 0: not kept
};

constexpr Mode0Button kMode0Buttons[] = {
    {3, 421, 48, 479, kMode0BundleA, {18, 19}, false, 0, GameFn::mode0_game_menu_button, 0},
    {484, 426, 604, 467, kMode0BundleB, {3, 2}, false, 0, GameFn::mode0_view_toggle,
     kMode0ViewButton.address()},
    {117, 426, 164, 449, kMode0BundleA, {0, 1}, true, 2, GameFn::mode0_log_scroll_up,
     kMode0ScrollUpButton.address()},
    {117, 450, 164, 473, kMode0BundleA, {3, 4}, true, 5, GameFn::mode0_log_scroll_down,
     kMode0ScrollDownButton.address()},
};

// The speaker sprite's file and layer; the log rows (20 pixels apart) and
// the text panel above them.
constexpr std::uint32_t kHubSpeakerSprite = 0x4F6B57;
constexpr std::int32_t kHubSpeakerLayer = 1000;
constexpr std::int32_t kLogRowLeft = 171, kLogRowTop = 423, kLogRowRight = 465, kLogRowBottom = 438;
constexpr std::int32_t kLogRowStep = 20;
constexpr std::int32_t kTextPanelLeft = 3, kTextPanelTop = 387;
constexpr std::int32_t kTextPanelRight = 466, kTextPanelBottom = 416;
constexpr std::uint32_t kTextPanelCallerValue = 3;

// The scene object sprite that sometimes starts with its other sequence:
// when the two low bits of a random draw are set.
constexpr std::uint32_t kSometimesOtherSprite = 1;
constexpr std::uint32_t kOtherSequenceBits = 3;
constexpr std::int32_t kOtherSequence = 5;
constexpr std::uint32_t kSpriteLinked = 1;

std::uint32_t new_hub_control(std::uint32_t parent, std::int32_t x0, std::int32_t y0,
                              std::int32_t x1, std::int32_t y1) {
  // The record is allocated first and the control is then created in it; callers use the handle
  // that create_control returns.
  const std::uint32_t block = screen_record_block(GameFn::mode0_controls_build, UiControl::kBytes);
  return game_call<GameFn::create_control>(block, parent, x0, y0, x1, y1, 0u);
}

void build_hot_spots(std::uint32_t root) {
  for (std::uint32_t i = 0; i < kMode0HotSpotCount; ++i) {
    const HotSpotRecord spot = mode0_hot_spot(i);
    const std::int32_t x = spot.x().get(), y = spot.y().get();
    const std::uint32_t control =
        new_hub_control(root, x, y, x + spot.width().get() - 1, y + spot.height().get() - 1);
    spot.control().set(control);
    game_call<GameFn::control_set_layer>(control, spot.layer().get());
    add_control_entry(control, kEnterHandler, spot.address(), GameFn::mode0_hotspot_hover);
    add_control_entry(control, kMouseEventHandler, spot.address(), GameFn::mode0_hotspot_click);
    // Entering and leaving share one handler, which tells them apart by this value. It must stay 0
    // here, since any other value would be read as the address of a hot spot record.
    add_control_entry(control, kLeaveHandler, 0, GameFn::mode0_hotspot_hover);
  }
}

void build_buttons(std::uint32_t root) {
  for (const Mode0Button& button : kMode0Buttons) {
    const std::uint32_t bundle = button.bundle.get();
    const auto item = [bundle](std::uint32_t n) {
      return game_call<GameFn::get_bundle_item>(bundle, n);
    };
    const std::uint32_t first = item(button.pictures[0]);
    const std::uint32_t second = item(button.pictures[1]);
    const std::uint32_t third = button.third_is_item ? item(button.third_item) : 0;
    const std::uint32_t block = screen_record_block(GameFn::mode0_controls_build, kButtonBytes);
    // The action is passed as a guest address, because the button keeps it in guest memory.
    const std::uint32_t control = game_call<GameFn::create_button>(
        block, root, button.x0, button.y0, button.x1, button.y1, first, second, third,
        guest_address_of(button.action));
    // Kept handles let other code reach a button after the build; drawing the log rows enables and
    // disables the scroll buttons through theirs.
    if (button.kept_in != 0) wr32(button.kept_in, control);
  }
}

// An existing speaker sprite is only shown again. The layer is set in both cases, so a reused
// sprite gets its place back too.
void build_speaker() {
  if (kMode0SpeakerSprite.get() != 0)
    game_call<GameFn::sprite_show>(kMode0SpeakerSprite.get());
  else
    kMode0SpeakerSprite.set(screen_sprite_from(GameFn::mode0_controls_build, kHubSpeakerSprite, 1));
  game_call<GameFn::control_set_layer>(kMode0SpeakerSprite.get(), kHubSpeakerLayer);
}

void build_rows_and_panel(std::uint32_t root) {
  for (std::uint32_t row = 0; row < kMode0ListRowCount; ++row) {
    // Row 2, for example, is shifted by 40 and covers y 463 to 478 instead of 423 to 438.
    const std::int32_t shift = kLogRowStep * static_cast<std::int32_t>(row);
    const std::uint32_t control =
        new_hub_control(root, kLogRowLeft, kLogRowTop + shift, kLogRowRight, kLogRowBottom + shift);
    mode0_list_row(row).set(control);
    // The row number is the caller value of both handlers, which add it to the log's top index to
    // find their entry.
    add_control_entry(control, kDrawHandler, row, GameFn::mode0_log_row_draw);
    add_control_entry(control, kMouseEventHandler, row, GameFn::mode0_log_row_click);
  }
  const std::uint32_t panel =
      new_hub_control(root, kTextPanelLeft, kTextPanelTop, kTextPanelRight, kTextPanelBottom);
  kMode0TextPanel.set(panel);
  add_control_entry(panel, kDrawHandler, kTextPanelCallerValue, GameFn::mode0_text_panel_draw);
}

// The scene object sprite of the record, made and linked with its object
// when it does not exist yet.
std::uint32_t scene_object_sprite(const SceneSpriteRecord& record) {
  // A stored handle ends the work here, so the script value and the linked state are set only when
  // the sprite is made.
  if (record.sprite().get() != 0) return record.sprite().get();
  const std::uint32_t sprite =
      screen_sprite_from(GameFn::mode0_scene_sprites_show, record.file_name().get(), 1);
  record.sprite().set(sprite);
  game_call<GameFn::sprite_set_script_value>(
      sprite, game_call<GameFn::object_resolve>(record.object().get()));
  if (const std::uint32_t linked = game_call<GameFn::sprite_get_linked_record>(sprite);
      linked != 0)
    wr32(linked + kObjectSpriteState, kSpriteLinked);
  return sprite;
}

}  // namespace

// Both picture bundles must be loaded before this runs, since build_buttons takes its pictures
// from them. The key handler sits on the root itself.
void mode0_controls_build(std::uint32_t root) {
  add_control_entry(root, kKeyHandler, 0, GameFn::mode0_key_handler);
  build_hot_spots(root);
  build_buttons(root);
  build_speaker();
  build_rows_and_panel(root);
}

void mode0_scene_sprites_show() {
  for (std::uint32_t j = 0; j < kMode0SceneSpriteCount; ++j) {
    const SceneSpriteRecord record = mode0_scene_sprite(j);
    const std::uint32_t sprite = scene_object_sprite(record);
    // This also resets a reused sprite, so the other sequence from an earlier showing does not
    // carry over.
    game_call<GameFn::sprite_set_sequence>(sprite, 0);
    // The random draw comes before the index test, so one number is drawn for each sprite.
    // Swapping the two conditions would draw fewer and shift the random sequence for whatever
    // draws next.
    if ((game_call<GameFn::rand>() & kOtherSequenceBits) == kOtherSequenceBits &&
        j == kSometimesOtherSprite)
      game_call<GameFn::sprite_set_sequence>(sprite, kOtherSequence);
    game_call<GameFn::control_set_layer>(sprite, record.layer().get());
    game_call<GameFn::sprite_show>(sprite);
    // The object's link back to its sprite is written on each showing, also for a reused sprite;
    // an id that resolves to 0 is skipped.
    if (const std::uint32_t object = game_call<GameFn::object_resolve>(record.object().get());
        object != 0)
      wr32(object + kObjectSprite, sprite);
  }
  // The root is run once, after all the sprites are shown, with 0 where the message box passes 1
  // to wait for a button.
  game_call<GameFn::run_modal_dialog>(kScreenRoot, 0u);
}
