// The runner of the library screen: its controls, pictures and sounds set up
// in order, the dialog loop run with the game clock held (the time spent
// here does not pass in the game), everything released again, and the
// result of the dialog turned into the next mode word.
#include <algorithm>
#include <cstdint>
#include <iterator>

#include "game/binding/game_function.h"
#include "game/shell/control_entries.h"
#include "game/interface/modal_dialog.h"
#include "game/records/ui_control.h"
#include "game/locations/location_screen_redraw.h"
#include "game/screen/frame_globals.h"
#include "game/records/game_clock.h"
#include "game/screens/entry_library.h"
#include "game/screens/interface_sounds.h"
#include "game/records/library_records.h"
#include "game/screens/library_screen/library_place_text.h"
#include "game/screens/library_screen/library_screen.h"
#include "game/screens/screen_sprites.h"
#include "game/shell/fatal_end.h"
#include "game/shell/memory.h"
#include "game/starmap/database/world_database.h"
#include "runtime/machine/guest_memory.h"

namespace {

// Names in the game's data: the picture bundle, the palette, the row click
// and the message when the picture array cannot be had.
constexpr std::uint32_t kLibraryBundleName = 0x4F636E;
constexpr std::uint32_t kLibraryPalette = 0x4F634B;
constexpr std::uint32_t kLibraryPaletteFlags = 3;
constexpr std::uint32_t kRowSoundName = 0x4F640F;
constexpr std::uint32_t kPictureArrayMessage = 0x4F6391;
constexpr std::uint32_t kLibraryBundleBytes = 16;

// The index rows: fifteen of 22 pixels at a pitch of 23.
constexpr std::int32_t kIndexRows = 15;
constexpr std::int32_t kIndexRowLeft = 18, kIndexRowRight = 158, kIndexRowTop = 56,
                       kIndexRowBottom = 77;
constexpr std::int32_t kIndexRowPitch = 23;

// The push buttons in their order: rectangle, the pictures (normal,
// pressed, disabled; -1 none) and the click routine; the first four are the
// scroll buttons.
struct LibraryButtonPlan {
  std::int32_t x0, y0, x1, y1;
  std::int32_t normal, pressed, disabled;
  GameFn on_click;
};
constexpr std::int32_t kNoLibraryPicture = -1;
constexpr LibraryButtonPlan kLibraryButtons[] = {
    {61, 412, 118, 440, 2, 3, 12, GameFn::library_on_list_up},
    {61, 440, 118, 468, 4, 5, 13, GameFn::library_on_list_down},
    {217, 412, 274, 440, 2, 3, 12, GameFn::library_on_page_up},
    {217, 440, 274, 468, 4, 5, 13, GameFn::library_on_page_down},
    {490, 370, 602, 400, 6, 7, kNoLibraryPicture, GameFn::library_on_exit_button_1},
    {490, 402, 602, 432, 8, 9, kNoLibraryPicture, GameFn::library_on_place_button},
    {490, 434, 602, 464, 10, 11, kNoLibraryPicture, GameFn::library_on_exit_button_3},
};
constexpr GuestField<std::uint32_t> kScrollButtons[] = {
    kLibraryListUpButton, kLibraryListDownButton, kLibraryPageUpButton, kLibraryPageDownButton};

// The dialog loop runs until a handler ends it.
constexpr std::uint32_t kLibraryUntilResult = 2;

// The dialog results and the mode words they lead to: the world screen
// (with the place words when a new place was put in), the space screen and
// the conversation screen; anything else goes back to the hub.
constexpr std::int32_t kLibraryPlaceResult = 2, kLibrarySpaceResult = 3,
                       kLibraryConversationResult = 4;
constexpr std::uint32_t kLibraryToHub = 0, kLibraryToWorld = 4, kLibraryToWorldWithPlace = 0x104,
                        kLibraryToSpace = 7, kLibraryToConversation = 0x102;

// The fade at the end, as every game-mode screen ends.
constexpr std::int32_t kLibraryFadeTarget = 2;
constexpr std::uint32_t kLibraryFadeFlags = 3;

std::uint32_t library_picture(const LibraryState& state, std::int32_t n) {
  return n == kNoLibraryPicture ? 0
                                : rd32(state.pictures().get() + 4 * static_cast<std::uint32_t>(n));
}

std::uint32_t library_next_mode(std::int32_t result) {
  switch (result) {
    case kLibraryPlaceResult:
      return kPlaceChangePending.get() != 0 ? kLibraryToWorldWithPlace : kLibraryToWorld;
    case kLibrarySpaceResult:
      return kLibraryToSpace;
    case kLibraryConversationResult:
      return kLibraryToConversation;
    default:
      return kLibraryToHub;
  }
}

// Runs the dialog loop and puts the game clock back to where it stood, the
// sprites' next steps moved back by the same span.
std::int32_t run_with_the_clock_held(std::uint32_t root) {
  const std::uint32_t started = game_clock();
  const auto result =
      static_cast<std::int32_t>(game_call<GameFn::run_modal_dialog>(root, kLibraryUntilResult));
  const std::uint32_t elapsed = game_clock() - started;
  wr32(kGameClock, started);
  game_call<GameFn::sprites_shift_timers>(kDialogScene, elapsed);
  return result;
}

}  // namespace

std::uint32_t mode5_screen_run(std::uint32_t address, std::uint32_t open_flag,
                               std::uint32_t entry) {
  const LibraryState state(address);
  const std::uint32_t root = game_call<GameFn::create_control>(
      screen_record_block(GameFn::mode5_screen_run, UiControl::kBytes), kScreenRoot, 0, 0,
      rds32(kScreenPitch) - 1, rds32(kScreenHeight) - 1, 0u);
  kLibraryRootControl.set(root);
  add_control_entry(root, kDrawHandler, 0, GameFn::library_on_draw);
  game_call<GameFn::library_pictures_load>(address);
  game_call<GameFn::apply_palette_resource>(kLibraryPalette, kLibraryPaletteFlags);
  mark_whole_frame_dirty();
  state.status_percentage().set(
      static_cast<std::int32_t>(game_call<GameFn::ship_max_pct_systems_24_26>(0u)));
  game_call<GameFn::library_sounds_load>(address);
  game_call<GameFn::library_index_load>(address);
  game_call<GameFn::library_index_prepare>(address);
  game_call<GameFn::library_screen_build_controls>(root);
  game_call<GameFn::library_slots_reset>(address, open_flag, entry);
  const std::uint32_t pass_handler =
      add_control_entry(root, kPassHandler, 0, GameFn::library_on_pass);
  game_call<GameFn::library_page_draw>(address, state.slot(0).record().get());
  state.messages_played().set(0);

  const std::int32_t result = run_with_the_clock_held(root);

  game_call<GameFn::control_remove_handler>(root, pass_handler);
  state.page_record().set(0);
  game_call<GameFn::library_index_free>(address);
  game_call<GameFn::library_pictures_free>(address);
  game_call<GameFn::library_sounds_free>(address);
  game_call<GameFn::fade_sound_and_palette>(kLibraryFadeTarget, kLibraryFadeFlags);
  game_call<GameFn::music_set_active>(0u);
  game_call<GameFn::mem_release>(game_call<GameFn::destroy_control>(root));
  kLibraryRootControl.set(0);
  return library_next_mode(result);
}

void library_screen_build_controls(std::uint32_t root) {
  const LibraryState state(kLibraryState.get());
  for (std::int32_t i = 0; i < kIndexRows; ++i) {
    const std::uint32_t row = game_call<GameFn::create_control>(
        screen_record_block(GameFn::library_screen_build_controls, UiControl::kBytes), root,
        kIndexRowLeft, kIndexRowTop + kIndexRowPitch * i, kIndexRowRight,
        kIndexRowBottom + kIndexRowPitch * i, 0u);
    add_control_entry(row, kMouseEventHandler, static_cast<std::uint32_t>(i),
                      GameFn::library_on_row_click);
  }
  for (std::uint32_t i = 0; i < std::size(kLibraryButtons); ++i) {
    const LibraryButtonPlan& plan = kLibraryButtons[i];
    const std::uint32_t button = game_call<GameFn::create_button>(
        screen_record_block(GameFn::library_screen_build_controls, kButtonBytes), root, plan.x0,
        plan.y0, plan.x1, plan.y1, library_picture(state, plan.normal),
        library_picture(state, plan.pressed), library_picture(state, plan.disabled),
        guest_address_of(plan.on_click));
    if (i < std::size(kScrollButtons)) kScrollButtons[i].set(button);
  }
}

void library_pictures_load(std::uint32_t address) {
  const LibraryState state(address);
  const std::uint32_t bundle = game_call<GameFn::load_bundle>(
      screen_record_block(GameFn::library_pictures_load, kLibraryBundleBytes), kLibraryBundleName);
  state.bundle().set(bundle);
  const auto count = static_cast<std::int16_t>(game_call<GameFn::indexed_resource_count>(bundle));
  state.picture_count().set(count);
  const std::uint32_t bytes = 4 * static_cast<std::uint32_t>(std::max<std::int16_t>(count, 0));
  const std::uint32_t pictures =
      game_call<GameFn::mem_alloc_3>(bytes, kNoSourceFile, kNoSourceLine);
  if (pictures == 0)
    call_fatal_error(GameFn::library_pictures_load, kScreenMemoryExitCode, kPictureArrayMessage);
  state.pictures().set(pictures);
  for (std::int16_t i = 0; i < count; ++i)
    wr32(pictures + 4 * static_cast<std::uint32_t>(i),
         game_call<GameFn::get_bundle_item>(bundle, std::uint32_t(i)));
}

void library_pictures_free(std::uint32_t address) {
  const LibraryState state(address);
  if (const std::uint32_t bundle = state.bundle().get(); bundle != 0) {
    game_call<GameFn::mem_release>(game_call<GameFn::free_bundle>(bundle));
    state.bundle().set(0);
  }
  if (const std::uint32_t pictures = state.pictures().get(); pictures != 0) {
    game_call<GameFn::mem_release>(pictures);
    state.pictures().set(0);
  }
}

void library_sounds_load(std::uint32_t address) {
  const LibraryState state(address);
  state.list_press_sound().set(interface_sound(InterfaceSound::list_press));
  state.row_sound().set(game_call<GameFn::sound_load>(kRowSoundName, 0u, 0u));
  state.exit_sound().set(interface_sound(InterfaceSound::click));
}

void library_sounds_free(std::uint32_t address) {
  game_call<GameFn::sound_release>(LibraryState(address).row_sound().get());
}
