// The runner of game mode 4 over faked neighbours: the place it opens on and
// the map kind it chooses, the settings of a first visit, the right-hand
// panel for a destination that waits with the place's name, the story
// events, the results, the release of everything it made, and the ends of
// the game on a missing ship, a missing event or missing memory.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "game/binding/double_result.h"
#include "game/binding/game_function.h"
#include "game/crt/array_routines.h"
#include "game/screen/frame_globals.h"
#include "game/records/game_clock.h"
#include "game/records/event_records.h"
#include "game/starmap/database/journey_panel.h"
#include "game/starmap/database/map_items.h"
#include "game/starmap/database/sound_wait.h"
#include "game/starmap/database/world_database.h"
#include "game/starmap/database/world_screen_state.h"
#include "game/starmap/screen/world_screen_globals.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/support/binding_checks.h"
#include "tests/game/support/heap_expectations.h"
#include "tests/game/starmap/screen/world_screen_test.h"

namespace {

// The event records lie in a row from here, 0x40 bytes apart, in the order in which they are
// added.
constexpr std::uint32_t kEvents = 0x00390000;
constexpr std::uint32_t kShip = 0x003A8000;

// Runs the whole runner with a faked modal dialog. What happens before the dialog is the setup of
// the screen, what a test does while it is open goes into in_dialog_, and what happens after
// dialog_result_ is returned is the release and the choice of the result.
class WorldScreenRunner : public WorldScreenTest {
 protected:
  void SetUp() override {
    WorldScreenTest::SetUp();
    // The root control is sized from these two values: 640 and 480 give a last column of 639 and a
    // last row of 479.
    wr32(kScreenPitch, 640);
    wr32(kScreenHeight, 480);
    wr32(kGameClock, 4000);
    const WorldDatabase database = world_database();
    database.travelling().set(0);
    database.story_marker().set(1);
    database.second_story_marker().set(1);
    kWorldSettings.use_defaults().set(0);
    kWorldSettings.map_kind().set(0);
    kPlaceChangePending.set(0);
    // The runner releases what these pointers hold when it ends, so they start at 0 and a value
    // left by an earlier test cannot be taken for something of this screen.
    kWaitedSound.set(0);
    kMapItems.set(0);
    kJourneyPanel.set(0);
    kFilterPanel.set(0);
    set_place_words(kCurrentPlace.address(), {{kCell, -1, -1, -1, -1, -1}});
    for (const std::uint32_t id : {21u, 2u, 69u, 71u}) add_event(id);
    // Creating and destroying a control answer with the control itself, as the runner goes on to
    // use the returned address.
    for (const GameFn returns_first : {GameFn::create_control, GameFn::destroy_control})
      fake_neighbour(returns_first, [](const NeighbourCall& call) { return call.arguments[0]; });
    fake_all({GameFn::apply_palette_resource,
              GameFn::save_text_state,
              GameFn::select_font,
              GameFn::draw_text,
              GameFn::world_tables_load,
              GameFn::world_load_screen_pictures,
              GameFn::planet_alloc_picture,
              GameFn::object_moves_update,
              GameFn::map_list_build_grid,
              GameFn::map_list_build_cell,
              GameFn::map_list_build_system,
              GameFn::world_build_screen_controls,
              GameFn::world_show_place_panel,
              GameFn::journey_panel_open,
              GameFn::world_announce_place,
              GameFn::sound_set_master_volume,
              GameFn::music_play,
              GameFn::sound_release,
              GameFn::fade_sound_and_palette,
              GameFn::music_set_active,
              GameFn::planet_free_picture,
              GameFn::world_free_screen_pictures,
              GameFn::release_resource,
              GameFn::restore_text_state});
    fake_highest_speed();
    // An id that is not in the map gives 0, the answer for a missing event. Tests take an event
    // away by erasing it from events_.
    fake_neighbour(GameFn::event_find, [this](const NeighbourCall& call) {
      const auto found = events_.find(call.arguments[0]);
      return found == events_.end() ? 0u : found->second;
    });
    // Reads ship_ at the time of the call, so a test can set it after SetUp. Left at 0, it means
    // that the ship cannot be found.
    fake_neighbour(GameFn::object_resolve, [this](const NeighbourCall&) { return ship_; });
    fake_neighbour(GameFn::mode2_4_screen_run, 44);
    // Stands for the time the screen is up. It checks that exactly one world screen is counted as
    // running, notes the root so that tests can recognise it, and lets the test act before it
    // returns the result.
    fake_neighbour(GameFn::run_modal_dialog, [this](const NeighbourCall& call) {
      EXPECT_EQ(call.arguments[1], 2u);
      EXPECT_EQ(kWorldScreensRunning.get(), 1);
      root_ = call.arguments[0];
      if (in_dialog_) in_dialog_();
      return dialog_result_;
    });
  }

  // The number of events added so far picks the slot, so the address is worked out before the id
  // goes into the map. Adding is done in SetUp while no event has been erased; an erased one is
  // put back by its old address.
  void add_event(std::uint32_t id) {
    const EventRecord event(kEvents + 0x40 * static_cast<std::uint32_t>(events_.size()));
    event.id().set(id);
    events_[id] = event.address();
  }
  // Searches the records in memory and not the map, so it also finds an event that was erased from
  // events_. The loop has no end of its own: the id must be one that was added.
  static EventRecord event(std::uint32_t id) {
    for (std::uint32_t at = kEvents;; at += 0x40)
      if (EventRecord(at).id().get() == id) return EventRecord(at);
  }

  // Called without an argument it gives the runner no place, which then works with the kept or the
  // saved one.
  std::uint32_t run(const PlaceWords& place = {}) {
    return game_call<GameFn::run_mode4_world>(
        std::int32_t{place.words[0]}, std::int32_t{place.words[1]}, std::int32_t{place.words[2]},
        std::int32_t{place.words[3]}, std::int32_t{place.words[4]}, std::int32_t{place.words[5]});
  }

  std::map<std::uint32_t, std::uint32_t> events_;
  // Address of the ship record; 0 means there is none.
  std::uint32_t ship_ = 0;
  std::uint32_t root_ = 0;
  // 5 is a plain leave result, which the runner passes on unchanged.
  std::uint32_t dialog_result_ = 5;
  // Optional work for the time the dialog is open; empty in tests that have nothing to do there.
  std::function<void()> in_dialog_;
};

TEST_F(WorldScreenRunner, WithoutAPlaceOrSubPlaceTheMapKindStaysAndNoKindIsLookedUp) {
  fake_neighbour(GameFn::place_ref_kind);
  kWorldSettings.map_kind().set(2);
  // The kept place has a planet word, 3, but no system. Without a system the words behind it do
  // not count, so no kind is asked for and the map kind stays at 2.
  set_place_words(kCurrentPlace.address(), {{kCell, -1, 3, 4, -1, -1}});
  // Root and text buffer are allocated during the run; the same list of blocks afterwards shows
  // that they were given back.
  const std::vector<std::uint32_t> blocks = live_heap_addresses();
  EXPECT_EQ(run(), 5u);
  EXPECT_EQ(kWorldSettings.map_kind().get(), 2);
  EXPECT_TRUE(calls_of(GameFn::place_ref_kind).empty());
  EXPECT_EQ(current_place(), (PlaceWords{{kCell, -1, 3, 4, -1, -1}}));
  EXPECT_EQ(calls_of(GameFn::map_list_build_system).size(), 1u);
  EXPECT_EQ(calls_of(GameFn::world_show_place_panel).size(), 1u);
  EXPECT_EQ(kWorldScreensRunning.get(), 0);
  EXPECT_EQ(live_heap_addresses(), blocks);
  // The root covers the frame and carries the pass.
  EXPECT_EQ(calls_of(GameFn::create_control).at(0).arguments,
            (std::vector<std::uint32_t>{root_, 0x58AA44, 0, 0, 639, 479}));
  EXPECT_EQ(added_entries,
            (std::vector<AddedEntry>{{root_, 10, 0, guest_address_of(GameFn::world_screen_pass)}}));
  EXPECT_EQ(calls_of(GameFn::world_build_screen_controls).at(0).arguments[0], root_);
  EXPECT_EQ(kShownGlobeFirst.get(), 0xFFFFFFFFu);
}

TEST_F(WorldScreenRunner, AFirstVisitWritesTheDefaultsAndTheNextTakesTheSavedPlace) {
  // The filter mask and the drive get values that differ from the defaults, so the zeros expected
  // below must have been written by the run.
  kWorldSettings.use_defaults().set(1);
  kWorldSettings.filter_mask().set(0x55);
  kWorldSettings.drive().set(1);
  run({{kCell, 0, -1, -1, -1, -1}});
  // A run with a place given writes the defaults but leaves the flag up. It is the next run
  // without a place that takes the saved place and clears the flag.
  EXPECT_EQ(kWorldSettings.use_defaults().get(), 1);
  EXPECT_EQ(kWorldSettings.drive_speed(0).get(), 500);
  EXPECT_EQ(kWorldSettings.drive_speed(1).get(), 10);
  EXPECT_EQ(kWorldSettings.drive().get(), 0);
  EXPECT_EQ(kWorldSettings.filter_mask().get(), 0);
  EXPECT_EQ(kWorldSettings.shown_regions().get(), 31);
  EXPECT_EQ(kWorldSettings.map_flags().get(), 3);
  EXPECT_EQ(kWorldSettings.spin().get(), 1);
  EXPECT_EQ(kWorldSettings.view_angle(0).get(), 6);
  EXPECT_EQ(kWorldSettings.view_angle(1).get(), 3);
  EXPECT_EQ(view_base_angle(0).get(), 6);
  EXPECT_EQ(view_base_angle(1).get(), 3);
  EXPECT_EQ(view_spin_direction(0).get(), -3);
  EXPECT_EQ(view_spin_direction(1).get(), 0);
  // The spin starts from the game clock of SetUp, so the view stands at its base angles when the
  // screen opens.
  EXPECT_EQ(kViewSpinStart.get(), 4000);
  EXPECT_EQ(kWorldSettings.map_kind().get(), 1);
  EXPECT_EQ(current_place(), (PlaceWords{{kCell, 0, -1, -1, -1, -1}}));

  const WorldDatabase database = world_database();
  // The saved place differs from the current one in its system and has a planet, so both the place
  // and the map kind show where the runner took it from.
  const std::int16_t saved[] = {kCell, 1, 0, -1, -1, -1};
  for (std::uint32_t i = 0; i < 6; ++i) database.place_word(i).set(saved[i]);
  kCurrentPlace.object_id().set(9);
  run();
  EXPECT_EQ(kWorldSettings.use_defaults().get(), 0);
  EXPECT_EQ(current_place(), (PlaceWords{{kCell, 1, 0, -1, -1, -1}}));
  EXPECT_EQ(kWorldSettings.map_kind().get(), 2);
}

// For a given place the class decides, and it is looked up for kind 0x21 alone among these kinds.
// Class 33 opens the system view, 2; class -1 leaves the cell view, 1, even when the place names a
// planet, as the last row shows.
TEST_F(WorldScreenRunner, TheClassRuleOpensTheSystemViewOrTheCellView) {
  struct Case {
    PlaceWords given;
    std::int32_t kind, place_class;
    std::uint8_t map_kind;
    bool class_looked_up;
  };
  const PlaceWords system{{kCell, 0, -1, -1, -1, -1}};
  for (const Case& c : {Case{system, 0x21, -1, 1, true}, Case{system, 0x21, 33, 2, true},
                        Case{system, 0xFF, 33, 1, false}, Case{system, 0x41, 71, 1, false},
                        Case{{{kCell, 0, 1, -1, -1, -1}}, 0x21, -1, 1, true}}) {
    SCOPED_TRACE(testing::Message() << "kind " << c.kind << " class " << c.place_class);
    clear_neighbour_calls();
    // Starts from the grid, a kind that none of the rows expects, so the value checked must come
    // from this run.
    kWorldSettings.map_kind().set(0);
    fake_neighbour(GameFn::place_ref_kind, static_cast<std::uint32_t>(c.kind));
    fake_neighbour(GameFn::place_ref_class, static_cast<std::uint32_t>(c.place_class));
    run(c.given);
    EXPECT_EQ(kWorldSettings.map_kind().get(), c.map_kind);
    EXPECT_EQ(calls_of(GameFn::place_ref_class).size(), c.class_looked_up ? 1u : 0u);
  }
  // Without a place given, a planet of the kept place opens the system view.
  clear_neighbour_calls();
  kWorldSettings.map_kind().set(0);
  // This kind had no class lookup above and led to the cell view; here the planet word of the kept
  // place is enough for the system view.
  fake_neighbour(GameFn::place_ref_kind, 0x41);
  set_place_words(kCurrentPlace.address(), {{kCell, 0, 1, -1, -1, -1}});
  run();
  EXPECT_EQ(kWorldSettings.map_kind().get(), 2);
}

// The kind picks the source of the name. For 0x21 the class is announced as the code and tells
// system, planet and moon apart; for the other kinds the code is the kind itself. Class 71 writes
// no name, so the buffer keeps its text, and 0x41 gives the object's name if its place is known
// and the cell's line if not.
TEST_F(WorldScreenRunner, AWaitingDestinationOpensTheJourneyPanelAndNamesThePlace) {
  struct Case {
    PlaceWords place;
    std::int32_t kind, place_class;
    bool known;
    std::string name;
    std::int32_t code;
  };
  const std::int16_t c10 = kCell;
  for (const Case& c : {
           Case{{{c10, -1, -1, -1, -1, -1}}, 0xFF, 0, false, "Cell line", 0xFF},
           Case{{{c10, 0, -1, -1, -1, -1}}, 0x21, -1, false, "Vela", -1},
           Case{{{c10, 0, -1, -1, -1, -1}}, 0x21, 32, false, "Vela", 32},
           Case{{{c10, 0, 1, -1, -1, -1}}, 0x21, 33, false, "Planet", 33},
           Case{{{c10, 0, 1, 0, -1, -1}}, 0x21, 34, false, "Moon", 34},
           Case{{{c10, 0, -1, -1, -1, -1}}, 0x21, 131, false, "Gate", 131},
           Case{{{c10, 0, -1, -1, -1, -1}}, 0x21, 71, false, "before", 71},
           Case{{{c10, 0, -1, -1, 0, -1}}, 0x83, 0, false, "Gate", 0x83},
           Case{{{c10, -1, -1, -1, 0, -1}}, 0x83, 0, false, "Cloud", 0x83},
           Case{{{c10, -1, -1, -1, 0, -1}}, 0x80, 0, false, "Cloud", 0x80},
           Case{{{c10, -1, -1, -1, -1, 0}}, 0x41, 0, true, "Cache", 0x41},
           Case{{{c10, -1, -1, -1, -1, 0}}, 0x41, 0, false, "Cell line", 0x41},
           Case{{{c10, -1, -1, -1, -1, -1}}, 0x90, 0, false, "Cell line", 0x90},
       }) {
    SCOPED_TRACE(testing::Message()
                 << "kind " << c.kind << " class " << c.place_class << " known " << c.known);
    clear_neighbour_calls();
    poke_text(kPlaceNameBuffer, "before");
    // Matters for the two rows of kind 0x41, which differ in nothing else: known gives Cache,
    // unknown gives Cell line.
    know_place(2, c.known);
    fake_neighbour(GameFn::place_ref_kind, static_cast<std::uint32_t>(c.kind));
    fake_neighbour(GameFn::place_ref_class, static_cast<std::uint32_t>(c.place_class));
    set_place_words(kCurrentPlace.address(), c.place);
    // Each run consumes the pending flag, so it has to be raised again for each row. Without it
    // the place panel would open and no name would be written.
    kPlaceChangePending.set(1);
    kDestinationSpeed.set(0);
    run();
    EXPECT_EQ(peek_text(kPlaceNameBuffer), c.name);
    ASSERT_EQ(calls_of(GameFn::world_announce_place).size(), 1u);
    EXPECT_EQ(words(calls_of(GameFn::world_announce_place)[0], 3),
              (std::vector<std::uint32_t>{kCurrentPlace.address(),
                                          static_cast<std::uint32_t>(c.code), kPlaceNameBuffer}));
    // The place is remembered as announced along with the name.
    EXPECT_EQ(place_words_at(kAnnouncedPlace.address()), current_place());
    // Finding some names takes the bodies of a system, which are generated for the purpose; equal
    // counts show that each set was freed again.
    EXPECT_EQ(calls_of(GameFn::system_generate_bodies).size(),
              calls_of(GameFn::system_free_bodies).size());
  }
}

// The buffer holds 64 bytes, so 63 of the 100 letters fit in front of the closing zero.
TEST_F(WorldScreenRunner, ANameLongerThanTheBufferIsCut) {
  constexpr std::uint32_t kLongLine = 0x003B8000;
  const std::string line(100, 'w');
  poke_text(kLongLine, line);
  fake_neighbour(GameFn::world_text_line, kLongLine);
  // Kind 0xFF takes its name from the cell's line, which is the way the long text gets into the
  // buffer.
  fake_neighbour(GameFn::place_ref_kind, 0xFF);
  // The planet identity lies right behind the buffer.
  std::uint32_t behind = 0;
  // Read while the screen is up: the runner has set the identity to -1 by then, and a name running
  // past the buffer would have overwritten it with letters.
  in_dialog_ = [&behind] { behind = kShownGlobeFirst.get(); };
  kPlaceChangePending.set(1);
  kDestinationSpeed.set(0);
  run();
  EXPECT_EQ(peek_text(kPlaceNameBuffer), line.substr(0, 63));
  EXPECT_EQ(behind, 0xFFFFFFFFu);
}

TEST_F(WorldScreenRunner, AWaitingDestinationLocksTheLeaveButtonsAndTakesItsSpeed) {
  struct Case {
    std::int32_t speed, drive0;
  };
  // The same three speed codes as for a jump that arrives during the screen: 990 for the highest
  // speed, 730 as given, 0 to keep the 123.
  for (const Case& c : {Case{990, kHighestSpeed}, Case{730, 730}, Case{0, 123}}) {
    SCOPED_TRACE(testing::Message() << "speed code " << c.speed);
    clear_neighbour_calls();
    kWorldSettings.drive_speed(0).set(123);
    kWorldSettings.drive().set(1);
    kPlaceChangePending.set(1);
    kDestinationSpeed.set(c.speed);
    run();
    EXPECT_EQ(kPlaceChangePending.get(), 0);
    EXPECT_EQ(kDestinationSpeed.get(), 0);
    EXPECT_EQ(kWorldSettings.drive_speed(0).get(), c.drive0);
    // The lock is still on after the run because the faked dialog runs no pass, and it is a pass
    // that starts the journey and releases it.
    EXPECT_EQ(kLeaveLock.get(), 1);
    EXPECT_EQ(kWorldSettings.drive().get(), 0);
    EXPECT_EQ(kWorldSettings.open_panel().get(), 1);
    EXPECT_EQ(calls_of(GameFn::journey_panel_open).size(), 1u);
    // One panel takes the place of the other: with a destination waiting, the journey panel opens
    // instead of the place panel.
    EXPECT_TRUE(calls_of(GameFn::world_show_place_panel).empty());
  }
}

// A marker of 1 means its step is finished and its events are left alone. The two work in opposite
// ways while they are 0: the first is set when event 21 is not active, and event 2 is switched on
// as long as 21 is; the second is set when event 69 is active, together with switching on event
// 71.
TEST_F(WorldScreenRunner, StoryEventsFollowTheirMarkers) {
  struct Case {
    std::uint8_t marker, active21, second_marker, active69;
    std::uint8_t active2, marker_after, active71, second_marker_after;
  };
  for (const Case& c :
       {Case{0, 1, 1, 0, 1, 0, 0, 1}, Case{0, 0, 1, 0, 0, 1, 0, 1}, Case{1, 1, 1, 1, 0, 1, 0, 1},
        Case{1, 0, 0, 1, 0, 1, 1, 1}, Case{1, 0, 0, 0, 0, 1, 0, 0}}) {
    SCOPED_TRACE(testing::Message() << "markers " << int{c.marker} << int{c.second_marker});
    // All four records are shared by the rows, so what the row before switched on is cleared
    // first.
    for (const std::uint32_t id : {21u, 2u, 69u, 71u}) {
      event(id).active().set(0);
      event(id).changed().set(0);
    }
    event(21).active().set(c.active21);
    event(69).active().set(c.active69);
    world_database().story_marker().set(c.marker);
    world_database().second_story_marker().set(c.second_marker);
    run();
    EXPECT_EQ(event(2).active().get(), c.active2);
    // An event that is switched on is also flagged as changed, and one that is left alone has
    // neither flag.
    EXPECT_EQ(event(2).changed().get(), c.active2);
    EXPECT_EQ(world_database().story_marker().get(), c.marker_after);
    EXPECT_EQ(event(71).active().get(), c.active71);
    EXPECT_EQ(event(71).changed().get(), c.active71);
    EXPECT_EQ(world_database().second_story_marker().get(), c.second_marker_after);
  }
}

TEST_F(WorldScreenRunner, LeaveResultsAreReturnedAndConversationResultsRunTheirScreen) {
  // Guest word with the object of the conversation; its content, here 0x1234, becomes the second
  // argument of the conversation screen.
  constexpr std::uint32_t kChosenObject = 0x610974;
  wr32(kChosenObject, 0x1234);
  struct Case {
    std::uint32_t dialog, result;
    int conversation_request;  // -1: no conversation screen
  };
  // A low byte of 2 asks for the conversation screen, and 0x100 on top of it becomes the request:
  // 2 gives request 0, 0x102 gives request 1. The result is then the 44 of that screen. 0x101 has
  // the same upper bit but not the 2, so it is returned as it is.
  for (const Case& c : {Case{0, 0, -1}, Case{5, 5, -1}, Case{9, 9, -1}, Case{7, 7, -1},
                        Case{2, 44, 0}, Case{0x102, 44, 1}, Case{0x101, 0x101, -1}}) {
    SCOPED_TRACE(testing::Message() << "dialog result " << c.dialog);
    clear_neighbour_calls();
    dialog_result_ = c.dialog;
    EXPECT_EQ(run(), c.result);
    EXPECT_EQ(kWorldScreensRunning.get(), 0);
    const std::vector<NeighbourCall> screens = calls_of(GameFn::mode2_4_screen_run);
    if (c.conversation_request < 0) {
      EXPECT_TRUE(screens.empty());
    } else {
      // An assertion, because the arguments of the first call are read next.
      ASSERT_EQ(screens.size(), 1u);
      EXPECT_EQ(screens[0].arguments[0], static_cast<std::uint32_t>(c.conversation_request));
      EXPECT_EQ(screens[0].arguments[1], 0x1234u);
      // The world screen is gone before the conversation screen runs.
      EXPECT_FALSE(calls_of(GameFn::world_free_screen_pictures).empty());
    }
  }
}

TEST_F(WorldScreenRunner, EverythingTheScreenMadeIsReleasedAtItsEnd) {
  const std::vector<std::uint32_t> blocks = live_heap_addresses();
  std::uint32_t texts = 0;
  // The controls, lists and sounds that the faked neighbours do not make are put in place here,
  // while the screen is up, so that the release has something to free.
  in_dialog_ = [&texts] {
    texts = rd32(kWorldTextBufferPointer);
    kWaitedSound.set(0x003B0000);
    // Builds the list in the layout of a C++ array allocation: a count word first, then the
    // elements. The pointer that is kept skips the count, so the release has to go back 4 bytes to
    // free the block.
    const std::uint32_t list = game_call<GameFn::mem_alloc_3>(4u + 2 * MapItem::kBytes, 0u, 0u);
    wr32(list, 2);
    game_call<GameFn::cxx_array_construct>(list + 4, 2u, kMapItemArrayType);
    kMapItems.set(list + 4);
    kMapItemCount.set(2);
    kJourneyPanel.set(heap_control(0, 0, 1, 1));
    // The two buttons get plain numbers and not heap blocks, since the test asks only that their
    // pointers are cleared.
    kSpeedUpButton.set(0x003B1000);
    kEngageButton.set(0x003B2000);
    kFilterPanel.set(heap_control(0, 0, 1, 1));
  };
  run();
  EXPECT_NE(texts, 0u);
  // The item list, both panels, the text buffer and the root are all on the heap, so one
  // comparison covers them.
  EXPECT_EQ(live_heap_addresses(), blocks);
  EXPECT_EQ(calls_of(GameFn::sound_release).at(0).arguments[0], 0x003B0000u);
  // Cleared pointers keep the next run from releasing the same things a second time.
  for (const GuestField<std::uint32_t> cleared :
       {kWaitedSound, kMapItems, kJourneyPanel, kSpeedUpButton, kEngageButton, kFilterPanel})
    EXPECT_EQ(cleared.get(), 0u);
  EXPECT_EQ(calls_of(GameFn::release_resource).at(0).arguments[0], rd32(kWorldTablesPointer));
  EXPECT_EQ(words(calls_of(GameFn::fade_sound_and_palette).at(0), 2),
            (std::vector<std::uint32_t>{2, 3}));
  EXPECT_EQ(calls_of(GameFn::planet_free_picture).size(), 1u);
  EXPECT_EQ(calls_of(GameFn::restore_text_state).size(), 1u);
  // The root goes last, after everything that was built on it.
  EXPECT_EQ(calls_of(GameFn::destroy_control).back().arguments[0], root_);
}

TEST_F(WorldScreenRunner, AJourneyUnderWayPutsTheShipAtItsObject) {
  ship_ = kShip;
  // Three 32-bit coordinates stand from byte 28 of the ship's record; the runner copies them to
  // the position in the database.
  poke_words(kShip + 28, {30, 40, 50});
  world_database().travelling().set(1);
  run();
  EXPECT_EQ(calls_of(GameFn::object_resolve).at(0).arguments[0], 0x5F0100u);
  for (std::uint32_t axis = 0; axis < 3; ++axis)
    EXPECT_EQ(world_database().position(axis).get(), static_cast<std::int32_t>(30 + 10 * axis));
}

// Each row takes away one record the runner needs and expects one fatal with code 1 and the
// message of that record. Id 0 belongs to no event and stands for the missing ship.
TEST_F(WorldScreenRunner, AMissingShipOrStoryEventEndsTheGameWithItsMessage) {
  struct Case {
    std::uint32_t missing_event;
    std::uint32_t message;
  };
  for (const Case& c : {Case{0, 0x4F4F2B}, Case{21, 0x4F4F6C}, Case{2, 0x4F4F7C},
                        Case{69, 0x4F4F8C}, Case{71, 0x4F4F9C}}) {
    SCOPED_TRACE(testing::Message() << "message " << std::hex << c.message);
    g_service_fakes.fatals.clear();
    // Travelling is switched on for the ship's row alone. In the other rows the ship is missing
    // too, and its message would come before that of the event.
    world_database().travelling().set(c.missing_event == 0 ? 1 : 0);
    world_database().story_marker().set(0);
    world_database().second_story_marker().set(0);
    // Events 2 and 71 are needed only when 21 and 69 are active, so with all of them active and
    // both markers at 0 the runner comes to each of the four lookups.
    for (const std::uint32_t id : {21u, 2u, 69u, 71u}) event(id).active().set(1);
    const auto kept = events_.find(c.missing_event);
    const std::uint32_t record = kept == events_.end() ? 0 : kept->second;
    // Only the map entry is erased; the record stays in memory, so event() still finds it and the
    // entry can be restored with the same address after the run.
    if (record != 0) events_.erase(kept);
    expect_game_end([this] { run(); });
    if (record != 0) events_[c.missing_event] = record;
    ASSERT_EQ(g_service_fakes.fatals.size(), 1u);
    EXPECT_EQ(g_service_fakes.fatals[0].code, 1u);
    EXPECT_EQ(g_service_fakes.fatals[0].message, c.message);
  }
}

TEST_F(WorldScreenRunner, ARootOrTextBufferThatCannotBeHadEndsTheGame) {
  // The sizes tell the two allocations apart: 56 bytes for the root control and 3000 for the text
  // buffer. A change to either size has to be repeated here.
  expect_out_of_memory_end(56, 1, [this] { run(); });
  expect_out_of_memory_end(3000, 1, [this] { run(); });
}

TEST(WorldScreenBinding, EveryFunctionOfTheScreenIsBound) {
  // The list is kept by hand, so a function added to the screen has to be entered here to be
  // covered.
  const GameFn functions[] = {
      GameFn::run_mode4_world,
      GameFn::world_estimate_distance,
      GameFn::world_build_screen_controls,
      GameFn::world_load_screen_pictures,
      GameFn::world_free_screen_pictures,
      GameFn::world_refresh_highest_speed,
      GameFn::world_set_leave_lock,
      GameFn::world_show_place_panel,
      GameFn::world_announce_place,
      GameFn::world_map_kind_click,
      GameFn::world_draw_map_kind_buttons,
      GameFn::world_draw_view_button,
      GameFn::world_view_button_click,
      GameFn::world_cursor_moved,
      GameFn::world_cursor_x_up,
      GameFn::world_cursor_x_down,
      GameFn::world_cursor_y_up,
      GameFn::world_cursor_y_down,
      GameFn::world_cursor_z_up,
      GameFn::world_cursor_z_down,
      GameFn::world_draw_map_area,
      GameFn::world_map_area_click,
      GameFn::world_leave_to_mode0,
      GameFn::world_leave_to_mode5,
      GameFn::world_leave_to_mode9,
      GameFn::world_screen_pass,
      GameFn::world_enter_destination,
  };
  // Comparing with an empty list of names instead of a count makes a failure print which functions
  // have no binding.
  EXPECT_EQ(unbound_game_functions(functions), std::vector<std::string>{});
}

// A double fills two registers, while the call itself returns just eax. For 1234.5 the halves are
// 0x40934A00 in edx and 0 in eax.
TEST_F(WorldScreenRunner, TheEstimatedDistanceComesBackInEdxEax) {
  kWorldSettings.estimate_distance().set(1234.5);
  const std::uint32_t low = game_call<GameFn::world_estimate_distance>();
  // Both registers are read straight after the call, before another guest call can change them.
  EXPECT_EQ(edx_eax_double(), 1234.5);
  EXPECT_EQ(low, g_cpu.eax);
}

}  // namespace
