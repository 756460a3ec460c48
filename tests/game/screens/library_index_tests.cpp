// The library index of a run of the screen: loaded and checked, prepared
// (hidden flags decided by the bits and the status percentage, offsets made
// pointers), the slots filled with the root and its visible children, and
// freed.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "game/binding/game_function.h"
#include "game/crt/random_numbers.h"
#include "game/records/ui_control.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/screens/entry_library_test.h"

namespace {

constexpr std::uint32_t kRootControl = 0x00A10000;

// A root folder with five children (2 and 4 are folders of one child each)
// and a picture in record 3.
std::vector<LibraryRecordPlan> five_children() {
  // A record's number is its position in this list, and child lists refer to those numbers: record
  // 6 lies under 2 and record 7 under 4. Records 3 and 7 carry the two kinds of attachment, a
  // picture and a place text.
  return {
      library_record("Library", "The Library", "Welcome.", {1, 2, 3, 4, 5}),
      library_record("One", "First", "one"),
      library_record("Two", "Second", "two", {6}),
      with_picture(library_record("Three", "Third", "three"), LibraryPicturePlan{3, 2, 9}),
      library_record("Four", "Fourth", "four", {7}),
      library_record("Five", "Fifth", "five"),
      library_record("Six", "Sixth", "six"),
      with_place(library_record("Seven", "Seventh", "seven"), "Harbour"),
  };
}

// A copy of a slot's fields with equality, so that a test can compare the whole slot table in one
// expectation.
struct SlotView {
  std::uint32_t record;
  int folder, used, child;
  friend bool operator==(const SlotView&, const SlotView&) = default;
};

class LibraryIndex : public EntryLibraryTest {
 protected:
  void SetUp() override {
    EntryLibraryTest::SetUp();
    // The run-time library's rand, its calls counted.
    fake_neighbour(GameFn::rand,
                   [](const RecordedCall&) { return static_cast<std::uint32_t>(crt_rand()); });
  }

  // The percentage must be in place before the preparing, which uses it to decide the hidden
  // flags, and the offsets can become pointers only in a loaded index. A test that loads again
  // calls library_index_free first.
  void load_and_prepare(std::int32_t percentage) {
    state().status_percentage().set(percentage);
    game_call<GameFn::library_index_load>(kState);
    game_call<GameFn::library_index_prepare>(kState);
  }

  static std::uint32_t record(std::int32_t i) {
    return game_call<GameFn::library_record_at>(kState, i);
  }

  // Reads every slot, the unused ones included, so leftovers in the tail of the table show up in a
  // comparison.
  static std::vector<SlotView> slots() {
    std::vector<SlotView> views;
    for (std::uint32_t k = 0; k < LibraryState::kSlotCount; ++k) {
      const LibrarySlot slot = state().slot(k);
      views.push_back(
          {slot.record().get(), slot.folder().get(), slot.used().get(), slot.child().get()});
    }
    return views;
  }

  // Counts since the last clear_neighbour_calls, so a test that prepares twice has to clear in
  // between.
  std::size_t rolls() const { return calls_of(GameFn::rand).size(); }
};

}  // namespace

TEST_F(LibraryIndex, LoadSetsTheTablesAndPrepareMakesTheOffsetsPointers) {
  const std::vector<LibraryRecordPlan> records = five_children();
  serve_index(records);
  load_and_prepare(100);

  const std::uint32_t index = state().index().get();
  ASSERT_NE(index, 0u);
  // Where the records begin. The offsets stored in the index count from here and not from the
  // start of the resource.
  const std::uint32_t area = index + library_record_area_offset(records);
  EXPECT_EQ(state().record_count().get(), 8);
  // The offset table follows the record count, which takes the first 4 bytes.
  EXPECT_EQ(state().offset_table().get(), index + 4);
  EXPECT_EQ(state().record_area().get(), area);
  ASSERT_NE(state().line_table().get(), 0u);
  EXPECT_EQ(g_shell_fakes.allocs.back().size, 8192u);

  const LibraryRecord root(record(0));
  EXPECT_EQ(root.address(), area);
  EXPECT_EQ(peek_text(root.name().get()), "Library");
  EXPECT_EQ(peek_text(root.title().get()), "The Library");
  EXPECT_EQ(peek_text(root.body().get()), "Welcome.");
  EXPECT_EQ(root.attachment().get(), 0u);
  // Child offsets have become addresses too, so each must equal what library_record_at gives for
  // that child.
  for (std::int32_t j = 0; j < 5; ++j) EXPECT_EQ(root.child(j).get(), record(j + 1));
  const LibraryRecord pictured(record(3));
  // Two 16-bit words for width 3 and height 2, then 3 x 2 = 6 pixels of value 9, which makes 10
  // bytes.
  EXPECT_EQ(peek_bytes(pictured.attachment().get(), 10), (Bytes{3, 0, 2, 0, 9, 9, 9, 9, 9, 9}));
  EXPECT_EQ(peek_text(LibraryRecord(record(7)).attachment().get()), "Harbour");
  EXPECT_EQ(LibraryRecord(record(2)).child(0).get(), record(6));

  kLibraryRootControl.set(kRootControl);
  game_call<GameFn::library_index_free>(kState);
  EXPECT_EQ(state().index().get(), 0u);
  EXPECT_EQ(state().line_table().get(), 0u);
  // The index goes back as a resource, once, while the line table is a heap block. The empty heap
  // on the next line shows that the latter was freed as well.
  EXPECT_EQ(g_resource_blobs.releases, std::vector<std::uint32_t>{index});
  EXPECT_TRUE(live_heap_blocks().empty());
}

// At 100 nothing is drawn and exactly the records with their bit set are
// hidden; at 0 every record is hidden (no roll is below 0), and the root
// still fills slot 0.
TEST_F(LibraryIndex, ThePercentageDecidesTheRecordsWhoseBitIsClear) {
  serve_index(five_children());
  set_saved_block(library_saved_block({2, 5}));
  load_and_prepare(100);
  EXPECT_EQ(rolls(), 0u);
  EXPECT_EQ(hidden_records(), (std::vector<std::int32_t>{2, 5}));
  game_call<GameFn::library_index_free>(kState);

  // Restarts the roll count, so the number below belongs to the second preparing alone.
  clear_neighbour_calls();
  load_and_prepare(0);
  EXPECT_EQ(rolls(), 6u);  // one for each record whose bit is clear
  EXPECT_EQ(hidden_records(), (std::vector<std::int32_t>{0, 1, 2, 3, 4, 5, 6, 7}));
  game_call<GameFn::library_slots_reset>(kState, 1u, 0u);
  std::vector<SlotView> expected(LibraryState::kSlotCount, SlotView{0, 0, 0, 0});
  // The root is marked as a folder (1), in use (1) and not a child (0). Its own hidden flag does
  // not keep it out, but its hidden children leave the other slots zero.
  expected[0] = {record(0), 1, 1, 0};
  EXPECT_EQ(slots(), expected);
  game_call<GameFn::library_index_free>(kState);
}

// The rolls start from the same seed at every preparing, so the same bits
// and percentage hide the same records; another percentage hides others.
TEST_F(LibraryIndex, TheSameBitsAndPercentageHideTheSameRecordsEveryRun) {
  // Gives the root 63 children: enough records for two percentages to hide visibly different sets.
  std::vector<LibraryRecordPlan> many(64);
  for (std::int32_t i = 1; i < 64; ++i) many[0].children.push_back(i);
  serve_index(many);
  set_saved_block(library_saved_block({7}));
  const auto hidden_at = [&](std::int32_t percentage) {
    crt_srand(12345);  // whatever the generator held before
    load_and_prepare(percentage);
    // The flags live in the index, so they must be collected before it is freed.
    std::vector<std::int32_t> hidden = hidden_records();
    game_call<GameFn::library_index_free>(kState);
    return hidden;
  };
  const std::vector<std::int32_t> first = hidden_at(50);
  EXPECT_EQ(hidden_at(50), first);
  EXPECT_NE(hidden_at(60), first);
  // Wide bounds around half of the 64 records. They rule out a preparing that hides almost
  // everything or almost nothing at 50, without tying the test to exact rolls.
  EXPECT_GT(first.size(), 10u);
  EXPECT_LT(first.size(), 54u);
  // A set bit hides its record whatever the percentage, so 7 has to be in the list.
  EXPECT_NE(std::find(first.begin(), first.end(), 7), first.end());
}

TEST_F(LibraryIndex, TheSlotsHoldTheRootAndItsVisibleChildrenInOrder) {
  serve_index(five_children());
  set_saved_block(library_saved_block({2, 4}));
  kLibraryRootControl.set(kRootControl);
  // Nonzero values here, and junk in the slots below, show that the reset clears what an earlier
  // folder left behind.
  state().selected_slot().set(3);
  state().list_scroll().set(4);
  state().largest_list_scroll().set(5);
  for (std::uint32_t k = 0; k < LibraryState::kSlotCount; ++k)
    poke_bytes(state().slot(k).address(), {1, 2, 3, 4, 5, 6, 7, 0});
  load_and_prepare(100);
  game_call<GameFn::library_slots_reset>(kState, 1u, 0u);

  // Bits 2 and 4 hide two of the five children, and the rest close up without gaps: records 1, 3
  // and 5 take slots 1, 2 and 3. None of them has children, so their folder field is 0.
  std::vector<SlotView> expected(LibraryState::kSlotCount, SlotView{0, 0, 0, 0});
  expected[0] = {record(0), 1, 1, 0};
  expected[1] = {record(1), 0, 1, 1};
  expected[2] = {record(3), 0, 1, 1};
  expected[3] = {record(5), 0, 1, 1};
  EXPECT_EQ(slots(), expected);
  EXPECT_EQ(state().selected_slot().get(), 0);
  EXPECT_EQ(state().list_scroll().get(), 0);
  EXPECT_EQ(state().largest_list_scroll().get(), 0);
  // The reset must also ask for a redraw, which it does through the flags of the control stored in
  // kLibraryRootControl.
  EXPECT_TRUE(UiControl(kRootControl).has(kControlRedraw));
  game_call<GameFn::library_index_free>(kState);
}

TEST_F(LibraryIndex, AFolderOfMoreThanFourteenVisibleChildrenFillsTheSlotsItHas) {
  std::vector<LibraryRecordPlan> many(21);
  for (std::int32_t i = 1; i < 21; ++i) many[0].children.push_back(i);
  // Record 20 is now listed under both the root and record 3. That makes record 3 a folder, which
  // is why slot 3 expects a folder field of 1.
  many[3].children = {20};
  serve_index(many);
  load_and_prepare(100);
  game_call<GameFn::library_slots_reset>(kState, 1u, 0u);
  const std::vector<SlotView> filled = slots();
  EXPECT_EQ(filled[3], (SlotView{record(3), 1, 1, 1}));
  // Slot 0 is the root's, so with nothing hidden record n sits in slot n. Record 14 takes the last
  // slot, and records 15 to 20 get none.
  EXPECT_EQ(filled[14], (SlotView{record(14), 0, 1, 1}));
  game_call<GameFn::library_index_free>(kState);
}

// A missing index, or one whose count or offsets do not fit it, ends the
// game naming it before anything reads past it.
TEST_F(LibraryIndex, AMissingOrDamagedIndexEndsTheGameNamingIt) {
  const std::vector<LibraryRecordPlan> records = five_children();
  const Bytes whole = library_index(records);
  const std::uint32_t area = library_record_area_offset(records);
  // Copies the valid index and overwrites one word, low byte first, so that a case differs from a
  // good index in a single place.
  const auto with_word = [&](std::size_t at, std::uint32_t value) {
    Bytes bytes = whole;
// GCC 12 at -O2 sees a null pointer in the copied vector's storage.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnull-dereference"
    for (std::size_t b = 0; b < 4; ++b) bytes[at + b] = static_cast<std::uint8_t>(value >> (8 * b));
#pragma GCC diagnostic pop
    return bytes;
  };
  // Turns a record number and a field's offset within the record into a position in the whole
  // resource, as with_word needs.
  const auto record_field = [&](std::size_t record, std::size_t field) {
    return area + library_record_offset(records, record) + field;
  };
  // The size of the record area, which is also the offset just past the last record. The table
  // ends with that offset as a ninth entry, at 4 + 4 * 8, so end + 1 there claims one byte too
  // many.
  const std::uint32_t end = static_cast<std::uint32_t>(whole.size()) - area;
  const auto word_at = [&](std::size_t at) {
    std::uint32_t value = 0;
    for (std::size_t b = 0; b < 4; ++b) value |= std::uint32_t{whole[at + b]} << (8 * b);
    return value;
  };
  // Record 3's picture of 3 x 2 pixels made 4 pixels wide.
  Bytes wide_picture = whole;
  // The field at 16 holds the attachment's offset within the record area, and the byte found there
  // is the low byte of the width. At 4 x 2 the picture claims 8 pixels where 6 are stored.
  wide_picture[area + word_at(record_field(3, 16))] = 4;
  // The body is the last text of the only record, so replacing the final byte leaves it running to
  // the end of the resource with no zero.
  const Bytes unterminated = [&] {
    Bytes bytes = library_index({library_record("", "Root", "ab")});
    bytes.back() = 'c';
    return bytes;
  }();
  // Most cases break one rule of the layout. A count of 5000 would need a table of over 20000
  // bytes, the title case points at the first byte of record 2 from record 1, and text offset 4
  // lies inside record 0.
  const struct {
    const char* name;
    std::optional<Bytes> index;
    const char* message;
  } cases[] = {
      {"missing", std::nullopt, "Cannot load resource LIBRARY.IDX"},
      {"only two bytes", Bytes{1, 0}, "Malformed resource LIBRARY.IDX"},
      {"no records", library_index({}), "Malformed resource LIBRARY.IDX"},
      {"negative count", with_word(0, 0xFFFFFFFF), "Malformed resource LIBRARY.IDX"},
      {"count of 32768", with_word(0, 32768), "Malformed resource LIBRARY.IDX"},
      {"offset table past the end", with_word(0, 5000), "Malformed resource LIBRARY.IDX"},
      {"last record past the end", with_word(4 + 4 * 8, end + 1), "Malformed resource LIBRARY.IDX"},
      {"offsets falling", with_word(4 + 4 * 3, library_record_offset(records, 2) - 4),
       "Malformed resource LIBRARY.IDX"},
      {"root not at offset 0", with_word(4, 4), "Malformed resource LIBRARY.IDX"},
      {"title past its record", with_word(record_field(1, 8), library_record_offset(records, 2)),
       "Malformed resource LIBRARY.IDX"},
      {"text before its record", with_word(record_field(2, 12), 4),
       "Malformed resource LIBRARY.IDX"},
      {"picture larger than its record", wide_picture, "Malformed resource LIBRARY.IDX"},
      {"child between records", with_word(record_field(0, 20), 2),
       "Malformed resource LIBRARY.IDX"},
      {"child past the area", with_word(record_field(0, 20), 0x7FFFFFF0),
       "Malformed resource LIBRARY.IDX"},
      {"more children than the record holds", with_word(record_field(1, 0), 0x0100),
       "Malformed resource LIBRARY.IDX"},
      {"text without its end", unterminated, "Malformed resource LIBRARY.IDX"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    g_service_fakes = {};
    g_resource_blobs.blobs.erase(kIndexResource);
    if (c.index) serve_index(*c.index);
    expect_game_end([] { game_call<GameFn::library_index_load>(kState); });
    EXPECT_EQ(fatal_message(), c.message);
    // A refused index must not stay in the state, where later calls would take it for a loaded
    // one.
    EXPECT_EQ(state().index().get(), 0u);
  }
}

TEST_F(LibraryIndex, WithoutAPageLineTableTheGameEndsWithCodeSix) {
  serve_index(five_children());
  // The index resource is still served, so the allocation that fails is the line table's. Its
  // message comes from the game's data image, and its exit code is 6 instead of the usual 1.
  g_shell_fakes.alloc_fails = true;
  expect_game_end([] { game_call<GameFn::library_index_load>(kState); });
  EXPECT_EQ(fatal_message(6), "no line table");
}
