/*
 * Builds the mode-7 space screen in a fixed order: the renderer first, then bitmaps, sounds and
 * panels, then the location and scene, and last the view, the light and the keys. Later steps rest
 * on earlier ones, so the calls should not be rearranged lightly. There is no error result: a
 * failed check goes to fail_assertion with the record that belongs to it, and a return means
 * success. The helpers handle the steps that need a check or a choice, and hand over their results
 * through the screen record and the game's global fields.
 */
#include "game/space/screen7/space_setup.h"

#include "game/binding/game_function.h"
#include "game/shell/assertion_end.h"
#include "game/space/scene/space_scene_records.h"

namespace {

constexpr AssertionFailure kSetupWithoutScreen{0x4FB206, 0x4FB1D4, 0x4FB21D, 0x4FB20A, 576,
                                               0x4FB241};
constexpr AssertionFailure kRenderStartupFailed{0x4FB289, 0x4FB260, 0x4FB2A0, 0x4FB28D, 587,
                                                0x4FB2C4};
constexpr AssertionFailure kNoPanelBitmaps{0x4FB365, 0x4FB2FE, 0x4FB37C, 0x4FB369, 604,
                                           0x4FB3A0};
constexpr AssertionFailure kNoSoundSet{0x4FB403, 0x4FB3D9, 0x4FB41A, 0x4FB407, 631, 0x4FB43E};
constexpr AssertionFailure kPanelsNotBuilt{0x4FB4AC, 0x4FB499, 0x4FB4C3, 0x4FB4B0, 653,
                                           0x4FB4E7};
// The one line printed before the bitmaps' failure: format, text, source
// and line.
constexpr std::uint32_t kNoBitmapsFormat = 0x4FB329;
constexpr std::uint32_t kNoBitmapsText = 0x4FB2FE;
constexpr std::uint32_t kNoBitmapsSource = 0x4FB2EB;
constexpr std::uint32_t kNoBitmapsLine = 600;

constexpr std::uint32_t kSoundSetKind = 0x4FB3D2;
constexpr std::uint32_t kSoundSetSource = 0x4FB3BF;
constexpr std::uint32_t kSoundSetLine = 628;
// The sounds the screen loads for itself, by name, and the slots of its
// sound set that hold them; the other three slots lend sounds that the
// game's other screens load.
struct LoadedSetupSound {
  std::uint32_t slot, name;
};
constexpr LoadedSetupSound kLoadedSetupSounds[] = {
    {0, 0x4FB468}, {4, 0x4FB472}, {5, 0x4FB47F}, {6, 0x4FB48C}};
struct LentSetupSound {
  std::uint32_t slot, entry;
};
// Each entry is the address of a variable that holds a sound, not the sound itself. The variables
// must be filled before the set-up runs, since their values are copied once.
constexpr LentSetupSound kLentSetupSounds[] = {{1, 0x610924}, {2, 0x610930}, {3, 0x61092C}};
constexpr std::uint8_t kSetupSoundDecode = 0;
constexpr std::uint8_t kSetupSoundLoop = 0;

// The space music, started once the panels stand.
constexpr std::uint32_t kSpaceMusicName = 0x4FB4FA;
constexpr std::uint32_t kSpaceMusicKind = 0;
constexpr std::int32_t kSpaceMusicGroup = 8;
constexpr std::uint8_t kSpaceMusicTakeOver = 1;

constexpr std::uint32_t kReleaseForSpace = 1;
constexpr std::uint32_t kSavedView = 0;
constexpr float kSpaceAmbientLight = 0.55f;
// The whole 3D window with a field of view of 60 degrees.
constexpr std::int32_t kSpaceFieldOfView = 2731;
constexpr std::uint32_t kSpaceModelFlags = 0x4000;
constexpr std::int32_t kSetupClipRight = 639;
constexpr std::int32_t kSetupClipBottom = 479;
constexpr std::uint32_t kDrawAllReadouts = 1;
constexpr std::uint32_t kEndPassWithPanels = 1;

// Scene numbers: none (the default scene starts), and the one other scene
// that starts with open panels.
constexpr std::int32_t kNoSceneToStart = -1;
constexpr std::int32_t kDefaultSpaceScene = 8;
constexpr std::int32_t kOpenPanelsScene = 80;
constexpr std::int32_t kTacticalView = 3;

Mode7Screen checked_screen() {
  const std::uint32_t address = kMode7ScreenPointer.get();
  // The null test comes first because the tag is read through the pointer. The tag then catches an
  // address that holds something other than a mode-7 screen.
  if (address == 0 || Mode7Screen(address).tag().get() != kMode7ScreenTag)
    fail_assertion(GameFn::space_setup, 0, kSetupWithoutScreen);
  return Mode7Screen(address);
}

void load_panel_bitmaps(const Mode7Screen& screen) {
  game_call<GameFn::mode7_load_panel_bitmaps>();
  // The loader returns nothing, so the array address in the screen record shows whether it worked.
  if (screen.bitmap_items().get() != 0) return;
  game_call<GameFn::debug_printf>(kNoBitmapsFormat, kNoBitmapsText, kNoBitmapsSource,
                                  kNoBitmapsLine);
  // The renderer is already running at this point and is shut down before the failure is reported.
  game_call<GameFn::render_shutdown>();
  fail_assertion(GameFn::space_setup, 0, kNoPanelBitmaps);
}

void make_sound_set(const Mode7Screen& screen) {
  const std::uint32_t address =
      game_call<GameFn::mem_alloc>(Mode7SoundSet::kBytes, kSoundSetKind, kSoundSetSource,
                                   kSoundSetLine);
  screen.sound_set().set(address);
  if (address == 0) fail_assertion(GameFn::space_setup, 0, kNoSoundSet);
  const Mode7SoundSet sounds(address);
  // Slot 1, for example, receives the 32-bit value stored at 0x610924. Together the two loops fill
  // slots 0 to 6.
  for (const LentSetupSound& lent : kLentSetupSounds)
    sounds.sound(lent.slot).set(rd32(lent.entry));
  for (const LoadedSetupSound& loaded : kLoadedSetupSounds)
    sounds.sound(loaded.slot)
        .set(game_call<GameFn::sound_load>(loaded.name, kSetupSoundDecode, kSetupSoundLoop));
}

// Without a requested scene (-1) scene 8 starts with open panels, and scene 80 also starts open.
// Any other number locks them, even 8 when it is asked for by number. The lock is set before the
// scene starts, so the start-up already finds it.
void start_scene() {
  const std::int32_t scene = kSpaceSceneToStart.get();
  const bool open = scene == kNoSceneToStart || scene == kOpenPanelsScene;
  kSpacePanelsLocked.set(open ? 0 : 1);
  game_call<GameFn::space_mode_startup>(scene == kNoSceneToStart ? kDefaultSpaceScene : scene);
}

}  // namespace

std::uint32_t space_setup() {
  kPanelLockHold.set(0);
  game_call<GameFn::mode0_screen_release>(kReleaseForSpace);
  game_call<GameFn::sound_effects_noop>();
  game_call<GameFn::key_keypad_tracking_on>();
  const Mode7Screen screen = checked_screen();

  game_call<GameFn::camera_create>();
  // Zero is success here, the reverse of mode7_build_panels below.
  if (game_call<GameFn::render_startup>() != 0)
    fail_assertion(GameFn::space_setup, 0, kRenderStartupFailed);
  game_call<GameFn::render_view_reset>(kSavedView);
  game_call<GameFn::set_ambient_light>(kSpaceAmbientLight);
  // Placed before the panels are built, so that the bitmaps and the sound set are already in the
  // screen record by then.
  load_panel_bitmaps(screen);
  game_call<GameFn::space_screen_prepare>();
  game_call<GameFn::backdrop_points_create>();
  make_sound_set(screen);

  // The other flags must survive, since they also record whether mode 9 is set up and which screen
  // was entered from which; hence the OR.
  kSpaceScreenFlags.set(kSpaceScreenFlags.get() | kSpaceSceneSetUp);
  kViewDetailLevel.set(0);
  // Chosen before the panels are built. space_frame_loop keeps this view, as 3 lies within its
  // range of 0 to 5.
  SpaceFrameState::current_view.set(kTacticalView);
  if (game_call<GameFn::mode7_build_panels>() == 0)
    fail_assertion(GameFn::space_setup, 0, kPanelsNotBuilt);
  game_call<GameFn::sound_play_effect_kind>(kSpaceMusicName, kSpaceMusicKind, kSpaceMusicGroup,
                                            kSpaceMusicTakeOver,
                                            game_call<GameFn::get_sound_volume_2>());
  game_call<GameFn::space_location_setup>();
  start_scene();

  // The rectangle is given in fractions: 0 to 1 covers the full window, and 0.5 puts the centre in
  // its middle. The angle fits a full turn of 16384 units, of which 60 degrees are 2730.7, rounded
  // to 2731.
  game_call<GameFn::set_view_rect_relative>(0.0f, 0.0f, 1.0f, 1.0f, 0.5f, 0.5f,
                                            kSpaceFieldOfView);
  game_call<GameFn::model_set_draw_flags>(kSpaceModelFlags);
  game_call<GameFn::add_light>(0.0f, -1.0f, 1.0f);
  game_call<GameFn::space_shots_alloc>();
  game_call<GameFn::scanner_init>();
  game_call<GameFn::space_load_effect_sprites>();
  // The bounds name the last column and row, so 639 and 479 open the full 640 x 480 frame.
  game_call<GameFn::set_clip_bounds>(0, 0, kSetupClipRight, kSetupClipBottom);
  game_call<GameFn::space_draw_readouts>(kDrawAllReadouts);
  game_call_named_entry<GameFn::N_hr_end>(kEndPassWithPanels);

  kSpaceScreenFlags.set(kSpaceScreenFlags.get() | kSpaceSceneSetUp);
  // Cleared only near the end, after all the checks above have passed, so the mark stays in place
  // while the set-up is incomplete.
  screen.not_set_up().set(0);
  game_call<GameFn::space_keys_reset>();
  game_call<GameFn::space_keys_load>();
  kCategory7Applied.set(0);
  return 1;
}
