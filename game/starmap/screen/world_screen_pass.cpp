/*
 * Does the world screen's recurring work and takes in destinations. world_screen_pass refreshes
 * the view on each call, then lets guarded_pass advance travel and objects and, on served passes,
 * run due events, sub-screens and a pending destination. world_enter_destination sets the current
 * place, brings the estimates and lists up to date and opens the journey panel. The leave lock set
 * right after it doubles as the signal for the next served pass to press Engage. Guard, counter,
 * lock and requests live in guest globals, so they carry over from one call to the next.
 */
#include "game/starmap/screen/world_screen_pass.h"

#include "game/binding/game_function.h"
#include "game/records/frame_periods.h"
#include "game/records/ui_control.h"
#include "game/planets/planet_view.h"
#include "game/planets/world_locations.h"
#include "game/records/game_clock.h"
#include "game/scripts/dialogue_message_ops.h"
#include "game/location_objects/object_moves.h"
#include "game/starmap/database/journey_panel.h"
#include "game/starmap/database/place_entries.h"
#include "game/starmap/database/world_database.h"
#include "game/starmap/database/world_screen_state.h"
#include "game/starmap/screen/world_place_names.h"
#include "game/starmap/screen/world_screen_buttons.h"
#include "game/starmap/screen/world_screen_globals.h"
#include "game/starmap/texts/map_item_lists.h"
#include "game/starmap/views/planet_globe.h"
#include "game/starmap/views/view_basics.h"
#include "runtime/machine/guest_memory.h"

namespace {

// The globe of the system view.
constexpr std::int16_t kPassGlobeLeft = 140, kPassGlobeTop = 176;
constexpr std::int32_t kPassGlobeRight = 260, kPassGlobeBottom = 296;

// The spin turns the view a degree every 19 clock units.
constexpr std::int32_t kUnitsPerDegree = frame_periods::kWorldViewUnitsPerDegree;
constexpr std::int32_t kSpinDegreesAround = 360;

// Events, requests and destinations are served on every 16th pass.
constexpr std::uint32_t kServedPassMask = 15;
constexpr std::int16_t kNoSubScreenRequest = -1;
constexpr std::uint32_t kWorldEventContext = 0;
constexpr std::uint32_t kServiceSoundAndMusic = 1;
constexpr std::uint32_t kLeaveLocked = 1;

// A destination's kind nibble (bits 4 to 7 of its +18) that names an object
// by its index; any other names a 36-byte sub-entry.
constexpr std::uint32_t kDestinationKindShift = 4;
constexpr std::uint32_t kDestinationKindMask = 0xF;
constexpr std::uint32_t kObjectDestination = 4;

void show_globe() {
  const PlanetView view(kWorldPlanetView);
  if (view.regenerate().get() != 0) return;
  game_call<GameFn::globe_stamp_time>(view.address());
  game_call<GameFn::planet_render_globe>(view.address(), std::uint32_t{kMapBackground});
  game_call<GameFn::draw_picture>(kPassGlobeLeft, kPassGlobeTop,
                                  game_call<GameFn::planet_globe_buffer>(view.address()));
  game_call<GameFn::mark_rect_dirty>(std::int32_t{kPassGlobeLeft}, std::int32_t{kPassGlobeTop},
                                     kPassGlobeRight, kPassGlobeBottom);
}

// Only the sign of direction counts, not its size. One correction is enough for a base of 0 to
// 359, as degrees stays below 360: base 6 turned back by 10 gives -4 and so 356.
std::int16_t spun(std::int16_t base, std::int16_t direction, std::int32_t degrees) {
  std::int32_t angle = direction > 0 ? base + degrees : base - degrees;
  if (angle >= kSpinDegreesAround) angle -= kSpinDegreesAround;
  if (angle < 0) angle += kSpinDegreesAround;
  return static_cast<std::int16_t>(angle);
}

void spin_view() {
  // The angle is worked out from the start clock instead of being stepped, so late or uneven
  // passes do not add up to an error. 7030 units are 370 degrees, which the remainder brings to
  // 10.
  const std::int32_t elapsed = static_cast<std::int32_t>(game_clock()) - kViewSpinStart.get();
  const std::int32_t degrees = elapsed / kUnitsPerDegree % kSpinDegreesAround;
  for (std::uint32_t angle = 0; angle < 2; ++angle) {
    const std::int16_t direction = view_spin_direction(angle).get();
    if (direction != 0)
      kWorldSettings.view_angle(angle).set(spun(view_base_angle(angle).get(), direction, degrees));
  }
  ask_world_redraw(kMapArea.get());
}

// The first case that holds wins, so the system view never runs spin_view. A map that neither
// spins nor has object moves or a journey asks for no redraw.
void keep_view_alive() {
  if (kWorldSettings.map_kind().get() == kWorldSystemView)
    show_globe();
  else if (kWorldSettings.spin().get() != 0)
    spin_view();
  else if (rd32(kObjectMoves) != 0 || world_database().travelling().get() != 0)
    ask_world_redraw(kMapArea.get());
}

// The pass's own work once the guard is taken; the guard is given back
// before Engage is pressed.
std::int32_t guarded_pass() {
  game_call<GameFn::world_travel_tick>();
  game_call<GameFn::object_moves_update>();
  game_call<GameFn::service_sound_and_ui>(kServiceSoundAndMusic);
  kPassCounter.set(kPassCounter.get() + 1);
  // Counts 16, 32 and so on have their low four bits clear and go on; count 33 leaves here unless
  // a sub-screen request waits.
  if ((static_cast<std::uint32_t>(kPassCounter.get()) & kServedPassMask) != 0 &&
      kScriptRequestFirstWord.get() == kNoSubScreenRequest)
    return kEventPassesOn;
  game_call<GameFn::world_travel_tick>();
  game_call<GameFn::events_run_due>(kWorldEventContext);
  // The lock was set when a destination was taken in. It is lifted first so that the leave buttons
  // work again, and the guard is dropped so that a pass run inside the click does its full work.
  if (kLeaveLock.get() != 0) {
    game_call<GameFn::world_set_leave_lock>(0u);
    kPassGuard.set(0);
    return game_call<GameFn::journey_engage_click>(kEngageButton.get(), 0u, 0u);
  }
  game_call<GameFn::mode0_subscreen_run>();
  // Tested after the sub-screen, so a destination left by it is taken in on this same pass.
  if (kPlaceChangePending.get() != 0) {
    game_call<GameFn::world_enter_destination>();
    game_call<GameFn::world_set_leave_lock>(kLeaveLocked);
  }
  if (world_database().travelling().get() != 0) game_call<GameFn::world_draw_position_panel>();
  return kEventPassesOn;
}

bool wants_system_view() {
  const std::int32_t kind =
      static_cast<std::int32_t>(game_call<GameFn::place_ref_kind>(kCurrentPlace.address()));
  return (kind & kSystemKindBit) != 0 &&
         static_cast<std::int32_t>(game_call<GameFn::place_ref_class>(kCurrentPlace.address())) !=
             -1;
}

// A destination without a top entry keeps the current place; the map kind
// then follows what that place names.
void keep_current_place() {
  if (!set_map_kind_of_sub_places()) return;
  if (wants_system_view()) kWorldSettings.map_kind().set(kWorldSystemView);
}

// Words 0 to 2 go over one to one, but word 4 is a feature or an object depending on word 3:
// 0x0143 has 4 in bits 4 to 7 and names an object, 0x0133 names a feature. The other index is
// unset so that nothing of the old place stays.
void take_destination_place(const WorldLocation& location) {
  kCurrentPlace.top_index().set(location.place_word(0).get());
  kCurrentPlace.sub_index(kSystemIndex).set(location.place_word(1).get());
  kCurrentPlace.sub_index(kPlanetIndex).set(location.place_word(2).get());
  kCurrentPlace.sub_index(kMoonIndex).set(kUnsetPlaceWord);
  const std::int16_t index = location.place_word(4).get();
  const bool object =
      ((static_cast<std::uint16_t>(location.place_word(3).get()) >> kDestinationKindShift) &
       kDestinationKindMask) == kObjectDestination;
  kCurrentPlace.sub_index(kFeatureIndex).set(object ? kUnsetPlaceWord : index);
  kCurrentPlace.sub_index(kObjectIndex).set(object ? index : kUnsetPlaceWord);
  kWorldSettings.map_kind().set(wants_system_view() ? kWorldSystemView : kWorldCellView);
}

}  // namespace

bool set_map_kind_of_sub_places() {
  const auto set = [](std::uint32_t index) {
    return place_ref_word(kCurrentPlace, 1 + index).get() != kUnsetPlaceWord;
  };
  // A planet alone does not count here; it only picks the view once a system, feature or object is
  // named.
  if (!set(kSystemIndex) && !set(kFeatureIndex) && !set(kObjectIndex)) return false;
  kWorldSettings.map_kind().set(set(kPlanetIndex) ? kWorldSystemView : kWorldCellView);
  return true;
}

void select_requested_speed() {
  const std::int32_t code = kDestinationSpeed.get();
  if (code == 0) return;
  // 990 is a request and not a speed: the refresh gives at most 940. The refresh runs first so
  // that the copied limit fits the ship's present rating.
  if (code == kHighestSpeedRequest) {
    game_call<GameFn::world_refresh_highest_speed>();
    kWorldSettings.drive_speed(0).set(kWorldSettings.highest_drive0_speed().get());
  } else {
    kWorldSettings.drive_speed(0).set(code);
  }
  kDestinationSpeed.set(0);
}

void announce_current_place(std::int32_t code) {
  game_call<GameFn::world_announce_place>(kCurrentPlace.address(), code, kPlaceNameBuffer);
  game_call<GameFn::place_ref_copy>(kAnnouncedPlace.address(), kCurrentPlace.address());
}

std::int32_t world_screen_pass(std::uint32_t, std::uint32_t, std::uint32_t) {
  // Runs ahead of the guard, so the view keeps moving even in a pass nested inside another.
  keep_view_alive();
  if (kPassGuard.get() != 0) return kEventPassesOn;
  kPassGuard.set(1);
  const std::int32_t result = guarded_pass();
  kPassGuard.set(0);
  return result;
}

void world_enter_destination() {
  const WorldLocation location = kCurrentWorldLocation;
  if (location.place_word(0).get() == kUnsetPlaceWord)
    keep_current_place();
  else
    take_destination_place(location);
  game_call<GameFn::world_cursor_from_place>();
  game_call<GameFn::world_store_cursor_place_terms>();
  game_call<GameFn::world_travel_estimate>();
  game_call<GameFn::travel_time_breakdown>();
  game_call<GameFn::object_moves_update>();
  forget_shown_globe();
  map_list_build_current();
  // Left set, this would make a later served pass that finds no lock enter the same destination
  // again.
  kPlaceChangePending.set(0);
  select_requested_speed();
  kWorldSettings.open_panel().set(kJourneyPanelOpen);
  game_call<GameFn::journey_panel_open>(0u, 0u, 0u);
  announce_current_place(name_destination_place());
  ask_world_redraw(kMapArea.get());
  game_call<GameFn::world_draw_map_kind_buttons>(0u, 0u, 0u);
}
