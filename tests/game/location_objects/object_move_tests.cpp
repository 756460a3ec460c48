// Object moves: the x87 interpolation of the three place values, the end of
// a move, one end per update, and the game's end on a lost object or a value
// out of range.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <map>
#include <vector>

#include "game/binding/game_function.h"
#include "game/location_objects/object_moves.h"
#include "game/records/game_clock.h"
#include "game/records/object_records.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/support/script_test.h"

namespace {

using Triple = std::array<std::int32_t, 3>;

// A base well above 0 lets a case set the clock behind the start, at 990, without going below
// zero.
constexpr std::uint32_t kMoveStart = 1000;

// Each test pushes moves with `start_move`, sets the clock and runs one update with `update_at`,
// then reads the object's place back. Object ids are resolved through `objects_`, so a test
// decides which objects exist.
class ObjectMoves : public ScriptTest {
 protected:
  void SetUp() override {
    ScriptTest::SetUp();
    // The map is consulted at call time, so objects added after the set-up resolve, and an id
    // missing from the map gives 0, the answer for a lost object.
    fake_neighbour(GameFn::object_resolve, [this](const RecordedCall& call) -> std::uint32_t {
      const auto found = objects_.find(static_cast<std::int32_t>(call.arguments[0]));
      return found == objects_.end() ? 0 : found->second;
    });
  }

  // A resolvable object at `start`, and its move to `end` pushed on the list.
  std::uint32_t start_move(std::int32_t id, const Triple& start, const Triple& end,
                           std::int32_t duration) {
    const std::uint32_t object = fixture_block(kObjectRecordBytes);
    wr32(object + kObjectId, static_cast<std::uint32_t>(id));
    objects_[id] = object;
    const ObjectMove move(fixture_block(ObjectMove::kBytes));
    move.object().set(id);
    move.start_time().set(kMoveStart);
    move.duration().set(duration);
    for (std::uint32_t value = 0; value < ObjectMove::kValues; ++value) {
      move.start(value).set(start[value]);
      move.end(value).set(end[value]);
    }
    // The object stands at the start values, so an object that an update passed over can be told
    // from one that it moved.
    set_place(object, start);
    // A push puts the move at the head, which is why the latest move is met first. The returned
    // head must be stored or the move is lost to the update.
    wr32(kObjectMoves, game_call<GameFn::list_push>(rd32(kObjectMoves), move.address()));
    return object;
  }
  static void set_place(std::uint32_t object, const Triple& place) {
    wr32(object + kObjectPlaceX, static_cast<std::uint32_t>(place[0]));
    wr32(object + kObjectPlaceY, static_cast<std::uint32_t>(place[1]));
    wr32(object + kObjectPlace36, static_cast<std::uint32_t>(place[2]));
  }
  static Triple place_of(std::uint32_t object) {
    return {rds32(object + kObjectPlaceX), rds32(object + kObjectPlaceY),
            rds32(object + kObjectPlace36)};
  }
  // The clock is written before the call because the update works out the elapsed time from it.
  static void update_at(std::uint32_t clock) {
    wr32(kGameClock, clock);
    game_call<GameFn::object_moves_update>();
  }

  std::map<std::int32_t, std::uint32_t> objects_;
};

TEST_F(ObjectMoves, ARunningMoveTakesTheTruncatedValuesOfTheExtendedProductStoredAsADouble) {
  struct Case {
    Triple start, end;
    std::int32_t duration, elapsed;
    Triple expected;
  };
  // The offset is truncated, not the sum: in the first case 30 + trunc(-7.5) is 23, whereas
  // trunc(22.5) would be 22. In the last case the fraction is -10 / 100, so 50 + 100 * -0.1 gives
  // 40 and 50 + -50 * -0.1 gives 55.
  for (const Case& c : {
           // 2.5 and -7.5 are truncated toward zero.
           Case{{10, 20, 30}, {20, 20, 0}, 100, 25, {12, 20, 23}},
           // 3 x double(1/3) is 1 - 2^-54 in extended precision; stored as a
           // double it rounds to 1.
           Case{{0, 0, 0}, {3, 3, 3}, 3, 1, {1, 1, 1}},
           // A clock behind the start gives a negative fraction.
           Case{{50, 50, 50}, {150, 0, 50}, 100, -10, {40, 55, 50}},
       }) {
    g_shell_fakes.releases.clear();
    // Cases share one fixture and these moves do not finish, so the list is emptied to keep the
    // previous move out of this update.
    wr32(kObjectMoves, 0);
    const std::uint32_t object = start_move(0x30001, c.start, c.end, c.duration);
    // A negative elapsed time wraps in the unsigned addition and comes out right: 1000 +
    // 0xFFFFFFF6 is 990.
    update_at(kMoveStart + static_cast<std::uint32_t>(c.elapsed));
    EXPECT_EQ(place_of(object), c.expected) << c.duration << " " << c.elapsed;
    // An unfinished move stays on the list and its block is not released.
    EXPECT_NE(rd32(kObjectMoves), 0u);
    EXPECT_TRUE(g_shell_fakes.releases.empty());
  }
}

TEST_F(ObjectMoves, AMoveEndsOnItsEndValuesAtItsDurationAndIsFreed) {
  const std::uint32_t object = start_move(0x30001, {10, 20, 30}, {20, 21, 0}, 100);
  // At 99 of 100 the offsets are 9.9, 0.99 and -29.7, cut to 9, 0 and -29.
  update_at(kMoveStart + 99);
  EXPECT_EQ(place_of(object), (Triple{19, 20, 1}));  // -29.7 toward zero
  // The first word of the head node is the move's address. It is read before the ending update,
  // which leaves no node to read it from.
  const std::uint32_t move = rd32(rd32(kObjectMoves));
  // The move ends when the elapsed time equals the duration, not one tick later.
  update_at(kMoveStart + 100);
  EXPECT_EQ(place_of(object), (Triple{20, 21, 0}));
  EXPECT_EQ(rd32(kObjectMoves), 0u);
  EXPECT_EQ(g_shell_fakes.releases, std::vector<std::uint32_t>{move});
}

TEST_F(ObjectMoves, OneMoveEndsPerUpdateNewestFirstAndTheOlderOnesWait) {
  const std::uint32_t oldest = start_move(0x30001, {0, 0, 0}, {100, 100, 100}, 400);
  const std::uint32_t older = start_move(0x30002, {0, 0, 0}, {10, 10, 10}, 100);
  const std::uint32_t newest = start_move(0x30003, {5, 5, 5}, {15, 15, 15}, 50);
  // At 200 both the 50 and the 100 tick moves are due. Only the head one ends, and the update
  // stops there: `oldest` would stand at 50 if it had been interpolated too.
  update_at(kMoveStart + 200);
  EXPECT_EQ(place_of(newest), (Triple{15, 15, 15}));
  EXPECT_EQ(place_of(older), (Triple{0, 0, 0}));
  EXPECT_EQ(place_of(oldest), (Triple{0, 0, 0}));
  update_at(kMoveStart + 200);
  EXPECT_EQ(place_of(older), (Triple{10, 10, 10}));
  EXPECT_EQ(place_of(oldest), (Triple{0, 0, 0}));
  // With no due move left in front of it, the last one is interpolated at last: 100 * 200 / 400 is
  // 50.
  update_at(kMoveStart + 200);
  EXPECT_EQ(place_of(oldest), (Triple{50, 50, 50}));
  EXPECT_EQ(list_data(rd32(kObjectMoves)).size(), 1u);
  EXPECT_EQ(g_shell_fakes.releases.size(), 2u);
}

TEST_F(ObjectMoves, AValueLeavingItsRangeEndsTheGameWithTheFirstSuchFieldsMessage) {
  struct Case {
    Triple end;
    Triple written;
    std::uint32_t message;
  };
  // The update runs at half the duration, so 80 and 300 give 190, 80 and -300 give -110, and 80
  // and 319 give 80 + trunc(119.5) = 199. In the third case two values are out of range, and the
  // message is that of the earlier one.
  for (const Case& c : {Case{{300, 80, 80}, {190, 80, 80}, kMovedValueMessages[0]},
                        Case{{80, 80, -300}, {80, 80, -110}, kMovedValueMessages[2]},
                        Case{{80, 319, -300}, {80, 199, -110}, kMovedValueMessages[1]},
                        Case{{80, 80, 160}, {80, 80, 120}, 0}}) {
    // The recorded fatal calls are reset so that the comparison sees this case's alone.
    g_service_fakes = {};
    wr32(kObjectMoves, 0);
    const std::uint32_t object = start_move(0x30001, {80, 80, 80}, c.end, 100);
    if (c.message == 0) {
      update_at(kMoveStart + 50);
      EXPECT_TRUE(g_service_fakes.fatals.empty());
    } else {
      expect_game_end([] { update_at(kMoveStart + 50); });
      EXPECT_EQ(g_service_fakes.fatals, (std::vector<FatalCall>{{1, c.message, 0xFFFFFFFF}}));
    }
    // The values are written before they are tested.
    EXPECT_EQ(place_of(object), c.written);
  }
}

TEST_F(ObjectMoves, AMoveWhoseObjectNoLongerResolvesEndsTheGame) {
  start_move(0x30001, {0, 0, 0}, {10, 10, 10}, 100);
  // The move is still listed, but the resolver now answers 0 for its id.
  objects_.clear();
  expect_game_end([] { update_at(kMoveStart + 100); });
  EXPECT_EQ(g_service_fakes.fatals,
            (std::vector<FatalCall>{{1, kMoveObjectLostMessage, 0xFFFFFFFF}}));
  // The game ends before the move is unlinked, so the list still has its node.
  EXPECT_NE(rd32(kObjectMoves), 0u);
}

}  // namespace
