// A walk from end to end: a sprite made from a sprite file whose walking
// sequence shows two frames with waits and starts a named sound through the
// real sound layer over the fake driver, walked along three waypoints by the
// real scene update while the game clock runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "game/binding/game_function.h"
#include "game/records/ui_control.h"
#include "game/pictures/scene_update.h"
#include "game/pictures/sprite_globals.h"
#include "game/pictures/sprite_path.h"
#include "game/records/sprite_record.h"
#include "game/screen/frame_globals.h"
#include "game/records/game_clock.h"
#include "game/records/sound_entry.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/pictures/sprite_files.h"
#include "tests/game/pictures/sprite_scripts.h"
#include "tests/game/sound/sound_layer_test.h"
#include "tests/game/support/memory_resources.h"
#include "tests/game/support/resource_blob_fakes.h"
#include "tests/game/support/shell_heap_fakes.h"

namespace {

constexpr std::uint32_t kWalkingSprite = 0x00A00000;
constexpr std::uint32_t kWalkingRecord = 0x00A20000;
constexpr std::uint32_t kWalkWaypoints = 0x00A21000;
constexpr std::uint32_t kWalkClockStart = 4000;
// The game clock runs half a frame wait between two scene updates.
constexpr std::uint32_t kClockPerUpdate = 8;
constexpr std::int32_t kFrameWaitUnits = 16;
constexpr std::int32_t kOrdinaryMode = 1;
constexpr GameFn kWalkEnded = GameFn::object_walk_ended;

const ScriptBytes kWalkFramePicture = {4, 0, 3, 0, 0, 0, 0, 0};

// The file: a first script that shows the standing frame and ends, and the
// walking sequence 0: the step sound, two frames each followed by a wait,
// then the sequence again.
Bytes walker_file() {
  SpriteScriptBuilder first;
  first.command("COMP", {24, 32}, kWalkFramePicture).command("EXAT", {});
  ScriptBytes name = {'S', 'T', 'E', 'P', '.', 'R', 'A', 'W', 0, 0, 0, 0};
  SpriteScriptBuilder walking;
  walking.command("SNDF", {100, 0}, name)
      .command("COMP", {24, 32}, kWalkFramePicture)
      .command("TIME", {kFrameWaitUnits << 4})
      .command("COMP", {26, 32}, kWalkFramePicture)
      .command("TIME", {kFrameWaitUnits << 4})
      .command("JUMP", {0});
  Bytes script(first.bytes().begin(), first.bytes().end());
  script.insert(script.end(), walking.bytes().begin(), walking.bytes().end());
  // Offsets count from the "LIST" block at 12; the scripts follow its one
  // offset at 28.
  return sprite_file(std::vector<std::uint32_t>{16 + first.size()}, script);
}

class SpriteWalk : public SoundLayerTest {
 protected:
  void SetUp() override {
    SoundLayerTest::SetUp();
    reset_resource_blobs();
    blob_fakes_.install(resource_blob_fake_bindings());
    poke_sprite_script_opcode_table();
    wr32(kScenePathModeTable + 4 * kOrdinaryMode, guest_address_of(GameFn::scene_update_case_move));
    wr32(kGameClock, kWalkClockStart);
    wr32(kScreenPitch, kFrameWidth);
    recorder_.fake(GameFn::create_control, 1,
                   [](const RecordedCall& call) { return call.arguments[0]; });
    for (const GameFn fn : {GameFn::control_add_handler, GameFn::invalidate_control,
                            GameFn::mark_rect_dirty, kWalkEnded})
      recorder_.fake(fn, 1);
  }

  GameFunctionFakes blob_fakes_;
};

TEST_F(SpriteWalk, ASpriteWalksItsPathFrameByFrameToTheCallbackWithItsStepSound) {
  g_resource_blobs.blobs["WALKER.SPR"] = walker_file();
  g_memory_resources.members["STEP.RAW"] = counting_sound(0x200);
  const Sprite s(game_call<GameFn::sprite_create>(kWalkingSprite, guest_text("WALKER.SPR"), 0u));
  s.linked_record().set(kWalkingRecord);
  game_call<GameFn::sprite_set_position>(kWalkingSprite, 100, 300);
  const std::int32_t waypoints[][4] = {{0, 0, 0, 128}, {120, 300, 0, 128}, {120, 280, 0, 128}};
  for (std::uint32_t i = 0; i < 3; ++i) {
    const SpritePathPoint point(kWalkWaypoints + 16 * i);
    point.x().set(waypoints[i][0]);
    point.y().set(waypoints[i][1]);
    point.walking_sequence().set(static_cast<std::int16_t>(waypoints[i][2]));
    point.scale().set(static_cast<std::int16_t>(waypoints[i][3]));
  }
  game_call<GameFn::sprite_follow_path>(kWalkingSprite, 3, kWalkWaypoints, 0u);
  game_call<GameFn::sprite_path_set_callback>(kWalkingSprite, 0u, guest_address_of(kWalkEnded));
  const std::uint32_t path_blocks[] = {s.path().get(),
                                       SpritePath(s.path().get()).waypoints().get()};

  std::vector<std::pair<std::int16_t, std::int16_t>> points;
  for (int frame = 0; frame < 200 && s.path().get() != 0; ++frame) {
    SCOPED_TRACE(frame);
    EXPECT_EQ(game_call<GameFn::scene_update>(kSpriteModuleContext, kOrdinaryMode), 0u);
    const UiControl control = s.control();
    const std::int16_t left = static_cast<std::int16_t>(s.x().get() - s.shown_width().get() / 2);
    EXPECT_EQ(control.left().get(), left);
    EXPECT_EQ(control.right().get(), left + s.shown_width().get() - 1);
    EXPECT_EQ(control.top().get(), s.y().get() - s.shown_height().get());
    EXPECT_EQ(control.bottom().get(), s.y().get() - 1);
    if (points.empty() || points.back() != std::pair{s.x().get(), s.y().get()})
      points.emplace_back(s.x().get(), s.y().get());
    // The interface's redraw pass takes the new-frame bit away.
    control.flags().set(control.flags().get() & kControlPassMask);
    wr32(kGameClock, game_clock() + kClockPerUpdate);
  }

  EXPECT_EQ(s.path().get(), 0u);
  EXPECT_EQ(points.back(), (std::pair<std::int16_t, std::int16_t>{120, 280}));
  EXPECT_EQ(points.size(), 14u) << "a stride of 3 per shown frame: 7 along x, 7 up";
  EXPECT_EQ(
      std::count(points.begin(), points.end(), std::pair<std::int16_t, std::int16_t>{120, 300}), 1);
  const std::vector<RecordedCall> ends = recorder_.calls_of(kWalkEnded);
  ASSERT_EQ(ends.size(), 1u);
  EXPECT_EQ(ends[0].arguments[0], kWalkingRecord);
  for (const HeapBlock& block : live_heap_blocks())
    EXPECT_TRUE(block.address != path_blocks[0] && block.address != path_blocks[1]);
  const SoundEntry step(s.sound().get());
  ASSERT_NE(step.address(), 0u);
  EXPECT_EQ(peek_text(step.name()), "STEP.RAW");
  EXPECT_EQ(active_sounds(), std::vector<std::uint32_t>{step.address()});
}

}  // namespace
