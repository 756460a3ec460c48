// The sprite dissolve scene over faked sprite, sound and dialog neighbours
// (the clock moves with each pass of the dialog loop): the frames and levels
// even without sprites, both directions with shown and hidden sprites, the
// dither kept inside the picture, and the same dither for the same count.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "game/binding/game_function.h"
#include "game/records/ui_control.h"
#include "game/records/sprite_record.h"
#include "game/records/game_clock.h"
#include "game/shell/small_routines.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/support/heap_expectations.h"
#include "tests/game/support/world_test.h"

namespace {

// Drives sprite_scene_screen_run over sprites, masks and name tables laid out at fixed guest
// addresses, and judges it by the calls it makes and the pictures it shows. The fakes close the
// scene's loop: a dialog pass moves the clock, a draw fills a picture with one plain pixel value,
// and showing a picture copies it to shown_. The tests then count or compare the cleared pixels in
// those copies. Each call of run drops the earlier records first, so a result needed later has to
// be copied before the next run.
constexpr std::uint32_t kSprites = 0x00500000;
constexpr std::uint32_t kFirstSprite = 0x00500100;
constexpr std::uint32_t kSpriteStride = 0x100;
// Four rows of seven 32-bit masks, one for each level, at row * 28 + level * 4. Bit i of a mask
// clears pixel i of a 4 x 4 block, so bits 0 to 3 are the block's first row.
constexpr std::uint32_t kMasks = 0x560CB4;
constexpr std::uint32_t kEffectNames = 0x560D24;
constexpr std::uint32_t kSoundNames = 0x560D2C;
constexpr std::uint32_t kSound = 0x00600000;
constexpr std::uint8_t kPixel = 7;
constexpr std::uint8_t kClear = 13;
// A frame routine of the caller's, in a slot lent from the registry.
constexpr GameFn kCallbackSlot = GameFn::debug_noop;

std::uint32_t sprite_at(std::uint32_t i) { return kFirstSprite + i * kSpriteStride; }

// One picture the scene showed on a sprite: its pixels and the 32 bytes
// behind them.
struct ShownPicture {
  std::uint32_t sprite;
  // The slack is read straight after width * height pixel bytes; a dither that writes past the
  // picture shows up there.
  std::string pixels, slack;
};

// The fakes share four fields with the tests: clock_step_ and sound_left_ steer how time and sound
// pass, while overlays_ and shown_ collect what the scene created and showed.
class SpriteDissolve : public WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    wr32(kSoundVolume, 0x5000);
    // Level n's mask makes the first n + 1 pixels of a block transparent.
    for (std::uint32_t row = 0; row < 4; ++row)
      for (std::uint32_t level = 0; level < 7; ++level)
        wr32(kMasks + row * 28 + level * 4, (2u << level) - 1);
    wr32(kEffectNames + 4, 0x00610000);  // effect kind 1
    // Entry 2 is the sound expected for direction 1 and entry 3 the one for direction 0; different
    // addresses let a test tell which was loaded.
    wr32(kSoundNames + 8, 0x00610100);
    wr32(kSoundNames + 12, 0x00610200);

    // The clock stands still unless this fake moves it, so a scene that waits for time gets on
    // only by making dialog passes. The overlays are marked as ended at every pass as well.
    fake_neighbour(GameFn::run_modal_dialog, [this](const NeighbourCall&) {
      wr32(kGameClock, game_clock() + clock_step_);
      for (const std::uint32_t overlay : overlays_) Sprite(overlay).set_flags(Sprite::kScriptEnded);
      return 0u;
    });
    for (const GameFn quiet :
         {GameFn::N_hr_flush, GameFn::scene_update, GameFn::sprite_share_animation,
          GameFn::sprite_set_position, GameFn::sprite_set_scale, GameFn::sprite_set_sequence,
          GameFn::sprite_hide, GameFn::sprite_free_path, GameFn::sound_play, GameFn::sound_release})
      fake_neighbour(quiet);
    fake_neighbour(GameFn::sprite_create, [this](const NeighbourCall& call) {
      // A sprite created without a name is an overlay; the effect sprite comes with a name address
      // and is kept out of the list.
      if (call.arguments[1] == 0) overlays_.push_back(call.arguments[0]);
      return call.arguments[0];
    });
    fake_neighbour(GameFn::sprite_delete,
                   [](const NeighbourCall& call) { return call.arguments[0]; });
    fake_neighbour(GameFn::sprite_show, [](const NeighbourCall& call) {
      Sprite(call.arguments[0]).set_flags(Sprite::kShown);
      return call.arguments[0];
    });
    fake_neighbour(GameFn::sprite_draw_now, [](const NeighbourCall& call) {
      const Sprite sprite(call.arguments[0]);
      const std::int16_t w = sprite.shown_width().get(), h = sprite.shown_height().get();
      // A picture is a 16-bit width, a 16-bit height and then the pixels from offset 4, one byte
      // each: 8 x 4 takes 4 + 32 bytes. The show fake reads the same layout.
      wr16(call.arguments[1], static_cast<std::uint16_t>(w));
      wr16(call.arguments[1] + 2, static_cast<std::uint16_t>(h));
      for (std::int32_t i = 0; i < w * h; ++i) wr8(call.arguments[1] + 4 + i, kPixel);
      return 0u;
    });
    fake_neighbour(GameFn::sprite_show_picture, [this](const NeighbourCall& call) {
      const std::uint32_t picture = call.arguments[1];
      // A null picture is not recorded, so shown_ holds real pictures only and its length counts
      // the frames.
      if (picture != 0) {
        const std::uint32_t pixels = rd16(picture) * rd16(picture + 2);
        shown_.push_back({call.arguments[0], peek_string(picture + 4, pixels),
                          peek_string(picture + 4 + pixels, 32)});
      }
      return 0u;
    });
    fake_neighbour(GameFn::locate_walk_area, [](const NeighbourCall& call) {
      // The scale goes out through the fifth argument; 300 differs from the 128 of add_sprite, so
      // a test can see which one was used.
      wr32(call.arguments[4], 300);
      return 0u;
    });
    fake_neighbour(GameFn::sound_load, kSound);
    // Each question uses up one count: with sound_left_ at 2 the answers are 2, 1 and then 0,
    // which costs the scene two more waiting passes.
    fake_neighbour(GameFn::sound_is_playing,
                   [this](const NeighbourCall&) { return sound_left_ > 0 ? sound_left_-- : 0u; });
  }

  // Sprite i of the array: w x h, shown or not, running `sequence`.
  static void add_sprite(std::uint32_t i, std::int16_t w, std::int16_t h, bool shown,
                         std::int32_t sequence) {
    const Sprite sprite(sprite_at(i));
    sprite.shown_width().set(w);
    sprite.shown_height().set(h);
    sprite.x().set(static_cast<std::int16_t>(100 + i));
    sprite.y().set(200);
    sprite.scale().set(128);
    sprite.control().layer().set(50);
    sprite.sequence().set(sequence);
    // A hidden sprite starts with no flags at all, so a later value of 0 shows that the scene left
    // it alone.
    sprite.flags().set(shown ? Sprite::kShown | Sprite::kWaiting : 0);
    wr32(kSprites + 4 * i, sprite_at(i));
  }

  // The masks, the clock and the sprite records carry over from one run to the next; only the
  // recordings are cleared. A callback of 0 means no frame routine.
  void run(std::int32_t count, std::uint32_t direction, std::uint32_t callback = 0) {
    shown_.clear();
    overlays_.clear();
    clear_neighbour_calls();
    game_call<GameFn::sprite_scene_screen_run>(kSprites, count, direction, callback, 0x101u);
  }

  // The levels shown on a 4 x 4 sprite, one for each picture.
  std::vector<int> levels_shown(std::uint32_t sprite) const {
    // Level n clears n + 1 pixels of the single block, so the level is the count less one: 7
    // cleared pixels give level 6, and a picture with none cleared would give -1. This holds only
    // for the masks of SetUp.
    std::vector<int> levels;
    for (const ShownPicture& picture : shown_)
      if (picture.sprite == sprite)
        levels.push_back(static_cast<int>(std::count(picture.pixels.begin(), picture.pixels.end(),
                                                     static_cast<char>(kClear))) -
                         1);
    return levels;
  }

  std::uint32_t clock_step_ = 30;
  std::uint32_t sound_left_ = 0;
  std::vector<std::uint32_t> overlays_;
  std::vector<ShownPicture> shown_;
};

TEST_F(SpriteDissolve, WithoutSpritesTheLevelsStillTakeTheirTimeAndTheSoundIsWaitedFor) {
  sound_left_ = 2;
  const std::uint32_t start = game_clock();
  run(0, 1);
  const auto passes = calls_of(GameFn::run_modal_dialog);
  ASSERT_EQ(passes.size(), 1 + 14 + 2u);  // the show pass, two per level, two for the sound
  EXPECT_EQ(passes[0].arguments[1], 5u);
  for (std::size_t i = 1; i < passes.size(); ++i) EXPECT_EQ(passes[i].arguments[1], 0u);
  EXPECT_EQ(calls_of(GameFn::N_hr_flush).size(), 16u);
  // Seven levels of at least 60 clock units each. Two passes of 30 fill one level, which is where
  // the 14 passes above come from.
  EXPECT_GE(game_clock() - start, 7u * 60);
  EXPECT_EQ(calls_of(GameFn::sound_load)[0].arguments[0], 0x00610100u);
  const auto play = calls_of(GameFn::sound_play);
  ASSERT_EQ(play.size(), 1u);
  EXPECT_EQ(play[0].arguments[0], kSound);
  EXPECT_EQ(play[0].arguments[1], 0x5000u);
  EXPECT_EQ(calls_of(GameFn::sound_release).size(), 1u);
  EXPECT_EQ(calls_of(GameFn::sprite_create)[0].arguments[1], 0x00610000u);
}

TEST_F(SpriteDissolve, BothDirectionsWithShownAndHiddenSprites) {
  struct Case {
    std::uint32_t direction;
    std::vector<int> levels;
    bool hidden_takes_part;
    std::uint32_t sound_name;
  };
  // Direction 0 climbs from level 0 to 6 and takes the hidden sprite along; direction 1 goes down
  // from 6 to 0 and passes it over. Each level appears twice because it lasts two frames.
  for (const Case& c : {Case{0, {0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6}, true, 0x00610200},
                        Case{1, {6, 6, 5, 5, 4, 4, 3, 3, 2, 2, 1, 1, 0, 0}, false, 0x00610100}}) {
    SCOPED_TRACE(c.direction);
    add_sprite(0, 4, 4, true, 3);
    add_sprite(1, 4, 4, false, 5);
    add_sprite(2, 8, 4, true, 9);  // wider than high: the walk area's scale
    run(3, c.direction);
    EXPECT_EQ(calls_of(GameFn::sound_load)[0].arguments[0], c.sound_name);
    EXPECT_EQ(levels_shown(sprite_at(0)), c.levels);
    EXPECT_EQ(levels_shown(sprite_at(1)), c.hidden_takes_part ? c.levels : std::vector<int>{});
    const std::vector<std::uint32_t> taking_part =
        c.hidden_takes_part ? std::vector<std::uint32_t>{sprite_at(0), sprite_at(1), sprite_at(2)}
                            : std::vector<std::uint32_t>{sprite_at(0), sprite_at(2)};
    std::vector<std::uint32_t> hidden;
    // Only addresses below sprite_at(3) belong to the three sprites of the test; hiding anything
    // above them is not counted.
    for (const NeighbourCall& call : calls_of(GameFn::sprite_hide))
      if (call.arguments[0] < sprite_at(3)) hidden.push_back(call.arguments[0]);
    EXPECT_EQ(hidden, c.direction == 0 ? taking_part : std::vector<std::uint32_t>{});
    EXPECT_EQ(overlays_.size(), taking_part.size());
    std::vector<std::uint32_t> scales;
    for (const NeighbourCall& call : calls_of(GameFn::sprite_set_scale))
      scales.push_back(call.arguments[1]);
    // The 8 x 4 sprite comes last and takes the 300 of the walk area; the first, 4 x 4, keeps its
    // own 128.
    EXPECT_EQ(scales.back(), 300u);
    EXPECT_EQ(scales.front(), 128u);
    // Each sprite that took part is back in its animation, its sequence
    // restarted; the one that did not is as it was.
    const auto sequences = calls_of(GameFn::sprite_set_sequence);
    for (const std::uint32_t sprite : taking_part) {
      std::vector<std::uint32_t> set;
      for (const NeighbourCall& call : sequences)
        if (call.arguments[0] == sprite) set.push_back(call.arguments[1]);
      ASSERT_EQ(set.size(), 1u);
      EXPECT_EQ(set[0], static_cast<std::uint32_t>(Sprite(sprite).sequence().get()));
      EXPECT_FALSE(Sprite(sprite).has_flag(Sprite::kScriptEnded | Sprite::kWaiting));
      EXPECT_TRUE(Sprite(sprite).has_flag(Sprite::kShown));
    }
    if (!c.hidden_takes_part) {
      EXPECT_EQ(Sprite(sprite_at(1)).flags().get(), 0u);
    }
    // The sprites lie on layer 50, and each overlay goes one below its sprite.
    for (const std::uint32_t overlay : overlays_)
      EXPECT_EQ(Sprite(overlay).control().layer().get(), 49);
    // One delete for each overlay and one more for the effect sprite: four in direction 0, three
    // in direction 1.
    EXPECT_EQ(calls_of(GameFn::sprite_delete).size(), taking_part.size() + 1);
  }
}

TEST_F(SpriteDissolve, ANarrowPictureRunsIntoTheNextRowButNotPastItsPixels) {
  reset_shell_heap_fakes(true);
  for (std::uint32_t row = 0; row < 4; ++row)
    for (std::uint32_t level = 0; level < 7; ++level) wr32(kMasks + row * 28 + level * 4, 0xFFFF);
  // The 15 pixels do not fill whole 4 x 4 blocks. The block at x = 4 covers offsets 4 to 7 in its
  // first row, where 5 is already the next row, and 14 to 17 in its third, where 15 and up lie
  // past the picture. With full masks each of these would be cleared if nothing stopped at the
  // end.
  add_sprite(0, 5, 3, true, 0);
  run(1, 1);
  ASSERT_FALSE(shown_.empty());
  for (const ShownPicture& picture : shown_) {
    EXPECT_EQ(picture.pixels, std::string(15, static_cast<char>(kClear)));
    EXPECT_EQ(picture.slack, std::string(32, '\0'));
  }
  expect_no_heap_overruns();
}

TEST_F(SpriteDissolve, TheSameCountGivesTheSameDitherAndTheFrameRoutineRunsEachFrame) {
  // Row r of the masks clears pixel r of the block's first row at level 6.
  for (std::uint32_t row = 0; row < 4; ++row) wr32(kMasks + row * 28 + 6 * 4, 1u << row);
  // 8 x 4 makes two blocks side by side, and direction 1 starts at level 6, so the first picture
  // is made with the masks just written.
  add_sprite(0, 8, 4, true, 0);
  GameCallRecorder callback;
  callback.fake(kCallbackSlot, 0);
  run(1, 1, game_function_info(kCallbackSlot).guest_address);
  const std::vector<ShownPicture> first = shown_;
  // This has to come before the second run, which clears the recorded flushes.
  EXPECT_EQ(callback.calls().size(), calls_of(GameFn::N_hr_flush).size());

  // The library's generator from seed 1: two blocks of the first frame.
  std::uint32_t seed = 1;
  std::string expected(32, static_cast<char>(kPixel));
  for (std::uint32_t block = 0; block < 2; ++block) {
    seed = seed * 1103515245u + 12345u;
    // From seed 1 the generator gives 16838 and then 5758. Shifted right by 3 they are 2104 and
    // 719, whose low two bits are 0 and 3, so the first block loses pixel 0 and the second loses
    // pixel 3, at offset 7.
    const std::uint32_t row = (((seed >> 16) & 0x7FFF) >> 3) & 3;
    expected[4 * block + row] = static_cast<char>(kClear);
  }
  ASSERT_FALSE(first.empty());
  EXPECT_EQ(first[0].pixels, expected);

  // The generator has to start over with each run; going on from its last state would choose other
  // rows.
  run(1, 1);
  ASSERT_EQ(shown_.size(), first.size());
  for (std::size_t i = 0; i < first.size(); ++i) EXPECT_EQ(shown_[i].pixels, first[i].pixels);
}

TEST_F(SpriteDissolve, APictureThatCannotBeAllocatedEndsTheGame) {
  add_sprite(0, 4, 4, true, 0);
  // The size is 16 pixels for 4 x 4, the 4 bytes of width and height, and the 32 bytes of slack.
  expect_out_of_memory_end(16 + 36, 1, [this] { run(1, 0); });
}

}  // namespace
