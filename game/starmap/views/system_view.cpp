/*
 * Draws the system named by the current place: its sun and possible companion, then the row of
 * bodies with their satellites, bases and strips, and last a marker with a large picture or globe
 * for the current place. The bodies are generated first, drawn from the map item list and then
 * freed. A counting pass comes before the drawing pass because the row's line ends differently at
 * the last body. One small text buffer is passed down and reused for the labels.
 */
#include "game/starmap/views/system_view.h"

#include <cstdint>
#include <optional>

#include "game/binding/game_function.h"
#include "game/planets/planet_view.h"
#include "game/records/world_records.h"
#include "game/starmap/database/map_items.h"
#include "game/starmap/database/place_entries.h"
#include "game/starmap/database/world_database.h"
#include "game/starmap/texts/map_item_lists.h"
#include "game/starmap/views/planet_globe.h"
#include "game/starmap/views/view_basics.h"
#include "runtime/machine/guest_memory.h"

namespace {

constexpr std::uint32_t kSystemPanelFont = 2;
constexpr std::uint32_t kNoteFont = 4;
constexpr std::uint32_t kTextBytes = 32;
constexpr std::uint32_t kSystemDecimal = 10;
// The sun class table: by tens digit of the class code, a picture index and
// the sun's half height.
constexpr std::uint32_t kSunClasses = 0x559EDA;
constexpr std::int32_t kSunClassCount = 7;
constexpr std::uint32_t kSunClassLetters = 0x4F504D;
constexpr std::uint32_t kSignText = 0x4F505B;
constexpr std::uint32_t kSeparatorText = 0x4F505D;
constexpr std::uint32_t kNoteText = 0x4F505F;
constexpr std::uint32_t kBodyLetters = 0x4F5069;
constexpr std::int32_t kLetteredBodyTypes = 16;
// The second text is used when the place has the flag kNoBodiesScannedFlag, the first one
// otherwise.
constexpr std::uint32_t kNoBodiesTexts[2] = {0x559DBC, 0x559DB4};
constexpr std::uint16_t kNoBodiesScannedFlag = 0x04;

constexpr std::int32_t kSunRow = 76;
constexpr std::int32_t kClassRow = 131;
constexpr std::int32_t kTenthsRow = 147;
constexpr std::int32_t kFirstSunX = 10;
constexpr std::int32_t kCompanionX = 350;
constexpr std::int32_t kNoteX = 146;
constexpr std::int32_t kRowStart = 38;
constexpr std::int32_t kBodyLetterRow = 102;
constexpr std::int32_t kMarkerRow = 146;
constexpr std::uint32_t kRowColour = 134;
constexpr std::uint8_t kHasCompanion = 0x02;

constexpr std::int32_t kStripPicture = 26;
// Indexed by base_kind, as is kLargeBasePictures: kind 131 takes pictures 27 and 52, kind 132
// takes 51 and 81.
constexpr std::int32_t kRowBasePictures[2] = {27, 51};
constexpr std::int32_t kMarkerPicture = 28;
constexpr std::int32_t kSatellitePicture = 29;
constexpr std::int32_t kLargeBasePictures[2] = {52, 81};
constexpr std::int32_t kBodyPictureBase = 53;
constexpr std::uint8_t kFirstBaseKind = 131;
constexpr std::uint8_t kLastBaseKind = 132;
constexpr std::int32_t kLargeBaseX = 98;
constexpr std::int32_t kLargeBaseY = 127;

// The base kinds that the view draws: their index in the picture pairs.
std::optional<std::size_t> base_kind(std::int32_t kind) {
  if (kind < kFirstBaseKind || kind > kLastBaseKind) return std::nullopt;
  return static_cast<std::size_t>(kind - kFirstBaseKind);
}

// The sun class table's entry for a class code by its tens digit; none for
// a code outside the table's classes.
struct SunClass {
  std::uint32_t letter;
  std::int32_t picture, half_height;
};
std::optional<SunClass> sun_class(std::int32_t class_code) {
  // Accepts codes 0 to 69, the seven tens the table covers, so the division below can't index past
  // it.
  if (class_code < 0 || class_code >= 10 * kSunClassCount) return std::nullopt;
  const auto tens = static_cast<std::uint32_t>(class_code / 10);
  // Table entries are 4 bytes and letter strings 2 bytes apart. Code 23 has tens digit 2, so its
  // entry is at kSunClasses + 8 and its letter at kSunClassLetters + 4; the digit 3 is left for
  // the caller.
  const std::uint32_t entry = kSunClasses + 4 * tens;
  return SunClass{kSunClassLetters + 2 * tens, rd16(entry), rds16(entry + 2)};
}

void append_number(std::uint32_t text, std::int32_t value) {
  // 16 bytes hold the longest 32-bit decimal, which is 11 characters with its sign, and the ending
  // zero.
  GuestFrame digits(16);
  game_call<GameFn::itoa>(value, digits.address(), kSystemDecimal);
  game_call<GameFn::strcat>(text, digits.address());
}

// One sun at x: its picture (the class's picture plus `picture_offset`),
// its class letter and digit, and its tenths value as a decimal with one
// place.
void draw_sun(std::uint32_t text, std::int32_t x, std::int32_t class_code, std::int32_t tenths,
              std::int32_t picture_offset) {
  const std::optional<SunClass> sun = sun_class(class_code);
  if (sun) {
    draw_world_view_picture(sun->picture + picture_offset, x, kSunRow - sun->half_height,
                            PictureDraw::opaque);
    game_call<GameFn::strcpy>(text, sun->letter);
  } else {
    // The number is appended with strcat, so the buffer must hold a valid string even when there
    // is no class letter.
    wr8(text, 0);
  }
  append_number(text, class_code % 10);
  game_call<GameFn::draw_text>(x + 3, kClassRow, text);
  // Empties the buffer for the second label, since its parts are appended too. A negative value
  // writes the sign first and goes on with its magnitude: -15 gives the sign, 1, the separator and
  // 5. Taking the sign off first also keeps it out of values such as -5, where the whole part is
  // 0.
  wr8(text, 0);
  if (tenths < 0) {
    tenths = -tenths;
    game_call<GameFn::strcpy>(text, kSignText);
  }
  append_number(text, tenths / 10);
  game_call<GameFn::strcat>(text, kSeparatorText);
  append_number(text, tenths % 10);
  game_call<GameFn::draw_text>(x + 3, kTenthsRow, text);
}

// The sun, and its companion with the next picture of the companion's class.
void draw_suns(std::uint32_t text, const SystemEntry& sun) {
  draw_sun(text, kFirstSunX, sun.class_code().get(), sun.tenths().get(), 0);
  if (!(sun.flags().get() & kHasCompanion)) return;
  // Room for two 16-bit results: the companion's class code at offset 0 and its tenths at offset
  // 2.
  GuestFrame rolled(4);
  game_call<GameFn::roll_seeded_entry_values>(sun.address(), rolled.address(),
                                              rolled.address() + 2);
  draw_sun(text, kCompanionX, rds16(rolled.address()), rds16(rolled.address() + 2), 1);
}

bool is_body_item(const MapItem& item) {
  const PlaceRef place = item.place();
  // An item is a body when its moon, feature and object indices are all unset. This has to match
  // the last branch of BodyRow::draw, or the count of bodies left goes wrong.
  return place.sub_index(kMoonIndex).get() == kUnsetPlaceWord &&
         place.sub_index(kFeatureIndex).get() == kUnsetPlaceWord &&
         place.sub_index(kObjectIndex).get() == kUnsetPlaceWord;
}

// The row of bodies: a line along row 76 from x 38 through the bodies, each
// body's picture, letter and satellite line, and the pictures of the
// satellites, bases and strips.
class BodyRow {
 public:
  // The count must cover the bodies of the whole item list, as it tells the row which body is the
  // last.
  BodyRow(std::uint32_t text, const SystemEntry& sun, std::int32_t bodies)
      : text_(text), sun_(sun), bodies_left_(bodies) {}

  void draw(const MapItem& item) {
    const PlaceRef place = item.place();
    const std::int32_t x = item.centre_x().get(), y = item.centre_y().get();
    // The first index that is set decides what is drawn, with the moon tested before the feature
    // and the object.
    if (place.sub_index(kMoonIndex).get() != kUnsetPlaceWord) {
      draw_world_view_picture(kSatellitePicture, x, y);
    } else if (place.sub_index(kFeatureIndex).get() != kUnsetPlaceWord) {
      // The kind of base comes from the system entry's feature type, not from the item; a type
      // other than the two base kinds draws nothing.
      if (const auto base = base_kind(sun_.feature_type().get()))
        draw_world_view_picture(kRowBasePictures[*base], x, y);
    } else if (place.sub_index(kObjectIndex).get() != kUnsetPlaceWord) {
      draw_world_view_picture(kStripPicture, x, y);
    } else {
      // Lowered before the body is drawn, so it is 0 for the last one. A body without a planet
      // record is counted off too.
      --bodies_left_;
      if (const auto planet = generated_planet(sun_, place.sub_index(kPlanetIndex).get()))
        draw_body(*planet, x, y);
    }
  }

 private:
  void draw_body(const PlanetRecord& planet, std::int32_t x, std::int32_t y) {
    const std::int32_t type = planet.kind().get();
    const std::int32_t r = planet_half_size(planet);
    // Each span starts where the one before ended. With bodies at x 60 and 90 of half size 5 and
    // 8, the first span runs from 38 to 65 and the second from 65 to 98. The last body's span
    // stops at its centre, so no line sticks out beyond it. The picture is drawn afterwards and
    // lies over the line.
    if (bodies_left_ > 0) {
      game_call<GameFn::fill_hspan>(kSunRow, row_x_, x + r, kRowColour);
      row_x_ = x + r;
    } else {
      game_call<GameFn::fill_hspan>(kSunRow, row_x_, x, kRowColour);
    }
    draw_world_view_picture(kBodyPictureBase + type, x, y);
    if (type >= 0 && type < kLetteredBodyTypes)
      game_call<GameFn::strcpy>(text_, kBodyLetters + 2 * static_cast<std::uint32_t>(type));
    game_call<GameFn::draw_text>(x, kBodyLetterRow, text_);
    const std::int32_t satellites = planet.moon_count().get();
    if (satellites == 0) return;
    // The line goes up and to the left from the body's top, longer with more satellites. A body at
    // (100, 76) of half size 6 with 2 satellites gets a line from (100, 70) to (94, 52).
    game_call<GameFn::set_clip_rect>(kMapClipRecord);
    game_call<GameFn::draw_line_in_clip>(x, y - r, x - 3 * satellites, kSunRow - 9 * satellites - r,
                                         kRowColour);
  }

  std::uint32_t text_;
  SystemEntry sun_;
  std::int32_t bodies_left_;
  std::int32_t row_x_ = kRowStart;
};

// The marker under the current place's item and below it the picture of
// its base or the globe of its body.
void draw_current_body() {
  const std::int32_t found = game_call<GameFn::map_item_find_place>(
      kCurrentPlace.address(), std::int32_t{kWorldSettings.map_kind().get()});
  // The current place may not be among the items, and then neither marker nor picture is drawn.
  if (found == kNoMapItem) return;
  const MapItem item = map_item(found);
  const std::int32_t place_class = game_call<GameFn::place_ref_class>(kCurrentPlace.address());
  draw_world_view_picture(kMarkerPicture, item.centre_x().get(), kMarkerRow);
  if (const auto base = base_kind(place_class)) {
    // The large base picture is drawn in the part of the panel that the globe uses. Forgetting the
    // shown globe makes the next planet draw again even if it is the same one, and the flag asks
    // for a new surface.
    PlanetView(kWorldPlanetView).regenerate().set(1);
    forget_shown_globe();
    draw_world_view_picture(kLargeBasePictures[*base], kLargeBaseX, kLargeBaseY,
                            PictureDraw::opaque);
    game_call<GameFn::mark_rect_dirty>(kLargeBaseX, kLargeBaseY, 276, 332);
    return;
  }
  // The kind and the value are the globe's two identity values, and the kind is widened with its
  // sign. Regenerate is passed as 1, so a newly shown body gets a seed and surface of its own.
  const auto kind = static_cast<std::int16_t>(game_call<GameFn::place_body_kind>(item.address()));
  const std::uint32_t value = game_call<GameFn::place_body_value>(item.address());
  game_call<GameFn::world_show_planet_globe>(std::int32_t{kind}, value, 1u);
}

void draw_bodies(std::uint32_t text, const SystemEntry& sun) {
  // Has to come before the item count is read and the planets are looked up; the bodies are freed
  // once the row is done.
  game_call<GameFn::system_generate_bodies>(sun.address(),
                                            std::int32_t{kCurrentPlace.top_index().get()});
  const std::int32_t count = kMapItemCount.get();
  std::int32_t bodies = 0;
  for (std::int32_t i = 0; i < count; ++i)
    if (is_body_item(map_item(i))) ++bodies;
  BodyRow row(text, sun, bodies);
  for (std::int32_t i = 0; i < count; ++i) row.draw(map_item(i));
  game_call<GameFn::system_free_bodies>(sun.address());
  if (count != 0) draw_current_body();
}

void draw_system(const SystemEntry& sun) {
  GuestFrame text(kTextBytes);
  wr8(text.address(), 0);
  draw_suns(text.address(), sun);
  const std::int16_t place = sun.place().get();
  // A system without a valid world place counts as having no flags, so it gets the note below and,
  // with no item list, the first of the two texts.
  const std::uint16_t flags = is_world_place(place) ? place_flags(place) : 0;
  if (!(flags & kPlaceSighted)) {
    game_call<GameFn::select_font>(kNoteFont);
    game_call<GameFn::draw_text>(kNoteX, kClassRow, kNoteText);
  }
  // Tests for the item list itself, not its count: a list with no items still goes to draw_bodies,
  // which then draws nothing.
  if (kMapItems.get() != 0) {
    draw_bodies(text.address(), sun);
    return;
  }
  game_call<GameFn::save_text_state>();
  game_call<GameFn::select_font>(kNoteFont);
  game_call<GameFn::draw_text_centred>(
      195, 185, rd32(kNoBodiesTexts[(flags & kNoBodiesScannedFlag) ? 1 : 0]));
  game_call<GameFn::restore_text_state>();
}

}  // namespace

void world_draw_system_view() {
  game_call<GameFn::save_text_state>();
  game_call<GameFn::select_font>(kSystemPanelFont);
  clear_map_rect(10, 344, 387, 364);
  // If the current place names no system, the bottom strip is still cleared and the text state
  // restored.
  if (const std::optional<SystemEntry> sun = named_system(kCurrentPlace)) draw_system(*sun);
  game_call<GameFn::restore_text_state>();
}
