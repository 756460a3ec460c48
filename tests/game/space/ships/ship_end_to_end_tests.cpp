// Two ships of one kind made from loose files of a temporary game root
// through the real model cache, texture tables, space sprite files and sound
// entries, then freed again as their removal frees them.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#include "game/binding/game_function.h"
#include "game/pictures/cache_records.h"
#include "game/pictures/model_records.h"
#include "game/records/sound_entry.h"
#include "game/space/scene/space_scene_records.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/pictures/model_files.h"
#include "tests/game/pictures/picture_data.h"
#include "tests/game/resources/resource_test.h"
#include "tests/game/support/game_call_recorder.h"
#include "tests/game/support/shell_heap_fakes.h"
#include "tests/game/support/ship_creation_data.h"
#include "tests/game/support/space_sprite_builder.h"

namespace {

constexpr std::uint8_t kCdFile = 0x20;
constexpr std::int32_t kProbeKind = 3;

// Loads the files through the running game's own loaders; only the ships' system set-up is faked.
// Sprites, sounds and models each come from a file that SetUp adds, so a name that creation builds
// wrongly finds no file.
class ShipEndToEnd : public ResourceTest {
 protected:
  void SetUp() override {
    ResourceTest::SetUp();
    use_loose_file_paths();
    poke_picture_library_data();
    heap_.install(shell_heap_fake_bindings());
    reset_shell_heap_fakes(true);
    wr8(kSoundEffectsOn, 1);

    // Creation joins a kind's base name to these suffixes, so the kind "probe" reads probe.MD and
    // probe.TX. Files exist here for the .TX and .MD suffixes alone.
    poke_ship_kind(kProbeKind, guest_text("probe"), {4000, 0}, 0);
    poke_ship_creation_texts({.kind_suffixes = {".TX", ".TX2", ".MD", ".MD2", ".PRT", ".AI"},
                              .picture_textures = ".TX",
                              .picture_model = ".MD",
                              .picture_object = "shipobj",
                              .hit_effect = "effect_0"});
    poke_ship_shared_names({guest_text("hitfx.spr"), guest_text("beams"), guest_text("shots"),
                            guest_text("hum.raw"), guest_text("roar.raw")});

    BuiltModel model = build_model(three_part_model());
    // The extents must be set before the loop below copies model.file. The largest by magnitude is
    // -8, yet the tests expect a ship size of 6.5, so a size taken from absolute values would
    // fail.
    model.set_extents(kExtents);
    const Bytes textures = build_texture_table({.entries = {{}, {}, {}}});
    // The effect's text above is "effect_0" while the file is effect_1: creation has to arrive at
    // another digit to find the third model.
    for (const std::string name : {"probe", "shipobj", "effect_1"}) {
      add_file(name + ".MD", model.file);
      add_file(name + ".TX", textures);
    }
    add_file("hitfx.spr", space_sprite_file(frame_chunks(2, 4, 3)));
    add_file("hum.raw", Bytes(64, 0x40));
    add_file("roar.raw", Bytes(96, 0x41));

    // Stands in for the routine that gives a ship its systems. The block comes from the game's own
    // allocator and is stored in the ship, because free_ship hands it back and the heap comparison
    // would notice a set left behind.
    recorder_.fake(GameFn::ship_systems_startup, 1, [](const RecordedCall& call) {
      const std::uint32_t set = game_call<GameFn::mem_alloc>(ShipSystemSet::kBytes, 0u, 0u, 0u);
      ShipRecord(call.arguments[0]).systems().set(set);
      return set;
    });
    recorder_.fake(GameFn::ship_setup_systems, 1);
  }

  // Puts the bytes under cd/ in the game root and registers them under the bare name, which is how
  // the game asks for them.
  void add_file(const std::string& name, const Bytes& bytes) {
    add_loose_file("cd/" + name, name, kCdFile, bytes);
  }

  static ShipRecord create() {
    return ShipRecord(game_call<GameFn::ship_create>(kProbeKind, 0u, 0u, 0));
  }
  // Frees what the ship's creation made, each model user it took given
  // back unless `keep_model`.
  static void free_ship(const ShipRecord& ship, std::uint32_t keep_model) {
    // The ship's own record goes last, since each step before it reads a pointer out of that
    // record. For the same reason the level list is freed only after the model address has been
    // read from it.
    game_call<GameFn::ship_free_hit_sprites>(ship.address());
    game_call<GameFn::space_free_picture_object>(ship.picture_object().get(), keep_model);
    game_call<GameFn::space_free_picture_object>(ship.hit_effect().get(), keep_model);
    for (std::uint32_t i = 0; i < 2; ++i) game_call<GameFn::sound_release>(ship.sound(i).get());
    const std::uint32_t levels = ship.object().lod_table().get();
    // With `keep_model` set the ship's own model keeps its user too, not just those of the two
    // picture objects.
    if (keep_model == 0) game_call<GameFn::model_release>(ModelListEntry(levels).model().get());
    game_call<GameFn::mem_free>(levels, 0u, 0u);
    game_call<GameFn::mem_free>(ship.systems().get(), 0u, 0u);
    game_call<GameFn::mem_free>(ship.address(), 0u, 0u);
  }
  // The users of each cached model, newest first.
  static std::vector<std::int32_t> model_users() {
    std::vector<std::int32_t> users;
    for (CacheEntry entry(CacheLists::models.get()); entry.address() != 0;
         entry = CacheEntry(entry.next().get()))
      users.push_back(entry.extra_users().get() + 1);
    return users;
  }
  // The blocks of the listed texture tables: each record and its entries.
  static std::vector<std::uint32_t> texture_table_blocks() {
    std::vector<std::uint32_t> blocks;
    for (TextureTable table(CacheLists::texture_tables.get()); table.address() != 0;
         table = TextureTable(table.next().get())) {
      blocks.push_back(table.address());
      blocks.push_back(table.entries().get());
    }
    // Sorted so that the result does not depend on the order in which the tables were listed.
    std::sort(blocks.begin(), blocks.end());
    return blocks;
  }

  static constexpr std::array<float, 3> kExtents = {3.0F, -8.0F, 6.5F};
  GameFunctionFakes heap_;
  GameCallRecorder recorder_;
};

TEST_F(ShipEndToEnd, TwoShipsOfAKindShareOneModelAndFreeingBothGivesItBackOnce) {
  // Taken after SetUp, so whatever the fixture itself allocated is on both sides of the comparison
  // at the end.
  const std::vector<std::uint32_t> before = live_heap_addresses();

  const ShipRecord first = create();
  const ShipRecord second = create();

  const Model model(ModelListEntry(first.object().lod_table().get()).model().get());
  ASSERT_NE(model.address(), 0u);
  // Both ships have level lists of their own, but the lists must name the same model address: the
  // second creation found the first one's model in the cache.
  EXPECT_EQ(ModelListEntry(second.object().lod_table().get()).model().get(), model.address());
  EXPECT_NE(model.texture_entries().get(), 0u);
  EXPECT_EQ(first.size().get(), 6.5F);
  // The ships' model and the two picture objects' models, a user per ship.
  EXPECT_EQ(model_users(), (std::vector<std::int32_t>{2, 2, 2}));
  const SpaceSpriteFile sprites(SpacePictureObject(first.hit_effect().get()).sprite_file().get());
  EXPECT_EQ(sprites.frame_count().get(), 2);
  EXPECT_EQ(sprites.period().get(), 72);
  EXPECT_NE(first.sound(0).get(), 0u);
  EXPECT_NE(first.sound(1).get(), 0u);
  // Sounds are not shared as models are: each ship has its own entry for the same file, and
  // free_ship releases both entries of each.
  EXPECT_NE(first.sound(0).get(), second.sound(0).get());

  free_ship(first, 0);
  // The first ship gives back one user of each model, so 2, 2, 2 becomes 1, 1, 1 and no model
  // leaves the cache while the second ship still needs it.
  EXPECT_EQ(model_users(), (std::vector<std::int32_t>{1, 1, 1}));
  free_ship(second, 0);
  EXPECT_TRUE(model_users().empty());

  // The texture tables stay listed: every attachment gave them a user.
  std::vector<std::uint32_t> expected = before;
  // What may remain is the starting set plus two blocks for each listed table. Any other survivor,
  // or a block freed that was live before, makes the sorted lists differ.
  for (const std::uint32_t block : texture_table_blocks()) expected.push_back(block);
  std::sort(expected.begin(), expected.end());
  std::vector<std::uint32_t> after = live_heap_addresses();
  std::sort(after.begin(), after.end());
  EXPECT_EQ(after, expected);
  EXPECT_TRUE(overrun_heap_blocks().empty());
  EXPECT_TRUE(g_shell_fakes.bad_frees.empty());
  EXPECT_TRUE(g_service_fakes.fatals.empty());
}

TEST_F(ShipEndToEnd, AFreedPictureObjectKeepsItsModelWhenAsked) {
  const ShipRecord ship = create();
  // Read before the ship is freed, because the path to the model runs through the ship, its
  // picture object and the level list.
  const std::uint32_t picture_model =
      ModelListEntry(SpacePictureObject(ship.picture_object().get()).object().lod_table().get())
          .model()
          .get();
  free_ship(ship, 1);
  EXPECT_EQ(model_users(), (std::vector<std::int32_t>{1, 1, 1}));
  // The user that was kept is still a valid one: releasing it by hand takes exactly that model out
  // of the cache and leaves the other two.
  game_call<GameFn::model_release>(picture_model);
  EXPECT_EQ(model_users(), (std::vector<std::int32_t>{1, 1}));
  EXPECT_TRUE(g_shell_fakes.bad_frees.empty());
}

}  // namespace
