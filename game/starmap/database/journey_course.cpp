/*
 * Turns the current starmap place into a course and a journey record. `journey_plot_course` sorts
 * the place by kind, a builder for that kind fills a host-side `Course`, and `describe_course`
 * carries it into guest memory as destination name, event record and announcement text. The
 * coordinates then pass through a `WorldLocation` on the guest stack into the journey fields of
 * the world database. The helpers read `kCurrentPlace` again at each step, so it must stay on the
 * same place for the whole call. The name buffer is filled early because the event, the
 * announcement and the remembered target take the name from it.
 */
#include "game/starmap/database/journey_course.h"

#include <array>
#include <functional>
#include <optional>

#include "game/binding/game_function.h"
#include "game/planets/event_info.h"
#include "game/planets/world_locations.h"
#include "game/records/game_clock.h"
#include "game/shell/fatal_end.h"
#include "game/shell/memory.h"
#include "game/starmap/database/place_entries.h"
#include "game/starmap/database/travel_estimates.h"
#include "game/starmap/database/world_database.h"
#include "game/starmap/database/world_screen_state.h"
#include "game/crt/bounded_text.h"
#include "game/records/travel_state.h"
#include "game/records/world_records.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/machine_arithmetic.h"

namespace {

constexpr std::uint32_t kCourseAxes = 3;
constexpr std::uint32_t kCourseFont = 2;
constexpr std::uint32_t kMissingBaseMessage = 0x4F4B2A;
constexpr std::uint32_t kMissingObjectMessage = 0x4F4B73;
constexpr std::uint32_t kMissingRecordExitCode = 1;
constexpr DurationConstants kCourseDuration{.year_factor = 0x4F4BA9,
                                            .month_factor = 0x4F4BB1,
                                            .hour_divisor = 0x4F4BB9,
                                            .minute_divisor = 0x4F4BC1,
                                            .second_divisor = 0x4F4BC9,
                                            .drive0_minimum = 0x4F4BD1,
                                            .drive1_minimum = 0x4F4BD9};

// Place kinds and the classes of a system's places.
constexpr std::int16_t kGridPoint = -1;
// Equal to `kGridPoint`, but this is a class and that is a kind: the kind has to be tested first
// to tell them apart.
constexpr std::int16_t kSystemItself = -1;
constexpr std::int16_t kCoursePlanetClass = 33;
constexpr std::int16_t kCourseMoonClass = 34;
constexpr std::int16_t kBaseClass = 131;
constexpr std::int16_t kSecondBaseClass = 132;
constexpr std::uint8_t kGridPointEventKind = 255;
// A moon's flag byte, and its bit that the destination's flag keeps.
constexpr std::uint32_t kMoonFlagOffset = 4;
constexpr std::uint8_t kMoonFlagMask = 0x02;
constexpr std::int16_t kNoSubIndex = -1;
// The builders' text position and wrap width.
constexpr std::int32_t kCourseTextLeft = 13, kCourseTextWidth = 223, kCourseTextTop = 20;

// Where a course leads and what describes it.
struct Course {
  // The first triple is set for every course; `terms` is filled for planets, moons and bases and
  // stays zero for the rest.
  std::array<std::int32_t, kCourseAxes> position{};
  std::array<std::int32_t, kCourseAxes> terms{};
  // The text the name buffer takes, and the one the description keeps (0:
  // none).
  std::uint32_t name = 0;
  std::uint32_t event_name = 0;
  // False for a grid point, whose event record is then made only when the course is really
  // plotted.
  bool described = true;
  std::uint8_t kind = 0;
  std::uint8_t flag = 0;
  // For a place in a system these are the system and planet indexes; a feature or an object sets
  // `first` alone.
  std::int16_t first = kNoSubIndex, second = kNoSubIndex;
  std::uint32_t value = 0;
  // Builds the announcement text; empty for none.
  std::function<void()> build_message;
  // The record the announcement text was built for.
  std::uint32_t message_record = 0;
};

// The result is cut to 16 bits and read as signed, so 0xFFFF becomes -1 and matches `kGridPoint`.
std::int16_t kind_of_current_place() {
  return static_cast<std::int16_t>(game_call<GameFn::place_ref_kind>(kCurrentPlace.address()));
}
std::int16_t class_of_current_place() {
  return static_cast<std::int16_t>(game_call<GameFn::place_ref_class>(kCurrentPlace.address()));
}
// Word 0 is the number of the top entry and the sub-indexes follow it, hence the `1 +` in front of
// each index constant.
std::int16_t course_place_word(std::uint32_t index) { return place_ref_word(kCurrentPlace, index).get(); }

// A number that is no world place has no flags to read; with 0 the sighted and surveyed tests
// simply fail.
std::uint16_t flags_of(std::int16_t place) { return is_world_place(place) ? place_flags(place) : 0; }

std::array<std::int32_t, kCourseAxes> triple_at(std::uint32_t address) {
  return {rds32(address), rds32(address + 4), rds32(address + 8)};
}

std::uint32_t text_line(std::int16_t top) {
  return game_call<GameFn::world_text_line>(std::int32_t{top});
}

// Each axis is the cursor's cell times the cell size plus its position inside the cell, so cell 2
// and position 5 give 2 * `kCellWorldUnits` + 5. There is no event name and no announcement text.
Course grid_point_course(std::int16_t top) {
  Course course;
  for (std::uint32_t axis = 0; axis < kCourseAxes; ++axis)
    course.position[axis] =
        wrapping_add(wrapping_mul(kWorldSettings.cursor_cell(axis).get(), kCellWorldUnits),
                     kWorldSettings.cursor_position(axis).get());
  course.name = text_line(top);
  course.kind = kGridPointEventKind;
  return course;
}

std::uint32_t make_event_info(const Course& course, std::int16_t top) {
  const std::uint32_t record =
      game_call<GameFn::mem_alloc_2>(EventInfo::kBytes, kNoSourceFile, kNoSourceLine);
  // A failed allocation gives the same 0 that `describe_course` returns when it makes no record.
  if (record == 0) return 0;
  const auto block = [](const std::array<std::int32_t, kCourseAxes>& values) {
    return GuestByValue<3>{{static_cast<std::uint32_t>(values[0]),
                            static_cast<std::uint32_t>(values[1]),
                            static_cast<std::uint32_t>(values[2])}};
  };
  // The 16-bit indexes widen with their sign, so an absent one (-1) arrives as 0xFFFFFFFF; the
  // kind and flag bytes widen with zeros, so a grid point's kind arrives as 255.
  game_call<GameFn::event_info_construct>(
      record, course.event_name, block(course.position), block(course.terms), course.value,
      static_cast<std::uint32_t>(-1), static_cast<std::uint32_t>(top), std::uint32_t{course.kind},
      static_cast<std::uint32_t>(course.first), static_cast<std::uint32_t>(course.second),
      std::uint32_t{course.flag}, game_call<GameFn::world_false_stub>());
  return record;
}

// Names the destination and describes it: the name buffer, its
// `EventInfo` (0 when none is made) and the announcement text.
std::uint32_t describe_course(const Course& course, std::int16_t top, std::uint8_t plot) {
  // Has to come before the event record, because an object's `event_name` is this very buffer.
  if (course.name != 0) BoundedText(kDestinationName, kDestinationNameBytes).copy(course.name);
  const std::uint32_t event = course.described || plot != 0 ? make_event_info(course, top) : 0;
  // The order is build, duplicate, free: the text buffer's pointer is read after the builder has
  // run, and the pending announcement keeps the duplicate rather than the builder's text.
  if (course.build_message) {
    course.build_message();
    kPendingAnnouncement.set(
        game_call<GameFn::string_duplicate>(rd32(kWorldTextBufferPointer)));
    game_call<GameFn::free_dialog_text>(course.message_record);
  }
  return event;
}

// A system, one of its planets or moons, or its base; none when the
// reference names a record outside the tables or a class without a course.
std::optional<Course> system_course(std::int16_t top, std::int16_t place_class) {
  const std::optional<SystemEntry> system = named_system(kCurrentPlace);
  if (!system) return std::nullopt;
  Course course;
  course.position = triple_at(system->address() + 12);
  course.first = course_place_word(1 + kSystemIndex);
  const std::uint16_t flags = flags_of(system->place().get());
  // The system itself is handled before any planet lookup, so this branch works without generated
  // bodies; `describe_current_place` relies on that.
  if (place_class == kSystemItself) {
    course.name = course.event_name = game_call<GameFn::get_field48_or_default>(system->address());
    // The system's own kind byte is the system bit, while its planets, moons and bases carry their
    // class number, such as 33 for a planet.
    course.kind = static_cast<std::uint8_t>(kSystemKindBit);
    course.flag = (flags & kPlaceSighted) != 0 ? 1 : 0;
    // The captures are copies, since the course is returned and its builder runs later, in
    // `describe_course`.
    course.build_message = [system, top] {
      game_call<GameFn::build_dialog_text_listed>(system->address(), std::int32_t{top}, kCourseTextLeft,
                                                  kCourseTextWidth, kCourseTextTop);
    };
    course.message_record = system->address();
    return course;
  }
  course.kind = static_cast<std::uint8_t>(place_class);
  course.second = course_place_word(1 + kPlanetIndex);
  // May be empty without harm for a base, which does not use it; the planet and moon branches
  // check it.
  const std::optional<PlanetRecord> planet = generated_planet(*system, course.second);
  if (place_class == kCoursePlanetClass) {
    if (!planet) return std::nullopt;
    course.terms = triple_at(planet->distance().address());
    course.name = course.event_name = game_call<GameFn::get_field44_or_default>(planet->address());
    // Taken from the system's place flags, not from the planet, so the planets of one system share
    // the value.
    course.flag = (flags & kPlaceSurveyed) != 0 ? 1 : 0;
    const std::uint32_t entry = rd32(kWorldTablesPointer) + WorldEntry::kBytes * static_cast<std::uint32_t>(top);
    course.build_message = [entry, system, planet] {
      game_call<GameFn::build_dialog_text_checked>(entry, system->address(), planet->address(), 0,
                                                   kCourseTextLeft, kCourseTextWidth, kCourseTextTop);
    };
    course.message_record = planet->address();
    return course;
  }
  if (place_class == kCourseMoonClass) {
    // A moon is reached through its planet, so a missing planet counts as a missing moon.
    const std::optional<MoonRecord> moon =
        planet ? generated_moon(*planet, course_place_word(1 + kMoonIndex)) : std::nullopt;
    if (!moon) return std::nullopt;
    course.terms = triple_at(moon->distance().address());
    course.name = course.event_name = game_call<GameFn::get_field36_or_default>(moon->address());
    // The bit stays where it is, so the flag is 0 or 2 here and not 0 or 1: a byte of 0x07 gives
    // 2.
    course.flag = static_cast<std::uint8_t>(rd8(moon->address() + kMoonFlagOffset) & kMoonFlagMask);
    course.build_message = [moon] {
      game_call<GameFn::build_dialog_text_pair>(moon->address(), kCourseTextLeft, kCourseTextWidth, kCourseTextTop);
    };
    course.message_record = moon->address();
    return course;
  }
  if (place_class == kBaseClass || place_class == kSecondBaseClass) {
    const std::uint32_t base = system->feature().get();
    // A place of a base class without a base record is fatal rather than refused; the lines below
    // read through `base` and rely on the call not returning.
    if (base == 0)
      call_fatal_error(GameFn::journey_plot_course, kMissingRecordExitCode, kMissingBaseMessage);
    course.terms = triple_at(base + 12);
    course.name = course.event_name = SystemFeature(base).name().get();
    course.flag = 1;
    course.build_message = [system] {
      game_call<GameFn::build_dialog_text_table>(system->feature().address(), kCourseTextLeft, kCourseTextWidth,
                                                 kCourseTextTop, system->address());
    };
    course.message_record = base;
    return course;
  }
  return std::nullopt;
}

// A missing feature is refused by the caller. The course has no text builder, so plotting to a
// feature leaves the pending announcement as it was.
std::optional<Course> feature_course(const WorldEntry& top, std::int16_t kind) {
  const std::optional<PlaceEntry> feature =
      sub_entry(top, EntryTable::features, course_place_word(1 + kFeatureIndex));
  if (!feature) return std::nullopt;
  Course course;
  course.position = triple_at(feature->position());
  course.name = course.event_name = WorldTextRecord(feature->address()).name().get();
  course.kind = static_cast<std::uint8_t>(kind);
  course.flag = 1;
  course.first = course_place_word(1 + kFeatureIndex);
  return course;
}

// Unlike a feature, a missing object ends the game. `index` is the top entry's number, used for
// the text line that stands in for the name of an object not yet known.
Course object_course(const WorldEntry& top, std::int16_t index, std::int16_t kind) {
  const std::optional<PlaceEntry> entry = sub_entry(top, EntryTable::objects, course_place_word(1 + kObjectIndex));
  if (!entry)
    call_fatal_error(GameFn::journey_plot_course, kMissingRecordExitCode, kMissingObjectMessage);
  const CellObject object(entry->address());
  Course course;
  course.position = triple_at(entry->position());
  const bool known = is_known_place(object.place().get());
  course.name = known ? object.name().get() : text_line(index);
  // Points at the name buffer, so the event gets whichever name was chosen above once
  // `describe_course` has copied it there.
  course.event_name = kDestinationName;
  course.kind = static_cast<std::uint8_t>(kind);
  course.flag = known ? 1 : 0;
  course.first = course_place_word(1 + kObjectIndex);
  course.value = object.second_name().get();
  course.build_message = [object] {
    game_call<GameFn::build_dialog_text_numbers>(object.address(), kCourseTextLeft, kCourseTextWidth, kCourseTextTop);
  };
  course.message_record = object.address();
  return course;
}

// Keeps the course beside its event because the caller still needs the two coordinate triples
// after the description is done.
struct CourseDestination {
  Course course;
  std::uint32_t event;
};

CourseDestination described(const Course& course, std::int16_t top, std::uint8_t plot) {
  return {course, describe_course(course, top, plot)};
}

// The destination of the current place of kind `kind` (or the class of a
// system's place), named and described; none when the place has no record.
std::optional<CourseDestination> describe_current_place(std::int16_t kind, std::int16_t place_class,
                                                  std::int16_t top, std::uint8_t plot) {
  // Must come first: -1 has every bit set and would pass the system test below as well.
  if (kind == kGridPoint) {
    Course course = grid_point_course(top);
    course.described = false;
    return described(course, top, plot);
  }
  if ((kind & kSystemKindBit) != 0) {
    if (place_class == kSystemItself) {
      const std::optional<Course> course = system_course(top, place_class);
      if (!course) return std::nullopt;
      return described(*course, top, plot);
    }
    const std::optional<SystemEntry> system = named_system(kCurrentPlace);
    if (!system) return std::nullopt;
    // Planet and moon records are looked up among the bodies generated here, so they must exist
    // before `system_course` runs and last until `describe_course` has built the text.
    game_call<GameFn::system_generate_bodies>(system->address(), std::int32_t{top});
    std::optional<CourseDestination> destination;
    if (const std::optional<Course> course = system_course(top, place_class))
      destination = described(*course, top, plot);
    // Runs whether or not a course was found. A planet's or moon's course still holds addresses of
    // its records afterwards, so the caller may use its coordinates but not its text builder.
    game_call<GameFn::system_free_bodies>(system->address());
    return destination;
  }
  const std::optional<WorldEntry> entry = top_entry(top);
  if (!entry) return std::nullopt;
  if ((kind & kFeatureKindMask) == kFeatureKind) {
    const std::optional<Course> course = feature_course(*entry, kind);
    if (!course) return std::nullopt;
    return described(*course, top, plot);
  }
  // What is neither grid point, system nor feature is taken as an object;
  // `current_place_has_course` has already turned the other kinds away.
  return described(object_course(*entry, top, kind), top, plot);
}

// The journey record toward the destination location `location`.
void fill_journey(const WorldDatabase& database, const WorldLocation& location) {
  for (std::uint32_t axis = 0; axis < kCourseAxes; ++axis) {
    database.journey_origin(axis).set(database.position(axis).get());
    // Only the low 16 bits of a coordinate are kept: 70000 is stored as 4464, and -1 as 65535.
    database.journey_destination(axis).set(
        static_cast<std::uint16_t>(location.vectors().first().coordinate(axis).get()));
    database.target_term(axis).set(
        static_cast<std::uint16_t>(location.vectors().second().coordinate(axis).get()));
  }
  database.journey_start().set(game_clock());
  database.journey_duration().set(journey_duration_from_settings(kCourseDuration));
  database.journey_speed().set(selected_drive_speed());
  database.journey_distance().set(journey_line_length(database));
  game_call<GameFn::world_set_travelling>(1u);
}

// Gives -1 when the place names no system, when that system has no record, or when its number is
// no world place.
std::int16_t target_place_number() {
  if (course_place_word(1 + kSystemIndex) == kNoSubIndex) return kNoSubIndex;
  const std::optional<SystemEntry> system = named_system(kCurrentPlace);
  return system && is_world_place(system->place().get()) ? system->place().get() : kNoSubIndex;
}

// `code` is the place class for a place in a system and the plain kind otherwise. The name comes
// from the destination buffer, so the course must have been described before.
void remember_target(const WorldDatabase& database, std::int16_t code) {
  database.target_place_number().set(target_place_number());
  for (std::uint32_t index = 0; index < kPlaceWordCount; ++index)
    database.target_place_word(index).set(course_place_word(index));
  database.target_kind().set(code);
  BoundedText(database.target_name(), WorldDatabase::kTargetNameBytes).copy(kDestinationName);
  kCurrentTopEntry.set(course_place_word(0));
}

}  // namespace

bool current_place_has_course() {
  const std::int16_t kind = kind_of_current_place();
  if (kind == kGridPoint) return true;
  // Refuses the other kinds whose low byte is 0xFF, such as 0x00FF; -1 also has that low byte but
  // was accepted above.
  if ((kind & 0xFF) == 0xFF) return false;
  if ((kind & kSystemKindBit) != 0) {
    const std::int16_t place_class = class_of_current_place();
    return place_class == kSystemItself || place_class == kCoursePlanetClass ||
           place_class == kCourseMoonClass || place_class == kBaseClass ||
           place_class == kSecondBaseClass;
  }
  return (kind & kFeatureKindMask) == kFeatureKind || (kind & kObjectKindBit) != 0;
}

// With `plot` 0 the journey fields, the announcement and the target are still set; only handing
// the event to the travel state and scheduling the timed events are left out.
void journey_plot_course(std::uint8_t plot) {
  if (!current_place_has_course()) {
    play_world_sound(kWorldRefuseSound.get());
    return;
  }
  GuestFrame frame(WorldLocation::kBytes);
  const WorldLocation location(frame.address());
  // Zeroes the six coordinates at once, since the location is destroyed at the end even when no
  // destination is found.
  game_call<GameFn::world_location_set_vectors>(location.address(), 0u, 0u, 0u, 0u, 0u, 0u);
  game_call<GameFn::save_text_state>();
  game_call<GameFn::select_font>(kCourseFont);
  const std::int16_t kind = kind_of_current_place();
  // A grid point's -1 contains the system bit too, so it is excluded by name and keeps -1 as its
  // class.
  const std::int16_t place_class =
      (kind & kSystemKindBit) != 0 && kind != kGridPoint ? class_of_current_place() : kind;
  const std::int16_t top = course_place_word(0);
  const std::optional<CourseDestination> destination =
      describe_current_place(kind, place_class, top, plot);
  // The check at the top looks at kind and class alone, so a place can pass it and still have no
  // record here.
  if (!destination) {
    play_world_sound(kWorldRefuseSound.get());
  } else {
    const Course& course = destination->course;
    const auto word_of = [](std::int32_t value) { return static_cast<std::uint32_t>(value); };
    // The position becomes the location's first vector and the terms its second, the order in
    // which `fill_journey` reads them back.
    game_call<GameFn::world_location_set_vectors>(
        location.address(), word_of(course.position[0]), word_of(course.position[1]),
        word_of(course.position[2]), word_of(course.terms[0]), word_of(course.terms[1]),
        word_of(course.terms[2]));
    const WorldDatabase database = world_database();
    if (plot != 0) {
      game_call<GameFn::world_location_set_data>(kTravelState, destination->event);
      game_call<GameFn::world_schedule_timed_events>(database.position(0).address(),
                                                     destination->event,
                                                     rd32(kWorldTablesPointer),
                                                     kWorldSettings.drive_speed(0).get());
    }
    fill_journey(database, location);
    game_call<GameFn::world_announce_place>(kCurrentPlace.address(), std::int32_t{place_class},
                                            kDestinationName);
    remember_target(database, place_class);
  }
  // Both outcomes meet here, so the saved text state is restored and the location destroyed after
  // a refusal too.
  game_call<GameFn::restore_text_state>();
  game_call<GameFn::world_location_destroy>(location.address());
}
