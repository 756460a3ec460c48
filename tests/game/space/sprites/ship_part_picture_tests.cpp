/*
 * Checks how damaged ships show other pictures on model faces that several ships share. Loading a
 * part file gives a ship its own set of damage pictures; attaching a face notes in that set the
 * face's own picture and where it is stored. The faces change when the ship's face state is
 * applied before drawing, and restoring it afterwards puts back the pictures and the translucency,
 * so that the next ship of the same model starts from unchanged faces. Freeing a set must leave
 * the shared faces usable for the other ship.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "game/binding/game_function.h"
#include "game/pictures/cache_records.h"
#include "game/render3d/face_drawing.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/pictures/picture_files.h"
#include "tests/game/space/sprites/space_sprite_test.h"
#include "tests/game/support/binding_checks.h"
#include "tests/game/support/memory_resources.h"
#include "tests/game/support/shell_heap_fakes.h"
#include "tests/game/support/shell_service_fakes.h"
#include "tests/game/support/space_sprite_builder.h"

namespace {

constexpr std::uint32_t kNoPartFileFormat = 0x4F96AE;
constexpr std::uint32_t kNoSetFormat = 0x4F98C1;
constexpr std::uint32_t kNoFaceFormat = 0x4F990C;
constexpr AssertionFailure kNoFacesToAttach = {0x4F9936, 0x4F9929, 0x4F994A,
                                               0x4F993A, 491,      0x4F996E};
constexpr AssertionFailure kNoFacesToFade = {0x4F97F1, 0x4F97E4, 0x4F9805, 0x4F97F5, 424, 0x4F9829};
constexpr std::uint32_t kFaces = 3;

// Two ships of one kind, each with a set loaded from the same part file, drawn with the faces of
// one model.
class ShipPartPictures : public SpaceSpriteTest {
 protected:
  void SetUp() override {
    SpaceSpriteTest::SetUp();
    add_file("DENT.GIF", build_gif(single_image_gif(4, 2, 2, noisy_pixels(8, 4, 1))));
    add_file("BURN.PCX", build_pcx({.width = 3,
                                    .height = 3,
                                    .pixels = noisy_pixels(9, 256, 2),
                                    .palette = test_palette(256)}));
    // The empty middle name gives face 1 no damage picture while it still takes up its place, so
    // BURN.PCX stays at index 2.
    add_file("PARTS.DAT", part_picture_file({"DENT.GIF", "", "BURN.PCX"}));
    for (std::uint32_t i = 0; i < kFaces; ++i) own_[i] = some_picture();
    damaged_ = add_ship({.kind = 5, .flags = kShipHasModelParts});
    other_ = add_ship({.kind = 5, .flags = kShipHasModelParts});
    model_ = give_model(damaged_.object(),
                        {{"SIDE.GIF", own_[0]}, {"TOP.GIF", own_[1]}, {"BACK.GIF", own_[2]}});
    // Both ships now point to one table, so a change to a face through one ship is seen through
    // the other; the tests of sharing rest on this.
    other_.object().lod_table().set(damaged_.object().lod_table().get());
    for (const ShipRecord& ship : {damaged_, other_}) {
      ship.model_part_count().set(kFaces);
      // The file is loaded once for each ship, because a set records what was attached for its
      // ship alone.
      ship.model_parts().set(load_set("PARTS.DAT").address());
    }
  }

  ShipPartPictureSet load_set(const std::string& name) {
    return ShipPartPictureSet(game_call<GameFn::ship_load_model_data>(guest_text(name)));
  }
  FaceMaterial face(std::uint32_t index) const {
    return FaceMaterial(slot(model_, index).address());
  }
  std::vector<std::uint32_t> face_pictures() const {
    std::vector<std::uint32_t> pictures;
    for (std::uint32_t i = 0; i < kFaces; ++i) pictures.push_back(face(i).picture().get());
    return pictures;
  }
  std::vector<std::int32_t> face_colours() const {
    std::vector<std::int32_t> colours;
    for (std::uint32_t i = 0; i < kFaces; ++i) colours.push_back(face(i).translucency().get());
    return colours;
  }
  std::vector<std::uint32_t> own_pictures() const { return {own_[0], own_[1], own_[2]}; }
  static ShipPartPictureSet set_of(const ShipRecord& ship) {
    return ShipPartPictureSet(ship.model_parts().get());
  }
  static void attach(const ShipRecord& ship, std::int32_t n) {
    game_call<GameFn::ship_attach_damage_picture>(ship.address(), n);
  }

  std::uint32_t own_[kFaces] = {};
  ShipRecord damaged_{0}, other_{0};
  Model model_{0};
};

TEST_F(ShipPartPictures, TheFileGivesADamagePictureToEveryNamedFace) {
  const ShipPartPictureSet set = set_of(damaged_);
  ASSERT_NE(set.address(), 0u);
  EXPECT_EQ(set.count().get(), 3);
  const Picture dent(set.damage_picture(0).get());
  const Picture burn(set.damage_picture(2).get());
  ASSERT_NE(dent.address(), 0u);
  ASSERT_NE(burn.address(), 0u);
  EXPECT_EQ(dent.width().get(), 4);
  EXPECT_EQ(burn.width().get(), 3);
  EXPECT_EQ(set.damage_picture(1).get(), 0u);
  for (std::uint32_t i = 0; i < kFaces; ++i) {
    // Nothing has been attached yet, so the set knows neither a picture to give back nor a place
    // to put it.
    EXPECT_EQ(set.saved_picture(i).get(), 0u);
    EXPECT_EQ(set.face_slot(i).get(), 0u);
  }
  EXPECT_TRUE(stream_closed());
  EXPECT_NE(set_of(other_).damage_picture(0).get(), dent.address()) << "each ship has its own";
}

TEST_F(ShipPartPictures, TwoShipsOfOneKindAreDrawnWithAndWithoutTheDamageInOneFrame) {
  attach(damaged_, 0);
  const std::uint32_t dent = set_of(damaged_).damage_picture(0).get();
  EXPECT_EQ(face_pictures(), own_pictures()) << "shown from the ship's next drawing on";

  // The undamaged ship comes before and after the damaged one: its second turn would show the dent
  // if restoring had left it in the shared face.
  for (const ShipRecord& ship : {other_, damaged_, other_}) {
    game_call<GameFn::ship_apply_face_state>(ship.address());
    std::vector<std::uint32_t> expected = own_pictures();
    if (ship.address() == damaged_.address()) expected[0] = dent;
    EXPECT_EQ(face_pictures(), expected);
    game_call<GameFn::ship_restore_face_state>(ship.address());
    EXPECT_EQ(face_pictures(), own_pictures());
  }
}

TEST_F(ShipPartPictures, AFaceIsAttachedOnceAndAnEmptyNameNeverTakesAPicture) {
  attach(damaged_, 1);
  EXPECT_EQ(set_of(damaged_).face_slot(1).get(), 0u);

  attach(damaged_, 2);
  const ShipPartPictureSet set = set_of(damaged_);
  EXPECT_EQ(set.saved_picture(2).get(), own_[2]);
  // The slot is the guest address of the face's picture field, not of the picture, so a picture
  // can be written back through it.
  EXPECT_EQ(set.face_slot(2).get(), face(2).picture().address());
  // The face gets a different picture between the two calls. A second attach that saved again
  // would keep this one and lose own_[2] for good.
  face(2).picture().set(some_picture());
  attach(damaged_, 2);
  EXPECT_EQ(set.saved_picture(2).get(), own_[2]);

  clear_neighbour_calls();
  game_call_address(guest_address_of(GameFn::ship_attach_all_part_pictures), other_.address());
  EXPECT_NE(set_of(other_).face_slot(0).get(), 0u);
  EXPECT_EQ(set_of(other_).face_slot(1).get(), 0u);
  EXPECT_NE(set_of(other_).face_slot(2).get(), 0u);
}

TEST_F(ShipPartPictures, FacesOutsideTheSetOrTheModelOrAShipWithoutSetTakeNothing) {
  poke_text(kNoFaceFormat, "");
  // The set has three entries but the ship now counts two parts, so index 2 fails on the ship's
  // count alone, 3 lies past both, and -1 must not pass as a small number.
  damaged_.model_part_count().set(2);
  for (const std::int32_t n : {-1, 2, 3, 0x7FFFFFFF}) {
    SCOPED_TRACE(n);
    g_service_fakes = {};
    attach(damaged_, n);
    ASSERT_EQ(g_service_fakes.prints.size(), 1u);
    EXPECT_EQ(g_service_fakes.prints[0][0], kNoFaceFormat);
  }
  for (std::uint32_t i = 0; i < kFaces; ++i) EXPECT_EQ(set_of(damaged_).face_slot(i).get(), 0u);

  g_service_fakes = {};
  // Without the flag the attempt is dropped silently; with the flag but no set it is reported. One
  // print for the two attempts shows the difference.
  other_.flags().set(0);
  attach(other_, 0);
  EXPECT_EQ(set_of(other_).face_slot(0).get(), 0u);
  other_.flags().set(kShipHasModelParts);
  other_.model_parts().set(0);
  attach(other_, 0);
  ASSERT_EQ(g_service_fakes.prints.size(), 1u);
  EXPECT_EQ(g_service_fakes.prints[0][0], kNoSetFormat);
}

TEST_F(ShipPartPictures, AFadeLevelIsInTheFacesOnlyWhileItsShipIsDrawn) {
  // Only damaged_ has a level, so the shared faces must read 0x2000 between apply and restore, and
  // 0 again when other_ is drawn.
  damaged_.fade_level().set(0x2000);
  game_call<GameFn::ship_apply_face_state>(damaged_.address());
  EXPECT_EQ(face_colours(), (std::vector<std::int32_t>{0x2000, 0x2000, 0x2000}));
  game_call<GameFn::ship_restore_face_state>(damaged_.address());
  EXPECT_EQ(face_colours(), (std::vector<std::int32_t>(kFaces, 0)));

  game_call<GameFn::ship_apply_face_state>(other_.address());
  EXPECT_EQ(face_colours(), (std::vector<std::int32_t>(kFaces, 0)));
  game_call<GameFn::ship_restore_face_state>(other_.address());
  EXPECT_EQ(face_colours(), (std::vector<std::int32_t>(kFaces, 0)));
}

TEST_F(ShipPartPictures, AModelWithoutFacesEndsTheGameWhereFacesAreNeeded) {
  model_.texture_entries().set(0);
  // With no fade level and nothing attached, neither call needs the faces, so the missing table
  // goes unnoticed.
  game_call<GameFn::ship_restore_face_state>(damaged_.address());
  game_call<GameFn::ship_apply_face_state>(damaged_.address());
  EXPECT_TRUE(g_service_fakes.fatals.empty());

  struct Case {
    const char* name;
    GameFn function;
    AssertionFailure failure;
  };
  const Case cases[] = {{"attach", GameFn::ship_attach_damage_picture, kNoFacesToAttach},
                        {"fade", GameFn::ship_apply_face_state, kNoFacesToFade}};
  // A level other than 0 makes apply reach for the faces; at 0 the fade case would pass without an
  // end, as above.
  damaged_.fade_level().set(1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    g_service_fakes = {};
    arm_assertion(c.failure);
    expect_game_end(
        [&] { game_call_address(guest_address_of(c.function), damaged_.address(), 0u); });
    expect_assertion(c.failure);
  }
}

TEST_F(ShipPartPictures, FreeingOneShipsSetGivesTheSharedFacesTheirOwnPicturesBack) {
  attach(damaged_, 0);
  attach(damaged_, 2);
  game_call<GameFn::ship_apply_face_state>(damaged_.address());
  const ShipPartPictureSet set = set_of(damaged_);
  // The addresses are read before the set is freed, since afterwards its arrays can no longer be
  // relied on.
  const std::vector<std::uint32_t> pictures = {set.damage_picture(0).get(),
                                               set.damage_picture(2).get()};
  const std::vector<std::uint32_t> arrays = {set.damage_pictures().get(),
                                             set.saved_pictures().get(), set.face_slots().get(),
                                             set.address()};
  poke_text(0x4F9836, "");
  g_shell_fakes.frees.clear();

  game_call<GameFn::ship_free_model_data>(set.address(), 0x100u);
  EXPECT_TRUE(g_service_fakes.prints.empty() || g_service_fakes.prints.back()[0] != 0x4F9836u)
      << "the trace flag is its low byte";
  // A null set is accepted. It must add no free either, or the last four recorded below would no
  // longer be the arrays and the set.
  game_call<GameFn::ship_free_model_data>(0u, 1u);

  EXPECT_EQ(face_pictures(), own_pictures());
  std::vector<std::uint32_t> freed;
  for (const FreeCall& free : g_shell_fakes.frees) freed.push_back(free.block);
  const std::vector<std::uint32_t> tail(freed.end() - 4, freed.end());
  EXPECT_EQ(tail, arrays);
  for (const std::uint32_t picture : pictures)
    EXPECT_NE(std::find(freed.begin(), freed.end(), picture), freed.end());

  damaged_.model_parts().set(0);
  game_call<GameFn::ship_apply_face_state>(other_.address());
  EXPECT_EQ(face_pictures(), own_pictures());
}

TEST_F(ShipPartPictures, AFileWhoseRecordsDoNotFitGivesNoDamagePictures) {
  struct Case {
    const char* name;
    Bytes file;
  };
  const std::vector<std::string> names = {"DENT.GIF", "BURN.PCX"};
  // 71 is one less than the size used by the other cases. 0x40000001 tests 32-bit arithmetic:
  // times 4 it is 0x100000004, which leaves just 4, so a size computed that way could look as if
  // it fitted.
  const Case cases[] = {
      {"records past the data", part_picture_file(names, 71)},
      {"a negative count", part_picture_file(names, 72, 0xFFFFFFFF)},
      {"a count that wraps", part_picture_file(names, 72, 0x40000001)},
      {"a count far too large", part_picture_file(names, 72, 0x7FFFFFFF)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    add_file("BROKEN.DAT", c.file);
    const std::vector<std::uint32_t> before = live_heap_addresses();
    g_memory_resources.opens.clear();

    EXPECT_EQ(load_set("BROKEN.DAT").address(), 0u);
    // The part file is the one name opened, so the file is refused before a picture is loaded from
    // its records.
    EXPECT_EQ(g_memory_resources.opens, std::vector<std::string>{"BROKEN.DAT"});
    EXPECT_EQ(live_heap_addresses(), before);
    EXPECT_TRUE(stream_closed());
  }
}

TEST_F(ShipPartPictures, AMissingFileOrPictureLeavesNothingToAttach) {
  poke_text(kNoPartFileFormat, "");
  g_service_fakes = {};
  EXPECT_EQ(load_set("NOSUCH.DAT").address(), 0u);
  ASSERT_EQ(g_service_fakes.prints.size(), 1u);
  EXPECT_EQ(g_service_fakes.prints[0][0], kNoPartFileFormat);

  add_file("LOST.DAT", part_picture_file({"GONE.GIF", "DENT.GIF"}));
  // One missing picture does not cost the ship its set: entry 0 stays 0 and DENT.GIF is still
  // loaded at entry 1.
  const ShipPartPictureSet set = load_set("LOST.DAT");
  ASSERT_NE(set.address(), 0u);
  EXPECT_EQ(set.damage_picture(0).get(), 0u);
  EXPECT_NE(set.damage_picture(1).get(), 0u);
}

TEST_F(ShipPartPictures, EveryFunctionIsBound) {
  EXPECT_TRUE(unbound_game_functions(
                  std::vector<GameFn>{
                      GameFn::ship_load_model_data, GameFn::ship_free_model_data,
                      GameFn::ship_attach_damage_picture, GameFn::ship_attach_all_part_pictures,
                      GameFn::ship_apply_face_state, GameFn::ship_restore_face_state})
                  .empty());
}

}  // namespace
