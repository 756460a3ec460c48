// The catalogue's seen flags in saved games: through the real save_game and
// load_game (the other chunks are the saved-game fakes), and the serializer
// alone on chunks of another count or cut short.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "game/binding/game_function.h"
#include "game/movies/movie_catalogue.h"
#include "game/shell/saved_game_check.h"
#include "tests/game/shell/saved_game_test.h"
#include "tests/game/support/movie_catalogue_builder.h"
#include "tests/game/support/resource_blob_fakes.h"

namespace {

// The position of the catalogue's chunk among the saved game's chunks. It picks the tag to look
// for and indexes the list built from g_serializers, so it has to change if the order of the
// serializers does.
constexpr std::uint32_t kCatalogueChunk = 6;
constexpr std::int32_t kFailed = -1;
const char kSavedFile[] = "GAME1.SAV";
const char kChunkFile[] = "SEEN.DAT";

class MovieCatalogueChunk : public SavedGameTest {
 protected:
  // The base set-up comes first, so that the real serializer replaces what it installed for this
  // chunk while the other chunks keep their fakes.
  void SetUp() override {
    SavedGameTest::SetUp();
    real_.install(GameFn::movie_catalogue_serialize,
                  &game_function<&movie_catalogue_serialize>);
    reset_resource_blobs();
    real_.install(resource_blob_fake_bindings());
    // The loader finds its text by this name, so the name and the blob both have to be in place
    // before the load call.
    poke_text(kMovieCatalogueName, "MOVIES.TXT");
    const std::string text = movie_catalogue_text(
        {{1, "A.FVF", "a"}, {2, "B.FVF", "b"}, {3, "C.FVF", "c"}, {4, "D.FVF", "d"}});
    g_resource_blobs.blobs["MOVIES.TXT"] = Bytes(text.begin(), text.end());
    game_call<GameFn::movie_catalogue_load>();
    // The tests index four entries and expect a payload of four bytes, so a catalogue of another
    // size stops the test here.
    ASSERT_EQ(kMovieCatalogueCount.get(), 4);
  }
  // The catalogue is freed while the bindings installed by the set-up are still there, and before
  // the base takes its own state down.
  void TearDown() override {
    game_call<GameFn::movie_catalogue_free>();
    real_.clear();
    SavedGameTest::TearDown();
  }

  // Writes one byte per entry from the first on; the caller must not pass more flags than the
  // catalogue holds.
  static void set_seen(const std::vector<std::uint8_t>& flags) {
    for (std::size_t i = 0; i < flags.size(); ++i)
      movie_catalogue_entry(static_cast<std::int32_t>(i)).seen().set(flags[i]);
  }
  static std::vector<std::uint8_t> seen() {
    std::vector<std::uint8_t> flags;
    for (std::int32_t i = 0; i < movie_catalogue_size(); ++i)
      flags.push_back(movie_catalogue_entry(i).seen().get());
    return flags;
  }

  // The serializer on a file of `bytes` told to read `payload` bytes.
  std::int32_t read_chunk(const std::string& bytes, std::int32_t payload) {
    install_file(kChunkFile, bytes);
    const std::uint32_t stream =
        game_call<GameFn::fopen>(guest_text(std::string("C:\\") + kChunkFile), guest_text("rb"));
    EXPECT_NE(stream, 0u);
    const auto result =
        static_cast<std::int32_t>(game_call<GameFn::movie_catalogue_serialize>(stream, payload));
    game_call<GameFn::fclose>(stream);
    return result;
  }

  GameFunctionFakes real_;
};

}  // namespace

// 0x7E stands among the flags to show that the byte itself is carried, not just whether it is
// zero.
TEST_F(MovieCatalogueChunk, ASavedGameCarriesEverySeenFlagByte) {
  set_seen({1, 0, 0x7E, 0});
  save(0);
  // The length 4 is given because the text holds 0 bytes, which would otherwise end it after the
  // first flag.
  EXPECT_NE(installed_file(kSavedFile)
                .find(chunk_bytes(save_chunk_tag(kCatalogueChunk), 8, std::string("\x01\x00\x7E\x00", 4))),
            std::string::npos);
  // Every flag is changed after saving, so the values seen after the load can only have come from
  // the file.
  set_seen({0, 1, 1, 1});
  ASSERT_NE(load(0), kFailed);
  EXPECT_EQ(seen(), (std::vector<std::uint8_t>{1, 0, 0x7E, 0}));
  EXPECT_TRUE(g_service_fakes.fatals.empty());
}

TEST_F(MovieCatalogueChunk, AChunkOfAnotherCountIsRefusedAndTheFlagsStay) {
  set_seen({0, 1, 0, 1});
  std::vector<std::string> chunk_data;
  // Starting from the fakes' own data keeps the other chunks acceptable, so the refusal can only
  // come from the one replaced below.
  for (const FakeSerializer& serializer : g_serializers) chunk_data.push_back(serializer.data);
  // One less and one more than the four movies held.
  for (const std::size_t count : {3u, 5u}) {
    SCOPED_TRACE(count);
    chunk_data[kCatalogueChunk] = std::string(count, '\1');
    install_file(kSavedFile, saved_game_file(chunk_data));
    g_events.clear();
    EXPECT_EQ(load(0), kFailed);
    EXPECT_EQ(seen(), (std::vector<std::uint8_t>{0, 1, 0, 1}));
    EXPECT_EQ(g_events, load_events(kCatalogueChunk, false)) << "no chunk applied";
  }
  EXPECT_TRUE(g_service_fakes.fatals.empty());
}

TEST_F(MovieCatalogueChunk, AChunkCutShortFailsAndKeepsTheFlags) {
  set_seen({0, 1, 0, 1});
  for (const bool checking : {true, false}) {
    SCOPED_TRACE(checking ? "checking" : "applying");
    // The pass lasts as long as this object, so it is made only for the checking round and ends
    // with it.
    std::optional<SavedGameCheckingPass> pass;
    if (checking) pass.emplace();
    // The payload size of 4 agrees with the catalogue, so the count is accepted and the failure
    // comes from the read, which finds only 3 bytes.
    EXPECT_EQ(read_chunk(std::string(3, '\1'), 4), kFailed);
    EXPECT_EQ(seen(), (std::vector<std::uint8_t>{0, 1, 0, 1}));
    EXPECT_EQ(read_chunk(std::string(4, '\1'), 4), 0);
    EXPECT_EQ(seen(), checking ? (std::vector<std::uint8_t>{0, 1, 0, 1})
                               : (std::vector<std::uint8_t>{1, 1, 1, 1}))
        << "the checking pass changes nothing";
  }
}
