// The event list's two sections in a saved game, written to and read from a
// real stream of the library: their exact bytes, a round trip, the ends of a
// damaged section and the save's limits.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "game/binding/game_function.h"
#include "game/records/event_records.h"
#include "game/records/object_records.h"
#include "game/scripts/event_sections.h"
#include "game/shell/node_pool.h"
#include "game/shell/saved_game_check.h"
#include "game/location_objects/saved_chunk_bound.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/program.h"
#include "tests/game/scripts/chunk_file_test.h"
#include "tests/game/support/event_bytes.h"
#include "tests/game/support/resource_blob_fakes.h"
#include "tests/game/support/shell_heap_fakes.h"
#include "tests/game/support/shell_service_fakes.h"
#include "tests/support/guest_machine_test.h"

namespace {

// The same name is poked into the game as the name of its initial-events resource and used as the
// key of the fake blobs, so the game's own load finds the records a test put there.
constexpr const char* kSectionsBlob = "EVENTS.DAT";
// The guest path the game opens. The same file seen from the host is kSectionsHostFile, so a test
// can read back what the game wrote or prepare what it will read.
constexpr const char* kSectionsFile = "C:\\EVENTS.SAV";
constexpr const char* kSectionsHostFile = "hd/EVENTS.SAV";
// The size by which expect_nothing_left recognises a chunk of the node pool. The pool keeps its
// chunks after the list is freed, so these blocks are no leak, while a live block of another size
// is.
constexpr std::uint32_t kNodeChunkBytes = 8224;

std::string text_of(const Bytes& bytes) { return {bytes.begin(), bytes.end()}; }

// Joins the records without a gap, as the resource holds them.
Bytes records_of(const std::vector<FieldBytes>& records) {
  Bytes bytes;
  for (const FieldBytes& record : records) append(bytes, record.bytes());
  return bytes;
}

// Walks the guest's list from its head by the next links until a link is 0. It returns the
// records' guest addresses, not copies, so a comparison of two calls shows whether the list still
// holds the same records in the same order.
std::vector<std::uint32_t> listed_events() {
  std::vector<std::uint32_t> records;
  for (std::uint32_t node = kEventList.get(); node != 0; node = rd32(node + kListNodeNext))
    records.push_back(rd32(node + kListNodeData));
  return records;
}

// A created record's data area: a body of `fill` bytes that names no
// routine, and `extra` bytes of a name behind it.
Bytes body_data(std::uint8_t fill, std::size_t extra = 0) {
  // The extra bytes come after the 48 of the body, where the text of a name lies in a created
  // record.
  Bytes data(kEventBodyBytes + extra, fill);
  // The routine field is cleared because a body whose routine no object type names is refused on
  // load. Left at the fill value, it would make an otherwise sound record fail.
  for (std::size_t i = 0; i < 4; ++i) data[kEventBodyRoutine + i] = 0;
  return data;
}

// Whether the objects' descriptions are there, as resource_exists answers.
bool g_descriptions_there = true;

std::uint8_t fake_resource_exists(std::uint32_t) { return g_descriptions_there ? 1 : 0; }

// The id is the first word of a record.
std::vector<std::uint32_t> listed_ids() {
  std::vector<std::uint32_t> ids;
  for (const std::uint32_t record : listed_events()) ids.push_back(rd32(record));
  return ids;
}

// Runs the game's own save and load of the event list against fake resources and a guarded heap. A
// test sets the resource's records, changes the list, saves or builds the bytes itself, loads
// them, and ends with expect_nothing_left to show that nothing leaked.
class EventSections : public ChunkFileTest {
 protected:
  void SetUp() override {
    ChunkFileTest::SetUp();
    // Released blocks are filled, which lets TearDown tell a later write into one of them from its
    // old contents.
    g_shell_fakes.fill_released = true;
    reset_resource_blobs();
    blob_fakes_.install(resource_blob_fake_bindings());
    // Installed after the blob fakes' own bindings, so that this answer is the one in force and a
    // test can turn descriptions off through the flag.
    blob_fakes_.install(GameFn::resource_exists, &game_function<&fake_resource_exists>);
    // The flag is a global that outlives the fixture, so a test that cleared it would otherwise
    // change the next one.
    g_descriptions_there = true;
    poke_text(kInitialEventsName, kSectionsBlob);
  }
  void TearDown() override {
    for (const HeapBlock& block : written_released_heap_blocks())
      ADD_FAILURE() << "a write into the freed block at " << std::hex << block.address;
    EXPECT_TRUE(g_shell_fakes.bad_frees.empty());
    blob_fakes_.clear();
    ChunkFileTest::TearDown();
  }

  // Replaces the resource and loads it at once. Tests that let events_load fetch the records set
  // the blob alone instead.
  static void use_initial_events(const std::vector<FieldBytes>& records) {
    g_resource_blobs.blobs[kSectionsBlob] = records_of(records);
    game_call<GameFn::events_load_initial>();
  }
  // Opens, writes and closes through the game's own stream routines and then reads the host's
  // file. The close has to come before the read, or buffered bytes could be absent from it.
  std::string save() {
    const std::uint32_t stream =
        game_call<GameFn::fopen>(guest_text(kSectionsFile), guest_text("wb"));
    game_call_address(guest_address_of(GameFn::events_save), stream);
    game_call<GameFn::fclose>(stream);
    return host_file(kSectionsHostFile);
  }
  // The result is 0 for accepted sections and -1 for refused ones. The position tells how far the
  // stream was read.
  ChunkRead load(const std::string& file) { return read_chunk(GameFn::events_load, file); }

  // After the list is freed, only the node pool's chunks are left.
  static void expect_nothing_left() {
    game_call<GameFn::events_free>();
    for (const HeapBlock& block : live_heap_blocks()) EXPECT_EQ(block.size, kNodeChunkBytes);
    EXPECT_TRUE(unreleased_blobs().empty());
  }

 private:
  GameFunctionFakes blob_fakes_;
};

// Six words make the 24 bytes: marker, count 0, end marker, second marker, length 0, end marker.
// The second save gives the same size, and both table pointers are 0 afterwards, so a save leaves
// no table behind.
TEST_F(EventSections, AnEmptyListSavesTheMarkersAlone) {
  EXPECT_EQ(save(), text_of(event_sections({}, {})));
  EXPECT_EQ(save().size(), 24u);
  EXPECT_EQ(kChangedEvents.get(), 0u);
  EXPECT_EQ(kCreatedEvents.get(), 0u);
  expect_nothing_left();
}

// The two kinds of record are saved differently: a changed record of the resource as its id and
// active flag, 8 bytes in all, a created record with its header and data. Ids 6 and 8 are not
// marked changed and so get no entry.
TEST_F(EventSections, ChangedResourceRecordsSaveTheirFlagAndCreatedRecordsThemselves) {
  use_initial_events({event_header(0, 6), event_header(1, 7, 0, 0), event_header(0, 8)});
  const EventRecord changed(listed_events()[1]);
  changed.active().set(1);
  changed.changed().set(1);
  // A record of kind 2 has a 40-byte header, so with 60 bytes of data it fills the 100 bytes
  // compared below.
  const std::uint32_t created = game_call<GameFn::event_create>(2u, 60u);
  // Byte 4 holds the length of the data, which also marks the record as created. The poke
  // overwrites the whole header, so the length has to be given again here.
  poke_bytes(created, event_header(2, 0x60FFFF).set(4, 1, 60).set(36, 1, 1).bytes());
  const std::string saved = save();
  const Bytes record = peek_bytes(created, 100);
  EXPECT_EQ(saved, text_of(event_sections({{7, 1}}, record)));
  // The first entry starts at byte 8, behind the marker and the count: id 7, then flag 1, both as
  // little-endian words. The explicit length 8 is needed because the literal contains zero bytes.
  EXPECT_EQ(saved.substr(8, 8), std::string("\x07\0\0\0\x01\0\0\0", 8));
  // The save's counters go back to 0 as well, so that the next save starts with empty tables.
  EXPECT_EQ(kChangedEventCount.get(), 0u);
  EXPECT_EQ(kCreatedEventsEnd.get(), 0u);
  expect_nothing_left();
}

// Covers what a load takes from the file and what it takes from the resource. Active flags of
// changed records and whole created records come from the file; the other fields of resource
// records come fresh from the resource.
TEST_F(EventSections, ARoundTripKeepsCreatedRecordsAndTheChangedFlags) {
  const std::vector<FieldBytes> resource = {event_header(0, 7),
                                            event_header(1, 8).set(20, 4, 3).set(24, 4, 0)};
  use_initial_events(resource);
  EventRecord(listed_events()[0]).active().set(0);
  EventRecord(listed_events()[0]).changed().set(1);
  // This record is not marked changed, so the 999 is not saved and must be gone after the load.
  EventRecord(listed_events()[1]).period_start().set(999);
  const Bytes timer_data = body_data(7, 5);
  const auto timer_length = static_cast<std::uint32_t>(timer_data.size());
  const std::uint32_t timer = game_call<GameFn::event_create>(1u, timer_length);
  poke_bytes(timer, event_header(1, 20, 1).set(4, 1, timer_length).set(5, 1, 1).set(20, 4, 9)
                        .set(24, 4, 0xFFFFF000).set(28, 4, 0x1234).bytes());
  poke_bytes(timer + 32, timer_data);
  const std::string name = "Drifting hulk";
  // 48 bytes of body, the 13 letters of the name and its terminating zero: 13 + 49 = 62.
  const auto data_length = static_cast<std::uint32_t>(name.size() + 49);
  const std::uint32_t world = game_call<GameFn::event_create>(2u, data_length);
  poke_bytes(world, event_header(2, 0x60FFFF).set(4, 1, data_length).set(24, 2, 300)
                        .set(28, 4, 0x5F0100).set(32, 4, -1).set(36, 1, 1).set(37, 1, 1)
                        .bytes());
  wr32(world + 40, 0x12345678);  // the name pointer of the run that saved
  // The body's routine, the value of an object type.
  const std::uint32_t routine = guest_address_of(GameFn::event_test_always);
  // The load accepts a body's routine when an entry of the object type table holds it, so the
  // address is put in the table before it is written into the body.
  wr32(kObjectTypeTable + 4 * 'A', routine);
  // The data starts at 40, so 84 is offset 44 of the body, its routine field, and 88 is the first
  // byte behind the 48-byte body, where the name starts.
  wr32(world + 84, routine);
  poke_text(world + 88, name);
  // Copied before the load, which replaces the records. The old addresses must not be read after
  // it.
  const Bytes timer_saved = peek_bytes(timer, 32 + timer_length);
  const Bytes world_saved = peek_bytes(world, 40 + data_length);

  // The four extra bytes stand for the rest of the chunk. The load has to stop in front of them,
  // which the position check below shows.
  const std::string file = save() + "TAIL";
  game_call<GameFn::event_create>(0u, 9u);  // played on after the save
  const ChunkRead read = load(file);
  EXPECT_EQ(read.result, 0);
  EXPECT_EQ(read.position, static_cast<std::int32_t>(file.size() - 4)) << "the rest is the chunk's";

  // Resource records come first, then the created ones in their saved order. The record created
  // after the save is gone, since the load replaces the list.
  EXPECT_EQ(listed_ids(), (std::vector<std::uint32_t>{7, 8, 20, 0x60FFFF}));
  const std::vector<std::uint32_t> records = listed_events();
  EXPECT_EQ(rd8(records[0] + 16), 0u);
  EXPECT_EQ(rd8(records[0] + 5), 1u);
  EXPECT_EQ(peek_bytes(records[1], 32), resource[1].bytes()) << "fresh from the resource";
  Bytes timer_expected = timer_saved;
  // The changed flag of a created record is cleared by the load; all its other bytes come back as
  // saved.
  timer_expected[5] = 0;
  EXPECT_EQ(peek_bytes(records[2], 32 + timer_length), timer_expected);
  Bytes world_expected = world_saved;
  const std::uint32_t name_copy = records[3] + 88;
  // The name pointer is the one field of this record that cannot be kept: the record lies in a new
  // block, so the load points it at the name inside that block, 88 bytes from its start. The loop
  // writes the address low byte first.
  for (int i = 0; i < 4; ++i) world_expected[40 + i] = static_cast<std::uint8_t>(name_copy >> (8 * i));
  EXPECT_EQ(peek_bytes(records[3], 40 + data_length), world_expected);
  EXPECT_EQ(peek_text(rd32(records[3] + 40)), name);
  expect_nothing_left();
}

// Every damaged file must leave the running list untouched, so the load has to check both sections
// to their end before it replaces anything. Each case spoils one thing in otherwise sound bytes.
TEST_F(EventSections, ADamagedSectionIsRefusedWithTheListAsItWas) {
  const Bytes good = created_event(event_header(0, 30), body_data('g'));
  const Bytes kind5 = created_event(event_header(5, 31), body_data('b'));
  const Bytes unmarked = event_header(0, 32).bytes();
  // The mark still promises 48 + 20 bytes of data, but the last 6 are missing, so the record runs
  // past the end of the block that holds it.
  Bytes cut_record = created_event(event_header(1, 33), body_data('c', 20));
  cut_record.resize(cut_record.size() - 6);
  // Records that could not fire or be checked: a body cut short, routines
  // no object type names, a proximity record's mover without a description.
  const Bytes short_body = created_event(event_header(0, 34), Bytes(kEventBodyBytes - 1, 0));
  // Builds a sound kind 0 record whose body names the given routine, stored low byte first.
  const auto with_routine = [](std::uint32_t routine) {
    Bytes data = body_data('r');
    for (std::size_t i = 0; i < 4; ++i)
      data[kEventBodyRoutine + i] = static_cast<std::uint8_t>(routine >> (8 * i));
    return created_event(event_header(0, 35), data);
  };
  const std::uint32_t bound_routine = guest_address_of(GameFn::event_test_always);
  // The table names event_test_period, while the refused record names event_test_always. That one
  // is a real routine of the game, so its refusal shows that being a routine is not enough.
  wr32(kObjectTypeTable + 4 * 'B', guest_address_of(GameFn::event_test_period));
  const Bytes unbound_routine = with_routine(0x00456789);
  const Bytes unnamed_routine = with_routine(bound_routine);
  const Bytes proximity = created_event(
      event_header(2, 36).set(28, 4, 0x5F0100).set(32, 4, -1), body_data('p', 8));
  // With one entry the words lie at fixed places: marker 0, count 4, entry 8 to 15, end marker 16,
  // second marker 20, length 24, records from 28. The entry would write the flag of id 1, so one
  // applied too early would show in the resource bytes.
  const std::string whole = text_of(event_sections({{1, 0}}, good));
  // Overwrites one word of a copy of the sound file and leaves its size as it was.
  const auto with_word = [&whole](std::size_t at, std::uint32_t word) {
    std::string file = whole;
    for (std::size_t i = 0; i < 4; ++i) file[at + i] = static_cast<char>(word >> (8 * i));
    return file;
  };
  // A count of 2 makes the load take bytes 16 to 23 as a second entry and look for the end marker
  // at 24, where the length lies. Cutting the file at 18 leaves two of the four bytes of the first
  // end marker. The cases built by hand write the length as one byte and three zeros, so their
  // records must stay below 256 bytes together.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"a wrong first marker", with_word(0, 0x03030303)},
      {"a count larger than the chunk", with_word(4, 0x10000)},
      {"a count of 2 where one entry is saved", with_word(4, 2)},
      {"a wrong end marker after the entries", with_word(16, 0x30303030)},
      {"a wrong second marker", with_word(20, 0x30303030)},
      {"a length beyond the chunk", text_of(event_sections({}, good)).substr(0, 20) + "\x10"},
      {"a length of 4 more", with_word(24, static_cast<std::uint32_t>(good.size() + 4))},
      {"a length of 4 less", with_word(24, static_cast<std::uint32_t>(good.size() - 4))},
      {"a created record of kind 5", text_of(event_sections({}, {})).substr(0, 16) +
                                         std::string(1, static_cast<char>(kind5.size())) +
                                         std::string(3, '\0') + text_of(kind5) + "\6\6\6\6"},
      {"a created record without its mark", text_of(event_sections({}, unmarked))},
      {"a record cut by the block's end", text_of(event_sections({}, good)).substr(0, 16) +
                                              std::string(1, static_cast<char>(good.size() + cut_record.size())) +
                                              std::string(3, '\0') + text_of(good) +
                                              text_of(cut_record) + "\6\6\6\6"},
      {"no end marker after the created records", whole.substr(0, whole.size() - 4)},
      {"a wrong end marker after the created records", with_word(whole.size() - 4, 0x03030303)},
      {"an end marker cut by the chunk's end", whole.substr(0, 18)},
      {"a created record of 47 data bytes", text_of(event_sections({}, short_body))},
      {"a body naming no routine of the game", text_of(event_sections({}, unbound_routine))},
      {"a body naming a routine no object type names",
       text_of(event_sections({}, unnamed_routine))},
  };
  use_initial_events({event_header(0, 1), event_header(0, 2)});
  EventRecord(listed_events()[1]).active().set(1);
  const std::uint32_t created = game_call<GameFn::event_create>(0u, 3u);
  const std::vector<std::uint32_t> records = listed_events();
  // These 48 bytes are the two resource records, 24 bytes each. Equal addresses alone would not
  // show that a refused load had written into them.
  const Bytes resource = peek_bytes(records[0], 48);
  for (const auto& [name, file] : cases) {
    SCOPED_TRACE(name);
    const ChunkRead read = load(file);
    EXPECT_EQ(read.result, -1);
    // A refused load may stop at any point, but not beyond the end of the chunk.
    EXPECT_LE(read.position, static_cast<std::int32_t>(file.size()));
    EXPECT_EQ(listed_events(), records);
    EXPECT_EQ(peek_bytes(records[0], 48), resource);
    EXPECT_EQ(listed_events().back(), created);
  }
  // The same proximity record loads while its mover's description is there.
  g_descriptions_there = false;
  EXPECT_EQ(load(text_of(event_sections({}, proximity))).result, -1);
  EXPECT_EQ(listed_events(), records);
  g_descriptions_there = true;
  EXPECT_EQ(load(text_of(event_sections({}, proximity))).result, 0);
  expect_nothing_left();
}

// A created proximity record fires by resolving its mover and its target,
// and resolving an object whose description is not there ends the game: the
// check refuses the record instead. The last id that names an object needs
// its description as any other; an id past it, and -1, name none.
TEST_F(EventSections, AProximityRecordNamingAnObjectWithoutItsDescriptionIsRefused) {
  g_descriptions_there = false;
  // The mover lies at 28 and the target at 32 of the header. Each row gives one field an object
  // and leaves the other at none, so that each is checked by itself; the last two rows name no
  // object and load even with no description there.
  const struct {
    const char* what;
    std::int32_t mover, target;
    bool refused;
  } cases[] = {
      {"the mover", 0x5F0100, kNoEventTarget, true},
      {"the target", kNoEventTarget, 0x5F0100, true},
      {"the target at the last id", kNoEventTarget, kLastObjectId, true},
      {"ids past the last", kLastObjectId + 1, kLastObjectId + 1, false},
      {"no objects", kNoEventTarget, kNoEventTarget, false},
  };
  use_initial_events({event_header(0, 1)});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Bytes proximity = created_event(
        event_header(kProximityEventKind, 36).set(28, 4, c.mover).set(32, 4, c.target),
        body_data('p', 8));
    // Taken again for each row, because an accepted row replaces the list.
    const std::vector<std::uint32_t> before = listed_events();
    EXPECT_EQ(load(text_of(event_sections({}, proximity))).result, c.refused ? -1 : 0);
    if (c.refused) {
      EXPECT_EQ(listed_events(), before);
    }
  }
  expect_nothing_left();
}

// During a checking pass the load reads and judges the sections as usual but keeps the running
// list. It returns 0 and ends at the same position as a real load.
TEST_F(EventSections, TheCheckingPassReadsSoundSectionsAndChangesNothing) {
  use_initial_events({event_header(0, 1), event_header(0, 2)});
  EventRecord(listed_events()[0]).changed().set(1);
  game_call<GameFn::event_create>(0u, kEventBodyBytes);
  const std::string file = save() + "TAIL";
  // The list is changed after the save, so that a load that did replace it would differ from the
  // records noted below.
  EventRecord(listed_events()[1]).active().set(1);
  game_call<GameFn::event_create>(1u, 5u);
  const std::vector<std::uint32_t> records = listed_events();
  const Bytes resource = peek_bytes(records[0], 48);
  const std::vector<std::uint32_t> live = live_heap_addresses();
  {
    const SavedGameCheckingPass checking;
    const ChunkRead read = load(file);
    EXPECT_EQ(read.result, 0);
    EXPECT_EQ(read.position, static_cast<std::int32_t>(file.size() - 4));
  }
  EXPECT_EQ(listed_events(), records);
  EXPECT_EQ(peek_bytes(records[0], 48), resource);
  // The same live blocks as before: what the pass allocates to read the sections it also releases.
  EXPECT_EQ(live_heap_addresses(), live);
  expect_nothing_left();
}

TEST_F(EventSections, ACreatedRecordWithoutMemoryEndsTheGame) {
  const std::string file = text_of(event_sections({}, created_event(event_header(0, 30), body_data('g'))));
  g_resource_blobs.blobs[kSectionsBlob] = records_of({event_header(0, 1)});
  g_service_fakes = {};
  // Fails just the block of the created record, 24 bytes of header and 48 of body. Other
  // allocations of the load go on, so the failure comes at the record itself.
  g_shell_fakes.alloc_fails_for = [](std::uint32_t size) { return size == 24 + kEventBodyBytes; };
  // Lack of memory is no damage of the file: the load does not answer -1 but ends the game with
  // one fatal message.
  expect_game_end([&] { load(file); });
  g_shell_fakes.alloc_fails_for = {};
  ASSERT_EQ(g_service_fakes.fatals.size(), 1u);
  EXPECT_EQ(g_service_fakes.fatals[0].code, 0u);
}

// The file goes on behind the chunk, so a read past the bound would find bytes and not the end of
// the file. The bound itself has to stop it.
TEST_F(EventSections, TheReadStaysInsideTheChunkBound) {
  const std::string sections =
      text_of(event_sections({{1, 1}}, created_event(event_header(0, 30), body_data('g'))));
  const auto whole = static_cast<std::uint32_t>(sections.size());
  struct BoundCase {
    std::uint32_t chunk_bytes;
    std::int32_t result;
  };
  // The whole size loads. One byte less cuts the last end marker, whose missing byte does exist in
  // the file. A chunk of 8 holds the first marker and the count and no entry.
  for (const BoundCase test : {BoundCase{whole, 0}, BoundCase{whole - 1, -1}, BoundCase{8, -1}}) {
    SCOPED_TRACE(test.chunk_bytes);
    g_resource_blobs.blobs[kSectionsBlob] = records_of({event_header(0, 1), event_header(0, 2)});
    make_file(kSectionsHostFile, sections + "NEXT CHUNK");
    const std::uint32_t stream = game_call<GameFn::fopen>(guest_text(kSectionsFile), guest_text("rb"));
    {
      // The bound holds while this object lives, so the load has to run inside the block.
      const SavedChunkBound chunk(stream, test.chunk_bytes);
      EXPECT_EQ(static_cast<std::int32_t>(game_call_address(guest_address_of(GameFn::events_load), stream)),
                test.result);
    }
    EXPECT_LE(game_call<GameFn::ftell>(stream), test.chunk_bytes);
    game_call<GameFn::fclose>(stream);
    expect_nothing_left();
  }
}

// Id 9 is in neither record, and the entries after it still apply: record 1 goes from inactive to
// active and record 2 is switched off.
TEST_F(EventSections, ASavedIdThatNamesNoRecordIsPassedOver) {
  g_resource_blobs.blobs[kSectionsBlob] = records_of({event_header(0, 1, 0, 0), event_header(0, 2)});
  const ChunkRead read = load(text_of(event_sections({{9, 1}, {1, 1}, {2, 0}}, {})));
  EXPECT_EQ(read.result, 0);
  const std::vector<std::uint32_t> records = listed_events();
  EXPECT_EQ(rd8(records[0] + 16), 1u);
  EXPECT_EQ(rd8(records[1] + 16), 0u);
  expect_nothing_left();
}

// Each limit is tried on both sides. 899 changed records are saved and 900 end the game; 25
// created records take 7175 bytes and fit, 26 would take 7462 and end it.
TEST_F(EventSections, TheSaveEndsTheGameWhenItsTablesWouldFill) {
  struct LimitCase {
    std::string name;
    std::uint32_t changed, created;
    bool ends;
  };
  const std::vector<LimitCase> cases = {{"899 changed records", 899, 0, false},
                                        {"900 changed records", 900, 0, true},
                                        {"25 created records of 287 bytes", 0, 25, false},
                                        {"26 created records of 287 bytes", 0, 26, true}};
  for (const LimitCase& test : cases) {
    SCOPED_TRACE(test.name);
    g_service_fakes = {};
    std::vector<FieldBytes> resource;
    for (std::uint32_t i = 0; i < test.changed; ++i) resource.push_back(event_header(0, i));
    use_initial_events(resource);
    // Byte 5 is the changed flag, which puts each resource record into the table of entries.
    for (const std::uint32_t record : listed_events()) wr8(record + 5, 1);
    for (std::uint32_t i = 0; i < test.created; ++i) {
      const std::uint32_t record = game_call<GameFn::event_create>(1u, 255u);
      // The kind decides the header's size in the save: kind 1 gives 32 bytes, with 255 of data
      // 287 in all.
      wr32(record + 8, 1);
    }
    // The exit leaves the game's code by an exception, which does not pop the guest's stack, so
    // the pointer is noted and put back before the next call.
    const std::uint32_t esp = g_cpu.esp;
    if (test.ends) {
      EXPECT_THROW(save(), GuestProgramExit);
      g_cpu.esp = esp;
      ASSERT_EQ(g_service_fakes.fatals.size(), 1u);
      EXPECT_EQ(g_service_fakes.fatals[0].code, 0u);
      // The save was left halfway, so its tables are still allocated. They are freed and their
      // pointers cleared by hand, or expect_nothing_left would count them and the next case would
      // start with stale pointers.
      for (const std::uint32_t block : {kChangedEvents.get(), kCreatedEvents.get()})
        if (block != 0) game_call<GameFn::mem_free>(block, 0u, 0u);
      kChangedEvents.set(0);
      kCreatedEvents.set(0);
    } else {
      // For 899 entries 24 + 7192 = 7216 bytes, for 25 created records 24 + 7175 = 7199.
      EXPECT_EQ(save().size(), 24 + 8 * test.changed + 287 * test.created);
      EXPECT_TRUE(g_service_fakes.fatals.empty());
    }
    expect_nothing_left();
  }
}

}  // namespace
