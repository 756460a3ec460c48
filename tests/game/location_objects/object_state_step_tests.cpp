// Object state stepping: the counter lowered by an amount, the state it
// calls for, the threshold and zero scripts, the crossing times, and a
// character's pose with its settling distance and its sound.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "game/binding/game_function.h"
#include "game/crt/guest_text.h"
#include "game/records/sprite_record.h"
#include "game/records/game_clock.h"
#include "game/records/object_records.h"
#include "game/location_objects/object_state_steps.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/support/image_texts.h"
#include "tests/game/location_objects/object_action_test.h"

namespace {

// Lowers an object's counter through the step function and checks what follows: the new state, the
// scripts run, the crossing times, the save and, for characters, a pose. The functions around the
// step are replaced by fakes that record their calls. These records grow through a test, so table
// cases compare against counts taken before the step. The later fixture leaves the pose function
// real and fakes the sprite placing and the sound beneath it, so a pose can be reached directly or
// by way of a step.
constexpr std::uint32_t kStepClock = 5000;
// Unlike the step's clock, so a time that was left alone differs from one that was stamped.
constexpr std::uint32_t kEarlierCrossing = 77;
constexpr std::int32_t kSteppedThing = 0x30101;
// An arbitrary value that must come back unchanged as the step's own answer.
constexpr std::uint32_t kSaveAnswer = 0x00E40040;

class StateSteps : public ObjectActionTest {
 protected:
  void SetUp() override {
    ObjectActionTest::SetUp();
    wr32(kGameClock, kStepClock);
    fake_neighbour(GameFn::refresh_location_objects);
    // The save of the companion's values finds the step marked and gives
    // back its own answer, which the step answers.
    fake_neighbour(GameFn::object_ext4_get, [](const RecordedCall& call) {
      const std::uint32_t companion = rd32(call.arguments[0] + kObjectCompanion);
      // Checked during the call, because the order matters: the step has to mark the companion
      // before it asks for the save.
      EXPECT_NE(rd32(companion + kCompanionFlags) & kCompanionCounterStepped, 0u);
      return kSaveAnswer;
    });
  }

  // An object with a sprite, a companion whose crossing times are earlier,
  // and a recording script on each stage's list when asked.
  std::uint32_t stepped_object(std::int32_t id, std::int8_t counter, std::int8_t threshold,
                               std::uint8_t done, bool with_scripts) {
    // A counter above the threshold with `done` at 0 is an object whose first crossing is still to
    // come; `done` at 1 says the threshold stage has already run.
    const std::uint32_t object = make_thing(id);
    wr32(object + kObjectSprite, fixture_block(Sprite::kBytes));
    const std::uint32_t companion = give_companion(object, 0, counter, threshold);
    wr8(companion + kCompanionThresholdDone, done);
    wr32(companion + kCompanionCrossingTime, kEarlierCrossing);
    wr32(companion + kCompanionCrossingTimeCopy, kEarlierCrossing);
    if (with_scripts) {
      threshold_script_ = recording_script(0);
      zero_script_ = recording_script(0);
      wr32(companion + kCompanionThresholdScripts, threshold_script_);
      wr32(companion + kCompanionZeroScripts, zero_script_);
    }
    return object;
  }

  // The scripts of the object made last with scripts; a case without them leaves the earlier
  // values, which it then must not expect to run.
  std::uint32_t threshold_script_ = 0, zero_script_ = 0;
};

// The low byte of the amount is subtracted in 8 bits, and a negative result is stored as -1. So 1
// - 3 gives 255, not 254, while -100 - 100 wraps to 56 and counts as positive. An amount of 0x1FF
// counts as -1 and raises 5 to 6. The times are stamped when the counter is at or below the
// threshold and the threshold stage had not run; a character then also poses.
TEST_F(StateSteps, TheNewCounterSetsTheStateRunsItsStagesScriptsAndStampsTheFirstCrossing) {
  fake_neighbour(GameFn::character_play_pose);
  enum Scripts { none, threshold, zero };
  struct Case {
    const char* name;
    std::int32_t id;
    std::int8_t counter, threshold;
    std::uint8_t done;
    std::uint32_t amount;
    bool with_scripts;
    std::uint8_t counter_after, state;
    Scripts ran;
    bool stamped, posed;
  };
  // With the threshold stage done, a counter of 1 gives state 1 although the threshold is 2; at 0
  // the state is 2 and the zero scripts run, even for an amount of 0. A negative counter gives
  // state 3.
  for (const Case& c : {
           Case{"threshold reached", 3, 5, 2, 0, 3, true, 2, 2, threshold, true, true},
           Case{"threshold passed before", 3, 2, 2, 1, 1, true, 1, 1, none, false, false},
           Case{"crossing nothing", 3, 10, 2, 0, 3, true, 7, 1, none, false, false},
           Case{"below zero", 3, 1, 2, 0, 3, true, 255, 3, zero, true, true},
           Case{"below zero after the threshold", 3, 1, 2, 1, 3, true, 255, 3, zero, false, false},
           Case{"below zero without scripts", 3, 0, 2, 0, 1, false, 255, 3, none, true, true},
           Case{"amount 0 at 0", 3, 0, 2, 1, 0, true, 0, 2, zero, false, false},
           Case{"low byte of the amount", 3, 5, 2, 0, 0x1FF, true, 6, 1, none, false, false},
           Case{"wraps up from below", 3, -100, -128, 1, 100, true, 56, 1, none, false, false},
           Case{"no character", kSteppedThing, 5, 2, 0, 3, true, 2, 2, threshold, true, false},
       }) {
    SCOPED_TRACE(c.name);
    const std::uint32_t object = stepped_object(c.id, c.counter, c.threshold, c.done,
                                                c.with_scripts);
    const std::uint32_t companion = rd32(object + kObjectCompanion);
    // Runs and poses from earlier cases stay recorded, so each case looks only at what was added
    // after this point.
    const std::size_t runs = script_runs().size();
    const std::size_t poses = calls_of(GameFn::character_play_pose).size();

    EXPECT_EQ(game_call<GameFn::object_step_state>(object, 4, c.amount), kSaveAnswer);
    EXPECT_EQ(calls_of(GameFn::object_ext4_get).back().arguments[0], object);
    EXPECT_EQ(rd8(companion + kCompanionCounter), c.counter_after);
    EXPECT_EQ(rd8(object + kObjectState), c.state);
    std::vector<ScriptRun> expected_runs;
    if (c.ran != none)
      expected_runs.push_back(
          {c.ran == threshold ? threshold_script_ : zero_script_, 0, object, -1, -1, -1, -1});
    EXPECT_EQ(std::vector<ScriptRun>(script_runs().begin() + static_cast<std::ptrdiff_t>(runs),
                                     script_runs().end()),
              expected_runs);
    const std::uint32_t crossing = c.stamped ? kStepClock : kEarlierCrossing;
    EXPECT_EQ(rd32(companion + kCompanionCrossingTime), crossing);
    EXPECT_EQ(rd32(companion + kCompanionCrossingTimeCopy), crossing);
    // Reaching the threshold sets the mark. Falling straight below zero runs the zero scripts
    // instead and leaves the mark at 0, although the times are stamped.
    EXPECT_EQ(rd8(companion + kCompanionThresholdDone), c.done || c.ran == threshold ? 1 : 0);
    const std::vector<NeighbourCall> posed = calls_of(GameFn::character_play_pose);
    ASSERT_EQ(posed.size() - poses, c.posed ? 1u : 0u);
    if (c.posed) {
      EXPECT_EQ(posed.back().arguments[0], rd32(object + kObjectSprite));
      EXPECT_EQ(posed.back().arguments[1], static_cast<std::uint32_t>(c.id));
      EXPECT_EQ(posed.back().arguments[2], 4u);
    }
  }
}

// The id 16 is the first past the characters. Each step takes the counter from 5 to 4, above the
// threshold of 2, so the refresh does not depend on a crossing.
TEST_F(StateSteps, OnlyACharacterRefreshesTheLocationsObjects) {
  fake_neighbour(GameFn::character_play_pose);
  for (const std::int32_t id : {3, kSteppedThing, 16}) {
    const std::size_t before = calls_of(GameFn::refresh_location_objects).size();
    game_call<GameFn::object_step_state>(stepped_object(id, 5, 2, 0, false), 0, 1u);
    EXPECT_EQ(calls_of(GameFn::refresh_location_objects).size() - before, id < 16 ? 1u : 0u);
    EXPECT_TRUE(id < 16 || calls_of(GameFn::character_play_pose).empty());
  }
  EXPECT_EQ(calls_of(GameFn::refresh_location_objects).back().arguments[0], 0u);
}

// The answer is 0 and not the save's, which shows that the step gave up before saving.
TEST_F(StateSteps, ANullObjectOrOneWithoutCompanionChangesNothing) {
  fake_neighbour(GameFn::character_play_pose);
  const std::uint32_t object = make_thing(3);
  EXPECT_EQ(game_call<GameFn::object_step_state>(0u, 0, 1u), 0u);
  EXPECT_EQ(game_call<GameFn::object_step_state>(object, 0, 1u), 0u);
  EXPECT_EQ(rd8(object + kObjectState), 0u);
  for (const GameFn neighbour : {GameFn::refresh_location_objects, GameFn::object_ext4_get,
                                 GameFn::object_run_scripts})
    EXPECT_TRUE(calls_of(neighbour).empty());
}

// Works on the real pose function, with the calls it makes to the sprite and the sound recorded.
class CharacterPoses : public StateSteps {
 protected:
  void SetUp() override {
    StateSteps::SetUp();
    const std::array<ImageText, 1> format{{{kPoseSoundNameFormat, "P%02d-%d"}}};
    poke_image_texts(format, kPoseSoundNameFormat + 13);
    fake_neighbour(GameFn::sprite_set_position);
    fake_neighbour(GameFn::play_sound_and_wait, [this](const RecordedCall& call) {
      // The name is read while the call is running, since later poses may write another one into
      // the buffer.
      sound_names_.push_back(read_guest_text(call.arguments[0], 64));
      EXPECT_EQ(call.arguments[1], 0u);
      return 0u;
    });
    // A negative number means no sound, so tests about position and sequence stay silent.
    set_sound_number(kActor, -1);
  }
  // A character whose sprite stands at (x, y) while its object point is
  // (point_x, point_y).
  std::uint32_t posing_character(std::int16_t x, std::int16_t y, std::int16_t point_x,
                                 std::int16_t point_y) {
    // Counter 5 and threshold 2: a step by 3 reaches the threshold and so leads to a pose.
    const std::uint32_t object = stepped_object(kActor, 5, 2, 0, false);
    const Sprite sprite(rd32(object + kObjectSprite));
    sprite.x().set(x);
    sprite.y().set(y);
    sprite.record_x_before_step().set(point_x);
    sprite.record_y_before_step().set(point_y);
    // The pose call is handed the sprite, the id and the facing, but not the object; this link
    // ties the sprite to it.
    sprite.linked_record().set(object);
    return object;
  }
  static void set_sound_number(std::int32_t id, std::int16_t number) {
    // The numbers form a table of 16-bit entries indexed by character id.
    wr16(kPoseSoundNumbers + 2 * static_cast<std::uint32_t>(id), static_cast<std::uint16_t>(number));
  }
  static void pose(std::uint32_t object, std::int32_t facing) {
    game_call<GameFn::character_play_pose>(rd32(object + kObjectSprite), kActor, facing);
  }

  std::vector<std::string> sound_names_;
};

// Each axis is judged by itself, with 9 still inside: a sprite at (109, -14) settles on (100, -5),
// and one at (110, -5) stays where it is.
TEST_F(CharacterPoses, ASpriteWithinNinePixelsOnBothAxesSettlesOnItsObjectsPosition) {
  struct Case {
    std::int16_t dx, dy;
    bool settles;
  };
  for (const Case& c : {Case{0, 0, true}, Case{9, -9, true}, Case{-9, 9, true},
                        Case{10, 0, false}, Case{0, -10, false}, Case{-10, -10, false}}) {
    const std::uint32_t object = posing_character(100 + c.dx, -5 + c.dy, 100, -5);
    const std::size_t before = calls_of(GameFn::sprite_set_position).size();
    pose(object, 2);
    const std::vector<NeighbourCall> placed = calls_of(GameFn::sprite_set_position);
    ASSERT_EQ(placed.size() - before, c.settles ? 1u : 0u) << c.dx << ", " << c.dy;
    if (c.settles) {
      // The position is passed as 32-bit words, so -5 arrives as 0xFFFFFFFB.
      EXPECT_EQ(std::vector<std::uint32_t>(placed.back().arguments.begin(),
                                           placed.back().arguments.begin() + 4),
                (std::vector<std::uint32_t>{rd32(object + kObjectSprite), 100, 0xFFFFFFFB, 0}));
    }
    // The object takes its sprite's object point either way.
    EXPECT_EQ(rds32(object + kObjectX), 100);
    EXPECT_EQ(rds32(object + kObjectY), -5);
    // Facing 2 gives sequence 62, and facing 6 in the next test gives 66. The sequence starts
    // whether or not the sprite settled.
    EXPECT_EQ(rds16(object + kObjectSequence), 62);
  }
}

// Goes through the step so that the facing is the one the step hands on: 5 - 3 reaches the
// threshold, the pose follows, and -1 becomes facing 6.
TEST_F(CharacterPoses, APoseStopsTheWalkAndStartsTheSequenceOfItsFacing) {
  const std::uint32_t object = posing_character(10, 10, 10, 10);
  const std::uint32_t sprite = rd32(object + kObjectSprite);
  // A negative facing steps as facing 6.
  game_call<GameFn::object_step_state>(object, -1, 3u);
  EXPECT_EQ(calls_of(GameFn::sprite_free_path).at(0).arguments[0], sprite);
  const std::vector<NeighbourCall> sequences = calls_of(GameFn::sprite_set_sequence);
  ASSERT_EQ(sequences.size(), 1u);
  EXPECT_EQ(sequences[0].arguments[0], sprite);
  EXPECT_EQ(sequences[0].arguments[1], 66u);
  EXPECT_EQ(rds16(object + kObjectSequence), 66);
}

TEST_F(CharacterPoses, TheCharactersPoseSoundIsNamedFromItsNumberAndCutToItsBuffer) {
  const std::uint32_t object = posing_character(0, 0, 0, 0);
  // Both ends of the negative range are silent, while 0 below is a valid number and plays.
  for (const std::int16_t number : {-1, -32768}) {
    set_sound_number(kActor, number);
    pose(object, 0);
  }
  EXPECT_TRUE(sound_names_.empty());
  set_sound_number(kActor, 0);
  pose(object, 0);
  set_sound_number(kActor, 417);
  pose(object, 0);
  // The id is padded to two digits and the number is not, giving P03-0 for character 3.
  EXPECT_EQ(sound_names_, (std::vector<std::string>{"P03-0", "P03-417"}));

  const std::array<ImageText, 1> long_format{{{kPoseSoundNameFormat, "POSE-SOUND-%d-%d-LONGER"}}};
  poke_image_texts(long_format, kPoseSoundNameFormat + 40);
  pose(object, 0);
  // The full name would be POSE-SOUND-3-417-LONGER, 23 characters; 19 remain, which with the
  // terminator make 20 bytes.
  EXPECT_EQ(sound_names_.back(), "POSE-SOUND-3-417-LO");
}

}  // namespace
