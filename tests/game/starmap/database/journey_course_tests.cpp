// The course to the current place by its kind: the destination's position,
// time terms and name, its description for the timed events and its
// announcement, and the journey record filled; places without a course.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "game/binding/game_function.h"
#include "game/planets/event_info.h"
#include "game/records/game_clock.h"
#include "game/starmap/database/journey_course.h"
#include "game/starmap/database/place_entries.h"
#include "game/starmap/database/world_database.h"
#include "game/records/travel_state.h"
#include "game/records/world_records.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/starmap/database/journey_test.h"

namespace {

// Each text gets 0x100 bytes of its own. `SetUp` puts three more names at +0x400 to +0x600, below
// the buffer that the fake text builders write to.
constexpr std::uint32_t kTexts = 0x00380800;
constexpr std::uint32_t kTextLine = kTexts;
constexpr std::uint32_t kSystemName = kTexts + 0x100;
constexpr std::uint32_t kPlanetName = kTexts + 0x200;
constexpr std::uint32_t kMoonName = kTexts + 0x300;
constexpr std::uint32_t kTextBuffer = 0x00381000;

// What the destination's `EventInfo` holds.
struct Described {
  // Held as a copy, so a whole `EventInfo` can be compared in one step.
  std::string name;
  Triple position, terms;
  std::uint8_t kind, flag;
  std::int16_t first, second;
  std::uint32_t value;
  friend bool operator==(const Described&, const Described&) = default;
};

// Position and terms are not printed: when a mismatch shows two equal texts, the difference lies
// in those.
void PrintTo(const Described& d, std::ostream* out) {
  *out << "{\"" << d.name << "\" kind " << int{d.kind} << " flag " << int{d.flag} << " subs "
       << d.first << "," << d.second << " value " << d.value << "}";
}

// Reads three signed 32-bit words in a row, so a 16-bit value stored as 65535 reads as 65535 and
// not as -1.
Triple triple_at(std::uint32_t address) {
  return {rds32(address), rds32(address + 4), rds32(address + 8)};
}

// Plots courses over a small world whose names, positions and settings carry distinct values, so a
// wrong source shows up in the result. What kind of place is current comes from fakes, and the
// recorded calls show what was described, scheduled and announced.
class JourneyCourse : public JourneyTest {
 protected:
  void SetUp() override {
    JourneyTest::SetUp();
    set_up_world();
    fake_bodies();
    know_place(0);
    know_place(2);
    poke_text(kTextLine, "Deep space");
    poke_text(kSystemName, "Vega");
    poke_text(kPlanetName, "Vega II");
    poke_text(kMoonName, "Vega IIb");
    fake_neighbour(GameFn::world_text_line, kTextLine);
    fake_neighbour(GameFn::get_field48_or_default, kSystemName);
    fake_neighbour(GameFn::get_field44_or_default, kPlanetName);
    fake_neighbour(GameFn::get_field36_or_default, kMoonName);
    wr32(kWorldTextBufferPointer, kTextBuffer);
    for (const GameFn builder :
         {GameFn::build_dialog_text_listed, GameFn::build_dialog_text_checked, GameFn::build_dialog_text_pair,
          GameFn::build_dialog_text_table, GameFn::build_dialog_text_numbers})
      fake_neighbour(builder, [builder](const NeighbourCall&) {
        // Each fake writes its own function number into the shared buffer, so the pending
        // announcement shows which builder made its text.
        poke_text(kTextBuffer, "about " + std::to_string(static_cast<int>(builder)));
        return 0u;
      });
    fake_neighbour(GameFn::free_dialog_text);
    fake_neighbour(GameFn::world_schedule_timed_events);
    fake_neighbour(GameFn::world_announce_place);
    const double constants[] = {360.0, 30.0, 24.0, 1440.0, 86400.0, 25.0, 8.5};
    for (std::uint32_t i = 0; i < 7; ++i) poke_double(0x4F4BA9 + 8 * i, constants[i]);
    set_travel_time({0, 0, 1});
    kWorldSettings.drive().set(0);
    // The speed of drive 0, the one selected above; it comes back as the journey's speed and in
    // the scheduling call.
    kWorldSettings.drive_speed(0).set(450);
    wr32(kGameClock, 3000);
    set_ship({1, 2, 3});
    database().travelling().set(0);
    kPendingAnnouncement.set(0);
    const CellObject object = linked_cell_object(kTables, kTop, 0);
    // An arbitrary number that must turn up as the event's value for this object.
    object.second_name().set(0x77);
    object.name().set(kTexts + 0x400);
    poke_text(kTexts + 0x400, "Cache");
    SystemFeature base(linked_system(kTables, kTop, 0).feature().get());
    // These three words become the terms of a course to the base.
    poke_words(base.address() + 12, {7, 8, 9});
    base.name().set(kTexts + 0x500);
    poke_text(kTexts + 0x500, "Gate");
    WorldTextRecord(nth_record<WorldEntry>(kTables, kTop).feature().get()).name().set(kTexts + 0x600);
    poke_text(kTexts + 0x600, "Cloud");
    for (std::uint32_t axis = 0; axis < 3; ++axis) {
      // Cells 1, 2, 3 and positions 4, 5, 6 make the grid point 24, 45, 66, at 20 units to a cell:
      // 1 * 20 + 4, 2 * 20 + 5 and 3 * 20 + 6.
      kWorldSettings.cursor_cell(axis).set(static_cast<std::int32_t>(axis + 1));
      kWorldSettings.cursor_position(axis).set(static_cast<std::int32_t>(axis + 4));
    }
  }
  // Kind and class are set by the test and not worked out from the words, so the two have to be
  // chosen to fit each other. A -1 reaches the game as 0xFFFFFFFF.
  void aim(const PlaceWords& place, std::int32_t kind, std::int32_t place_class = -1) {
    set_place_words(kCurrentPlace.address(), place);
    fake_neighbour(GameFn::place_ref_kind, static_cast<std::uint32_t>(kind));
    fake_neighbour(GameFn::place_ref_class, static_cast<std::uint32_t>(place_class));
  }
  static void plot(std::uint8_t flag = 1) { game_call<GameFn::journey_plot_course>(flag); }
  // Follows the destination pointer of the travel state, so it may be called only after a plot
  // that made an `EventInfo`. An event without a name gives an empty string.
  static Described described() {
    const EventInfo event(TravelState(kTravelState).destination().get());
    return {event.name().get() != 0 ? peek_text(event.name().get()) : "",
            triple_at(event.position(0)),
            triple_at(event.position(1)),
            event.kind().get(),
            event.flag().get(),
            event.first_sub_index().get(),
            event.second_sub_index().get(),
            event.value().get()};
  }
  static Triple destination() { return triple_at(database().journey_destination(0).address()); }
  static Triple target_terms() { return triple_at(database().target_term(0).address()); }
};

TEST_F(JourneyCourse, EachKindOfPlaceGivesItsPositionTermsNameAndDescription) {
  wr8(kBodies + 2 * PlanetRecord::kBytes + 4, 0x03);  // the first moon's flag byte
  struct Case {
    const char* what;
    // The words select, in order, the top entry, system, planet, moon, base or cell feature, and
    // object, with -1 for none. The fifth word means a base when a system is given and a cell
    // feature when the system is -1.
    PlaceWords place;
    std::int32_t kind, place_class;
    Triple position, terms;
    std::string name;
    Described event;
    std::optional<GameFn> message;
    std::int16_t place_number;
  };
  // The grid point is the one case where the event has no name although the course is called "Deep
  // space". Its kind of -1 is kept in a byte and so reads 255. The planet is number 1 of system 0,
  // which gives sub-indices 0 and 1; its moon repeats that pair and differs in kind, flag and
  // terms.
  const std::vector<Case> cases = {
      {"a grid point", {{kTop, -1, -1, -1, -1, -1}}, -1, -1, {24, 45, 66}, {0, 0, 0}, "Deep space",
       {"", {24, 45, 66}, {0, 0, 0}, 255, 0, -1, -1, 0}, std::nullopt, -1},
      {"a system", {{kTop, 0, -1, -1, -1, -1}}, 0x21, -1, {10, 20, 30}, {0, 0, 0}, "Vega",
       {"Vega", {10, 20, 30}, {0, 0, 0}, 32, 1, 0, -1, 0}, GameFn::build_dialog_text_listed, 0},
      {"a planet", {{kTop, 0, 1, -1, -1, -1}}, 0x21, 33, {10, 20, 30}, {110, 111, 112}, "Vega II",
       {"Vega II", {10, 20, 30}, {110, 111, 112}, 33, 0, 0, 1, 0}, GameFn::build_dialog_text_checked, 0},
      {"a moon", {{kTop, 0, 1, 0, -1, -1}}, 0x21, 34, {10, 20, 30}, {200, 201, 202}, "Vega IIb",
       {"Vega IIb", {10, 20, 30}, {200, 201, 202}, 34, 2, 0, 1, 0}, GameFn::build_dialog_text_pair, 0},
      {"a base", {{kTop, 0, -1, -1, 0, -1}}, 0x21, 131, {10, 20, 30}, {7, 8, 9}, "Gate",
       {"Gate", {10, 20, 30}, {7, 8, 9}, 131, 1, 0, -1, 0}, GameFn::build_dialog_text_table, 0},
      {"a cell feature", {{kTop, -1, -1, -1, 0, -1}}, 0x83, -1, {10, 20, 30}, {0, 0, 0}, "Cloud",
       {"Cloud", {10, 20, 30}, {0, 0, 0}, 0x83, 1, 0, -1, 0}, std::nullopt, -1},
      {"a known object", {{kTop, -1, -1, -1, -1, 0}}, 0x41, -1, {10, 20, 30}, {0, 0, 0}, "Cache",
       {"Cache", {10, 20, 30}, {0, 0, 0}, 0x41, 1, 0, -1, 0x77}, GameFn::build_dialog_text_numbers, -1},
      {"an unknown object", {{kTop, -1, -1, -1, -1, 1}}, 0x45, -1, {4, 5, 6}, {0, 0, 0}, "Deep space",
       {"Deep space", {4, 5, 6}, {0, 0, 0}, 0x45, 0, 1, -1, 0}, GameFn::build_dialog_text_numbers, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    clear_neighbour_calls();
    aim(c.place, c.kind, c.place_class);
    // Cleared for each case, so a text left by the case before cannot pass for a new one.
    kPendingAnnouncement.set(0);
    plot();
    const WorldDatabase record = database();
    EXPECT_EQ(destination(), c.position);
    EXPECT_EQ(target_terms(), c.terms);
    EXPECT_EQ(peek_text(kDestinationName), c.name);
    EXPECT_EQ(peek_text(record.target_name()), c.name);
    EXPECT_EQ(described(), c.event);
    const auto builders = calls_among({GameFn::build_dialog_text_listed, GameFn::build_dialog_text_checked,
                                       GameFn::build_dialog_text_pair, GameFn::build_dialog_text_table,
                                       GameFn::build_dialog_text_numbers});
    // Places without a message must leave the pending announcement at 0, not merely skip the
    // builder.
    if (!c.message) {
      EXPECT_TRUE(builders.empty());
      EXPECT_EQ(kPendingAnnouncement.get(), 0u);
    } else {
      ASSERT_EQ(builders.size(), 1u);
      EXPECT_EQ(builders[0].function, *c.message);
      EXPECT_EQ(peek_text(kPendingAnnouncement.get()), "about " + std::to_string(static_cast<int>(*c.message)));
      // The builder's text has to be freed once for each text built.
      EXPECT_EQ(calls_of(GameFn::free_dialog_text).size(), 1u);
    }
    // Planets, moons and bases need the system's bodies generated for their data. The table must
    // be freed again within the same plot, hence equal counts.
    const bool bodies = c.place_class == 33 || c.place_class == 34 || c.place_class == 131;
    EXPECT_EQ(calls_of(GameFn::system_generate_bodies).size(), bodies ? 1u : 0u);
    EXPECT_EQ(calls_of(GameFn::system_free_bodies).size(), bodies ? 1u : 0u);
    EXPECT_EQ(triple_at(record.journey_origin(0).address()), (Triple{1, 2, 3}));
    EXPECT_EQ(record.journey_start().get(), 3000u);
    EXPECT_EQ(record.journey_duration().get(), 25.0F);
    EXPECT_EQ(record.journey_speed().get(), 450);
    EXPECT_EQ(record.travelling().get(), 1);
    EXPECT_EQ(record.target_place_number().get(), c.place_number);
    for (std::uint32_t word = 0; word < kPlaceWordCount; ++word)
      EXPECT_EQ(record.target_place_word(word).get(), c.place.words[word]);
    // For kind 0x21 the class takes the place of the kind, so a planet is stored as 33; the plain
    // system, whose class is -1, is stored as -1 even though its event has kind 32.
    EXPECT_EQ(record.target_kind().get(), c.kind == 0x21 ? c.place_class : c.kind);
    EXPECT_EQ(kCurrentTopEntry.get(), kTop);
    // `at(0)` throws when the call was not made, so the test fails there instead of reading past
    // the end of an empty list.
    const NeighbourCall schedule = calls_of(GameFn::world_schedule_timed_events).at(0);
    EXPECT_EQ(schedule.arguments[0], record.position(0).address());
    EXPECT_EQ(schedule.arguments[1], TravelState(kTravelState).destination().get());
    EXPECT_EQ(schedule.arguments[2], kTables);
    EXPECT_EQ(schedule.arguments[3], 450u);
    const NeighbourCall announce = calls_of(GameFn::world_announce_place).at(0);
    EXPECT_EQ(announce.arguments[0], kCurrentPlace.address());
    EXPECT_EQ(announce.arguments[2], kDestinationName);
  }
}

TEST_F(JourneyCourse, TheDestinationIsKeptInSixteenBitWordsAndItsLineTruncated) {
  // With the ship at the origin, the destination's words are themselves the differences that go
  // into the distance.
  set_ship({0, 0, 0});
  kWorldSettings.cursor_cell(0).set(3300);
  kWorldSettings.cursor_position(0).set(7);
  kWorldSettings.cursor_cell(1).set(0);
  kWorldSettings.cursor_position(1).set(2);
  kWorldSettings.cursor_cell(2).set(0);
  kWorldSettings.cursor_position(2).set(-1);
  aim({{kTop, -1, -1, -1, -1, -1}}, -1);
  plot();
  // 3300 * 20 + 7 is 66007, which leaves 471 in sixteen bits, and -1 becomes 65535.
  EXPECT_EQ(destination(), (Triple{(3300 * 20 + 7) % 65536, 2, 65535}));
  // Each square is a 32-bit product: 65535 squared wraps to -131071.
  EXPECT_EQ(database().journey_distance().get(), 301);
}

TEST_F(JourneyCourse, PlacesWithoutACourseStartNothingAndRefuse) {
  struct Case {
    const char* what;
    PlaceWords place;
    std::int32_t kind, place_class;
  };
  // These fail at different points: by the kind alone, by the class, or because an index lies past
  // its table, such as planet 5 or system 9.
  const std::vector<Case> cases = {
      {"an object place", {{kTop, -1, -1, -1, -1, -1}, 0x5F0100}, 144, -1},
      {"a place that names nothing", {{kTop, -1, -1, -1, -1, -1}}, 0xFF, -1},
      {"a class-71 place of a system", {{kTop, 0, 0, -1, -1, -1}}, 0x21, 71},
      {"a planet outside the generated table", {{kTop, 0, 5, -1, -1, -1}}, 0x21, 33},
      {"a system outside the table", {{kTop, 9, -1, -1, -1, -1}}, 0x21, -1},
  };
  poke_text(kDestinationName, "Before");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    clear_neighbour_calls();
    aim(c.place, c.kind, c.place_class);
    // Copied after `aim`, so the comparison covers only what plotting itself does to the record.
    const auto before = peek_bytes(database().address(), 600);
    plot();
    EXPECT_EQ(peek_bytes(database().address(), 600), before);
    EXPECT_EQ(played_entries(), (std::vector<std::uint32_t>{kRefuse}));
    EXPECT_TRUE(calls_among({GameFn::world_schedule_timed_events, GameFn::world_announce_place}).empty());
    EXPECT_EQ(peek_text(kDestinationName), "Before");
    // A refusal may come before or after the bodies are generated; either way, each generation
    // must be matched by a release.
    EXPECT_EQ(calls_of(GameFn::system_generate_bodies).size(), calls_of(GameFn::system_free_bodies).size());
  }
}

TEST_F(JourneyCourse, ALongNameIsCutToTheBuffersAndWithoutTheFlagNothingIsDescribed) {
  const std::string long_name(100, 'n');
  poke_text(kTextLine, long_name);
  // A marker that must survive, as without the flag the destination's event is neither replaced
  // nor cleared.
  TravelState(kTravelState).destination().set(0xABCD);
  aim({{kTop, -1, -1, -1, -1, -1}}, -1);
  plot(0);
  // The 63 characters that remain take 64 bytes with their terminating zero.
  EXPECT_EQ(peek_text(kDestinationName), long_name.substr(0, 63));
  EXPECT_EQ(peek_text(database().target_name()), long_name.substr(0, 63));
  EXPECT_EQ(TravelState(kTravelState).destination().get(), 0xABCDu);
  EXPECT_TRUE(calls_of(GameFn::world_schedule_timed_events).empty());
  // Leaving out the description does not hold back the journey itself.
  EXPECT_EQ(database().travelling().get(), 1);
}

TEST_F(JourneyCourse, AMissingBaseOrObjectRecordEndsTheGame) {
  // Takes the base's record away while the place words still name base 0, which is an error that
  // ends the game and not a refusal.
  linked_system(kTables, kTop, 0).feature().set(0);
  aim({{kTop, 0, -1, -1, 0, -1}}, 0x21, 131);
  expect_game_end([] { plot(); });
  // Object 2 is aimed at as a known object but has no record to read.
  aim({{kTop, -1, -1, -1, -1, 2}}, 0x41);
  expect_game_end([] { plot(); });
  // The fatal calls gather over both plots, so their order shows that each plot ended at its own
  // check.
  EXPECT_EQ(g_service_fakes.fatals,
            (std::vector<FatalCall>{{1, 0x4F4B2A, 0xFFFFFFFF}, {1, 0x4F4B73, 0xFFFFFFFF}}));
}

TEST_F(JourneyCourse, AFailedDescriptionStillStartsTheJourney) {
  // Fails just the allocations of an `EventInfo`'s size; those of other sizes go through.
  g_shell_fakes.alloc_fails_for = [](std::uint32_t size) { return size == EventInfo::kBytes; };
  aim({{kTop, -1, -1, -1, 0, -1}}, 0x83);
  plot();
  // A failed allocation leaves the destination at 0, and the scheduling call still happens, with
  // that 0 as its event.
  EXPECT_EQ(TravelState(kTravelState).destination().get(), 0u);
  EXPECT_EQ(calls_of(GameFn::world_schedule_timed_events).at(0).arguments[1], 0u);
  EXPECT_EQ(database().travelling().get(), 1);
}

}  // namespace
