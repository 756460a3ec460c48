// The world's chunk of a saved game: written and read by the real save_game
// and load_game through the chunk table, and read alone from a file, where a
// chunk that does not fit the image, a read that ends early or bytes that do
// not hold a whole image fail and change nothing.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "game/binding/game_function.h"
#include "game/shell/saved_game_check.h"
#include "game/shell/saved_games.h"
#include "game/records/location_record.h"
#include "game/starmap/database/world_database.h"
#include "game/records/world_records.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/crt/crt_test.h"
#include "tests/game/shell/saved_game_bytes.h"
#include "tests/game/shell/saved_game_test.h"
#include "tests/game/support/full_disk_streams.h"
#include "tests/game/support/game_function_fakes.h"
#include "tests/game/support/world_database_builder.h"
#include "tests/game/starmap/database/world_database_test.h"

namespace {

constexpr std::uint32_t kImage = 0x00500000;
constexpr std::int32_t kGameSlot = 4;
// Position of the world's chunk in the chunk table; the test puts the real image there and fake
// data at the other positions.
constexpr std::uint32_t kWorldChunk = 5;

std::string text_of(const Bytes& bytes) { return {bytes.begin(), bytes.end()}; }

// Fixture with a built world image in guest memory, settings and a current place. image_ keeps the
// bytes as built, as the measure for what a load changed or left alone.
class WorldChunk : public CrtTest {
 protected:
  void SetUp() override {
    CrtTest::SetUp();
    set_up_saved_games(fakes_, {GameFn::world_serialize_chunk});
    wr32(kCurrentLocation, kLocationRecord);
    wr32(kLocationRecord + kLocationNumber, kLocationBefore);
    WorldDatabasePlan plan;
    plan.places = {{0, 2}, {100, 3}};
    plan.flags = {{4, 0x0101}};
    image_ = plan.image();
    poke_bytes(kImage, image_);
    kWorldImage.set(kImage);
    kWorldImageSize.set(static_cast<std::uint32_t>(image_.size()));
    wr32(kPlaceFlagsPointer, kImage + 1762);
    set_settings(0x40);
    set_place_words(kCurrentPlace.address(), {{100, 2, -1, -1, 0, -1}, 77});
  }
  void TearDown() override {
    fakes_.clear();
    CrtTest::TearDown();
  }

  // Fills the settings with a rising byte pattern that wraps at 256. Neighbouring bytes differ, so
  // a copy shifted by one byte is noticed, and the starts 0x40 and 0x90 differ at each offset.
  static void set_settings(std::uint8_t first) {
    for (std::uint32_t i = 0; i < WorldSettings::kBytes; ++i)
      wr8(kWorldSettings.address() + i, static_cast<std::uint8_t>(first + i));
  }
  static Bytes settings() { return peek_bytes(kWorldSettings.address(), WorldSettings::kBytes); }
  Bytes image() const { return peek_bytes(kImage, image_.size()); }

  // The world's serializer reading a chunk of `length` bytes from a file
  // that holds `file`.
  std::int32_t read_chunk(const Bytes& file, std::uint32_t length) {
    // The host file under hd/ is what the guest opens on drive C. The length is passed apart from
    // the file's real size, so a test can make the two disagree.
    make_file("hd/WORLD.CHK", text_of(file));
    const std::uint32_t stream = game_call<GameFn::fopen>(guest_text("C:\\WORLD.CHK"), guest_text("rb"));
    const auto result = static_cast<std::int32_t>(game_call<GameFn::world_serialize_chunk>(stream, length));
    game_call<GameFn::fclose>(stream);
    return result;
  }

  Bytes image_;
  GameFunctionFakes fakes_;
};

TEST_F(WorldChunk, LoadingTheSavedGameBringsBackTheSettingsAndTheCurrentPlace) {
  game_call<GameFn::save_game>(kGameSlot);

  Bytes saved = image_;
  // The six place words as 16-bit little-endian values: 100 becomes 100, 0 and -1 becomes 0xFF,
  // 0xFF. Saving writes these 12 bytes at offset 580 of the image and the settings at 604.
  const std::vector<std::uint8_t> place = {100, 0, 2, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0xFF, 0xFF};
  std::copy(place.begin(), place.end(), saved.begin() + 580);
  const Bytes saved_settings = settings();
  std::copy(saved_settings.begin(), saved_settings.end(), saved.begin() + 604);
  std::vector<std::string> chunk_data;
  for (std::uint32_t i = 0; i < kSaveChunkCount; ++i)
    chunk_data.push_back(i == kWorldChunk ? text_of(saved) : g_serializers[i].data);
  // File names count from 1, so slot 4 is stored as GAME5.SAV.
  EXPECT_EQ(host_file("hd/GAME" + std::to_string(kGameSlot + 1) + ".SAV"),
            saved_game_file(chunk_data));

  // Another place, other settings, a journey under way.
  set_settings(0x90);
  // The object id changes from 77 to 12 as well; since the chunk does not carry it, 12 must still
  // be there after loading.
  set_place_words(kCurrentPlace.address(), {{3, -1, -1, -1, -1, 1}, 12});
  world_database().travelling().set(1);
  world_database().position(0).set(555);

  EXPECT_EQ(game_call<GameFn::load_game>(kGameSlot), 0xFF00u | kLocationBefore);

  EXPECT_EQ(settings(), saved_settings);
  // The place's words come back; its object id is not saved.
  EXPECT_EQ(place_words_at(kCurrentPlace.address()),
            (PlaceWords{{100, 2, -1, -1, 0, -1}, 12}));
  Bytes loaded = saved;
  // Loading sets this byte to 1 whatever the chunk held; the rest of the image must equal the
  // saved bytes.
  loaded[572] = 1;
  EXPECT_EQ(image(), loaded);
  EXPECT_EQ(rd32(kPlaceFlagsPointer), kImage + 1762);
}

TEST_F(WorldChunk, AChunkThatDoesNotFitOrIsNotReadWholeFailsAndChangesNothing) {
  Bytes other = image_;
  // Changes the whole part before the table of first places, so that even a partial copy into the
  // image would show. The table from offset 736 on stays valid, which keeps the chunk acceptable.
  for (std::uint32_t offset = 0; offset < 736; ++offset) other[offset] ^= 0x5A;
  Bytes decreasing = other;
  // Entries are two bytes wide, so entry 101 lies at 736 + 202 = 938. The table must not decrease.
  decreasing[736 + 2 * 101] = 1;  // top entry 101 would start before entry 100
  const auto size = static_cast<std::uint32_t>(image_.size());
  Bytes longer = other;
  longer.push_back(0);
  struct Case {
    const char* what;
    Bytes file;
    std::uint32_t length;
  };
  const std::vector<Case> cases = {
      {"one byte longer", longer, size + 1},
      {"one byte shorter", other, size - 1},
      {"a read that ends early", Bytes(other.begin(), other.end() - 1), size},
      {"first places out of order", decreasing, size},
  };
  // Taken once before the loop: as a refused chunk changes nothing, the same copies hold for each
  // case.
  const Bytes settings_before = settings();
  const PlaceWords place_before = place_words_at(kCurrentPlace.address());
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    EXPECT_EQ(read_chunk(test.file, test.length), -1);
    EXPECT_EQ(image(), image_);
    EXPECT_EQ(settings(), settings_before);
    EXPECT_EQ(place_words_at(kCurrentPlace.address()), place_before);
  }
  // The same bytes whole are taken.
  EXPECT_EQ(read_chunk(other, size), static_cast<std::int32_t>(size));
  // A successful read sets byte 572 to 1, here over a value that was altered above.
  other[572] = 1;
  EXPECT_EQ(image(), other);
}

TEST_F(WorldChunk, TheCheckingPassReadsTheChunkAndChangesNothing) {
  Bytes other = image_;
  // Offset 600 lies between the place words, which end at 592, and the settings at 604, so the
  // chunk stays valid but differs from the image in memory.
  other[600] ^= 0xFF;
  const Bytes settings_before = settings();
  // The object has to live while the chunk is read. The read still answers the full size, as a
  // real load would, but image and settings keep their values.
  const SavedGameCheckingPass checking;
  EXPECT_EQ(read_chunk(other, static_cast<std::uint32_t>(other.size())),
            static_cast<std::int32_t>(other.size()));
  EXPECT_EQ(image(), image_);
  EXPECT_EQ(settings(), settings_before);
}

TEST_F(WorldChunk, AFailedWriteAnswersMinusOne) {
  // Replaces the file write for the length of this test, so the serializer meets a full disk on a
  // stream that opened normally.
  const ScopedGameFunction full_disk{GameFn::fwrite, &game_function<&full_disk_fwrite>};
  const std::uint32_t stream = game_call<GameFn::fopen>(guest_text("C:\\WORLD.CHK"), guest_text("wb"));
  EXPECT_EQ(static_cast<std::int32_t>(game_call<GameFn::world_serialize_chunk>(stream, 0u)), -1);
  game_call<GameFn::fclose>(stream);
}

}  // namespace
