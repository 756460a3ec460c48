/*
 * Exercises the game's bundle functions and its file check through game_call, with names and
 * records placed in guest memory. The bundle tests load members of a small archive into one
 * 16-byte record, then read the record's fields and ask for items by number. A refused item shows
 * up as a GuestProgramExit together with an entry in the fake fatal list, which is cleared before
 * each attempt that counts its entries.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "game/binding/game_function.h"
#include "game/resources/resource_bundles.h"
#include "runtime/machine/dos_file_state.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/program.h"
#include "tests/game/resources/resource_test.h"

namespace {

constexpr std::uint32_t kNoSuchItemMessage = 0x4F171D;

// A bundle's data: the count, the offsets, then `tail` filler bytes.
Bytes bundle_data(std::uint16_t count, const std::vector<std::uint32_t>& offsets,
                  std::size_t tail) {
  // Count and offsets are written lowest byte first, so a count of 2 becomes 02 00.
  Bytes data{static_cast<std::uint8_t>(count), static_cast<std::uint8_t>(count >> 8)};
  for (const std::uint32_t offset : offsets)
    for (int i = 0; i < 4; ++i) data.push_back(static_cast<std::uint8_t>(offset >> (8 * i)));
  data.resize(data.size() + tail, 0xAB);
  return data;
}

class ResourceBundles : public ResourceTest {
 protected:
  void SetUp() override {
    ResourceTest::SetUp();
    use_loose_file_paths();
    // TWO.BND has 2 + 2 * 4 = 10 bytes of count and index, so its first item starts right behind
    // them. SHORT.BND announces three offsets, which need 14 bytes, but holds only 10.
    install_archive({{"TWO.BND", bundle_data(2, {10, 20}, 30), 0},
                     {"SHORT.BND", bundle_data(3, {10, 20}, 0), 0},
                     {"ONE.BND", Bytes{0}, 0},
                     {"NONE.BND", Bytes{}, 0}});
  }

  std::uint32_t load(std::uint32_t name) {
    return game_call<GameFn::load_bundle>(bundle_, name);
  }
  std::uint32_t item(std::uint32_t n) { return game_call<GameFn::get_bundle_item>(bundle_, n); }
  // The table pointer stands just past the two-byte count, hence the 2. It means something only
  // while a bundle is loaded, since an empty one has a table of 0.
  std::uint32_t data() const { return rd32(bundle_ + kBundleTable) - 2; }

  const std::uint32_t bundle_ = guest_buffer(16);
};

}  // namespace

TEST_F(ResourceBundles, ItemsLieAtTheirOffsetsFromTheDataStart) {
  EXPECT_EQ(load(guest_text("two.bnd")), bundle_);
  EXPECT_EQ(rd16(bundle_ + kBundleCount), 2);

  EXPECT_EQ(item(0), data() + 10);
  EXPECT_EQ(item(1), data() + 20);
  EXPECT_EQ(item(0x10001), data() + 20) << "the number is taken as 16 bits";
  EXPECT_TRUE(g_service_fakes.fatals.empty());
}

TEST_F(ResourceBundles, AnItemOutsideTheBundleEndsTheGame) {
  load(guest_text("TWO.BND"));
  // 2 is the first number past the end. The others have the top bit of their low 16 bits set, so a
  // signed comparison with the count would take them for negative and let them through.
  for (const std::uint32_t n : {2u, 0xFFFFu, 0x8000u, 0xFFFFFFFFu}) {
    g_service_fakes.fatals.clear();
    EXPECT_THROW(item(n), GuestProgramExit) << n;
    EXPECT_EQ(g_service_fakes.fatals, (std::vector<FatalCall>{{1, kNoSuchItemMessage, 0xFFFFFFFF}}));
  }
}

TEST_F(ResourceBundles, AnEmptyBundleHasNoItems) {
  load(guest_text("TWO.BND"));
  game_call<GameFn::free_bundle>(bundle_);
  // The freed record still holds its old count and table, and this word is made nonzero, so the
  // first failed load has to clear all three fields itself.
  wr32(bundle_ + kBundleClearedWord, 0x12345678);
  const struct {
    const char* what;
    std::uint32_t name;
  } cases[] = {{"no name", 0},
               {"an unknown name", guest_text("NOSUCH.BND")},
               {"an index longer than the data", guest_text("SHORT.BND")},
               {"data shorter than the count", guest_text("ONE.BND")},
               {"no data", guest_text("NONE.BND")}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(load(c.name), bundle_);
    EXPECT_EQ(rd16(bundle_ + kBundleCount), 0);
    EXPECT_EQ(rd32(bundle_ + kBundleClearedWord), 0u);
    EXPECT_EQ(rd32(bundle_ + kBundleTable), 0u);
    for (const std::uint32_t n : {0u, 1u}) {
      g_service_fakes.fatals.clear();
      EXPECT_THROW(item(n), GuestProgramExit);
      EXPECT_EQ(g_service_fakes.fatals.size(), 1u);
    }
  }
}

TEST_F(ResourceBundles, FreeingReleasesTheDataAndLeavesTheRecord) {
  load(guest_text("TWO.BND"));
  const std::uint32_t table = rd32(bundle_ + kBundleTable);
  // Reset after the load so that the count covers the free alone.
  g_resource_fakes.sound_calls = 0;

  EXPECT_EQ(game_call<GameFn::free_bundle>(bundle_), bundle_);
  EXPECT_EQ(g_resource_fakes.sound_calls, 1) << "the block went back through mem_free";
  EXPECT_EQ(rd16(bundle_ + kBundleCount), 2);
  EXPECT_EQ(rd32(bundle_ + kBundleTable), table);

  load(0);
  g_resource_fakes.sound_calls = 0;
  EXPECT_EQ(game_call<GameFn::free_bundle>(bundle_), bundle_);
  EXPECT_EQ(g_resource_fakes.sound_calls, 0) << "an empty bundle has nothing to release";
  EXPECT_TRUE(g_service_fakes.fatals.empty());
}

class FileChecks : public ResourceTest {
 protected:
  static std::uint8_t exists(std::uint32_t name) {
    // The answer is in the low byte of the result; the cast drops the upper bits.
    return static_cast<std::uint8_t>(game_call<GameFn::file_exists>(name));
  }
};

TEST_F(FileChecks, AFileOfTheInstallationDirectoryExistsWhenItOpens) {
  set_directories("D:\\", "C:\\GAME\\");
  poke_text(0x4F172D, "%s%s");
  make_file("hd/GAME/SAVE1.DAT", "saved");
  make_file("cd/ONCD.DAT", "elsewhere");
  // Compared again at the end: a check that left its file open would raise the count.
  const int files_before = rt_dos_open_file_count();

  EXPECT_EQ(exists(guest_text("save1.dat")), 1);
  EXPECT_EQ(exists(guest_text("SAVE2.DAT")), 0);
  EXPECT_EQ(exists(guest_text("ONCD.DAT")), 0);
  EXPECT_EQ(exists(guest_text(std::string(300, 'A'))), 0) << "a path too long for its buffer";
  EXPECT_EQ(rt_dos_open_file_count(), files_before);
}
