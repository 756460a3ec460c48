// The sprite-name list: its table, its release, the file names made from it
// and the lists that end the game.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "game/binding/game_function.h"
#include "game/pictures/sprite_globals.h"
#include "game/records/sprite_record.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/pictures/sprite_files.h"
#include "tests/game/pictures/sprite_test.h"

namespace {

// The message's address in guest memory; the test compares the address, not the text.
constexpr std::uint32_t kNoTableMessage = 0x4F1C9D;

class SpriteNames : public SpriteTest {
 protected:
  // Replaces the list of an earlier call before the game's own loader reads it, so a test can load
  // several in turn.
  static void load(const Bytes& list) {
    g_resource_blobs.blobs["SPRITES.LST"] = list;
    game_call<GameFn::sprite_names_load>();
  }
  static std::string file_name(std::int32_t n, std::int32_t variant) {
    return peek_text(game_call<GameFn::sprite_file_name>(kSpriteModuleContext, n, variant));
  }
};

TEST_F(SpriteNames, TheTableNamesEachNameOfTheListAndGoesWithIt) {
  // The names follow the count word without padding: "MAN" and its NUL take 4 bytes and the second
  // name 18, which gives the offsets 4, 8 and 26. The empty name still gets an entry, at its NUL.
  load(sprite_name_list({"MAN", "WOMAN extra words", ""}));

  const std::uint32_t list = g_resource_blobs.loads.at(0).block;
  EXPECT_EQ(rd32(kSpriteNameList), list);
  EXPECT_EQ(rd32(kSpriteNameCount), 3u);
  const std::uint32_t table = rd32(kSpriteNameTable);
  ASSERT_EQ(g_shell_fakes.allocs.size(), 1u);
  EXPECT_EQ(g_shell_fakes.allocs[0].size, 12u);
  EXPECT_EQ((std::vector<std::uint32_t>{rd32(table), rd32(table + 4), rd32(table + 8)}),
            (std::vector<std::uint32_t>{list + 4, list + 8, list + 26}));

  // The table goes back to the heap and the list to the resources, each by its own way of release.
  game_call<GameFn::sprite_names_free>();

  EXPECT_EQ(g_shell_fakes.frees, (std::vector<FreeCall>{{table, 0x4F1D02, 79}}));
  EXPECT_EQ(g_resource_blobs.releases, (std::vector<std::uint32_t>{list}));
}

// Variant 0 adds ".SPR", 1 adds "W.SP" and 2 adds "T.SP"; 3 and -1 add nothing. The long name is
// cut to 19 characters, which leaves no room for its suffix.
TEST_F(SpriteNames, AFileNameIsTheNameUpToItsBlankWithTheVariantsSuffix) {
  load(sprite_name_list({"MAN walks slowly", "WOMAN", "AVERYLONGSPRITENAMEXYZ"}));
  const struct {
    std::int32_t n, variant;
    const char* name;
  } cases[] = {
      {0, 0, "MAN.SPR"}, {0, 1, "MANW.SP"}, {1, 2, "WOMANT.SP"},
      {1, 3, "WOMAN"},   {1, -1, "WOMAN"},  {2, 0, "AVERYLONGSPRITENAME"} /* cut to the buffer */,
  };
  // A marker in the word behind the name buffer: a name written past the end would change it.
  wr32(kSceneUpdateRunning, 0x11223344);
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.n << " " << c.variant);
    EXPECT_EQ(file_name(c.n, c.variant), c.name);
  }
  EXPECT_EQ(rd32(kSceneUpdateRunning), 0x11223344u) << "the global behind the buffer";
}

// A number past the table (its count word bounds it), below it, or whose
// name is empty before its blank names no file: the buffer keeps what it
// held, and so does everything behind the table. The word right behind the
// table names a file, so that reading one entry past it shows.
TEST_F(SpriteNames, ANumberOutsideTheListOrAnEmptyNameNamesNoFile) {
  // An address apart from the list, holding a name that would be found if the entry behind the
  // table were read.
  constexpr std::uint32_t kNameBehindTable = 0x00B00000;
  poke_text(kNameBehindTable, "BEHIND");
  const struct {
    const char* what;
    std::int32_t n;
  } cases[] = {{"the count", 4},          {"far past the count", 0x40000000},
               {"below zero", -1},        {"the lowest number", INT32_MIN},
               {"an empty name", 2},      {"a name that starts with its blank", 3}};
  // The second round has no list, so each number is past a count of zero, even 2 and 3, which name
  // an entry in the first.
  for (const bool loaded : {true, false}) {
    if (loaded) {
      load(sprite_name_list({"MAN", "WOMAN", "", " BLANK"}));
      // Entry 4 is the first one behind a table of four names. The far number 0x40000000 times 4
      // wraps to 0 in 32 bits, so without the bound it would reach "MAN".
      wr32(rd32(kSpriteNameTable) + 4 * 4, kNameBehindTable);
    }
    poke_text(kSpriteNameBuffer, "KEPT");
    for (const auto& c : cases) {
      SCOPED_TRACE(testing::Message() << c.what << (loaded ? "" : ", no list loaded"));
      EXPECT_EQ(game_call<GameFn::sprite_file_name>(kSpriteModuleContext, c.n, 0), 0u);
      EXPECT_EQ(peek_text(kSpriteNameBuffer), "KEPT");
    }
    if (loaded) {
      EXPECT_EQ(file_name(1, 3), "WOMAN") << "the last name below the count still names its file";
      game_call<GameFn::sprite_names_free>();
      // The test zeroes the table and count itself, so that the next round starts as if no list
      // had been loaded.
      wr32(kSpriteNameTable, 0);
      wr32(kSpriteNameCount, 0);
    }
  }
}

TEST_F(SpriteNames, AListThatDoesNotLoadOrRunsPastItsEndEndsTheGame) {
  Bytes no_end = sprite_name_list({"MAN", "WOMAN"});
  // Drops the NUL of "WOMAN", so the last name runs up to the end of the resource.
  no_end.pop_back();
  Bytes too_many = sprite_name_list({"A"});
  too_many[0] = 0xFF;  // 255 names in 2 bytes
  const struct {
    const char* what;
    std::optional<Bytes> list;
    const char* message;
  } cases[] = {
      {"missing", std::nullopt, "Cannot load resource SPRITES.LST"},
      {"shorter than its count", Bytes{2, 0}, "Malformed resource SPRITES.LST"},
      {"a count above its names", too_many, "Malformed resource SPRITES.LST"},
      {"a name without its end", no_end, "Malformed resource SPRITES.LST"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case must end the game once by itself, so the fatal calls of the case before are
    // dropped; clearing the blobs is what makes the missing list missing.
    g_service_fakes = {};
    g_resource_blobs.blobs.clear();
    if (c.list) g_resource_blobs.blobs["SPRITES.LST"] = *c.list;

    expect_game_end([] { game_call<GameFn::sprite_names_load>(); });

    ASSERT_EQ(g_service_fakes.fatals.size(), 1u);
    EXPECT_EQ(g_service_fakes.fatals[0].code, 1u);
    EXPECT_EQ(peek_text(g_service_fakes.fatals[0].message), c.message);
  }
  // Looked at after all the cases, as a malformed list must be refused without reading beyond its
  // bytes.
  EXPECT_FALSE(read_past_a_resource());
}

TEST_F(SpriteNames, ATableThatCannotBeAllocatedEndsTheGameWithCodeSix) {
  g_shell_fakes.alloc_fails = true;

  // The list itself is well formed and loads, so the game ends at the allocation of its table,
  // with code 6 instead of the 1 of a bad list.
  expect_game_end([] { load(sprite_name_list({"MAN"})); });

  EXPECT_EQ(g_service_fakes.fatals, (std::vector<FatalCall>{{6, kNoTableMessage, 0xFFFFFFFF}}));
}

}  // namespace
