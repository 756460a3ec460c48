// Two opponents against the player's ship, frame by frame, with the real
// flight step, manoeuvre orders, AI interpreter, combat step and flight
// model, projectiles and 3D maths. The ships stand as the scene start-up
// leaves them; the AI programs hold one rule whose condition holds and whose
// action returns at once; beams, sounds and drawing are faked, and a
// projectile hit takes shield value as its routine promises.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "game/binding/game_function.h"
#include "game/records/game_clock.h"
#include "game/shell/node_pool.h"
#include "game/records/ai_program_records.h"
#include "game/space/motion/ship_motion_fields.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/space/flightstep/flight_step_test.h"
#include "tests/game/space/motion/motion_data.h"
#include "tests/game/space/weapons/weapon_test.h"
#include "tests/game/support/tactics_builder.h"

namespace {

constexpr std::uint32_t kFrameTicks = 29;
constexpr std::uint32_t kFrames = 300;
constexpr std::uint32_t kShields = 8;
constexpr std::int32_t kShieldValue = 100;
constexpr std::uint32_t kAction = 20;
constexpr float kTopSpeed = 60.0f;

class FightEndToEnd : public WeaponTest {
 protected:
  void SetUp() override {
    WeaponTest::SetUp();
    set_game_clock(100000);
    poke_motion_data();
    poke_flight_step_data();
    poke_shot_flight_data();
    kCurrentSpaceScreen.set(kMode7SpaceScreen);
    // A frame of 29 clock units, a tenth of a second.
    SpaceFrameState::frame_time.set(0.1f);
    const std::uint32_t handler = guest_address_of(GameFn::return_minus_one);
    for (std::uint32_t opcode = 0; opcode < kAiConditionHandlers; ++opcode)
      wr32(kAiConditionTable + 4 * opcode, handler);
    for (std::uint32_t opcode = 0; opcode < kAiActionHandlers; ++opcode)
      wr32(kAiActionTable + 4 * opcode, handler);
    for (const GameFn neighbour :
         {GameFn::sound_play_effect, GameFn::sound_schedule_effect,
          GameFn::sound_play_effect_kind, GameFn::camera_request_shot,
          GameFn::ship_fire_event_script, GameFn::sprite_instance_draw, GameFn::draw_object_3d,
          GameFn::ship_spawn_effect_sprite, GameFn::ship_show_hit_effect, GameFn::ship_fire_beams,
          GameFn::space_lock_panels, GameFn::space_unlock_panels, GameFn::ship_take_hit,
          GameFn::ship_destroy, GameFn::N_dbg_msg})
      fake_neighbour(neighbour);
    fake_projectile_hits_on_shields();

    player_ = add_ship({.kind = kPlayerShipKind});
    player_.size().set(50.0f);
    const ShipSystemSet shields = player_systems();
    for (std::uint32_t id = 0; id < kShields; ++id) {
      shields.system(id).category().set(kShieldCategory);
      shields.system(id).value().set(kShieldValue);
    }
    // Both start abeam of the player's ship, their noses along +x and -x:
    // one far off, one already within the panels' lock distance, where its
    // AI program runs between the decisions.
    opponents_ = {opponent({-300.0f, 1500.0f, 0.0f}, 0x1000),
                  opponent({300.0f, 450.0f, 40.0f}, 0x3000)};
  }

  ShipRecord opponent(const Vec3fValue& position, std::uint32_t heading) {
    const ShipRecord ship = armed_ship({.kind = 5, .position = position, .angles = {heading, 0, 0}});
    ship.size().set(20.0f);
    const ShipMotion motion(ship);
    for (std::uint32_t i = 0; i < 3; ++i) motion.speed(i).set(20.0f);
    motion.commanded_speed().set(20.0f);
    // A top speed at which the ship turns onto the player's ship within a
    // few hundred units.
    ship.performance().set(kTopSpeed);
    ship.base_performance().set(kTopSpeed);
    motion.last_step_time().set(static_cast<std::int32_t>(game_clock()));
    const ShipSystemSet systems(ship.systems().get());
    systems.regulators().store_setting(0).set(10);
    for (const std::uint32_t launcher : {10u, 11u}) systems.system(launcher).value().set(1);
    ship.target().set(player_.address());
    ship.ai_on().set(1);
    ship.ai_program().set(rule_program(ship).address());
    return ship;
  }

  // A program in rule mode with one installed rule.
  ShipAiProgram rule_program(const ShipRecord& ship) {
    TacticsBuilder tactics;
    const std::uint32_t rule = tactics.rule(0, {0});
    tactics.action(kAction);
    const Bytes& bytes = tactics.bytes();
    const auto size = static_cast<std::uint32_t>(bytes.size());
    const std::uint32_t data = allocate(size);
    guest_copy_in(data, bytes.data(), bytes.size());
    const ShipAiProgram program(allocate(ShipAiProgram::kBytes));
    program.data().set(data);
    program.data_size().set(size);
    program.end().set(data + size);
    program.cursor().set(data + size);
    program.owner().set(ship.address());
    program.mode().set(kAiRuleMode);
    const std::uint32_t node = allocate(16);
    wr32(node + kListNodeData, data + rule);
    program.rule_level(0).set(node);
    return program;
  }

  std::int32_t shield_total() const {
    std::int32_t total = 0;
    for (std::uint32_t id = 0; id < kShields; ++id)
      total += player_systems().system(id).value().get();
    return total;
  }

  float distance_to_player(const ShipRecord& ship) const {
    const Vec3fValue a = ship.position().get(), b = player_.position().get();
    return std::hypot(a[0] - b[0], a[1] - b[1], a[2] - b[2]);
  }

  ShipRecord player_{0};
  std::vector<ShipRecord> opponents_;
};

TEST_F(FightEndToEnd, TwoOpponentsCloseInAndFireOnceThePlayersShipIsInTheirCones) {
  std::vector<float> start, nearest;
  for (const ShipRecord& ship : opponents_) start.push_back(distance_to_player(ship));
  nearest = start;
  const auto start_time = static_cast<std::int32_t>(game_clock());
  std::uint32_t first_shot_frame = 0;
  for (std::uint32_t frame = 1; frame <= kFrames; ++frame) {
    set_game_clock(game_clock() + kFrameTicks);
    for (std::size_t i = 0; i < opponents_.size(); ++i) {
      game_call<GameFn::ship_update_step>(opponents_[i].address());
      game_call<GameFn::ship_combat_step>(opponents_[i].address());
      nearest[i] = std::min(nearest[i], distance_to_player(opponents_[i]));
    }
    game_call<GameFn::space_shots_update>();
    if (first_shot_frame == 0 && kSpaceShotsInFlight.get() > 0) first_shot_frame = frame;
  }
  EXPECT_GT(first_shot_frame, 1u) << "nothing is fired while the player's ship is abeam";
  for (std::size_t i = 0; i < opponents_.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_LT(nearest[i], start[i] / 2) << "it closed in";
    EXPECT_EQ(opponents_[i].target().get(), player_.address());
  }
  EXPECT_GT(ShipMotion(opponents_[1]).next_ai_run().get(), start_time) << "its AI program ran";
  EXPECT_FALSE(calls_of(GameFn::ship_take_projectile_hit).empty());
  EXPECT_LT(shield_total(), kShieldValue * static_cast<std::int32_t>(kShields))
      << "the player's shields fell";
}

}  // namespace
