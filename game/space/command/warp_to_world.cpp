#include "game/space/command/warps.h"

#include "game/binding/game_function.h"
#include "game/space/command/command_records.h"
#include "game/space/command/warp_steps.h"
#include "game/starmap/database/world_database.h"
#include "game/starmap/screen/world_screen_globals.h"

namespace {

constexpr std::int32_t kLeastLeaveCoilValue = 750;
constexpr std::int32_t kLeastFirstPercentage = 75;
constexpr std::int32_t kLeastSecondPercentage = 50;

constexpr std::uint32_t kLeaveRefusedText = 0x4FC56E;
constexpr std::uint32_t kWorldPaletteHalf = 0x4FC582;

// The two world destinations, by the point of the world each stands nearer
// to.
constexpr std::int32_t kFirstDestinationPoint[] = {38, 63, 25};
constexpr std::int32_t kSecondDestinationPoint[] = {3, 90, 110};

// The world screen takes the destination in with this speed code.
constexpr std::int32_t kArrivalSpeed = 730;
// Game mode 4 in the low byte; the second byte tells it comes from space.
constexpr std::int32_t kWorldModeFromSpace = 0x104;

bool can_leave(const ShipRecord &ship) {
  if (kSpacePanelsLocked.get() != 0 || ship.kind().get() != kPlayerShipKind ||
      ship.removed().get() != 0 || (ship.flags().get() & kShipNoWarp) != 0)
    return false;
  const ShipSystemSet systems(ship.systems().get());
  return static_cast<std::int32_t>(game_call<GameFn::ship_pct_systems_17_19>(systems.address())) >=
             kLeastFirstPercentage &&
         static_cast<std::int32_t>(game_call<GameFn::ship_pct_systems_15_16>(systems.address())) >=
             kLeastSecondPercentage &&
         system_value(systems, kWarpCoilA) >= kLeastLeaveCoilValue &&
         system_value(systems, kWarpCoilB) >= kLeastLeaveCoilValue;
}

// The distance of the player's world position to a point: the squares summed
// in 32 bits, the root by the library, kept as a float.
float distance_to(const std::int32_t (&point)[3]) {
  const WorldDatabase world(kWorldImage.get());
  std::uint32_t sum = 0;
  for (std::uint32_t axis = 0; axis < 3; ++axis) {
    const std::uint32_t d = static_cast<std::uint32_t>(world.position(axis).get()) -
                            static_cast<std::uint32_t>(point[axis]);
    sum += d * d;
  }
  return static_cast<float>(
      game_call_x87<GameFn::sqrt>(static_cast<double>(static_cast<std::int32_t>(sum))));
}

}  // namespace

void warp_to_world(std::uint32_t ship_address) {
  const ShipRecord ship(ship_address);
  if (!can_leave(ship)) {
    game_call_named_entry<GameFn::N_dbg_msg>(ship.scene_index().get(), kLeaveRefusedText);
    schedule_warp_refused_sounds();
    return;
  }
  const bool first_nearer =
      distance_to(kFirstDestinationPoint) <= distance_to(kSecondDestinationPoint);
  game_call<GameFn::world_goto_destination>(first_nearer ? 0 : 1);
  hand_warp_object_to_location();
  game_call<GameFn::clear_screen>(0u);
  apply_warp_palette_half(GameFn::N_dbg_warp2, kWorldPaletteHalf);
  kPlaceChangePending.set(1);
  kDestinationSpeed.set(kArrivalSpeed);
  const std::uint8_t screens = kSpaceScreenFlags.get();
  if ((screens & kSpaceSceneSetUp) != 0) game_call<GameFn::mode7_unlock_panels>();
  if ((screens & kMode9SetUp) != 0) game_call<GameFn::mode9_unlock_panels>();
  kSpaceNextMode.set(kWorldModeFromSpace);
  SpaceFrameState::leave.set(1);
  kSpacePanelsLocked.set(0);
}
