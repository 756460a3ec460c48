// The hit flash with the sprite instances, the object motion and drawing
// faked: loading the four effect files, starting a flash with its sprite
// and sound, the frames of a running flash and the faces they mark.
#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "game/binding/game_function.h"
#include "game/space/scene/space_scene_records.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/space/hits/hit_test.h"

namespace {

using Words = std::vector<std::uint32_t>;
using Ints = std::vector<std::int32_t>;

// Four file addresses of 4 bytes each, so file 2 is found at offset 8.
constexpr std::uint32_t kEffectFiles = 0x610D78;
// The text here is "#flash"; starting a flash writes the picked digit over the first character,
// giving for example "4flash".
constexpr std::uint32_t kFlashSound = 0x4F9564;
// Frames count from 0, so the last one is 2, the frame at which faces are marked.
constexpr std::uint32_t kFlashFrames = 3;

// ship_spawn_effect_sprite draws a file and a sound digit, hangs a sprite instance on the ship's
// picture object and marks the flash as running. ship_hit_flash_step then advances that instance
// once per call until its frame comes back as 0, when it frees the instance and clears the running
// mark. The fakes for creating and drawing an instance steer this: `refuse_instance` makes
// creation fail and `frames` decides what each step sees.
class HitFlash : public HitTest {
 protected:
  void SetUp() override {
    HitTest::SetUp();
    poke_text(kFlashSound, "#flash");
    for (std::uint32_t i = 0; i < 4; ++i) {
      const SpaceSpriteFile file(allocate(SpaceSpriteFile::kBytes));
      file.frame_count().set(kFlashFrames);
      wr32(kEffectFiles + 4 * i, file.address());
    }
    fake_neighbour(GameFn::sprite_instance_create, [this](const RecordedCall& call) {
      if (refuse_instance) return 0u;
      const SpriteInstance instance(allocate(SpriteInstance::kBytes));
      // The file is kept in the instance so that a test can tell which of the four was picked.
      instance.file().set(call.arguments[0]);
      return instance.address();
    });
    fake_neighbour(GameFn::sprite_instance_draw, [this](const RecordedCall& call) {
      // With no frames left the fake gives 0, which ends the flash. The frame is both stored in
      // the instance and returned, so the two agree.
      const std::int32_t frame = frames.empty() ? 0 : frames.front();
      if (!frames.empty()) frames.pop_front();
      SpriteInstance(call.arguments[0]).frame().set(frame);
      return static_cast<std::uint32_t>(frame);
    });
    for (const GameFn neighbour :
         {GameFn::sprite_instance_set_sequence, GameFn::sprite_instance_free,
          GameFn::effect_object_move, GameFn::draw_object_3d, GameFn::debug_printf})
      fake_neighbour(neighbour);
    kCurrentSpaceScreen.set(kMode7SpaceScreen);
  }

  ShipRecord flash_ship() {
    return add_ship({.kind = kOtherKind, .position = {1.5f, -2.0f, 30.0f}});
  }
  static SpacePictureObject flash_of(const ShipRecord& ship) {
    return SpacePictureObject(ship.picture_object().get());
  }
  static void spawn(const ShipRecord& ship) {
    game_call<GameFn::ship_spawn_effect_sprite>(ship.address());
  }
  static void step(const ShipRecord& ship) {
    game_call<GameFn::ship_hit_flash_step>(ship.address());
  }
  // Compares just the first four arguments of a trace. A trace that was not made throws through
  // at() instead of reading past the list.
  Words trace_of(std::size_t call) const {
    const std::vector<NeighbourCall> traces = calls_of(GameFn::debug_printf);
    return Words(traces.at(call).arguments.begin(), traces.at(call).arguments.begin() + 4);
  }

  bool refuse_instance = false;
  // What the sprite's frames step to, in turn; then 0, the end.
  std::deque<std::int32_t> frames;
};

TEST_F(HitFlash, TheFourEffectFilesAreLoadedDecodedAndAMissingOneTraced) {
  const std::uint32_t names[] = {0x4F1000, 0x4F1010, 0x4F1020, 0x4F1030};
  for (std::uint32_t i = 0; i < 4; ++i) wr32(0x565874 + 4 * i, names[i]);
  // The second load gives 0, standing for a file that did not load.
  const std::uint32_t loaded[] = {0x3A0000, 0, 0x3A1000, 0x3A2000};
  std::uint32_t next = 0;
  // Results are handed out in call order, so the i-th name must end up in the i-th slot of the
  // table.
  fake_neighbour(GameFn::space_load_sprite_file,
                 [&](const RecordedCall&) { return loaded[next++]; });
  fake_neighbour(GameFn::space_decode_sprite_frames);
  game_call<GameFn::space_load_effect_sprites>();

  const std::vector<NeighbourCall> loads = calls_of(GameFn::space_load_sprite_file);
  const std::vector<NeighbourCall> decodes = calls_of(GameFn::space_decode_sprite_frames);
  ASSERT_EQ(loads.size(), 4u);
  ASSERT_EQ(decodes.size(), 4u);
  for (std::uint32_t i = 0; i < 4; ++i) {
    EXPECT_EQ(loads[i].arguments[0], names[i]);
    EXPECT_EQ(rd32(kEffectFiles + 4 * i), loaded[i]);
    EXPECT_EQ(decodes[i].arguments[0], loaded[i]) << "a file that did not load is decoded too";
    EXPECT_EQ(decodes[i].arguments[1], 0x4F9673u);
  }
  // One failed load makes one trace; the other three make none.
  ASSERT_EQ(calls_of(GameFn::debug_printf).size(), 1u);
  EXPECT_EQ(trace_of(0), (Words{0x4F9656, 0x4F962F, 0x4F961F, 268}));
}

TEST_F(HitFlash, AFlashPlaysAPickedSpriteWithAPickedSoundAtTheShip) {
  struct Case {
    std::uint32_t file, digit;
  };
  const Case cases[] = {{0, 0}, {1, 4}, {2, 2}, {3, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.file << " " << c.digit);
    const ShipRecord ship = flash_ship();
    // The start sets the bits 0x18 and must keep the others: 0x41 becomes 0x59.
    ship.flag_byte(0).set(0x41);
    script_random_draws({c.file, c.digit});
    spawn(ship);

    // The file is drawn first, then the digit. Both bounds can be drawn, giving files 0 to 3 and
    // digits 0 to 4.
    EXPECT_EQ(draw_bounds(), (Ints{3, 4}));
    const SpriteInstance instance(flash_of(ship).sprite_instance().get());
    ASSERT_NE(instance.address(), 0u);
    EXPECT_EQ(instance.file().get(), rd32(kEffectFiles + 4 * c.file));
    const NeighbourCall create = calls_of(GameFn::sprite_instance_create).at(0);
    EXPECT_EQ(create.arguments[1], 0x4F9570u);
    const NeighbourCall sequence = calls_of(GameFn::sprite_instance_set_sequence).at(0);
    EXPECT_EQ(Words(sequence.arguments.begin(), sequence.arguments.begin() + 3),
              (Words{flash_of(ship).object_pointer().get(), instance.address(), 0x4F95CD}));
    EXPECT_EQ(samples(), (std::vector<std::string>{std::to_string(c.digit) + "flash"}));
    const NeighbourCall sound = calls_of(GameFn::sound_play_effect_kind).at(0);
    EXPECT_EQ(Words(sound.arguments.begin(), sound.arguments.begin() + 5),
              (Words{kFlashSound, 2, 8, 1, kVolume}));
    EXPECT_EQ(flash_of(ship).position().get(), ship.position().get());
    EXPECT_EQ(ship.flash_running().get(), 1);
    EXPECT_EQ(ship.flag_byte(0).get(), 0x59);
    next_case();
  }
}

TEST_F(HitFlash, ASecondHitWhileTheFlashRunsStartsNothingNotEvenItsSound) {
  const ShipRecord ship = flash_ship();
  // Both draws belong to the first start; the second must return before it draws.
  script_random_draws({1, 2});
  spawn(ship);
  const std::uint32_t instance = flash_of(ship).sprite_instance().get();
  spawn(ship);
  EXPECT_EQ(calls_of(GameFn::sprite_instance_create).size(), 1u);
  EXPECT_EQ(calls_of(GameFn::sound_play_effect_kind).size(), 1u);
  // The running sprite must stay the same one, since replacing it would lose the instance that the
  // last step has to free.
  EXPECT_EQ(flash_of(ship).sprite_instance().get(), instance);
}

TEST_F(HitFlash, AFlashWithoutSpriteInstanceIsTracedAndStaysIdle) {
  const ShipRecord ship = flash_ship();
  refuse_instance = true;
  // One draw is enough, because a failed creation ends the call before the sound's digit is drawn.
  script_random_draws({2});
  spawn(ship);
  EXPECT_EQ(trace_of(0), (Words{0x4F95B0, 0x4F958D, 0x4F957D, 195}));
  EXPECT_EQ(ship.flash_running().get(), 0);
  EXPECT_EQ(ship.flag_byte(0).get(), 0x18) << "marked as started all the same";
  EXPECT_TRUE(calls_of(GameFn::sound_play_effect_kind).empty());
  // The text still has its '#', so no digit was written into it.
  EXPECT_EQ(rd8(kFlashSound), '#');

  // The frame step of a flash without instance traces and ends it.
  ship.flash_running().set(1);
  step(ship);
  EXPECT_EQ(trace_of(1), (Words{0x4F9602, 0x4F95E6, 0x4F95D6, 219}));
  EXPECT_EQ(ship.flash_running().get(), 0);
  EXPECT_TRUE(calls_of(GameFn::sprite_instance_draw).empty());
}

TEST_F(HitFlash, TheFramesMoveAndDrawTheFlashAndItsLastFramesMarkRandomFaces) {
  struct Case {
    bool parts;
    std::int32_t screen;
  };
  // The cases separate two conditions: marks need part pictures, and drawing needs the mode 7
  // screen.
  const Case cases[] = {{true, kMode7SpaceScreen}, {false, kMode7SpaceScreen},
                        {true, kMode9SpaceScreen}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.parts << " " << c.screen);
    const ShipRecord ship = flash_ship();
    if (c.parts) give_part_pictures(ship, 7);
    kCurrentSpaceScreen.set(c.screen);
    script_random_draws({0, 0});
    spawn(ship);
    const std::uint32_t instance = flash_of(ship).sprite_instance().get();
    // The last frame (2 of 3) shows twice, then the sprite has played.
    frames = {1, 2, 2, 0};
    // Queued after the start, which takes the two draws before. With frames 1, 2, 2, 0 the first
    // step marks nothing, the second marks face 5, the third face 3 and the fourth ends the flash.
    if (c.parts) script_random_draws({5, 3});
    for (int frame = 0; frame < 4; ++frame) step(ship);

    const std::vector<NeighbourCall> marks = calls_of(GameFn::ship_attach_damage_picture);
    ASSERT_EQ(marks.size(), c.parts ? 2u : 0u);
    if (c.parts) {
      EXPECT_EQ(marks[0].arguments[1], 5u);
      EXPECT_EQ(marks[1].arguments[1], 3u);
      // Seven parts give a bound of 6, so faces 0 to 6 can be drawn.
      EXPECT_EQ(draw_bounds().back(), 6);
    }
    // Four steps make three moves: the step that ends the flash does not move it.
    EXPECT_EQ(calls_of(GameFn::effect_object_move).size(), 3u);
    EXPECT_EQ(calls_of(GameFn::effect_object_move).at(0).arguments[0],
              flash_of(ship).address());
    // On the mode 9 screen the flash still moves, marks faces and ends, but is not drawn.
    const std::size_t drawn = c.screen == kMode7SpaceScreen ? 3u : 0u;
    ASSERT_EQ(calls_of(GameFn::draw_object_3d).size(), drawn);
    for (const NeighbourCall& call : calls_of(GameFn::draw_object_3d))
      EXPECT_EQ(call.arguments[0], flash_of(ship).object_pointer().get());
    ASSERT_EQ(calls_of(GameFn::sprite_instance_free).size(), 1u);
    EXPECT_EQ(calls_of(GameFn::sprite_instance_free)[0].arguments[0], instance);
    // The address is cleared along with the freeing, so the picture object does not keep pointing
    // at a freed instance.
    EXPECT_EQ(flash_of(ship).sprite_instance().get(), 0u);
    EXPECT_EQ(ship.flash_running().get(), 0);
    next_case();
  }
}

}  // namespace
