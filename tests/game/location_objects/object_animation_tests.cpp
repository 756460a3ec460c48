// The blocking object animation with every neighbour faked and recorded: the
// modal dialog pass, the frame flush through its replacement in the map, the
// anchor computation, the beam effect and its control, the sound, and a
// timer that moves the game clock on each poll. Covers the turn toward the
// target, the target point, the trigger wait, the paced beam, the sound wait
// and the flags a character's sprite is left with.
#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "game/binding/game_function.h"
#include "game/interface/beam_effect.h"
#include "game/interface/points.h"
#include "game/records/ui_control.h"
#include "game/pictures/sprite_globals.h"
#include "game/records/sprite_record.h"
#include "game/records/game_clock.h"
#include "game/shell/small_routines.h"
#include "game/location_objects/object_animation.h"
#include "game/records/object_records.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/interrupts.h"
#include "runtime/platform/host_clock.h"
#include "tests/game/support/script_test.h"
#include "tests/support/fake_host_clock.h"

namespace {

// A registry slot lent to the game's timer handler.
constexpr GameFn kAnimationTimerSlot = GameFn::menu_resume_button;
constexpr std::uint32_t kAnimationStart = 1000;
constexpr std::uint32_t kEffectVolume = 90;
constexpr std::uint32_t kEffectSound = 0x00C00000;
constexpr std::int32_t kAnimatedCharacter = 3;
constexpr std::int32_t kAnimatedThing = 0x30101;
constexpr std::int16_t kAnchorX = 77, kAnchorY = 66;

unsigned g_timer_interrupts = 0;

// The game's timer handler as the animation sees it: one clock unit per
// interrupt. It asks for no further poll, so that only the animation's own
// polls move the clock.
void animation_timer_handler() {
  ++g_timer_interrupts;
  wr32(kGameClock, rd32(kGameClock) + 1);
}

std::pair<std::int16_t, std::int16_t> point_at(std::uint32_t address) {
  const Point2D point(address);
  return {point.x().get(), point.y().get()};
}

class ObjectAnimation : public ScriptTest {
 protected:
  void SetUp() override {
    ScriptTest::SetUp();
    set_host_clock(&clock_);
    rt_set_pm_vector(kTimerVector, game_function_info(kAnimationTimerSlot).guest_address);
    rt_poll_timer_and_input();  // the first poll only sets the time of the first period
    g_timer_interrupts = 0;
    wr32(kGameClock, kAnimationStart);
    wr32(kSoundVolume, kEffectVolume);
    wr8(kBeamEffect + 26, 0);
    fake_world();
  }
  void TearDown() override {
    set_host_clock(nullptr);
    ScriptTest::TearDown();
  }

  void fake_world() {
    for (const GameFn neighbour :
         {GameFn::rt_hook_hr_flush, GameFn::sprite_free_path, GameFn::sprite_clear_sequence,
          GameFn::sprite_set_sequence, GameFn::control_set_layer, GameFn::destroy_control,
          GameFn::sound_release, GameFn::scene_update})
      fake_neighbour(neighbour);
    fake_neighbour(GameFn::run_modal_dialog, [this](const RecordedCall&) {
      wr32(kGameClock, rd32(kGameClock) + dialog_clock_step_);
      return 0u;
    });
    fake_neighbour(GameFn::compute_object_anchor, [this](const RecordedCall& call) {
      const std::int16_t shift = static_cast<std::int16_t>(anchors_++);
      game_call<GameFn::point_set_x>(call.arguments[2], kAnchorX + shift);
      game_call<GameFn::point_set_y>(call.arguments[2], kAnchorY + shift);
      wr32(call.arguments[3], static_cast<std::uint32_t>(trigger_step_));
      return 0u;
    });
    fake_neighbour(GameFn::sprite_get_sequence_state,
                   [this](const RecordedCall&) { return sequence_states_++; });
    fake_neighbour(GameFn::sound_open_stream, [this](const RecordedCall&) { return sound_; });
    fake_neighbour(GameFn::sound_is_playing, [this](const RecordedCall&) -> std::uint32_t {
      if (sound_passes_ == 0) return 0x100;  // only the low byte counts
      --sound_passes_;
      return 1;
    });
    fake_neighbour(GameFn::setup_beam_effect, [this](const RecordedCall& call) {
      beam_points_ = {point_at(call.arguments[1]), point_at(call.arguments[2])};
      step_interrupts_.clear();
      wr8(call.arguments[0] + 26, 1);
      return call.arguments[0];
    });
    fake_neighbour(GameFn::create_beam_effect_control,
                   [this](const RecordedCall&) { return control_; });
    fake_neighbour(GameFn::draw_beam_effect, [this](const RecordedCall& call) {
      step_interrupts_.push_back(g_timer_interrupts);
      if (control_ != 0) {
        EXPECT_NE(UiControl(control_).flags().get() & kControlErase, 0u);
        UiControl(control_).clear_flags(kControlErase);
      }
      if (step_interrupts_.size() == 1) wr32(kGameClock, rd32(kGameClock) + stall_);
      if (step_interrupts_.size() == beam_steps_) wr8(call.arguments[0] + 26, 0);
      return 0u;
    });
  }

  // An object at (x, y) with the box width x height, and a sprite in state
  // 1 at the same place unless told otherwise.
  std::uint32_t object_at(std::int32_t id, std::int32_t x, std::int32_t y, std::int16_t width,
                          std::int16_t height, bool with_sprite = true) {
    const std::uint32_t object = make_object(id, 0, x, y);
    wr16(object + kObjectWidth, static_cast<std::uint16_t>(width));
    wr16(object + kObjectHeight, static_cast<std::uint16_t>(height));
    if (with_sprite) {
      const Sprite sprite(fixture_block(Sprite::kBytes));
      sprite.x().set(static_cast<std::int16_t>(x));
      sprite.y().set(static_cast<std::int16_t>(y));
      wr32(object + kObjectSprite, sprite.address());
      wr32(object + kObjectSpriteState, 1);
    }
    return object;
  }
  static Sprite sprite_of(std::uint32_t object) { return Sprite(rd32(object + kObjectSprite)); }

  static void animate(std::uint32_t actor, std::uint32_t target) {
    game_call<GameFn::object_animate_blocking>(actor, target);
  }
  // The target point handed to the beam effect.
  std::pair<std::int16_t, std::int16_t> target_point() const { return beam_points_.first; }
  std::vector<std::uint32_t> sequences_set() const {
    std::vector<std::uint32_t> sequences;
    for (const NeighbourCall& call : calls_of(GameFn::sprite_set_sequence))
      sequences.push_back(call.arguments[1]);
    return sequences;
  }

  OnePeriodPerLook clock_;
  ScopedGameFunction timer_{kAnimationTimerSlot,
                            &game_function<&animation_timer_handler, ReturnFrame::interrupt>};
  std::uint32_t dialog_clock_step_ = 0;
  std::uint32_t anchors_ = 0;
  std::int32_t trigger_step_ = 6;
  std::uint32_t sequence_states_ = 100;
  std::uint32_t sound_ = 0;
  unsigned sound_passes_ = 0;
  std::uint32_t control_ = 0;
  std::uint32_t stall_ = 0;
  std::size_t beam_steps_ = 1;
  std::pair<std::pair<std::int16_t, std::int16_t>, std::pair<std::int16_t, std::int16_t>>
      beam_points_;
  std::vector<unsigned> step_interrupts_;
};

TEST_F(ObjectAnimation, ACharacterTurnsTowardTheTargetByItsPlaceAgainstTheActorsRectangle) {
  // The actor's rectangle: x 80 to 120, y 170 to 200.
  struct Case {
    std::int32_t x, y;
    std::uint32_t sequence;
  };
  for (const Case& c : {Case{100, 100, 12}, Case{100, 250, 18}, Case{100, 180, 18},
                        Case{150, 200, 17}, Case{50, 200, 21}, Case{50, 250, 19},
                        Case{150, 250, 17}, Case{50, 100, 22}, Case{150, 100, 14},
                        Case{80, 169, 12}, Case{79, 170, 21}, Case{120, 201, 17},
                        Case{119, 201, 18}}) {
    clear_neighbour_calls();
    const std::uint32_t actor = object_at(kAnimatedCharacter, 100, 200, 40, 60);
    animate(actor, object_at(kAnimatedThing, c.x, c.y, 0, 0, false));
    EXPECT_EQ(sequences_set(), std::vector<std::uint32_t>{c.sequence}) << c.x << ", " << c.y;
    const std::vector<NeighbourCall> turns =
        calls_among({GameFn::sprite_clear_sequence, GameFn::sprite_set_sequence});
    ASSERT_EQ(turns.size(), 2u);
    EXPECT_EQ(turns[0].function, GameFn::sprite_clear_sequence);
    EXPECT_EQ(turns[0].arguments[0], sprite_of(actor).address());
    const std::vector<NeighbourCall> anchors = calls_of(GameFn::compute_object_anchor);
    ASSERT_EQ(anchors.size(), 2u);
    EXPECT_EQ(anchors[1].arguments[4], c.sequence - 12);
  }
}

TEST_F(ObjectAnimation, TheTargetPointComesFromAShownSpritesScaledPointElseFromTheRecord) {
  struct Case {
    const char* name;
    std::int32_t sprite_state;
    std::int16_t point_x, point_y;
    std::uint32_t flags;
    std::int16_t height;
    std::pair<std::int16_t, std::int16_t> expected;
  };
  // The sprite stands at (200, 150), its hotspot offset is (1, 4); the
  // record is at (300, 400) and the sprite's shown height is 50.
  for (const Case& c : {
           Case{"sprite point", 1, 3, -2, 0, 0, {202, 144}},
           // 3 -> 2 and -2 -> 0 (toward zero), 1 -> 1 and 4 -> 2.
           Case{"scaled by a half", 1, 3, -2, Sprite::kScaled, 0, {201, 148}},
           Case{"point (0, 0)", 1, 0, 0, 0, 0, {300, 375}},
           Case{"sprite not shown", 0, 3, -2, 0, 0, {300, 375}},
           Case{"the record's height", 0, 3, -2, 0, 31, {300, 385}},
           Case{"a negative height", 0, 3, -2, 0, -31, {300, 415}},
           Case{"sprite point of x -1", 1, -200, 0, 0, 0, {300, 375}},
       }) {
    SCOPED_TRACE(c.name);
    const std::uint32_t target = object_at(kAnimatedThing, 300, 400, 0, c.height);
    const Sprite sprite = sprite_of(target);
    sprite.x().set(200);
    sprite.y().set(150);
    sprite.script_x().set(c.point_x);
    sprite.script_y().set(c.point_y);
    sprite.hotspot_x().set(1);
    sprite.hotspot_y().set(4);
    sprite.scale().set(128);
    sprite.shown_height().set(50);
    sprite.flags().set(c.flags);
    wr32(target + kObjectSpriteState, static_cast<std::uint32_t>(c.sprite_state));
    animate(object_at(kAnimatedThing + 1, 0, 0, 0, 0), target);
    EXPECT_EQ(target_point(), c.expected);
  }
  // Without a sprite and a height the target point is the record's place.
  animate(object_at(kAnimatedThing + 1, 0, 0, 0, 0), object_at(kAnimatedThing, -7, 9, 0, 0, false));
  EXPECT_EQ(target_point(), (std::pair<std::int16_t, std::int16_t>{-7, 9}));
}

TEST_F(ObjectAnimation, TheBeamRunsFromTheTargetToACopyOfTheAnchorTakenAfterTheWait) {
  control_ = fixture_block(64);
  const std::uint32_t actor = object_at(kAnimatedCharacter, 100, 200, 40, 60);
  animate(actor, object_at(kAnimatedThing, 0x12345, 0x10010, 0, 0, false));
  // The low 16 bits of the target point; the anchor of the second computation.
  EXPECT_EQ(beam_points_.first, (std::pair<std::int16_t, std::int16_t>{0x2345, 0x0010}));
  EXPECT_EQ(beam_points_.second,
            (std::pair<std::int16_t, std::int16_t>{kAnchorX + 1, kAnchorY + 1}));
  const NeighbourCall setup = calls_of(GameFn::setup_beam_effect).at(0);
  const NeighbourCall created = calls_of(GameFn::create_beam_effect_control).at(0);
  EXPECT_EQ(setup.arguments[0], kBeamEffect);
  EXPECT_EQ(created.arguments[0], setup.arguments[1]);
  EXPECT_EQ(created.arguments[1], setup.arguments[2]);
  const NeighbourCall anchor = calls_of(GameFn::compute_object_anchor).at(0);
  EXPECT_EQ(anchor.arguments[0], sprite_of(actor).address());
  EXPECT_EQ(anchor.arguments[1], actor);
}

TEST_F(ObjectAnimation, ACharacterWaitsForItsTriggerStepKeepingTheScreenAlive) {
  // The sequence state counts 0, 1, 2 ... from the first look; the wait ends
  // when it passes the trigger step 3.
  sequence_states_ = 0;
  trigger_step_ = 3;
  const std::uint32_t actor = object_at(kAnimatedCharacter, 100, 200, 40, 60);
  animate(actor, object_at(kAnimatedThing, 100, 100, 0, 0, false));
  EXPECT_EQ(calls_of(GameFn::sprite_get_sequence_state).size(), 5u);
  const std::vector<NeighbourCall> opened = calls_of(GameFn::sound_open_stream);
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(std::vector<std::uint32_t>(opened[0].arguments.begin(),
                                       opened[0].arguments.begin() + 5),
            (std::vector<std::uint32_t>{0, kCharacterEffectSound, 0, 0, kEffectVolume}));
  // Four passes of the wait and one beam step, each a dialog pass and a
  // flush through the map.
  EXPECT_EQ(calls_of(GameFn::run_modal_dialog).size(), 5u);
  EXPECT_EQ(calls_of(GameFn::rt_hook_hr_flush).size(), 5u);
  const NeighbourCall pass = calls_of(GameFn::run_modal_dialog).at(0);
  EXPECT_EQ(pass.arguments[0], kScreenRoot);
  EXPECT_EQ(pass.arguments[1], kAnimationDialogMode);

  // A sequence that has already ended passes the wait at once.
  clear_neighbour_calls();
  sequence_states_ = 0;
  sprite_of(actor).flags().set(Sprite::kScriptEnded);
  animate(actor, object_at(kAnimatedThing, 100, 100, 0, 0, false));
  EXPECT_EQ(calls_of(GameFn::run_modal_dialog).size(), 1u);
}

TEST_F(ObjectAnimation, ACharacterThatCannotTurnReturnsAfterItsDebugLine) {
  struct Case {
    bool with_sprite;
    std::int32_t state;
    bool walking;
  };
  for (const Case& c : {Case{false, 1, false}, Case{true, 0, true}, Case{true, 2, false}}) {
    clear_neighbour_calls();
    g_service_fakes = {};
    const std::uint32_t actor = object_at(kAnimatedCharacter, 100, 200, 40, 60, c.with_sprite);
    // Guest address 0 holds the interrupt vectors, which are never all 0: a
    // walk looked for through a null sprite would be found there.
    for (std::uint32_t vector = 0; vector < 0x400; vector += 4) wr32(vector, 0xF000FF53);
    if (c.with_sprite) {
      wr32(actor + kObjectSpriteState, static_cast<std::uint32_t>(c.state));
      sprite_of(actor).path().set(c.walking ? 0x5000u : 0u);
    }
    animate(actor, object_at(kAnimatedThing, 100, 100, 0, 0));
    EXPECT_EQ(g_service_fakes.prints,
              (std::vector<std::vector<std::uint32_t>>{{kActorNotShownLine}}));
    // A walk is stopped before the test; nothing else happens.
    const std::vector<NeighbourCall> calls = neighbour_calls();
    ASSERT_EQ(calls.size(), c.walking ? 1u : 0u);
    if (c.walking) {
      EXPECT_EQ(calls[0].function, GameFn::sprite_free_path);
      EXPECT_EQ(calls[0].arguments[0], sprite_of(actor).address());
    }
  }
}

TEST_F(ObjectAnimation, AnActorThatIsNoCharacterNeitherTurnsNorWaitsAndPlaysTheOtherSound) {
  for (const bool with_sprite : {true, false}) {
    clear_neighbour_calls();
    sequence_states_ = 0;
    const std::uint32_t actor = object_at(16, 100, 200, 40, 60, with_sprite);
    if (with_sprite) {
      sprite_of(actor).flags().set(Sprite::kWaiting);
      sprite_of(actor).path().set(0x5000);
      wr32(actor + kObjectSpriteState, 0);
    }
    animate(actor, object_at(kAnimatedThing, 100, 100, 0, 0, false));
    for (const GameFn untouched :
         {GameFn::sprite_free_path, GameFn::sprite_clear_sequence, GameFn::sprite_set_sequence,
          GameFn::sprite_get_sequence_state})
      EXPECT_TRUE(calls_of(untouched).empty());
    EXPECT_EQ(calls_of(GameFn::sound_open_stream).at(0).arguments[1], kObjectEffectSound);
    EXPECT_EQ(calls_of(GameFn::compute_object_anchor).size(), 2u);
    EXPECT_EQ(calls_of(GameFn::setup_beam_effect).size(), 1u);
    if (with_sprite) {
      EXPECT_EQ(sprite_of(actor).flags().get(), Sprite::kWaiting);
    }
  }
}

TEST_F(ObjectAnimation, TheBeamStepsEverySixUnitsAndCatchesUpAfterAStallInARowOfSteps) {
  control_ = fixture_block(64);
  beam_steps_ = 10;
  stall_ = 30;
  animate(object_at(kAnimatedThing, 100, 200, 40, 60), object_at(kAnimatedThing + 1, 100, 100, 0, 0));
  // One interrupt (one clock unit) per poll. The first step comes six units
  // after the start; the stall of 30 units after it is made up by six steps
  // on consecutive passes, each after one poll; then the beam paces again.
  std::vector<unsigned> between;
  for (std::size_t step = 0; step < step_interrupts_.size(); ++step)
    between.push_back(step_interrupts_[step] - (step == 0 ? 0 : step_interrupts_[step - 1]));
  EXPECT_EQ(between, (std::vector<unsigned>{6, 1, 1, 1, 1, 1, 1, 6, 6, 6}));
  // Only the steps run a dialog pass and a flush.
  EXPECT_EQ(calls_of(GameFn::run_modal_dialog).size(), 10u);
  EXPECT_EQ(calls_of(GameFn::rt_hook_hr_flush).size(), 10u);
  for (const NeighbourCall& draw : calls_of(GameFn::draw_beam_effect)) {
    EXPECT_EQ(draw.arguments[0], kBeamEffect);
    EXPECT_EQ(draw.arguments[1], 0u);
  }
}

TEST_F(ObjectAnimation, TheEndDestroysTheControlWaitsForTheSoundAndClearsTheSpritesFlags) {
  control_ = fixture_block(64);
  sound_ = kEffectSound;
  sound_passes_ = 3;
  const std::uint32_t actor = object_at(kAnimatedCharacter, 100, 200, 40, 60);
  sprite_of(actor).flags().set(Sprite::kWaiting);
  fake_neighbour(GameFn::draw_beam_effect, [actor](const RecordedCall& call) {
    // The sequence counts as finished while the beam runs.
    EXPECT_NE(sprite_of(actor).flags().get() & Sprite::kScriptEnded, 0u);
    wr8(call.arguments[0] + 26, 0);
    return 0u;
  });
  animate(actor, object_at(kAnimatedThing, 100, 100, 0, 0, false));

  const std::vector<NeighbourCall> ending =
      calls_among({GameFn::destroy_control, GameFn::sound_is_playing, GameFn::run_modal_dialog,
                   GameFn::sound_release, GameFn::scene_update});
  std::vector<GameFn> order;
  for (const NeighbourCall& call : ending) order.push_back(call.function);
  const std::vector<GameFn> expected = {
      GameFn::run_modal_dialog,  // the beam's one step
      GameFn::destroy_control,  GameFn::sound_is_playing, GameFn::run_modal_dialog,
      GameFn::sound_is_playing, GameFn::run_modal_dialog, GameFn::sound_is_playing,
      GameFn::run_modal_dialog, GameFn::sound_is_playing, GameFn::sound_release,
      GameFn::scene_update};
  EXPECT_EQ(order, expected);
  EXPECT_EQ(calls_of(GameFn::destroy_control).at(0).arguments[0], control_);
  EXPECT_EQ(g_shell_fakes.releases, std::vector<std::uint32_t>{control_});
  EXPECT_EQ(calls_of(GameFn::sound_release).at(0).arguments[0], kEffectSound);
  const NeighbourCall update = calls_of(GameFn::scene_update).at(0);
  EXPECT_EQ(update.arguments[0], kSpriteModuleContext);
  EXPECT_EQ(update.arguments[1], 2u);
  EXPECT_EQ(sprite_of(actor).flags().get() & (Sprite::kScriptEnded | Sprite::kWaiting), 0u);
  EXPECT_EQ(rd8(kBeamEffect + 26), 0u);
}

TEST_F(ObjectAnimation, TheBoxControlLiesTenLayersBelowTheTargetsSpriteOrElseTheActors) {
  struct Case {
    bool actor_sprite, target_sprite;
    std::int32_t layer;
  };
  for (const Case& c : {Case{true, true, 40}, Case{true, false, 20}, Case{false, true, 40},
                        Case{false, false, 0}}) {
    clear_neighbour_calls();
    control_ = fixture_block(64);
    const std::uint32_t actor = object_at(kAnimatedThing, 100, 200, 40, 60, c.actor_sprite);
    const std::uint32_t target = object_at(kAnimatedThing + 1, 100, 100, 0, 0, c.target_sprite);
    if (c.actor_sprite) UiControl(sprite_of(actor).address()).layer().set(30);
    if (c.target_sprite) UiControl(sprite_of(target).address()).layer().set(50);
    animate(actor, target);
    const std::vector<NeighbourCall> layers = calls_of(GameFn::control_set_layer);
    ASSERT_EQ(layers.size(), 1u);
    EXPECT_EQ(layers[0].arguments[0], control_);
    EXPECT_EQ(static_cast<std::int32_t>(layers[0].arguments[1]), c.layer);
  }
}

TEST_F(ObjectAnimation, WithoutAControlOrASoundTheBeamStillPlaysAndNothingIsReleased) {
  beam_steps_ = 2;
  animate(object_at(kAnimatedCharacter, 100, 200, 40, 60), object_at(kAnimatedThing, 100, 100, 0, 0));
  EXPECT_EQ(step_interrupts_.size(), 2u);
  for (const GameFn untouched : {GameFn::control_set_layer, GameFn::destroy_control,
                                 GameFn::sound_is_playing, GameFn::sound_release})
    EXPECT_TRUE(calls_of(untouched).empty());
  EXPECT_TRUE(g_shell_fakes.releases.empty());
  EXPECT_EQ(calls_of(GameFn::scene_update).size(), 1u);
}

}  // namespace
