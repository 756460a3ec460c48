/*
 * Runs the remark timer by itself and judges it by the calls it makes and the due time it leaves
 * behind. A timer test places objects, says which speakers have a line, runs one or more ticks and
 * reads the recorded calls. The fakes consult the fixture's members at call time, so a test may
 * change them after SetUp. Since a tick that fires moves the due time, a test that loops must set
 * it back before the next tick. A separate test at the end checks that the text block's functions
 * and the timer are bound.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <vector>

#include "game/binding/game_function.h"
#include "game/locations/location_remarks.h"
#include "game/locations/location_text_block.h"
#include "game/records/game_clock.h"
#include "game/records/location_record.h"
#include "game/location_objects/location_lists.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/locations/location_text_test.h"
#include "tests/game/support/binding_checks.h"

namespace {

constexpr std::uint32_t kRemarkClock = 5000;
constexpr std::int32_t kRemarkInterval = 10;
// 5000 + 10 * 291 = 7910, the due time after a tick that fired.
constexpr std::uint32_t kRearmed = kRemarkClock + kRemarkInterval * 291;
constexpr std::int32_t kRemarkLocationNumber = 21;

// The timer over faked neighbours: `rand` answers from a list, the parser
// finds a line for the speakers given, and object ids resolve to the test's
// objects.
class RemarkTest : public LocationTextTest {
 protected:
  void SetUp() override {
    LocationTextTest::SetUp();
    kLocationTextEntry.set(7);
    kLocationRemarkInterval.set(kRemarkInterval);
    // Due time and clock are equal, so the first tick fires without the clock being moved.
    kLocationRemarkDue.set(kRemarkClock);
    wr32(kGameClock, kRemarkClock);
    wr32(current_location() + kLocationNumber, kRemarkLocationNumber);
    fake_neighbour(GameFn::rand, [this](const RecordedCall&) {
      // The answers repeat when the list runs out, and an empty list gives 0. draw_ is not reset
      // when a test replaces draws_, so a new list may be entered in its middle.
      const std::uint32_t value = draws_.empty() ? 0 : draws_[draw_++ % draws_.size()];
      return value;
    });
    fake_neighbour(GameFn::parse_location_text_entry, [this](const RecordedCall& call) {
      // The timer only needs to see that the result is not zero; 0x1234 stands for a line found.
      return with_line_.count(static_cast<std::int32_t>(call.arguments[0])) != 0 ? 0x1234u : 0u;
    });
    fake_neighbour(GameFn::object_resolve, [this](const RecordedCall& call) {
      const auto found = objects_.find(static_cast<std::int32_t>(call.arguments[0]));
      return found != objects_.end() ? found->second : 0u;
    });
    fake_neighbour(GameFn::dialogue_run);
  }

  // Places objects of the ids given, in list order.
  void place(const std::vector<std::int32_t>& ids) {
    std::vector<std::uint32_t> objects;
    for (const std::int32_t id : ids) {
      const std::uint32_t object = make_object(id);
      // The key is the id's signed low byte, the form in which the timer names speakers: 0x104 is
      // stored under 4 and 0x385 under -123.
      objects_[static_cast<std::int8_t>(id & 0xFF)] = object;
      objects.push_back(object);
    }
    set_location_list_head(LocationList::placed, make_list(objects));
  }
  std::vector<std::int32_t> asked_speakers() const {
    std::vector<std::int32_t> speakers;
    for (const NeighbourCall& call : calls_of(GameFn::parse_location_text_entry))
      speakers.push_back(static_cast<std::int32_t>(call.arguments[0]));
    return speakers;
  }

  std::vector<std::uint32_t> draws_;
  std::size_t draw_ = 0;
  std::set<std::int32_t> with_line_;
  std::map<std::int32_t, std::uint32_t> objects_;
};

TEST_F(RemarkTest, NothingHappensWithoutIntervalEntryOrDueTime) {
  place({1, 2, 3, 4});
  with_line_ = {1, 2, 3, 4};
  // An unchanged due time shows that a tick held back does not arm the timer again either.
  const auto quiet = [&] {
    location_remark_tick();
    EXPECT_TRUE(neighbour_calls().empty());
    EXPECT_EQ(kLocationRemarkDue.get(), kRemarkClock);
  };
  // One condition fails at a time, and each is restored before the next is broken, so every quiet
  // tick has a single cause.
  kLocationRemarkInterval.set(0);
  quiet();
  kLocationRemarkInterval.set(kRemarkInterval);
  kLocationTextEntry.set(-1);
  quiet();
  kLocationTextEntry.set(7);
  wr32(kGameClock, kRemarkClock - 1);
  quiet();
}

TEST_F(RemarkTest, OnlyExactlyFourPlacedObjectsRemarkButTheTimerIsAlwaysArmed) {
  struct Case {
    std::vector<std::int32_t> placed;
    std::set<std::int32_t> with_line;
    bool remark;
    std::size_t asked;
  };
  // The last number is how many speakers are asked for a line. The search stops at the first that
  // has one, so three or five willing speakers cost one question, and four silent ones cost four.
  const std::vector<Case> cases = {
      {{}, {}, false, 0},
      {{1, 2, 3}, {1, 2, 3}, false, 1},
      {{1, 2, 3, 4, 5}, {1, 2, 3, 4, 5}, false, 1},
      {{1, 2, 3, 4}, {}, false, 4},
      {{1, 2, 3, 4}, {1, 2, 3, 4}, true, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.placed.size() << " placed");
    clear_neighbour_calls();
    kLocationRemarkDue.set(kRemarkClock);
    place(c.placed);
    with_line_ = c.with_line;
    location_remark_tick();
    EXPECT_EQ(asked_speakers().size(), c.asked);
    EXPECT_EQ(calls_of(GameFn::dialogue_run).size(), c.remark ? 1u : 0u);
    EXPECT_EQ(kLocationRemarkDue.get(), kRearmed);
  }
}

TEST_F(RemarkTest, TheOnlySpeakerWithALineIsAlwaysPicked) {
  // The ids differ from their speaker numbers, which shows that the line is sought for 4 while the
  // object passed on is the one with id 0x104.
  place({0x101, 0x102, 0x103, 0x104});
  with_line_ = {4};
  for (std::uint32_t seed = 0; seed < 12; ++seed) {
    SCOPED_TRACE(seed);
    clear_neighbour_calls();
    kLocationRemarkDue.set(kRemarkClock);
    // Varied draws change the order in which candidates are tried; seed 0, for example, supplies
    // 0, 3, 1 and 2.
    draws_ = {seed, seed * 7 + 3, seed * 13 + 1, seed + 2};
    location_remark_tick();
    const std::vector<NeighbourCall> runs = calls_of(GameFn::dialogue_run);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].arguments, (std::vector<std::uint32_t>{kRemarkLocationNumber, objects_[4], 4,
                                                             kLocationRemarkCommand, 0xFFFFFFFF,
                                                             0xFFFFFFFF}));
    // Each candidate is asked at most once.
    const std::vector<std::int32_t> asked = asked_speakers();
    // A set drops repeats, so equal sizes mean that no speaker was asked twice.
    EXPECT_EQ(std::set<std::int32_t>(asked.begin(), asked.end()).size(), asked.size());
  }
}

TEST_F(RemarkTest, SpeakersAreTheSignedLowByteOfTheFirstSixteenIds) {
  std::vector<std::int32_t> ids;
  // 0x385 has the low byte 0x85, which is 133 unsigned and -123 signed. With no line available the
  // search has to go through all its candidates, and the seventeenth id must not be among them.
  for (std::int32_t id = 1; id <= 17; ++id) ids.push_back(id == 3 ? 0x385 : id);
  place(ids);
  location_remark_tick();
  const std::vector<std::int32_t> asked = asked_speakers();
  std::set<std::int32_t> expected;
  for (std::int32_t id = 1; id <= 16; ++id) expected.insert(id == 3 ? -123 : id);
  EXPECT_EQ(std::set<std::int32_t>(asked.begin(), asked.end()), expected);
  EXPECT_EQ(asked.size(), 16u);
}

TEST_F(RemarkTest, ASpeakerThatDoesNotResolveSaysNothing) {
  place({1, 2, 3, 4});
  // Speaker 2 stays in the placed list and has a line, but its lookup now gives 0. The remark is
  // dropped, yet the timer is still armed again.
  objects_.erase(2);
  with_line_ = {2};
  location_remark_tick();
  EXPECT_TRUE(calls_of(GameFn::dialogue_run).empty());
  EXPECT_EQ(kLocationRemarkDue.get(), kRearmed);
}

}  // namespace

namespace {

TEST(LocationTextBindingTest, TheTextBlockAndTheTimerAreBound) {
  const std::vector<GameFn> functions = {
      GameFn::set_location_text_entry,   GameFn::get_location_text_entry,
      GameFn::parse_location_text_entry, GameFn::find_text_entry,
      GameFn::next_text_line,            GameFn::find_char_in_line,
      GameFn::location_remark_tick};
  // An empty result means that each function listed has a binding.
  EXPECT_TRUE(unbound_game_functions(functions).empty());
}

}  // namespace
