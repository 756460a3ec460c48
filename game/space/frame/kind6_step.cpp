/*
 * Steps a slowly turning ship on a clock schedule and, when the player's ship is near and still in
 * the scene, carries it over. The carry runs in a fixed order: movie, screen repair, system
 * levels, new position, then the camera shot. It changes the player's record in place, clearing
 * motion and goal so that the ship rests where it is put.
 */
#include "game/space/frame/kind6_step.h"

#include <cstring>

#include "game/binding/game_function.h"
#include "game/movies/movie_catalogue.h"
#include "game/records/game_clock.h"
#include "game/records/movies_option.h"
#include "game/screen/frame_globals.h"
#include "game/space/scene/space_scene_records.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/machine_arithmetic.h"
#include "runtime/machine/x87_convert.h"

namespace {

constexpr std::uint32_t kTurnPerStep = 16;
constexpr std::int32_t kPaletteFadeTarget = 2;
constexpr std::uint32_t kPaletteFadeFlags = 2;
constexpr std::int32_t kTransferMovie = 19;
constexpr std::uint32_t kTransferPauseSeconds = 3;
constexpr std::int32_t kTransferSystemMode = 1;
constexpr std::int32_t kTransferShotKind = 0;
// The motion words, the three angles and the word at +364 of the carried
// ship go to 0, and so do the first 30 entries of its trail.
constexpr std::uint32_t kClearedMotionWords = 3;
// Thirty entries of 24 bytes each; this must change together with the number of entries to be
// cleared.
constexpr std::uint32_t kClearedTrailBytes = 720;
constexpr std::uint32_t kCarriedShipSpeedWord = 364;

bool player_within_reach(const ShipRecord& ship, const ShipRecord& player) {
  const float distance = float_from_result(
      game_call<GameFn::vec3_distance>(ship.position().address(), player.position().address()));
  // The limit itself is outside: only a smaller distance counts as within reach.
  return distance < kTransferDistance.get();
}

void play_transfer_movie() {
  game_call<GameFn::fade_sound_and_palette>(kPaletteFadeTarget, kPaletteFadeFlags);
  // The buffer is sized by the catalogue and must live until the play call has used the name.
  const GuestFrame name(movie_catalogue_name_bytes());
  game_call<GameFn::movie_catalogue_name_of>(kTransferMovie, name.address());
  game_call_named_entry<GameFn::N_movie_play>(name.address());
  // With the movies option at 0 a pause follows the play call.
  if (kMoviesOption.get() == 0) game_call<GameFn::sleep>(kTransferPauseSeconds);
}

void restore_screen() {
  game_call<GameFn::space_screen_fade_reset>();
  game_call<GameFn::apply_palette>();
  const auto width = static_cast<std::int32_t>(rd32(kScreenPitch));
  const auto height = static_cast<std::int32_t>(rd32(kScreenHeight));
  // The last two arguments are the last column and row, so a 640 by 480 screen gives 639 and 479.
  game_call<GameFn::mark_rect_dirty>(0, 0, width - 1, height - 1);
  SpaceFrameState::redraw_request.set(1);
}

void place_beside(const ShipRecord& player, const ShipRecord& ship) {
  Vec3fValue position = ship.position().get();
  // Only the first coordinate is shifted; the other two equal those of the kind-6 ship.
  position[0] = x87_float_sum(position[0], kTransferOffset.get());
  player.position().set(position);
  // A goal left set would make the combat step fly the ship away toward its old goal point.
  player.has_camera_point().set(0);
  for (std::uint32_t i = 0; i < kClearedMotionWords; ++i) {
    player.motion_word(i).set(0);
    player.angles().angle(i).set(0);
  }
  wr32(player.address() + kCarriedShipSpeedWord, 0);
  std::memset(guest_ptr(player.trail(0).address()), 0, kClearedTrailBytes);
}

void carry_player(const ShipRecord& ship, const ShipRecord& player) {
  play_transfer_movie();
  restore_screen();
  game_call<GameFn::ship_set_system_levels>(0u, kAllSystemCategories, kTransferSystemMode);
  place_beside(player, ship);
  // Comes after the move, so the shot is asked for with the ship already at its new position.
  game_call<GameFn::camera_force_shot>(player.address(), kTransferShotKind);
}

}  // namespace

void ship_kind6_step(std::uint32_t ship_address) {
  const ShipRecord ship(ship_address);
  const auto now = static_cast<std::int32_t>(game_clock());
  if (now < ship.kind6_next_step().get()) return;
  // Counted from now and not from the time that was due, so a late call causes no catching up: due
  // at 100 but called at 130, the next step is at 148 and the ship turns once.
  ship.kind6_next_step().set(wrapping_add(now, kTransferShipStepTicks));
  const GuestField<std::uint32_t> heading = ship.angles().angle(0);
  // The heading grows without being masked here, as an unsigned word that wraps by itself.
  heading.set(heading.get() + kTurnPerStep);
  const ShipRecord player(ShipList(kShipListPointer.get()).player().get());
  if (player_within_reach(ship, player) && player.removed().get() == 0) carry_player(ship, player);
}
