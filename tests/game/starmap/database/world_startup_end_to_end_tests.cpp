// The world module from the executable's entry on: the synthetic MERIX.OVL
// run by the program runner, whose library start-up runs the module's real
// static initialiser before `game_main`; the faked `game_main` fills the
// real resource set with the game's files and starts the world, which loads
// its database from them.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "game/binding/game_function.h"
#include "game/records/resource_layout.h"
#include "game/records/world_records.h"
#include "game/starmap/database/world_database.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/support/program_run_test.h"
#include "tests/game/support/world_database_builder.h"

namespace {

constexpr std::uint32_t kDatabaseName = 0x4F4AE4;
constexpr std::uint32_t kFilePatternFormat = 0x4F135C;
constexpr std::uint32_t kInstallationPathFormat = 0x4F0D69;

class WorldStartupEndToEnd : public ProgramRunTest {
 protected:
  void SetUp() override {
    ProgramRunTest::SetUp();
    plan_.places = {{292, 2}, {300, 1}};
    plan_.flags = {{1, 0x0101}};
    const Bytes image = plan_.image();
    std::ofstream(host("hd/WORLD.DB"), std::ios::binary)
        .write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
  }

  // The texts of the game's data that the resource set and the world read.
  static void poke_data_texts() {
    poke_text(kDatabaseName, "WORLD.DB");
    poke_text(kFilePatternFormat, "%s*.*");
    poke_text(kInstallationPathFormat, "%s%s");
    poke_text(kInstallDirectoryText, "C:\\");
    poke_text(kResourceSet + kSetDirectory, "C:\\");
  }

  WorldDatabasePlan plan_;
};

TEST_F(WorldStartupEndToEnd, StaticRecordsComeBeforeGameMainWhichLoadsTheDatabaseFromTheGameFiles) {
  const ScopedGameFunction initialiser{GameFn::world_static_init,
                                       &game_function<&world_static_init>};
  for (const GameFn constructor :
       {GameFn::place_ref_construct, GameFn::world_location_make, GameFn::planet_view_construct})
    recorder_.fake(constructor, 1);
  Bytes loaded;
  std::uint32_t size = 0;
  recorder_.fake(GameFn::game_main, 0, [&](const RecordedCall&) {
    poke_data_texts();
    game_call<GameFn::add_resource_file>(0u);
    game_call<GameFn::world_startup>();
    size = kWorldImageSize.get();
    loaded = peek_bytes(kWorldImage.get(), size);
    EXPECT_EQ(rd32(kPlaceFlagsPointer), kWorldImage.get() + 1762);
    EXPECT_EQ(place_flags(1), 0x0101);
    return 0u;
  });

  std::string told;
  EXPECT_EQ(run_program(told), 0) << told;

  EXPECT_EQ(recorder_.calls_among({GameFn::place_ref_construct, GameFn::world_location_make,
                                   GameFn::planet_view_construct, GameFn::game_main}),
            (std::vector<RecordedCall>{{GameFn::place_ref_construct, {0x6102F0}},
                                       {GameFn::place_ref_construct, {0x610310}},
                                       {GameFn::world_location_make, {0x610338}},
                                       {GameFn::planet_view_construct, {0x61035C}},
                                       {GameFn::game_main, {}}}));
  EXPECT_EQ(size, plan_.image().size());
  EXPECT_EQ(loaded, plan_.image());
  EXPECT_TRUE(boxes().empty());
}

}  // namespace
