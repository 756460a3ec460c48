/*
 * Runs game mode 4 from entry to exit and returns what its dialog, or the screen that follows it,
 * gives. run_mode4_world makes a root control, loads the screen's data, settles the settings and
 * the current place, builds controls and panel, and then stays in a modal dialog whose root
 * carries world_screen_pass as its pass handler. tear_down afterwards gives back what the set-up
 * took. The order is binding: settings come before the view and place that read them, the place
 * before the estimates, and the controls before the panel that may lock some of them.
 */
#include "game/starmap/screen/world_screen_runner.h"

#include <array>

#include "game/binding/double_result.h"
#include "game/binding/game_function.h"
#include "game/shell/control_entries.h"
#include "game/records/ui_control.h"
#include "game/planets/planet_view.h"
#include "game/screen/frame_globals.h"
#include "game/records/game_clock.h"
#include "game/screens/interface_sounds.h"
#include "game/screens/mode0/mode0_state.h"
#include "game/records/event_records.h"
#include "game/shell/fatal_end.h"
#include "game/shell/out_of_memory.h"
#include "game/records/object_records.h"
#include "game/starmap/database/journey_panel.h"
#include "game/starmap/database/place_entries.h"
#include "game/starmap/database/sound_wait.h"
#include "game/starmap/database/travel_estimates.h"
#include "game/starmap/database/world_database.h"
#include "game/starmap/database/world_screen_state.h"
#include "game/starmap/screen/world_place_names.h"
#include "game/starmap/screen/world_screen_controls.h"
#include "game/starmap/screen/world_screen_globals.h"
#include "game/starmap/screen/world_screen_pass.h"
#include "game/starmap/texts/map_item_lists.h"
#include "game/records/world_records.h"
#include "game/starmap/views/planet_globe.h"
#include "runtime/machine/guest_memory.h"

namespace {

// The screen's palette, its two loading texts and the background track.
constexpr std::uint32_t kWorldPalette = 0x4F4F3B;
constexpr std::uint8_t kWorldPaletteFlags = 3;
constexpr std::uint32_t kLoadingFont = 4;
constexpr std::uint32_t kFirstLoadingText = 0x559DB0;
constexpr std::int32_t kFirstLoadingX = 80, kFirstLoadingY = 140;
constexpr std::uint32_t kSecondLoadingText = 0x559DB8;
constexpr std::int32_t kSecondLoadingX = 73, kSecondLoadingY = 140;
constexpr std::int32_t kSecondLoadingRight = 343, kSecondLoadingBottom = 160;
constexpr std::uint32_t kWorldTrack = 0x4F4F62;
constexpr std::uint8_t kWorldTrackLoops = 1;
constexpr std::int32_t kWorldTrackStart = 110912;
constexpr std::int32_t kWorldTrackVolume = 0x5FFF;
constexpr std::uint32_t kWorldMasterVolume = 0x7FFF;

// The ship's object while a journey is under way, and the messages of the
// game's data for the ends of the game here.
constexpr std::int32_t kTravellingShipObject = 0x5F0100;
constexpr std::uint32_t kNoShipMessage = 0x4F4F2B;
constexpr std::uint32_t kWorldFatalExitCode = 1;

// The journey panel's speed buttons repeat every 100 clock units at first.
constexpr std::int32_t kSpeedRepeatAtRest = 100;

// The settings of a first visit.
constexpr std::int32_t kFirstDrive0Speed = 500;
constexpr std::int32_t kFirstDrive1Speed = 10;
constexpr std::int16_t kFirstViewAngles[2] = {6, 3};
constexpr std::uint16_t kAllRegionsShown = 31;
constexpr std::uint16_t kFirstMapFlags = 3;
// spun looks only at the sign, so the view turns backwards one degree per step, not three.
constexpr std::int16_t kFirstSpinDirection = -3;

// The four sound entries of the screen, copied from the interface slots.
constexpr std::array<std::uint32_t, 4> kSoundSlots{0, 2, 3, 6};
// Entry 1 lies at 0x610688 and start_sounds fills it from slot 2, as the slot numbers in
// kSoundSlots are not consecutive.
constexpr GuestField<std::uint32_t> world_sound(std::uint32_t index) {
  return GuestField<std::uint32_t>(0x610684 + 4 * index);
}

// Story events and their one-shot markers: while event 21 is active every
// visit sets event 2 active again; the first visit with event 69 active
// sets event 71 active.
struct StoryEvent {
  std::uint32_t id;
  std::uint32_t message;
};
constexpr StoryEvent kJourneyStory{21, 0x4F4F6C};
constexpr StoryEvent kJourneyStoryFollowUp{2, 0x4F4F7C};
constexpr StoryEvent kLateStory{69, 0x4F4F8C};
constexpr StoryEvent kLateStoryFollowUp{71, 0x4F4F9C};

// The dialog loop runs until a handler ends it.
constexpr std::uint32_t kUntilResult = 2;
// Results that run the screen of game modes 2 to 4 (0x100: with the
// pending request).
constexpr std::uint32_t kWorldConversationResult = 2;
constexpr std::uint32_t kWorldWithRequest = 0x100;

std::int32_t world_frame_right() { return rds32(kScreenPitch) - 1; }
std::int32_t world_frame_bottom() { return rds32(kScreenHeight) - 1; }

std::uint32_t create_root() {
  const std::uint32_t block = mem_alloc_2_or_fail(GameFn::run_mode4_world, UiControl::kBytes);
  return game_call<GameFn::create_control>(block, kScreenRoot, 0, 0, world_frame_right(),
                                           world_frame_bottom(), 0u);
}

void place_ship_at_its_object() {
  const WorldDatabase database = world_database();
  // Without a journey the stored position is left alone; during one the ship's object has the say
  // and overwrites the three coordinates.
  if (database.travelling().get() == 0) return;
  const std::uint32_t ship = game_call<GameFn::object_resolve>(kTravellingShipObject);
  // The reads below use the address at once, so they rely on this call not returning.
  if (ship == 0) call_fatal_error(GameFn::run_mode4_world, kWorldFatalExitCode, kNoShipMessage);
  database.position(0).set(rds32(ship + kObjectPlaceX));
  database.position(1).set(rds32(ship + kObjectPlaceY));
  database.position(2).set(rds32(ship + kObjectPlace36));
}

void flush_frame() { game_call_named_entry<GameFn::N_hr_flush>(); }

void load_screen() {
  game_call<GameFn::apply_palette_resource>(kWorldPalette, kWorldPaletteFlags);
  // Has to come before the font changes; tear_down restores this state at the end.
  game_call<GameFn::save_text_state>();
  game_call<GameFn::select_font>(kLoadingFont);
  game_call<GameFn::draw_text>(kFirstLoadingX, kFirstLoadingY, rd32(kFirstLoadingText));
  game_call<GameFn::mark_rect_dirty>(0, 0, world_frame_right(), world_frame_bottom());
  // Flushed before the tables and pictures load, so the text is on screen during the wait.
  flush_frame();
  game_call<GameFn::world_tables_load>(kWorldTablesPointer);
  const std::uint32_t texts = game_call<GameFn::mem_alloc>(kWorldTextBufferBytes);
  if (texts == 0) fail_out_of_memory(GameFn::run_mode4_world, kWorldTextBufferBytes);
  wr32(kWorldTextBufferPointer, texts);
  game_call<GameFn::world_load_screen_pictures>();
  game_call<GameFn::draw_text>(kSecondLoadingX, kSecondLoadingY, rd32(kSecondLoadingText));
  game_call<GameFn::mark_rect_dirty>(kSecondLoadingX, kSecondLoadingY, kSecondLoadingRight,
                                     kSecondLoadingBottom);
  flush_frame();
  game_call<GameFn::planet_alloc_picture>(kWorldPlanetView);
}

void write_first_visit_settings() {
  guest_zero_range(kWorldSettings.address(), WorldSettings::kBytes);
  kWorldSettings.drive_speed(0).set(kFirstDrive0Speed);
  kWorldSettings.drive_speed(1).set(kFirstDrive1Speed);
  kWorldSettings.view_angle(0).set(kFirstViewAngles[0]);
  kWorldSettings.view_angle(1).set(kFirstViewAngles[1]);
  kWorldSettings.shown_regions().set(kAllRegionsShown);
  kWorldSettings.map_flags().set(kFirstMapFlags);
  kWorldSettings.spin().set(1);
  // The zeroing wiped the flag that led here. It is set again because take_place needs it to copy
  // the database's place.
  kWorldSettings.use_defaults().set(1);
}

void start_view() {
  // Base angles and start clock are taken together so that the spin goes on from the angle shown
  // without a jump: on a first visit, 57 units later angle 0 has gone from 6 to 3.
  view_base_angle(0).set(kWorldSettings.view_angle(0).get());
  view_base_angle(1).set(kWorldSettings.view_angle(1).get());
  kWorldSettings.runner_word().set(0);
  kViewSpinStart.set(static_cast<std::int32_t>(game_clock()));
  view_spin_direction(0).set(kFirstSpinDirection);
  view_spin_direction(1).set(0);
}

// A system's place with a class opens the system view.
void apply_class_rule() {
  const auto kind =
      static_cast<std::int32_t>(game_call<GameFn::place_ref_kind>(kCurrentPlace.address()));
  // A low byte of 0xFF has its bits all set and could pass the system test, so it is ruled out
  // first.
  if ((kind & 0xFF) == 0xFF || (kind & kSystemKindBit) == 0) return;
  if (static_cast<std::int32_t>(game_call<GameFn::place_ref_class>(kCurrentPlace.address())) != -1)
    kWorldSettings.map_kind().set(kWorldSystemView);
}

void take_place(const std::array<std::int32_t, 6>& words) {
  // Arguments win over the defaults and over the place kept from the last visit. Narrowing to 16
  // bits matches the size of the place words. This path leaves use_defaults as it was.
  if (static_cast<std::int16_t>(words[0]) != kUnsetPlaceWord) {
    for (std::uint32_t i = 0; i < kPlaceWordCount; ++i)
      place_ref_word(kCurrentPlace, i).set(static_cast<std::int16_t>(words[i]));
    // The cell view is only the starting point; apply_class_rule may change it to the system view
    // and goes by the words just written.
    kWorldSettings.map_kind().set(kWorldCellView);
    apply_class_rule();
    return;
  }
  if (kWorldSettings.use_defaults().get() != 0) {
    game_call<GameFn::place_ref_clear>(kCurrentPlace.address());
    for (std::uint32_t i = 0; i < kPlaceWordCount; ++i)
      place_ref_word(kCurrentPlace, i).set(world_database().place_word(i).get());
    kWorldSettings.use_defaults().set(0);
  }
  if (set_map_kind_of_sub_places()) apply_class_rule();
}

void refresh_for_place() {
  game_call<GameFn::world_cursor_from_place>();
  game_call<GameFn::world_store_cursor_place_terms>();
  game_call<GameFn::world_travel_estimate>();
  game_call<GameFn::travel_time_breakdown>();
  game_call<GameFn::object_moves_update>();
}

void open_right_panel() {
  if (kPlaceChangePending.get() == 0) {
    game_call<GameFn::world_show_place_panel>(0u, 0u, 0u);
    return;
  }
  // The destination is dealt with here, so the flag goes, or the pass would enter it a second
  // time. The lock set next makes the first served pass press Engage, just as after
  // world_enter_destination.
  kPlaceChangePending.set(0);
  game_call<GameFn::world_set_leave_lock>(1u);
  select_requested_speed();
  kWorldSettings.open_panel().set(kJourneyPanelOpen);
  game_call<GameFn::journey_panel_open>(0u, 0u, 0u);
  announce_current_place(name_place_on_entry());
}

void start_sounds() {
  for (std::uint32_t i = 0; i < kSoundSlots.size(); ++i)
    world_sound(i).set(interface_sound_slot(kSoundSlots[i]).get());
  game_call<GameFn::sound_set_master_volume>(kWorldMasterVolume);
  game_call<GameFn::music_play>(kWorldTrack, kWorldTrackLoops, kWorldTrackStart, kWorldTrackVolume);
}

EventRecord required_story_event(const StoryEvent& story) {
  const std::uint32_t record = game_call<GameFn::event_find>(story.id);
  if (record == 0) call_fatal_error(GameFn::run_mode4_world, kWorldFatalExitCode, story.message);
  return EventRecord(record);
}

void activate(const EventRecord& event) {
  event.active().set(1);
  event.changed().set(1);
}

void mark_story() {
  const WorldDatabase database = world_database();
  if (database.story_marker().get() == 0) {
    // As long as event 21 is active the marker stays 0 and the next visit repeats this. The first
    // visit that finds it inactive sets the marker, and from then on event 21 is not looked at
    // here.
    if (required_story_event(kJourneyStory).active().get() != 0)
      activate(required_story_event(kJourneyStoryFollowUp));
    else
      database.story_marker().set(1);
  }
  // Here the marker is set on success instead: visits go on asking until event 69 is active, and
  // once marked the record is no longer needed.
  if (database.second_story_marker().get() == 0 &&
      required_story_event(kLateStory).active().get() != 0) {
    activate(required_story_event(kLateStoryFollowUp));
    database.second_story_marker().set(1);
  }
}

void tear_down(std::uint32_t root) {
  if (const std::uint32_t sound = kWaitedSound.get(); sound != 0) {
    game_call<GameFn::sound_release>(sound);
    kWaitedSound.set(0);
  }
  release_map_item_list();
  if (kJourneyPanel.get() != 0) {
    close_world_panel(kJourneyPanel);
    kSpeedUpButton.set(0);
    // The pass presses whatever kEngageButton holds, so it must not keep the address of a
    // destroyed control.
    kEngageButton.set(0);
  }
  close_world_panel(kFilterPanel);
  // The fade comes before the pictures and tables are freed, while they are still there to be
  // shown.
  game_call<GameFn::fade_sound_and_palette>(2, 3u);
  game_call<GameFn::music_set_active>(std::uint8_t{0});
  game_call<GameFn::planet_free_picture>(kWorldPlanetView);
  game_call<GameFn::world_free_screen_pictures>();
  game_call<GameFn::release_resource>(rd32(kWorldTablesPointer));
  game_call<GameFn::mem_free>(rd32(kWorldTextBufferPointer));
  game_call<GameFn::restore_text_state>();
  game_call<GameFn::mem_release>(game_call<GameFn::destroy_control>(root, 0u));
}

}  // namespace

std::uint32_t run_mode4_world(std::int32_t p0, std::int32_t p1, std::int32_t p2, std::int32_t p3,
                              std::int32_t p4, std::int32_t p5) {
  kLastSpeedStep.set(0);
  kSpeedStepInterval.set(kSpeedRepeatAtRest);
  // Stays set through the follow-on screen below and is cleared only on the way out.
  kWorldScreensRunning.set(1);
  const std::uint32_t root = create_root();
  place_ship_at_its_object();
  load_screen();
  if (kWorldSettings.use_defaults().get() != 0) write_first_visit_settings();
  start_view();
  take_place({p0, p1, p2, p3, p4, p5});
  refresh_for_place();
  forget_shown_globe();
  map_list_build_current();
  game_call<GameFn::world_build_screen_controls>(root);
  // Needs the controls built: a waiting destination locks the leave buttons, which are found
  // through the globals written there.
  open_right_panel();
  start_sounds();
  add_control_entry(root, kPassHandler, 0, GameFn::world_screen_pass);
  mark_story();
  auto result = static_cast<std::uint32_t>(game_call<GameFn::run_modal_dialog>(root, kUntilResult));
  tear_down(root);
  // Both 2 and 0x102 go on to the next screen, 0x102 with a first argument of 1. The world screen
  // is already torn down by then. Other results are returned unchanged.
  if ((result & ~kWorldWithRequest) == kWorldConversationResult)
    result = game_call<GameFn::mode2_4_screen_run>((result & kWorldWithRequest) != 0 ? 1u : 0u,
                                                   kMode0ChosenObject.get());
  kWorldScreensRunning.set(0);
  return result;
}

std::uint32_t world_estimate_distance() {
  // Nothing is computed here; the value is as recent as the last write to that settings field.
  return edx_eax_result(kWorldSettings.estimate_distance().get());
}
