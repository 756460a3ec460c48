#include "game/locations/panel_handlers.h"

#include "game/binding/game_function.h"
#include "game/interface/buttons.h"
#include "game/records/ui_control.h"
#include "game/locations/location_music.h"
#include "game/locations/location_screen_redraw.h"
#include "game/records/location_screen_state.h"
#include "game/locations/panel_modes.h"
#include "game/shell/memory.h"
#include "game/records/sound_entry.h"
#include "game/records/location_record.h"
#include "game/location_objects/object_actions.h"
#include "runtime/machine/guest_memory.h"

namespace {

constexpr std::int32_t kPanelGoesOn = -1;
constexpr std::int32_t kPanelTaken = -2;

// The game menu as the location screen runs it, and its result that leaves
// the location.
constexpr std::uint32_t kMenuFromLocation = 1;
constexpr std::uint32_t kMenuLeaves = 255;
constexpr std::uint32_t kMenuResultParameter = 0xFF00;

// The label line: cleared to this colour, the label in this font.
constexpr std::uint8_t kLabelBackground = 128;
constexpr std::uint32_t kLabelFont = 2;

// The 0x7002 control's confirmation: its sound (a name of the game's data,
// neither decoded ahead nor looping), and its message box, built in a block
// of its own at the screen's centre with the box text and button labels of
// the game's data.
constexpr std::uint32_t kConfirmObject = 0x7002;
constexpr std::uint32_t kConfirmSoundName = 0x4F3F82;
constexpr std::uint32_t kConfirmBoxBytes = 332;
constexpr std::int32_t kConfirmBoxX = 320;
constexpr std::int32_t kConfirmBoxY = 200;
constexpr std::uint32_t kConfirmBoxText = 0x4F3FB3;
constexpr std::uint32_t kConfirmBoxLabels = 0x559780;
constexpr std::uint32_t kConfirmBoxLoopMode = 1;
constexpr std::uint32_t kFirstButton = 0;
constexpr std::int32_t kConfirmActs = 0;
// Object action 0 (use) with no other object and no point.
constexpr std::uint32_t kNoConfirmOther = static_cast<std::uint32_t>(-1);

void clear_when_set(GuestField<std::uint8_t> flag) {
  if (flag.get() != 0) flag.set(0);
}

void play_confirm_sound() {
  const GuestField<std::uint32_t> sound = kLocationSoundEntries[0];
  if (sound.get() == 0) sound.set(game_call<GameFn::sound_load>(kConfirmSoundName, 0u, 0u));
  game_call<GameFn::sound_play>(sound.get(), game_call<GameFn::get_sound_volume>());
}

// The number of the button chosen in the confirmation box; a box whose
// block cannot be had is never opened and counts as no confirmation.
std::uint32_t confirmation_answer() {
  const std::uint32_t box =
      game_call<GameFn::mem_alloc_2>(kConfirmBoxBytes, kNoSourceFile, kNoSourceLine);
  if (box == 0) return kFirstButton + 1;
  game_call<GameFn::open_message_box>(box, kConfirmBoxX, kConfirmBoxY, kConfirmBoxText,
                                      kConfirmBoxLabels, kConfirmObject, 0u);
  const std::uint32_t answer = game_call<GameFn::run_modal_dialog>(box, kConfirmBoxLoopMode);
  game_call<GameFn::mem_release>(game_call<GameFn::close_message_box>(box, 0u));
  return answer;
}

}  // namespace

std::int32_t open_game_menu() {
  put_held_item_back();
  const std::uint32_t result = game_call<GameFn::run_game_menu>(kMenuFromLocation);
  if (result == kMenuLeaves) {
    if (rd8(kSoundEffectsOn) == 0) {
      clear_when_set(LocationMusicFlags::started);
      clear_when_set(LocationMusicFlags::pending);
    }
    return static_cast<std::int32_t>(kMenuLeaves);
  }
  if ((result & kMenuResultParameter) != 0) return static_cast<std::int32_t>(result);
  return kPanelTaken;
}

std::int32_t draw_panel_label(std::uint32_t control, std::uint32_t, std::uint32_t) {
  const UiControl line(control);
  const std::int32_t x0 = line.left().get();
  const std::int32_t y0 = line.top().get();
  game_call<GameFn::fill_screen_rect>(x0, y0, std::int32_t{line.right().get()},
                                      std::int32_t{line.bottom().get()}, kLabelBackground);
  if (const std::uint32_t text = kLocationSliderLabel.get(); text != 0) {
    game_call<GameFn::save_text_state>();
    game_call<GameFn::select_font>(kLabelFont);
    game_call<GameFn::draw_text>(x0, y0, text);
    game_call<GameFn::restore_text_state>();
  }
  return kPanelGoesOn;
}

std::int32_t control_cursor_enter_leave(std::uint32_t, std::uint32_t entry, std::uint32_t) {
  game_call<GameFn::push_pop_cursor>(UiHandler(entry).caller_value().get() == 0 ? kCursorPush
                                                                                 : kCursorPop);
  return kPanelGoesOn;
}

std::int32_t panel_confirm_click(std::uint32_t, std::uint32_t, std::uint32_t) {
  if (kLocationPanelSwitch.get() == 0) return kPanelGoesOn;
  play_confirm_sound();
  if (confirmation_answer() != kFirstButton) return kPanelTaken;
  const std::uint32_t object = game_call<GameFn::object_resolve>(kConfirmObject);
  const auto player = static_cast<std::uint32_t>(kLocationPlayerCharacter.get());
  const std::uint32_t location = current_location();
  wr32(location + kLocationActor, player);
  wr32(location + kLocationActorRecord, game_call<GameFn::object_resolve>(player));
  game_call<GameFn::object_do_action>(object, std::uint32_t{kActOnObject}, player, kNoConfirmOther,
                                      kNoConfirmOther, kNoConfirmOther);
  return kConfirmActs;
}
