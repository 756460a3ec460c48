// The walk areas of a view: an area resource loaded by `load_location_areas`,
// then asked which area holds a point in every mode, a point moved onto the
// nearest area, and a route searched between two points. The game may end
// itself with its fatal error for a malformed resource, but nothing may be
// read behind the resource, and no route has more than 63 points.
// The search tries every route that visits no area twice, so its time grows
// with the factorial of the linked areas: routes are searched in tables of
// at most kSearchedAreas areas.
// Input: four u16, the route's start x and y and its target x and y (also
// the points asked about), then the area resource.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "fuzz/fuzz_input.h"
#include "fuzz/fuzz_target.h"
#include "fuzz/game_machine.h"
#include "fuzz/world_resources.h"
#include "game/binding/game_function.h"
#include "game/locations/route_records.h"
#include "game/records/walk_area_records.h"
#include "game/records/location_record.h"
#include "game/records/object_records.h"
#include "runtime/machine/cpu_state.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/program.h"

namespace {

// Guest memory of the harness: the location record, its view table and
// view, the walking object, a route buffer and words for answers.
constexpr std::uint32_t kLocation = 0x00900000;
constexpr std::uint32_t kViewTable = kLocation + 0x1000;
constexpr std::uint32_t kView = kLocation + 0x1100;
constexpr std::uint32_t kWalker = kLocation + 0x1200;
constexpr std::uint32_t kRoute = kLocation + 0x2000;
constexpr std::uint32_t kWords = kLocation + 0x3000;
constexpr std::int32_t kViewLocation = 7;
constexpr std::int32_t kViewId = 2;
constexpr std::int16_t kSearchedAreas = 8;

void quiet_palette(std::uint32_t, std::uint8_t) {}

void set_up_location() {
  static const auto palette = std::make_unique<ScopedGameFunction>(
      GameFn::apply_palette_resource, &game_function<&quiet_palette>);
  guest_zero_range(kLocation, 0x4000);
  wr32(kCurrentLocation, kLocation);
  wr32(kLocation + kLocationNumber, kViewLocation);
  wr32(kLocation + kLocationScene, kViewId);
  wr32(kLocation + kLocationSpots, kViewTable);
  const ViewTable table(kViewTable);
  table.count().set(1);
  table.view_id(0).set(kViewId);
  table.view(0).set(kView);
  const LocationView view(kView);
  poke_text(view.palette_name(), "VIEW.PAL");
  poke_text(view.area_name(), "VIEW.WLK");
  wr32(kWalker + kObjectId, 3);
  wr32(kWalker + kObjectWalkArea, 0xFFFFFFFF);
}

// Runs `step`; the game may end itself.
template <typename Step>
bool survives(Step step) {
  const std::uint32_t esp = g_cpu.esp;
  try {
    step();
    return true;
  } catch (const GuestProgramExit&) {
    g_cpu.esp = esp;
    return false;
  }
}

}  // namespace

FUZZ_TARGET(walk_area_fuzz)(const std::uint8_t* data, std::size_t size) {
  FuzzInput input(data, size);
  const auto x1 = static_cast<std::int16_t>(input.take_u16());
  const auto y1 = static_cast<std::int16_t>(input.take_u16());
  const auto x2 = static_cast<std::int16_t>(input.take_u16());
  const auto y2 = static_cast<std::int16_t>(input.take_u16());

  reset_game_machine();
  reset_world_resources();
  set_up_location();
  serve_resource("VIEW.WLK", input.rest());
  const bool loaded = survives([] {
    game_call<GameFn::load_location_areas>(kViewLocation, kViewId);
  });
  if (loaded) {
    survives([&] {
      for (const std::int32_t mode : {0, 1, 2})
        game_call<GameFn::locate_walk_area>(mode, std::int32_t{x1}, std::int32_t{y1}, kWords,
                                            kWords + 4);
      wr32(kWords, static_cast<std::uint32_t>(std::int32_t{x2}));
      wr32(kWords + 4, static_cast<std::uint32_t>(std::int32_t{y2}));
      game_call<GameFn::area_nearest_point>(kWords, kWords + 4);
      wr32(kWalker + kObjectX, static_cast<std::uint32_t>(std::int32_t{x1}));
      wr32(kWalker + kObjectY, static_cast<std::uint32_t>(std::int32_t{y1}));
      if (AreaTable(rd32(kLocation + kLocationAreas)).count().get() > kSearchedAreas) return;
      game_call<GameFn::route_search>(std::int32_t{x1}, std::int32_t{y1}, std::int32_t{x2},
                                      std::int32_t{y2}, kWords + 8, kRoute, kWalker);
      if (rds32(kWords + 8) > kLongestRoute) {
        std::fprintf(stderr, "merix fuzz: a route of %d points\n", rds32(kWords + 8));
        std::abort();
      }
    });
  }
  check_nothing_read_behind_resources();
  return 0;
}
