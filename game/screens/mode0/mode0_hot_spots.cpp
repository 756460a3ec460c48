#include "game/screens/mode0/mode0_hot_spots.h"

#include "game/binding/game_function.h"
#include "game/crt/guest_text.h"
#include "game/records/ui_control.h"
#include "game/pictures/sprite_globals.h"
#include "game/records/sprite_record.h"
#include "game/screens/interface_sounds.h"
#include "game/screens/mode0/mode0_state.h"
#include "game/screens/screen_conversations.h"
#include "game/screens/screen_frames.h"
#include "game/records/location_record.h"
#include "runtime/machine/guest_memory.h"

namespace {

// The label strip: its rectangle, colour and font, and where labels stand.
constexpr std::int32_t kLabelStripLeft = 492, kLabelStripTop = 392, kLabelStripRight = 593, kLabelStripBottom = 407;
constexpr std::uint32_t kLabelStripColour = 128;
constexpr std::uint32_t kLabelStripFont = 2;
constexpr std::int32_t kLabelCentre = 543;

// The cursor shapes: the default, the one for the areas that talk or show
// (codes 50 to 54) and the one for all others.
constexpr std::int32_t kDefaultCursor = -1;
constexpr std::int32_t kTalkCursor = 2;
constexpr std::int32_t kPointCursor = 3;
constexpr std::uint32_t kCursorVariant = 1;

// Action codes.
constexpr std::int32_t kChoosePartner = 2;
constexpr std::int32_t kLeaveForFour = 4;
constexpr std::int32_t kLeaveForFive = 5;
constexpr std::int32_t kLeaveForSeven = 7;
constexpr std::int32_t kGroupAction = 48;
constexpr std::int32_t kThreeWayMenu = 49;
constexpr std::int32_t kDialogueHistoryAction = 50;
constexpr std::int32_t kFirstObjectAction = 51, kLastObjectAction = 54;
constexpr std::int32_t kFirstTalkAction = kDialogueHistoryAction;

// The object menus of two actions: the conversation partner (its object
// goes to the conversation screen) and an object of group 4 to act on;
// each with its group, result, texts, place, filter and the three voice
// values of the text said when it offers nothing.
struct GroupMenu {
  std::int32_t group, code;
  std::uint32_t empty_text;
  std::int32_t x, y, filter;
  std::int32_t voice_code;
  std::int16_t voice_1;
  std::int32_t voice_2;
};
constexpr GroupMenu kPartnerMenu{1, kChoosePartner, 0x4F699C, 300, 150, 1, 254, 2, 168};
constexpr GroupMenu kGroupActionMenu{4, kGroupAction, 0x4F69D7, 10, 100, 0, 254, 0, 164};
constexpr std::uint32_t kThreeWayEntries = 0x560C98;
constexpr std::int32_t kThreeWayCount = 3;
constexpr std::int32_t kThreeWayX = 447, kThreeWayY = 85;

// The two sounds of the animated actions (the first plays as the sprite
// opens, the second with its closing), and the history's sound.
struct ActionSounds {
  std::uint32_t opening, closing;
};
constexpr ActionSounds kGroupActionSounds{0x4F69BD, 0x4F69CA};
constexpr ActionSounds kThreeWaySounds{0x4F69F5, 0x4F6A02};
constexpr std::uint32_t kHistorySound = 0x4F69EA;

// The scene sprite's sequences around a menu.
constexpr std::int32_t kSceneSpriteOpening = 1;
constexpr std::int32_t kSceneSpriteClosing = 3;

// The object action and how the location is set up for it.
constexpr std::uint32_t kObjectActionKind = 6;
constexpr std::int32_t kNoActionValue = -1;


std::uint32_t load_action_sound(std::uint32_t name) {
  return game_call<GameFn::sound_load>(name, std::uint8_t{0}, std::uint8_t{0});
}

void play_action_sound(std::uint32_t sound) {
  if (sound != 0) game_call<GameFn::sound_play>(sound, game_call<GameFn::get_sound_volume>());
}

void release_action_sound(std::uint32_t sound) {
  if (sound != 0) game_call<GameFn::sound_release>(sound);
}

// Acts on `object` as the screen's location: with no actor and the
// location's own record as the acting one.
void act_on_object(std::uint32_t object) {
  const std::uint32_t location = current_location();
  wr32(location + kLocationNumber, static_cast<std::uint32_t>(kScreensLocation));
  wr32(location + kLocationActor, 0);
  wr32(location + kLocationActorRecord, game_call<GameFn::object_resolve>(0));
  game_call<GameFn::object_do_action>(object, kObjectActionKind, 0, kNoActionValue,
                                      kNoActionValue, kNoActionValue);
}

std::int32_t choose_from(const GroupMenu& menu) {
  return game_call<GameFn::choose_object_from_group>(
      kScreensLocation, menu.group, menu.code, menu.empty_text, menu.x, menu.y, menu.filter,
      menu.voice_code, menu.voice_1, menu.voice_2);
}

// The scene sprite's animation around a menu: its sounds, the opening
// played to its end, then (after the menu) the closing, which frames of the
// screen show until both the closing sound and the sprite's script ended.
class SceneSpriteAnimation {
 public:
  SceneSpriteAnimation(std::uint32_t sprite, const ActionSounds& sounds)
      : sprite_(sprite), opening_(load_action_sound(sounds.opening)) {
    play_action_sound(opening_);
    closing_ = load_action_sound(sounds.closing);
    game_call<GameFn::sprite_set_sequence>(sprite_, kSceneSpriteOpening);
    game_call<GameFn::sprite_wait_script_end>(kSpriteModuleContext, sprite_);
  }
  SceneSpriteAnimation(const SceneSpriteAnimation&) = delete;
  SceneSpriteAnimation& operator=(const SceneSpriteAnimation&) = delete;

  void close() const {
    game_call<GameFn::sprite_set_sequence>(sprite_, kSceneSpriteClosing);
    play_action_sound(closing_);
    do {
      run_screen_frame();
    } while ((closing_ != 0 && game_call<GameFn::sound_is_playing>(closing_) != 0) ||
             (game_call<GameFn::sprite_get_flags>(sprite_) & Sprite::kScriptEnded) == 0);
  }

  ~SceneSpriteAnimation() {
    release_action_sound(opening_);
    release_action_sound(closing_);
  }

 private:
  std::uint32_t sprite_;
  std::uint32_t opening_;
  std::uint32_t closing_ = 0;
};

std::int32_t act_on_group_choice() {
  {
    const SceneSpriteAnimation animation(kMode0SceneSpriteB.get(), kGroupActionSounds);
    if (choose_from(kGroupActionMenu) == kGroupAction) {
      if (const std::uint32_t object =
              game_call<GameFn::object_resolve>(kMode0ChosenObject.get());
          object != 0)
        act_on_object(object);
    }
    animation.close();
  }
  game_call<GameFn::objects_commit_all>();
  return kEventConsumed;
}

std::int32_t three_way_menu() {
  const SceneSpriteAnimation animation(kMode0SceneSpriteA.get(), kThreeWaySounds);
  const std::int32_t chosen =
      run_mode0_menu(kThreeWayX, kThreeWayY, kThreeWayEntries, kThreeWayCount);
  animation.close();
  return chosen == kEventClose ? kEventConsumed : chosen;
}

std::int32_t show_history() {
  const std::uint32_t sound = load_action_sound(kHistorySound);
  play_action_sound(sound);
  game_call<GameFn::show_dialogue_history>();
  release_action_sound(sound);
  return kEventConsumed;
}

std::int32_t act_on_hot_spot_object(std::uint32_t spot) {
  const std::int32_t id = HotSpotRecord(spot).object().get();
  if (const std::uint32_t object = game_call<GameFn::object_resolve>(id); object != 0) {
    act_on_object(object);
    game_call<GameFn::objects_commit_all>();
  }
  return kEventConsumed;
}

}  // namespace

std::int32_t mode0_hotspot_hover(std::uint32_t, std::uint32_t entry, std::uint32_t) {
  game_call<GameFn::save_text_state>();
  game_call<GameFn::select_font>(kLabelStripFont);
  game_call<GameFn::fill_screen_rect>(kLabelStripLeft, kLabelStripTop, kLabelStripRight, kLabelStripBottom,
                                      kLabelStripColour);
  const std::uint32_t spot = UiHandler(entry).caller_value().get();
  if (spot == 0) {
    game_call<GameFn::set_cursor_kind>(kDefaultCursor, 0u);
  } else {
    const std::uint32_t label = HotSpotRecord(spot).label().get();
    const auto width = static_cast<std::int32_t>(
        game_call<GameFn::measure_text>(label, guest_text_length(label)));
    game_call<GameFn::draw_text>(kLabelCentre - width / 2, kLabelStripTop, label);
    const std::int32_t code = HotSpotRecord(spot).action().get();
    const bool talks = code >= kFirstTalkAction && code <= kLastObjectAction;
    game_call<GameFn::set_cursor_kind>(talks ? kTalkCursor : kPointCursor, kCursorVariant);
  }
  game_call<GameFn::mark_rect_dirty>(kLabelStripLeft, kLabelStripTop, kLabelStripRight, kLabelStripBottom);
  game_call<GameFn::restore_text_state>();
  return kEventPassesOn;
}

std::int32_t mode0_hotspot_click(std::uint32_t, std::uint32_t entry, std::uint32_t) {
  const std::uint32_t spot = UiHandler(entry).caller_value().get();
  const std::int32_t code = HotSpotRecord(spot).action().get();
  switch (code) {
    case kChoosePartner: {
      play_interface_sound(InterfaceSound::click);
      const std::int32_t result = choose_from(kPartnerMenu);
      game_call<GameFn::objects_commit_all>();
      return result;
    }
    case kLeaveForFour:
    case kLeaveForFive:
      play_interface_sound(InterfaceSound::click);
      return code;
    case kLeaveForSeven:
      play_interface_sound(InterfaceSound::hot_spot);
      return code;
    case kGroupAction:
      return act_on_group_choice();
    case kThreeWayMenu:
      return three_way_menu();
    case kDialogueHistoryAction:
      return show_history();
    default:
      if (code >= kFirstObjectAction && code <= kLastObjectAction)
        return act_on_hot_spot_object(spot);
      return kEventConsumed;
  }
}
