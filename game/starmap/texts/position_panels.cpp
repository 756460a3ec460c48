/*
 * Draws two groups of three numbers into fixed boxes on the screen and copies the name of a place
 * into a guest buffer. Both drawing functions clear their box, select the font between a save and
 * a restore of the text state, pick three values by map kind and pass them to draw_numbers, which
 * reads the map kind again to choose matching formats. world_place_name writes the default name
 * first and replaces it as it follows the reference from top entry to system to body. Names of
 * bodies are looked up and copied between system_generate_bodies and system_free_bodies.
 */
#include "game/starmap/texts/position_panels.h"

#include <array>
#include <optional>

#include "game/binding/game_function.h"
#include "game/shell/guest_format.h"
#include "game/starmap/database/place_entries.h"
#include "game/starmap/database/world_database.h"

namespace {

constexpr std::int32_t kPanelColour = 128;
constexpr std::uint32_t kPanelFont = 2;
constexpr std::int32_t kPanelTextY = 417;
// A number of at most three characters and its terminator.
constexpr std::uint32_t kPanelNumberBytes = 4;
constexpr std::uint32_t kPanelAxes = 3;
constexpr std::int32_t kPanelCellUnits = 20;
constexpr std::uint8_t kGridMap = 0;

// A group of three numbers: its cleared box, where each number goes and the
// formats of the grid map and of the other map kinds.
struct NumberGroup {
  // Box edges in screen coordinates. Each x below has to fall inside them, or clearing the box
  // would leave old digits standing: the cursor group's 197, 229 and 261 lie within 193 to 281.
  std::int32_t left, top, right, bottom;
  std::array<std::int32_t, kPanelAxes> x;
  // Both format arrays hold guest addresses of format texts, one per axis, so they are passed on
  // as numbers and not read here.
  std::array<std::uint32_t, kPanelAxes> grid_formats;
  std::array<std::uint32_t, kPanelAxes> cell_formats;
};

constexpr NumberGroup kCursorGroup{193,
                                   413,
                                   281,
                                   434,
                                   {197, 229, 261},
                                   {0x4F50ED, 0x4F50F2, 0x4F50F7},
                                   {0x4F50FC, 0x4F5101, 0x4F5106}};
constexpr NumberGroup kPositionGroup{315,
                                     413,
                                     403,
                                     434,
                                     {318, 350, 382},
                                     {0x4F510B, 0x4F5110, 0x4F5115},
                                     {0x4F511A, 0x4F511F, 0x4F5124}};

// Expects start_text to have run, since it neither selects a font nor saves the text state. The
// values must already suit the current map kind, because only the format is chosen here.
void draw_numbers(const NumberGroup& group, const std::array<std::int32_t, kPanelAxes>& values) {
  const bool grid_map = kWorldSettings.map_kind().get() == kGridMap;
  // One small guest buffer serves all three axes, which works because each number is drawn before
  // the next one overwrites it.
  GuestFrame number(kPanelNumberBytes);
  for (std::uint32_t axis = 0; axis < kPanelAxes; ++axis) {
    format_guest_words_into(number.address(), kPanelNumberBytes,
                            grid_map ? group.grid_formats[axis] : group.cell_formats[axis],
                            values[axis]);
    game_call<GameFn::draw_text>(group.x[axis], kPanelTextY, number.address());
  }
}

void clear_group(const NumberGroup& group) {
  game_call<GameFn::fill_screen_rect>(group.left, group.top, group.right, group.bottom,
                                      kPanelColour);
}

// The caller must end its drawing with restore_text_state, which takes back the state saved here
// before the font changes.
void start_text() {
  game_call<GameFn::save_text_state>();
  game_call<GameFn::select_font>(kPanelFont);
}

constexpr std::uint32_t kDefaultPlaceName = 0x4F5129;
constexpr std::uint32_t kStripName = 0x4F512B;

void copy_name(std::uint32_t text, std::uint32_t name) { game_call<GameFn::strcpy>(text, name); }

// The name of a planet of `system` that the reference names, while the
// system's bodies are generated; none when an index lies outside its table.
std::optional<std::uint32_t> body_name(const PlaceRef& place, const SystemEntry& system) {
  // The planet index needs no test for the unset word, because world_place_name returns before
  // this call when it is unset.
  const std::optional<PlanetRecord> planet =
      generated_planet(system, place.sub_index(kPlanetIndex).get());
  if (!planet) return std::nullopt;
  // The order of the tests decides when several indexes are set: moon comes before feature,
  // feature before object, and the planet's own name is used when all three are unset.
  if (place.sub_index(kMoonIndex).get() != kUnsetPlaceWord) {
    const std::optional<MoonRecord> moon =
        generated_moon(*planet, place.sub_index(kMoonIndex).get());
    if (!moon) return std::nullopt;
    return game_call<GameFn::get_field36_or_default>(moon->address());
  }
  if (place.sub_index(kFeatureIndex).get() != kUnsetPlaceWord) {
    // The feature index only says that a feature is meant. The record itself comes from the
    // system's single feature pointer, with 0 meaning there is none.
    const std::uint32_t feature = system.feature().get();
    if (feature == 0) return std::nullopt;
    return WorldTextRecord(feature).name().get();
  }
  if (place.sub_index(kObjectIndex).get() != kUnsetPlaceWord) return kStripName;
  return game_call<GameFn::get_field44_or_default>(planet->address());
}

}  // namespace

void world_draw_cursor_panel() {
  clear_group(kCursorGroup);
  game_call<GameFn::mark_rect_dirty>(kCursorGroup.left, kCursorGroup.top, kCursorGroup.right,
                                     kCursorGroup.bottom);
  start_text();
  const bool grid_map = kWorldSettings.map_kind().get() == kGridMap;
  std::array<std::int32_t, kPanelAxes> values{};
  // The cursor is stored in both forms, so the map kind only selects which one to read, whereas
  // the position panel derives its values from one number.
  for (std::uint32_t axis = 0; axis < kPanelAxes; ++axis)
    values[axis] = grid_map ? kWorldSettings.cursor_cell(axis).get()
                            : kWorldSettings.cursor_position(axis).get();
  draw_numbers(kCursorGroup, values);
  game_call<GameFn::restore_text_state>();
}

void world_draw_position_panel() {
  clear_group(kPositionGroup);
  start_text();
  const bool grid_map = kWorldSettings.map_kind().get() == kGridMap;
  const WorldDatabase database = world_database();
  std::array<std::int32_t, kPanelAxes> values{};
  for (std::uint32_t axis = 0; axis < kPanelAxes; ++axis) {
    const std::int32_t position = database.position(axis).get();
    // Position 47 gives cell 2 on the grid map and 7 inside the cell otherwise. Both operators
    // truncate toward zero, so -5 gives cell 0 and remainder -5.
    values[axis] = grid_map ? position / kPanelCellUnits : position % kPanelCellUnits;
  }
  draw_numbers(kPositionGroup, values);
  game_call<GameFn::restore_text_state>();
  game_call<GameFn::mark_rect_dirty>(kPositionGroup.left, kPositionGroup.top,
                                     kPositionGroup.right + 1, kPositionGroup.bottom + 1);
}

void world_place_name(std::uint32_t reference, std::uint32_t text) {
  // Written first so that each early return below leaves a complete text in the buffer.
  copy_name(text, kDefaultPlaceName);
  const PlaceRef place(reference);
  const std::optional<WorldEntry> top = top_entry(place.top_index().get());
  if (!top) return;
  // Without a system the reference can still name a feature listed directly under the top entry.
  // An index that finds no record keeps the default name.
  if (place.sub_index(kSystemIndex).get() == kUnsetPlaceWord) {
    const std::int16_t feature = place.sub_index(kFeatureIndex).get();
    if (feature == kUnsetPlaceWord) return;
    if (const auto record = sub_entry(*top, EntryTable::features, feature))
      copy_name(text, WorldTextRecord(record->address()).name().get());
    return;
  }
  const std::optional<SystemEntry> system = named_system(place);
  if (!system) return;
  // A system without a planet index is named from its own record, so its bodies need not be
  // generated.
  if (place.sub_index(kPlanetIndex).get() == kUnsetPlaceWord) {
    copy_name(text, game_call<GameFn::get_field48_or_default>(system->address()));
    return;
  }
  // From here on the function must reach system_free_bodies. That is why body_name reports a
  // failed lookup through an empty optional and no return stands between the two calls.
  game_call<GameFn::system_generate_bodies>(system->address(),
                                            std::int32_t{place.top_index().get()});
  // body_name answers a guest pointer, not a copy, and it may point into a generated record. The
  // text therefore has to be copied before the bodies are freed.
  if (const std::optional<std::uint32_t> name = body_name(place, *system)) copy_name(text, *name);
  game_call<GameFn::system_free_bodies>(system->address());
}
