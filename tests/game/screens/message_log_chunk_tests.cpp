// The message log's chunk through the real save_game and load_game (the
// other chunks are the saved-game fakes), and the serializer alone on
// damaged chunks: a chunk is taken whole or refused with -1, and a refused
// chunk leaves the running log as it was.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "game/binding/game_function.h"
#include "game/screens/message_log.h"
#include "game/shell/saved_game_check.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/shell/saved_game_test.h"
#include "tests/game/support/message_log_bytes.h"

namespace {

// Tests build a log with add(), take a snapshot of it with entries() and compare that with a later
// snapshot, so one equality covers texts, bodies, places and order. The bytes take one of two
// ways: save() and load() carry them inside a whole saved game, while read_chunk() hands a
// prepared chunk straight to the serializer. Both ways work on the one running log at kMessageLog,
// so a snapshot has to be taken before the step that may replace it.
constexpr std::uint32_t kLogChunk = 8;
constexpr std::int32_t kFailed = -1;
const char kSavedFile[] = "GAME1.SAV";
const char kChunkFile[] = "LOG.DAT";

// What a test sees of one entry.
struct Entry {
  std::string first, second;
  std::uint16_t body_kind;
  std::vector<std::uint8_t> body;
  // Place words 0 to 2, then the place kind and the last word. With the words 1 to 6 from SetUp
  // and kind 0x45, which takes word 5, an entry added with a place shows {1, 2, 3, 0x45, 6}.
  std::vector<std::int16_t> place;
  friend bool operator==(const Entry&, const Entry&) = default;
};

// The iterator pair copies NUL bytes too, where a C string would end at the first one; an intact
// log chunk begins with such a byte.
std::string text_of(const Bytes& bytes) { return {bytes.begin(), bytes.end()}; }

class MessageLogChunk : public SavedGameTest {
 protected:
  void SetUp() override {
    SavedGameTest::SetUp();
    // The real serializer goes in on top of what the base has set up, and TearDown takes it out
    // first, in reverse order.
    real_.install(GameFn::message_log_serialize, &game_function<&message_log_serialize>);
    poke_text(kSuffix, "!");
    for (std::uint32_t i = 0; i < 48; ++i) wr8(kBody + i, static_cast<std::uint8_t>(i * 5));
    for (std::uint32_t n = 0; n < 6; ++n) wr16(kPlace + 2 * n, static_cast<std::uint16_t>(n + 1));
  }
  void TearDown() override {
    real_.clear();
    SavedGameTest::TearDown();
  }

  void add(const char* first, const char* second, std::uint32_t mode, bool body, bool place) {
    // A null second text goes on as address 0, which is not the same as the address of an empty
    // text. Mode 1 appends kSuffix to the second text and keeps no body.
    game_call<GameFn::message_text_list_build>(guest_text(first), second ? guest_text(second) : 0u,
                                               mode, body ? kBody : 0u, place ? kPlace : 0u, 0x45);
  }

  static std::vector<Entry> entries() {
    std::vector<Entry> out;
    // A list node holds its record's address at offset 0 and the next node's at offset 8. The walk
    // starts at the head, so the newest entry comes out first.
    for (std::uint32_t node = kMessageLog.get(); node != 0; node = rd32(node + 8)) {
      const MessageRecord record(rd32(node));
      Entry entry{peek_text(record.first_text().get()),
                  peek_text(record.second_text().get()),
                  record.body_kind().get(),
                  {},
                  {}};
      // Without a body the vector stays empty, so a body lost or gained by a load makes the
      // snapshots differ.
      if (record.has_event_body()) entry.body = peek_bytes(record.event_body(), 48);
      for (std::uint32_t n = 0; n < 3; ++n) entry.place.push_back(record.place_word(n).get());
      entry.place.push_back(record.place_kind().get());
      entry.place.push_back(record.place_last_word().get());
      out.push_back(entry);
    }
    return out;
  }

  // Runs the serializer on `chunk` read from a file of its own, in which
  // bytes of a next chunk follow it: its result and where it left the stream.
  std::pair<std::int32_t, std::uint32_t> read_chunk(const Bytes& chunk) {
    // The 64 zero bytes would satisfy a read beyond the chunk and even supply a missing NUL, so an
    // overrun is not stopped by the end of the file and shows in the position.
    install_file(kChunkFile, text_of(chunk) + std::string(64, '\0'));
    const std::uint32_t stream =
        game_call<GameFn::fopen>(guest_text(std::string("C:\\") + kChunkFile), guest_text("rb"));
    EXPECT_NE(stream, 0u);
    const auto result = static_cast<std::int32_t>(
        game_call<GameFn::message_log_serialize>(stream, static_cast<std::int32_t>(chunk.size())));
    const std::uint32_t position = game_call<GameFn::ftell>(stream);
    game_call<GameFn::fclose>(stream);
    return {result, position};
  }

  static constexpr std::uint32_t kSuffix = 0x4F709F;
  static constexpr std::uint32_t kBody = 0x00A60000;
  static constexpr std::uint32_t kPlace = 0x00A60100;
  GameFunctionFakes real_;
};

TEST_F(MessageLogChunk, ASavedGameKeepsTheEntriesTheirOrderAndTexts) {
  // The three entries cover a kept body with a place, a suffixed text ("asked!") without either,
  // and a missing second text.
  add("Old news", "first", 0, true, true);
  add("Title", "asked", 1, false, false);
  add("Plain", nullptr, 0, false, true);
  const std::vector<Entry> saved = entries();
  ASSERT_EQ(saved.size(), 3u);
  save(0);
  // Added after the save, so it must be gone again: a load replaces the running log and does not
  // add to it.
  add("After the save", "gone", 0, false, false);

  ASSERT_NE(load(0), kFailed);
  EXPECT_EQ(entries(), saved);
  for (std::uint32_t node = kMessageLog.get(); node != 0; node = rd32(node + 8)) {
    const MessageRecord record(rd32(node));
    // entries() does not look at these three pointers. A newly built record has its copies
    // pointing at its own texts, while in a loaded one they are 0, as is the attachment, even for
    // the entry with a body.
    EXPECT_EQ(record.second_text_copy().get(), 0u);
    EXPECT_EQ(record.first_text_copy().get(), 0u);
    EXPECT_EQ(record.attachment().get(), 0u);
  }
  EXPECT_TRUE(g_service_fakes.fatals.empty());
}

TEST_F(MessageLogChunk, AnEmptyLogIsTheSingleMarkByte) {
  save(0);
  const std::string file = installed_file(kSavedFile);
  EXPECT_NE(file.find(chunk_bytes(save_chunk_tag(kLogChunk), 5, std::string(1, '\0'))),
            std::string::npos);
  // With an entry in the running log, the 0 below shows that loading an empty log clears it.
  add("Running", nullptr, 0, false, false);
  ASSERT_NE(load(0), kFailed);
  EXPECT_EQ(kMessageLog.get(), 0u);
}

TEST_F(MessageLogChunk, ADamagedChunkIsRefusedAndTheRunningLogStays) {
  const LogEntryPlan plain{"Title", "text", true, {}, {1, 2, 3, 4, 5}};
  const Bytes good = message_log_chunk({plain});
  // The good chunk is 56 bytes: the mark byte, a 4-byte size and an entry of 51, which is the
  // 40-byte header plus "Title" and "text" with their NULs (6 + 5). The texts start at byte 45.
  const std::size_t text_at = 1 + 4 + 40;
  // Writes the size word, low byte first. It counts the entry without the word itself, 51 here, so
  // the chunk's full length of 56 claims 5 bytes too many.
  const auto set_size = [](Bytes& chunk, std::uint32_t size) {
    for (std::size_t b = 0; b < 4; ++b) chunk[1 + b] = static_cast<std::uint8_t>(size >> (8 * b));
  };
  const struct {
    const char* name;
    std::function<void(Bytes&)> damage;
  } cases[] = {
      {"first byte not 0", [](Bytes& c) { c[0] = 1; }},
      {"size too small for the header", [&](Bytes& c) { set_size(c, 41); }},
      {"size too small for the body's header",
       [](Bytes& c) { c[1 + 4 + 10] = 16; }},  // an 88-byte header in 51 bytes
      {"size past the rest", [&](Bytes& c) { set_size(c, static_cast<std::uint32_t>(c.size())); }},
      {"size word cut short", [](Bytes& c) { c.resize(3); }},
      {"first text without NUL",
       [&](Bytes& c) {
         c.resize(text_at + 5);  // "Title", no NUL
         // 40 header bytes and 5 of text: the size agrees with the shortened chunk, which leaves
         // the missing NUL as the reason to refuse it.
         set_size(c, 45);
       }},
      {"second text without NUL", [](Bytes& c) { c.back() = 'x'; }},
      {"bytes after the last entry", [](Bytes& c) { c.push_back(0); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes damaged = good;
    c.damage(damaged);
    // Setting the head to 0 drops the entries of the case before, so each case starts from one
    // known entry.
    kMessageLog.set(0);
    add("Running", "entry", 0, false, false);
    const std::vector<Entry> running = entries();
    for (const bool checking : {true, false}) {
      // The checking pass lasts as long as this object, which goes at the end of each turn. The
      // refusal has to be the same with and without it.
      std::optional<SavedGameCheckingPass> pass;
      if (checking) pass.emplace();
      const auto [result, position] = read_chunk(damaged);
      EXPECT_EQ(result, kFailed) << "checking " << checking;
      EXPECT_LE(position, damaged.size());
      EXPECT_EQ(entries(), running);
    }
  }
  // The undamaged chunk is taken to its last byte, which shows that the refusals came from the
  // damage. One entry afterwards, not two, means that it was not added to the running one.
  EXPECT_EQ(read_chunk(good), std::make_pair(1, static_cast<std::uint32_t>(good.size())));
  EXPECT_EQ(entries().size(), 1u);
}

TEST_F(MessageLogChunk, ARecordWithoutASecondTextPointerKeepsItsFirstTextOnly) {
  const Bytes chunk = message_log_chunk({{"Only", "", false, {}, {}}});
  EXPECT_EQ(read_chunk(chunk), std::make_pair(1, static_cast<std::uint32_t>(chunk.size())));
  ASSERT_NE(kMessageLog.get(), 0u);
  EXPECT_EQ(rd32(kMessageLog.get() + 8), 0u);
  const MessageRecord record(rd32(kMessageLog.get()));
  EXPECT_EQ(peek_text(record.first_text().get()), "Only");
  // The pointer stays null; it does not become the address of an empty text.
  EXPECT_EQ(record.second_text().get(), 0u);
}

TEST_F(MessageLogChunk, ALoadRefusedForItsLogChunkLoadsNothing) {
  add("Running", "entry", 0, false, false);
  const std::vector<Entry> running = entries();
  std::vector<std::string> chunk_data;
  for (const FakeSerializer& serializer : g_serializers) chunk_data.push_back(serializer.data);
  Bytes log = message_log_chunk({{"Saved", "one", true, {}, {}}});
  // This overwrites the NUL of "one". The other chunks carry their fakes' own data, so the log is
  // what the load has to refuse.
  log.back() = 'x';
  chunk_data[kLogChunk] = text_of(log);
  install_file(kSavedFile, saved_game_file(chunk_data));
  EXPECT_EQ(load(0), kFailed);
  EXPECT_EQ(entries(), running);
  // The refusal must come before any chunk is read in. A load that took the chunks one by one
  // could reach this one, at index 8, with others already replaced.
  for (const std::string& event : g_events) EXPECT_EQ(event.find("read "), std::string::npos);
}

}  // namespace
