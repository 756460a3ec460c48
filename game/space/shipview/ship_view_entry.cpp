#include "game/space/shipview/ship_view_entry.h"

#include <array>

#include "game/binding/game_function.h"
#include "game/records/code_word_flags.h"
#include "game/records/ui_control.h"
#include "game/records/game_clock.h"
#include "game/screens/interface_sounds.h"
#include "game/shell/memory.h"
#include "game/shell/palette.h"
#include "game/records/ai_program_records.h"
#include "game/space/scene/space_scene_records.h"
#include "game/space/shipview/ship_view_state.h"
#include "game/space/sound/space_sound_effects.h"
#include "runtime/machine/guest_memory.h"

namespace {

// Texts of the game's data: the screen's own sound and its background
// picture.
constexpr std::uint32_t kRefusalSoundName = 0x4FD494;
constexpr std::uint32_t kBackgroundName = 0x4FD4B3;

// The common interface sounds that the screen borrows for its controls and
// its closing buttons.
constexpr std::uint32_t kControlSoundSlot = 2;
constexpr std::uint32_t kCloseSoundSlot = 0;

// Palette entries 245 to 255 of the game palette's copy, which the space
// view's status lights take their colours from.
constexpr std::uint32_t kStatusLightEntries = kGamePalette + 3 * 245;
constexpr std::uint32_t kStatusLightBytes = 33;

constexpr std::uint32_t kPaletteCopyBytes = 3 * kPaletteEntries;

// Every sound stops on channel 8 as the screen opens and as it closes.
constexpr std::int32_t kScreenChannel = 8;

constexpr std::uint32_t kBackgroundSpriteBytes = 184;
constexpr std::uint32_t kBackgroundSpriteLine = 532;
constexpr std::int32_t kBackgroundX = 320, kBackgroundY = 418;
constexpr std::uint32_t kOnePassDialogMode = 0;

// The key table's frame: the key column, 17 row borders, three columns'
// dividers.
constexpr std::int32_t kKeyTableLeft = 85, kKeyTableTop = 116, kKeyTableRight = 255,
                       kKeyTableBottom = 340;
constexpr std::int32_t kKeyColumnRight = 119, kCommandColumnLeft = 120;
constexpr std::int32_t kRowHeight = 14, kRowBorders = 17;

constexpr std::int32_t kWholeScreenRight = 639, kWholeScreenBottom = 479;
constexpr std::int32_t kWholeScreenWidth = 640;
constexpr std::int32_t kShipViewFieldOfView = 2731;

constexpr SpaceViewLayout::Values kShipViewValues = {
    kViewWindowLeft,
    kViewWindowTop,
    kViewWindowRight,
    kViewWindowBottom,
    kViewWindowRight - kViewWindowLeft,
    kViewWindowBottom - kViewWindowTop,
    kViewWindowTop* kWholeScreenWidth + kViewWindowLeft};

// The 3D view takes the box's window at the space view's detail level.
void point_3d_view_at(const SpaceViewLayout::Values& values) {
  kSpaceViewLayout.set(values);
  game_call<GameFn::render_view_reset>();
  game_call<GameFn::set_render_detail>(kViewDetailLevel.get());
  game_call<GameFn::set_view_rect_relative>(0.0f, 0.0f, 1.0f, 1.0f, 0.5f, 0.5f,
                                            kShipViewFieldOfView);
}

void stop_screen_sounds() {
  game_call<GameFn::sound_play_effect_kind>(
      0u, static_cast<std::uint32_t>(SpaceSoundKind::stop_all), kScreenChannel, std::uint8_t{0},
      game_call<GameFn::get_sound_volume_2>());
}

// The background picture goes into the frame through one dialog pass; its
// sprite is not kept. Without memory for the sprite the frame stays as it
// is.
void draw_background() {
  const std::uint32_t block =
      game_call<GameFn::mem_alloc_2>(kBackgroundSpriteBytes, kNoSourceFile, kBackgroundSpriteLine);
  const std::uint32_t sprite =
      block != 0 ? game_call<GameFn::sprite_create>(block, kBackgroundName, 0u) : 0;
  // Placing or showing no sprite would write into the guest's lowest bytes.
  if (sprite != 0) {
    game_call<GameFn::sprite_set_position>(sprite, kBackgroundX, kBackgroundY);
    game_call<GameFn::sprite_show>(sprite);
  }
  game_call<GameFn::run_modal_dialog>(kScreenRoot, kOnePassDialogMode);
  game_call<GameFn::mark_rect_dirty>(0, 0, kWholeScreenRight, kWholeScreenBottom);
  if (sprite != 0) game_call<GameFn::mem_release>(game_call<GameFn::sprite_delete>(sprite, 0u));
}

void draw_table_frame() {
  game_call<GameFn::fill_screen_rect>(kKeyTableLeft, kKeyTableTop, kKeyColumnRight, kKeyTableBottom,
                                      kShipViewPanelColour);
  for (std::int32_t i = 0; i < kRowBorders; ++i)
    game_call<GameFn::fill_hspan>(kKeyTableTop + kRowHeight * i, kKeyTableLeft, kKeyTableRight,
                                  kShipViewDividerColour);
}

void draw_table_dividers() {
  for (const std::int32_t x : {kKeyTableLeft, kKeyTableRight, kCommandColumnLeft})
    game_call<GameFn::draw_vline>(x, kKeyTableTop, kKeyTableBottom, kShipViewDividerColour);
}

void fill_ui_sounds() {
  ship_view_ui_sound(kUiRefusalSound).set(game_call<GameFn::sound_load>(kRefusalSoundName, 0u, 0u));
  ship_view_ui_sound(kUiControlSound).set(interface_sound_slot(kControlSoundSlot).get());
  ship_view_ui_sound(kUiCloseSound).set(interface_sound_slot(kCloseSoundSlot).get());
}

}  // namespace

void run_ship_view() {
  if (AiInterpreterState::player_handed_over.get() == 0) return;
  const std::uint32_t clock = game_clock();
  game_call<GameFn::save_text_state>();
  game_call<GameFn::select_font>(0u);
  kSecondCodeWordTyped.set(0);
  std::array<std::uint8_t, kPaletteCopyBytes> palette{};
  guest_copy_out(palette.data(), kGamePalette, palette.size());
  fill_ui_sounds();
  game_call<GameFn::set_text_colours>(kShipViewLitLabelColour,
                                      static_cast<std::uint32_t>(kShipViewLitColour));
  game_call<GameFn::ship_view_setup>();
  game_call<GameFn::memset>(kStatusLightEntries, 0u, kStatusLightBytes);
  game_call<GameFn::apply_palette>();
  stop_screen_sounds();
  game_call<GameFn::ship_view_screen>();
  stop_screen_sounds();
  game_call<GameFn::ship_view_teardown>();
  game_call<GameFn::restore_text_state>();
  game_call<GameFn::sound_release>(ship_view_ui_sound(kUiRefusalSound).get());
  guest_copy_in(kGamePalette, palette.data(), palette.size());
  wr32(kGameClock, clock);
}

void ship_view_setup() {
  draw_background();
  draw_table_frame();
  game_call<GameFn::fill_screen_rect>(kViewWindowLeft, kViewWindowTop, kViewWindowRight - 1,
                                      kViewWindowBottom, kViewWindowColour);
  game_call<GameFn::ship_view_draw_key_table>();
  draw_table_dividers();
  point_3d_view_at(kShipViewValues);
}

void ship_view_teardown() {
  const Mode7Screen screen(kMode7ScreenPointer.get());
  point_3d_view_at(screen.scanner_shown().get() != 0 ? kScannerViewValues : kWideViewValues);
  game_call<GameFn::space_screen_fade_reset>();
}
