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
#include "game/records/sprite_record.h"
#include "game/pictures/sprite_script.h"
#include "game/records/game_clock.h"
#include "game/shell/assertion_end.h"
#include "game/shell/game_menu.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/pictures/sprite_scripts.h"
#include "tests/game/support/world_test.h"

namespace {

// Fixed guest addresses, set apart so that a script or record written at one does not run into the
// next. The longest script here, the palette one, takes 8 + 768 + 8 = 784 bytes. kScriptSound is
// different: it is only a handle that fakes return and checks compare, and nothing is written at
// it.
constexpr std::uint32_t kScriptSprite = 0x00A00000;
constexpr std::uint32_t kScriptStart = 0x00A40000;
constexpr std::uint32_t kScriptRecord = 0x00A50000;
constexpr std::uint32_t kScriptBackground = 0x00A50100;
constexpr std::uint32_t kScriptPath = 0x00A50200;
constexpr std::uint32_t kScriptSound = 0x00A50300;
// Not zero, so a wait written as a plain duration instead of clock plus duration would fail the
// time checks.
constexpr std::uint32_t kStartClock = 1000;

// The frames share this picture, so where frames differ in size the difference comes from the COMP
// or SCOM operands.
const ScriptBytes kFramePicture = {4, 0, 3, 0, 0, 0, 0, 0};

// Runs the script interpreter on one sprite in guest memory while the control, palette and sound
// functions it calls are faked. A test can replace one of these fakes after SetUp, as the nested
// step and the sample test do.
class SpriteScriptTest : public WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    poke_sprite_script_opcode_table();
    wr32(kGameClock, kStartClock);
    // These calls are recorded instead of carried out. Tests read them back through calls_of and
    // neighbour_calls.
    for (const GameFn fn :
         {GameFn::sprite_sync_record, GameFn::invalidate_control, GameFn::set_palette_range,
          GameFn::sound_release, GameFn::sound_stop, GameFn::sound_play,
          GameFn::sound_play_sprite_sample})
      fake_neighbour(fn);
    fake_neighbour(GameFn::get_sound_volume, 77);
    fake_neighbour(GameFn::sound_open_stream, kScriptSound);
    // Reads playing_ at the time of the call, so a test can decide whether the sound is playing
    // after SetUp has run.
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

  // The call must have recorded at least three arguments, as the range is taken without a check.
  static std::vector<std::uint32_t> first_three(const RecordedCall& call) {
    return {call.arguments.begin(), call.arguments.begin() + 3};
  }

  std::uint32_t playing_ = 0;
};

// One scripted case: the script, what the sprite holds before, and the
// checks after each step.
struct ScriptCase {
  const char* what;
  SpriteScriptBuilder script;
  // Runs after sprite_with, so it may override the position and flags set there. It is left empty
  // where the zeroed sprite is enough.
  std::function<void(const Sprite&)> prepare;
  // The number of checks is also the number of steps taken.
  std::vector<std::function<void(const Sprite&)>> after_steps;
};

// Turns a byte offset in the script into the guest address that the sprite's fields hold. A
// command takes 8 bytes for word and length, then 4 for each operand, then its data.
std::uint32_t script_at(std::uint32_t offset) { return kScriptStart + offset; }

// Runs each case from a zeroed sprite and checks it between steps. In these scripts a step yields
// when one frame command directly follows another; a time, sound wait or linked-byte command also
// yields, and an ending command stays in place.
TEST_F(SpriteScriptTest, ScriptsStepOneSceneUpdateAtATime) {
  SpriteScriptBuilder three_frames;
  three_frames.command("COMP", {4, 3}, kFramePicture)
      .command("COMP", {5, 3}, kFramePicture)
      .command("COMP", {6, 3}, kFramePicture)
      .command("EXAT", {});
  const std::uint32_t frame = 8 + 8 + 8;  // one "COMP" with its picture

  // Times are given in sixteenths of a clock unit, so 16 * 291 holds the frame for 291 units.
  SpriteScriptBuilder frame_then_wait;
  frame_then_wait.command("COMP", {4, 3}, kFramePicture).command("TIME", {16 * 291}).command(
      "EXAT", {});

  // The SETF between the frames keeps the first COMP from yielding, so one step reaches the second
  // picture at 24 + 12 + 16 = 52.
  SpriteScriptBuilder bit_between_frames;
  bit_between_frames.command("COMP", {4, 3}, kFramePicture)
      .command("SETF", {5})
      .command("COMP", {7, 3}, kFramePicture)
      .command("PAUS", {});

  // The 12 is the length stored in the command. The step relies on it to pass a word it does not
  // know: 12 for ZZZZ and 16 for MPOS put EXAT at offset 28.
  SpriteScriptBuilder unknown_word;
  unknown_word.command("ZZZZ", {1}, 12).command("MPOS", {9, 10}).command("EXAT", {});

  SpriteScriptBuilder without_mark;
  without_mark.command("SCOM", {1, 2}, kFramePicture).command("COMP", {4, 3}, kFramePicture)
      .command("EXAT", {});

  // The operand is wider than a byte on purpose: 0x1FF must reach the linked record as 0xFF.
  SpriteScriptBuilder linked_byte;
  linked_byte.command("OBJS", {0x1FF}).command("EXAT", {});

  // STAT records the place after itself, offset 16 + 8 = 24. When SNDW finds the sound still
  // playing, the script goes back there and not to SNDW, so the second MPOS will run again on the
  // retry.
  SpriteScriptBuilder stat_then_wait;
  stat_then_wait.command("MPOS", {1, 1}).command("STAT", {}).command("MPOS", {2, 2}).command(
      "SNDW", {});

  SpriteScriptBuilder moves;
  moves.command("MOVE", {-1, -2}).command("EXAT", {});

  // LIST holds a count of 2 and then the offsets 0 and 20. JUMP 0 picks the offset 0, which counts
  // as an empty sequence, so the script runs on to EXAT at 20 + 12 = 32 and no sequence is
  // current.
  SpriteScriptBuilder jump_to_empty;
  jump_to_empty.command("LIST", {2, 0, 20}).command("JUMP", {0}).command("EXAT", {});

  SpriteScriptBuilder same_point;
  same_point.command("POSN", {50, 60}).command("EXAT", {});

  SpriteScriptBuilder hotspot;
  hotspot.command("RPOS", {4, 6}).command("EXAT", {});

  // The first step marks the 10 by 20 frame, shows the 4 by 3 one and yields before SCOM. The
  // second step builds the composite on the marked frame.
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
          // With no TIME after the frame, the next step is due at the current clock value, with no
          // delay added.
          EXPECT_EQ(s.next_step_time().get(), static_cast<std::int32_t>(kStartClock));
          EXPECT_TRUE(s.has_flag(Sprite::kWaiting));
          EXPECT_EQ(s.control().flags().get(), kControlRedraw | kControlMoved);
        },
        [&](const Sprite& s) { EXPECT_EQ(s.frame().get(), script_at(frame + 16)); },
        [&](const Sprite& s) {
          EXPECT_EQ(s.frame().get(), script_at(2 * frame + 16));
          EXPECT_EQ(s.frame_counter().get(), 3);
          // The third COMP gives 6 while the shared picture is unchanged, so the width is taken
          // from the operand.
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
          // SCOM has no marked frame to build on here, so it leaves the composite fields untouched
          // and does not yield before the COMP after it.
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
          // A sound wait asks again 18 clock units later: 1000 + 18 = 1018.
          EXPECT_EQ(s.next_step_time().get(), static_cast<std::int32_t>(kStartClock + 18));
          EXPECT_TRUE(s.has_flag(Sprite::kWaiting));
        }}},
      {"a move at full scale truncates toward zero",
       moves,
       [](const Sprite& s) { s.scale().set(256); },
       {[&](const Sprite& s) {
          // The results fit halving at scale 256: -2 gives -1, and -1 gives 0. Rounding down, as
          // an arithmetic shift does, would give -1 for both.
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
          // The jump takes the hotspot out of the point, 100 - 4 = 96 and 50 - 6 = 44, and then
          // clears it so that it is not subtracted twice.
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
          // At scale 128 out of 256 the hotspot counts half: 10 + 4 / 2 = 12 and 20 + 6 / 2 = 23.
          // The stored hotspot stays unscaled.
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
          // No saved background is set in this case, and the composite still counts as unchanged.
          // The comparison with a saved background has its own test below.
          EXPECT_TRUE(s.has_flag(Sprite::kCompositeUnchanged));
          EXPECT_EQ(s.alternate_x().get(), 100);
          EXPECT_EQ(s.x().get(), 100);
          // The sprite takes the size of the marked frame, 10 by 20, while the size from SCOM goes
          // to the composite fields.
          EXPECT_EQ(s.frame_width().get(), 10);
          EXPECT_EQ(s.frame_height().get(), 20);
          EXPECT_EQ(s.composite_width().get(), 8);
        }}},
  };
  // Needed by the sound wait case, which would run past SNDW if the sound had finished.
  playing_ = 1;
  for (const ScriptCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Clears what the last case left, such as a marked frame, a sequence table or a hotspot, which
    // would change how the next script runs.
    for (std::uint32_t i = 0; i < Sprite::kBytes; i += 4) wr32(kScriptSprite + i, 0);
    const Sprite s = sprite_with(c.script);
    if (c.prepare) c.prepare(s);
    for (const auto& check : c.after_steps) {
      // A kWaiting flag seen by a check was therefore set by the step just taken and not by an
      // earlier one.
      s.clear_flags(Sprite::kWaiting);
      step();
      check(s);
    }
  }
}

// Bits 0 to 31 go to the script bits and 32 goes to the control's hidden bit. 33 is still accepted
// and wraps to 33 - 32 = bit 1, which gives 0x00000002 when set and 0xFFFFFFFD when cleared.
TEST_F(SpriteScriptTest, BitCommandsActOnTheScriptBitsAndTheHiddenBitUpToTheirLimit) {
  const struct {
    const char* word;
    std::int32_t bit;
    std::uint32_t script_bits, control_flags;
  } cases[] = {
      {"SETF", 0, 0x00000001, 0},      {"SETF", 31, 0x80000000, 0},
      {"SETF", 32, 0, kControlHidden}, {"SETF", 33, 0x00000002, 0},
      {"UNSE", 0, 0xFFFFFFFE, 0x0300}, {"UNSE", 32, 0xFFFFFFFF, 0x0100},
      {"UNSE", 33, 0xFFFFFFFD, 0x0300},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.word) + " " + std::to_string(c.bit));
    SpriteScriptBuilder script;
    script.command(c.word[0] == 'S' ? "SETF" : "UNSE", {c.bit}).command("EXAT", {});
    const Sprite s = sprite_with(script);
    const bool setting = c.word[0] == 'S';
    // Setting starts from no bits and clearing from all of them, so a change to a wrong bit shows.
    // The control starts at 0x0300 when clearing, to prove that only the hidden bit goes and
    // 0x0100 stays.
    s.script_bits().set(setting ? 0 : 0xFFFFFFFF);
    s.control().flags().set(setting ? 0 : 0x0300);
    step();
    EXPECT_EQ(s.script_bits().get(), c.script_bits);
    EXPECT_EQ(s.control().flags().get(), c.control_flags);
  }
}

// 34 is the first number refused, since 33 still passes in the test above. The two commands fail
// with assertions of their own, so each is compared with its own record.
TEST_F(SpriteScriptTest, ABitNumberAboveTheLimitEndsTheGameWithTheCommandsAssertion) {
  const struct {
    const char* word;
    AssertionFailure failure;
  } cases[] = {
      {"UNSE", {0x4F1DDE, 0x4F1DC8, 0x4F1DF4, 0x4F1DE2, 641, 0x4F1E18}},
      {"SETF", {0x4F1E44, 0x4F1E2E, 0x4F1E5A, 0x4F1E48, 661, 0x4F1E7E}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.word);
    // The service fakes return to their default state for each case, so the second assertion is
    // not judged by what the first one left.
    g_service_fakes = {};
    arm_assertion(c.failure);
    SpriteScriptBuilder script;
    script.command(c.word[0] == 'S' ? "SETF" : "UNSE", {34});
    sprite_with(script);
    expect_game_end([] { step(); });
    expect_assertion(c.failure);
  }
}

TEST_F(SpriteScriptTest, ARandomWaitDrawsFromTheLibrarysGenerator) {
  SpriteScriptBuilder script;
  script.command("RAND", {160, 320}).command("EXAT", {});
  const Sprite s = sprite_with(script);
  // The generator is seeded twice with the same value: once to learn the number it will give, and
  // once so that the step draws that same number.
  crt_srand(7);
  const std::int32_t drawn = crt_rand() >> 4;
  crt_srand(7);
  step();
  // Both operands are in sixteenths: 320 / 16 = 20 is the fixed part and 160 / 16 = 10 the range,
  // so the wait is 20 to 29 units.
  EXPECT_EQ(s.next_step_time().get(), static_cast<std::int32_t>(kStartClock) + 20 + drawn % 10);
  EXPECT_TRUE(s.has_flag(Sprite::kWaiting));
  EXPECT_EQ(s.script_position().get(), script_at(16));
}

// The ending cases leave the position on the offending command. The other two stop without the
// ended flag, so the script could be stepped again.
TEST_F(SpriteScriptTest, ScriptsOutsideTheFormatEndWithoutADivideErrorOrAnEndlessStep) {
  SpriteScriptBuilder short_length;
  // The 4 replaces the true length. A command needs 8 bytes for word and length alone, so stepping
  // on by 4 would land inside this same command.
  short_length.command("MPOS", {3, 4}).command("POSN", {1, 1}, 4);
  SpriteScriptBuilder small_range;
  // 15 / 16 is 0 in whole numbers, and a remainder by 0 would be a divide error, so the range is
  // raised to 1.
  small_range.command("RAND", {15, 32}).command("EXAT", {});
  SpriteScriptBuilder jump_outside;
  // The table has one entry, so index 1 is the first one past its end. LIST takes 16 bytes, which
  // puts the JUMP at offset 16.
  jump_outside.command("LIST", {1, 20}).command("JUMP", {1}).command("MPOS", {5, 5});
  SpriteScriptBuilder jump_without_table;
  jump_without_table.command("JUMP", {0});
  SpriteScriptBuilder endless;
  // LIST is 8 + 2 * 4 = 16 bytes long, so offset 16 is the JUMP itself and the script jumps to its
  // own command without yielding. Only the step's own limit gets it out.
  endless.command("LIST", {1, 16}).command("JUMP", {0});
  const struct {
    const char* what;
    const SpriteScriptBuilder& script;
    std::uint32_t position;
    bool ended;
  } cases[] = {
      {"a length below 8 ends the script on it", short_length, 16, true},
      {"a range below 16 divides by 1", small_range, 16, false},
      {"a jump past the sequence count ends the script", jump_outside, 16, true},
      {"a jump without a sequence table ends the script", jump_without_table, 0, true},
      {"a step that never yields stops after its limit", endless, 16, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (std::uint32_t i = 0; i < Sprite::kBytes; i += 4) wr32(kScriptSprite + i, 0);
    const Sprite s = sprite_with(c.script);
    step();
    EXPECT_EQ(s.script_position().get(), script_at(c.position));
    EXPECT_EQ(s.has_flag(Sprite::kScriptEnded), c.ended);
  }
}

TEST_F(SpriteScriptTest, AnimatingStepsAtOnceWhateverTheFlagsSay) {
  SpriteScriptBuilder script;
  // OBJS ends the step without ending the script, so no ending command touches the flags that are
  // compared below.
  script.command("MPOS", {3, 4}).command("OBJS", {0});
  const Sprite s = sprite_with(script);
  const std::uint32_t flags = Sprite::kShown | Sprite::kScriptEnded | Sprite::kWaiting;
  s.flags().set(flags);
  // The sprite is ended, waiting and not due for another 500 units, yet sprite_animate still runs
  // the script and leaves those flags as they were.
  s.next_step_time().set(kStartClock + 500);
  game_call<GameFn::sprite_animate>(kScriptSprite);
  EXPECT_EQ(s.script_x().get(), 3);
  EXPECT_EQ(s.flags().get(), flags);
  EXPECT_EQ(s.script_position().get(), script_at(16 + 12));
}

// Opening a stream may lead back into the interpreter. The outer step must then carry on with its
// own sprite and script position, not with those of the inner step.
TEST_F(SpriteScriptTest, AStepNestedInsideASoundCommandLeavesTheOuterStepIntact) {
  SpriteScriptBuilder outer;
  outer.command("SNDF", {100, 0}, ScriptBytes{'A', '.', 'R', 'A', 'W', 0, 0, 0})
      .command("MPOS", {6, 7})
      .command("EXAT", {});
  const Sprite s = sprite_with(outer);
  constexpr std::uint32_t kInnerSprite = kScriptSprite + 0x1000;
  constexpr std::uint32_t kInnerScript = kScriptStart + 0x1000;
  SpriteScriptBuilder inner;
  inner.command("MPOS", {1, 2}).command("TIME", {32});
  for (std::uint32_t i = 0; i < inner.size(); ++i) wr8(kInnerScript + i, inner.bytes()[i]);
  Sprite(kInnerSprite).script_position().set(kInnerScript);
  // Runs the inner sprite's whole step while the outer SNDF waits for its handle. Had the inner
  // step replaced the outer state, MPOS 6, 7 would not reach the outer sprite.
  fake_neighbour(GameFn::sound_open_stream, [](const RecordedCall&) {
    game_call<GameFn::sprite_run_script>(kInnerSprite);
    return kScriptSound;
  });
  step();
  EXPECT_EQ(Sprite(kInnerSprite).script_x().get(), 1);
  EXPECT_EQ(Sprite(kInnerSprite).script_position().get(), kInnerScript + 28);
  EXPECT_EQ(s.script_x().get(), 6);
  EXPECT_EQ(s.sound().get(), kScriptSound);
  EXPECT_EQ(s.script_position().get(), script_at(24 + 16));
  EXPECT_TRUE(s.has_flag(Sprite::kScriptEnded));
}

TEST(SpriteScriptEntries, AHandlerEntryReachedOutsideAStepEndsTheProgramNamingIt) {
  // Called with no step in progress. EXPECT_EXIT runs it in a child process, so the exit with code
  // 1 does not end the test program.
  EXPECT_EXIT(sprite_script_entry<GameFn::sprite_script_time>(), ::testing::ExitedWithCode(1),
              "");
}

// Pads text to a multiple of 4 with at least one zero at the end. A text of 8 characters becomes
// (8 + 4) & ~3 = 12 bytes, and one of 5 becomes 8.
ScriptBytes text_bytes(const std::string& text) {
  ScriptBytes bytes(text.begin(), text.end());
  bytes.resize((text.size() + 4) & ~std::size_t{3}, 0);
  return bytes;
}

TEST_F(SpriteScriptTest, NamedSoundsOpenAStreamOrRestartTheSoundOfTheSameName) {
  constexpr std::uint32_t kHeldSound = 0x00A50400;
  constexpr std::uint32_t kHeldName = 0x00A50500;
  const std::string held = "DOOR.RAW";
  // Runs one past the last character to write the ending zero as well.
  for (std::uint32_t i = 0; i <= held.size(); ++i) wr8(kHeldName + i, i < held.size() ? held[i] : 0);
  fake_neighbour(GameFn::sound_entry_name, kHeldName);
  const struct {
    const char* what;
    std::int32_t volume;
    std::string name;
    std::uint32_t held_sound, menu;
    std::vector<GameFn> calls;
    std::uint32_t sound_after;
    // Zero marks the cases in which no stream is opened.
    std::int32_t opened_volume;
  } cases[] = {
      {"full volume", 100, "BELL.RAW", 0, 0, {GameFn::sound_open_stream}, kScriptSound, 32767},
      {"half volume", 50, "BELL.RAW", 0, 0, {GameFn::sound_open_stream}, kScriptSound, 16383},
      {"a volume whose product wraps", 0x10000 + 100, "BELL.RAW", 0, 0,
       {GameFn::sound_open_stream}, kScriptSound, -21442724},
      {"another name releases the held sound", 100, "BELL.RAW", kHeldSound, 0,
       {GameFn::sound_entry_name, GameFn::sound_release, GameFn::sound_open_stream},
       kScriptSound, 32767},
      {"the same name restarts the held sound", 100, "DOOR.RAW", kHeldSound, 0,
       {GameFn::sound_entry_name, GameFn::sound_stop, GameFn::get_sound_volume,
        GameFn::sound_play},
       kHeldSound, 0},
      {"the game menu blocks a new sound", 100, "BELL.RAW", 0, 0x00A60000, {}, 0, 0},
      {"the game menu releases the held sound", 100, "DOOR.RAW", kHeldSound, 0x00A60000,
       {GameFn::sound_entry_name, GameFn::sound_release}, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SpriteScriptBuilder script;
    script.command("SNDF", {c.volume, -1}, text_bytes(c.name)).command("EXAT", {});
    const Sprite s = sprite_with(script);
    s.sound().set(c.held_sound);
    wr32(kMenuSprite, c.menu);
    // Recorded calls pile up over the cases, so only those after this point belong to the step.
    const std::size_t before = neighbour_calls().size();
    step();
    std::vector<GameFn> called;
    for (std::size_t i = before; i < neighbour_calls().size(); ++i)
      called.push_back(neighbour_calls()[i].function);
    EXPECT_EQ(called, c.calls);
    EXPECT_EQ(s.sound().get(), c.sound_after);
    if (c.opened_volume != 0) {
      const RecordedCall open = calls_of(GameFn::sound_open_stream).back();
      EXPECT_EQ(open.arguments[0], 0u);
      // The name is passed as an address inside the script, after 8 bytes of word and length and
      // two operands, so the script must stay in memory while the name is in use.
      EXPECT_EQ(open.arguments[1], script_at(16));
      EXPECT_EQ(static_cast<std::int32_t>(open.arguments[2]), -1);
      EXPECT_EQ(static_cast<std::int32_t>(open.arguments[4]), c.opened_volume);
    }
    if (!c.calls.empty() && c.calls.back() == GameFn::sound_play) {
      // 77 is what the faked get_sound_volume returns: a restart plays at that volume, not at the
      // one in the command.
      EXPECT_EQ(first_three(calls_of(GameFn::sound_play).back())[1], 77u);
    }
  }
}

TEST_F(SpriteScriptTest, AnEmbeddedSampleIsNamedByTheFileOrTheDefaultText) {
  constexpr std::uint32_t kFileNameText = 0x00A50600;
  const ScriptBytes block(20, 0x11);
  const struct {
    const char* what;
    std::uint32_t file_name, menu, expected_name;
    bool played;
  } cases[] = {
      {"the file's name", kFileNameText, 0, kFileNameText, true},
      {"the default name", 0, 0, 0x4F1E94, true},
      {"the game menu blocks it", kFileNameText, 0x00A60000, 0, false},
  };
  // Replaces the fixture's fake, which is given no result, so that the returned handle can be seen
  // in the sprite's sound slot.
  fake_neighbour(GameFn::sound_play_sprite_sample, kScriptSound);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::size_t plays_before = calls_of(GameFn::sound_play_sprite_sample).size();
    SpriteScriptBuilder script;
    script.command("DAGA", {}, block).command("EXAT", {});
    const Sprite s = sprite_with(script);
    s.file_name().set(c.file_name);
    s.sound().set(0x00A50700);
    wr32(kMenuSprite, c.menu);
    step();
    // The held sound is released in each case, even when the menu then blocks the new sample and
    // leaves the slot empty.
    EXPECT_EQ(calls_of(GameFn::sound_release).back().arguments[0], 0x00A50700u);
    const std::vector<RecordedCall> plays = calls_of(GameFn::sound_play_sprite_sample);
    // Must stop the test on a mismatch, because plays.back() below needs at least one recorded
    // call.
    ASSERT_EQ(plays.size() - plays_before, c.played ? 1u : 0u);
    if (c.played) {
      EXPECT_EQ(first_three(plays.back()),
                (std::vector<std::uint32_t>{script_at(8), 20, c.expected_name}));
    }
    EXPECT_EQ(s.sound().get(), c.played ? kScriptSound : 0u);
  }
}

TEST_F(SpriteScriptTest, TheSoundSlotIsPlayedSilencedAndWaitedFor) {
  SpriteScriptBuilder script;
  script.command("PLAY", {}).command("SNDW", {}).command("SILE", {}).command("PLAY", {}).command(
      "SNDW", {}).command("EXAT", {});
  const Sprite s = sprite_with(script);
  s.sound().set(kScriptSound);
  // With a low byte of 0 the sound counts as finished, so both waits let the script go on and one
  // step reaches EXAT.
  playing_ = 0x100;  // only the lowest byte counts
  step();
  // The second PLAY comes after SILE has emptied the slot and starts nothing, while the second
  // SNDW still asks about sound 0.
  EXPECT_EQ(calls_of(GameFn::sound_play).size(), 1u);
  EXPECT_EQ(calls_of(GameFn::sound_release).back().arguments[0], kScriptSound);
  EXPECT_EQ(s.sound().get(), 0u);
  EXPECT_EQ(calls_of(GameFn::sound_is_playing).back().arguments[0], 0u);
  EXPECT_TRUE(s.has_flag(Sprite::kScriptEnded));
}

// The saved background holds the place and size last drawn. If its left edge is the sprite's 98, a
// redraw is enough; at 97 the old place must also be erased and the move reported.
TEST_F(SpriteScriptTest, ACompleteFrameAsksForAMoveOnlyWhenTheSavedBackgroundDiffers) {
  const struct {
    const char* what;
    std::int16_t left;
    std::uint32_t control_flags;
  } cases[] = {
      {"the same place", 98, kControlRedraw},
      {"another place", 97, kControlRedraw | kControlErase | kControlMoved},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SpriteScriptBuilder script;
    script.command("COMP", {4, 3}, kFramePicture).command("EXAT", {});
    const Sprite s = sprite_with(script);
    s.x().set(98), s.y().set(50);
    const std::int16_t background[] = {0, 0, c.left, 50, 4, 3};
    for (std::uint32_t i = 0; i < 6; ++i)
      wr16(kScriptBackground + 2 * i, static_cast<std::uint16_t>(background[i]));
    s.control().background().set(kScriptBackground);
    // Drops the requests left by the previous case, so that the flags checked are those of this
    // step.
    s.control().flags().set(0);
    s.path().set(kScriptPath);
    step();
    EXPECT_EQ(s.control().flags().get(), c.control_flags);
    // A complete frame also copies its place and size to the path record: left at offset 0, width
    // at 4 and height at 6.
    EXPECT_EQ(rd16(kScriptPath + 4), 4);
    EXPECT_EQ(rd16(kScriptPath + 6), 3);
    EXPECT_EQ(rds16(kScriptPath + 0), 98);
    EXPECT_FALSE(s.has_flag(Sprite::kCompositeUnchanged));
  }
}

TEST_F(SpriteScriptTest, ACompositeFrameKeepsItsBackgroundOnlyWhereTheMarkedFrameWas) {
  const struct {
    const char* what;
    std::int16_t left_shift;
    std::uint32_t control_flags;
    bool unchanged;
  } cases[] = {
      {"the marked frame's place", 0, kControlRedraw, true},
      {"another place", 1, kControlRedraw | kControlErase | kControlMoved, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SpriteScriptBuilder script;
    script.command("COMP", {10, 20}, kFramePicture)
        .command("MARK", {})
        .command("COMP", {4, 3}, kFramePicture)
        .command("SCOM", {8, 9}, kFramePicture)
        .command("EXAT", {});
    const Sprite s = sprite_with(script);
    s.x().set(100), s.y().set(200);
    // The first step has to run before the background is built, because the marked place used
    // below is set by MARK.
    step();
    const std::int16_t background[] = {
        0, 0, static_cast<std::int16_t>(s.marked_x().get() + c.left_shift),
        s.marked_y().get(), 10, 20};
    for (std::uint32_t i = 0; i < 6; ++i)
      wr16(kScriptBackground + 2 * i, static_cast<std::uint16_t>(background[i]));
    s.control().background().set(kScriptBackground);
    // The first step asked for redraws of its own. They are cleared so that only the requests of
    // the composite frame are compared.
    s.control().flags().set(0);
    s.clear_flags(Sprite::kWaiting);
    step();
    EXPECT_TRUE(s.has_flag(Sprite::kComposite));
    EXPECT_EQ(s.control().flags().get(), c.control_flags);
    EXPECT_EQ(s.has_flag(Sprite::kCompositeUnchanged), c.unchanged);
  }
}

TEST_F(SpriteScriptTest, APaletteCommandSetsAllEntriesFromItsOperand) {
  SpriteScriptBuilder script;
  // 768 bytes are 256 entries of 3 bytes each. The step passes their address in the script, the
  // count 256 and the start 0.
  script.command("RGBP", {}, ScriptBytes(768, 9)).command("EXAT", {});
  sprite_with(script);
  step();
  EXPECT_EQ(first_three(calls_of(GameFn::set_palette_range).back()),
            (std::vector<std::uint32_t>{script_at(8), 256, 0}));
}

}  // namespace
