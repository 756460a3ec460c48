/*
 * Looks up a view of the current location by id and reads spot coordinates from it into guest
 * memory. location_find_spot relies on find_location_view for the view, then checks set and spot
 * before any field is read.
 */
#include "game/locations/location_views.h"

#include "game/binding/game_function.h"
#include "runtime/machine/guest_memory.h"

namespace {

// Debug lines of the game's data.
constexpr std::uint32_t kNoSpotViewMessage = 0x4F4782;
constexpr std::uint32_t kNoSuchSpotMessage = 0x4F4761;

}  // namespace

std::optional<LocationView> find_location_view(std::int32_t view_id) {
  const ViewTable table = current_view_table();
  const std::int32_t count = table.count().get();
  // With duplicate ids the lowest index wins; a count of zero or less skips the loop and yields no
  // view.
  for (std::int32_t k = 0; k < count; ++k)
    if (table.view_id(k).get() == view_id) return LocationView(table.view(k).get());
  return std::nullopt;
}

void location_find_spot(std::int32_t view_id, std::int32_t set, std::int32_t spot,
                        std::uint32_t x_address, std::uint32_t y_address) {
  const std::optional<LocationView> view = find_location_view(view_id);
  if (!view) {
    game_call<GameFn::debug_printf>(kNoSpotViewMessage);
    return;
  }
  // The number of sets varies by view, while the spots per set are fixed. Both output words stay
  // unwritten on this path, so callers keep their old values.
  if (set < 0 || set >= view->spot_set_count().get() || spot < 0 ||
      spot >= LocationView::kSpotsPerSet) {
    game_call<GameFn::debug_printf>(kNoSuchSpotMessage);
    return;
  }
  // Widening to signed 32 bits first keeps negative coordinates: -5 is stored as 0xFFFFFFFB.
  wr32(x_address, static_cast<std::uint32_t>(std::int32_t{view->spot_x(set, spot).get()}));
  wr32(y_address, static_cast<std::uint32_t>(std::int32_t{view->spot_y(set, spot).get()}));
}
