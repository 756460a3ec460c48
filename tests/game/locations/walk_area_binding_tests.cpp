// Every built game function of the walk areas, the route search and walking
// is bound, the chunk serializer reached only through the saved-game table
// among them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/game/support/binding_checks.h"
#include "tests/support/guest_machine_test.h"

namespace {

class WalkAreaBindings : public GuestMachineTest {};

TEST_F(WalkAreaBindings, EveryBuiltFunctionIsBound) {
  const GameFn functions[] = {
      GameFn::heading_lookup,        GameFn::walk_object_to,
      GameFn::sprite_is_walking,     GameFn::sprite_clear_done_flags,
      GameFn::sprite_mark_script_done, GameFn::walk_path_flag,
      GameFn::segment_nearest_point, GameFn::segment_intersection,
      GameFn::point_distance,        GameFn::area_snap_point,
      GameFn::area_nearest_point,    GameFn::route_add_detours,
      GameFn::route_add_point,       GameFn::route_search_from,
      GameFn::area_snap_point_by_id, GameFn::route_search,
      GameFn::area_contains_point,   GameFn::area_find_at,
      GameFn::location_find_spot,    GameFn::area_plane_at,
      GameFn::locate_walk_area,      GameFn::load_location_areas,
      GameFn::area_find_index,       GameFn::area_flag_pointer,
      GameFn::area_enable,           GameFn::area_disable,
      GameFn::serialize_area_flags,  GameFn::sprite_get_area,
  };
  EXPECT_EQ(unbound_game_functions(functions), std::vector<std::string>{});
}

}  // namespace
