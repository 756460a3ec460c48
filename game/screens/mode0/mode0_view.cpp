#include "game/screens/mode0/mode0_view.h"

#include <utility>

#include "game/binding/game_function.h"
#include "game/records/ui_control.h"
#include "game/pictures/sprite_globals.h"
#include "game/pictures/sprite_names.h"
#include "game/records/sprite_record.h"
#include "game/screen/frame_globals.h"
#include "game/screens/interface_sounds.h"
#include "game/screens/mode0/mode0_state.h"
#include "game/screens/screen_sprites.h"
#include "game/shell/main_loop.h"
#include "game/starmap/database/world_database.h"
#include "runtime/machine/guest_memory.h"

namespace {

// The sprite files of the first two view sprites and their layers; the
// third lies with the second.
constexpr std::uint32_t kViewFrameSprite = 0x4F691A;
constexpr std::uint32_t kViewBackSprite = 0x4F693B;
constexpr std::int32_t kViewFrameLayer = -1500;
constexpr std::int32_t kViewPictureLayer = -1501;

// The palette the screen gets back when the view closes: with the frame
// cleared, or (0x40) left as it is.
constexpr std::uint32_t kViewClosedPalette = 0x4F68FB;
constexpr std::uint32_t kViewClosedPaletteFlags = 0x23;
constexpr std::uint32_t kKeepFrame = 0x40;

// The part of the frame the view covers, cleared before every change.
constexpr std::uint32_t kViewRows = 364;
constexpr std::uint32_t kViewBytes = kViewRows * kFrameWidth;
constexpr std::uint32_t kViewClearColour = 128;

// The view button's pictures: items of the second bundle, closed and open.
constexpr std::uint32_t kClosedPictures[2] = {3, 2};
constexpr std::uint32_t kOpenPictures[2] = {1, 0};

// The hot spots the view locks.
constexpr std::uint32_t kLockedHotSpots = 10;

// The view pictures (numbers of the game's sprite-name table): under way,
// under way with the second drive picture, standing without a place; 0 is
// the tinted picture of the current place, made from one of two pictures.
constexpr std::int32_t kViewJourneyPicture = 779;
constexpr std::int32_t kViewStandingPicture = 783;
constexpr std::int32_t kTintedPicture = 0;
constexpr std::int32_t kFirstTintSource = 822;
constexpr std::int32_t kNoPlace = -1;

// The tint: fifteen colours from offset 92 of the sprite file, taken from
// two of the place's 128 colours and darkened step by step.
constexpr std::uint32_t kTintOffset = 92;
constexpr std::uint32_t kTintColours = 15;
constexpr std::uint32_t kPlaceColours = 128;

constexpr std::uint8_t kClickEntry = kMouseEventHandler;
constexpr std::uint32_t kViewMasterVolume = 0x7FFF;

std::uint32_t random_bits() {
  return (game_call<GameFn::rand>() >> 3);
}

void show_sprite(GuestField<std::uint32_t> sprite) {
  if (sprite.get() != 0) game_call<GameFn::sprite_show>(sprite.get());
}
void hide_sprite(GuestField<std::uint32_t> sprite) {
  if (sprite.get() != 0) game_call<GameFn::sprite_hide>(sprite.get());
}
void show_view_sprites() {
  for (std::uint32_t i = 0; i < kMode0ViewSpriteCount; ++i) show_sprite(mode0_view_sprite(i));
}

// The button takes the two pictures of the second bundle (its own go into
// the words, which are not read again).
void give_button_pictures(std::uint32_t button, const std::uint32_t (&items)[2]) {
  const GuestFrame pictures(8);
  const std::uint32_t bundle = kMode0BundleB.get();
  wr32(pictures.address(), game_call<GameFn::get_bundle_item>(bundle, items[0]));
  wr32(pictures.address() + 4, game_call<GameFn::get_bundle_item>(bundle, items[1]));
  game_call<GameFn::control_get_values>(button, pictures.address(),
                                        pictures.address() + 4, 0u);
}

void clear_view_area() {
  game_call<GameFn::memset>(rd32(kScreenFrame), kViewClearColour, kViewBytes);
  game_call<GameFn::mark_rect_dirty>(0, 0, rds32(kScreenPitch) - 1,
                                     static_cast<std::int32_t>(kViewRows) - 1);
  game_call_named_entry<GameFn::N_hr_flush>();
}

void close_view(std::uint32_t button, std::uint32_t value) {
  for (std::uint32_t i = 0; i < kMode0ViewSpriteCount; ++i) hide_sprite(mode0_view_sprite(i));
  mode0_redraw_rows_and_panel();
  const std::uint32_t flags =
      value != 0 ? kViewClosedPaletteFlags | kKeepFrame : kViewClosedPaletteFlags;
  game_call<GameFn::apply_palette_resource>(kViewClosedPalette, flags);
  game_call<GameFn::mode0_scene_sprites_show>();
  show_sprite(kMode0SceneSpriteA);
  show_sprite(kMode0SceneSpriteB);
  show_sprite(kMode0SpeakerSprite);
  give_button_pictures(button, kClosedPictures);
  UiControl(button).add_flags(kControlRedraw);
  game_call<GameFn::mode0_hotspots_lock>(0);
  game_call<GameFn::mark_rect_dirty>(0, 0, rds32(kScreenPitch) - 1, rds32(kScreenHeight) - 1);
}

// The picture the view shows now, and with it the current place's colour
// block when it is the tinted one.
struct ViewPicture {
  std::int32_t number;
  std::uint32_t place_colours;
};

ViewPicture choose_view_picture() {
  const WorldDatabase world = world_database();
  if (world.travelling().get() != 0)
    return {world.saved_drive().get() == 0 ? kViewJourneyPicture : kViewStandingPicture, 0};
  // Without the journey object there is nothing to tell the picture by.
  const std::uint32_t journey_object = game_call<GameFn::object_resolve>(kJourneyMarkerObject);
  if (journey_object == 0) return {kViewStandingPicture, 0};
  const std::int16_t picture = rds16(journey_object + kMarkerPictureWord);
  if (picture != kNoMarkerPicture) return {picture, 0};
  const GuestFrame place(8);
  game_call<GameFn::world_current_place_kind>(place.address(), place.address() + 4);
  if (rds32(place.address()) == kNoPlace) return {kViewStandingPicture, 0};
  return {kTintedPicture, rd32(place.address() + 4)};
}

// The view picture's sprite; 0 when the number names no file.
std::uint32_t picture_sprite(GameFn caller, std::int32_t number) {
  const std::uint32_t name =
      game_call<GameFn::sprite_file_name>(kSpriteModuleContext, number, 0u);
  return name == kNoSpriteName ? 0 : screen_sprite_from(caller, name, 0);
}

std::uint32_t colour_sum(std::uint32_t colour) {
  return rd8(colour) + rd8(colour + 1) + rd8(colour + 2);
}

// Fifteen colours alternating between the brighter and the darker of two
// random place colours, each divided by 2, 3, ... 16.
void tint_view_picture(std::uint32_t sprite, std::uint32_t place_colours) {
  std::uint32_t brighter = place_colours + (random_bits() % kPlaceColours) * 3;
  std::uint32_t darker = place_colours + (random_bits() % kPlaceColours) * 3;
  if (colour_sum(brighter) < colour_sum(darker)) std::swap(brighter, darker);
  std::uint32_t target = game_call<GameFn::sprite_get_file>(sprite) + kTintOffset;
  for (std::uint32_t k = 0; k < kTintColours; ++k, target += 3) {
    const std::uint32_t source = k % 2 == 0 ? brighter : darker;
    for (std::uint32_t channel = 0; channel < 3; ++channel)
      wr8(target + channel, static_cast<std::uint8_t>(rd8(source + channel) / (k + 2)));
  }
}

void show_view_picture(const ViewPicture& picture) {
  const GuestField<std::uint32_t> third = mode0_view_sprite(2);
  if (picture.number == kMode0ViewPicture.get() && third.get() != 0) {
    game_call<GameFn::sprite_clear_sequence>(third.get());
    game_call<GameFn::sprite_set_sequence>(third.get(), 0);
    return;
  }
  delete_kept_sprite(third);
  if (picture.number != kTintedPicture) {
    third.set(picture_sprite(GameFn::mode0_view_toggle, picture.number));
  } else {
    third.set(picture_sprite(GameFn::mode0_view_toggle,
                             kFirstTintSource + static_cast<std::int32_t>(random_bits() & 1)));
    if (third.get() != 0) tint_view_picture(third.get(), picture.place_colours);
  }
  if (third.get() != 0) game_call<GameFn::control_set_layer>(third.get(), kViewPictureLayer);
  kMode0ViewPicture.set(picture.number);
}

std::uint32_t view_sprite(std::uint32_t name, std::int32_t layer) {
  const std::uint32_t sprite = screen_sprite_from(GameFn::mode0_view_toggle, name, 0);
  game_call<GameFn::control_set_layer>(sprite, layer);
  game_call<GameFn::sprite_show>(sprite);
  return sprite;
}

void open_view(std::uint32_t button) {
  delete_kept_sprite(kMode0StartSprite);
  const ViewPicture picture = choose_view_picture();
  if (mode0_view_sprite(0).get() == 0) {
    hide_sprite(kMode0SceneSpriteA);
    hide_sprite(kMode0SceneSpriteB);
    mode0_view_sprite(0).set(view_sprite(kViewFrameSprite, kViewFrameLayer));
    mode0_view_sprite(1).set(view_sprite(kViewBackSprite, kViewPictureLayer));
  }
  show_view_picture(picture);
  game_call<GameFn::mode0_screen_release>(2);
  hide_sprite(kMode0SceneSpriteA);
  hide_sprite(kMode0SceneSpriteB);
  show_sprite(kMode0SpeakerSprite);
  give_button_pictures(button, kOpenPictures);
  game_call<GameFn::mode0_hotspots_lock>(1);
  show_view_sprites();
  game_call<GameFn::apply_palette>();
}

}  // namespace

bool mode0_view_is_open() {
  const std::uint32_t first = mode0_view_sprite(0).get();
  return first != 0 && (game_call<GameFn::sprite_get_flags>(first) & Sprite::kShown) != 0;
}

void mode0_toggle_view(std::uint8_t kind) {
  const GuestFrame entry(UiHandler::kBytes);
  UiHandler(entry.address()).kind().set(kind);
  game_call<GameFn::mode0_view_toggle>(kMode0ViewButton.get(), entry.address(), 0u);
}

std::int32_t mode0_view_toggle(std::uint32_t button, std::uint32_t entry, std::uint32_t value) {
  if (UiHandler(entry).kind().get() == kClickEntry) {
    play_interface_sound_to_end(InterfaceSound::click);
    game_call<GameFn::fade_sound_and_palette>(kFadeOut, kFadeSoundAndPalette);
  }
  clear_view_area();
  if (mode0_view_is_open())
    close_view(button, value);
  else
    open_view(button);
  if (value != 0) game_call<GameFn::run_modal_dialog>(mode0_view_sprite(0).get(), 0u);
  game_call<GameFn::sound_set_master_volume>(kViewMasterVolume);
  return kEventDropPresses;
}

void mode0_hotspots_lock(std::int32_t lock) {
  for (std::uint32_t i = 0; i < kLockedHotSpots; ++i) {
    const UiControl control(mode0_hot_spot(i).control().get());
    if (control.address() == 0) continue;
    if (lock != 0)
      control.add_flags(kControlDisabled);
    else
      control.clear_flags(kControlDisabled);
  }
}

std::uint32_t sprite_get_file(std::uint32_t sprite) { return Sprite(sprite).file().get(); }

void mode0_sprite_animation_start() {
  if (!mode0_view_is_open()) return;
  const std::uint32_t journey_object = game_call<GameFn::object_resolve>(kJourneyMarkerObject);
  if (journey_object == 0) return;
  const std::int16_t word = rds16(journey_object + kMarkerPictureWord);
  const std::int32_t picture = word == kNoMarkerPicture ? kViewStandingPicture : word;
  if (picture == kMode0ViewPicture.get()) return;
  const GuestField<std::uint32_t> third = mode0_view_sprite(2);
  delete_kept_sprite(third);
  third.set(picture_sprite(GameFn::mode0_sprite_animation_start, picture));
  if (third.get() != 0) {
    game_call<GameFn::control_set_layer>(third.get(), kViewPictureLayer);
    game_call<GameFn::sprite_set_sequence>(third.get(), 0);
  }
  kMode0ViewPicture.set(picture);
}
