/*
 * Shows the feature named by the current place as a panel: its picture, if its kind has one,
 * standing on a fixed base row, and its name below. The feature is found through the place's top
 * entry, and text state is saved and restored around the drawing.
 */
#include "game/starmap/views/place_picture.h"

#include <cstdint>
#include <optional>

#include "game/binding/game_function.h"
#include "game/starmap/database/place_entries.h"
#include "game/starmap/database/world_database.h"
#include "game/starmap/views/view_basics.h"
#include "runtime/machine/guest_memory.h"

namespace {

constexpr std::uint32_t kPicturePanelFont = 2;
constexpr std::int32_t kPanelMiddle = 195;
// The picture's bottom row is the row above this one.
constexpr std::int32_t kBaseRow = 296;
constexpr std::int32_t kNameRow = 310;

// The picture of each kind of feature that has one.
std::optional<std::int32_t> feature_picture(std::uint8_t kind) {
  switch (kind) {
    case 128:
      return 80;
    case 129:
      return 82;
    case 130:
      return 79;
    default:
      return std::nullopt;
  }
}

void draw_feature(const PlaceEntry& feature) {
  const std::optional<std::int32_t> index = feature_picture(feature.kind().get());
  const std::optional<std::uint32_t> picture = index ? world_view_picture(*index) : std::nullopt;
  if (picture) {
    // The picture's first two 16-bit values are its width and height. A picture of 60 by 40 is
    // drawn at x 195 - 30 = 165 and y 296 - 40 = 256, so it fills rows 256 to 295.
    const std::int16_t width = rds16(*picture), height = rds16(*picture + 2);
    game_call<GameFn::draw_picture>(kPanelMiddle - width / 2, kBaseRow - height, *picture);
  }
  // Drawn even when the kind has no picture, so such a feature still shows its name.
  game_call<GameFn::draw_text_centred>(kPanelMiddle, kNameRow,
                                       WorldTextRecord(feature.address()).name().get());
}

}  // namespace

void world_draw_place_picture() {
  game_call<GameFn::save_text_state>();
  game_call<GameFn::select_font>(kPicturePanelFont);
  clear_map_rect(10, 344, 387, 364);
  // Both lookups can come back empty; then the panel shows nothing new and the text state is still
  // restored.
  if (const std::optional<WorldEntry> top = top_entry(kCurrentPlace.top_index().get()))
    if (const std::optional<PlaceEntry> feature =
            sub_entry(*top, EntryTable::features, kCurrentPlace.sub_index(kFeatureIndex).get()))
      draw_feature(*feature);
  game_call<GameFn::restore_text_state>();
}
