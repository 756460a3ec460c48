#include "game/screens/movie_replay/movie_replay_screen.h"

#include <cstdint>

#include "game/binding/game_function.h"
#include "game/interface/choice_list.h"
#include "game/records/ui_control.h"
#include "game/locations/location_screen_redraw.h"
#include "game/movies/movie_catalogue.h"
#include "game/screens/interface_sounds.h"
#include "game/screens/screen_sprites.h"
#include "game/shell/memory.h"
#include "game/shell/small_routines.h"
#include "runtime/machine/guest_memory.h"

namespace {

// The library systems must stand at this percentage for the screen to open.
constexpr std::int32_t kLeastStrength = 80;

// Sounds named in the game's data: the refusal, the stream heard as the
// screen opens and closes, the one after a movie, the one before a movie
// and after the opening, and the pick.
constexpr std::uint32_t kReplayRefusalSound = 0x4F6F87;
constexpr std::uint32_t kOpeningStreamName = 0x4F6FAB;
constexpr std::uint32_t kOpeningStreamTag = 21;
constexpr std::uint32_t kAfterMovieName = 0x4F6FB8;
constexpr std::uint32_t kBeforeMovieName = 0x4F6FC4;
constexpr std::uint32_t kPickName = 0x4F6FCF;
constexpr std::uint32_t kRefusalToItsEnd = 1;

// The bundle of the exit button, the palette and the exit button.
constexpr std::uint32_t kReplayBundleName = 0x4F6FF3;
constexpr std::uint32_t kReplayBundleBytes = 16;
constexpr std::uint32_t kReplayPalette = 0x4F6FFE;
constexpr std::uint32_t kReplayPaletteFlags = 3;
constexpr std::int32_t kExitLeft = 484, kExitTop = 426, kExitRight = 604, kExitBottom = 467;
constexpr std::uint32_t kExitNormalItem = 1, kExitPressedItem = 0;

// The list: where it opens and where a dragged list is remembered, its
// entries at most, and the result that ends the screen (the exit button's,
// and the number of a movie that ends it too).
constexpr std::int32_t kListX = 120, kListY = 40;
constexpr std::int16_t kRememberedX = 50, kRememberedY = 50;
constexpr std::int32_t kMostListed = 40;
constexpr std::int32_t kLeaveReplay = 0x7FFF;
constexpr std::uint32_t kListUntilResult = 1;

// The root: a small control under the screen root.
constexpr std::int32_t kReplayRootRight = 1, kReplayRootBottom = 1;

// The wait after a movie, in tenths of a second, and the fade before it.
constexpr std::int16_t kAfterMovieTenths = 3;
constexpr std::int32_t kMovieFadeTarget = 2;
constexpr std::uint32_t kMovieFadeFlags = 2;

std::uint32_t load_replay_sound(std::uint32_t name) {
  return game_call<GameFn::sound_load>(name, 0u, 0u);
}

void release_if_held(std::uint32_t sound) {
  if (sound != 0) game_call<GameFn::sound_release>(sound);
}

// The seen movies: their pairs as the catalogue lists them and their titles
// as the choice list takes them.
class SeenMovies {
 public:
  SeenMovies() {
    game_call<GameFn::movie_catalogue_list_seen>(count_.address(), pairs_.address(), kMostListed);
    for (std::int32_t i = 0; i < count(); ++i)
      wr32(titles_.address() + 4 * static_cast<std::uint32_t>(i), pair(i).title().get());
  }

  std::int32_t count() const { return rds32(count_.address()); }
  std::uint32_t titles() const { return titles_.address(); }
  std::int32_t number(std::int32_t i) const { return pair(i).number().get(); }

 private:
  MovieListItem pair(std::int32_t i) const {
    return MovieListItem(pairs_.address() + MovieListItem::kBytes * static_cast<std::uint32_t>(i));
  }

  GuestFrame count_{4};
  GuestFrame pairs_{MovieListItem::kBytes * kMostListed};
  GuestFrame titles_{4 * kMostListed};
};

std::uint32_t open_seen_list(const SeenMovies& movies) {
  const std::uint32_t list = game_call<GameFn::open_choice_list>(
      screen_record_block(GameFn::mode10_screen_run, ChoiceList::kChoiceListBytes), kListX, kListY,
      movies.titles(), movies.count());
  const ChoiceList record(list);
  record.line_gap().set(0);
  record.clear_flags(kControlDialogRoot);
  return list;
}

void close_seen_list(std::uint32_t list) {
  game_call<GameFn::mem_release>(game_call<GameFn::close_choice_list>(list));
}

// The screen's sounds, held while it runs.
struct ReplaySounds {
  std::uint32_t opening, after_movie, before_movie, pick;
};

// Plays the movie when its file can be read (after the player made it
// available, perhaps); a movie file that is not there now closes the list
// before the player is asked. Answers the list, 0 when it was closed.
std::uint32_t replay_movie(std::uint32_t list, std::int32_t number, const ReplaySounds& sounds) {
  const GuestFrame name(movie_catalogue_name_bytes());
  game_call<GameFn::movie_catalogue_name_of>(number, name.address());
  {
    const GuestFrame size(4);
    const auto handle =
        static_cast<std::int32_t>(game_call<GameFn::resource_open>(name.address(), size.address()));
    if (handle < 0) {
      close_seen_list(list);
      list = 0;
    } else {
      game_call<GameFn::resource_close>(handle);
    }
  }
  if (static_cast<std::uint8_t>(game_call<GameFn::movie_ensure_available>(name.address())) == 0)
    return list;
  play_screen_sound(sounds.before_movie);
  game_call<GameFn::fade_sound_and_palette>(kMovieFadeTarget, kMovieFadeFlags);
  wait_for_sound_end(sounds.before_movie);
  game_call_named_entry<GameFn::N_movie_play>(name.address());
  play_screen_sound(sounds.after_movie);
  game_call<GameFn::wait_tenths>(kAfterMovieTenths);
  game_call<GameFn::apply_palette>();
  mark_whole_frame_dirty();
  return list;
}

// Plays the movies the player picks until the exit; answers the list, which
// is open again.
std::uint32_t run_seen_list(const SeenMovies& movies, const ReplaySounds& sounds) {
  std::uint32_t list = open_seen_list(movies);
  for (;;) {
    const auto picked =
        static_cast<std::int32_t>(game_call<GameFn::run_modal_dialog>(list, kListUntilResult));
    // The exit button, or a result that picks no movie of the list.
    if (picked < 0 || picked >= movies.count()) return list;
    const std::int32_t number = movies.number(picked);
    if (number == kLeaveReplay) return list;
    play_screen_sound(sounds.pick);
    wait_for_sound_end(sounds.pick);
    list = replay_movie(list, number, sounds);
    if (list == 0) list = open_seen_list(movies);
  }
}

}  // namespace

std::uint32_t mode10_screen_run() {
  if (static_cast<std::int32_t>(game_call<GameFn::ship_max_pct_systems_24_26>(0u)) <
      kLeastStrength) {
    game_call<GameFn::play_sound_and_wait>(kReplayRefusalSound, kRefusalToItsEnd);
    return 0;
  }
  const std::uint32_t root = game_call<GameFn::create_control>(
      screen_record_block(GameFn::mode10_screen_run, UiControl::kBytes), kScreenRoot, 0, 0,
      kReplayRootRight, kReplayRootBottom, 0u);
  const ReplaySounds sounds{game_call<GameFn::sound_open_stream>(
                                kOpeningStreamTag, kOpeningStreamName, 0u, 0, rds32(kSoundVolume)),
                            load_replay_sound(kAfterMovieName), load_replay_sound(kBeforeMovieName),
                            load_replay_sound(kPickName)};
  kReplayBundle.set(game_call<GameFn::load_bundle>(
      screen_record_block(GameFn::mode10_screen_run, kReplayBundleBytes), kReplayBundleName));
  game_call<GameFn::create_replay_exit_button>(root);
  wait_for_sound_end(sounds.opening);
  play_screen_sound(sounds.before_movie);
  game_call<GameFn::apply_palette_resource>(kReplayPalette, kReplayPaletteFlags);
  mark_whole_frame_dirty();
  const std::int16_t saved_x = ChoiceListSettings::remembered_x.get();
  const std::int16_t saved_y = ChoiceListSettings::remembered_y.get();
  ChoiceListSettings::remembered_x.set(kRememberedX);
  ChoiceListSettings::remembered_y.set(kRememberedY);

  const SeenMovies movies;
  const std::uint32_t list = run_seen_list(movies, sounds);

  play_screen_sound(sounds.opening);
  wait_for_sound_end(sounds.opening);
  ChoiceListSettings::remembered_x.set(saved_x);
  ChoiceListSettings::remembered_y.set(saved_y);
  for (const std::uint32_t sound :
       {sounds.opening, sounds.after_movie, sounds.before_movie, sounds.pick})
    release_if_held(sound);
  game_call<GameFn::mem_release>(game_call<GameFn::free_bundle>(kReplayBundle.get()));
  close_seen_list(list);
  game_call<GameFn::mem_release>(game_call<GameFn::destroy_control>(root));
  return 0;
}

std::uint32_t create_replay_exit_button(std::uint32_t parent) {
  const std::uint32_t block =
      game_call<GameFn::mem_alloc_2>(kButtonBytes, kNoSourceFile, kNoSourceLine);
  if (block == 0) return 0;
  const std::uint32_t pressed =
      game_call<GameFn::get_bundle_item>(kReplayBundle.get(), kExitPressedItem);
  const std::uint32_t normal =
      game_call<GameFn::get_bundle_item>(kReplayBundle.get(), kExitNormalItem);
  return game_call<GameFn::create_button>(block, parent, kExitLeft, kExitTop, kExitRight,
                                          kExitBottom, normal, pressed, 0u,
                                          guest_address_of(GameFn::return_32767));
}
