/*
 * Draws the panel that describes the current place: a title, sometimes a subtitle, and wrapped
 * text lines. `place_text` sorts the place by its kind and has the matching builder make the text,
 * which comes back as a `PanelText` to be drawn and given back. Planets and moons need the
 * system's bodies, which are generated for the time of the drawing and freed after the text that
 * hangs on them. `object_travel_text` makes the lines for a moving object from its position and
 * the end of its move, using the shared text buffer.
 */
#include "game/starmap/texts/place_panel.h"

#include <optional>
#include <string>

#include "game/binding/game_function.h"
#include "game/crt/bounded_text.h"
#include "game/crt/guest_text.h"
#include "game/shell/fatal_end.h"
#include "game/shell/guest_format.h"
#include "game/shell/node_pool.h"
#include "game/shell/out_of_memory.h"
#include "game/location_objects/object_moves.h"
#include "game/records/object_records.h"
#include "game/starmap/database/place_entries.h"
#include "game/starmap/database/world_database.h"
#include "game/records/world_records.h"
#include "game/starmap/texts/dialog_texts.h"
#include "game/starmap/texts/world_text_lines.h"

namespace {

// The title is drawn at the left top corner of this rectangle, and the lines share its left edge.
constexpr std::int32_t kPanelLeft = 399;
constexpr std::int32_t kPanelTop = 98;
constexpr std::int32_t kPanelRight = 629;
constexpr std::int32_t kPanelBottom = 353;
constexpr std::int32_t kPlacePanelColour = 128;
constexpr std::uint32_t kPlacePanelFont = 2;
// Row i of the text stands at 134 + 18 * i, so row 2 is at y 170.
constexpr std::int32_t kFirstLineY = 134;
constexpr std::int32_t kLineStep = 18;
constexpr std::uint32_t kPanelLines = 20;
// What the builders and the word wrap are given: the font value, the width
// of the record texts and of a cell's description, and the line limit.
constexpr std::uint32_t kWrapFont = 13;
constexpr std::uint32_t kRecordTextWidth = 223;
constexpr std::uint32_t kCellTextWidth = 231;
constexpr std::uint32_t kLineLimit = 20;
constexpr std::uint32_t kTitleBytes = 3560;

// Texts of the game's data.
constexpr std::uint32_t kRegionDescriptions = 0x559DC0;
constexpr std::int32_t kRegionCount = 5;
constexpr std::uint32_t kCellTitleLead = 0x4F4FEA;
constexpr std::uint32_t kNoteLead = 0x4F4FF2;
constexpr std::uint32_t kSubtitleLead = 0x4F5008;
constexpr std::uint32_t kSubtitleEnd = 0x4F500C;
constexpr std::uint32_t kLinesEndMarker = 0x4F500F;
constexpr std::uint32_t kLostPlaceObjectMessage = 0x4F4FDA;
constexpr std::uint32_t kNoMoveMessage = 0x4F5182;
constexpr std::uint32_t kTravelLead = 0x4F5192;
constexpr std::uint32_t kTravelNameEnd = 0x4F51A4;
constexpr std::uint32_t kTravelFromFormat = 0x4F51A8;
constexpr std::uint32_t kTravelToSystemFormat = 0x4F51D9;
constexpr std::uint32_t kTravelToObjectFormat = 0x4F5208;
constexpr std::uint32_t kTravelToFeatureFormat = 0x4F5227;
constexpr std::uint32_t kTravelToCellFormat = 0x4F5246;
constexpr std::uint32_t kPanelFatalExitCode = 1;

// Kinds of places as `place_ref_kind` and `place_ref_class` give them.
constexpr std::int32_t kCellPlace = -1;
// An object of this kind gets no text, so its panel stays blank.
constexpr std::int32_t kUnlistedObjectKind = 73;
constexpr std::int16_t kNoClass = -1;
constexpr std::int16_t kPanelPlanetClass = 33;
constexpr std::int16_t kPanelMoonClass = 34;
constexpr std::uint8_t kPanelGridMap = 0;
constexpr std::uint8_t kSystemView = 2;

// Side of a cell in coordinate units; the remainder by it is the position inside the cell.
constexpr std::int32_t kTravelCellUnits = 20;

// What the panel shows: its title, an optional subtitle, the wrapped lines
// and how they are given back.
struct PanelText {
  std::uint32_t title = 0;
  std::uint32_t subtitle = 0;
  std::uint32_t lines = 0;
  // The record whose lines these are; 0: lines of their own.
  std::uint32_t record = 0;
  // Whose composed title leads with the cell title and a line number.
  std::optional<std::int32_t> cell_line;
};

// Copies the addresses that the record holds at this moment, so the builder that fills its lines
// must have run before.
PanelText record_text(const WorldTextRecord& record, std::uint32_t subtitle) {
  return {record.name().get(), subtitle, record.lines().get(), record.address(), std::nullopt};
}

std::optional<PanelText> cell_text(const WorldEntry& cell, std::int32_t top) {
  const BoundedText text = world_text_buffer();
  text.clear();
  const std::int32_t region = cell.region().get();
  // Region 3 takes the slot at 0x559DC0 + 12 = 0x559DCC. A region outside 0 to 4 has no slot and
  // adds no description.
  if (region >= 0 && region < kRegionCount)
    text.append_slot(kRegionDescriptions + 4 * static_cast<std::uint32_t>(region));
  if (const std::uint32_t note = cell.name().get(); note != 0) {
    text.append(kNoteLead);
    text.append(note);
  }
  // Title and record stay 0: `cell_line` makes `draw_panel_title` compose the title, and the
  // wrapped lines are freed on their own.
  PanelText panel;
  panel.lines = game_call<GameFn::wrap_text_lines>(text.address(), kWrapFont, kCellTextWidth);
  panel.cell_line = top;
  return panel;
}

// A planet, moon or base of the current system in the system view; the
// system's bodies are generated for planets and moons.
std::optional<PanelText> system_part_text(const SystemEntry& system, std::int32_t top,
                                          bool& bodies) {
  const std::int16_t place_class =
      static_cast<std::int16_t>(game_call<GameFn::place_ref_class>(kCurrentPlace.address()));
  if (place_class == kPanelPlanetClass || place_class == kPanelMoonClass) {
    game_call<GameFn::system_generate_bodies>(system.address(), top);
    // Set before the first return below, so that the caller frees the bodies even when the planet
    // or moon is not found.
    bodies = true;
    // A moon is reached through its planet, so both classes need the planet first.
    const auto planet = generated_planet(system, kCurrentPlace.sub_index(kPlanetIndex).get());
    if (!planet) return std::nullopt;
    if (place_class == kPanelPlanetClass) {
      game_call<GameFn::build_dialog_text_checked>(top, system.address(), planet->address(), 0u,
                                                   kWrapFont, kRecordTextWidth, kLineLimit);
      return record_text(*planet, planet->second_name().get());
    }
    const auto moon = generated_moon(*planet, kCurrentPlace.sub_index(kMoonIndex).get());
    if (!moon) return std::nullopt;
    game_call<GameFn::build_dialog_text_pair>(moon->address(), kWrapFont, kRecordTextWidth,
                                              kLineLimit);
    return record_text(*moon, moon->second_name().get());
  }
  if (place_class == kNoClass || (place_class & kFeatureKindMask) != kFeatureKind)
    return std::nullopt;
  // The base's text is built with its system's address, while a feature that stands in a cell by
  // itself passes 0 there.
  const std::uint32_t base = system.feature().get();
  if (base == 0) return std::nullopt;
  game_call<GameFn::build_dialog_text_table>(base, kWrapFont, kRecordTextWidth, kLineLimit,
                                             system.address());
  return record_text(WorldTextRecord(base), 0);
}

std::optional<PanelText> sub_entry_text(std::int32_t kind, std::int32_t top, bool& bodies) {
  const std::optional<WorldEntry> cell = top_entry(top);
  if (!cell) return std::nullopt;
  // Has to come before the bit tests: -1 has all bits set and would pass for a system. A bare cell
  // has text on the grid map only.
  if (kind == kCellPlace)
    return kWorldSettings.map_kind().get() == kPanelGridMap ? cell_text(*cell, top) : std::nullopt;
  if ((kind & kSystemKindBit) != 0) {
    const std::optional<SystemEntry> system = named_system(kCurrentPlace);
    if (!system) return std::nullopt;
    // In the system view the place may name a planet, moon or base, so its class decides the text;
    // in the other views the system itself is described.
    if (kWorldSettings.map_kind().get() == kSystemView)
      return system_part_text(*system, top, bodies);
    game_call<GameFn::build_dialog_text_listed>(system->address(), top, kWrapFont, kRecordTextWidth,
                                                kLineLimit);
    return record_text(*system, system->display_name().get());
  }
  if ((kind & kFeatureKindMask) == kFeatureKind) {
    const auto feature =
        sub_entry(*cell, EntryTable::features, kCurrentPlace.sub_index(kFeatureIndex).get());
    if (!feature) return std::nullopt;
    game_call<GameFn::build_dialog_text_table>(feature->address(), kWrapFont, kRecordTextWidth,
                                               kLineLimit, 0u);
    return record_text(WorldTextRecord(feature->address()), 0);
  }
  if ((kind & kObjectKindBit) != 0) {
    const auto object =
        sub_entry(*cell, EntryTable::objects, kCurrentPlace.sub_index(kObjectIndex).get());
    // Besides the unlisted kind, an object whose place is not known yet gives no text, which keeps
    // its details off the panel.
    if (!object || kind == kUnlistedObjectKind || !is_known_place(object->place().get()))
      return std::nullopt;
    game_call<GameFn::build_dialog_text_numbers>(object->address(), kWrapFont, kRecordTextWidth,
                                                 kLineLimit);
    return record_text(WorldTextRecord(object->address()), 0);
  }
  return std::nullopt;
}

std::optional<PanelText> place_text(bool& bodies) {
  const std::int32_t kind = game_call<GameFn::place_ref_kind>(kCurrentPlace.address());
  // Neither the system nor the object bit is set, yet all bits of the feature mask are: such a
  // place is named by an object id and has no entry in a cell. It is handled here because
  // `sub_entry_text` works from the cell number.
  if (kind != kCellPlace && (kind & (kSystemKindBit | kObjectKindBit)) == 0 &&
      (kind & kFeatureKindMask) == kFeatureKindMask) {
    const std::uint32_t object = game_call<GameFn::object_resolve>(kCurrentPlace.object_id().get());
    // The name and the position are read from the object's record, so an id that leads to no
    // object is a fatal error.
    if (object == 0)
      call_fatal_error(GameFn::world_draw_place_panel, kPanelFatalExitCode,
                       kLostPlaceObjectMessage);
    PanelText panel;
    // The title is the name field inside the object's record, while the lines are freshly made and
    // belong to the panel.
    panel.title = object + kObjectName;
    panel.lines = game_call<GameFn::object_travel_text>(object, kWrapFont, kRecordTextWidth);
    return panel;
  }
  return sub_entry_text(kind, kCurrentPlace.top_index().get(), bodies);
}

void draw_panel_title(const PanelText& panel) {
  // The title is put together in a block of its own, which is released again once it is drawn.
  const std::uint32_t block = game_call<GameFn::mem_alloc_3>(kTitleBytes);
  if (block == 0) fail_out_of_memory(GameFn::world_draw_place_panel, kTitleBytes);
  const BoundedText title(block, kTitleBytes);
  title.clear();
  // Cell number 0 is a valid line, which is why an optional and not a zero marks the composed
  // title.
  if (panel.cell_line) {
    title.copy(kCellTitleLead);
    title.append(game_call<GameFn::world_text_line>(*panel.cell_line));
  } else {
    title.copy(panel.title);
  }
  if (panel.subtitle != 0) {
    title.append(kSubtitleLead);
    title.append(panel.subtitle);
    title.append(kSubtitleEnd);
  }
  game_call<GameFn::draw_text>(kPanelLeft, kPanelTop, block);
  game_call<GameFn::mem_release>(block);
}

// Draws the lines up to the end marker, the array's end or the panel's last
// row.
void draw_lines(std::uint32_t lines) {
  for (std::uint32_t i = 0; i < kPanelLines; ++i) {
    const std::uint32_t line = rd32(lines + 4 * i);
    // The end of the array is tested first, as there is no text at address 0 to compare with the
    // marker. The marker line itself is not drawn.
    if (line == 0) return;
    if (game_call<GameFn::strcmp>(line, kLinesEndMarker) == 0) return;
    game_call<GameFn::draw_text>(kPanelLeft, kFirstLineY + kLineStep * static_cast<std::int32_t>(i),
                                 line);
  }
}

void give_back(const PanelText& panel) {
  // Lines that hang on a record are freed through the record; lines made by the word wrap are
  // freed by their own address. `panel.record` must therefore name the owner correctly.
  if (panel.record != 0)
    game_call<GameFn::free_dialog_text>(panel.record);
  else
    game_call<GameFn::free_text_lines>(panel.lines);
}

// The first of the `count` sub-entries of one table of `cell` at `target`.
std::optional<WorldTextRecord> entry_at(const WorldEntry& cell, EntryTable table,
                                        std::int32_t count, const std::int32_t (&target)[3]) {
  for (std::int32_t i = 0; i < count; ++i) {
    const std::optional<PlaceEntry> entry = sub_entry(cell, table, i);
    // The search ends at the first entry that cannot be had, even if later ones might match.
    if (!entry) return std::nullopt;
    // All three coordinates must be equal; a target merely in the same cell does not count.
    if (entry->coordinate(0).get() == target[0] && entry->coordinate(1).get() == target[1] &&
        entry->coordinate(2).get() == target[2])
      return WorldTextRecord(entry->address());
  }
  return std::nullopt;
}

// Resolves the object id of each move and compares the address with the one wanted. The caller
// needs the move's end point, so an object without a move is a fatal error.
ObjectMove move_of(std::uint32_t object) {
  for (std::int32_t n = 0;; ++n) {
    const std::uint32_t node = game_call<GameFn::list_nth>(rd32(kObjectMoves), n);
    if (node == 0)
      call_fatal_error(GameFn::object_travel_text, kPanelFatalExitCode, kNoMoveMessage);
    const ObjectMove move(rd32(node + kListNodeData));
    if (game_call<GameFn::object_resolve>(move.object().get()) == object) return move;
  }
}

std::string travel_destination(const ObjectMove& move) {
  const std::int32_t target[3] = {move.end(0).get(), move.end(1).get(), move.end(2).get()};
  const auto cell_number = static_cast<std::int32_t>(
      game_call<GameFn::grid_cell_at_position>(target[0], target[1], target[2]));
  // Tries systems, then objects, then features, so a system is named first when several entries
  // share the target point. Without a match, or without such a cell, the text falls back to
  // coordinates and the cell's line.
  if (const std::optional<WorldEntry> cell = top_entry(cell_number)) {
    if (const auto system =
            entry_at(*cell, EntryTable::systems, cell->system_count().get(), target))
      return format_guest_words(kTravelToSystemFormat, system->name().get());
    if (const auto object =
            entry_at(*cell, EntryTable::objects, cell->object_count().get(), target))
      return format_guest_words(kTravelToObjectFormat, object->name().get());
    if (const auto feature =
            entry_at(*cell, EntryTable::features, cell->has_feature().get(), target))
      return format_guest_words(kTravelToFeatureFormat, feature->name().get());
  }
  return format_guest_words(kTravelToCellFormat, target[0] % kTravelCellUnits,
                            target[1] % kTravelCellUnits, target[2] % kTravelCellUnits,
                            game_call<GameFn::world_text_line>(cell_number));
}

}  // namespace

void world_draw_place_panel() {
  // While another panel is open nothing is touched, not even the background.
  if (kWorldSettings.open_panel().get() != 0) return;
  game_call<GameFn::fill_screen_rect>(kPanelLeft, kPanelTop, kPanelRight, kPanelBottom,
                                      kPlacePanelColour);
  game_call<GameFn::mark_rect_dirty>(kPanelLeft, kPanelTop, kPanelRight, kPanelBottom);
  // Saved before the font is changed, so that the restore at the end brings back the font that was
  // in use.
  game_call<GameFn::save_text_state>();
  game_call<GameFn::select_font>(kPlacePanelFont);
  bool bodies = false;
  // A place without text, or with no lines built, leaves just the cleared rectangle.
  if (const std::optional<PanelText> panel = place_text(bodies); panel && panel->lines != 0) {
    draw_panel_title(*panel);
    draw_lines(panel->lines);
    // Must precede the freeing of the bodies, because the lines may hang on a generated planet or
    // moon record.
    give_back(*panel);
  }
  if (bodies) {
    if (const auto system = named_system(kCurrentPlace))
      game_call<GameFn::system_free_bodies>(system->address());
  }
  game_call<GameFn::restore_text_state>();
}

// Joins the object's name, its present position and its destination into one text. The lines that
// it returns are the caller's to free; `give_back` does so for the panel.
std::uint32_t object_travel_text(std::uint32_t object, std::uint32_t font, std::uint32_t width) {
  const std::int32_t position[3] = {rds32(object + kObjectPlaceX), rds32(object + kObjectPlaceY),
                                    rds32(object + kObjectPlace36)};
  const auto cell = static_cast<std::int32_t>(
      game_call<GameFn::grid_cell_at_position>(position[0], position[1], position[2]));
  const ObjectMove move = move_of(object);
  const BoundedText text = world_text_buffer();
  text.clear();
  text.copy(kTravelLead);
  text.append(read_guest_text(object + kObjectName, kObjectNameBytes));
  text.append(kTravelNameEnd);
  // The position is told as the place inside the cell followed by the cell's own line: a
  // coordinate of 45 is shown as 5.
  text.append(format_guest_words(kTravelFromFormat, position[0] % kTravelCellUnits,
                                 position[1] % kTravelCellUnits, position[2] % kTravelCellUnits,
                                 game_call<GameFn::world_text_line>(cell)));
  text.append(travel_destination(move));
  return game_call<GameFn::wrap_text_lines>(text.address(), font, width);
}
