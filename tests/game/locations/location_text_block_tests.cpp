/*
 * Runs the text block routines on small guest-memory blocks and checks the remark, the interval
 * and the remark timer they produce. A block is a row of entries: a number line, an interval line,
 * then lines of the form "name, text", with '#' dividing an entry's sections. The parser takes its
 * entry from kLocationTextEntry, so that has to be set before each parse(), while speaker and
 * variant are passed in. Setting an entry goes the other way: it stores the entry and, given an
 * interval, works out when the next remark is due.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "game/binding/game_function.h"
#include "game/locations/location_text_block.h"
#include "game/records/game_clock.h"
#include "game/shell/menu_controls.h"
#include "game/records/location_record.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/locations/location_text_test.h"
#include "tests/game/support/game_call_recorder.h"

namespace {

using TextBlockTest = LocationTextTest;

// Variant 0 reads the first section and variant 2 the one behind '#'. The interval belongs to the
// entry asked for, even if the line comes from elsewhere: entry 12 with variant 2 finds entry 13's
// text but reports 45. An entry without a matching line still gives its interval, with empty text;
// a missing entry gives -1.
TEST_F(TextBlockTest, FindsTheRemarkOfASpeakerInTheCurrentEntry) {
  struct Case {
    std::int32_t entry, speaker, variant;
    Remark remark;
  };
  const std::vector<Case> cases = {
      // Names compare without case, as a prefix of the line.
      {7, kSpeakerAnn, 0, {"Hello there", 30}},
      // "Bo" comes first in the table: Bob's line belongs to speaker 5.
      {7, kSpeakerBo, 0, {"Hi", 30}},
      {7, kSpeakerBob, 0, {"", 30}},
      {7, kSpeakerAnn, 2, {"Second ann", 30}},
      {7, kSpeakerCid, 2, {"", 30}},
      // "012" is entry 12; two spaces, then a five-letter word.
      {12, kSpeakerBo, 0, {"Whole", 45}},
      // Entry 12 has no second section: the search runs past its '#'.
      {12, kSpeakerAnn, 2, {"From thirteen", 45}},
      {13, kSpeakerCid, 0, {"Third", 5}},
      {13, kSpeakerCid, 2, {"", 5}},
      {99, kSpeakerAnn, 0, {"", -1}},
      {-1, kSpeakerAnn, 0, {"", -1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "entry " << c.entry << " speaker " << c.speaker
                                    << " variant " << c.variant);
    kLocationTextEntry.set(c.entry);
    EXPECT_EQ(parse(c.speaker, c.variant), c.remark);
  }
}

// The fixture puts "\nAnn, Behind" directly after each block, so a scan past the end would return
// "Behind" or a wrong number. A closing carriage return is not part of the text, an interval is
// read even without a line feed, and an entry with no interval line counts as not found.
TEST_F(TextBlockTest, ALastLineWithoutLineFeedEndsAtTheBlocksEnd) {
  struct Case {
    const char* block;
    std::int32_t variant;
    Remark remark;
  };
  const std::vector<Case> cases = {
      {"3\r\n9\r\nAnn, Tail", 0, {"Tail", 9}},
      {"3\r\n9\r\nAnn, Tail\r", 0, {"Tail", 9}},
      {"3\r\n9\r\nAnn,", 0, {"", 9}},
      {"3\r\n9", 0, {"", 9}},
      {"3\r\n9\r\nBob, x\r\n", 2, {"", 9}},
      {"3", 0, {"", -1}},
      {"", 0, {"", -1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.block);
    use_text_block(c.block);
    kLocationTextEntry.set(3);
    EXPECT_EQ(parse(kSpeakerAnn, c.variant), c.remark);
  }
}

TEST_F(TextBlockTest, LineFunctionsStopAtTheLineAndTheBlock) {
  // One past the last byte of the block, which is how the routines take their limit.
  const std::uint32_t end = block_ + static_cast<std::uint32_t>(sample_text_block().size());
  // The interval line of each entry, by its number.
  EXPECT_EQ(game_call<GameFn::find_text_entry>(block_, 7, end), block_ + 3);
  EXPECT_EQ(peek_text(game_call<GameFn::find_text_entry>(block_, 12, end)).substr(0, 2), "45");
  EXPECT_EQ(game_call<GameFn::find_text_entry>(block_, 30, end), 0u);
  // With this limit only "7\r" is visible; the line feed at block_ + 2 is outside, so there is no
  // following line to return.
  EXPECT_EQ(game_call<GameFn::find_text_entry>(block_, 7, block_ + 2), 0u);

  // next_text_line takes the address of a guest word, not the text pointer itself, and moves that
  // word on to the line it returns.
  GuestFrame cursor(4);
  wr32(cursor.address(), block_);
  EXPECT_EQ(game_call<GameFn::next_text_line>(cursor.address(), end), block_ + 3);
  EXPECT_EQ(rd32(cursor.address()), block_ + 3);
  // The cursor is now at "30\r\n", whose line feed at block_ + 6 lies beyond the limit.
  EXPECT_EQ(game_call<GameFn::next_text_line>(cursor.address(), block_ + 5), 0u);

  // The block starts "7\r\n30\r\nAnn,", so the third line begins at 7 and its comma is at 10.
  EXPECT_EQ(game_call<GameFn::find_char_in_line>(block_ + 7, ','), block_ + 10);
  EXPECT_EQ(game_call<GameFn::find_char_in_line>(block_ + 7, '~'), 0u);
  // The line feed counts as part of its line and can be found itself.
  EXPECT_EQ(game_call<GameFn::find_char_in_line>(block_, '\n'), block_ + 2);
  // A last line without line feed: nothing behind the block is part of it.
  use_text_block("Ann x");
  EXPECT_EQ(game_call<GameFn::find_char_in_line>(block_, '\n'), 0u);
}

// For the entry, -1 keeps the current one and -2 clears it to -1. For the interval, -1 looks it up
// in the block and -2 stops the remarks with 0. Variant 0 with option 1 doubles the interval. The
// due time is the clock plus 291 per unit: 30 doubled is 60, and 60 * 291 = 17460. A failed lookup
// keeps the old interval and due time and prints one debug line.
TEST_F(TextBlockTest, SettingTheEntryArmsTheTimer) {
  struct Case {
    const char* what;
    std::int32_t entry, interval, variant, option;
    std::int32_t current, remark_interval;
    std::uint32_t due;
    int debug_lines;
  };
  constexpr std::uint32_t kClock = 1000;
  constexpr std::uint32_t kEarlierDue = 77;
  // Before each case: entry 7, interval 11, due kEarlierDue.
  const std::vector<Case> cases = {
      {"both kept", -1, -1, 0, 1, 7, 11, kEarlierDue, 0},
      {"cleared, no interval", -2, -1, 2, 0, -1, 11, kEarlierDue, 1},
      {"doubled", 5, 30, 0, 1, 5, 60, kClock + 17460, 0},
      {"option 0", 5, 30, 0, 0, 5, 30, kClock + 8730, 0},
      {"variant 2", 5, 30, 2, 1, 5, 30, kClock + 8730, 0},
      {"from the block", 12, -1, 2, 0, 12, 45, kClock + 45 * 291, 0},
      {"doubled from the block", 7, -1, 0, 1, 7, 60, kClock + 17460, 0},
      {"not in the block", 99, -1, 2, 0, 99, 11, kEarlierDue, 1},
      {"stopped", 12, -2, 2, 0, 12, 0, kEarlierDue, 0},
      {"stopped, entry kept", -1, -2, 2, 0, 7, 0, kEarlierDue, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Drops the prints of the case before, so that the count below belongs to this case alone.
    g_service_fakes = {};
    kLocationTextEntry.set(7);
    kLocationRemarkInterval.set(11);
    kLocationRemarkDue.set(kEarlierDue);
    wr32(kGameClock, kClock);
    wr32(current_location() + kLocationTextValue, static_cast<std::uint32_t>(c.variant));
    wr32(kMenuLevelSetting, static_cast<std::uint32_t>(c.option));
    game_call<GameFn::set_location_text_entry>(c.entry, c.interval);
    EXPECT_EQ(kLocationTextEntry.get(), c.current);
    EXPECT_EQ(kLocationRemarkInterval.get(), c.remark_interval);
    EXPECT_EQ(kLocationRemarkDue.get(), c.due);
    ASSERT_EQ(static_cast<int>(g_service_fakes.prints.size()), c.debug_lines);
    if (c.debug_lines == 1) {
      // The line carries the entry as it was requested, so clearing reports -2 and not the stored
      // -1.
      EXPECT_EQ(static_cast<std::int32_t>(g_service_fakes.prints[0][1]), c.entry);
    }
  }
}

// The entry search and the remark parse step through the block with the
// game's own line routines, so that a fake of either is seen.
TEST_F(TextBlockTest, TheSearchGoesThroughTheLineRoutines) {
  GameCallRecorder recorder;
  // Both fakes pass the call on to the real routine, so the parse must still succeed while its
  // steps are recorded.
  recorder.fake(GameFn::next_text_line, 2, [](const RecordedCall& call) {
    return next_text_line(call.arguments[0], call.arguments[1]);
  });
  recorder.fake(GameFn::find_char_in_line, 2, [](const RecordedCall& call) {
    return find_char_in_line(call.arguments[0], static_cast<std::int32_t>(call.arguments[1]));
  });
  kLocationTextEntry.set(12);
  EXPECT_EQ(parse(kSpeakerBo, 0), (Remark{"Whole", 45}));
  EXPECT_FALSE(recorder.calls_of(GameFn::next_text_line).empty());
  std::vector<std::uint32_t> characters;
  for (const RecordedCall& call : recorder.calls_of(GameFn::find_char_in_line))
    characters.push_back(call.arguments[1]);
  EXPECT_NE(std::find(characters.begin(), characters.end(), '#'), characters.end());
  EXPECT_NE(std::find(characters.begin(), characters.end(), ','), characters.end());
}

}  // namespace
