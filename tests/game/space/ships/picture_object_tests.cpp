/*
 * Checks how picture objects are created from a name and freed again. Creation builds a model and
 * a texture file name from the text, loads both through fakes, and fills a record with a two-entry
 * detail list. One special name has its first letter replaced in the caller's buffer, chosen by a
 * counter that creation and freeing share, so the order of creates and frees decides the letters.
 * The failure tests make an allocation or the model load fail and check how the game ends.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "game/binding/game_function.h"
#include "game/pictures/model_records.h"
#include "game/space/scene/space_scene_records.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/space/ships/ship_test.h"
#include "tests/game/support/shell_heap_fakes.h"
#include "tests/game/support/shell_service_fakes.h"

namespace {

constexpr std::uint32_t kLetteredName = 0x4FCCDA;
constexpr std::uint32_t kLetteredFormat = 0x4FCCE1;
constexpr AssertionFailure kNoPictureRecord = {0x4FCD2A, 0x4FCD11, 0x4FCD43, 0x4FCD2E, 1164, 0x4FCD67};
constexpr AssertionFailure kNoPictureModel = {0x4FCDAF, 0x4FCD95, 0x4FCDC8, 0x4FCDB3, 1174, 0x4FCDEC};
constexpr std::uint32_t kModel = 0x00C00000;

class PictureObjects : public ShipTest {
 protected:
  void SetUp() override {
    ShipTest::SetUp();
    // Creation compares the given name with this text, and a match is what makes it put in a
    // letter.
    poke_text(kLetteredName, "xblast");
    poke_text(0x4FCCEC, ".TEX");
    poke_text(0x4FCCF1, ".MOD");
    // Reads `model_` when called, so a test can set it to 0 to make the next load fail.
    fake_named(GameFn::model_load, 0, [this](const RecordedCall&) { return model_; });
    fake_named(GameFn::model_load_textured, 1);
    for (const GameFn neighbour :
         {GameFn::model_release, GameFn::render_shutdown, GameFn::sprite_instance_free})
      fake_neighbour(neighbour);
  }

  SpacePictureObject create(std::uint32_t name) {
    return SpacePictureObject(
        game_call_address(guest_address_of(GameFn::space_create_picture_object), name));
  }
  static void free_object(std::uint32_t object, std::uint32_t keep_model) {
    game_call<GameFn::space_free_picture_object>(object, keep_model);
  }
  // Signed, because frees can take the counter below 0.
  static std::int32_t counter() { return kPictureObjectCounter.get(); }

  std::uint32_t model_ = kModel;
};

TEST_F(PictureObjects, AnObjectDrawsItsModelUpToAFixedDistanceWithItsTextures) {
  const std::uint32_t name = guest_text("MINE");
  const SpacePictureObject object = create(name);

  ASSERT_NE(object.address(), 0u);
  EXPECT_EQ(names_of(GameFn::model_load), (std::vector<std::string>{"MINE.MOD"}));
  EXPECT_EQ(names_of(GameFn::model_load_textured), (std::vector<std::string>{"MINE.TEX"}));
  ASSERT_EQ(calls_of(GameFn::model_load_textured).size(), 1u);
  EXPECT_EQ(calls_of(GameFn::model_load_textured)[0].arguments[0], kModel);
  // The drawable object is embedded in the record 52 bytes in, so it shares the record's block and
  // is not freed by itself.
  EXPECT_EQ(object.object_pointer().get(), object.address() + 52);
  const ModelListEntry near(object.object().lod_table().get());
  const ModelListEntry end(near.address() + ModelListEntry::kBytes);
  EXPECT_EQ(near.distance_limit().get(), 256000);
  EXPECT_EQ(near.draw_flags().get(), 0x300u);
  EXPECT_EQ(near.model().get(), kModel);
  // A distance limit of 0 ends the list, yet the closing entry still carries the model.
  EXPECT_EQ(end.distance_limit().get(), 0);
  EXPECT_EQ(end.draw_flags().get(), 0u);
  EXPECT_EQ(end.model().get(), kModel);
  EXPECT_EQ(object.sprite_file().get(), 0u);
  EXPECT_EQ(object.sprite_instance().get(), 0u);
  // An ordinary name is neither rewritten in the caller's buffer nor counted.
  EXPECT_EQ(peek_text(name), "MINE");
  EXPECT_EQ(counter(), 0);
  EXPECT_TRUE(g_service_fakes.prints.empty());
  EXPECT_TRUE(calls_of(GameFn::draw_object_3d).empty());
}

TEST_F(PictureObjects, TheFixedNameTakesTheNextLetterInPlaceAndKeepsIt) {
  // Two buffers with the same text: the letter is written into the buffer passed in, so each must
  // be followed separately.
  const std::uint32_t first = guest_text("xblast");
  const std::uint32_t second = guest_text("xblast");
  create(first);
  // The buffer now reads "ablast", which no longer matches the fixed name, so this create keeps
  // the letter and leaves the counter at 1.
  create(first);
  // The second buffer still holds the fixed name and takes the letter for counter 1, 'b', which
  // raises the counter to 2.
  create(second);

  EXPECT_EQ(peek_text(first), "ablast");
  EXPECT_EQ(peek_text(second), "bblast");
  EXPECT_EQ(counter(), 2);
  EXPECT_EQ(names_of(GameFn::model_load),
            (std::vector<std::string>{"ablast.MOD", "ablast.MOD", "bblast.MOD"}));
  EXPECT_EQ(g_service_fakes.prints,
            (std::vector<std::vector<std::uint32_t>>{{kLetteredFormat}, {kLetteredFormat}}));
}

TEST_F(PictureObjects, FreesLowerTheCounterEvenForUnletteredObjects) {
  const SpacePictureObject plain = create(guest_text("MINE"));
  free_object(plain.address(), 0);
  // The create left the counter at 0 because the name is ordinary, but the free lowers it all the
  // same.
  EXPECT_EQ(counter(), -1);

  const std::uint32_t name = guest_text("xblast");
  create(name);
  // The letter is 'a' plus the counter: 'a' - 1 is the backquote. The create then raises the
  // counter from -1 to 0.
  EXPECT_EQ(peek_text(name), "`blast") << "the letter before 'a'";
  EXPECT_EQ(counter(), 0);
}

TEST_F(PictureObjects, FreeingReleasesTheModelUnlessKeptAndFreesTheInstanceAndBlocks) {
  for (const std::uint32_t keep_model : {0u, 1u}) {
    SCOPED_TRACE(keep_model);
    const SpacePictureObject object = create(guest_text("MINE"));
    // Fetched before the free, because the address of the list is held in the record that is about
    // to be released.
    const std::uint32_t levels = object.object().lod_table().get();
    object.sprite_instance().set(0x00D00000);
    object.sprite_file().set(0x00E00000);
    clear_neighbour_calls();
    g_shell_fakes.frees.clear();

    free_object(object.address(), keep_model);

    EXPECT_EQ(calls_taking({{GameFn::sprite_instance_free, 1}}),
              (std::vector<NeighbourCall>{{GameFn::sprite_instance_free, {0x00D00000}}}));
    EXPECT_EQ(object.sprite_instance().get(), 0u);
    EXPECT_EQ(object.sprite_file().get(), 0x00E00000u) << "its owner frees the sprite file";
    const std::vector<NeighbourCall> released =
        keep_model == 0 ? std::vector<NeighbourCall>{{GameFn::model_release, {kModel}}}
                        : std::vector<NeighbourCall>{};
    EXPECT_EQ(calls_taking({{GameFn::model_release, 1}}), released);
    // The detail list goes before the record, since the record holds the list's address.
    EXPECT_EQ(g_shell_fakes.frees,
              (std::vector<FreeCall>{{levels, 0, 1237}, {object.address(), 0, 1238}}));
  }

  clear_neighbour_calls();
  g_shell_fakes.frees.clear();
  free_object(0, 0);
  EXPECT_TRUE(neighbour_calls().empty());
  EXPECT_TRUE(g_shell_fakes.frees.empty());
  // The loop above freed two objects, one for each `keep_model` value, which accounts for the -2.
  EXPECT_EQ(counter(), -2) << "a null object is not counted";
}

TEST_F(PictureObjects, LongNamesAreCutToTheirBuffers) {
  create(guest_text("ABCDEFGHIJKLMNOPQRSTUVWXYZ"));
  // The 26 letters are cut to 15, which leaves no room for the extension, so the model and texture
  // names come out the same.
  EXPECT_EQ(names_of(GameFn::model_load), (std::vector<std::string>{"ABCDEFGHIJKLMNO"}));
  EXPECT_EQ(names_of(GameFn::model_load_textured), (std::vector<std::string>{"ABCDEFGHIJKLMNO"}));

  create(guest_text("ABCDEFGHIJKL"));
  // Twelve letters and ".MOD" make 16 characters, one more than the 15 kept, so the extension
  // loses its last letter. Index 1 is used because the load from the first create is still
  // recorded.
  EXPECT_EQ(names_of(GameFn::model_load)[1], "ABCDEFGHIJKL.MO");
}

TEST_F(PictureObjects, ARecordOrModelThatCannotBeHadEndsTheGame) {
  g_shell_fakes.alloc_fails = true;
  arm_assertion(kNoPictureRecord);
  expect_game_end([&] { create(guest_text("MINE")); });
  expect_assertion(kNoPictureRecord);
  EXPECT_TRUE(calls_of(GameFn::model_load).empty());
  g_shell_fakes.alloc_fails = false;

  // Drops what the first failure recorded, so the assertion checked next can come only from the
  // missing model.
  g_service_fakes = {};
  model_ = 0;
  arm_assertion(kNoPictureModel);
  expect_game_end([&] { create(guest_text("MINE")); });
  expect_assertion(kNoPictureModel);
  // The record already exists when the model load fails, so it is freed before the game ends; the
  // first failure had nothing to free.
  ASSERT_EQ(g_shell_fakes.frees.size(), 1u);
  EXPECT_EQ(g_shell_fakes.frees[0].line, 1172u);
  EXPECT_NE(g_shell_fakes.frees[0].block, 0u) << "the record";
  EXPECT_EQ(calls_of(GameFn::render_shutdown).size(), 1u);
}

TEST_F(PictureObjects, ADetailListThatCannotBeHadEndsTheGameBeforeAnyWrite) {
  // Fails the 104-byte request for the detail list alone, so the record itself is still allocated.
  g_shell_fakes.alloc_fails_for = [](std::uint32_t bytes) { return bytes == 104; };
  expect_game_end([&] { create(guest_text("MINE")); });
  ASSERT_EQ(g_service_fakes.fatals.size(), 1u);
  EXPECT_EQ(g_service_fakes.fatals[0].code, 0u);
  EXPECT_TRUE(calls_of(GameFn::model_load_textured).empty());
  // Guest address 0 is readable here, so filling in a list at a null pointer would show up as
  // nonzero bytes.
  EXPECT_EQ(peek_bytes(0, 104), std::vector<std::uint8_t>(104, 0)) << "nothing written at 0";
}

}  // namespace
