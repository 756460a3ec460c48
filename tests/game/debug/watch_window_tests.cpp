/*
 * Opens watch windows on records in guest memory and follows the values in both directions. A test
 * builds a layout of field descriptions, lays out the record's bytes and lets the guest open the
 * window, which creates one entry per field. Opening and refreshing turn record bytes into entry
 * texts; storing turns edited texts back into record bytes. The shell fakes keep the printed
 * messages and the heap blocks, so the tests can also check refused windows, overruns and blocks
 * left behind.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "game/binding/game_function.h"
#include "game/debug/monitor_records.h"
#include "game/debug/monitor_window.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/debug/monitor_test.h"
#include "tests/game/support/image_texts.h"
#include "tests/game/support/shell_heap_fakes.h"
#include "tests/game/support/shell_service_fakes.h"

namespace {

constexpr std::uint32_t kMissingRecordMessage = 0x4F2E98;

// The type codes of the data image this fixture lays out.
enum Type : std::int32_t {
  // A count of 1 shows as "yes" or "no". A larger count makes the field a text of that many bytes,
  // and its entry then carries the type kText.
  kByte = 0,
  kInteger = 3,
  kFloat = 5,
  kShort = 6,
  // Typed text is read as hexadecimal when stored, whatever the format: "ff" becomes FFh.
  kScanned = 7,
  // The field holds a four-byte pointer, and the entry watches the text it points to, not the
  // field itself.
  kText = 8,
  kDouble = 9,
  kFlags = 10,
  kChar = 11,
};

// One row of a layout. An empty format is written as a null pointer, and flags is the guest
// address of a flag table, or 0 for fields without one.
struct Field {
  std::string label;
  std::int32_t type, count;
  std::string format;
  std::uint32_t flags = 0;
  std::uint8_t read_only = 0;
};

class WatchWindows : public MonitorTest {
 protected:
  void SetUp() override {
    MonitorTest::SetUp();
    set_up_state();
    write_watch_tables();
    poke_image_texts(watch_texts(), kWatchTextsEnd);
  }

  // A watch layout: record 0 with the title, then one record per field.
  std::uint32_t layout(const std::string& title, const std::vector<Field>& fields) {
    // Records are 24 bytes long. The first holds the title at 0 and the number of records at 4; a
    // field's record holds the label at 0, the type at 4, the count at 8, the format at 12, the
    // flag table at 16 and the read-only byte at 20.
    const std::uint32_t at = guest_buffer(24 * static_cast<std::uint32_t>(fields.size() + 1));
    wr32(at, guest_text(title));
    // The number includes the title record, so a layout without fields stores 1 and one with eight
    // fields stores 9.
    wr32(at + 4, static_cast<std::uint32_t>(fields.size() + 1));
    std::uint32_t record = at + 24;
    for (const Field& f : fields) {
      wr32(record, guest_text(f.label));
      wr32(record + 4, static_cast<std::uint32_t>(f.type));
      wr32(record + 8, static_cast<std::uint32_t>(f.count));
      wr32(record + 12, f.format.empty() ? 0 : guest_text(f.format));
      wr32(record + 16, f.flags);
      wr8(record + 20, f.read_only);
      record += 24;
    }
    return at;
  }

  // A flag table naming the masks.
  std::uint32_t flag_table(const std::vector<std::pair<std::uint32_t, std::string>>& flags) {
    // Uses the same 24-byte step as a layout, with the first record holding only the number of
    // records. Each flag has its mask at 0 and its name in place at 4, which leaves 20 bytes for
    // the name and its NUL.
    const std::uint32_t at = guest_buffer(24 * static_cast<std::uint32_t>(flags.size() + 1));
    wr32(at, static_cast<std::uint32_t>(flags.size() + 1));
    for (std::uint32_t i = 0; i < flags.size(); ++i) {
      wr32(at + 24 * (i + 1), flags[i].first);
      poke_text(at + 24 * (i + 1) + 4, flags[i].second);
    }
    return at;
  }

  // Gives the entries in list order, which the tests match against the order of the fields.
  static std::vector<MonitorEntry> entries_of(std::uint32_t window) {
    std::vector<MonitorEntry> entries;
    for (const std::uint32_t e : list_data(MonitorWindow(window).entries().get()))
      entries.emplace_back(e);
    return entries;
  }
  static std::vector<std::string> texts_of(std::uint32_t window) {
    std::vector<std::string> texts;
    for (const MonitorEntry& e : entries_of(window)) texts.push_back(peek_text(e.text().get()));
    return texts;
  }
  // Answers the guest address of the new window, or 0 when none was opened.
  static std::uint32_t open(std::uint32_t layout, std::uint32_t record) {
    return game_call<GameFn::debug_monitor_watch_window>(layout, record);
  }
};

}  // namespace

TEST_F(WatchWindows, ALayoutOfOnlyItsFirstRecordGivesAnEmptyTwentyByTenWindow) {
  const std::uint32_t window = open(layout("Empty", {}), guest_buffer(16));
  ASSERT_NE(window, 0u);
  const MonitorWindow w(window);
  EXPECT_EQ((std::vector{w.x().get(), w.y().get(), w.w().get(), w.h().get()}),
            (std::vector{5, 5, 20, 10}));
  EXPECT_EQ(peek_text(w.title()), "Empty");
  EXPECT_EQ(w.kind().get(), MonitorWindowKind::entries);
  EXPECT_EQ(w.entries().get(), 0u);
  EXPECT_EQ(list_data(monitor_state().windows().get()), (std::vector<std::uint32_t>{window}));
}

// A null layout and a null record print the same message. Without a monitor state the call also
// answers 0 but prints nothing, so the number of prints stays at two.
TEST_F(WatchWindows, WithoutLayoutRecordOrMonitorNoWindowOpens) {
  EXPECT_EQ(open(0, guest_buffer(16)), 0u);
  EXPECT_EQ(open(layout("T", {}), 0), 0u);
  EXPECT_EQ(g_service_fakes.prints, (std::vector<std::vector<std::uint32_t>>{
                                        {kMissingRecordMessage}, {kMissingRecordMessage}}));
  wr32(kMonitorStatePointer, 0);
  EXPECT_EQ(open(layout("T", {}), guest_buffer(16)), 0u);
  EXPECT_EQ(g_service_fakes.prints.size(), 2u);
}

// Fields follow each other without gaps: count x size bytes each.
TEST_F(WatchWindows, EachFieldIsBoundAtItsOffsetAndFormattedByItsTypeCode) {
  const std::uint32_t flags = flag_table({{1, "A"}, {2, "B"}, {4, "C"}});
  const std::uint32_t pointed = guest_text("pointed");
  const std::uint32_t record = guest_buffer(64);
  // The fields start at 0, 1, 17, 21, 23, 31, 32 and 33: the 16-byte name, for example, runs from
  // 1 to 16. FFFDh and FFh are there to show that a short and a char are read as signed, giving -3
  // and -1. The flag byte 05h has the masks 1 and 4 set and so reads "AC".
  wr8(record, 1);
  poke_text(record + 1, "hello");
  wr32(record + 17, static_cast<std::uint32_t>(-42));
  wr16(record + 21, 0xFFFD);
  wrf64(record + 23, 2.5);
  wr8(record + 31, 0xFF);
  wr8(record + 32, 0x05);
  wr32(record + 33, pointed);
  const std::uint32_t window = open(layout("Record", {{"flag", kByte, 1, ""},
                                                      {"name", kByte, 16, ""},
                                                      {"count", kInteger, 1, "%d", 0, 1},
                                                      {"small", kShort, 1, "%d"},
                                                      {"ratio", kDouble, 1, "%.2f"},
                                                      {"ch", kChar, 1, "%d"},
                                                      {"bits", kFlags, 1, "", flags},
                                                      {"ptr", kText, 1, ""}}),
                                    record);
  EXPECT_EQ(texts_of(window),
            (std::vector<std::string>{"yes", "hello", "-42", "-3", "2.50", "-1", "AC", "pointed"}));
  const std::vector<MonitorEntry> entries = entries_of(window);
  const std::uint32_t watched[] = {record,      record + 1,  record + 17, record + 21,
                                   record + 23, record + 31, record + 32, pointed};
  const std::int32_t types[] = {kByte, kText, kInteger, kShort, kDouble, kChar, kFlags, kText};
  // The width belongs to the entry and not to the field: the name has 16 bytes in the record but
  // an entry 64 wide, so storing has to keep to the field's own size.
  const std::int32_t widths[] = {4, 64, 16, 8, 32, 4, 65, 16};
  ASSERT_EQ(entries.size(), 8u);
  for (std::uint32_t i = 0; i < entries.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(entries[i].watched().get(), watched[i]);
    EXPECT_EQ(entries[i].type().get(), types[i]);
    EXPECT_EQ(entries[i].width().get(), widths[i]);
    EXPECT_EQ(entries[i].column().get(), 2);
    EXPECT_EQ(entries[i].row().get(), static_cast<std::int32_t>(i) + 2);
    EXPECT_EQ(entries[i].read_only().get(), i == 2 ? 1 : 0);
  }
  EXPECT_EQ(peek_text(entries[2].format()), "%d");
  EXPECT_EQ(entries[6].flag_table().get(), flags);

  // No flag set, a false byte, and a value longer than its entry.
  wr8(record, 0);
  wr8(record + 32, 0x08);
  // The format lies inside the entry, so this changes that entry alone. It turns -42 into 40
  // characters, of which the entry keeps the minus sign and 15 zeros.
  poke_text(entries[2].format(), "%040d");
  game_call<GameFn::monitor_entries_refresh>(window);
  const std::vector<std::string> texts = texts_of(window);
  EXPECT_EQ(texts[0], "no");
  EXPECT_EQ(texts[6], "");
  EXPECT_EQ(texts[2], "-000000000000000") << "cut to the entry's 16 characters";
  EXPECT_TRUE(overrun_heap_blocks().empty());
}

// A watch window made three rows high inside (as by its grip) shows the
// entries that fit and the vertical bar; at the bar's end its last entry
// shows on the frame's last row inside.
TEST_F(WatchWindows, AWindowShorterThanItsEntriesShowsTheBarAndReachesTheLastEntry) {
  const std::uint32_t record = guest_buffer(16);
  for (std::uint32_t i = 0; i < 4; ++i) wr32(record + 4 * i, 10 + i);
  const std::uint32_t window = open(layout("Object", {{"Id", kInteger, 1, "%d"},
                                                      {"Word 1", kInteger, 1, "%d"},
                                                      {"Word 2", kInteger, 1, "%d"},
                                                      {"Word 3", kInteger, 1, "%d"}}),
                                    record);
  const MonitorWindow watch(window);
  // Leaves three rows inside for four entries that begin on the second row. At 0 percent the blank
  // first row, Id and Word 1 show; at 100 percent the content has moved up by two rows and Word 1
  // to Word 3 show.
  watch.h().set(4);  // the frame on rows 5 and 9, the bar on column 25
  const struct {
    std::int32_t percent;
    std::vector<std::string> rows;  // columns 6 to 25 of rows 6 to 8
  } cases[] = {
      {0, {std::string(19, ' ') + 'A', " Id 10" + std::string(13, ' ') + 'T',
           " Word 1 11" + std::string(9, ' ') + 'V'}},
      {100, {" Word 1 11" + std::string(9, ' ') + 'A', " Word 2 12" + std::string(9, ' ') + 'T',
             " Word 3 13" + std::string(9, ' ') + 'V'}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.percent);
    watch.vertical_percent().set(c.percent);
    game_call<GameFn::monitor_redraw>();
    for (std::int32_t row = 6; row <= 8; ++row)
      EXPECT_EQ(screen_text(6, row, 20), c.rows[static_cast<std::size_t>(row - 6)])
          << "row " << row;
  }
}

TEST_F(WatchWindows, ANullTextPointerStopsTheRefreshButNotTheStore) {
  const std::uint32_t record = guest_buffer(16);
  // The four bytes between these two values are the null text pointer.
  wr32(record, 5);
  wr32(record + 8, 6);
  const std::uint32_t window = open(
      layout("R", {{"a", kInteger, 1, "%d"}, {"text", kText, 1, ""}, {"c", kInteger, 1, "%d"}}),
      record);
  // The refresh fills the first entry, stops at the null pointer and never reaches the third,
  // which stays empty although its field holds 6. The entries themselves all exist.
  EXPECT_EQ(texts_of(window), (std::vector<std::string>{"5", "", ""}));
  const std::vector<MonitorEntry> entries = entries_of(window);
  EXPECT_EQ(entries[1].watched().get(), 0u);
  poke_text(entries[0].text().get(), "7");
  poke_text(entries[2].text().get(), "9");
  // Storing passes over the entry without an address and still writes the one after it.
  game_call<GameFn::monitor_entries_store>(window);
  EXPECT_EQ(rd32(record), 7u);
  EXPECT_EQ(rd32(record + 8), 9u);
}

TEST_F(WatchWindows, StoringWritesEachTypeCodeBackAndKeepsTextsToTheirField) {
  const std::uint32_t record = guest_buffer(64);
  // The fields end before offset 19, so this byte lies outside them. The eight letters typed into
  // the name at 13 would, if stored whole, put their NUL exactly here.
  wr8(record + 21, 0xEE);
  wr16(record + 33, 0x1234);
  const std::uint32_t window = open(layout("R", {{"byte", kByte, 1, ""},
                                                 {"int", kInteger, 1, "%d"},
                                                 {"float", kFloat, 1, "%d"},
                                                 {"hex", kScanned, 1, "%d"},
                                                 {"name", kByte, 4, ""},
                                                 {"short", kShort, 1, "%d"}}),
                                    record);
  const std::vector<MonitorEntry> entries = entries_of(window);
  // The byte keeps the low eight bits of its number, so 300 is stored as 44. The float takes 2.5
  // in spite of its "%d" format.
  const char* typed[] = {"300", "-12", "2.5", "ff", "abcdefgh", "77"};
  for (std::size_t i = 0; i < entries.size(); ++i) poke_text(entries[i].text().get(), typed[i]);
  game_call<GameFn::monitor_entries_store>(window);
  EXPECT_EQ(rd8(record), 44u);
  EXPECT_EQ(rds32(record + 1), -12);
  EXPECT_EQ(rdf32(record + 5), 2.5f);
  EXPECT_EQ(rd32(record + 9), 0xFFu);
  EXPECT_EQ(peek_text(record + 13), "abc") << "the 4-byte field keeps 3 characters and its NUL";
  EXPECT_EQ(rd16(record + 17), 0u) << "a short is not written back";
  EXPECT_EQ(rd8(record + 21), 0xEEu);
}

TEST_F(WatchWindows, DestroyingAWatchWindowFreesEveryEntry) {
  // Has to come before the list of live blocks is taken; otherwise the arena's lasting block would
  // count as one left behind by the window.
  game_call<GameFn::monitor_arena_alloc>(1u);  // the arena's first block stays
  const std::vector<std::uint32_t> before = live_heap_addresses();
  const std::uint32_t window =
      open(layout("R", {{"a", kInteger, 1, "%d"}, {"b", kInteger, 1, "%d"}, {"c", kByte, 8, ""}}),
           guest_buffer(32));
  // Three entries and their window add four live blocks, and destroying the window must bring back
  // exactly the earlier list.
  EXPECT_EQ(live_heap_addresses().size(), before.size() + 4);
  game_call<GameFn::monitor_window_destroy>(window);
  EXPECT_EQ(live_heap_addresses(), before);
  EXPECT_TRUE(g_shell_fakes.bad_frees.empty());
  EXPECT_TRUE(overrun_heap_blocks().empty());
}
