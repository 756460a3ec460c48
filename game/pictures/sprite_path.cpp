/*
 * Builds and releases the path record a walking sprite holds, together with its own copy of the
 * caller's waypoints. A new walk first drops the old path, then fills the record with the start
 * point, the waypoints and, on request, area scales. Last, the sprite switches to the sequence of
 * its first leg. An end callback is stored in the record, so it can be set only once the walk
 * exists.
 */
#include "game/pictures/sprite_path.h"

#include <limits>

#include "game/binding/game_function.h"
#include "game/pictures/sprite_globals.h"
#include "game/shell/out_of_memory.h"
#include "runtime/machine/guest_memory.h"

namespace {

constexpr std::uint32_t kPathRecordLine = 430;
constexpr std::uint32_t kPathWaypointsLine = 435;
// The fewest waypoints of a walk: where the sprite stands and one more.
constexpr std::int32_t kFewestWaypoints = 2;
// The kind of lookup that asks the walk areas for a point's scale.
constexpr std::int32_t kWalkAreaScaleLookup = 2;

// The waypoint array goes first because its address is held in the record. Zeroing the sprite's
// field makes a second release do nothing.
void release_path(const Sprite& sprite) {
  const std::uint32_t path = sprite.path().get();
  if (path == 0) return;
  game_call<GameFn::mem_release>(SpritePath(path).waypoints().get());
  game_call<GameFn::mem_release>(path);
  sprite.path().set(0);
}

// Waypoint i past the first takes the scale of the walk area at its point;
// a point outside every area keeps the scale the walk had before it.
void fill_scales_from_areas(const Sprite& sprite, const SpritePath& path) {
  path.waypoint(0).scale().set(low_16(sprite.scale().get()));
  GuestFrame locals(4);
  const GuestField<std::int32_t> scale(locals.address());
  // Not reset between points: with the sprite at 200 and areas giving 180, none and 120, the
  // waypoints get 200, 180, 180 and 120.
  scale.set(sprite.scale().get());
  for (std::int32_t i = 1; i < path.count().get(); ++i) {
    const SpritePathPoint point = path.waypoint(i);
    game_call<GameFn::locate_walk_area>(kWalkAreaScaleLookup, point.x().get(), point.y().get(), 0u,
                                        scale.address());
    point.scale().set(low_16(scale.get()));
  }
}

}  // namespace

void sprite_follow_path(std::uint32_t sprite, std::int32_t count, std::uint32_t waypoints,
                        std::uint32_t use_areas) {
  const Sprite walker(sprite);
  release_path(walker);
  if (count < kFewestWaypoints) return;
  // Computed in 64 bits: 268,435,456 waypoints of 16 bytes would wrap to 0 in 32 bits and slip
  // past the limit check.
  const std::uint64_t waypoint_bytes =
      std::uint64_t{static_cast<std::uint32_t>(count)} * SpritePathPoint::kBytes;
  if (waypoint_bytes > std::numeric_limits<std::uint32_t>::max())
    fail_out_of_memory(GameFn::sprite_follow_path, waypoint_bytes);

  const std::uint32_t record =
      game_call<GameFn::mem_alloc_2>(SpritePath::kBytes, kSpriteModuleSourceText, kPathRecordLine);
  if (record == 0) fail_out_of_memory(GameFn::sprite_follow_path, SpritePath::kBytes);
  // Zeroing selects walking set 0 and no end callback, so the callback of a replaced path does not
  // carry over.
  guest_zero_range(record, SpritePath::kBytes);
  walker.path().set(record);
  const SpritePath path(record);
  path.x().set(low_16(walker.x().get() - walker.scaled(walker.hotspot_x().get())));
  path.y().set(low_16(walker.y().get() - walker.scaled(walker.hotspot_y().get())));

  const auto bytes = static_cast<std::uint32_t>(waypoint_bytes);
  const std::uint32_t copy =
      game_call<GameFn::mem_alloc_3>(bytes, kSpriteModuleSourceText, kPathWaypointsLine);
  if (copy == 0) fail_out_of_memory(GameFn::sprite_follow_path, waypoint_bytes);
  path.waypoints().set(copy);
  game_call<GameFn::memcpy>(copy, waypoints, bytes);
  path.target().set(1);
  path.count().set(count);
  // Must follow the copy, which would overwrite it; the caller's array keeps its own first point.
  path.waypoint(0).x().set(path.x().get());
  path.waypoint(0).y().set(path.y().get());
  if (use_areas != 0) fill_scales_from_areas(walker, path);
  game_call<GameFn::sprite_set_sequence>(sprite, path.walking_sequence_to(1));
}

void sprite_free_path(std::uint32_t sprite) { release_path(Sprite(sprite)); }

void sprite_path_set_callback(std::uint32_t sprite, std::uint32_t value, std::uint32_t callback) {
  const std::uint32_t path = Sprite(sprite).path().get();
  if (path == 0) return;
  SpritePath(path).reserved().set(value);
  SpritePath(path).end_callback().set(callback);
}
