/*
 * Prepares a started space scene with its outer calls faked and drives it frame by frame for the
 * tests built on it. The set-up runs the base scene's first, then plants the jump tables, names
 * and sounds that the game's code reads. A frame moves the clock, walks the ships and then steps
 * the debris and services the sounds, so what the walk destroys reaches both in the same frame.
 * The map of flash frames is shared by the faked creation, drawing and freeing of a sprite
 * instance.
 */
#include "tests/game/space/visit/visit_test.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "game/binding/game_function.h"
#include "game/crt/random_numbers.h"
#include "game/records/game_clock.h"
#include "game/space/scene/space_scene_records.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/space/destruction/destruction_test.h"
#include "tests/game/support/heap_expectations.h"
#include "tests/game/support/shell_heap_fakes.h"

namespace {

// The case addresses of the game's code behind the self-destruct countdown
// texts (seconds 1 to 7 left) and the destruction sounds of kinds 0 to 9.
constexpr std::uint32_t kCountdownTable = 0x47CB2C;
constexpr std::uint32_t kCountdownCases[] = {0x47CB13, 0x47CB27, 0x47CAD4, 0x47CAEB,
                                             0x47CAFF, 0x47CB27, 0x47CB27};
constexpr std::uint32_t kDestructionSounds = 0x47C314;
constexpr std::uint32_t kDebrisKindNames = 0x565840;
constexpr std::uint32_t kOpponentDebrisName = 0x4F0100;
constexpr std::uint32_t kDestructionSoundCases[] = {0x47C288, 0x47C2A6, 0x47C30F, 0x47C2BB,
                                                    0x47C2EB, 0x47C2FD, 0x47C30F, 0x47C30F,
                                                    0x47C30F, 0x47C2D0};

}  // namespace

void SpaceVisitTest::SetUp() {
  SpaceSceneTest::SetUp();
  install_sound_layer();
  game_call<GameFn::message_panels_alloc>();
  // A fixed seed gives the game's random numbers the same sequence in each run.
  crt_srand(20261216);
  kCurrentSpaceScreen.set(kMode7SpaceScreen);
  // 18 ticks at 291 ticks a second are about 0.062 seconds, in step with the clock a test advances
  // by kFrameTicks.
  SpaceFrameState::frame_time.set(static_cast<float>(kFrameTicks) / 291.0f);

  for (std::uint32_t i = 0; i < std::size(kCountdownCases); ++i)
    wr32(kCountdownTable + 4 * i, kCountdownCases[i]);
  for (std::uint32_t kind = 0; kind < std::size(kDestructionSoundCases); ++kind)
    wr32(kDestructionSounds + 4 * kind, kDestructionSoundCases[kind]);
  DestructionTest::poke_destruction_data();
  poke_text(0x4F9B86, "one");
  // The end of the fight; the explosion, its echoes and flashes; the
  // destruction sounds.
  streamed_effect(0, 8);
  for (const std::int32_t id : {108, 109, 110, 111, 112}) streamed_effect(id, 6);
  for (const std::int32_t id : {79, 80, 81, 82, 83, 84}) streamed_effect(id, 7);
  // The opponents' own debris models, for a kind that has them.
  poke_text(kOpponentDebrisName, "rook");
  wr32(kDebrisKindNames + 4 * kOpponentKind, kOpponentDebrisName);

  for (const GameFn neighbour :
       {GameFn::camera_force_shot, GameFn::camera_request_shot, GameFn::ship_spawn_effect_sprite,
        GameFn::ship_react_by_condition, GameFn::model_load_textured,
        GameFn::sprite_instance_set_sequence, GameFn::effect_object_move,
        GameFn::fade_sound_and_palette, GameFn::object_deactivate})
    fake_neighbour(neighbour);
  // The distance falloff of the beam weapons: every blast as one at no
  // distance, of the full amount.
  fake_neighbour(GameFn::space_volume_by_distance,
                 [](const RecordedCall& call) { return call.arguments[1]; });
  // The instance is a real heap block, so that the free below can go through the game's own
  // mem_free and the heap checks cover it.
  fake_neighbour(GameFn::sprite_instance_create, [this](const RecordedCall&) {
    const std::uint32_t instance = allocate(SpriteInstance::kBytes);
    flash_frames_[instance] = kFlashFrames;
    return instance;
  });
  // The answer counts down 12, 11, ... 1 and then stays 0, which ends the flash; an instance not
  // in the map also answers 0.
  fake_neighbour(GameFn::sprite_instance_draw, [this](const RecordedCall& call) {
    std::uint32_t& left = flash_frames_[call.arguments[0]];
    return left == 0 ? 0u : left--;
  });
  fake_neighbour(GameFn::sprite_instance_free, [this](const RecordedCall& call) {
    flash_frames_.erase(call.arguments[0]);
    game_call<GameFn::mem_free>(call.arguments[0], 0u, 0u);
    return 0u;
  });
}

void SpaceVisitTest::run_frame(std::uint32_t clock) {
  set_game_clock(clock);
  // This walks a copy of the list taken at the start of the frame, because a removal during the
  // walk shifts the slots.
  for (const ShipRecord& ship : ships()) {
    const std::vector<ShipRecord> now = ships();
    const bool listed = std::any_of(now.begin(), now.end(), [&ship](const ShipRecord& other) {
      return other.address() == ship.address();
    });
    // The list is checked first, so the record of a ship that an earlier step took out is not
    // read.
    if (!listed || ship.removed().get() != 0) continue;
    if (step_systems) game_call<GameFn::ship_systems_step>(ship.systems().get());
    if (ship.timed_conditions().get() != 0)
      game_call<GameFn::ship_check_event_timer>(ship.address());
    // An event time of 0 means none is set. It is read after the steps above, so a time that is
    // already due when they set it acts in this frame.
    if (ship.event_time().get() != 0 && game_clock_passed(ship.event_time().get()))
      game_call<GameFn::ship_destroy>(ship.address());
  }
  game_call<GameFn::ship_update_effect_objects>();
  game_call<GameFn::sound_service_queues>();
}

std::vector<ShipRecord> SpaceVisitTest::ships() {
  std::vector<ShipRecord> listed;
  const ShipList list = ship_list();
  for (std::uint32_t slot = 0; slot < list.count().get(); ++slot)
    listed.emplace_back(list.ship(slot).get());
  return listed;
}

std::string SpaceVisitTest::newest_line(std::int32_t panel) {
  const MessagePanel lines(kMessagePanelBlock.get() +
                           MessagePanel::kBytes * static_cast<std::uint32_t>(panel));
  const std::int32_t write = lines.write_index().get();
  return peek_text(lines.line((write == 0 ? MessagePanel::kLines : write) - 1));
}

// Three checks together: writes beyond a block, writes into a released block, and frees the heap
// fake rejected.
void SpaceVisitTest::expect_no_use_after_release() {
  expect_no_heap_overruns();
  EXPECT_TRUE(written_released_heap_blocks().empty());
  EXPECT_TRUE(g_shell_fakes.bad_frees.empty());
}
