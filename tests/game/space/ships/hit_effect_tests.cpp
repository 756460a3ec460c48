/*
 * Drives a ship's hit effect through its whole life: a hit starts it, a step per frame moves and
 * draws it, and two further calls load and free its sprite file. The fixture gives two ships their
 * own effect object in guest memory and puts recording fakes in place of the sprite, sound,
 * camera, palette and drawing calls. Tests set the members that decide what the fakes return, make
 * the game call, then read back the ship, effect and palette and compare the recorded arguments. A
 * step needs an effect that a hit has started, so the step tests begin with a hit.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <vector>

#include "game/binding/game_function.h"
#include "game/shell/palette.h"
#include "game/space/scene/space_scene_records.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/space/ships/ship_test.h"
#include "tests/game/support/shell_service_fakes.h"

namespace {

constexpr std::uint32_t kInstance = 0x00D00000;
constexpr std::uint32_t kVolume = 77;
constexpr std::uint32_t kHitSystem = 3;
// Differs from both the flash colour and black, so an entry that was left alone can be told from
// one that was written.
const std::vector<std::uint8_t> kOldPaletteEntry = {1, 2, 3};

class HitEffect : public ShipTest {
 protected:
  void SetUp() override {
    ShipTest::SetUp();
    player_ = add_ship({.kind = kPlayerShipKind, .position = {1, 2, 3}});
    other_ = add_ship({.kind = 5, .position = {100, 200, 300}});
    // The list copies the record wrappers, which hold a guest address; the sets below write
    // through to guest memory, so both ships are changed.
    for (const ShipRecord& ship : {player_, other_}) {
      const SpacePictureObject effect = make_picture_object();
      const SpaceSpriteFile file(allocate(SpaceSpriteFile::kBytes));
      // Starts away from 0 so that a test can see a hit rewind the sprite to its first frame.
      file.current_frame().set(4);
      effect.sprite_file().set(file.address());
      ship.hit_effect().set(effect.address());
      ship.size().set(10.0F);
      // The value must be above 0, because a hit on a system at or below 0 shows no effect.
      ShipSystemSet(ship.systems().get()).system(kHitSystem).value().set(5);
    }
    // An entry takes three bytes, so entry 172 starts 516 bytes into the palette.
    for (const std::uint32_t entry : {0u, 172u}) poke_bytes(kGamePalette + 3 * entry, kOldPaletteEntry);
    hit_point_ = guest_buffer(Vec3f::kBytes);
    // Lies 60 units from the second ship's centre along the second axis, well outside its size of
    // 10, so the raw point and the point on the hull differ.
    Vec3f(hit_point_).set({100, 260, 300});

    // The fakes capture `this` and read the members at the time of the call, so a test can change
    // them after SetUp.
    fake_neighbour(GameFn::sprite_instance_create, [this](const RecordedCall&) { return instance_; });
    fake_neighbour(GameFn::get_sound_volume_2, kVolume);
    fake_neighbour(GameFn::rand, [this](const RecordedCall&) {
      // With no draws queued the result is 0, which counts as a flash for the player's ship; a
      // test that cares must queue its own value.
      const std::uint32_t draw = draws_.empty() ? 0 : draws_.front();
      if (!draws_.empty()) draws_.pop_front();
      return draw;
    });
    // The returned frame steers the step: a nonzero one keeps the effect running, 0 ends it.
    fake_neighbour(GameFn::sprite_instance_draw, [this](const RecordedCall&) { return frame_; });
    for (const GameFn neighbour :
         {GameFn::sprite_instance_set_sequence, GameFn::sound_play_effect_kind,
          GameFn::camera_request_shot, GameFn::set_palette, GameFn::sprite_instance_free,
          GameFn::draw_object_3d, GameFn::space_free_sprite_file})
      fake_neighbour(neighbour);
  }

  void hit(const ShipRecord& ship, std::int32_t system = kHitSystem) {
    game_call_address(guest_address_of(GameFn::ship_show_hit_effect), ship.address(), hit_point_,
                      system);
  }
  static void step(const ShipRecord& ship) {
    game_call<GameFn::ship_hit_effect_step>(ship.address());
  }
  static SpacePictureObject effect_of(const ShipRecord& ship) {
    // Reads the pointer afresh on each use, so it must not be used on a ship whose hit effect was
    // set to 0.
    return SpacePictureObject(ship.hit_effect().get());
  }
  static bool hit_flag(const ShipRecord& ship) {
    return (ship.flags().get() & kShipHitEffectStarted) != 0;
  }
  static std::vector<std::uint8_t> palette_entry(std::uint32_t entry) {
    return peek_bytes(kGamePalette + 3 * entry, 3);
  }

  ShipRecord player_{0}, other_{0};
  std::uint32_t hit_point_ = 0;
  std::uint32_t instance_ = kInstance;
  std::deque<std::uint32_t> draws_;
  std::uint32_t frame_ = 1;
};

TEST_F(HitEffect, AHitStartsTheSpriteSoundAndCameraShotAtTheShip) {
  // Gives the ship a selection so that the camera request can be seen to carry it, combined with
  // 0x8000, in its third argument.
  other_.selection().set(kShipSelected);
  hit(other_);

  const SpacePictureObject effect = effect_of(other_);
  EXPECT_TRUE(hit_flag(other_));
  // The hit places the effect at the ship's centre, not at the hit point; the first step is what
  // moves it out to the hull.
  EXPECT_EQ(effect.position().get(), (Vec3fValue{100, 200, 300}));
  EXPECT_EQ(effect.sprite_instance().get(), kInstance);
  // The effect stores the address of the hit point rather than its coordinates, so the buffer has
  // to stay valid while the effect is stepped.
  EXPECT_EQ(effect.hit_point().get(), hit_point_);
  EXPECT_EQ(other_.hit_effect_running().get(), 1);
  EXPECT_EQ(SpaceSpriteFile(effect.sprite_file().get()).current_frame().get(), 0);
  // Each pair gives a function and how many of its arguments are compared.
  EXPECT_EQ(calls_taking({{GameFn::sprite_instance_create, 2},
                          {GameFn::sound_play_effect_kind, 5},
                          {GameFn::camera_request_shot, 3},
                          {GameFn::sprite_instance_set_sequence, 3}}),
            (std::vector<NeighbourCall>{
                {GameFn::sprite_instance_create, {effect.sprite_file().get(), 0x4FC90C}},
                {GameFn::sound_play_effect_kind, {0x4FC966, 2, 8, 1, kVolume}},
                {GameFn::camera_request_shot, {other_.address(), 3, 0x8000 | kShipSelected}},
                {GameFn::sprite_instance_set_sequence,
                 {effect.object_pointer().get(), kInstance, 0x4FC973}}}));
  EXPECT_TRUE(calls_of(GameFn::rand).empty()) << "only the player's ship flashes";
  EXPECT_TRUE(calls_of(GameFn::set_palette).empty());
}

TEST_F(HitEffect, ASystemWithoutValueOrAMissingSpriteMarksTheHitButShowsNothing) {
  struct Case {
    const char* name;
    std::int32_t value;
    std::uint32_t instance;
    bool debug_line;
  };
  // The value -3 tells a check for "at or below 0" from a check for exactly 0. In the last case
  // the system is fine and only the sprite creation returns 0.
  const Case cases[] = {
      {"system at 0", 0, kInstance, false},
      {"system below 0", -3, kInstance, false},
      {"no sprite instance", 5, 0, true},
  };
  // The print fake needs the format text to know how many words to record: two strings and a
  // number give three words after the format's address.
  poke_text(0x4FC949, "%s %s %d");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ShipSystemSet(other_.systems().get()).system(kHitSystem).value().set(c.value);
    instance_ = c.instance;
    // The flag and position left by the previous case would satisfy the checks below, so both are
    // wiped before the hit.
    other_.flags().set(0);
    effect_of(other_).position().set({0, 0, 0});
    clear_neighbour_calls();
    g_service_fakes = {};

    hit(other_);

    // The flag and the position are written before the system's value is looked at, so they change
    // even when nothing is shown.
    EXPECT_TRUE(hit_flag(other_));
    EXPECT_EQ(effect_of(other_).position().get(), (Vec3fValue{100, 200, 300}));
    EXPECT_EQ(other_.hit_effect_running().get(), 0);
    EXPECT_EQ(effect_of(other_).sprite_instance().get(), 0u);
    EXPECT_TRUE(calls_among({GameFn::sound_play_effect_kind, GameFn::camera_request_shot,
                             GameFn::sprite_instance_set_sequence})
                    .empty());
    if (c.debug_line) {
      EXPECT_EQ(g_service_fakes.prints,
                (std::vector<std::vector<std::uint32_t>>{{0x4FC949, 0x4FC928, 0x4FC913, 146}}));
    } else {
      // A system without value stops the hit before a sprite is requested, hence no debug line;
      // the line belongs to a request that came back as 0.
      EXPECT_TRUE(calls_of(GameFn::sprite_instance_create).empty());
      EXPECT_TRUE(g_service_fakes.prints.empty());
    }
  }
}

TEST_F(HitEffect, AHitDuringARunningEffectOrWithoutEffectObjectChangesNothing) {
  hit(other_);
  // The first hit set the flag and the position; changing both, and the hit point, makes a write
  // by the second hit visible.
  other_.flags().set(0);
  effect_of(other_).position().set({7, 8, 9});
  Vec3f(hit_point_).set({1, 1, 1});
  clear_neighbour_calls();
  hit(other_);
  EXPECT_FALSE(hit_flag(other_));
  EXPECT_EQ(effect_of(other_).position().get(), (Vec3fValue{7, 8, 9}));
  EXPECT_TRUE(neighbour_calls().empty());

  // Without an effect object the hit stops before setting the flag, unlike a hit on a system
  // without value.
  player_.hit_effect().set(0);
  hit(player_);
  EXPECT_FALSE(hit_flag(player_));
  EXPECT_TRUE(neighbour_calls().empty());
}

TEST_F(HitEffect, ThePlayersShipFlashesTwoColoursOnAboutHalfItsHits) {
  // 0x3FFF is the last draw that flashes and 0x4000 the first that does not. Over draws from 0 to
  // 0x7FFF that is 0x4000 of 0x8000 values, or half.
  for (const std::uint32_t draw : {0x3FFFu, 0x4000u, 0x7FFFu, 0u}) {
    SCOPED_TRACE(draw);
    // A flash stays in the palette, since nothing in this test restores it, so the old colour is
    // put back for each draw.
    for (const std::uint32_t entry : {0u, 172u}) poke_bytes(kGamePalette + 3 * entry, kOldPaletteEntry);
    // The hit of the previous round left the effect running, and a running effect ignores a
    // further hit.
    player_.hit_effect_running().set(0);
    draws_ = {draw};
    clear_neighbour_calls();

    hit(player_);

    const bool flash = draw < 0x4000;
    // One number is drawn whether or not the ship flashes, so the result does not change how far
    // the random sequence advances.
    EXPECT_EQ(calls_of(GameFn::rand).size(), 1u);
    const std::vector<std::uint8_t> flash_colour = {32, 16, 16};
    const std::vector<std::uint8_t> black = {0, 0, 0};
    EXPECT_EQ(palette_entry(0), flash ? flash_colour : kOldPaletteEntry);
    EXPECT_EQ(palette_entry(172), flash ? black : kOldPaletteEntry);
    // The calls pass the start of the palette, a count of 1 and the entry number, not the address
    // of the entry itself.
    EXPECT_EQ(calls_taking({{GameFn::set_palette, 3}}),
              flash ? (std::vector<NeighbourCall>{{GameFn::set_palette, {kGamePalette, 1, 0}},
                                                  {GameFn::set_palette, {kGamePalette, 1, 172}}})
                    : std::vector<NeighbourCall>{});
  }
}

TEST_F(HitEffect, TheEffectFollowsTheHitPointOnTheHullEveryFrame) {
  hit(other_);
  const SpacePictureObject effect = effect_of(other_);
  const Object3D object(effect.object_pointer().get());
  struct Frame {
    Vec3fValue hit_point, on_hull;
    std::int32_t heading;
  };
  // From the centre {100, 200, 300} the first point lies 60 away along the second axis; shortened
  // to the size of 10 it gives {100, 210, 300} and heading 0. The second lies 60 away along the
  // first axis, giving {110, 200, 300} and, a quarter turn on, heading 4096.
  const Frame frames[] = {
      {{100, 260, 300}, {100, 210, 300}, 0},
      {{160, 200, 300}, {110, 200, 300}, 4096},
  };
  for (const Frame& f : frames) {
    // Overwrites the buffer whose address the effect holds, so the step picks up the new point
    // without another hit.
    Vec3f(hit_point_).set(f.hit_point);
    // Seeded with a nonzero angle each time, so the 0 expected below proves that the step writes
    // it.
    object.roll().set(99);
    step(other_);
    const Vec3fValue point = effect.position().get();
    for (std::uint32_t axis = 0; axis < 3; ++axis) EXPECT_NEAR(point[axis], f.on_hull[axis], 0.01);
    // The effect's own position is in world coordinates while the drawn object's is in engine
    // coordinates, so the step must keep the two in agreement.
    const Vec3fValue engine = engine_from_world(f.on_hull);
    for (std::uint32_t axis = 0; axis < 3; ++axis)
      EXPECT_NEAR(object.position().get()[axis], engine[axis], 0.01);
    EXPECT_EQ(object.heading().get(), f.heading);
    EXPECT_EQ(object.pitch().get(), 0);
    EXPECT_EQ(object.roll().get(), 0) << "no third angle";
  }
}

TEST_F(HitEffect, TheEffectIsDrawnOnlyOnScreen7AndEndsWhenItsSequenceWraps) {
  for (const std::int32_t screen : {kMode7SpaceScreen, kMode9SpaceScreen}) {
    SCOPED_TRACE(screen);
    kCurrentSpaceScreen.set(screen);
    other_.hit_effect_running().set(0);
    hit(other_);
    const SpacePictureObject effect = effect_of(other_);
    clear_neighbour_calls();

    // A nonzero frame means the sequence has not wrapped, so the effect still runs after this step
    // on either screen.
    frame_ = 3;
    step(other_);
    EXPECT_EQ(calls_of(GameFn::draw_object_3d).size(), screen == kMode7SpaceScreen ? 1u : 0u);
    EXPECT_EQ(other_.hit_effect_running().get(), 1);

    frame_ = 0;
    step(other_);
    // The calls were not cleared since the last step, so an unchanged count shows that the step
    // which ends the effect draws nothing. On the other screen the sprite still advances, or the
    // effect could not end there.
    EXPECT_EQ(calls_of(GameFn::draw_object_3d).size(), screen == kMode7SpaceScreen ? 1u : 0u);
    EXPECT_EQ(calls_taking({{GameFn::sprite_instance_free, 1}}),
              (std::vector<NeighbourCall>{{GameFn::sprite_instance_free, {kInstance}}}));
    EXPECT_EQ(effect.sprite_instance().get(), 0u);
    EXPECT_EQ(other_.hit_effect_running().get(), 0);
    EXPECT_EQ(effect.hit_point().get(), hit_point_) << "kept after the end";
  }
}

TEST_F(HitEffect, TheSpriteFileIsLoadedDecodedAndFreedWithTheShip) {
  const SpaceSpriteFile file(allocate(SpaceSpriteFile::kBytes));
  // A leftover period lets the test see it change twice: 0 while the frames are decoded, 72 once
  // loading is done.
  file.period().set(30);
  // Stays -1 if the decoder is never called, which the check for 0 would catch.
  std::int32_t period_at_decode = -1;
  // The number after the function is the index of the argument that holds the name to record.
  fake_named(GameFn::space_load_sprite_file, 0, [&](const RecordedCall&) { return file.address(); });
  fake_neighbour(GameFn::space_decode_sprite_frames, [&](const RecordedCall&) {
    period_at_decode = file.period().get();
    return 0u;
  });
  game_call<GameFn::ship_load_hit_sprites>(other_.address(), guest_text("BLAST.SPR"));
  EXPECT_EQ(names_of(GameFn::space_load_sprite_file), (std::vector<std::string>{"BLAST.SPR"}));
  EXPECT_EQ(effect_of(other_).sprite_file().get(), file.address());
  EXPECT_EQ(calls_taking({{GameFn::space_decode_sprite_frames, 2}}),
            (std::vector<NeighbourCall>{
                {GameFn::space_decode_sprite_frames, {file.address(), 0x4FC97E}}}));
  EXPECT_EQ(period_at_decode, 0);
  EXPECT_EQ(file.period().get(), 72);

  game_call<GameFn::ship_free_hit_sprites>(other_.address());
  EXPECT_EQ(calls_taking({{GameFn::space_free_sprite_file, 1}}),
            (std::vector<NeighbourCall>{{GameFn::space_free_sprite_file, {file.address()}}}));
  // Freeing leaves the address in the effect object, so a nonzero pointer here does not mean the
  // file is still loaded.
  EXPECT_EQ(effect_of(other_).sprite_file().get(), file.address());

  effect_of(other_).sprite_file().set(0);
  game_call<GameFn::ship_free_hit_sprites>(other_.address());
  // The count still includes the free above; staying at 1 means that an effect without a sprite
  // file makes no call.
  EXPECT_EQ(calls_of(GameFn::space_free_sprite_file).size(), 1u);
}

}  // namespace
