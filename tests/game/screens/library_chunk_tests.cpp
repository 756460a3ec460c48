// The library's chunk of a saved game through the real save_game and
// load_game (the other chunks are the saved-game fakes): the 540-byte block
// goes out and comes back whole, and a chunk of another length, a read-list
// count outside 0 to 35 or a file that ends inside the chunk refuses the
// load and changes nothing.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "game/binding/game_function.h"
#include "game/screens/entry_library.h"
#include "game/records/library_records.h"
#include "game/shell/saved_game_check.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/shell/saved_game_test.h"
#include "tests/game/support/library_index_builder.h"

namespace {

constexpr std::uint32_t kState = 0x00A60000;
// Counted from zero: chunks 0 to 6 come before it in the file, and chunk_data_at steps over those
// seven.
constexpr std::uint32_t kLibraryChunk = 7;
constexpr std::int32_t kFailed = -1;
const char kSavedFile[] = "GAME1.SAV";

std::string text_of(const Bytes& bytes) { return {bytes.begin(), bytes.end()}; }

// Words are stored low byte first, so the loop starts at the highest byte: 20 02 00 00 reads as
// 0x220, which is 544. The at() call throws on a file too short to hold the word.
std::uint32_t word_at(const std::string& bytes, std::size_t at) {
  std::uint32_t value = 0;
  for (int b = 3; b >= 0; --b) value = (value << 8) | static_cast<std::uint8_t>(bytes.at(at + b));
  return value;
}

// The reverse of word_at. It uses unchecked indexing, so all four bytes must already exist.
void set_word_at(std::string& bytes, std::size_t at, std::uint32_t value) {
  for (std::size_t b = 0; b < 4; ++b) bytes[at + b] = static_cast<char>(value >> (8 * b));
}

// Where the library chunk's data starts in a saved file.
std::size_t chunk_data_at(const std::string& file) {
  // A chunk is a tag word, a length word and the data, and the length counts its own word. One
  // step is therefore the tag plus the length: a chunk with 540 bytes of data has length 544 and
  // takes 548 bytes in the file.
  std::size_t at = kSaveSignatureBytes;
  for (std::uint32_t i = 0; i < kLibraryChunk; ++i)
    at += kSaveWordBytes + word_at(file, at + kSaveWordBytes);
  return at + 2 * kSaveWordBytes;
}

// The chunk's data made `bytes` longer (negative: shorter), its length with it.
void resize_chunk(std::string& file, int bytes) {
  // Both positions are taken before the edit, while the old length still describes the data. With
  // length 544 the end is data + 540, so -1 erases the byte at data + 539, and whatever follows
  // the chunk moves with the change.
  const std::size_t data = chunk_data_at(file);
  const std::size_t end = data + word_at(file, data - kSaveWordBytes) - kSaveWordBytes;
  if (bytes < 0)
    file.erase(end - static_cast<std::size_t>(-bytes), static_cast<std::size_t>(-bytes));
  else
    file.insert(end, static_cast<std::size_t>(bytes), '\0');
  // A negative change works through unsigned wrap-around: 544 plus 0xFFFFFFFF gives 543. The
  // length stays consistent with the data, so the load meets a well-formed chunk of the wrong
  // size.
  set_word_at(file, data - kSaveWordBytes,
              word_at(file, data - kSaveWordBytes) + static_cast<std::uint32_t>(bytes));
}

class LibraryChunk : public SavedGameTest {
 protected:
  // The chunk function takes just a stream and a length, so it has to find the library state
  // through kLibraryState, which is set here.
  void SetUp() override {
    SavedGameTest::SetUp();
    real_.install(GameFn::library_save_chunk, &game_function<&library_save_chunk>);
    kLibraryState.set(kState);
  }
  void TearDown() override {
    real_.clear();
    SavedGameTest::TearDown();
  }

  // The block starts 300 bytes into the state: 256 bytes of hidden bits, the read-list count at
  // 256, then 35 entries of 8 bytes, which makes 256 + 4 + 280 = 540.
  static void set_block(const Bytes& block) { poke_bytes(kState + 300, block); }
  static std::string block() { return peek_string(kState + 300, 540); }

  GameFunctionFakes real_;
};

}  // namespace

TEST_F(LibraryChunk, ASavedGameKeepsTheBlockAndALoadPutsItBack) {
  const Bytes saved = library_saved_block({0, 9, 2047}, {{50031, 1}, {30011, 2}});
  set_block(saved);
  save(0);
  const std::string file = installed_file(kSavedFile);
  const std::size_t data = chunk_data_at(file);
  EXPECT_EQ(word_at(file, data - 8), save_chunk_tag(kLibraryChunk));
  // The 540 bytes of the block plus the length word itself.
  EXPECT_EQ(word_at(file, data - 4), 544u);
  EXPECT_EQ(file.substr(data, 540), text_of(saved));

  // A different block goes in first, so the comparison after the load can pass only if the load
  // really wrote the saved one.
  set_block(library_saved_block({5}, {{30022}}));
  // The block ends at 300 + 540 = 840, so this word lies 12 bytes beyond it and must keep its
  // value through the load.
  wr32(kState + 852, 77);
  EXPECT_NE(load(0), kFailed);
  EXPECT_EQ(block(), text_of(saved));
  EXPECT_EQ(rd32(kState + 852), 77u);
  EXPECT_TRUE(g_service_fakes.fatals.empty());
}

TEST_F(LibraryChunk, ADamagedChunkRefusesTheLoadAndChangesNothing) {
  set_block(library_saved_block({1, 2}, {{30011}}));
  save(0);
  const std::string whole = installed_file(kSavedFile);
  const std::size_t data = chunk_data_at(whole);
  const struct {
    const char* name;
    std::function<void(std::string&)> damage;
  } cases[] = {
      {"a byte short", [](std::string& f) { resize_chunk(f, -1); }},
      {"a byte long", [](std::string& f) { resize_chunk(f, 1); }},
      {"read-list count of 36", [data](std::string& f) { set_word_at(f, data + 256, 36); }},
      {"negative read-list count",
       [data](std::string& f) { set_word_at(f, data + 256, 0xFFFFFFFF); }},
      {"file ends inside the chunk", [data](std::string& f) { f.resize(data + 300); }},
  };
  // Differs from the saved block in both the bits and the read list, so even a partial restore
  // would show.
  const std::string running = text_of(library_saved_block({3}, {{50031}, {30022}}));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case damages a fresh copy, so faults do not add up and the `data` offset taken from the
    // undamaged file stays right.
    std::string damaged = whole;
    c.damage(damaged);
    install_file(kSavedFile, damaged);
    poke_bytes(kState + 300, Bytes(running.begin(), running.end()));
    // Drops what the save and earlier cases logged, so the search below sees the events of this
    // load alone.
    g_events.clear();

    EXPECT_EQ(load(0), kFailed);
    EXPECT_EQ(block(), running);
    for (const std::string& event : g_events) EXPECT_EQ(event.find("read "), std::string::npos);
  }
}

// The serializer alone: a length other than 0 and 540 reads nothing, and a
// load's checking pass reads the whole chunk and keeps none of it.
TEST_F(LibraryChunk, OtherLengthsReadNothingAndTheCheckKeepsNothing) {
  const Bytes saved = library_saved_block({4}, {{30011}});
  install_file("CHUNK.DAT", text_of(saved));
  const std::uint32_t name = 0x00A70000, mode = 0x00A70010;
  poke_text(name, "C:\\CHUNK.DAT");
  poke_text(mode, "rb");
  const std::uint32_t stream = game_call<GameFn::fopen>(name, mode);
  ASSERT_NE(stream, 0u);
  // A refused length must leave the stream at 0. That also lets the 540-byte read further down
  // start at the first byte.
  for (const std::int32_t length : {539, 541, -1, 4}) {
    SCOPED_TRACE(length);
    EXPECT_EQ(game_call<GameFn::library_save_chunk>(stream, length),
              static_cast<std::uint32_t>(kFailed));
    EXPECT_EQ(game_call<GameFn::ftell>(stream), 0u);
  }
  {
    // The checking pass lasts as long as this object, hence the inner braces. The read moves the
    // stream to 540, yet the block in the state must still be all zeros.
    const SavedGameCheckingPass checking;
    EXPECT_EQ(game_call<GameFn::library_save_chunk>(stream, 540), 540u);
  }
  EXPECT_EQ(game_call<GameFn::ftell>(stream), 540u);
  EXPECT_EQ(block(), std::string(540, '\0'));
  game_call<GameFn::fclose>(stream);

  // With no library state set, the call has to fail even for length 0, which the lengths tried
  // above leave out.
  kLibraryState.set(0);
  EXPECT_EQ(game_call<GameFn::library_save_chunk>(stream, 0), static_cast<std::uint32_t>(kFailed));
}
