/*
 * Loads the beam effect's pictures from a bundle and checks the table they fill and what a failed
 * allocation leads to. The fixture adds a small bundle as a loose file and constructs the effect's
 * record, which a load then fills. A load that finds the pictures already loaded changes nothing.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "game/binding/game_function.h"
#include "game/interface/beam_effect.h"
#include "game/resources/resource_bundles.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/program.h"
#include "tests/game/resources/resource_test.h"
#include "tests/game/support/image_texts.h"

namespace {

constexpr std::uint8_t kBeamInstallationDirectory = 0x40;
const BeamEffect kLoadedEffect(kBeamEffect);

// Three items of 1, 2 and 1 bytes.
const Bytes kBeamBundle = {3, 0, 14, 0, 0, 0, 15, 0, 0, 0, 17, 0, 0, 0, 0xA1, 0xB1, 0xB2, 0xC1};

class BeamPictures : public ResourceTest {
 protected:
  void SetUp() override {
    ResourceTest::SetUp();
    use_loose_file_paths();
    const ImageText texts[] = {{kBeamPictureBundleName, "BEAM.BND"},
                               {kBeamNoPictureTableMessage, "No beam pictures"}};
    poke_image_texts(texts, 0x4F4AC0);
    add_loose_file("hd/GAME/BEAM.BND", "BEAM.BND", kBeamInstallationDirectory, kBeamBundle);
    game_call<GameFn::beam_effect_construct>(kBeamEffect);
  }

  static std::uint32_t load() {
    return game_call<GameFn::load_indexed_resource>(kBeamEffect);
  }
};

}  // namespace

// The bundle is a 2-byte count, three 4-byte offsets and the items, so the first item starts at 2
// + 12 = 14. The table entries point at the first byte of each item.
TEST_F(BeamPictures, TheBundleIsLoadedOnceAndItsItemsFillThePictureTable) {
  EXPECT_EQ(load(), kBeamEffect);
  EXPECT_EQ(kLoadedEffect.pictures_loaded().get(), 1);
  ASSERT_EQ(kLoadedEffect.picture_count().get(), 3);
  const std::uint32_t table = kLoadedEffect.picture_table().get();
  ASSERT_NE(table, 0u);
  EXPECT_EQ(rd8(rd32(table)), 0xA1);
  EXPECT_EQ(rd8(rd32(table + 4)), 0xB1);
  EXPECT_EQ(rd8(rd32(table + 8)), 0xC1);

  const std::size_t allocations = g_resource_fakes.alloc_sizes.size();
  EXPECT_EQ(load(), kBeamEffect);
  EXPECT_EQ(g_resource_fakes.alloc_sizes.size(), allocations);
  EXPECT_EQ(kLoadedEffect.picture_table().get(), table);
  EXPECT_TRUE(g_service_fakes.fatals.empty());
}

TEST_F(BeamPictures, WithoutABundleRecordThereAreNoPicturesToShow) {
  // Fails the 16-byte request for the bundle's record. The loaded flag is set all the same, with
  // no pictures and no table.
  g_resource_fakes.alloc_fails = [](std::uint32_t size) { return size == 16; };
  load();
  EXPECT_EQ(kLoadedEffect.picture_count().get(), 0);
  EXPECT_EQ(kLoadedEffect.picture_table().get(), 0u);
  EXPECT_EQ(kLoadedEffect.pictures_loaded().get(), 1);
  EXPECT_TRUE(g_service_fakes.fatals.empty());
}

TEST_F(BeamPictures, WithoutMemoryForThePictureTableTheGameEnds) {
  // Three pictures need a table of 12 bytes; without it the game reports a fatal error and exits.
  g_resource_fakes.alloc_fails = [](std::uint32_t size) { return size == 3 * 4; };
  EXPECT_THROW(load(), GuestProgramExit);
  ASSERT_EQ(g_service_fakes.fatals.size(), 1u);
  EXPECT_EQ(g_service_fakes.fatals[0].code, 6u);
  EXPECT_EQ(g_service_fakes.fatals[0].message, kBeamNoPictureTableMessage);
}
