/*
 * Steps a ship through stages 0 to 6 and checks which parts of its model are flagged at each one.
 * A stage belongs to the ship but the flags belong to the model, so the tests read both after each
 * call. The flags are compared as strings of one character a part, with flags_at() working out the
 * expected string on its own from the stage.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "game/binding/game_function.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/space/destruction/destruction_test.h"

namespace {

class PartGroupStageTest : public DestructionTest {
 protected:
  static constexpr std::int32_t kParts = 80;
  static constexpr std::uint8_t kStagedKind = 9;
  static constexpr std::uint32_t kChanging = 0x10000000;

  void SetUp() override {
    DestructionTest::SetUp();
    ship = add_scene_ship({.kind = kStagedKind});
    model = Model(ModelListEntry(ship.object().lod_table().get()).model().get());
    // The fixture supplies the flag block itself, one byte for each part; the count is larger than
    // the last grouped part, 74, so writes past the groups show up too.
    model.part_count().set(kParts);
    model.part_flags_or_script().set(allocate(kParts));
  }

  // The part flags of the model, one character a part.
  std::string flags() const {
    std::string text;
    for (std::int32_t part = 0; part < kParts; ++part)
      text += static_cast<char>('0' + rd8(model.part_flags_or_script().get() + part));
    return text;
  }
  // The flags when every group but that of `stage` is set.
  static std::string flags_at(std::int32_t stage) {
    // Parts 12 to 74 form seven groups of nine: stage 0 leaves out 12 to 20, and stage 6 leaves
    // out 66 to 74, as (74 - 12) / 9 is 6. Parts 0 to 11 and 75 to 79 stay '0' at every stage.
    std::string text(kParts, '0');
    for (std::int32_t part = 12; part <= 74; ++part)
      if ((part - 12) / 9 != stage) text[part] = '1';
    return text;
  }

  void step(std::uint32_t direction) {
    game_call<GameFn::ship_update_part_visibility>(ship.address(), direction);
  }

  ShipRecord ship{0};
  Model model{0};
};

TEST_F(PartGroupStageTest, ANewShipShowsAllGroupsButStage0s) {
  ship.part_stage().set(3);
  game_call<GameFn::ship_init_part_visibility>(ship.address());
  EXPECT_EQ(flags(), flags_at(0));
  EXPECT_EQ(ship.part_stage().get(), 3);
}

// Direction 0 counts up and 1 counts down; 0x101 goes down as well. A stage outside 0 to 6 is
// taken as 0 before the step, so 9 going up ends at 1, and -2 going down stays at 0 and ends the
// change.
TEST_F(PartGroupStageTest, ADueStepMovesTheStageAndItsGroupsOrOnlyEndsTheChangeAtTheEnds) {
  struct Case {
    std::int32_t stage;
    std::uint32_t direction;
    std::int32_t after;
    bool changing;
  };
  for (const Case c : {Case{0, 0, 1, true}, Case{5, 0, 6, true}, Case{6, 0, 6, false},
                       Case{3, 1, 2, true}, Case{0, 1, 0, false}, Case{4, 0x101, 3, true},
                       Case{9, 0, 1, true}, Case{-2, 1, 0, false}}) {
    SCOPED_TRACE(testing::Message() << c.stage << " " << c.direction);
    const std::int32_t valid = c.stage < 0 || c.stage > 6 ? 0 : c.stage;
    ship.part_stage().set(c.stage);
    // A time equal to the clock already counts as due; the next test uses one tick more to hold
    // the step back.
    ship.next_stage_time().set(static_cast<std::int32_t>(kNow));
    // The bit starts opposite to what is expected, so the step itself has to set or clear it.
    ship.flags().set(c.changing ? 0 : kChanging);
    // The flags as the valid stage shows them.
    for (std::int32_t part = 12; part <= 74; ++part)
      wr8(model.part_flags_or_script().get() + static_cast<std::uint32_t>(part),
          flags_at(valid)[static_cast<std::size_t>(part)] - '0');
    forget_calls();
    step(c.direction);
    EXPECT_EQ(ship.part_stage().get(), c.after);
    EXPECT_EQ(flags(), flags_at(c.after));
    EXPECT_EQ((ship.flags().get() & kChanging) != 0, c.changing);
    ASSERT_EQ(calls_of(GameFn::camera_force_shot).size(), 1u);
    // The next step is due at once, as the game stores its time.
    EXPECT_EQ(ship.next_stage_time().get(), static_cast<std::int32_t>((kNow + 145) >> 1));
  }
}

// The fade check comes first: a fading ship even keeps its invalid stage 8. Without the fade, a
// ship that is not yet due has the stage corrected to 0, but its flags stay as they were and no
// camera shot is made.
TEST_F(PartGroupStageTest, AFadingOrNotYetDueShipTakesNoStep) {
  game_call<GameFn::ship_init_part_visibility>(ship.address());
  ship.fade_level().set(0x100);
  ship.part_stage().set(8);
  step(0);
  EXPECT_EQ(ship.part_stage().get(), 8);

  ship.fade_level().set(0);
  ship.next_stage_time().set(static_cast<std::int32_t>(kNow + 1));
  step(0);
  EXPECT_EQ(ship.part_stage().get(), 0);
  EXPECT_EQ(flags(), flags_at(0));
  EXPECT_TRUE(calls_of(GameFn::camera_force_shot).empty());
}

TEST_F(PartGroupStageTest, ShipsOfOneKindShareTheirPartFlags) {
  const ShipRecord twin = add_scene_ship({.kind = kStagedKind});
  // Pointing both ships at one model list makes them share the flag block, so the twin's step to
  // stage 1 changes what the first ship shows while that ship's own stage remains 0.
  twin.object().lod_table().set(ship.object().lod_table().get());
  game_call<GameFn::ship_init_part_visibility>(ship.address());
  game_call<GameFn::ship_update_part_visibility>(twin.address(), 0u);
  EXPECT_EQ(flags(), flags_at(1));
  EXPECT_EQ(ship.part_stage().get(), 0);
}

}  // namespace
