#include "game/locations/view_hover.h"

#include <cstdlib>

#include "game/binding/game_function.h"
#include "game/registry/registry.h"
#include "game/crt/guest_text.h"
#include "game/interface/numbered_texts.h"
#include "game/records/ui_control.h"
#include "game/records/location_screen_state.h"
#include "game/locations/view_clicks.h"
#include "game/records/sprite_record.h"
#include "game/shell/guest_format.h"
#include "game/records/location_record.h"
#include "game/records/object_records.h"
#include "runtime/machine/guest_memory.h"

namespace {

// The action text's fields: the character at +190 is the closing dash,
// each field holds at most 51 characters.
constexpr std::uint32_t kActionText = kObjectConversation;
constexpr std::uint32_t kActionTextClosingDash = 190;
constexpr std::uint32_t kActionFieldBytes = 52;
constexpr std::uint8_t kFieldDash = '-';

// Texts and formats of the game's data.
constexpr std::uint32_t kDefaultVerb = 0x4F3EC4;
constexpr std::uint32_t kDefaultPreposition = 0x4F3EC8;
constexpr std::uint32_t kDashMissingLine = 0x4F3ECB;
constexpr std::uint32_t kTwoObjectLabelFormat = 0x4F3EE0;
constexpr std::uint32_t kOneObjectLabelFormat = 0x4F3EEC;
constexpr std::uint32_t kItemSlotLabelFormat = 0x4F3EF2;
constexpr std::uint32_t kObjectLabelFormat = 0x4F3EF8;
constexpr std::uint32_t kNoSpriteFileText = 0x4F3EFE;

// Objects of these kinds get no label.
constexpr std::uint8_t kUnlabelledKindLow = 2;
constexpr std::uint8_t kUnlabelledKindHigh = 3;
// Ids up to the acting object's are characters: no label of an item used on
// them, no drag.
constexpr std::int32_t kLastUnusableId = kActingObjectRef;
// Cursor kinds of objects with a special cursor start here; bit 0 of the
// object's cursor flags shows it in walk mode.
constexpr std::int32_t kSpecialCursorKinds = 8;
constexpr std::int8_t kSpecialCursorInWalkMode = 0x01;
// What set_cursor_kind is told beside the kind (it does not read it).
constexpr std::uint32_t kNoObjectCursor = 0;
constexpr std::uint32_t kObjectCursor = 1;

constexpr std::int32_t kDragDistance = 15;
constexpr std::int32_t kNoObjectLabelled = -1;
constexpr std::uint32_t kSpriteFileNameBytes = 256;

constexpr std::uint32_t kLabelBuffer = kLocationSliderLabelFlag.address();

bool valid_mode(std::int8_t mode) { return mode >= kLookMode && mode <= kUseMode; }

std::uint32_t mode_verb(std::int8_t mode) {
  return rd32(kLocationModeVerbs + 4 * static_cast<std::uint32_t>(mode));
}

void show_label() {
  kLocationSliderLabel.set(kLabelBuffer);
  if (const std::uint32_t line = kLocationLabelLine.get(); line != 0)
    UiControl(line).add_flags(kControlRedraw);
}

void clear_label() {
  wr8(kLabelBuffer, 0);
  kLocationSliderLabel.set(0);
  if (const std::uint32_t line = kLocationLabelLine.get(); line != 0)
    UiControl(line).add_flags(kControlRedraw);
  kLocationHandlerWord.set(kNoObjectLabelled);
}

template <typename... Words>
void write_label(std::uint32_t format, Words... words) {
  format_guest_words_into(kLabelBuffer, kLocationLabelBytes, format, words...);
}

bool has_name(std::uint32_t object) { return rd8(object + kObjectName) != 0; }

// The position of the nearest dash at or before `from` inside the action
// text of `object`, or the position just before the text when there is none.
std::uint32_t dash_before(std::uint32_t object, std::uint32_t from) {
  for (std::uint32_t at = from; at >= kActionText; --at)
    if (rd8(object + at) == kFieldDash) return at;
  return kActionText - 1;
}

// The field that starts after `dash` up to the next dash, cut to the
// buffer's 51 characters.
void copy_field(std::uint32_t buffer, std::uint32_t object, std::uint32_t dash) {
  std::uint32_t length = 0;
  for (std::uint32_t at = dash + 1;
       at <= kActionTextClosingDash && length + 1 < kActionFieldBytes &&
       rd8(object + at) != kFieldDash && rd8(object + at) != 0;
       ++at)
    wr8(buffer + length++, rd8(object + at));
  wr8(buffer + length, 0);
}

void set_cursor(std::int32_t kind, std::uint32_t variant) {
  game_call<GameFn::set_cursor_kind>(kind, variant);
}

// The label of what lies under the pointer, made when it reaches another
// object.
void label_object(std::uint32_t object, std::int8_t mode) {
  if (kLocationHeldItem.get() != 0) {
    if (const std::uint32_t held = game_call<GameFn::object_resolve>(held_item_object_id()); held != 0)
      game_call<GameFn::compose_action_label>(held, object);
  } else if (const std::uint32_t dragged =
                 rd32(current_location() + kLocationSecondActorRecord);
             kLocationHandlerFlag.get() != 0 && dragged != 0 && dragged != object) {
    if (has_name(object)) game_call<GameFn::compose_action_label>(dragged, object);
  } else if (has_name(object)) {
    if (mode == kUseMode) {
      if (rds32(object + kObjectId) > kLastUnusableId)
        game_call<GameFn::compose_action_label>(object, 0u);
    } else if (valid_mode(mode)) {
      write_label(kObjectLabelFormat, mode_verb(mode), object + kObjectName);
    }
  }
  show_label();
}

// The dragged object's picture as the cursor: its sprite made for a moment
// from the sprite file named by its numbered text. An object without one,
// or with the text that names no file, shows no picture: the drag stays
// pending and its release still drops the object.
void show_dragged_object(std::uint32_t object) {
  const std::int32_t id = rds32(object + kObjectId);
  const std::uint32_t file = numbered_file_name(id);
  if (file == 0) return;
  const GuestFrame name(kSpriteFileNameBytes);
  copy_guest_text_bounded(name.address(), file, kSpriteFileNameBytes - 1);
  if (game_call<GameFn::strcmp>(name.address(), kNoSpriteFileText) == 0) return;
  const std::uint32_t block = game_call<GameFn::mem_alloc_2>(Sprite::kBytes, 0u, 0u);
  const std::uint32_t sprite =
      block == 0 ? 0 : game_call<GameFn::sprite_create>(block, name.address(), 0u);
  if (sprite != 0) game_call<GameFn::sprite_animate>(sprite);
  game_call<GameFn::cursor_from_sprite_frame>(sprite, id);
  kLocationHandlerFlag.set(1);
  if (sprite != 0)
    game_call<GameFn::mem_release>(game_call<GameFn::sprite_delete>(sprite, 0u));
  else if (block != 0)
    game_call<GameFn::mem_release>(block);
}

}  // namespace

void compose_action_label(std::uint32_t first, std::uint32_t second) {
  const GuestFrame fields(2 * kActionFieldBytes);
  std::uint32_t verb = kDefaultVerb;
  std::uint32_t preposition = kDefaultPreposition;
  if (rd8(first + kActionTextClosingDash) == kFieldDash) {
    const std::uint32_t last = dash_before(first, kActionTextClosingDash - 1);
    const std::uint32_t before_last =
        last < kActionText ? last : dash_before(first, last - 1);
    if (before_last < kActionText) game_call<GameFn::debug_printf>(kDashMissingLine);
    verb = fields.address();
    preposition = fields.address() + kActionFieldBytes;
    copy_field(verb, first, before_last);
    copy_field(preposition, first, last);
  }
  if (second != 0 && rd8(preposition) != 0)
    write_label(kTwoObjectLabelFormat, verb, first + kObjectName, preposition,
                second + kObjectName);
  else
    write_label(kOneObjectLabelFormat, verb, first + kObjectName);
}

std::int32_t hover_location_view(std::uint32_t, std::uint32_t, std::uint32_t event) {
  const UiEvent mouse(event);
  if (mouse.mouse_y().get() > kViewBottomRow) return kEventPassesOn;
  const std::uint32_t object = game_call<GameFn::find_object_at_point>(event);
  const std::int8_t mode = kLocationPanelMode.get();
  if (object == 0 || rd8(object + kObjectKind) == kUnlabelledKindLow ||
      rd8(object + kObjectKind) == kUnlabelledKindHigh) {
    clear_label();
    const std::uint32_t area =
        mode == kWalkMode
            ? game_call<GameFn::locate_walk_area>(0u, mouse.mouse_x().get(),
                                                  mouse.mouse_y().get(), 0u, 0u)
            : kNoObjectCursor;
    set_cursor(mode, area);
    return kEventPassesOn;
  }
  if (const std::int32_t id = rds32(object + kObjectId); id != kLocationHandlerWord.get()) {
    kLocationHandlerWord.set(id);
    label_object(object, mode);
  }
  const std::int8_t cursor_flags = rds8(object + kObjectByte50);
  if (mode == kWalkMode && cursor_flags > 0 && (cursor_flags & kSpecialCursorInWalkMode) != 0)
    set_cursor(kSpecialCursorKinds + rds8(object + kObjectByte49), kNoObjectCursor);
  else
    set_cursor(mode, kObjectCursor);
  return kEventPassesOn;
}

std::int32_t hover_item_slot(std::uint32_t, std::uint32_t entry, std::uint32_t) {
  const std::int8_t mode = kLocationPanelMode.get();
  const std::uint32_t index = UiHandler(entry).caller_value().get() +
                              static_cast<std::uint32_t>(kLocationFirstVisibleItem.get());
  const std::uint32_t item = kLocationPanelItems.get() + index * kLocationPanelItemBytes;
  const std::uint32_t held = kLocationHeldItem.get();
  if (index >= kLocationPanelItemCount.get() || item == held) {
    set_cursor(mode, kNoObjectCursor);
    return kEventPassesOn;
  }
  const std::uint32_t object = game_call<GameFn::object_resolve>(rds32(item));
  if (object == 0) return kEventPassesOn;
  if (mode == kLookMode || (mode == kUseMode && held == 0)) {
    set_cursor(mode, kObjectCursor);
    write_label(kItemSlotLabelFormat, mode_verb(mode), object + kObjectName);
    show_label();
  } else if (mode == kUseMode && held_item_object_id() > kLastUnusableId) {
    const std::uint32_t held_object = game_call<GameFn::object_resolve>(held_item_object_id());
    set_cursor(mode, kObjectCursor);
    if (held_object != 0) game_call<GameFn::compose_action_label>(held_object, object);
    show_label();
  }
  return kEventPassesOn;
}

std::int32_t drag_location_object(std::uint32_t control, std::uint32_t entry,
                                  std::uint32_t event) {
  if (!location_actor_can_act()) return kEventPassesOn;
  if (kLocationHandlerValue.get() == kLocationNoDragStart) return kEventConsumed;
  if (kLocationHandlerFlag.get() != 0) {
    game_call<GameFn::hover_location_view>(control, entry, event);
    return kEventConsumed;
  }
  const UiEvent mouse(event);
  const std::int64_t dx = std::int64_t{kLocationHandlerValue.get()} - mouse.mouse_x().get();
  const std::int64_t dy = std::int64_t{kLocationDragStartY.get()} - mouse.mouse_y().get();
  if (std::abs(dx) <= kDragDistance && std::abs(dy) <= kDragDistance) return kEventConsumed;
  const std::uint32_t object = rd32(current_location() + kLocationSecondActorRecord);
  if (object != 0 && rds32(object + kObjectId) > kLastUnusableId) show_dragged_object(object);
  return kEventConsumed;
}
