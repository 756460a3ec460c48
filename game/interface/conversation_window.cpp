/*
 * Carries a spoken line from opening to closing, either as a text panel with a portrait or as a
 * portrait alone at the anchor while the voice is heard. Opening builds the controls inside the
 * caller's record, starts the talking sequences and installs the pass check. From then on the pass
 * check and the input handler decide by their answers when the window is done with. Both can stop
 * the talking early and closing stops it again, so stopping has to bear repetition. The voice,
 * line array, catcher and cursor fields record what closing must undo, while the conversation
 * settings outlive the window.
 */
#include "game/interface/conversation_window.h"

#include <algorithm>

#include "game/binding/game_function.h"
#include "game/debug/mouse_input.h"
#include "game/interface/buttons.h"
#include "game/shell/control_entries.h"
#include "game/interface/dialog_root.h"
#include "game/interface/dialog_text_panel.h"
#include "game/interface/modal_dialog.h"
#include "game/records/cursor_shape_state.h"
#include "game/screen/frame_globals.h"
#include "game/records/game_clock.h"
#include "game/records/dialogue_state.h"
#include "game/shell/menu_controls.h"
#include "game/records/object_records.h"
#include "game/interface/numbered_texts.h"
#include "game/records/ui_control.h"
#include "runtime/machine/guest_memory.h"

namespace {

// The portrait's talking and quiet sequences (also the layout sprite's).
constexpr std::int32_t kPortraitTalking = 2, kPortraitQuiet = 1;
// Speakers below this may be the dialogue partner.
constexpr std::int32_t kPartnerSpeakers = 16;
// A world object's sprite state when that sprite stands for it.
constexpr std::int32_t kObjectSpriteInScene = 1;
// The catcher lies behind the window, in front of the screen.
constexpr std::int32_t kCatcherLayerBehind = 10;
// Compared with the first word of a key event; the one key that can leave the window open.
constexpr std::int32_t kConversationBackspace = 8;
// The dialog loop's result when the window is done with.
constexpr std::int32_t kConversationEnds = 0;
// The colour the portrait's place is cleared with when it leaves the anchor.
constexpr std::uint8_t kPortraitClearColour = 128;
// Set together when the portrait starts talking and cleared together when its place is wiped, so
// both uses must keep the same bits.
constexpr std::uint32_t kPortraitOpaqueBits = kControlOpaque | kControlLayerGuard;

// The sprite is part of the window's own memory, so this offset also works backwards: opening and
// closing subtract it from a sprite address to get the window.
std::uint32_t portrait_of(const ConversationWindow& window) {
  return window.address() + kPortraitSpriteOffset;
}

bool text_option_on() { return rd8(kMenuSwitchSetting) != 0; }

// The test for -1 comes first because -1 also stands for no layout speaker; without it a window
// with no speaker would match an unset layout.
bool layout_speaks(const ConversationWindow& window) {
  const std::int32_t speaker = window.speaker().get();
  return speaker != -1 && speaker == ConversationSettings::layout_speaker.get();
}

// The speaker's own sprite in the scene: the dialogue partner when it stands
// for the speaker, else the resolved object's sprite when shown for it.
std::uint32_t find_scene_sprite(std::int32_t speaker) {
  const std::uint32_t partner = kDialogueSpeakerSprite.get();
  // A partner counts only when the first word of its linked record equals the speaker; otherwise
  // the search goes on with the world object of that number.
  if (speaker < kPartnerSpeakers && partner != 0) {
    const std::uint32_t linked = game_call<GameFn::sprite_get_linked_record>(partner);
    if (linked != 0 && rds32(linked) == speaker) return partner;
  }
  const std::uint32_t object = game_call<GameFn::object_resolve>(speaker);
  if (object == 0) return 0;
  const std::uint32_t sprite = rd32(object + kObjectSprite);
  if (sprite == 0 || rds32(object + kObjectSpriteState) != kObjectSpriteInScene) return 0;
  return (game_call<GameFn::sprite_get_state_flags>(sprite) & 1) != 0 ? sprite : 0;
}

// Starts a scene sprite's sequence when the sprite is shown.
void play_scene_sequence(std::uint32_t sprite, std::int32_t sequence) {
  // A negative sequence means there is nothing to play. Opening presets both sequences to -1, so a
  // line that found no scene sprite at its start changes none when it ends.
  if (sprite != 0 && (game_call<GameFn::sprite_get_flags>(sprite) & 1) != 0 && sequence >= 0)
    game_call<GameFn::sprite_set_sequence>(sprite, sequence);
}

void start_talking(const ConversationWindow& window, std::int32_t talk, std::int32_t end) {
  // The layout sprite talks in place of both the portrait and the scene sprite, so the window's
  // sequences stay at -1 on this path.
  if (layout_speaks(window)) {
    game_call<GameFn::sprite_set_sequence>(ConversationSettings::layout_sprite.get(),
                                           kPortraitTalking);
    return;
  }
  const UiControl portrait(portrait_of(window));
  portrait.add_flags(kPortraitOpaqueBits);
  game_call<GameFn::sprite_set_sequence>(portrait.address(), kPortraitTalking);
  const std::uint32_t scene = find_scene_sprite(window.speaker().get());
  // The sequences are kept in the window because the end sequence is needed only later, when the
  // talking stops and the scene sprite is looked up afresh.
  if (scene != 0) {
    window.talk_sequence().set(talk);
    window.end_sequence().set(end);
  }
  play_scene_sequence(scene, window.talk_sequence().get());
}

// Panel, portrait frame, text area and the words.
void build_text_presentation(const ConversationWindow& window, std::int32_t x, std::int32_t y,
                             std::uint32_t text) {
  // Only x is tested for a remembered place; y is taken along with it, and the pair replaces the
  // caller's position.
  if (ConversationSettings::remembered_x.get() != -1) {
    x = ConversationSettings::remembered_x.get();
    y = ConversationSettings::remembered_y.get();
  }
  game_call<GameFn::save_text_state>();
  game_call<GameFn::select_font>(window.font().get());
  window.left_margin().set(kDialogLeftMargin);
  window.right_margin().set(window.unit().get());
  // Margins and line gap follow the font's line height in whole numbers: a height of 15 gives 15
  // above, 45 / 4 = 11 below and a gap of 7. They are set before the measuring, which is handed
  // the window.
  window.top_margin().set(window.line_height().get());
  window.bottom_margin().set(window.line_height().get() * 3 / 4);
  window.line_gap().set(window.line_height().get() / 2);
  window.lines().set(game_call<GameFn::wrap_text_lines>(
      text, static_cast<std::int16_t>(window.unit().get()), kDialogWrapWidth));
  TextExtent extent = measure_dialog_lines(window, window.lines().get());
  extent.height = raise_short_text_margin(window, extent.height);

  const auto [inner_width, inner_height] = make_text_panel(window, extent);
  const std::uint32_t area = add_portrait_and_text_area(window, inner_width, inner_height,
                                                        GameFn::open_conversation_window);
  // The draw entry carries the line array while the two input entries carry the window. The array
  // must therefore live as long as the text area can be drawn; closing frees it.
  add_control_entry(area, kDrawHandler, window.lines().get(), GameFn::draw_dialog_text_lines);
  add_control_entry(area, kMouseEventHandler, window.address(),
                    GameFn::conversation_input_handler);
  add_control_entry(area, kKeyHandler, window.address(), GameFn::conversation_input_handler);
  place_text_dialog(window, x, y, inner_width, inner_height);
  game_call<GameFn::restore_text_state>();
}

// Clears the portrait's place (inside the frame) and has what lies under it
// redrawn.
void clear_portrait_place(const UiControl& portrait) {
  // The corners are inclusive, hence the limits of pitch - 1 and height - 1. With a pitch of 640,
  // a portrait from 650 to 700 gives x0 = 650 and x1 = 639, and the fill is skipped.
  const std::int32_t x0 = std::max<std::int32_t>(portrait.left().get(), 0);
  const std::int32_t y0 = std::max<std::int32_t>(portrait.top().get(), 0);
  const std::int32_t x1 = std::min<std::int32_t>(portrait.right().get(), rds32(kScreenPitch) - 1);
  const std::int32_t y1 = std::min<std::int32_t>(portrait.bottom().get(), rds32(kScreenHeight) - 1);
  if (x0 <= x1 && y0 <= y1) {
    game_call<GameFn::fill_screen_rect>(x0, y0, x1, y1, kPortraitClearColour);
    game_call<GameFn::mark_rect_dirty>(x0, y0, x1, y1);
  }
  // The opaque bits go before the invalidation, so that the portrait no longer counts as covering
  // what lies under it. This happens even when the fill was skipped.
  portrait.flags().set(portrait.flags().get() & ~kPortraitOpaqueBits);
  game_call<GameFn::invalidate_control>(portrait.address(), 4, portrait.absolute_rectangle(), 1);
}

}  // namespace

// The narrowing to 16 signed bits is what lets a caller switch the anchor off: x = 65535 is stored
// as -1, which opening reads as no anchor.
std::uint32_t set_conversation_anchor(std::uint32_t x, std::uint32_t y, std::uint32_t sprite) {
  ConversationSettings::anchor_x.set(static_cast<std::int16_t>(x));
  ConversationSettings::anchor_y.set(static_cast<std::int16_t>(y));
  ConversationSettings::anchor_sprite.set(sprite);
  return sprite;
}

// Both values are read again when the talking stops, so they should stay unchanged while a window
// is open if the sprite that began talking is to be quieted.
std::int32_t set_conversation_layout(std::uint32_t sprite, std::int32_t speaker) {
  ConversationSettings::layout_sprite.set(sprite);
  ConversationSettings::layout_speaker.set(speaker);
  return speaker;
}

// The area's parent must be a dialog, as font, margins and spacing come from there. The array is
// walked in 4-byte steps up to a zero word. With the area's top at 100, a top margin of 16, a line
// height of 16 and a gap of 8, lines start at 116, 140 and 164.
std::int32_t draw_dialog_text_lines(std::uint32_t area, std::uint32_t entry, std::uint32_t) {
  const UiControl control(area);
  const UiDialog dialog(game_call<GameFn::control_get_parent>(area));
  game_call<GameFn::save_text_state>();
  game_call<GameFn::select_font>(dialog.font().get());
  const std::int32_t x = control.left().get() + dialog.left_margin().get();
  std::int32_t y = control.top().get() + dialog.top_margin().get();
  for (std::uint32_t line = UiHandler(entry).caller_value().get(); rd32(line) != 0; line += 4) {
    game_call<GameFn::draw_text>(x, y, rd32(line));
    y += dialog.line_height().get() + dialog.line_gap().get();
  }
  game_call<GameFn::mark_rect_dirty>(control.left().get(), control.top().get(),
                                     control.right().get(), control.bottom().get());
  game_call<GameFn::restore_text_state>();
  return kEventPassesOn;
}

// Placing the sprite on each draw makes the portrait follow a window that was moved. A frame at
// (200, 100) puts the picture at (229, 129) and the sprite at (230, 154).
std::int32_t draw_portrait_frame(std::uint32_t frame, std::uint32_t entry, std::uint32_t) {
  const UiControl control(frame);
  const std::int32_t x0 = control.left().get(), y0 = control.top().get();
  game_call<GameFn::draw_picture_clipped>(
      x0 + kPortraitFrameCentre, y0 + kPortraitFrameCentre,
      game_call<GameFn::get_bundle_item>(NumberedTexts::interface_bundle.get(), kPortraitFrameItem));
  game_call<GameFn::sprite_set_position>(UiHandler(entry).caller_value().get(), x0 + kPortraitFootX,
                                         y0 + kPortraitFootY, 0);
  return kEventPassesOn;
}

std::uint32_t open_conversation_window(std::uint32_t record, std::int32_t x, std::int32_t y,
                                       std::uint32_t text, std::int32_t speaker,
                                       std::uint32_t voice, std::int32_t talk_sequence,
                                       std::int32_t end_sequence) {
  const std::uint32_t root =
      game_call<GameFn::create_dialog_root>(record, kScreenRoot, x, y, kDialogFrameStyle);
  const ConversationWindow window(create_portrait_sprite(root, speaker) - kPortraitSpriteOffset);
  const std::uint32_t portrait = portrait_of(window);
  wr32(kDialogPassCallback, guest_address_of(GameFn::conversation_pass_check));
  window.speaker().set(speaker);
  // The division comes first, so only full groups of 12 characters count: 30 characters give 2 *
  // 150 = 300 units, and fewer than 12 give none.
  window.deadline().set(static_cast<std::int32_t>(
      rd32(kGameClock) +
      game_call<GameFn::strlen>(text) / kReadingCharacters * static_cast<std::uint32_t>(kReadingUnits)));
  // These presets must precede start_talking, which overwrites them only when the speaker has a
  // sprite in the scene.
  window.talk_sequence().set(-1);
  window.end_sequence().set(-1);
  start_talking(window, talk_sequence, end_sequence);

  window.voice().set(0);
  game_call<GameFn::sprite_show>(portrait);
  const auto layer = static_cast<std::int32_t>(game_call<GameFn::control_get_layer>(window.address()));
  game_call<GameFn::control_set_layer>(portrait, layer - kPortraitLayerInFront);
  // Stays 0 when no text is built, which tells closing that there is no array to free.
  window.lines().set(0);

  const std::uint32_t catcher = allocate_dialog_control(GameFn::open_conversation_window);
  const std::int32_t screen_width = rds32(kScreenPitch), screen_height = rds32(kScreenHeight);
  // The catcher is a child placed relative to the window, so it reaches a full screen extent to
  // every side and covers the screen wherever the window stands on it.
  game_call<GameFn::create_control>(catcher, window.address(), -screen_width, -screen_height,
                                    screen_width, screen_height, 0u);
  window.catcher().set(catcher);
  game_call<GameFn::control_set_layer>(catcher, layer + kCatcherLayerBehind);
  add_control_entry(catcher, kMouseEventHandler, window.address(),
                    GameFn::conversation_input_handler);

  // The text is left out only when the option is off, an anchor is set and there is a voice to
  // hear; failing any of these, the words are shown so that the line is not lost.
  const bool voice_only =
      !text_option_on() && ConversationSettings::anchor_x.get() != -1 && voice != 0;
  if (voice_only) {
    if (const std::uint32_t anchor = ConversationSettings::anchor_sprite.get(); anchor != 0)
      game_call<GameFn::sprite_hide>(anchor);
    game_call<GameFn::sprite_set_position>(portrait, ConversationSettings::anchor_x.get(),
                                           ConversationSettings::anchor_y.get(), 0);
    // No cursor is pushed while a busy deadline is set. The choice is stored because closing must
    // pop exactly what was pushed here.
    const bool push = CursorShapeState::busy_deadline.get() == 0;
    window.pushed_cursor().set(push ? 1 : 0);
    if (push) game_call<GameFn::push_pop_cursor>(kCursorPush);
  } else {
    build_text_presentation(window, x, y, text);
    window.pushed_cursor().set(1);
    game_call<GameFn::push_pop_cursor>(kCursorPush);
  }
  // The voice starts last, once the presentation stands. If this yields 0, the pass check falls
  // back on the reading deadline.
  window.voice().set(start_dialog_voice(voice));
  return window.address();
}

// The voice is cleared once released, so a second call, as from closing after a press, cannot
// release it twice. The portrait sprite must still exist here.
std::int32_t conversation_stop_talking(std::uint32_t record) {
  const ConversationWindow window(record);
  if (const std::uint32_t voice = window.voice().get(); voice != 0) {
    game_call<GameFn::sound_release>(voice);
    window.voice().set(0);
  }
  if (layout_speaks(window)) {
    game_call<GameFn::sprite_set_sequence>(ConversationSettings::layout_sprite.get(),
                                           kPortraitQuiet);
    return 0;
  }
  game_call<GameFn::sprite_set_sequence>(portrait_of(window), kPortraitQuiet);
  play_scene_sequence(find_scene_sprite(window.speaker().get()), window.end_sequence().get());
  return 0;
}

// Presses find the window in the entry's value, keys through the control's parent, so a key entry
// belongs on a direct child of the window. Backspace with no voice held plays the voice and keeps
// the window open; with a voice held it ends the window like any other key.
std::int32_t conversation_input_handler(std::uint32_t control, std::uint32_t entry,
                                        std::uint32_t event) {
  const UiHandler handler(entry);
  if (handler.kind().get() == kKeyHandler) {
    if (rds32(event) != kConversationBackspace) return kConversationEnds;
    const ConversationWindow window(game_call<GameFn::control_get_parent>(control));
    if (window.voice().get() != 0) return kConversationEnds;
    game_call<GameFn::dialogue_play_voice>(window.address());
    return kEventPassesOn;
  }
  if (MouseInput(event).buttons().get() != 0) {
    // Talking stops before the wait, so the voice falls silent on the press and not on the
    // release.
    game_call<GameFn::conversation_stop_talking>(handler.caller_value().get());
    const MouseInput current(kCurrentMouseInput);
    // The dialog loop stands still here, so the mouse must be read and the sound serviced by hand.
    // The release count is then zeroed, so that this click is not taken as a release by whatever
    // reads the input next.
    while (current.left_releases().get() == 0) {
      game_call<GameFn::mouse_input_read>(kCurrentMouseInput);
      game_call<GameFn::sound_service>();
    }
    current.left_releases().set(0);
  }
  return kConversationEnds;
}

std::int32_t conversation_pass_check(std::uint32_t record, std::uint32_t, std::uint32_t) {
  const ConversationWindow window(record);
  const std::uint32_t voice = window.voice().get();
  // A held voice decides alone; the deadline counts only without one. A deadline of 1300 is passed
  // at clock 1301, not at 1300.
  const bool finished = voice != 0 ? game_call<GameFn::sound_is_playing>(voice) == 0
                                   : rds32(kGameClock) > window.deadline().get();
  if (!finished) return kEventPassesOn;
  // With the text option on, the window stays up for reading until the player acts; with it off,
  // the end of the line ends the window.
  const std::int32_t result = text_option_on() ? kEventPassesOn : kConversationEnds;
  game_call<GameFn::conversation_stop_talking>(record);
  // Removing the callback makes this happen once per line; otherwise the next pass would test the
  // deadline, as the voice is now 0.
  wr32(kDialogPassCallback, 0);
  return result;
}

// The order matters: the talking stops and the portrait's place is cleared while the sprite still
// exists, then the sprite is deleted, and the dialog root goes last.
std::uint32_t close_conversation_window(std::uint32_t record) {
  const ConversationWindow window(record);
  wr32(kDialogPassCallback, 0);
  if (window.pushed_cursor().get() != 0) game_call<GameFn::push_pop_cursor>(kCursorPop);
  const std::uint32_t anchor = ConversationSettings::anchor_sprite.get();
  if (anchor != 0 && !text_option_on()) game_call<GameFn::sprite_show>(anchor);
  game_call<GameFn::conversation_stop_talking>(record);
  if (const std::uint32_t lines = window.lines().get(); lines != 0)
    game_call<GameFn::free_text_lines>(lines);
  if (const std::uint32_t catcher = window.catcher().get(); catcher != 0)
    game_call<GameFn::mem_release>(game_call<GameFn::destroy_control>(catcher));
  if (!text_option_on()) clear_portrait_place(UiControl(portrait_of(window)));
  // A border press stores its x here, so a value other than -1 means the player took hold of the
  // window. Its corner then becomes the place of the next text window.
  if (window.press_x().get() != -1) {
    ConversationSettings::remembered_x.set(window.left().get());
    ConversationSettings::remembered_y.set(window.top().get());
  }
  const std::uint32_t sprite = game_call<GameFn::sprite_delete>(portrait_of(window), 0u);
  return game_call<GameFn::close_dialog_root>(sprite - kPortraitSpriteOffset);
}
