/*
 * Follows a destroyed ship's debris from the first frame after the explosion to its removal. The
 * fixture runs the real ship_destroy to make one debris record, and each test then sets the clock
 * or frame time and calls ship_update_effect_objects through step(). The record's fade_time and
 * end_time decide what a step does: pieces turn and move, flashes play, faces fade, and after the
 * end the ship and its debris go. Drawing, releasing and scene removal are faked, so their calls
 * and order can be checked. Teardown through space_free_effect_sprites is tested as well.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <vector>

#include "game/binding/game_function.h"
#include "game/space/hits/hit_flash.h"
#include "game/space/scene/panel_records.h"
#include "game/records/object_records.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/space/destruction/destruction_test.h"
#include "tests/support/float_samples.h"

namespace {

class ShipDebrisTest : public DestructionTest {
 protected:
  // The neighbours must be faked before ship_destroy runs, and the calls it makes are forgotten at
  // the end, so that a test counts only what its own steps do.
  void SetUp() override {
    DestructionTest::SetUp();
    for (const GameFn neighbour :
         {GameFn::sprite_instance_draw, GameFn::sprite_instance_free, GameFn::effect_object_move,
          GameFn::space_free_picture_object, GameFn::model_release,
          GameFn::ship_kind_count_exceeds_one, GameFn::ship_select_next,
          GameFn::ship_remove_from_scene, GameFn::ship_run_object_script_b,
          GameFn::fade_sound_and_palette, GameFn::space_free_sprite_file,
          GameFn::ship_update_part_visibility})
      fake_neighbour(neighbour);
    // No destruction sound for any kind unless a test plants one.
    for (std::uint32_t kind = 0; kind < 10; ++kind) wr32(0x47C314 + 4 * kind, 0x47C30F);
    player = add_player();
    ship = add_scene_ship({.kind = 1, .position = {1.0f, 2.0f, 3.0f}});
    game_call<GameFn::ship_destroy>(ship.address());
    debris = newest_debris();
    forget_calls();
  }

  static void step() { game_call<GameFn::ship_update_effect_objects>(); }
  static void at(std::int32_t time) { set_game_clock(static_cast<std::uint32_t>(time)); }
  std::vector<std::uint32_t> debris_list() const { return list_data(kDebrisList.get()); }

  ShipRecord player{0}, ship{0};
  ShipDebrisRecord debris{0};
};

TEST_F(ShipDebrisTest, PiecesTurnAndMoveByTheFrameTime) {
  SpaceFrameState::frame_time.set(2.5f);
  debris.spin(0, 0).set(-101);
  debris.velocity(0).set({4.0f, -2.0f, 0.5f});
  const std::int32_t angle = debris.angle(0, 0).get();
  step();
  // The turn is -101 * 2.5 = -252.5, truncated toward zero to -252.
  EXPECT_EQ(debris.angle(0, 0).get(), angle - 252);
  // The pieces start at the ship's position: 1 + 4 * 2.5 = 11, 2 - 2 * 2.5 = -3 and 3 + 0.5 * 2.5
  // = 4.25.
  EXPECT_EQ(debris.position(0).get(), (Vec3fValue{11.0f, -3.0f, 4.25f}));
  EXPECT_EQ(calls_of(GameFn::draw_object_3d).size(), kDebrisPieces);
  EXPECT_EQ(calls_of(GameFn::set_object_angles).size(), kDebrisPieces);
}

TEST_F(ShipDebrisTest, PositionsStepAsTheX87ComputesThemWithTheNaNItPicks) {
  const auto value = [](std::uint32_t bits) { return std::bit_cast<float>(bits); };
  const auto bits = [](float f) { return std::bit_cast<std::uint32_t>(f); };
  // frame time, velocity and position on one axis: NaNs quiet and
  // signalling, of both signs and different payloads, in every place; and
  // a product that a float would round away before the sum.
  const struct {
    std::uint32_t frame_time;
    Vec3fValue velocity, position;
  } cases[] = {
      {0x7FC00001u,
       {value(0xFFC00100u), value(0x7F800200u), 1.0f},
       {value(0x7F800300u), value(0xFFC00002u), value(0xFFC00001u)}},
      {0xFF800100u,
       {value(0x7FC00001u), value(0x7FC00100u), 1.0f},
       {value(0x7FC00002u), 2.0f, value(0x7F800001u)}},
      {0x3F800001u,  // 1 + 2^-23
       {value(0x3F800001u), 2.0f, 0.5f},
       {-value(0x3F800002u), 1.0f, 3.0f}},
  };
  debris.spin(0, 0).set(1000);
  for (const auto& c : cases) {
    SpaceFrameState::frame_time.set(value(c.frame_time));
    debris.velocity(0).set(c.velocity);
    debris.position(0).set(c.position);
    const std::int32_t angle = debris.angle(0, 0).get();
    step();
    const long double frame_time = x87_loaded(value(c.frame_time));
    // Results are compared by their bits, since a NaN equals nothing, itself included, and the
    // sign and payload of the chosen NaN matter here. The sum is formed in long double and
    // narrowed to float once, at the end.
    for (std::uint32_t axis = 0; axis < 3; ++axis)
      EXPECT_EQ(bits(debris.position(0).component(axis).get()),
                bits(static_cast<float>(frame_time * x87_loaded(c.velocity[axis]) +
                                        x87_loaded(c.position[axis]))))
          << std::hex << c.frame_time << " on axis " << axis;
    // A NaN turn truncates to the integer indefinite.
    if (frame_time != frame_time) {
      // The addition is done unsigned because it may pass the signed range, which C++ leaves
      // undefined for signed integers; the result wraps to 32 bits.
      EXPECT_EQ(debris.angle(0, 0).get(), static_cast<std::int32_t>(
                                              static_cast<std::uint32_t>(angle) + 0x80000000u));
    }
  }
  // On the x axis of the last case (1 + 2^-23)^2 is 1 + 2^-22 + 2^-46, and the position takes away
  // 1 + 2^-22. Rounding the product to float first would lose the last term and leave 0.
  EXPECT_EQ(debris.position(0).x().get(), 0x1p-46f);
}

TEST_F(ShipDebrisTest, AFlashStartsAfterItsTimeThenPlaysUntilItsAnimationEnds) {
  const SpacePictureObject flash(debris.flash(0).get());
  // The other five flashes are put off by 600 units, so the sound and move counts below belong to
  // the first flash alone.
  for (std::uint32_t i = 1; i < kDebrisPieces; ++i)
    SpacePictureObject(debris.flash(i).get()).owner_word().set(static_cast<std::int32_t>(kNow + 600));
  flash.owner_word().set(static_cast<std::int32_t>(kNow));
  step();
  EXPECT_EQ(rd8(flash.address() + 1), 0);
  EXPECT_TRUE(scheduled().empty());
  // The start time itself is still too early; the flash begins one unit later, when its second
  // byte turns 1 and its sound is scheduled.
  at(static_cast<std::int32_t>(kNow + 1));
  step();
  EXPECT_EQ(rd8(flash.address() + 1), 1);
  EXPECT_EQ(scheduled(), (std::vector<std::vector<std::uint32_t>>{{110, 72, 1}}));

  flash.sprite_instance().set(0x4444);
  // A nonzero answer from sprite_instance_draw means the animation is still running.
  fake_neighbour(GameFn::sprite_instance_draw, 1u);
  debris.position(0).set({5.0f, 6.0f, 7.0f});
  // With no frame time the piece stays where it was put, so the flash's position must have been
  // copied from the piece.
  SpaceFrameState::frame_time.set(0.0f);
  step();
  EXPECT_EQ(flash.position().get(), (Vec3fValue{5.0f, 6.0f, 7.0f}));
  EXPECT_EQ(calls_of(GameFn::effect_object_move).size(), 1u);
  // An answer of 0 ends the animation: the instance is freed and its field cleared, so that it is
  // not left pointing at a freed instance.
  fake_neighbour(GameFn::sprite_instance_draw, 0u);
  step();
  EXPECT_EQ(calls_of(GameFn::sprite_instance_free).size(), 1u);
  EXPECT_EQ(flash.sprite_instance().get(), 0u);
}

TEST_F(ShipDebrisTest, FacesFadeOutFromTwoSecondsAfterTheExplosion) {
  const std::uint32_t faces = faces_of(ship);
  // One step adds 546, so these become 546, 16383 and 16384 (0x4000): a fresh face, one just short
  // of the full fade and one that reaches it exactly.
  const std::int32_t values[] = {0, 15837, 15838};
  for (std::uint32_t i = 0; i < kFaces; ++i) wr32(faces + TextureEntry::kBytes * i + 4, values[i]);
  // At fade_time itself nothing fades yet; the comparison is strict, as it is for end_time.
  at(debris.fade_time().get());
  step();
  EXPECT_EQ(rd32(faces + 4), 0u);
  at(debris.fade_time().get() + 1);
  step();
  EXPECT_EQ(rd32(faces + 4), 546u);
  EXPECT_EQ(rd32(faces + TextureEntry::kBytes + 4), 16383u);
  EXPECT_EQ(rd32(faces + 2 * TextureEntry::kBytes + 4), 0x4000u);
}

// Kinds with the same piece names share the loaded piece models, which carry
// the faces of the ship destroyed last: a ship of one face destroyed after
// one of three must not have its single face faded three times over (and
// the words past it written), nor leave the first ship's faces unfaded.
TEST_F(ShipDebrisTest, DebrisFadesItsOwnShipsFacesWhenKindsSharePieceModels) {
  const std::vector<std::uint32_t> shared_models = loaded_models;
  std::size_t next_model = 0;
  fake_named(GameFn::model_load, 0, [&](const RecordedCall&) {
    // The modulo hands out the same six models again, in the same order, for the second ship.
    return shared_models[next_model++ % shared_models.size()];
  });
  ship_list().count().set(2);
  const ShipRecord smaller = add_scene_ship({.kind = kOtherKind});
  // Its one face, and a word of the block after it that no fade may reach.
  const std::uint32_t smaller_faces = give_faces(smaller, 2, 0x100);
  smaller.model_part_count().set(1);
  const std::uint32_t past_smaller_faces = smaller_faces + TextureEntry::kBytes + 4;
  game_call<GameFn::ship_destroy>(smaller.address());
  // The smaller ship's own fade is moved far past the tested moment. A change to its faces could
  // then come only from the first ship's debris.
  newest_debris().fade_time().set(debris.end_time().get());
  at(debris.fade_time().get() + 1);
  step();
  for (std::uint32_t i = 0; i < kFaces; ++i)
    EXPECT_EQ(rd32(faces_of(ship) + TextureEntry::kBytes * i + 4), 0x100u + 546u) << i;
  EXPECT_EQ(rd32(smaller_faces + 4), 0x100u);
  EXPECT_EQ(rd32(past_smaller_faces), 0x100u);
}

TEST_F(ShipDebrisTest, TenSecondsLaterTheShipGoesWithItsDebris) {
  wr32(ship.world_object().get() + kObjectCompanion, allocate(40));
  ship_list().selected().set(ship.address());
  // This is the table entry for kind 1, the fixture ship's kind; the address selects sound 84.
  wr32(0x47C314 + 4, 0x47C2A6);
  const std::uint32_t record = debris.address();
  at(debris.end_time().get());
  step();
  EXPECT_EQ(debris_list(), std::vector<std::uint32_t>{record});
  // The record outlives end_time itself and goes one unit later.
  at(debris.end_time().get() + 1);
  step();
  EXPECT_TRUE(debris_list().empty());
  EXPECT_EQ(calls_of(GameFn::space_free_picture_object).size(), kDebrisPieces);
  EXPECT_EQ(calls_of(GameFn::model_release).size(), kDebrisPieces);
  // The pieces borrow the ship's face entries, so each model's pointer is cleared when the ship
  // goes.
  for (const std::uint32_t model : loaded_models) EXPECT_EQ(Model(model).texture_entries().get(), 0u);
  EXPECT_EQ(played(), std::vector<std::int32_t>{84});
  // The selection moves on and the object script runs while the ship is still in the scene;
  // removal comes last, because both steps before it concern that ship.
  const auto order = calls_among(
      {GameFn::ship_select_next, GameFn::ship_run_object_script_b, GameFn::ship_remove_from_scene});
  ASSERT_EQ(order.size(), 3u);
  EXPECT_EQ(order[0].function, GameFn::ship_select_next);
  EXPECT_EQ(order[1].function, GameFn::ship_run_object_script_b);
  // Only the function and its first argument are really tested. The other five are copied from the
  // recorded call, so they match by construction.
  EXPECT_EQ(order[2], (NeighbourCall{GameFn::ship_remove_from_scene,
                                     {ship.address(), order[2].arguments[1], order[2].arguments[2],
                                      order[2].arguments[3], order[2].arguments[4],
                                      order[2].arguments[5]}}));
  EXPECT_EQ(SpaceFrameState::leave.get(), 0);
}

TEST_F(ShipDebrisTest, AnotherShipOfTheKindKeepsTheModelsAndFaces) {
  // A second ship of the kind may still use the models, so they are neither released nor parted
  // from their faces.
  fake_neighbour(GameFn::ship_kind_count_exceeds_one, 1u);
  at(debris.end_time().get() + 1);
  step();
  EXPECT_TRUE(calls_of(GameFn::model_release).empty());
  for (const std::uint32_t model : loaded_models)
    EXPECT_EQ(Model(model).texture_entries().get(), faces_of(ship));
  for (const NeighbourCall& call : calls_of(GameFn::space_free_picture_object))
    EXPECT_EQ(call.arguments[1] & 0xFF, 1u);
}

TEST_F(ShipDebrisTest, DestructionSoundsByKind) {
  struct Case {
    std::uint32_t body;
    std::uint8_t cue;
    std::vector<std::int32_t> effects;
  };
  // The first two cases share a table entry and differ in the cue setting: with the cue off, sound
  // 80 is not played.
  for (const Case& c : {Case{0x47C288, 1, {80}}, Case{0x47C288, 0, {}}, Case{0x47C2D0, 1, {79}},
                        Case{0x47C2BB, 0, {83}}, Case{0x47C2EB, 0, {81}},
                        Case{0x47C2FD, 0, {82}}, Case{0x47C30F, 1, {}}}) {
    SCOPED_TRACE(c.body);
    ship_list().count().set(2);
    const ShipRecord other = add_scene_ship({.kind = 4});
    game_call<GameFn::ship_destroy>(other.address());
    wr32(0x47C314 + 16, c.body);
    kSelectionCueSound.set(c.cue);
    // In the first round this also ends the fixture ship's debris, which was made at the same
    // time. Its kind has the silent entry, so it adds nothing to the effects.
    at(newest_debris().end_time().get() + 1);
    // ship_destroy plays sounds of its own, which must not be counted with those of the debris
    // ending.
    forget_calls();
    step();
    EXPECT_EQ(played(), c.effects);
  }
}

TEST_F(ShipDebrisTest, ThePlayersDebrisEndsTheFlight) {
  // The fixture ship's debris ends in the same step, so the list is expected to be empty although
  // two records were in it.
  game_call<GameFn::ship_destroy>(player.address());
  at(newest_debris().end_time().get() + 1);
  step();
  EXPECT_TRUE(debris_list().empty());
  ASSERT_EQ(calls_of(GameFn::fade_sound_and_palette).size(), 1u);
  EXPECT_EQ(calls_of(GameFn::fade_sound_and_palette)[0].arguments[0], 2u);
  EXPECT_EQ(calls_of(GameFn::fade_sound_and_palette)[0].arguments[1], 3u);
  EXPECT_EQ(ship_list().player().get(), 0u);
  EXPECT_EQ(kSpaceNextMode.get(), 510);
  EXPECT_EQ(SpaceFrameState::leave.get(), 1);
}

TEST_F(ShipDebrisTest, TheLastShipLeavingClearsTheSelectionAndInfoPanel) {
  mode7_screen().info_items().set(allocate(2 * ShipInfoPanel::kBytes));
  const ShipInfoPanel panel(mode7_screen().info_items().get());
  panel.left_bitmap().set(5);
  panel.right_bitmap().set(6);
  ship_list().selected().set(player.address());
  // A count of 1 makes the departing ship the last one. The selection is cleared even though it
  // names the player, not the ship that goes.
  ship_list().count().set(1);
  at(debris.end_time().get() + 1);
  step();
  EXPECT_EQ(ship_list().selected().get(), 0u);
  EXPECT_EQ(panel.left_bitmap().get(), 0u);
  EXPECT_EQ(panel.right_bitmap().get(), 0u);
  EXPECT_EQ(SpaceFrameState::redraw_request.get(), 1);
}

TEST_F(ShipDebrisTest, TearDownFreesAllDebrisAndTheEffectSpriteFiles) {
  // With the fixture's debris this makes two records, hence twice six pictures and models below.
  game_call<GameFn::ship_destroy>(player.address());
  effect_sprite_file(0).set(0x7000);
  effect_sprite_file(2).set(0x7100);
  forget_calls();
  game_call<GameFn::space_free_effect_sprites>();
  EXPECT_EQ(kDebrisList.get(), 0u);
  EXPECT_EQ(calls_of(GameFn::space_free_picture_object).size(), 2 * kDebrisPieces);
  EXPECT_EQ(calls_of(GameFn::model_release).size(), 2 * kDebrisPieces);
  // Teardown frees the debris without going through the end of a ship's life, so no ship leaves
  // the scene here.
  EXPECT_TRUE(calls_of(GameFn::ship_remove_from_scene).empty());
  // Just the two filled slots reach the release call, in slot order; empty ones are passed over.
  const auto files = calls_of(GameFn::space_free_sprite_file);
  ASSERT_EQ(files.size(), 2u);
  EXPECT_EQ(files[0].arguments[0], 0x7000u);
  EXPECT_EQ(files[1].arguments[0], 0x7100u);
  for (std::uint32_t i = 0; i < kEffectSpriteFiles; ++i) EXPECT_EQ(effect_sprite_file(i).get(), 0u);
}

}  // namespace

namespace {

using ShipDebrisDeathTest = ShipDebrisTest;

// The alias gives these tests a suite name ending in DeathTest, which GoogleTest runs ahead of
// other suites. EXPECT_EXIT runs step() in a child process, so the exit does not end the test
// program.
TEST_F(ShipDebrisDeathTest, ASoundEntryThatNamesNoSoundGoesToTheJumpDispatcher) {
  // The address lies just before 0x47C2A6, which does name a sound: a table entry has to match
  // exactly.
  wr32(0x47C314 + 4 * ship.kind().get(), 0x47C2A0);
  at(debris.end_time().get() + 1);
  EXPECT_EXIT(step(), ::testing::ExitedWithCode(1), "jump to unknown code 0047c2a0 from 0047bd96");
}

}  // namespace
