// The sprite animation scripts: steps of test-built scripts, checked on the
// sprite after each step, the sounds they start and the guards against
// scripts outside the format.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "game/binding/game_function.h"
#include "game/crt/random_numbers.h"
#include "game/pictures/sprite_record.h"
#include "game/pictures/sprite_script.h"
#include "game/screen/game_clock.h"
#include "game/shell/assertion_end.h"
#include "game/shell/game_menu.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/pictures/sprite_scripts.h"
#include "tests/game/support/world_test.h"

namespace {

constexpr std::uint32_t kScriptSprite = 0x00A00000;
constexpr std::uint32_t kScriptStart = 0x00A40000;
constexpr std::uint32_t kScriptRecord = 0x00A50000;
constexpr std::uint32_t kScriptBackground = 0x00A50100;
constexpr std::uint32_t kScriptPath = 0x00A50200;
constexpr std::uint32_t kScriptSound = 0x00A50300;
constexpr std::uint32_t kStartClock = 1000;

const ScriptBytes kFramePicture = {4, 0, 3, 0, 0, 0, 0, 0};

class SpriteScriptTest : public WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    poke_sprite_script_opcode_table();
    wr32(kGameClock, kStartClock);
    for (const GameFn fn :
         {GameFn::sprite_sync_record, GameFn::invalidate_control, GameFn::set_palette_range,
          GameFn::sound_release, GameFn::sound_stop, GameFn::sound_play,
          GameFn::sound_play_sprite_sample})
      fake_neighbour(fn);
    fake_neighbour(GameFn::get_sound_volume, 77);
    fake_neighbour(GameFn::sound_open_stream, kScriptSound);
    fake_neighbour(GameFn::sound_is_playing, [this](const RecordedCall&) { return playing_; });
  }

  // Places `script` and points the sprite at it.
  static Sprite sprite_with(const SpriteScriptBuilder& script) {
    const ScriptBytes& bytes = script.bytes();
    for (std::uint32_t i = 0; i < bytes.size(); ++i) wr8(kScriptStart + i, bytes[i]);
    const Sprite s(kScriptSprite);
    s.script_position().set(kScriptStart);
    s.flags().set(Sprite::kShown);
    return s;
  }
  static void step() { game_call<GameFn::sprite_run_script>(kScriptSprite); }

  std::uint32_t playing_ = 0;
};

// One scripted case: the script, what the sprite holds before, and the
// checks after each step.
struct ScriptCase {
  const char* what;
  SpriteScriptBuilder script;
  std::function<void(const Sprite&)> prepare;
  std::vector<std::function<void(const Sprite&)>> after_steps;
};

std::uint32_t script_at(std::uint32_t offset) { return kScriptStart + offset; }

TEST_F(SpriteScriptTest, ScriptsStepOneSceneUpdateAtATime) {
  SpriteScriptBuilder three_frames;
  three_frames.command("COMP", {4, 3}, kFramePicture)
      .command("COMP", {5, 3}, kFramePicture)
      .command("COMP", {6, 3}, kFramePicture)
      .command("EXAT", {});
  const std::uint32_t frame = 8 + 8 + 8;  // one "COMP" with its picture

  SpriteScriptBuilder frame_then_wait;
  frame_then_wait.command("COMP", {4, 3}, kFramePicture).command("TIME", {16 * 291}).command(
      "EXAT", {});

  SpriteScriptBuilder bit_between_frames;
  bit_between_frames.command("COMP", {4, 3}, kFramePicture)
      .command("SETF", {5})
      .command("COMP", {7, 3}, kFramePicture)
      .command("PAUS", {});

  SpriteScriptBuilder unknown_word;
  unknown_word.command("ZZZZ", {1}, 12).command("MPOS", {9, 10}).command("EXAT", {});

  SpriteScriptBuilder without_mark;
  without_mark.command("SCOM", {1, 2}, kFramePicture).command("COMP", {4, 3}, kFramePicture)
      .command("EXAT", {});

  SpriteScriptBuilder linked_byte;
  linked_byte.command("OBJS", {0x1FF}).command("EXAT", {});

  SpriteScriptBuilder stat_then_wait;
  stat_then_wait.command("MPOS", {1, 1}).command("STAT", {}).command("MPOS", {2, 2}).command(
      "SNDW", {});

  SpriteScriptBuilder moves;
  moves.command("MOVE", {-1, -2}).command("EXAT", {});

  SpriteScriptBuilder jump_to_empty;
  jump_to_empty.command("LIST", {2, 0, 20}).command("JUMP", {0}).command("EXAT", {});

  SpriteScriptBuilder same_point;
  same_point.command("POSN", {50, 60}).command("EXAT", {});

  SpriteScriptBuilder hotspot;
  hotspot.command("RPOS", {4, 6}).command("EXAT", {});

  SpriteScriptBuilder marked;
  marked.command("COMP", {10, 20}, kFramePicture)
      .command("MARK", {})
      .command("COMP", {4, 3}, kFramePicture)
      .command("SCOM", {8, 9}, kFramePicture)
      .command("EXAT", {});

  const ScriptCase cases[] = {
      {"three frames, one a step",
       three_frames,
       {},
       {[&](const Sprite& s) {
          EXPECT_EQ(s.frame().get(), script_at(16));
          EXPECT_EQ(s.script_position().get(), script_at(frame));
          EXPECT_EQ(s.next_step_time().get(), static_cast<std::int32_t>(kStartClock));
          EXPECT_TRUE(s.has_flag(Sprite::kWaiting));
          EXPECT_EQ(s.control().flags().get(), kControlRedraw | kControlMoved);
        },
        [&](const Sprite& s) { EXPECT_EQ(s.frame().get(), script_at(frame + 16)); },
        [&](const Sprite& s) {
          EXPECT_EQ(s.frame().get(), script_at(2 * frame + 16));
          EXPECT_EQ(s.frame_counter().get(), 3);
          EXPECT_EQ(s.frame_width().get(), 6);
          EXPECT_EQ(s.script_position().get(), script_at(3 * frame));
          EXPECT_TRUE(s.has_flag(Sprite::kScriptEnded));
        }}},
      {"a frame held 291 units",
       frame_then_wait,
       {},
       {[&](const Sprite& s) {
          EXPECT_EQ(s.next_step_time().get(), static_cast<std::int32_t>(kStartClock + 291));
          EXPECT_EQ(s.script_position().get(), script_at(frame + 12));
          EXPECT_FALSE(s.has_flag(Sprite::kScriptEnded));
        }}},
      {"a command between frames: both run in one step",
       bit_between_frames,
       {},
       {[&](const Sprite& s) {
          EXPECT_EQ(s.frame().get(), script_at(frame + 12 + 16));
          EXPECT_EQ(s.script_bits().get(), 1u << 5);
          EXPECT_TRUE(s.has_flag(Sprite::kScriptEnded));
        }}},
      {"an unknown word of length 12 is skipped",
       unknown_word,
       {},
       {[&](const Sprite& s) {
          EXPECT_EQ(s.script_x().get(), 9);
          EXPECT_EQ(s.script_position().get(), script_at(12 + 16));
        }}},
      {"the ending command runs again on an ended script",
       unknown_word,
       [](const Sprite& s) { s.script_position().set(script_at(28)); },
       {[&](const Sprite& s) { EXPECT_EQ(s.script_position().get(), script_at(28)); },
        [&](const Sprite& s) {
          EXPECT_EQ(s.script_position().get(), script_at(28));
          EXPECT_TRUE(s.has_flag(Sprite::kScriptEnded));
        }}},
      {"a composite frame without a marked frame goes on",
       without_mark,
       {},
       {[&](const Sprite& s) {
          EXPECT_EQ(s.frame().get(), script_at(frame + 16));
          EXPECT_EQ(s.composite_width().get(), 0);
          EXPECT_FALSE(s.has_flag(Sprite::kComposite));
        }}},
      {"the linked byte without a linked record still ends the step",
       linked_byte,
       {},
       {[&](const Sprite& s) {
          EXPECT_EQ(s.script_position().get(), script_at(12));
          EXPECT_FALSE(s.has_flag(Sprite::kScriptEnded));
        }}},
      {"the linked byte with a record",
       linked_byte,
       [](const Sprite& s) { s.linked_record().set(kScriptRecord); },
       {[&](const Sprite&) { EXPECT_EQ(rd8(kScriptRecord + 8), 0xFF); }}},
      {"a sound wait retries from the drawing-mode command's recorded place",
       stat_then_wait,
       [](const Sprite& s) { s.control().flags().set(0x0100); },
       {[&](const Sprite& s) {
          EXPECT_EQ(s.script_position().get(), script_at(16 + 8));
          EXPECT_EQ(s.control().flags().get(), 0u);
          EXPECT_EQ(s.next_step_time().get(), static_cast<std::int32_t>(kStartClock + 18));
          EXPECT_TRUE(s.has_flag(Sprite::kWaiting));
        }}},
      {"a move at full scale truncates toward zero",
       moves,
       [](const Sprite& s) { s.scale().set(256); },
       {[&](const Sprite& s) {
          EXPECT_EQ(s.x().get(), 0);
          EXPECT_EQ(s.y().get(), -1);
          EXPECT_EQ(s.control().flags().get(), Sprite::kMovedControlFlags);
        }}},
      {"a move at scale 0 goes to 0,0",
       moves,
       [](const Sprite& s) { s.x().set(70), s.y().set(80); },
       {[&](const Sprite& s) {
          EXPECT_EQ(s.x().get(), 0);
          EXPECT_EQ(s.y().get(), 0);
        }}},
      {"a jump to an empty sequence goes on and folds the hotspot",
       jump_to_empty,
       [](const Sprite& s) {
         s.x().set(100), s.y().set(50), s.hotspot_x().set(4), s.hotspot_y().set(6);
       },
       {[&](const Sprite& s) {
          EXPECT_EQ(s.sequence_count().get(), 2);
          EXPECT_EQ(s.sequence_table().get(), script_at(12));
          EXPECT_EQ(s.sequence().get(), -1);
          EXPECT_EQ(s.x().get(), 96);
          EXPECT_EQ(s.y().get(), 44);
          EXPECT_EQ(s.hotspot_x().get(), 0);
          EXPECT_EQ(s.control().flags().get(), Sprite::kMovedControlFlags);
          EXPECT_EQ(s.script_position().get(), script_at(20 + 12));
          EXPECT_TRUE(s.has_flag(Sprite::kScriptEnded));
        }}},
      {"a point that does not change asks for no redraw",
       same_point,
       [](const Sprite& s) { s.x().set(50), s.y().set(60); },
       {[&](const Sprite& s) { EXPECT_EQ(s.control().flags().get(), 0u); }}},
      {"a new point asks for a redraw",
       same_point,
       {},
       {[&](const Sprite& s) {
          EXPECT_EQ(s.x().get(), 50);
          EXPECT_EQ(s.control().flags().get(), Sprite::kMovedControlFlags);
        }}},
      {"a hotspot moves the point by its scaled size",
       hotspot,
       [](const Sprite& s) {
         s.x().set(10), s.y().set(20), s.scale().set(128), s.set_flags(Sprite::kScaled);
       },
       {[&](const Sprite& s) {
          EXPECT_EQ(s.hotspot_x().get(), 4);
          EXPECT_EQ(s.x().get(), 12);
          EXPECT_EQ(s.y().get(), 23);
        }}},
      {"a composite frame after marking",
       marked,
       [](const Sprite& s) { s.x().set(100), s.y().set(200); },
       {[&](const Sprite& s) {
          EXPECT_EQ(s.marked_frame().get(), script_at(16));
          EXPECT_EQ(s.marked_width().get(), 10);
          EXPECT_EQ(s.frame().get(), script_at(frame + 8 + 16));
        },
        [&](const Sprite& s) {
          EXPECT_EQ(s.frame().get(), script_at(2 * frame + 8 + 16));
          EXPECT_TRUE(s.has_flag(Sprite::kComposite));
          EXPECT_TRUE(s.has_flag(Sprite::kCompositeUnchanged));
          EXPECT_EQ(s.alternate_x().get(), 100);
          EXPECT_EQ(s.x().get(), 100);
          EXPECT_EQ(s.frame_width().get(), 10);
          EXPECT_EQ(s.frame_height().get(), 20);
          EXPECT_EQ(s.composite_width().get(), 8);
        }}},
  };
  playing_ = 1;
  for (const ScriptCase& c : cases) {
    SCOPED_TRACE(c.what);
    for (std::uint32_t i = 0; i < Sprite::kBytes; i += 4) wr32(kScriptSprite + i, 0);
    const Sprite s = sprite_with(c.script);
    if (c.prepare) c.prepare(s);
    for (const auto& check : c.after_steps) {
      s.clear_flags(Sprite::kWaiting);
      step();
      check(s);
    }
  }
}

}  // namespace
