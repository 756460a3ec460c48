// Object references: which ids resolve, loading once, and the flag queries.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "game/binding/game_function.h"
#include "game/shell/node_pool.h"
#include "game/records/object_records.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/support/object_test.h"

namespace {

// Guest addresses of the debug format strings. The print fake records the format's address as the
// first word of a line, so the tests compare these addresses and not the formatted text.
constexpr std::uint32_t kRejectedLine = 0x5007B3;
constexpr std::uint32_t kLoadedLine = 0x5007CF;
constexpr std::uint32_t kBlankExistsLine = 0x5006F5;

// The flag byte of a header item: 0x85 widens to 0xFFFFFF85.
Bytes flagged_description(std::uint32_t id, std::uint8_t flags) {
  // The flags go in as one byte at offset 32 of the header. Bit 7 decides the upper 24 bits of the
  // widened word: 0x20 stays 0x00000020, while 0x85 fills them with ones.
  return description_with(header_item(id).set(32, 1, flags));
}

class ObjectReferences : public ObjectTest {
 protected:
  void SetUp() override {
    ObjectTest::SetUp();
    poke_text(kRejectedLine, "no object %d\n");
    poke_text(kLoadedLine, "loaded %x\n");
    poke_text(kBlankExistsLine, "%s %s %d\n");
  }
  // Reads the list head anew on each call and returns a copy, so a result taken before an action
  // can be compared with one taken after it.
  static std::vector<std::uint32_t> loaded() { return list_data(rd32(kLoadedObjects)); }
};

TEST_F(ObjectReferences, ReferencesOutsideTheIdRangeOrTheActingObjectGiveZeroWithOneDebugLine) {
  // 16 lies inside the id range but stands for the acting object, so it is refused as well.
  // 0x610001 is one past the last id that resolves, 0x610000, and the negative values must not
  // wrap round into large valid ids.
  for (const std::int32_t ref : {-1, 16, 0x610001, INT32_MIN, 0x7FFFFFFF}) {
    SCOPED_TRACE(ref);
    // Starting each pass with empty fakes makes the comparison below mean exactly one line for
    // this reference.
    g_service_fakes = {};
    EXPECT_EQ(game_call<GameFn::object_resolve>(ref), 0u);
    EXPECT_EQ(g_service_fakes.prints,
              (std::vector<std::vector<std::uint32_t>>{
                  {kRejectedLine, static_cast<std::uint32_t>(ref)}}));
  }
  // Checked after the loop, so it covers all five references: a refusal comes before any resource
  // is read or any record is listed.
  EXPECT_TRUE(g_resource_blobs.loads.empty());
  EXPECT_TRUE(loaded().empty());
}

TEST_F(ObjectReferences, ZeroAndTheLastIdAreObjectsLoadedOnceAndResolvedToTheSameRecord) {
  for (const std::uint32_t id : {0u, 0x610000u}) {
    SCOPED_TRACE(id);
    // The header carries an id unlike either requested one, so the id check below can only pass if
    // resolving overwrites it.
    add_description(id, description_with(header_item(0x12345678)));
    g_service_fakes = {};

    const std::uint32_t record = game_call<GameFn::object_resolve>(id);
    // The count is taken after the first resolve because the blob loads are not reset between
    // passes; later calls are measured against it.
    const std::size_t loads = g_resource_blobs.loads.size();
    ASSERT_NE(record, 0u);
    EXPECT_EQ(rd32(record + kObjectId), id) << "the requested id replaces the header's";
    EXPECT_EQ(g_service_fakes.prints, (std::vector<std::vector<std::uint32_t>>{{kLoadedLine, id}}));
    EXPECT_EQ(game_call<GameFn::object_resolve>(id), record);
    EXPECT_EQ(game_call<GameFn::object_find>(id), record);
    EXPECT_EQ(g_service_fakes.prints.size(), 1u) << "the second resolve writes no line";
    EXPECT_EQ(g_resource_blobs.loads.size(), loads) << "and loads nothing";
  }
  // Two ids were resolved twice each, yet there are two records and two sprite set-ups: the set-up
  // belongs to the load, not to the resolve.
  EXPECT_EQ(loaded().size(), 2u);
  EXPECT_EQ(calls_of(GameFn::object_setup_sprite).size(), 2u);
}

TEST_F(ObjectReferences, WithNoObjectLoadedNothingIsFoundAndNoFlagIsSet) {
  EXPECT_EQ(game_call<GameFn::object_find>(0u), 0u);
  EXPECT_EQ(game_call<GameFn::object_find>(5u), 0u);
  // The answer is in the low byte only, so the upper bytes are masked off before comparing.
  for (const std::uint32_t mask : {0u, 1u, 0xFFFFFFFFu})
    EXPECT_EQ(game_call<GameFn::objects_any_flag>(mask) & 0xFF, 0u);
}

TEST_F(ObjectReferences, FlagQueriesTestTheFlagWordWithTheMask) {
  add_description(3, flagged_description(3, 0x85));  // flags 0xFFFFFF85
  add_description(4, flagged_description(4, 0x20));
  const struct {
    // Mask 0xFFDF is the low sixteen bits without 0x20, so object 4 must answer 0 although the
    // mask is wide. Mask 0 can match no flag at all.
    std::int32_t ref;
    std::uint32_t mask;
    std::uint32_t expected;
  } cases[] = {
      {3, 0x01, 1}, {3, 0x02, 0}, {3, 0x100, 1},  // the sign-extended byte sets the high bits
      {4, 0x20, 1}, {4, 0xFFDF, 0}, {4, 0, 0},
      {-5, 0xFFFFFFFF, 0},                         // no object: 0, nothing read at address 4
  };
  // Here the field offset is used as an address, which is the flag word of a record at address 0.
  // With all its bits set, a query that went on with a null record would answer 1 and fail the -5
  // case.
  wr32(kObjectFlags, 0xFFFFFFFF);
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.ref << " " << c.mask);
    EXPECT_EQ(game_call<GameFn::object_test_flags>(c.ref, c.mask) & 0xFF, c.expected);
    // The peek result is compared as a whole word, unlike the low-byte answer above, and only for
    // references that name an object.
    if (c.ref > 0) {
      EXPECT_EQ(game_call<GameFn::object_peek_flags>(c.ref, c.mask), c.expected);
    }
  }
  // Neither 0xFFFFFF85 nor 0x20 contains bit 0x40. Bit 0x20 comes from object 4 alone, and bit
  // 0x100 from the sign-extended flags of object 3.
  EXPECT_EQ(game_call<GameFn::objects_any_flag>(0x40u) & 0xFF, 0u);
  EXPECT_EQ(game_call<GameFn::objects_any_flag>(0x20u) & 0xFF, 1u);
  EXPECT_EQ(game_call<GameFn::objects_any_flag>(0x100u) & 0xFF, 1u);
}

TEST_F(ObjectReferences, PeekingAtAnObjectThatWasNotLoadedLeavesTheLoadedListAsItWas) {
  // `object_deactivate` as it promises: the record leaves the loaded list.
  fake_neighbour(GameFn::object_deactivate, [](const RecordedCall& call) {
    const std::uint32_t record = call.arguments[0];
    // The removal returns the list's head, which has to be stored back because the removed record
    // may have been the first one.
    wr32(kLoadedObjects, game_call<GameFn::list_remove>(rd32(kLoadedObjects), record));
    return 0u;
  });
  add_description(7, flagged_description(7, 0x40));
  add_description(8, flagged_description(8, 0x40));
  // Only 7 is loaded beforehand; 8 has nothing but a description, so each peek at it has to load
  // it first.
  const std::uint32_t kept = game_call<GameFn::object_resolve>(7);
  const std::vector<std::uint32_t> before = loaded();

  EXPECT_EQ(game_call<GameFn::object_peek_flags>(8u, 0x40u), 1);
  // The undoing must not depend on the answer, so 8 is peeked at once with a flag it has and once
  // with one it lacks.
  EXPECT_EQ(game_call<GameFn::object_peek_flags>(8u, 0x01u), 0);
  EXPECT_EQ(game_call<GameFn::object_peek_flags>(7u, 0x40u), 1);

  EXPECT_EQ(loaded(), before);
  const std::vector<NeighbourCall> deactivated = calls_of(GameFn::object_deactivate);
  ASSERT_EQ(deactivated.size(), 2u) << "each load of 8 is undone; 7 stays";
  EXPECT_NE(deactivated[0].arguments[0], kept);
  EXPECT_NE(deactivated[1].arguments[0], kept);
}

TEST_F(ObjectReferences, ABlankRecordIsMadeOnlyForAnIdThatIsNotLoaded) {
  const std::uint32_t blank = game_call<GameFn::object_create_blank>(9u);
  ASSERT_NE(blank, 0u);
  // The whole record is compared, not just the id and the tag, so a stray write to any other field
  // shows up.
  FieldBytes expected(kObjectRecordBytes);
  expected.set(kObjectId, 4, 9).set(kObjectTag, 4, kObjectTagValue);
  EXPECT_EQ(peek_bytes(blank, kObjectRecordBytes), expected.bytes());
  EXPECT_EQ(g_shell_fakes.allocs.back().size, kObjectRecordBytes);
  EXPECT_EQ(g_shell_fakes.allocs.back().line, 748u);
  EXPECT_TRUE(loaded().empty()) << "the blank record is on no list";

  // The blank record was on no list, so this resolve still loads object 9 normally. Only then does
  // the id count as loaded and the second request for a blank is refused.
  add_description(9, description_with(header_item()));
  game_call<GameFn::object_resolve>(9);
  g_service_fakes = {};
  // Taken after the resolve, whose own allocations would otherwise be counted against the refused
  // call.
  const std::size_t allocations = g_shell_fakes.allocs.size();
  EXPECT_EQ(game_call<GameFn::object_create_blank>(9u), 0u);
  EXPECT_EQ(g_service_fakes.prints,
            (std::vector<std::vector<std::uint32_t>>{{kBlankExistsLine, 0x5006B7, 0x5006A2, 744}}));
  EXPECT_EQ(g_shell_fakes.allocs.size(), allocations);
}

TEST_F(ObjectReferences, NoMemoryForABlankRecordEndsTheGame) {
  g_shell_fakes.alloc_fails = true;
  // The call is handed over as a function because a failed allocation ends the game instead of
  // returning 0, unlike an id that is already loaded.
  expect_game_end([] { game_call<GameFn::object_create_blank>(9u); });
  ASSERT_EQ(g_service_fakes.fatals.size(), 1u);
  EXPECT_EQ(g_service_fakes.fatals[0].code, 0u);
  EXPECT_EQ(peek_text(g_service_fakes.fatals[0].message), "Out of memory");
}

}  // namespace
