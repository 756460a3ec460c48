// An opponent shot to pieces on a started scene: the real hit routine takes
// its shield and the systems behind it until a critical hit destroys it; its
// debris flies and fades for ten seconds of game clock through the real 3D
// drawing, then the ship leaves the scene with every block it held, and as
// it was the last opponent the fight ends.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

#include "game/binding/game_function.h"
#include "game/pictures/model_records.h"
#include "game/space/destruction/debris_records.h"
#include "game/space/scene/space_scene_records.h"
#include "game/records/object_records.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/space/hits/hit_test.h"
#include "tests/game/space/visit/visit_test.h"
#include "tests/game/support/shell_heap_fakes.h"

namespace {

// SetUp gives this to the game clock and the test starts its own running copy from it, so the two
// must agree. It has to be above zero, because a leaving time of 0 means the ship is still there.
constexpr std::uint32_t kFightStart = 600000;
constexpr std::int32_t kShotAmount = 200;

class OpponentDestruction : public SpaceVisitTest {
 protected:
  void SetUp() override {
    SpaceVisitTest::SetUp();
    poke_hit_texts();
    // A curve that never lets a holding shield bleed through.
    wrf64(0x4F800E, 0.0);
    SpaceFrameState::elapsed_ticks.set(29);
    set_game_clock(kFightStart);
    start_duel();
    player_ = ShipRecord(ship_list().player().get());
    opponent_ = ShipRecord(ship_list().ship(1).get());
    // The layout goes into the system records first and the game's set-up runs over them after, so
    // the set-up works on the systems that the shots will meet.
    const ShipSystemSet set(opponent_.systems().get());
    lay_out_other_systems(set.systems().get());
    game_call<GameFn::ship_setup_systems>(set.address());
    // Target and selection both point at the opponent, so that the test can see its departure
    // clear them.
    player_.target().set(opponent_.address());
    ship_list().selected().set(opponent_.address());
  }

  bool destroyed() const { return (opponent_.flags().get() & kShipDestroyed) != 0; }

  ShipRecord player_{0}, opponent_{0};
};

TEST_F(OpponentDestruction, ShotAwayItsDebrisFliesTenSecondsThenItLeavesAndTheFightEnds) {
  // Taken once the scene stands but before the first shot, so whatever the explosion allocates has
  // to be released again by the end.
  std::vector<std::uint32_t> before = live_heap_addresses();
  const ShipSystemSet set(opponent_.systems().get());
  // These addresses are noted while the opponent still exists; after it leaves they serve only as
  // numbers to compare.
  const std::uint32_t model = kind_model(kOpponentKind);
  const std::uint32_t faces = Model(model).texture_entries().get();
  const std::uint32_t world_object = opponent_.world_object().get();

  std::uint32_t clock = kFightStart;
  // The limit of 200 shots turns an opponent that cannot be destroyed into a failed assertion
  // instead of an endless loop.
  for (int shot = 0; shot < 200 && !destroyed(); ++shot) {
    clock += kFrameTicks;
    set_game_clock(clock);
    game_call<GameFn::ship_take_hit>(set.address(), 0, kShotAmount);
  }
  ASSERT_TRUE(destroyed());
  EXPECT_EQ(set.system(0).value().get(), 0) << "the shield went first";
  int knocked_out = 0;
  for (const std::uint32_t id : kSystemsBehindFirstShield)
    knocked_out += set.system(id).level().get() > 0;
  EXPECT_GT(knocked_out, 0);
  EXPECT_EQ(opponent_.removed().get(), 1);
  EXPECT_EQ(rd32(world_object + kObjectChanges), 2u) << "its world object is gone";
  EXPECT_EQ(newest_line(opponent_.scene_index().get()), "destroyed");
  // The list pointer leads to a word holding the record's address, hence the second read.
  const ShipDebrisRecord debris(rd32(kDebrisList.get()));
  ASSERT_EQ(debris.ship().get(), opponent_.address());
  const auto exploded = static_cast<std::int32_t>(clock);
  EXPECT_EQ(debris.end_time().get(), exploded + kDebrisLife);
  const std::vector<std::string>& names = loaded_model_names();
  EXPECT_EQ(std::count(names.begin(), names.end(), "rook_pc1"), 1);
  EXPECT_EQ(std::count(names.begin(), names.end(), "rook_pc6"), 1);
  // Since the pieces share one texture table with the ship, a single read of that table later
  // tells how far all of them have faded.
  for (std::uint32_t i = 0; i < kDebrisPieces; ++i)
    EXPECT_EQ(Model(ModelListEntry(debris.piece(i).lod_table().get()).model().get())
                  .texture_entries()
                  .get(),
              faces)
        << "piece " << i << " wears the ship's faces";
  const Vec3fValue start = debris.position(0).get();
  Vec3fValue last_position = start;

  // The debris flies until the first frame past its ten seconds.
  std::int32_t last_face = 0;
  std::uint32_t left_at = 0;
  while (left_at == 0) {
    clock += kFrameTicks;
    // With the check after the loop this pins the departure to one frame: it must come after the
    // end time but no more than kFrameTicks past it, and only one step of the clock falls in that
    // span.
    ASSERT_LE(clock, static_cast<std::uint32_t>(exploded + kDebrisLife) + kFrameTicks);
    // Face and position are read before the frame runs, because the frame in which the ship leaves
    // also releases them. The values kept are therefore those from just before the departure.
    last_face = static_cast<std::int32_t>(rd32(faces + 4));
    last_position = debris.position(0).get();
    run_frame(clock);
    // Two ships are the player and the opponent, so any other count ends the flight.
    if (ship_list().count().get() != 2) left_at = clock;
  }
  EXPECT_GT(left_at, static_cast<std::uint32_t>(exploded + kDebrisLife));
  EXPECT_EQ(last_face, kShipFullyFaded) << "the faces had faded out";
  EXPECT_EQ(calls_of(GameFn::sprite_instance_free).size(), kDebrisPieces)
      << "each flash played to its end";
  EXPECT_NE(last_position, start) << "the pieces flew";

  // The opponent left: nothing of it is kept, and the fight is over.
  ASSERT_EQ(ships().size(), 1u);
  EXPECT_EQ(ships()[0].address(), player_.address());
  EXPECT_EQ(kDebrisList.get(), 0u);
  EXPECT_EQ(kind_model(kOpponentKind), 0u) << "its model left the cache";
  EXPECT_EQ(model_users(model), 0);
  EXPECT_EQ(ship_list().selected().get(), 0u);
  EXPECT_EQ(player_.target().get(), 0u);
  EXPECT_EQ(player_.ai_on().get(), 0);
  // The fight's end sounds five seconds later.
  const std::uint32_t fight_over = clock;
  // The loop stops when no request is pending or 2 * 1455 = 2910 clock units have passed, twice
  // the five-second delay. A sound that never comes due then fails the name check below rather
  // than hanging the test.
  while (kDelayedSoundRequests.get() != 0 && clock < fight_over + 2 * 1455)
    run_frame(clock += kFrameTicks);
  const std::vector<std::string> opened = opened_names();
  for (const char* sound : {"E112.S2R", "E84.S2R", "E0.S2R"})
    EXPECT_NE(std::find(opened.begin(), opened.end(), sound), opened.end()) << sound;
  EXPECT_TRUE(g_service_fakes.fatals.empty());

  std::vector<std::uint32_t> after = live_heap_addresses();
  // set_difference needs both ranges sorted. With A, B, C before and A, C, D after, gone receives
  // B and added receives D.
  std::sort(before.begin(), before.end());
  std::sort(after.begin(), after.end());
  std::vector<std::uint32_t> gone, added;
  std::set_difference(before.begin(), before.end(), after.begin(), after.end(),
                      std::back_inserter(gone));
  std::set_difference(after.begin(), after.end(), before.begin(), before.end(),
                      std::back_inserter(added));
  // These four blocks must be among the released ones, while a single block in added is enough to
  // fail the test.
  for (const std::uint32_t block : {opponent_.address(), set.address(), model, faces})
    EXPECT_NE(std::find(gone.begin(), gone.end(), block), gone.end()) << std::hex << block;
  for (const std::uint32_t block : added) ADD_FAILURE() << "left allocated: " << std::hex << block;
  expect_no_use_after_release();
}

}  // namespace
