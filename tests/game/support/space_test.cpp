/*
 * Lays out the records that the game's space code reaches through its global pointers, and offers
 * helpers that fill them for a test. SetUp has to run first, because add_ship takes its slot from
 * the ship list made there and gives a player's ship the system set made there. Blocks come from
 * the game's mem_alloc through allocate(), which keeps them out of the fake heap's record.
 */
#include "tests/game/support/space_test.h"

#include <stdexcept>

#include "game/records/game_clock.h"
#include "game/render3d/maths_data.h"
#include "game/resources/resource_bundles.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/support/camera_shot_routines.h"
#include "tests/game/support/render3d_maths_data.h"
#include "tests/game/support/shell_heap_fakes.h"

void SpaceTest::SetUp() {
  WorldTest::SetUp();
  // The heap has to be chosen before the first allocate() below, since the blocks of the whole
  // scene come from it.
  if (guarded_heap_) {
    reset_shell_heap_fakes(true);
    g_shell_fakes.fill_released = true;
  }
  poke_render3d_maths_data();

  kPlayerShipSystemsPointer.set(
      make_system_set(kPlayerShipKind, ShipSystemSet::kPlayerSystems).address());

  const Mode7Screen mode7(allocate(Mode7Screen::kBytes));
  mode7.tag().set(kMode7ScreenTag);
  kMode7ScreenPointer.set(mode7.address());
  const Mode9Screen mode9(allocate(Mode9Screen::kBytes));
  mode9.not_set_up().set(1);
  kMode9ScreenPointer.set(mode9.address());

  kCameraShotTable.set(allocate(CameraShot::kBytes * CameraShot::kTableEntries));
  kSpaceCameraPointer.set(allocate(SpaceCamera::kBytes));

  const ShipList list(allocate(ShipList::kBytes));
  list.special_index().set(-1);
  kShipListPointer.set(list.address());
}

// Appends a ship to the list: the old count is both its slot and its scene index, and the count
// goes up once the record is filled in.
ShipRecord SpaceTest::add_ship(const ShipPlan& plan) {
  const ShipList list = ship_list();
  const std::uint32_t slot = list.count().get();
  // Slots run from 0 to 7, so a ninth ship stops the test here and is not written past the list's
  // slots.
  if (slot >= ShipList::kShipSlots)
    throw std::length_error("a space scene holds no more than 8 ships");

  const ShipRecord ship(allocate(ShipRecord::kBytes));
  const bool player = plan.kind == kPlayerShipKind;
  ship.kind().set(plan.kind);
  ship.scene_index().set(static_cast<std::int32_t>(slot));
  ship.flags().set(plan.flags);
  ship.fade_level().set(plan.fade_level);
  ship.selection().set(player ? kShipIsPlayer : kShipNotSelected);
  ship.position().set(plan.position);
  ship.object_pointer().set(ship.object().address());
  // The position is kept twice, in world units in the ship record and in engine units in its 3D
  // object. The angles below are doubled too: as given in the record, masked in the object.
  ship.object().position().set(engine_from_world(plan.position));
  for (std::uint32_t i = 0; i < 3; ++i) ship.angles().angle(i).set(plan.angles[i]);
  ship.object().heading().set(masked_angle(static_cast<std::int32_t>(plan.angles[0])));
  ship.object().pitch().set(masked_angle(static_cast<std::int32_t>(plan.angles[1])));
  ship.object().roll().set(masked_angle(static_cast<std::int32_t>(plan.angles[2])));

  ship.picture_object().set(make_picture_object().address());

  const ShipSystemSet systems =
      player ? player_systems() : make_system_set(plan.kind, ShipSystemSet::kOtherSystems);
  // The player's set is shared by the fixture, so it gets its owner only here, when a player's
  // ship is added.
  systems.owner().set(ship.address());
  ship.systems().set(systems.address());

  list.ship(slot).set(ship.address());
  list.count().set(slot + 1);
  if (player) list.player().set(ship.address());
  return ship;
}

void SpaceTest::plant_shot_tables(ShotRoutines routines) {
  for (std::uint32_t kind = 0; kind < kShotKinds; ++kind) {
    if (routines == ShotRoutines::faked) fake_neighbour(kShotRoutines[kind]);
    // The table gets the routine's own guest address in both cases; the choice only decides
    // whether a recording fake was set up for it first.
    shot_kind_routine(kind).set(guest_address_of(kShotRoutines[kind]));
    shot_kind_recorded(kind).set(static_cast<std::int32_t>(kind));
  }
}

GameFn SpaceTest::shot_routine(std::uint32_t kind) { return kShotRoutines.at(kind); }

void SpaceTest::script_random_draws(const std::vector<std::uint32_t>& draws) {
  draws_.insert(draws_.end(), draws.begin(), draws.end());
  // The fake is installed once. Later calls only lengthen the queue, so their draws follow those
  // still waiting.
  if (random_scripted_) return;
  random_scripted_ = true;
  fake_neighbour(GameFn::random_range, [this](const RecordedCall& call) -> std::uint32_t {
    const auto n = static_cast<std::int32_t>(call.arguments[0]);
    if (draws_.empty()) {
      // This marks the test as failed without stopping it, so the game still needs an answer and
      // gets 0.
      ADD_FAILURE() << "random_range(" << n << ") with no draw left";
      return 0;
    }
    const std::uint32_t draw = draws_.front();
    draws_.pop_front();
    // The upper bound belongs to the range: for n = 5 a scripted 5 passes and a 6 fails.
    EXPECT_LE(static_cast<std::int32_t>(draw), n) << "random_range(n) draws from 0 to n";
    return draw;
  });
}

void SpaceTest::set_game_clock(std::uint32_t time) { wr32(kGameClock, time); }

// Keeps the recorded order, drops calls of functions that are not listed, and cuts each remaining
// call's arguments to the given number, so a test compares only those.
std::vector<NeighbourCall> SpaceTest::calls_taking(
    std::initializer_list<std::pair<GameFn, std::size_t>> arities) const {
  std::vector<NeighbourCall> calls;
  for (const NeighbourCall& call : neighbour_calls()) {
    for (const auto& [function, arity] : arities) {
      if (call.function != function) continue;
      calls.push_back(call);
      calls.back().arguments.resize(arity);
    }
  }
  return calls;
}

std::uint32_t SpaceTest::allocate(std::uint32_t bytes) {
  const std::uint32_t block = game_call<GameFn::mem_alloc>(bytes, 0u, 0u, 0u);
  // Takes off the entry that mem_alloc has just recorded, so the fixture's own blocks do not show
  // up among the allocations a test looks at.
  g_shell_fakes.allocs.pop_back();
  EXPECT_NE(block, 0u) << "the test's heap is exhausted";
  return block;
}

void SpaceTest::serve_bitmap_bundle(const GuestField<std::uint32_t>& bundle_pointer,
                                    std::uint32_t count) {
  const std::uint32_t bundle = allocate(kBundleTable + 4);
  wr16(bundle + kBundleCount, static_cast<std::uint16_t>(count));
  bundle_pointer.set(bundle);
}

// Gives the ship a new model list whose model has `count` faces, with `value` in the word at +4 of
// each face. The face array's address is returned so that a test can look at the faces afterwards.
std::uint32_t SpaceTest::give_faces(const ShipRecord& ship, std::int32_t count,
                                    std::int32_t value, std::uint32_t draw_flags) {
  const ModelListEntry entry(allocate(ModelListEntry::kBytes));
  const Model model(allocate(Model::kBytes));
  const auto faces_count = static_cast<std::uint32_t>(count);
  const std::uint32_t faces = allocate(TextureEntry::kBytes * faces_count);
  for (std::uint32_t i = 0; i < faces_count; ++i)
    wr32(faces + TextureEntry::kBytes * i + 4, static_cast<std::uint32_t>(value));
  model.texture_entries().set(faces);
  entry.draw_flags().set(draw_flags);
  entry.model().set(model.address());
  ship.object().lod_table().set(entry.address());
  ship.model_part_count().set(count);
  return faces;
}

SpacePictureObject SpaceTest::make_picture_object() {
  const SpacePictureObject object(allocate(SpacePictureObject::kBytes));
  object.object_pointer().set(object.object().address());
  return object;
}

// Leaves the owner unset; whoever gives the set to a ship has to fill it in, as add_ship does.
ShipSystemSet SpaceTest::make_system_set(std::int32_t kind, std::int32_t count) {
  const ShipSystemSet set(allocate(ShipSystemSet::kBytes));
  set.systems().set(allocate(ShipSystem::kBytes * static_cast<std::uint32_t>(count)));
  set.count().set(count);
  set.kind().set(kind);
  return set;
}
