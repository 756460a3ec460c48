/*
 * Runs the hub from set-up to tear-down and answers the mode that follows. mode0_screen_run makes
 * the root control, loads pictures and palette, builds the controls and starts the music, then
 * hands over to a modal loop whose result goes to the tear-down. The tear-down may run the
 * conversation screen and take its answer instead. Handles are kept in the shared mode-0 globals,
 * where 0 stands for nothing made, and mode0_screen_release hides or deletes the sprites found
 * there.
 */
#include "game/screens/mode0/mode0_screen.h"

#include "game/binding/game_function.h"
#include "game/interface/buttons.h"
#include "game/shell/control_entries.h"
#include "game/records/ui_control.h"
#include "game/screen/frame_globals.h"
#include "game/screens/mode0/mode0_state.h"
#include "game/screens/mode0/mode0_view.h"
#include "game/screens/screen_sprites.h"
#include "game/records/location_record.h"
#include "game/records/object_records.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/interrupts.h"

namespace {

// Names in the game's data: the two picture bundles, the screen's palette,
// the two scene sprites, the background track and the file whose presence
// opens the game menu on the first run.
constexpr std::uint32_t kBundleAName = 0x4F6C13;
constexpr std::uint32_t kBundleBName = 0x4F6C33;
constexpr std::uint32_t kHubPalette = 0x4F6C3E;
constexpr std::uint32_t kHubPaletteFlags = 0x23;
constexpr std::uint32_t kSceneSpriteAName = 0x4F6C5D;
constexpr std::uint32_t kSceneSpriteBName = 0x4F6C7F;
constexpr std::uint32_t kScreenTrack = 0x4F6C8C;
constexpr std::uint32_t kFirstRunMenuFile = 0x4F6C99;
constexpr std::uint32_t kHubBundleBytes = 16;

constexpr std::uint8_t kHubBlitKeyColour = 13;
constexpr std::int32_t kSpeakerAnchorX = 83, kSpeakerAnchorY = 474;
constexpr std::int32_t kNoSpeakerAnchor = -1;
constexpr std::uint8_t kTrackLoops = 1;
constexpr std::int32_t kTrackVolume = 0x3FFF;
constexpr std::int32_t kNoNextMode = -1;
constexpr std::int32_t kNoActor = -1;

// Results: none yet; the two that run the conversation screen (0x100: with
// the pending request).
constexpr std::int32_t kNoResult = -2;
constexpr std::uint32_t kConversationResult = 2;
constexpr std::uint32_t kWithRequest = 0x100;

// Release levels: everything, and hiding with the saved backgrounds dropped.
constexpr std::int16_t kHubReleaseAll = 1;
constexpr std::int16_t kHubReleaseHideAndFree = 0;

// The modes of the dialog loop: one pass, and until a handler ends it.
constexpr std::uint32_t kHubOnePass = 0;
constexpr std::uint32_t kHubUntilResult = 2;

std::uint32_t load_hub_bundle(std::uint32_t name) {
  const std::uint32_t block = screen_record_block(GameFn::mode0_screen_run, kHubBundleBytes);
  return game_call<GameFn::load_bundle>(block, name);
}

// What goes back to the allocator is the answer of free_bundle, not the field's own value.
void release_hub_bundle(GuestField<std::uint32_t> bundle) {
  if (bundle.get() != 0)
    game_call<GameFn::mem_release>(game_call<GameFn::free_bundle>(bundle.get(), 0u));
}

void delete_hub_control(std::uint32_t control) {
  game_call<GameFn::mem_release>(game_call<GameFn::destroy_control>(control));
}

void empty_cursor_stack() {
  while (static_cast<std::int32_t>(game_call<GameFn::push_pop_cursor>(kCursorPop)) > 0)
    rt_poll_if_requested();
  game_call<GameFn::set_cursor_kind>(-1, 0u);
}

void mark_whole_frame() {
  game_call<GameFn::mark_rect_dirty>(0, 0, rds32(kScreenPitch) - 1, rds32(kScreenHeight) - 1);
}

void set_up_hub(std::uint32_t root) {
  kMode0BundleA.set(load_hub_bundle(kBundleAName));
  kMode0BundleB.set(load_hub_bundle(kBundleBName));
  game_call<GameFn::apply_palette_resource>(kHubPalette, kHubPaletteFlags);
  mark_whole_frame();
  kMode0SceneSpriteA.set(screen_sprite_from(GameFn::mode0_screen_run, kSceneSpriteAName, 0));
  kMode0SceneSpriteB.set(screen_sprite_from(GameFn::mode0_screen_run, kSceneSpriteBName, 0));
  game_call<GameFn::set_blit_key_colour>(kHubBlitKeyColour);
  game_call<GameFn::mode0_controls_build>(root);
  // Must follow mode0_controls_build, which makes the speaker sprite whose handle is read here.
  game_call<GameFn::set_conversation_anchor>(kSpeakerAnchorX, kSpeakerAnchorY,
                                            kMode0SpeakerSprite.get());
  game_call<GameFn::mode0_scene_sprites_show>();
  game_call<GameFn::music_play>(kScreenTrack, kTrackLoops, 0, kTrackVolume);
  {
    // The travel step can write to the counter it is given. A throwaway one keeps this set-up call
    // from changing the pass counter, which carries on between runs.
    const GuestFrame unused_counter(4);
    game_call<GameFn::mode0_travel_step>(unused_counter.address());
  }
  game_call<GameFn::world_update_travel>();
  // slow_pass_work ends the screen when it finds 254 in this word, so a value left from earlier
  // would end the new run at its first slow pass.
  wr32(current_location() + kLocationScene, static_cast<std::uint32_t>(kNoNextMode));
}

// The game menu over the screen on the first run, when the file is there;
// a menu result of 0 counts as none.
std::int32_t first_run_menu(std::uint32_t root) {
  if (kMode0StartSprite.get() == 0 ||
      static_cast<std::uint8_t>(game_call<GameFn::file_exists>(kFirstRunMenuFile)) == 0)
    return kNoResult;
  game_call<GameFn::run_modal_dialog>(root, kHubOnePass);
  game_call<GameFn::run_modal_dialog>(root, kHubOnePass);
  const auto result =
      static_cast<std::int32_t>(game_call<GameFn::run_game_menu>(kMode0GameMenuValue));
  // A 0 passed on would count as a screen result and skip the main loop in mode0_screen_run; -2
  // lets the loop run.
  return result == 0 ? kNoResult : result;
}

// Runs the conversation screen in place of the mode-0 screen, whose
// controls go first.
std::uint32_t run_conversation_screen(std::uint32_t result) {
  game_call<GameFn::mode0_screen_release>(kHubReleaseHideAndFree);
  // Asks for the last child again after each deletion, so it relies on destroy_control unlinking
  // the child. The root itself stays, for tear_down_hub to delete.
  while (const std::uint32_t child = game_call<GameFn::control_get_last_child>(kMode0Root.get()))
    delete_hub_control(child);
  if (kMode0SpeakerSprite.get() != 0) game_call<GameFn::sprite_hide>(kMode0SpeakerSprite.get());
  return game_call<GameFn::mode2_4_screen_run>((result & kWithRequest) != 0 ? 1u : 0u,
                                               kMode0ChosenObject.get());
}

std::uint32_t tear_down_hub(std::uint32_t pass_handler, std::uint32_t result) {
  // The handler goes first, so that a dialog loop started later in the tear-down no longer reaches
  // it through this root.
  game_call<GameFn::control_remove_handler>(kMode0Root.get(), pass_handler);
  for (const GuestField<std::uint32_t> sprite :
       {kMode0SceneSpriteA, kMode0SceneSpriteB, kMode0StartSprite})
    delete_kept_sprite(sprite);
  empty_cursor_stack();
  // Masking off 0x100 makes 2 and 0x102 both match, while 0x104 becomes 4 and does not. The flag
  // itself is still in the result passed on, which turns it into the argument 1 or 0.
  if ((result & ~kWithRequest) == kConversationResult) result = run_conversation_screen(result);
  game_call<GameFn::music_set_active>(0u);
  release_hub_bundle(kMode0BundleA);
  release_hub_bundle(kMode0BundleB);
  game_call<GameFn::mode0_screen_release>(kHubReleaseHideAndFree);
  game_call<GameFn::set_conversation_anchor>(kNoSpeakerAnchor, kNoSpeakerAnchor, 0u);
  empty_cursor_stack();
  delete_hub_control(kMode0Root.get());
  // serve_request tests this field before it touches the view, so 0 has to replace the address of
  // the deleted control.
  kMode0Root.set(0);
  return result;
}

void hide_if_made(std::uint32_t sprite) {
  if (sprite != 0) game_call<GameFn::sprite_hide>(sprite);
}

// The scene object sprite goes; its object forgets it only when it still
// shows this sprite.
void delete_scene_object_sprite(const SceneSpriteRecord& record) {
  const std::uint32_t sprite = record.sprite().get();
  const std::uint32_t object = game_call<GameFn::object_resolve>(record.object().get());
  if (object != 0 && rd32(object + kObjectSprite) == sprite) {
    // The object lets go before the sprite is deleted, or it would be left with the address of a
    // sprite that is gone.
    wr32(object + kObjectSprite, 0);
    wr32(object + kObjectSpriteState, static_cast<std::uint32_t>(-1));
  }
  delete_screen_sprite(sprite);
  record.sprite().set(0);
}

}  // namespace

std::uint32_t mode0_screen_run(std::int16_t open_view, std::int32_t object) {
  kMode0TravelDue.set(0);
  game_call<GameFn::debug_noop_alt>();
  const std::uint32_t block = screen_record_block(GameFn::mode0_screen_run, UiControl::kBytes);
  const std::uint32_t root =
      game_call<GameFn::create_control>(block, kScreenRoot, 0, 0, 1, 1, 0u);
  kMode0Root.set(root);
  set_up_hub(root);
  // The entry is kept because tear_down_hub needs it to remove the handler. It is added before the
  // first-run menu, so the single passes there already have it.
  const std::uint32_t pass_handler =
      add_control_entry(root, kPassHandler, 0, GameFn::mode0_pass_handler);
  std::int32_t result = first_run_menu(root);
  if (object != 0)
    game_call<GameFn::object_do_action>(object, 0u, 0u, kNoActor, kNoActor, kNoActor);
  if (open_view != 0) {
    mode0_redraw(kMode0ViewButton);
    mode0_toggle_view(kPassHandler);
  }
  // A negative result, such as -2 for no menu, starts the loop. A positive one from the first-run
  // menu goes straight to the tear-down, though the object's action and the view have been dealt
  // with by then.
  if (result < 0)
    result = static_cast<std::int32_t>(game_call<GameFn::run_modal_dialog>(root, kHubUntilResult));
  const std::uint32_t answer = tear_down_hub(pass_handler, static_cast<std::uint32_t>(result));
  game_call<GameFn::debug_noop_alt>();
  return answer;
}

void mode0_screen_release(std::int16_t level) {
  if (level == kHubReleaseAll) {
    for (std::uint32_t j = 0; j < kMode0SceneSpriteCount; ++j)
      if (mode0_scene_sprite(j).sprite().get() != 0)
        delete_scene_object_sprite(mode0_scene_sprite(j));
    for (std::uint32_t i = 0; i < kMode0ViewSpriteCount; ++i)
      delete_kept_sprite(mode0_view_sprite(i));
    delete_kept_sprite(kMode0SpeakerSprite);
    // The sprite that showed the picture is gone, so its number goes back to none; a stale one
    // would name a picture that is no longer shown.
    kMode0ViewPicture.set(-1);
  } else {
    for (std::uint32_t j = 0; j < kMode0SceneSpriteCount; ++j)
      hide_if_made(mode0_scene_sprite(j).sprite().get());
    // The first view sprite stands for the three: when it is missing, the others are not looked
    // at.
    if (mode0_view_sprite(0).get() != 0)
      for (std::uint32_t i = 0; i < kMode0ViewSpriteCount; ++i)
        hide_if_made(mode0_view_sprite(i).get());
    hide_if_made(kMode0SpeakerSprite.get());
    if (level == kHubReleaseHideAndFree) game_call<GameFn::free_control_buffers>();
  }
  // Setting the field to 0 lets a repeated call find nothing to release. tear_down_hub makes such
  // a call after run_conversation_screen has made one.
  if (kMode0CellSound.get() != 0) {
    game_call<GameFn::sound_release>(kMode0CellSound.get());
    kMode0CellSound.set(0);
  }
}
