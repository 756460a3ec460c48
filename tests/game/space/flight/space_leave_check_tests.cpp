// Whether a space mode ends in the in-game menu.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>

#include "game/binding/game_function.h"
#include "tests/game/support/space_test.h"

namespace {

constexpr std::uint32_t kLifeSystem = 23;

// The first four values after the name set up the state. The last two are what the check must give
// back and what the leave flag must hold afterwards.
struct LeaveCase {
  const char* name;
  std::int32_t leave_request;
  bool has_set;
  std::int32_t life_value;
  std::uint32_t mode;
  std::int32_t result;
  // The test plants 5 before the call, so an expected 5 means the flag was not written, and 1
  // means it was.
  std::int32_t leave_flag;  // before: 5
};

void PrintTo(const LeaveCase& c, std::ostream* out) { *out << c.name; }

class SpaceLeaveCheck : public SpaceTest, public ::testing::WithParamInterface<LeaveCase> {};

TEST_P(SpaceLeaveCheck, GivesTheInGameMenuOnlyWhenThePlayerAskedOrTheShipIsSpent) {
  const LeaveCase& c = GetParam();
  kSpaceLeaveRequest.set(c.leave_request);
  player_systems().system(kLifeSystem).value().set(c.life_value);
  // The set goes last. In the "no set, no request" case the life value is 0 and mode 9 still comes
  // back, so a missing set does not count as a spent ship.
  if (!c.has_set) kPlayerShipSystemsPointer.set(0);
  SpaceFrameState::leave.set(5);

  EXPECT_EQ(static_cast<std::int32_t>(game_call<GameFn::space_after_mode_check>(c.mode)), c.result);
  EXPECT_EQ(SpaceFrameState::leave.get(), c.leave_flag);
}

// The check gives 510 or the mode it was handed, with all 32 bits kept: 0xFFFF8001 must return as
// -32767.
INSTANTIATE_TEST_SUITE_P(
    Cases, SpaceLeaveCheck,
    ::testing::Values(LeaveCase{"request", 1, true, 50, 7, 510, 1},
                      LeaveCase{"system 23 at 0", 0, true, 0, 7, 510, 1},
                      LeaveCase{"system 23 below 0", 0, true, -3, 9, 510, 1},
                      LeaveCase{"system 23 at 1", 0, true, 1, 7, 7, 5},
                      LeaveCase{"both", 1, true, 0, 9, 510, 1},
                      LeaveCase{"no set, request", 1, false, 0, 7, 510, 1},
                      LeaveCase{"no set, no request", 0, false, 0, 9, 9, 5},
                      LeaveCase{"a negative mode passes", 0, true, 1, 0xFFFF8001u,
                                static_cast<std::int32_t>(0xFFFF8001u), 5}));

}  // namespace
