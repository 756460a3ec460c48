/*
 * Turns a world record into wrapped text. A builder returns at once when the record already has
 * lines; otherwise it fills the one shared buffer and ends in `finish_build`, which stores the
 * wrapped lines on the record. `start_build` seeds the generator from the record before a piece is
 * drawn, so a record gets the same choices on a rebuild as long as the number and order of draws
 * stay the same. Because the buffer is shared, one build has to finish before another begins. The
 * system builder also generates the system's bodies for a while, and whatever reads them must run
 * before they are freed.
 */
#include "game/starmap/texts/dialog_texts.h"

#include <array>
#include <initializer_list>

#include "game/binding/game_function.h"
#include "game/records/world_records.h"
#include "game/shell/fatal_end.h"
#include "game/starmap/texts/percent_draws.h"
#include "game/starmap/texts/text_formatting.h"
#include "runtime/machine/guest_memory.h"

namespace {

// The word that keeps the builders' last argument.
constexpr std::uint32_t kDialogTag = 0x61084C;

// Pieces of a `CellObject`'s text, slots of the game's data.
struct ObjectKindPieces {
  char kind;
  // The list does not own its elements; they live as long as the constant table that is
  // initialised with them.
  std::initializer_list<std::uint32_t> slots;
};
// Two sorts of address are mixed below. Those at 0x4F65FB to 0x4F661A are texts themselves and go
// to `append`; those at 0x503168 and up are slots that hold a text's address and go to
// `append_slot` or through `rd32`. Swapping the two calls would read characters as an address, or
// an address as characters.
constexpr std::uint32_t kRareNote = 0x4F65FE;
constexpr std::uint32_t kCommonNote = 0x4F65FB;
constexpr std::uint32_t kRareNoteChance = 15;
constexpr std::uint32_t kQuantityLead = 0x5031B4;
constexpr std::uint32_t kQuantityOne = 0x5031B8;
constexpr std::uint32_t kQuantityOther = 0x5031BC;

// A planet's text by its kind: slots of a table.
constexpr std::uint32_t kPlanetKindTexts = 0x559E68;
constexpr std::uint32_t kBadOverrideMessage = 0x4F660A;
constexpr std::uint32_t kBadOverrideExitCode = 1;

constexpr std::uint32_t kMoonLead = 0x50326C;
constexpr std::uint32_t kMoonEnd = 0x503270;

constexpr std::uint32_t kFeatureLead = 0x503274;
constexpr std::uint32_t kFeatureKindEnd = 0x4F661A;
constexpr std::uint32_t kFeatureKnown = 0x503278;
constexpr std::uint32_t kFeatureUnknown = 0x50327C;
// First of four neighbouring slots, 0x503280 to 0x50328C; the slot after them is
// `kFeatureLastEnding`, which needs a second piece behind it and so is handled apart.
constexpr std::uint32_t kFeatureEndings = 0x503280;
constexpr std::uint32_t kFeatureLastEnding = 0x503290;
constexpr std::uint32_t kFeatureLastEndingTail = 0x503294;
constexpr std::uint32_t kFeatureEndingCount = 4;
constexpr std::uint32_t kNamedEndingOfKind84 = 0x5032A4;
constexpr std::uint32_t kNamedEndingOfKind84AtPlace = 0x5032A8;
constexpr std::uint32_t kNamedEndingOfKind81 = 0x5032A0;
constexpr std::int16_t kKind84Place = 3914;
// Feature kinds with endings of their own.
constexpr std::uint8_t kKind80 = 0x80, kKind81 = 0x81, kKind83 = 0x83, kKind84 = 0x84;
// First character of an override text that belongs to the system's feature; other override texts
// begin with a planet's digit.
constexpr char kOverrideForFeature = 'm';

constexpr std::uint32_t kSystemLead = 0x5031C0;
constexpr std::uint32_t kSystemFewBodiesText = 0x5031C4;
constexpr std::uint32_t kSystemManyBodiesText = 0x5031C8;
constexpr std::uint32_t kSystemTenthsLead = 0x5031CC;
constexpr std::uint32_t kSystemTenthsEnd = 0x4F6601;
constexpr std::uint32_t kRolledLead = 0x5031D0;
constexpr std::uint32_t kRolledMiddle = 0x5031D4;
constexpr std::uint32_t kRolledTenthsLead = 0x5031D8;
constexpr std::uint32_t kRolledEnd = 0x4F6605;
constexpr std::uint32_t kNotScanned = 0x5031DC;
constexpr std::uint32_t kNoPlanets = 0x5031E0;
constexpr std::uint32_t kOnePlanet = 0x5031E4;
constexpr std::uint32_t kPlanetsLead = 0x503298;
constexpr std::uint32_t kPlanetsEnd = 0x5031E8;
constexpr std::uint32_t kOnlyPlanetUnmarked = 0x5031EC;
constexpr std::uint32_t kOnlyPlanetMarked = 0x5031F0;
constexpr std::uint32_t kBothUnmarked = 0x50329C;
constexpr std::uint32_t kNoneMarked = 0x5031F4;
constexpr std::uint32_t kBothMarked = 0x5031F8;
constexpr std::uint32_t kAllMarked = 0x5031FC;
constexpr std::uint32_t kMarkedCountEnd = 0x4F6608;
constexpr std::uint32_t kOneMarkedEnd = 0x503200;
constexpr std::uint32_t kSeveralMarkedEnd = 0x503204;
constexpr std::uint32_t kFeatureNameEnd = 0x503208;
constexpr std::uint32_t kPickedPlanetText = 0x50320C;

// The common start of a build: the tag kept, the generator seeded from the
// record and the buffer cleared.
void start_build(const WorldTextRecord& record, std::uint32_t tag) {
  // Only the low 16 bits of the tag are kept.
  wr16(kDialogTag, static_cast<std::uint16_t>(tag));
  // The seeding has to come before the first draw of the build, or the choices would depend on
  // what was drawn earlier for other records.
  game_call<GameFn::srand>(record.seed().get());
  world_text_buffer().clear();
}

// The common end: the text wrapped and its lines hung on the record.
void finish_build(const WorldTextRecord& record, std::uint32_t font, std::uint32_t width) {
  // Storing the lines is also what marks the record as built: the builders test this field first
  // and leave a record alone while it is not zero.
  record.lines().set(game_call<GameFn::wrap_text_lines>(world_text_buffer().address(), font, width));
}

// Builds the text of an override text instead (its text proper).
void build_override(const WorldTextRecord& record, std::uint32_t override_text, std::uint32_t font,
                    std::uint32_t width) {
  // The copy replaces what the buffer held, and the selector character ('m' or a digit) is left
  // out of the shown text.
  world_text_buffer().copy(text_after_selector(override_text));
  finish_build(record, font, width);
}

// Appends the pieces for kinds 'A' to 'E'; another kind adds nothing. Only 'C' draws from the
// generator, so it is written out instead of being a row of the table.
void append_object_kind(const BoundedText& text, std::uint8_t kind) {
  static constexpr std::array<ObjectKindPieces, 4> kPlainKinds = {
      {{'A', {0x503188, 0x50318C, 0x503190}},
       {'B', {0x5031A8, 0x5031AC}},
       {'D', {0x503180, 0x503184}},
       {'E', {0x503194, 0x503198, 0x50319C}}}};
  if (kind == 'C') {
    text.append_slot(0x503168);
    // A draw of 0 to 14 takes the rare note, 15 or more the common one. Both are texts, not slots,
    // hence `append` between the slot calls.
    text.append(percent_draw() < kRareNoteChance ? kRareNote : kCommonNote);
    text.append_slot(0x50316C);
    text.append_slot(0x503170);
    return;
  }
  for (const ObjectKindPieces& pieces : kPlainKinds) {
    if (pieces.kind != static_cast<char>(kind)) continue;
    for (const std::uint32_t slot : pieces.slots) text.append_slot(slot);
  }
}

// Chooses the ending in three steps: a named place gives fixed endings to kinds 0x84 and 0x81 and
// none to the others; elsewhere kinds 0x80, 0x83 and 0x84 get one fixed text; what remains gets a
// lead and a drawn ending. Only the last case uses the generator.
void append_feature_ending(const BoundedText& text, const SystemFeature& feature) {
  const std::uint8_t kind = feature.type().get();
  if ((place_flags(feature.place().get()) & kPlaceNamed) != 0) {
    if (kind == kKind84)
      text.append_slot(feature.place().get() == kKind84Place ? kNamedEndingOfKind84AtPlace
                                                             : kNamedEndingOfKind84);
    else if (kind == kKind81)
      text.append_slot(kNamedEndingOfKind81);
    // Leaves even when nothing was appended, so that a feature at a named place never gets a drawn
    // ending.
    return;
  }
  if (kind == kKind80 || kind == kKind83 || kind == kKind84) {
    text.append_slot(kFeatureKnown);
    return;
  }
  text.append_slot(kFeatureUnknown);
  // The draw includes its upper bound, so there are five outcomes: 0 to 3 pick a slot of the row
  // (2 gives 0x503288), and 4 takes the two-piece ending.
  const std::uint32_t ending = scaled_draw(kFeatureEndingCount);
  if (ending < kFeatureEndingCount) {
    text.append_slot(kFeatureEndings + 4 * ending);
  } else {
    text.append_slot(kFeatureLastEnding);
    text.append_slot(kFeatureLastEndingTail);
  }
}

// Appends the two values rolled for the system. The roll writes nothing unless the system has
// `kSystemFewerPlanets`, so the caller must test that flag first, or the words read here would be
// unset. It also restarts the generator from the system's seed.
void append_rolled_values(const BoundedText& text, const SystemEntry& system) {
  // Four bytes of guest memory for two 16-bit results: the first value at +0 and the second at +2.
  const GuestFrame values(4);
  game_call<GameFn::roll_seeded_entry_values>(system.address(), values.address(),
                                              values.address() + 2);
  text.append_slot(kRolledLead);
  text.append(game_call<GameFn::format_class_code>(rds16(values.address())));
  text.append_slot(kRolledMiddle);
  text.append_slot(kRolledTenthsLead);
  text.append(game_call<GameFn::format_tenths>(rds16(values.address() + 2)));
  text.append(kRolledEnd);
}

// Needs the system's bodies in place, since it counts flags on the planets. A single planet gets
// one whole sentence; for more, a first piece says none, all or how many, and a shared ending
// follows. With 5 planets and 2 marked it appends "2", `kMarkedCountEnd` and `kSeveralMarkedEnd`.
void append_marked_planets(const BoundedText& text, const SystemEntry& system,
                           std::int32_t planets) {
  const std::uint32_t marked = game_call<GameFn::count_children_flag_bit4>(system.address());
  if (planets == 1) {
    text.append_slot(marked != 0 ? kOnlyPlanetMarked : kOnlyPlanetUnmarked);
    return;
  }
  if (marked == 0) {
    text.append_slot(planets == 2 ? kBothUnmarked : kNoneMarked);
  } else if (marked == static_cast<std::uint32_t>(planets)) {
    text.append_slot(planets == 2 ? kBothMarked : kAllMarked);
  } else {
    text.append(decimal_text(static_cast<std::int32_t>(marked)));
    text.append(kMarkedCountEnd);
  }
  // The ending follows the marked count, not the planet count: 0 and 1 share `kOneMarkedEnd`.
  text.append_slot(marked > 1 ? kSeveralMarkedEnd : kOneMarkedEnd);
}

// Appends the planet count, the marks, the feature's name and the picked planet's text. The bodies
// exist only between the generate and free calls, so both flag queries have to stay between them.
void append_planets(const BoundedText& text, const SystemEntry& system,
                    std::uint32_t list_argument) {
  game_call<GameFn::system_generate_bodies>(system.address(), list_argument);
  // Generating bodies uses the generator too; seeding again makes later draws independent of how
  // many it took.
  game_call<GameFn::srand>(system.seed().get());
  const std::int32_t planets = system.planet_count().get();
  if (planets == 0) {
    text.append_slot(kNoPlanets);
  } else if (planets == 1) {
    text.append_slot(kOnePlanet);
  } else {
    text.append_slot(kPlanetsLead);
    text.append(decimal_text(planets));
    text.append_slot(kPlanetsEnd);
  }
  if (planets != 0) append_marked_planets(text, system, planets);
  if ((system.flags().get() & kSystemHasFeature) != 0) {
    text.append(WorldTextRecord(system.feature().get()).name().get());
    text.append_slot(kFeatureNameEnd);
  }
  // The answer is a byte, so only the low eight bits of the result count.
  if (game_call<GameFn::test_children_flag_bit0>(system.address()) & 0xFF)
    text.append_slot(kPickedPlanetText);
  // From here on the planet records are gone; nothing later in the build may use them.
  game_call<GameFn::system_free_bodies>(system.address());
}

}  // namespace

BoundedText world_text_buffer() {
  return BoundedText(rd32(kWorldTextBufferPointer), kWorldTextBufferBytes);
}

void build_dialog_text_numbers(std::uint32_t object, std::uint32_t font, std::uint32_t width,
                               std::uint32_t tag) {
  const CellObject record(object);
  if (record.lines().get() != 0) return;
  start_build(record, tag);
  const BoundedText text = world_text_buffer();
  text.copy(record.name().get());
  append_object_kind(text, record.kind().get());
  text.append_slot(kQuantityLead);
  const std::int16_t quantity = record.quantity().get();
  text.append(decimal_text(quantity));
  // Only exactly 1 takes the singular text; 0 and negative quantities take the other.
  text.append_slot(quantity == 1 ? kQuantityOne : kQuantityOther);
  finish_build(record, font, width);
}

void build_dialog_text_checked(std::uint32_t, std::uint32_t parent, std::uint32_t planet,
                               std::uint32_t, std::uint32_t font, std::uint32_t width,
                               std::uint32_t tag) {
  const PlanetRecord record(planet);
  if (record.lines().get() != 0) return;
  const SystemEntry system(parent);
  const std::uint16_t place = place_flags(system.place().get());
  // Leaving without lines keeps the record unbuilt, so a later call can still build it once the
  // place is surveyed.
  if ((place & kPlaceSurveyed) == 0) return;
  const std::uint32_t override_text = system.override_text().get();
  if (override_text != 0 && rd8(override_text) != kOverrideForFeature &&
      (place & kPlaceNamed) != 0) {
    // The first character is the planet's index, counted from 0. In a system of 3 planets '0' to
    // '2' are valid; '3', or a character below '0' such as the end of an empty text, ends in the
    // fatal error.
    const std::int32_t digit = rds8(override_text) - '0';
    if (digit < 0 || digit >= system.planet_count().get())
      call_fatal_error(GameFn::build_dialog_text_checked, kBadOverrideExitCode,
                       kBadOverrideMessage);
    if (digit == record.index().get()) {
      // This path skips `start_build`: the tag word and the generator keep their values, as the
      // override text needs no draw.
      world_text_buffer().clear();
      build_override(record, override_text, font, width);
      return;
    }
  }
  start_build(record, tag);
  // The kind indexes a table of 4-byte slots: kind 3 reads the text address at 0x559E74.
  world_text_buffer().copy(
      rd32(kPlanetKindTexts + 4 * static_cast<std::uint32_t>(std::int32_t{record.kind().get()})));
  finish_build(record, font, width);
}

void build_dialog_text_pair(std::uint32_t moon, std::uint32_t font, std::uint32_t width,
                            std::uint32_t tag) {
  const MoonRecord record(moon);
  if (record.lines().get() != 0) return;
  start_build(record, tag);
  const BoundedText text = world_text_buffer();
  // The lead is copied, not appended, so it starts the text; `copy` wants the text's address,
  // hence the `rd32` of the slot.
  text.copy(rd32(kMoonLead));
  text.append(game_call<GameFn::get_index_label>(std::int32_t{record.kind().get()}));
  text.append_slot(kMoonEnd);
  finish_build(record, font, width);
}

void build_dialog_text_table(std::uint32_t feature, std::uint32_t font, std::uint32_t width,
                             std::uint32_t tag, std::uint32_t parent) {
  const SystemFeature record(feature);
  if (record.lines().get() != 0) return;
  start_build(record, tag);
  // The parent may be zero; then there is no override to look for and the text comes from the kind
  // alone.
  if (parent != 0) {
    const SystemEntry system(parent);
    const std::uint32_t override_text = system.override_text().get();
    // The null test must come first, because the selector is read through the same pointer.
    if (override_text != 0 && rd8(override_text) == kOverrideForFeature &&
        (place_flags(system.place().get()) & kPlaceNamed) != 0) {
      build_override(record, override_text, font, width);
      return;
    }
  }
  const BoundedText text = world_text_buffer();
  text.copy(rd32(kFeatureLead));
  text.append(game_call<GameFn::get_kind_name>(std::uint32_t{record.type().get()}));
  text.append(kFeatureKindEnd);
  append_feature_ending(text, record);
  finish_build(record, font, width);
}

void build_dialog_text_listed(std::uint32_t system, std::uint32_t list_argument, std::uint32_t font,
                              std::uint32_t width, std::uint32_t tag) {
  const SystemEntry record(system);
  if (record.lines().get() != 0) return;
  start_build(record, tag);
  const BoundedText text = world_text_buffer();
  const std::uint8_t flags = record.flags().get();
  text.copy(rd32(kSystemLead));
  text.append(game_call<GameFn::format_class_code>(std::int32_t{record.class_code().get()}));
  text.append_slot((flags & kSystemFewBodies) != 0 ? kSystemFewBodiesText : kSystemManyBodiesText);
  text.append_slot(kSystemTenthsLead);
  text.append(game_call<GameFn::format_tenths>(std::int32_t{record.tenths().get()}));
  text.append(kSystemTenthsEnd);
  // This flag test is what `append_rolled_values` relies on for its two values to be written.
  if ((flags & kSystemFewerPlanets) != 0) append_rolled_values(text, record);
  const std::uint16_t place = place_flags(record.place().get());
  // Three outcomes: neither flag gives the not-scanned text, surveyed gives the planets, and
  // scanned without surveyed adds nothing.
  if ((place & (kPlaceScanned | kPlaceSurveyed)) == 0)
    text.append_slot(kNotScanned);
  else if ((place & kPlaceSurveyed) != 0)
    append_planets(text, record, list_argument);
  finish_build(record, font, width);
}
