// What the game changed in an object survives its unloading: an object
// loaded from its description is changed, committed, taken out and loaded
// again, and comes back as it was left.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "game/binding/game_function.h"
#include "game/records/object_records.h"
#include "game/location_objects/script_records.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/support/description_builder.h"
#include "tests/game/location_objects/record_pool_test.h"

namespace {

constexpr std::int32_t kRoundTripId = 0x30012;  // 196626, listed in the number table

class ObjectStateRoundTrip : public PoolTest {
 protected:
  static std::uint32_t resolve() { return game_call<GameFn::object_resolve>(kRoundTripId); }
  static std::uint32_t trigger_of(std::uint32_t object) {
    return rd32(list_data(rd32(object + kObjectScripts + 4)).at(0) + kScriptEntryTrigger);
  }
  // What `object_deactivate` does once the changes are committed: the
  // object leaves the loaded list and its memory is given back, here
  // overwritten so that nothing can be read from it again.
  static void take_out(std::uint32_t object) {
    wr32(kLoadedObjects, game_call<GameFn::list_remove>(rd32(kLoadedObjects), object));
    const std::uint32_t companion = rd32(object + kObjectCompanion);
    for (std::uint32_t list = 0; list < kObjectActionKinds; ++list)
      game_call<GameFn::script_records_free>(rd32(object + kObjectScripts + 4 * list));
    for (std::uint32_t at = 0; at < kCompanionBytes; ++at) wr8(companion + at, 0xDD);
    for (std::uint32_t at = 0; at < kObjectRecordBytes; ++at) wr8(object + at, 0xDD);
  }
};

TEST_F(ObjectStateRoundTrip, AnObjectTakenOutComesBackWithEveryChangeAndItsTimerFromTheNewClock) {
  add_number_table("196626\n");
  DescriptionBuilder sections;
  sections.word(0x1103)
      .count(1)
      .group()
      .item(ScriptPayload(0x1106).fill(0xFF).set(kPayloadKey, 4).set(115, 3).set(117, 0))
      .item(ScriptPayload(0x1113).value(1))
      .end_group();
  add_description(kRoundTripId,
                  description_with(header_item(kRoundTripId).set(32, 1, 0x20), sections));
  set_clock(10000);

  const std::uint32_t object = resolve();
  ASSERT_EQ(rd32(object + kObjectFlags), 0x20u);
  // Changed as the game changes it: placed and timed by the location code,
  // its counter stepped, and a use of its trigger counted by a script run.
  wr32(object + kObjectFlags, 0x8060);
  wr32(object + kObjectX, 100);
  wr32(object + kObjectY, static_cast<std::uint32_t>(-20));
  wr8(object + kObjectScene, 5);
  wr32(object + kObjectTime, 10300);
  const std::uint32_t companion = rd32(object + kObjectCompanion);
  ASSERT_NE(companion, 0u);
  wr8(companion + kCompanionCounter, 9);
  wr32(companion + kCompanionFlags, 4);
  const std::uint32_t trigger = trigger_of(object);
  wr16(trigger + kTriggerUses, 2);
  wr8(trigger + kTriggerCounterMode, 1);
  wr8(trigger + kTriggerCounted, 1);
  wr32(object + kObjectChanges, 0x22);

  game_call<GameFn::object_commit_changes>(object);
  take_out(object);
  EXPECT_EQ(kinds_of(kRoundTripId), (std::vector<std::int32_t>{2, 32, 4}));
  set_clock(60000);

  const std::uint32_t again = resolve();

  ASSERT_NE(again, object);
  EXPECT_EQ(rd32(again + kObjectFlags), 0x8060u);
  EXPECT_EQ(rds32(again + kObjectX), 100);
  EXPECT_EQ(rds32(again + kObjectY), -20);
  EXPECT_EQ(rd8(again + kObjectScene), 5u);
  EXPECT_EQ(rd32(again + kObjectTime), 60300u) << "300 clock units left, as at the commit";
  EXPECT_EQ(rd32(again + kObjectChanges), 0u);
  const std::uint32_t companion_again = rd32(again + kObjectCompanion);
  EXPECT_EQ(rds8(companion_again + kCompanionCounter), 9);
  EXPECT_EQ(rd32(companion_again + kCompanionFlags), 0u);
  const std::uint32_t trigger_again = trigger_of(again);
  EXPECT_EQ(rds16(trigger_again + kTriggerUses), 2);
  EXPECT_EQ(rds8(trigger_again + kTriggerCounterMode), 1);
  EXPECT_EQ(rd8(trigger_again + kTriggerCounted), 0u);
}

}  // namespace
