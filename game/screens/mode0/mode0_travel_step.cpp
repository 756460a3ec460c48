/*
 * Each step compares the cell of the world position and the journey speed with the values kept in
 * the mode-0 state and acts on a difference, then advances a running journey or winds up one that
 * has just ended. Entering a cell can hold the step up, because the cell's sound is waited for
 * while screen frames run. kMode0TravelSeen carries the journey from one step to the next, so its
 * start and its end are each handled once.
 */
#include "game/screens/mode0/mode0_travel_step.h"

#include "game/binding/game_function.h"
#include "game/records/game_clock.h"
#include "game/records/ui_control.h"
#include "game/screens/mode0/mode0_state.h"
#include "game/screens/mode0/mode0_view.h"
#include "game/screens/screen_frames.h"
#include "game/shell/small_routines.h"
#include "game/space/scene/space_scene_records.h"
#include "game/starmap/database/world_database.h"
#include "runtime/machine/guest_memory.h"

namespace {

// Cells are 20 world units on a side, 8 to a row and 64 to a layer.
constexpr std::int32_t kWorldCellSize = 20;
constexpr std::int32_t kWorldCellsPerRow = 8;
constexpr std::int32_t kWorldCellsPerLayer = 64;
// The cell entry whose event roll runs on every change of cell.
constexpr std::int16_t kAlwaysRolledEntry = 1;
// The sound names of the cell entries.
constexpr std::uint32_t kCellSoundNames = 0x559E2C;

constexpr std::int32_t kJourneyStepUnits = 582;
constexpr std::int32_t kNoSpaceSceneAfterJourney = -1;
constexpr std::int32_t kPassCountsNow = -1;

// Packs the three cell coordinates into one number: position 40, 20, 60 gives 2 + 1 * 8 + 3 * 64 =
// 202.
std::int32_t world_cell_of(const WorldDatabase& world) {
  return world.position(0).get() / kWorldCellSize +
         world.position(1).get() / kWorldCellSize * kWorldCellsPerRow +
         world.position(2).get() / kWorldCellSize * kWorldCellsPerLayer;
}

// Plays the entry's sound to its end while the screen keeps running.
void play_cell_sound(std::int16_t entry) {
  const std::uint32_t name = rd32(kCellSoundNames + 4 * static_cast<std::uint32_t>(entry));
  kMode0CellSound.set(game_call<GameFn::sound_open_stream>(0u, name, 0u, 0u, rd32(kSoundVolume)));
  // A zero handle means there is nothing to wait for or release.
  if (kMode0CellSound.get() == 0) return;
  while (game_call<GameFn::sound_is_playing>(kMode0CellSound.get()) != 0)
    run_screen_frame();
  game_call<GameFn::sound_release>(kMode0CellSound.get());
  kMode0CellSound.set(0);
}

void enter_cell(const WorldDatabase& world, std::int32_t cell) {
  // Stored before the redraw, because the panel's place line is made from kMode0Cell.
  kMode0Cell.set(cell);
  game_call<GameFn::mark_entry_places_scanned>(cell);
  mode0_redraw(kMode0TextPanel);
  const auto cell_word = static_cast<std::int32_t>(static_cast<std::int16_t>(cell));
  const auto entry = static_cast<std::int16_t>(game_call<GameFn::ring_table_word>(cell_word));
  const std::int16_t previous = kMode0CellEntry.get();
  // A move between cells of the same entry brings neither roll nor sound, except that entry 1
  // still rolls, silently.
  if (entry != previous || entry == kAlwaysRolledEntry) {
    game_call<GameFn::world_roll_event_variant>(std::int32_t{entry}, std::int32_t{previous});
    if (entry != previous) {
      kMode0CellEntry.set(entry);
      if (kMode0CellSound.get() != 0) {
        game_call<GameFn::sound_release>(kMode0CellSound.get());
        kMode0CellSound.set(0);
      }
      // With the restored flag set the new entry is taken over without its sound; the flag is
      // cleared below, so later changes are heard.
      if (world.restored().get() == 0) play_cell_sound(entry);
    }
  }
  if (world.restored().get() != 0) world.restored().set(0);
}

void follow_journey() {
  if (kMode0TravelSeen.get() == 0) {
    const std::uint32_t object = game_call<GameFn::object_resolve>(kJourneyMarkerObject);
    if (object != 0)
      wr16(object + kMarkerPictureWord, static_cast<std::uint16_t>(kNoMarkerPicture));
    kSpaceSceneToStart.set(kNoSpaceSceneAfterJourney);
  }
  kMode0TravelSeen.set(1);
  if (!game_clock_passed(kMode0TravelDue.get())) return;
  mode0_redraw(kMode0TextPanel);
  kMode0TravelDue.set(game_clock_after(kJourneyStepUnits));
  // Swaps the panel's figure between the speed (0) and the distance left (1) once per due step.
  kMode0Blink.set(kMode0Blink.get() == 0 ? 1 : 0);
  game_call<GameFn::world_update_travel>();
}

void end_journey(std::uint32_t counter) {
  kMode0TravelSeen.set(0);
  // Cleared before the redraw so that the panel's figure returns to the speed.
  kMode0Blink.set(0);
  mode0_redraw_rows_and_panel();
  if (kPendingAnnouncement.get() != 0) {
    game_call<GameFn::mem_free>(kPendingAnnouncement.get());
    // Zeroed so that the next journey's end does not free the same block again.
    kPendingAnnouncement.set(0);
  }
  if (!mode0_view_is_open()) return;
  // The click kind makes the view close with its sound and fade.
  mode0_toggle_view(kMouseEventHandler);
  wr32(counter, static_cast<std::uint32_t>(kPassCountsNow));
}

}  // namespace

void mode0_travel_step(std::uint32_t counter) {
  const WorldDatabase world = world_database();
  if (const std::int32_t cell = world_cell_of(world); cell != kMode0Cell.get())
    enter_cell(world, cell);
  if (const auto figure = static_cast<std::int16_t>(world.journey_speed().get());
      figure != kMode0PlaceWord.get()) {
    kMode0PlaceWord.set(figure);
    mode0_redraw(kMode0TextPanel);
  }
  if (world.travelling().get() != 0)
    follow_journey();
  else if (kMode0TravelSeen.get() != 0)
    end_journey(counter);
}
