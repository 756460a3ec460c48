// The world database: one resource loaded whole at start-up and kept for the
// whole run. Its image is the world's persistent state (the journey, the
// current and the target place, the working settings of the world screens,
// the first place of every top entry and one flag word per place), saved and
// loaded whole as one chunk of a saved game. Beside the image, the module's
// working copy of the settings and its static records.
#pragma once

#include <cstdint>

#include "game/planets/place_refs.h"
#include "runtime/machine/guest_record.h"

// The module's static-destructor record in the game's data image, which its
// static initialiser links into the library's list for the exit.
inline constexpr std::uint32_t kWorldDestructorRecord = 0x559D5C;

// Where the module keeps the image: its address, its size as loaded, and the
// settings block inside it. The first-place and place-flag tables inside it
// are reached through kFirstPlacePointer and kPlaceFlagsPointer.
inline constexpr GuestField<std::uint32_t> kWorldImage{0x610764};
inline constexpr GuestField<std::uint32_t> kWorldImageSize{0x610760};
inline constexpr GuestField<std::uint32_t> kWorldSettingsBlock{0x6102DC};

// The place that the world screens show and act on, and the place
// announced last.
inline constexpr PlaceRef kCurrentPlace{0x6102F0};
inline constexpr PlaceRef kAnnouncedPlace{0x610310};
// Set when a new place waits in the current place's words: the world screen
// takes the game there.
inline constexpr GuestField<std::int32_t> kPlaceChangePending{0x610350};
// An announcement text the journey code made for the next place (0: none);
// the announcement posts and frees it, and so does a journey's end.
inline constexpr GuestField<std::uint32_t> kPendingAnnouncement{0x610334};
// Set by a script command when the next departure movie is due; the journey
// start reads and clears it.
inline constexpr GuestField<std::uint8_t> kNewDepartureMovie{0x61066C};

// The words +0 to +10 of a place reference: the top entry, then its five
// sub-indexes.
inline constexpr std::uint32_t kPlaceWordCount = 1 + PlaceRef::kSubIndexCount;
// A place word that is not set.
inline constexpr std::int16_t kUnsetPlaceWord = -1;
inline GuestField<std::int16_t> place_ref_word(const PlaceRef& reference, std::uint32_t index) {
  return index == 0 ? reference.top_index() : reference.sub_index(index - 1);
}

// The working settings of the world screens: a copy of the image's settings
// block, taken at start-up and on a load and put back when saving.
class WorldSettings : public GuestRecord {
 public:
  using GuestRecord::GuestRecord;
  static constexpr std::uint32_t kBytes = 132;

  // 0 grid map, 1 cell view, 2 system view.
  GuestField<std::uint8_t> map_kind() const { return field<std::uint8_t>(0); }
  // 0 none, 1 journey panel, 2 filter panel.
  GuestField<std::uint8_t> open_panel() const { return field<std::uint8_t>(1); }
  GuestField<std::uint8_t> drive() const { return field<std::uint8_t>(2); }
  GuestField<std::int32_t> drive_speed(std::uint32_t drive) const {
    return field<std::int32_t>(4 + 4 * drive);
  }
  GuestField<std::int32_t> highest_drive0_speed() const { return field<std::int32_t>(12); }
  // Years, months, days, hours, minutes and seconds.
  GuestField<std::int32_t> travel_time(std::uint32_t unit) const {
    return field<std::int32_t>(16 + 4 * unit);
  }
  GuestField<double> travel_estimate() const { return field<double>(40); }
  GuestField<double> estimate_distance() const { return field<double>(48); }
  GuestField<std::int32_t> travel_comparison(std::uint32_t index) const {
    return field<std::int32_t>(56 + 4 * index);
  }
  GuestField<std::int32_t> cursor_cell(std::uint32_t axis) const {
    return field<std::int32_t>(64 + 4 * axis);
  }
  GuestField<std::int32_t> cursor_position(std::uint32_t axis) const {
    return field<std::int32_t>(76 + 4 * axis);
  }
  // Hours, minutes and seconds term of the place under the cursor.
  GuestField<std::int32_t> cursor_term(std::uint32_t index) const {
    return field<std::int32_t>(88 + 4 * index);
  }
  GuestField<std::int16_t> view_angle(std::uint32_t index) const {
    return field<std::int16_t>(100 + 2 * index);
  }
  GuestField<std::int16_t> runner_word() const { return field<std::int16_t>(104); }
  GuestField<std::uint16_t> filter_mask() const { return field<std::uint16_t>(116); }
  GuestField<std::uint16_t> shown_regions() const { return field<std::uint16_t>(118); }
  GuestField<std::uint16_t> map_flags() const { return field<std::uint16_t>(120); }
  GuestField<std::uint8_t> spin() const { return field<std::uint8_t>(122); }
  GuestField<std::uint8_t> use_defaults() const { return field<std::uint8_t>(124); }
  GuestField<std::int32_t> selected_top_entry() const { return field<std::int32_t>(128); }
};

inline constexpr WorldSettings kWorldSettings{0x610258};

// The image of the world database resource, which has no header.
class WorldDatabase : public GuestRecord {
 public:
  using GuestRecord::GuestRecord;
  static constexpr std::uint32_t kSettingsOffset = 604;
  static constexpr std::uint32_t kFirstPlacesOffset = 736;
  static constexpr std::uint32_t kPlaceFlagsOffset = 1762;
  static constexpr std::uint32_t kTargetNameBytes = 64;
  static constexpr std::uint32_t kInformationBytes = 384;

  // The game clock when the journey began.
  GuestField<std::uint32_t> journey_start() const { return field<std::uint32_t>(0); }
  GuestField<float> journey_duration() const { return field<float>(4); }
  GuestField<float> journey_progress() const { return field<float>(8); }
  GuestField<std::uint8_t> travelling() const { return field<std::uint8_t>(12); }
  GuestField<std::int32_t> journey_speed() const { return field<std::int32_t>(16); }
  // Positions x, y and z in world units.
  GuestField<std::int32_t> position(std::uint32_t axis) const {
    return field<std::int32_t>(20 + 4 * axis);
  }
  GuestField<std::int32_t> journey_origin(std::uint32_t axis) const {
    return field<std::int32_t>(32 + 4 * axis);
  }
  GuestField<std::int32_t> journey_destination(std::uint32_t axis) const {
    return field<std::int32_t>(44 + 4 * axis);
  }
  // Seconds, minutes and hours terms.
  GuestField<std::int32_t> place_term(std::uint32_t index) const {
    return field<std::int32_t>(56 + 4 * index);
  }
  GuestField<std::int32_t> target_term(std::uint32_t index) const {
    return field<std::int32_t>(80 + 4 * index);
  }
  // The current place: word 0 its top entry, words 1 to 5 its sub-indexes
  // in the order of a place reference.
  GuestField<std::int16_t> place_word(std::uint32_t index) const {
    return field<std::int16_t>(92 + 2 * index);
  }
  GuestField<std::int16_t> target_place_number() const { return field<std::int16_t>(104); }
  GuestField<std::int16_t> place_kind() const { return field<std::int16_t>(106); }
  // Words +0 to +10 of the place reference current when the journey began.
  GuestField<std::int16_t> target_place_word(std::uint32_t index) const {
    return field<std::int16_t>(108 + 2 * index);
  }
  GuestField<std::int16_t> target_kind() const { return field<std::int16_t>(122); }
  std::uint32_t target_name() const { return address() + 124; }
  std::uint32_t information_copy() const { return address() + 188; }
  GuestField<std::uint8_t> restored() const { return field<std::uint8_t>(572); }
  GuestField<std::uint8_t> story_marker() const { return field<std::uint8_t>(573); }
  GuestField<std::uint8_t> saved_drive() const { return field<std::uint8_t>(574); }
  GuestField<std::int32_t> journey_distance() const { return field<std::int32_t>(576); }
  // Words +0 to +10 of the current place reference as it was saved.
  GuestField<std::int16_t> saved_place_word(std::uint32_t index) const {
    return field<std::int16_t>(580 + 2 * index);
  }
  GuestField<std::uint8_t> second_story_marker() const { return field<std::uint8_t>(593); }
  WorldSettings settings() const { return record<WorldSettings>(kSettingsOffset); }
  // Entry n: the first place of top entry n; entry n + 1 ends its places.
  GuestField<std::int16_t> first_place(std::uint32_t entry) const {
    return field<std::int16_t>(kFirstPlacesOffset + 2 * entry);
  }
};

// The loaded image.
inline WorldDatabase world_database() { return WorldDatabase(kWorldImage.get()); }

// Whether `size` bytes at `image` hold a whole image: the fields, the
// first-place table with its end entry, places that follow each other from
// 0 on, and a flag word for each of them.
bool world_image_is_whole(std::uint32_t image, std::uint32_t size);

// Whether `place` has a flag word in the loaded image.
bool is_world_place(std::int32_t place);

// The working settings from the image's settings block, and back.
void load_world_settings(const WorldDatabase& database);
void store_world_settings(const WorldDatabase& database);

// Game functions (arguments and results as the guest sees them).

// Registers the module's static-destructor record, then constructs the two
// place references, the current location and the planet view.
void world_static_init();
// Loads the world database resource; a missing resource, or one that does
// not hold a whole image, ends the game naming it.
void world_startup();
void world_shutdown();
// The new-game start: at rest in top entry 292, in the middle of the map.
void reset_world_position();
