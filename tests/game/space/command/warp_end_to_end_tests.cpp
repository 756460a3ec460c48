// The jump within the battle from a W typed in the armed debug window, on
// the space test bench: the handler steps the window, the runtime's
// replacement of the named entry point runs the jump, whose sprites are made
// from a sprite file of the game's resources and shown by the real dialog
// loop, scene update and flush while the game's own timer interrupt moves
// the clock at each poll. Only the departure movie, the sounds, the palette
// work and the host timer's request for a poll at each frame are stand-ins.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "game/binding/game_function.h"
#include "game/debug/key_polling.h"
#include "game/pictures/scene_update.h"
#include "game/records/code_word_flags.h"
#include "game/records/game_clock.h"
#include "game/space/ships/system_percentages.h"
#include "runtime/host/named_entry_bindings.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/interrupts.h"
#include "runtime/machine/poll.h"
#include "runtime/platform/host_clock.h"
#include "tests/game/interface/control_test.h"
#include "tests/game/pictures/sprite_files.h"
#include "tests/game/pictures/sprite_scripts.h"
#include "tests/game/space/command/command_test.h"
#include "tests/game/support/resource_blob_fakes.h"
#include "tests/game/support/shell_heap_fakes.h"
#include "tests/support/fake_host_clock.h"

namespace {

constexpr std::uint32_t kWarpSpriteNames[] = {0x4FC511, 0x4FC532, 0x4FC552};
constexpr std::uint32_t kJumpPalette = 0x4FC4E6;
// A flush that takes more frames than this is taken to hang.
constexpr unsigned kMostFlushes = 2000;

constexpr GameBinding kRealSceneUpdate{GameFn::scene_update, &game_function<&scene_update>};

class WarpEndToEnd : public CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    set_host_clock(&clock_);
    wr32(kTimerInstalled, 0);
    wr32(kTimerChainCounter, 0);
    game_call<GameFn::install_timer>();
    rt_poll_timer_and_input();  // the first poll only sets the time of the first period

    start_control_machine(machine_);
    machine_.install(std::span(&kRealSceneUpdate, 1));
    for (const GameBinding& entry : named_entry_bindings())
      if (entry.function == GameFn::rt_hook_hr_flush) machine_.install(std::span(&entry, 1));
    poke_sprite_script_opcode_table();
    for (const std::uint32_t name : kWarpSpriteNames) poke_text(name, "WARP.SPR");
    g_resource_blobs.blobs["WARP.SPR"] = one_frame_sprite_file(4, 4, 0x33);
    poke_text(kJumpPalette, "JUMP.PAL");
    g_resource_blobs.blobs["JUMP.PAL"] = Bytes(384, 0x21);

    // The game's own flush of the picture, after which the host's
    // millisecond timer asks for a poll as it does once a frame.
    fake_neighbour(GameFn::N_hr_flush, [this](const RecordedCall&) {
      if (++flushes_ > kMostFlushes) throw GuestProgramExit{99};
      game_call<GameFn::flush_dirty_rows>();
      request_poll();
      return 0u;
    });
    fake_neighbour(GameFn::rt_hook_movie_play);
    for (const GameFn stand_in :
         {GameFn::sound_play_effect, GameFn::fade_sound_and_palette, GameFn::apply_palette,
          GameFn::apply_palette_resource, GameFn::space_unlock_panels, GameFn::save_text_state,
          GameFn::select_font, GameFn::set_text_colours, GameFn::draw_text,
          GameFn::restore_text_state})
      fake_neighbour(stand_in);
    // The handler's keys come from the script again, after the dialog
    // fakes; the dialog loop reads no key from it.
    fake_key_events();

    // Every drive system at its nominal value: a full-power jump.
    wrf64(kSystems32To34.scale, 100.0);
    wrf64(kSystems27To31.scale, 100.0);
    const ShipSystemSet systems = player_systems();
    for (std::uint32_t id = 0; id < ShipSystemSet::kPlayerSystems; ++id) {
      systems.system(id).value().set(1000);
      systems.system(id).maximum().set(1000);
    }
    player_.position().set({10.0F, 20.0F, 30.0F});
    g_shell_fakes.guarded = true;
  }

  void TearDown() override {
    game_call<GameFn::remove_timer>();
    machine_.clear();
    set_host_clock(nullptr);
    CommandTest::TearDown();
  }

  unsigned flushes_ = 0;
  GameFunctionFakes machine_;

 private:
  OnePeriodPerLook clock_;
};

TEST_F(WarpEndToEnd, AWarpKeyInTheArmedWindowJumpsThePlayersShipAfterTheSprites) {
  arm_debug_window();
  run_pass({0x3C00});
  set_game_clock(game_clock() + 100);
  const std::uint32_t start = game_clock();

  run_pass({kWarpKey});

  // The wait ends on the first pass that finds the clock at its end.
  const auto waited = static_cast<std::int32_t>(game_clock() - start);
  EXPECT_GE(waited, 873);
  EXPECT_LT(waited, 873 + 64);
  std::size_t sprite_blocks = 0;
  for (const HeapBlock& block : g_shell_fakes.blocks)
    if (block.size == 184) ++sprite_blocks;
  EXPECT_EQ(sprite_blocks, 3u);
  EXPECT_GT(flushes_, 1u) << "the sprites showed over several frames";
  EXPECT_EQ(calls_of(GameFn::rt_hook_movie_play).size(), 1u);
  const Vec3fValue position = player_.position().get();
  const double moved = std::hypot(position[0] - 10.0, position[1] - 20.0, position[2] - 30.0);
  // W = 300 * 100 + 100 * 100 + 30 * 2000, and a quarter more.
  EXPECT_NEAR(moved, 125000.0, 1.0);
  for (const std::uint32_t id : {27u, 28u, 32u, 33u, 34u})
    EXPECT_EQ(player_systems().system(id).value().get(), 0) << "system " << id;
  EXPECT_EQ(kFirstCodeWordTyped.get(), 0u) << "the window closed";
  EXPECT_TRUE(live_heap_blocks().empty()) << "every block of the sprites went back";
  EXPECT_TRUE(overrun_heap_blocks().empty());
  EXPECT_TRUE(g_shell_fakes.bad_frees.empty());
  EXPECT_TRUE(unreleased_blobs().empty());
}

}  // namespace
