// The screen's step: the sliders paced by the game clock towards the
// destination (or, without one, the vertical slider running up forever),
// the marker and its sound on arrival, and the door serviced only when the
// dialog loop asks.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "game/binding/game_function.h"
#include "game/partyscreen/party_screen_state.h"
#include "game/records/game_clock.h"
#include "game/records/sprite_record.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/partyscreen/party_screen_test.h"

namespace {

// The four sprite records lie end to end, each Sprite::kBytes after the one before, so writing a
// field of one leaves the others alone.
constexpr std::uint32_t kSlideGate = 0x00C00000;
constexpr std::uint32_t kVerticalSlider = kSlideGate + Sprite::kBytes;
constexpr std::uint32_t kHorizontalSlider = kVerticalSlider + Sprite::kBytes;
constexpr std::uint32_t kSlideMarker = kHorizontalSlider + Sprite::kBytes;
constexpr std::uint32_t kSlidingSound = 0x00C20000;
constexpr std::uint32_t kPassControl = 0x00C30000;

// Every test starts with a shown gate, both sliders short of their targets and a step that is due
// at once; each then changes the one condition it is about.
class PartySlide : public PartyScreenTest {
 protected:
  void SetUp() override {
    PartyScreenTest::SetUp();
    PartyState::gate_sprite.set(kSlideGate);
    PartyState::vertical_slider.set(kVerticalSlider);
    PartyState::horizontal_slider.set(kHorizontalSlider);
    PartyState::marker_sprite.set(kSlideMarker);
    Sprite(kSlideGate).set_flags(Sprite::kShown);
    PartyState::sound(kMode1SlideSound).entry().set(kSlidingSound);
    for (const GameFn quiet : {GameFn::sound_stop, GameFn::play_sound_and_wait,
                               GameFn::mode1_door_open, GameFn::mode1_door_close})
      fake_neighbour(quiet);
    fake_neighbour(GameFn::mode1_door_wanted, [this](const NeighbourCall&) { return wanted_; });
    // A row target equal to this 300 means there is none. The default target of 301 therefore
    // counts as a destination, and the test without one passes 300.
    wr16(PartyState::kSlideTargets + 2, 300);  // no destination
    start_slide(297, 301, 51, 57);
    wr32(kGameClock, 1000);
    // With the clock at 1000 and the next time at 0, the first step moves the slide without
    // waiting.
    PartyState::next_slide_time.set(0);
  }

  // The arguments go in pairs of start and target, vertical pair first. Both arrived flags are
  // cleared too, since a finished slide stands still.
  static void start_slide(std::int32_t y, std::int32_t row, std::int32_t x, std::int32_t column) {
    PartyState::vertical_y.set(y);
    PartyState::vertical_target.set(row);
    PartyState::horizontal_x.set(x);
    PartyState::horizontal_target.set(column);
    PartyState::vertical_arrived.set(0);
    PartyState::horizontal_arrived.set(0);
  }

  // The control defaults to 0, the form of the call that leaves the door alone; the result is read
  // as signed because the tests expect -1.
  static std::int32_t step(std::uint32_t control = 0) {
    return static_cast<std::int32_t>(game_call<GameFn::mode1_scene_step>(control, 0u, 0u));
  }

  // "v 235 297": the sliders' and the marker's placements, in order.
  std::vector<std::string> placements() const {
    // A sprite that is none of the three is kept as "?", so an unexpected placement fails the
    // comparison instead of vanishing from the list.
    std::vector<std::string> lines;
    for (const NeighbourCall& call : calls_of(GameFn::sprite_set_position)) {
      const char* name = call.arguments[0] == kVerticalSlider     ? "v"
                         : call.arguments[0] == kHorizontalSlider ? "h"
                         : call.arguments[0] == kSlideMarker      ? "m"
                                                                  : "?";
      lines.push_back(std::string(name) + " " +
                      std::to_string(static_cast<std::int32_t>(call.arguments[1])) + " " +
                      std::to_string(static_cast<std::int32_t>(call.arguments[2])));
    }
    return lines;
  }

  // What the faked mode1_door_wanted answers; it is read at each call, so a test can change it
  // between steps. 1 leads to opening and 3 to closing.
  std::uint32_t wanted_ = 3;
};

// A slider is placed before it moves on, so its start value appears as well: rows 297, 299, 301 in
// steps of 2, then columns 51, 54, 57 in steps of 3. The horizontal slider waits for the vertical
// one, and the marker takes the column 57 that was reached. After the move at 1000 the next is due
// 20 units later, so 1010 is too early; the move at 1084 leaves the next time at 1104.
TEST_F(PartySlide, TheSlidersStepOncePerTwentyClockUnitsThenTheMarkerShowsWithItsSound) {
  for (const std::uint32_t clock : {1000u, 1010u, 1020u, 1021u, 1040u, 1042u, 1063u, 1084u}) {
    wr32(kGameClock, clock);
    EXPECT_EQ(step(), -1);
  }
  EXPECT_EQ(placements(),
            (std::vector<std::string>{"v 235 297", "v 235 299", "v 235 301", "h 51 414", "h 54 414",
                                      "h 57 414", "m 57 319"}));
  EXPECT_EQ(PartyState::next_slide_time.get(), 1104);
  EXPECT_EQ(PartyState::vertical_arrived.get(), 1);
  EXPECT_EQ(PartyState::horizontal_arrived.get(), 1);
  EXPECT_TRUE(Sprite(kSlideMarker).has_flag(Sprite::kShown));
  EXPECT_EQ(Sprite(kSlideMarker).sequence().get(), 1);
  ASSERT_EQ(calls_of(GameFn::sound_stop).size(), 1u);
  EXPECT_EQ(calls_of(GameFn::sound_stop)[0].arguments[0], kSlidingSound);
  ASSERT_EQ(calls_of(GameFn::play_sound_and_wait).size(), 1u);
  EXPECT_EQ(calls_of(GameFn::play_sound_and_wait)[0].arguments[0], 0x4F738Au);
  EXPECT_EQ(calls_of(GameFn::play_sound_and_wait)[0].arguments[1], 1u);
  // A finished slide stands still.
  clear_neighbour_calls();
  // The time is far past 1104, so it is the arrival and not the pacing that holds the sliders.
  wr32(kGameClock, 2000);
  step();
  EXPECT_TRUE(placements().empty());
  EXPECT_TRUE(calls_of(GameFn::play_sound_and_wait).empty());
}

TEST_F(PartySlide, WithoutADestinationOnlyTheVerticalSliderRunsAndNothingArrives) {
  start_slide(297, 300, 51, 57);
  // Clock steps of 21 are longer than the pace of 20, so each of the 20 calls is due.
  for (std::uint32_t clock = 1000; clock < 1400; clock += 21) {
    wr32(kGameClock, clock);
    step();
  }
  // The six characters cover the slider's letter and its column and leave the row free.
  for (const std::string& line : placements()) EXPECT_EQ(line.substr(0, 6), "v 235 ");
  // Twenty steps make six rounds of three with two placements each, and two steps more: 12 + 2 =
  // 14.
  EXPECT_EQ(placements().size(), 14u);  // 297 and 299, then back to 297 on every third step
  EXPECT_EQ(PartyState::horizontal_x.get(), 51);
  EXPECT_EQ(PartyState::vertical_arrived.get(), 0);
  EXPECT_EQ(PartyState::horizontal_arrived.get(), 0);
  EXPECT_FALSE(Sprite(kSlideMarker).has_flag(Sprite::kShown));
  EXPECT_TRUE(calls_of(GameFn::play_sound_and_wait).empty());
}

// The hidden gate and the gate of 0 are tried one after the other on the same slide; the row still
// at 297 shows that it doesn't run on unseen.
TEST_F(PartySlide, AHiddenOrMissingGateStopsTheSlide) {
  Sprite(kSlideGate).clear_flags(Sprite::kShown);
  step();
  PartyState::gate_sprite.set(0);
  step();
  EXPECT_TRUE(placements().empty());
  EXPECT_EQ(PartyState::vertical_y.get(), 297);
}

TEST_F(PartySlide, OnlyTheDialogLoopsCallServicesTheDoor) {
  // Whichever state is wanted, a step with control 0 doesn't even ask for it.
  for (const std::uint32_t wanted : {1u, 3u}) {
    wanted_ = wanted;
    step();
    EXPECT_TRUE(
        calls_among({GameFn::mode1_door_wanted, GameFn::mode1_door_open, GameFn::mode1_door_close})
            .empty());
  }
  struct Case {
    std::uint32_t wanted;
    GameFn runs;
  };
  for (const Case& c : {Case{1, GameFn::mode1_door_open}, Case{3, GameFn::mode1_door_close}}) {
    clear_neighbour_calls();
    wanted_ = c.wanted;
    EXPECT_EQ(step(kPassControl), -1);
    // The question itself is left out of this list, so its size counts door movements alone.
    const std::vector<NeighbourCall> door =
        calls_among({GameFn::mode1_door_open, GameFn::mode1_door_close});
    ASSERT_EQ(door.size(), 1u);
    EXPECT_EQ(door[0].function, c.runs);
  }
}

}  // namespace
