/*
 * Starts a journey, either by plotting a course to the current place or by setting out again from
 * the ship's present position. The Engage click gives its sound, copies the planet view's palette
 * and asks journey_check_start for leave. It then plots the course, decides whether a space scene
 * may follow and plays the departure. When the ship is already travelling, the click goes through
 * journey_start instead and skips the pressed button and the drive-0 departure. The restart path
 * refills the journey fields of the world database and the estimates in the world settings, then
 * turns travelling on.
 */
#include "game/starmap/database/journey_start.h"

#include "game/binding/game_function.h"
#include "game/records/ui_control.h"
#include "game/planets/planet_view.h"
#include "game/records/game_clock.h"
#include "game/space/scene/space_scene_records.h"
#include "game/starmap/database/journey_course.h"
#include "game/starmap/database/travel_estimates.h"
#include "game/starmap/database/world_database.h"
#include "game/starmap/database/world_screen_state.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/x87_convert.h"

namespace {

// Guest address of a double, read with rdf64, that turns a distance into the travel estimate.
constexpr std::uint32_t kRestartEstimateScale = 0x4F4BFB;
constexpr DurationConstants kRestartDuration{.year_factor = 0x4F4C03,
                                             .month_factor = 0x4F4C0B,
                                             .hour_divisor = 0x4F4C13,
                                             .minute_divisor = 0x4F4C1B,
                                             .second_divisor = 0x4F4C23,
                                             .drive0_minimum = 0x4F4C2B,
                                             .drive1_minimum = 0x4F4C33};
constexpr std::uint32_t kRestartAxes = 3;

constexpr std::int32_t kJourneyStarted = 256;
constexpr std::int32_t kJourneyRefused = -1;
constexpr std::uint32_t kPressedEngagePicture = 70;
// Beyond this distance no space scene waits at the destination.
constexpr std::uint32_t kNoSceneDistance = 0x4F4C3B;
constexpr std::int32_t kNoSpaceScene = -1;

// The departure on drive 0: the music, and one of the departure movies.
constexpr std::int32_t kDepartureFadeTarget = 2;
constexpr std::uint32_t kDepartureFadeFlags = 3;
constexpr std::uint32_t kDepartureMusic = 0x4F4C43;
constexpr std::int32_t kDepartureMusicVolume = 0x3FFF;
// Five 32-bit words from 0x559EA8 end at 0x559EBB, and kDepartureMoviesShown begins at 0x559EBC,
// so an index of 5 would read the counter itself.
constexpr std::uint32_t kDepartureMovies = 0x559EA8;
constexpr std::int8_t kDepartureMovieCount = 5;

// The estimate and distance go into the settings before travel_time_breakdown runs, and the
// duration is taken from the settings only after it, so these steps must keep their order.
void restart_from_ship(const WorldDatabase& database) {
  for (std::uint32_t axis = 0; axis < kRestartAxes; ++axis)
    database.journey_origin(axis).set(database.position(axis).get());
  database.journey_start().set(game_clock());
  database.journey_speed().set(selected_drive_speed());
  const long double distance = distance_to_destination(database);
  kWorldSettings.travel_estimate().set(static_cast<double>(distance * rdf64(kRestartEstimateScale)));
  kWorldSettings.estimate_distance().set(static_cast<double>(distance));
  game_call<GameFn::travel_time_breakdown>();
  database.journey_duration().set(journey_duration_from_settings(kRestartDuration));
  database.journey_distance().set(journey_line_length(database));
  // Comes last because it also zeroes the journey's progress and records the drive in force. A
  // flag of 1 leaves the speed set above alone, while 0 would clear it.
  game_call<GameFn::world_set_travelling>(1u);
}

void show_engage_pressed(std::uint32_t control) {
  const UiControl button(control);
  const std::int32_t left = button.left().get(), top = button.top().get();
  game_call<GameFn::draw_picture>(left, top, world_picture(kPressedEngagePicture));
  game_call<GameFn::mark_rect_dirty>(left, top, std::int32_t{button.right().get()},
                                     std::int32_t{button.bottom().get()});
  // Flushes now, because the refusal checks and the wait for the departure sound follow directly
  // in the click.
  game_call_named_entry<GameFn::N_hr_flush>();
}

// Picks a table entry: new movies come in table order, and otherwise one of those already shown is
// repeated. With the flag set and 2 shown, the counter becomes 3 and entry 2, the word at
// 0x559EB0, is returned.
std::uint32_t next_departure_movie() {
  const std::int8_t shown = kDepartureMoviesShown.get();
  // A count of 0 takes this branch even without the flag, which also keeps the modulo below from
  // dividing by zero.
  if (kNewDepartureMovie.get() != 0 || shown == 0) {
    kDepartureMoviesShown.set(static_cast<std::int8_t>(shown + 1));
    kNewDepartureMovie.set(0);
    return rd32(kDepartureMovies + 4 * static_cast<std::uint32_t>(shown));
  }
  // Drops the low three bits of the random number, then reduces it to the movies shown: a roll of
  // 100 becomes 12, and with 5 shown 12 % 5 picks entry 2.
  const auto roll = static_cast<std::int32_t>(game_call<GameFn::rand>()) >> 3;
  return rd32(kDepartureMovies + 4 * static_cast<std::uint32_t>(roll % shown));
}

// The drive-0 departure: the music starts and a departure movie plays; the
// clock stands still while it does.
void depart_on_drive0() {
  game_call<GameFn::fade_sound_and_palette>(kDepartureFadeTarget, kDepartureFadeFlags);
  // Once all five have been shown the flag is dropped, so next_departure_movie repeats one instead
  // of stepping past the table's end.
  if (kNewDepartureMovie.get() != 0 && kDepartureMoviesShown.get() == kDepartureMovieCount)
    kNewDepartureMovie.set(0);
  game_call<GameFn::music_play>(kDepartureMusic, std::uint8_t{0}, 0, kDepartureMusicVolume);
  // Taken before the movie and written back after it, so that the movie's length does not count as
  // time spent on the journey.
  const std::uint32_t clock = game_clock();
  game_call_named_entry<GameFn::N_movie_play>(next_departure_movie());
  wr32(kGameClock, clock);
}

}  // namespace

std::uint8_t journey_start(std::uint8_t plot) {
  // Only the low byte of the result is the answer, so 0x100 would count as a refusal.
  if ((game_call<GameFn::journey_check_start>() & 0xFF) == 0) return 0;
  if (plot != 0) {
    if (!current_place_has_course()) {
      play_world_sound(kWorldRefuseSound.get());
      return 0;
    }
    game_call<GameFn::journey_plot_course>(plot);
    return 1;
  }
  // No course check here: a restart keeps the destination already in the journey.
  restart_from_ship(world_database());
  return 1;
}

std::int32_t journey_engage_click(std::uint32_t control, std::uint32_t, std::uint32_t) {
  const WorldDatabase database = world_database();
  // The estimate chooses only the sound; whether the journey starts is settled by the checks
  // further down.
  play_world_sound(kWorldSettings.travel_estimate().get() != 0.0 ? kWorldConfirmSound.get()
                                                                   : kWorldRefuseSound.get());
  game_call<GameFn::memcpy>(database.information_copy(),
                            game_call<GameFn::planet_view_palette>(kWorldPlanetView),
                            WorldDatabase::kInformationBytes);
  const std::uint32_t departure = rd32(kDepartureSoundName);
  // Under way already: journey_start makes both checks and plots the course, so neither is
  // repeated here.
  if (database.travelling().get() != 0) {
    if ((game_call<GameFn::journey_start>(std::uint8_t{1}) & 0xFF) == 0) return kJourneyRefused;
    game_call<GameFn::play_sound_and_wait>(departure, 1u);
    return kJourneyStarted;
  }
  if (kWorldSettings.open_panel().get() == 1) show_engage_pressed(control);
  if ((game_call<GameFn::journey_check_start>() & 0xFF) == 0) return kJourneyRefused;
  if (!current_place_has_course()) {
    play_world_sound(kWorldRefuseSound.get());
    return kJourneyRefused;
  }
  game_call<GameFn::journey_plot_course>(std::uint8_t{1});
  // Measured after the course is plotted, and narrowed to float before it is compared with the
  // guest's double.
  const auto distance = static_cast<float>(distance_to_destination(database));
  const X87Order order = x87_compare(distance, rdf64(kNoSceneDistance));
  // An unordered result, from a NaN distance, is treated like one that is too far. A distance
  // exactly at the limit leaves kSpaceSceneToStart as it was.
  if (order == X87Order::greater || order == X87Order::unordered) kSpaceSceneToStart.set(kNoSpaceScene);
  game_call<GameFn::play_sound_and_wait>(departure, 1u);
  if (kWorldSettings.drive().get() == 0) depart_on_drive0();
  return kJourneyStarted;
}
