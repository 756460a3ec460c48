// The record pool's and the pending actions' sections of a saved game,
// written to and read from a real stream of the library: their exact bytes,
// what a load rebuilds, and the ends of damaged sections.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "game/binding/game_function.h"
#include "game/records/game_clock.h"
#include "game/shell/node_pool.h"
#include "game/shell/saved_game_check.h"
#include "game/location_objects/action_request.h"
#include "game/location_objects/pending_actions.h"
#include "game/location_objects/pool_records.h"
#include "game/location_objects/record_pool.h"
#include "game/location_objects/saved_chunk_bound.h"
#include "game/location_objects/saved_pending_actions.h"
#include "game/location_objects/saved_record_pool.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/crt/crt_test.h"
#include "tests/game/support/game_call_recorder.h"
#include "tests/game/support/heap_expectations.h"
#include "tests/game/support/shell_heap_fakes.h"
#include "tests/game/support/shell_service_fakes.h"
#include "tests/support/bytes.h"
#include "tests/support/guest_machine_test.h"

namespace {

// Exercises the save and load routines of two saved-game sections against real stream files. Tests
// build the expected bytes by hand with the small byte helpers, or have a writer fill a file, then
// hand a section to a reader through the fixture. The reader works inside a bounded chunk with
// foreign bytes behind it, so both its result and the place where the stream stopped can be
// judged. A good load must replace the live lists; a refused one must leave records, links and
// clock as they were. The live state sits in guest memory, and the recorded resolver calls show
// which objects a load asked for.
constexpr const char* kSectionFile = "C:\\SECTION.SAV";
constexpr const char* kSectionHostFile = "hd/SECTION.SAV";
// Bytes of the chunk that follows in the file; a reader never touches them.
constexpr std::string_view kNextChunk = "NEXTCHUNK";

// The objects the tests save and the resolver fake hands out: object id k
// lies at kObjects + k * kObjectStride and holds its id at +0.
constexpr std::uint32_t kObjects = 0x00A00000;
constexpr std::uint32_t kObjectStride = 0x100;

// Object 3 lies at 0x00A00300. The id is not checked here: -1 would give an address below
// kObjects, which is why the resolver fake tests the range first.
std::uint32_t object_of(std::int32_t id) {
  return kObjects + static_cast<std::uint32_t>(id) * kObjectStride;
}

// Each value becomes four bytes, lowest first, so words({1}) is 01 00 00 00, the order in which
// the sections hold their words.
Bytes words(std::initializer_list<std::uint32_t> values) {
  Bytes bytes;
  for (const std::uint32_t value : values) put_le(bytes, value, 4);
  return bytes;
}

// Built from the iterator range, so zero bytes inside a section stay part of the text and
// comparisons cover its full length.
std::string text_of(const Bytes& bytes) { return {bytes.begin(), bytes.end()}; }

// Takes the address of the word that holds the first node, not the node itself. The result runs
// from the head to the tail, and a head word of 0 gives an empty vector.
std::vector<std::uint32_t> listed(std::uint32_t head) {
  std::vector<std::uint32_t> data;
  for (std::uint32_t node = rd32(head); node != 0; node = rd32(node + kListNodeNext))
    data.push_back(rd32(node + kListNodeData));
  return data;
}

// Unlike the lists that listed() walks, the pool has no separate nodes: the link lies in each
// record at kPoolRecordNext, so the addresses returned are those of the records themselves.
std::vector<std::uint32_t> pool_records() {
  std::vector<std::uint32_t> records;
  for (std::uint32_t record = rd32(kPoolRecords); record != 0; record = rd32(record + kPoolRecordNext))
    records.push_back(record);
  return records;
}

// A listed pool record of `kind` for `owner`, its payload filled with a
// pattern of `seed`.
std::uint32_t add_pool_record(std::int32_t owner, PoolKind kind, std::uint8_t seed) {
  const std::uint32_t record = new_pool_record(owner, kind, 0);
  const std::uint32_t bytes = pool_kind_info(static_cast<std::int32_t>(kind))->bytes;
  // The pattern starts right behind the link word, so the header and the link that pool_records()
  // follows stay as new_pool_record made them. It runs to the end of the kind's size, so a payload
  // cut short by a save or load would show.
  for (std::uint32_t i = kPoolRecordNext + 4; i < bytes; ++i)
    wr8(record + i, static_cast<std::uint8_t>(seed + i));
  return record;
}

// A pool record's bytes as a section holds them: its kind word, then the
// record (the link word as it stood).
Bytes pool_entry(std::uint32_t record) {
  // The kind ends up in an entry twice, once in front and once in the record's own header. A load
  // compares the two, which the mislabelled case of the damaged sections relies on.
  const std::int32_t kind = rds32(record + kPoolRecordKind);
  Bytes entry = words({static_cast<std::uint32_t>(kind)});
  append(entry, peek_bytes(record, pool_kind_info(kind)->bytes));
  return entry;
}

// A record's bytes with its link word cleared.
Bytes record_without_link(std::uint32_t record) {
  // A load puts the records at new addresses and links them afresh, so the link word is the one
  // part that cannot be compared before and after.
  Bytes bytes = peek_bytes(record, pool_kind_info(rds32(record + kPoolRecordKind))->bytes);
  std::fill_n(bytes.begin() + kPoolRecordNext, 4, 0);
  return bytes;
}

// An action request, as the queues hold them, with its pad bytes dirty.
std::uint32_t make_request(std::uint8_t kind, std::uint32_t object, std::int32_t tool,
                           std::int32_t actor, std::int32_t x, std::int32_t y) {
  // Taken from the game's heap and not from a fixed address, because a load frees the requests it
  // replaces and the tests look for that free.
  const std::uint32_t request = game_call<GameFn::mem_alloc>(ActionRequest::kBytes, 0u, 0u, 0u);
  ActionRequest(request).set(kind, object, tool, actor, x, y);
  // Done after set(), so the dirt is there when a save runs. The expected sections have zeros in
  // these three bytes, so a writer that copied the request raw would fail.
  for (std::uint32_t pad = 1; pad < 4; ++pad) wr8(request + pad, 0xEE);
  return request;
}

// The 24 bytes of a request in a file: the kind byte, three zero pad bytes and five words. An id
// of -1 becomes FF FF FF FF.
Bytes pending_record(std::uint8_t kind, std::int32_t id, std::int32_t tool, std::int32_t actor,
                     std::int32_t x, std::int32_t y) {
  Bytes record = {kind, 0, 0, 0};
  for (const std::int32_t word : {id, tool, actor, x, y}) put_le(record, static_cast<std::uint32_t>(word), 4);
  return record;
}

// The count is written as given and not taken from the records, so that a damaged section can
// claim more records than it has.
Bytes pending_section(std::uint32_t tag, std::uint32_t count, const std::vector<Bytes>& records) {
  Bytes section = words({tag, count});
  for (const Bytes& record : records) append(section, record);
  return section;
}

// Every object the sections name has its description.
std::uint8_t every_description_there(std::uint32_t) { return 1; }

// Sets up the fakes, the sixteen-slot object area and the resolver before each test, and offers
// one helper to run a writer into a file and one to run a reader over a section. Both call the
// routine by its guest address, so the same helpers serve the pool and the pending actions.
class SavedSections : public CrtTest {
 protected:
  void SetUp() override {
    CrtTest::SetUp();
    install_shell_fakes(fakes_);
    reset_shell_heap_fakes(true);
    fakes_.install(GameFn::resource_exists, &game_function<&every_description_there>);
    for (std::int32_t id = 1; id < 16; ++id) wr32(object_of(id), static_cast<std::uint32_t>(id));
    // Ids 1 to 15 resolve to their place in the object area and anything else, -1 included, to 0.
    // Each call is also recorded, which lets tests check the order of the ids asked for, or that
    // none was.
    resolver_.fake(GameFn::object_resolve, 1, [](const RecordedCall& call) {
      const auto id = static_cast<std::int32_t>(call.arguments[0]);
      return id > 0 && id < 16 ? object_of(id) : 0u;
    });
  }
  void TearDown() override {
    // The heap is checked while the fakes are still installed; they are then cleared in the
    // reverse of the order in which they were set up.
    expect_no_heap_overruns();
    resolver_.clear();
    fakes_.clear();
    CrtTest::TearDown();
  }

  // What `writer` puts into an empty file.
  std::string write_section(GameFn writer) {
    // Mode "wb" empties the file, so a second call in the same test does not add to the first
    // one's bytes.
    const std::uint32_t stream = game_call<GameFn::fopen>(guest_text(kSectionFile), guest_text("wb"));
    game_call_address(guest_address_of(writer), stream);
    // The stream has to be closed before the host file is read, since bytes may still wait in its
    // buffer.
    game_call<GameFn::fclose>(stream);
    return host_file(kSectionHostFile);
  }

  // A result of 0 means the section was taken, -1 that it was refused.
  struct SectionRead {
    std::int32_t result;
    std::int32_t position;  // where the stream stopped
  };
  // Reads `section` with `reader` inside a chunk of `chunk_bytes` (the
  // section's size unless given); the next chunk follows in the file.
  SectionRead read_section(GameFn reader, const Bytes& section,
                           std::optional<std::uint32_t> chunk_bytes = std::nullopt) {
    // With readable bytes behind the section, a reader that runs too far does not simply meet the
    // end of the file; it gets foreign bytes, and its position gives it away.
    make_file(kSectionHostFile, text_of(section) + std::string(kNextChunk));
    const std::uint32_t stream = game_call<GameFn::fopen>(guest_text(kSectionFile), guest_text("rb"));
    std::int32_t result = 0;
    {
      // The bound holds for this inner block only, so it is gone before the position is asked for
      // and the stream closed. A chunk_bytes below the section's size lets the chunk end early
      // although the file still holds the bytes.
      const SavedChunkBound chunk(stream, chunk_bytes.value_or(static_cast<std::uint32_t>(section.size())));
      result = static_cast<std::int32_t>(game_call_address(guest_address_of(reader), stream));
    }
    const auto position = static_cast<std::int32_t>(game_call<GameFn::ftell>(stream));
    game_call<GameFn::fclose>(stream);
    return {result, position};
  }

  GameCallRecorder resolver_;

 private:
  GameFunctionFakes fakes_;
};

// ---- The record pool

TEST_F(SavedSections, AnEmptyPoolSavesItsMarkTheClockAndTheEndMark) {
  wr32(kGameClock, 0x12345);
  EXPECT_EQ(write_section(GameFn::record_pool_save),
            text_of(words({kPoolSectionMark, 0x12345, 0xFFFFFFFF})));
}

TEST_F(SavedSections, ThePoolTravelsWholeButForTriggerSaves) {
  wr32(kGameClock, 5000);
  std::vector<std::uint32_t> saved;
  std::uint8_t seed = 1;
  for (const PoolKind kind : {PoolKind::short_save, PoolKind::trigger_save, PoolKind::full_save,
                              PoolKind::companion_save, PoolKind::ext8, PoolKind::ext16}) {
    // The owner is derived from the seed, so headers differ as well as payloads. The kind that is
    // not saved sits second, so leaving it out must not disturb the records on either side.
    const std::uint32_t record = add_pool_record(0x1000 + seed, kind, seed);
    if (kind != PoolKind::trigger_save) saved.push_back(record);
    // The seeds run 1, 41, 81, 121, 161, 201, so no two records share a pattern and a swap would
    // be noticed.
    seed = static_cast<std::uint8_t>(seed + 40);
  }
  Bytes expected = words({kPoolSectionMark, 5000});
  for (const std::uint32_t record : saved) append(expected, pool_entry(record));
  append(expected, words({0xFFFFFFFF}));
  const std::string file = write_section(GameFn::record_pool_save);
  ASSERT_EQ(file, text_of(expected));
  // Mark, clock and end mark make 12 bytes, the five kind words 20 and the records 400, so 432 in
  // all. Stated in plain numbers, this also pins the sizes that pool_kind_info reports, on which
  // the expected bytes above depend.
  EXPECT_EQ(file.size(), 12u + 5 * 4 + 52 + 228 + 36 + 28 + 56);

  std::vector<Bytes> records;
  // Copied before the load, which frees the block these records lie in; their old addresses must
  // not be read afterwards.
  for (const std::uint32_t record : saved) records.push_back(record_without_link(record));
  // The game plays on: the clock runs, the pool changes, the kind-8 walk is
  // under way.
  const std::uint32_t old_block = listed(kPoolBlocks).at(0);
  // Everything changed from here on has to be undone by the load: the clock returns to 5000, the
  // record of owner 77 disappears, and the walk is reset. saved[3] is the ext8 record, so a cursor
  // left alone would point into the freed pool.
  wr32(kGameClock, 9000);
  add_pool_record(77, PoolKind::short_save, 9);
  wr32(kExt8Cursor, saved[3]);
  wr8(kExt8WalkEnded, 1);

  const Bytes section(file.begin(), file.end());
  const SectionRead read = read_section(GameFn::record_pool_load, section);
  EXPECT_EQ(read.result, 0);
  EXPECT_EQ(read.position, static_cast<std::int32_t>(section.size()));
  EXPECT_EQ(rd32(kGameClock), 5000u);
  EXPECT_EQ(rd32(kExt8Cursor), 0u);
  EXPECT_EQ(rd8(kExt8WalkEnded), 0u);
  std::vector<Bytes> loaded;
  for (const std::uint32_t record : pool_records()) loaded.push_back(record_without_link(record));
  // Equal as whole vectors, so the order of the records counts too, and the record added after the
  // save must be missing.
  EXPECT_EQ(loaded, records);
  EXPECT_EQ(rd32(pool_records().back() + kPoolRecordNext), 0u);
  EXPECT_NE(listed(kPoolBlocks), std::vector<std::uint32_t>{old_block});
  EXPECT_TRUE(std::any_of(g_shell_fakes.frees.begin(), g_shell_fakes.frees.end(),
                          [&](const FreeCall& free) { return free.block == old_block; }))
      << "the old pool is freed first";
}

// A damaged pool section, inside a chunk of `chunk_bytes` (the section's
// size unless given).
struct DamagedSectionCase {
  std::string name;
  Bytes section;
  std::optional<std::uint32_t> chunk_bytes;
};

TEST_F(SavedSections, ADamagedPoolSectionIsRefusedWithThePoolAsItWas) {
  // A sound short_save record: owner 7, kind 1, then filler up to its 52 bytes. The mislabelled
  // one is as long but names kind 2, while its entry is announced as kind 1.
  Bytes short_save = words({7, 1, 0, 0});
  short_save.resize(52, 0x11);
  Bytes mislabelled = words({7, 2, 0, 0});
  mislabelled.resize(52, 0x22);
  const Bytes head = words({kPoolSectionMark, 700});
  // Puts a good mark and a clock of 700 in front, so the damage lies in what follows. As the
  // running clock is 123, a load that set the clock before refusing would be caught.
  const auto section = [&](std::initializer_list<Bytes> parts) {
    Bytes bytes = head;
    for (const Bytes& part : parts) append(bytes, part);
    return bytes;
  };
  // 68 bytes: 8 of head, 4 of kind word, 52 of record and 4 of end mark. Its first 6 bytes stop
  // halfway through the clock, and a chunk of 67 lacks just the last byte of the end mark.
  const Bytes whole = section({words({1}), short_save, words({0xFFFFFFFF})});
  const std::vector<DamagedSectionCase> cases = {
      {"a wrong mark", words({0x01010102, 700, 0xFFFFFFFF}), std::nullopt},
      {"a clock cut by the chunk's end", Bytes(whole.begin(), whole.begin() + 6), std::nullopt},
      {"a kind word alone", section({words({1})}), std::nullopt},
      {"a record cut short", section({words({1}), Bytes(short_save.begin(), short_save.begin() + 20)}),
       std::nullopt},
      {"no end mark", section({words({1}), short_save}), std::nullopt},
      {"a kind of 3", section({words({3}), short_save, words({0xFFFFFFFF})}), std::nullopt},
      {"a trigger-state kind", section({words({32}), Bytes(20, 0), words({0xFFFFFFFF})}), std::nullopt},
      {"a record whose header names another kind", section({words({1}), mislabelled, words({0xFFFFFFFF})}),
       std::nullopt},
      {"a chunk that ends before the end mark", whole, static_cast<std::uint32_t>(whole.size() - 1)},
  };
  // Set up once for all the cases, so each refusal must also leave a pool that the next case finds
  // unchanged.
  const std::uint32_t record = add_pool_record(99, PoolKind::short_save, 3);
  const Bytes kept = record_without_link(record);
  wr32(kGameClock, 123);
  for (const DamagedSectionCase& test : cases) {
    SCOPED_TRACE(test.name);
    const SectionRead read = read_section(GameFn::record_pool_load, test.section, test.chunk_bytes);
    EXPECT_EQ(read.result, -1);
    // How far a refused read gets is left open; it just may not pass the chunk's end.
    EXPECT_LE(read.position, static_cast<std::int32_t>(test.chunk_bytes.value_or(
                                 static_cast<std::uint32_t>(test.section.size()))));
    // Compares addresses, so a pool rebuilt with equal contents at another place would fail as
    // well.
    EXPECT_EQ(pool_records(), std::vector<std::uint32_t>{record});
    EXPECT_EQ(record_without_link(record), kept);
    EXPECT_EQ(rd32(kGameClock), 123u);
  }
}

// ---- The pending actions

TEST_F(SavedSections, PendingListsSaveHeadFirstWithTheirPadBytesZero) {
  EXPECT_EQ(write_section(GameFn::pending_actions_save),
            text_of(words({kArrivalSectionTag, 0, kDeferredSectionTag, 0})));

  // Pushed C, B, A: the arrival list runs A (head), B, C.
  for (const std::uint32_t request : {make_request(3, object_of(3), -1, 16, 30, 31),
                                      make_request(2, object_of(2), 5, 16, -1, -1),
                                      make_request(1, object_of(1), 0x7002, 4, 10, 11)})
    wr32(kArrivalActions, game_call<GameFn::list_push>(rd32(kArrivalActions), request));
  wr32(kDeferredActions,
       game_call<GameFn::list_push>(0u, make_request(6, 0, -1, 16, 200, 300)));
  // The file holds ids where the queue holds addresses: the save reads the id from the object's
  // first word, so object_of(2) is written as 2.
  const Bytes expected =
      pending_section(kArrivalSectionTag, 3,
                      {pending_record(1, 1, 0x7002, 4, 10, 11), pending_record(2, 2, 5, 16, -1, -1),
                       pending_record(3, 3, -1, 16, 30, 31)});
  // A request without an object, address 0 in memory, is written with the id -1.
  Bytes deferred = pending_section(kDeferredSectionTag, 1, {pending_record(6, -1, -1, 16, 200, 300)});
  Bytes whole = expected;
  append(whole, deferred);
  EXPECT_EQ(write_section(GameFn::pending_actions_save), text_of(whole));
}

TEST_F(SavedSections, PendingListsLoadReversedWithTheirObjectsResolved) {
  // Entries pending before the load go.
  const std::uint32_t stale = make_request(9, object_of(9), -1, 16, 0, 0);
  wr32(kArrivalActions, game_call<GameFn::list_push>(0u, stale));
  // The third record has no object, so the arrival list is tested with a stored -1 as well as the
  // deferred list below.
  Bytes section = pending_section(kArrivalSectionTag, 3,
                                  {pending_record(1, 1, 0x7002, 4, 10, 11),
                                   pending_record(2, 2, 5, 16, -1, -1),
                                   pending_record(3, -1, -1, 16, 30, 31)});
  append(section, pending_section(kDeferredSectionTag, 2,
                                  {pending_record(6, -1, -1, 16, 200, 300),
                                   pending_record(7, 3, 8, 16, 1, 2)}));
  const SectionRead read = read_section(GameFn::pending_actions_load, section);
  EXPECT_EQ(read.result, 0);
  EXPECT_EQ(read.position, static_cast<std::int32_t>(section.size()));
  EXPECT_TRUE(std::any_of(g_shell_fakes.frees.begin(), g_shell_fakes.frees.end(),
                          [&](const FreeCall& free) { return free.block == stale; }));

  const auto objects = [](std::uint32_t list) {
    std::vector<std::uint32_t> result;
    for (const std::uint32_t record : listed(list)) result.push_back(ActionRequest(record).object().get());
    return result;
  };
  // Each record read goes to the head of its list, so the file's order 1, 2, none comes out as
  // none, 2, 1. The deferred list turns none, 3 into 3, none in the same way.
  EXPECT_EQ(objects(kArrivalActions), (std::vector<std::uint32_t>{0, object_of(2), object_of(1)}));
  EXPECT_EQ(objects(kDeferredActions), (std::vector<std::uint32_t>{object_of(3), 0}));
  const ActionRequest last(listed(kArrivalActions).back());
  // The tail holds the record that came first in the file. In memory the word behind the kind is
  // the object's address, 0x00A00100, where the file had the id 1.
  EXPECT_EQ(peek_bytes(last.address(), 24),
            pending_record(1, static_cast<std::int32_t>(object_of(1)), 0x7002, 4, 10, 11))
      << "kind, object, tool, actor and point, pad bytes 0";
  // A stored -1 asks the resolver only on the deferred list.
  std::vector<std::uint32_t> resolved;
  for (const RecordedCall& call : resolver_.calls()) resolved.push_back(call.arguments[0]);
  // The arrival list asks for 1 and 2 and skips its -1; the deferred list passes its -1 on and
  // then asks for 3. The fake answers -1 with 0, so the requests look alike either way and just
  // the recorded calls show the difference.
  EXPECT_EQ(resolved, (std::vector<std::uint32_t>{1, 2, 0xFFFFFFFF, 3}));
}

TEST_F(SavedSections, ADamagedPendingSectionIsRefusedWithTheListsAsTheyWere) {
  // One record of 24 bytes makes the arrival section 32 bytes and the whole 40. A chunk of 20
  // therefore ends 12 bytes into the record, and one of 39 inside the last count.
  const Bytes record = pending_record(1, 1, -1, 16, 0, 0);
  const Bytes arrival = pending_section(kArrivalSectionTag, 1, {record});
  const Bytes deferred = pending_section(kDeferredSectionTag, 0, {});
  Bytes whole = arrival;
  append(whole, deferred);
  // Takes its argument by value and adds a sound deferred section, so these cases fail on the
  // arrival count and not for want of a second section.
  const auto with_deferred = [&](Bytes bytes) {
    append(bytes, deferred);
    return bytes;
  };
  const std::vector<DamagedSectionCase> cases = {
      {"a tag cut by the chunk's end", Bytes(whole.begin(), whole.begin() + 2), std::nullopt},
      {"a count cut by the chunk's end", Bytes(whole.begin(), whole.begin() + 6), std::nullopt},
      {"a count of 2^31", with_deferred(pending_section(kArrivalSectionTag, 0x80000000, {record})),
       std::nullopt},
      {"a count beyond the records", with_deferred(pending_section(kArrivalSectionTag, 2, {record})),
       std::nullopt},
      {"a count of 1 where the section holds none",
       with_deferred(pending_section(kArrivalSectionTag, 1, {})), std::nullopt},
      {"a record cut by the chunk's end", whole, 20},
      {"a deferred section cut after its tag", Bytes(whole.begin(), whole.end() - 4), std::nullopt},
      {"a chunk that ends inside the deferred count", whole,
       static_cast<std::uint32_t>(whole.size() - 1)},
      {"the deferred section's tag first", pending_section(kDeferredSectionTag, 0, {}), std::nullopt},
      {"the arrival section's tag twice",
       [&] {
         // Both sections are well formed here; what is wrong is that the second one carries the
         // arrival tag where the deferred tag must stand.
         Bytes bytes = arrival;
         append(bytes, pending_section(kArrivalSectionTag, 0, {}));
         return bytes;
       }(),
       std::nullopt},
  };
  const std::uint32_t arriving = make_request(9, object_of(9), -1, 16, 0, 0);
  const std::uint32_t deferring = make_request(8, object_of(8), -1, 16, 0, 0);
  wr32(kArrivalActions, game_call<GameFn::list_push>(0u, arriving));
  wr32(kDeferredActions, game_call<GameFn::list_push>(0u, deferring));
  const Bytes arriving_bytes = peek_bytes(arriving, 24);
  for (const DamagedSectionCase& test : cases) {
    SCOPED_TRACE(test.name);
    // Cleared for each case, so a fatal message is reported under the case that caused it.
    g_service_fakes = {};
    const SectionRead read = read_section(GameFn::pending_actions_load, test.section, test.chunk_bytes);
    EXPECT_EQ(read.result, -1);
    EXPECT_LE(read.position, static_cast<std::int32_t>(test.chunk_bytes.value_or(
                                 static_cast<std::uint32_t>(test.section.size()))));
    // The same request must still be listed, so a refusal has to be settled before the old lists
    // are freed.
    EXPECT_EQ(listed(kArrivalActions), std::vector<std::uint32_t>{arriving});
    EXPECT_EQ(listed(kDeferredActions), std::vector<std::uint32_t>{deferring});
    EXPECT_EQ(peek_bytes(arriving, 24), arriving_bytes);
    EXPECT_TRUE(g_service_fakes.fatals.empty());
  }
  EXPECT_TRUE(resolver_.calls().empty()) << "no object is loaded for a refused section";
  // A count of -1 lists nothing and reads on.
  Bytes none = pending_section(kArrivalSectionTag, 0xFFFFFFFF, {});
  // As a signed number this count is -1 and is accepted, while 0x80000000, also negative, is
  // refused above. The load counts as a real one: the request left on the arrival list by the
  // refused cases is gone afterwards.
  append(none, deferred);
  const SectionRead read = read_section(GameFn::pending_actions_load, none);
  EXPECT_EQ(read.result, 0);
  EXPECT_EQ(read.position, static_cast<std::int32_t>(none.size()));
  EXPECT_EQ(rd32(kArrivalActions), 0u);
}

TEST_F(SavedSections, APendingRecordWithoutMemoryEndsTheGame) {
  // The section itself is sound, so it is not refused: running out of memory while the requests
  // are built ends the game instead of returning -1.
  Bytes section = pending_section(kArrivalSectionTag, 1, {pending_record(1, 1, -1, 16, 0, 0)});
  append(section, pending_section(kDeferredSectionTag, 0, {}));
  g_service_fakes = {};
  // Just allocations of 24 bytes, the size of a request, fail; those of other sizes still succeed.
  g_shell_fakes.alloc_fails_for = [](std::uint32_t size) { return size == 24; };
  expect_game_end([&] { read_section(GameFn::pending_actions_load, section); });
  // Reset before the first ASSERT, which would leave the test at once and keep the failing
  // allocator in place.
  g_shell_fakes.alloc_fails_for = {};
  // An ASSERT and not an EXPECT, since the next line reads the first element.
  ASSERT_EQ(g_service_fakes.fatals.size(), 1u);
  EXPECT_EQ(g_service_fakes.fatals[0].code, 1u);
}

// In the checking pass of a load a sound section is read to its end and
// changes nothing.
TEST_F(SavedSections, TheCheckingPassReadsSoundSectionsAndChangesNothing) {
  wr32(kGameClock, 4000);
  add_pool_record(0x1001, PoolKind::full_save, 1);
  add_pool_record(0x1002, PoolKind::ext8, 2);
  wr32(kArrivalActions, game_call<GameFn::list_push>(0u, make_request(1, object_of(1), 0, 4, 10, 11)));
  wr32(kDeferredActions, game_call<GameFn::list_push>(0u, make_request(2, 0, -1, 16, 1, 2)));
  const std::string pool = write_section(GameFn::record_pool_save);
  const std::string pending = write_section(GameFn::pending_actions_save);
  // The game plays on.
  wr32(kGameClock, 9000);
  add_pool_record(0x1003, PoolKind::short_save, 3);
  wr32(kArrivalActions, game_call<GameFn::list_push>(rd32(kArrivalActions),
                                                     make_request(3, object_of(3), 0, 4, 0, 0)));
  const std::vector<std::uint32_t> records = pool_records();
  const std::vector<std::uint32_t> arriving = listed(kArrivalActions);
  const std::vector<std::uint32_t> deferring = listed(kDeferredActions);
  // Taken after both sections are written and the game has played on, so that the comparison at
  // the end covers the two reads alone.
  const std::vector<std::uint32_t> live = live_heap_addresses();

  for (const auto& [reader, section] :
       {std::pair{GameFn::record_pool_load, pool}, std::pair{GameFn::pending_actions_load, pending}}) {
    // Lives for one turn of the loop and so covers the whole read. Without it the same loaders
    // would replace the pool and the lists, as the load tests above show.
    const SavedGameCheckingPass checking;
    const SectionRead read = read_section(reader, Bytes(section.begin(), section.end()));
    EXPECT_EQ(read.result, 0);
    EXPECT_EQ(read.position, static_cast<std::int32_t>(section.size()));
  }
  EXPECT_EQ(rd32(kGameClock), 9000u);
  EXPECT_EQ(pool_records(), records);
  EXPECT_EQ(listed(kArrivalActions), arriving);
  EXPECT_EQ(listed(kDeferredActions), deferring);
  // Equal addresses mean that the reads neither kept a block of their own nor freed one of the
  // running game.
  EXPECT_EQ(live_heap_addresses(), live);
  EXPECT_TRUE(resolver_.calls().empty());
}

}  // namespace
