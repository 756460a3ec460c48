// Script opcodes 7, 8 and 10 and the note handlers: the location's request
// words, the switch of a timed event, the movie played in place and the
// notes' lines and results.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "game/binding/game_function.h"
#include "game/records/movies_option.h"
#include "game/records/event_records.h"
#include "game/scripts/request_and_event_ops.h"
#include "game/scripts/script_interpreter.h"
#include "game/scripts/show_and_command_op.h"
#include "game/records/location_record.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/scripts/request_op_test.h"
#include "tests/game/support/shell_service_fakes.h"

namespace {

using Words = std::vector<std::uint32_t>;

class LocationRequest : public RequestOpTest {
 protected:
  // Read in address order, which is parameter, request, state, and not the order in which a case
  // names its inputs.
  static Words request_words() {
    return {rd32(kTestLocation + 48), rd32(kTestLocation + 52), rd32(kTestLocation + 56)};
  }
};

TEST_F(LocationRequest, EachRequestValueWritesTheThreeWords) {
  struct Case {
    std::int16_t request, parameter;
    Words words;  // +48 parameter, +52 request, +56 state
  };
  // Request -1 leaves all three words alone, and 0 fills them with 0xFFFFFFFF whatever the
  // parameter. Other values are stored and the state is cleared: 4 with 2 gives {2, 4, 0}. The
  // 16-bit fields are sign-extended, so -3 becomes 0xFFFFFFFD.
  const Case cases[] = {
      {-1, 2, {5, 6, 7}},
      {0, 2, {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF}},
      {4, 2, {2, 4, 0}},
      {-3, -2, {0xFFFFFFFE, 0xFFFFFFFD, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.request);
    // Three different values, written anew for each case, so a word left alone can be told from
    // one that was written or swapped.
    wr32(kTestLocation + 48, 5);
    wr32(kTestLocation + 52, 6);
    wr32(kTestLocation + 56, 7);
    const LocationRequestInstruction op(make_op(7));
    op.request().set(c.request);
    op.parameter().set(c.parameter);
    EXPECT_EQ(run(op.address()), 0u);
    EXPECT_EQ(request_words(), c.words);
  }
  // With the stop flag set the same opcode returns 0x800 instead of 0.
  EXPECT_EQ(run(make_op(7, true)), 0x800u);
}

class EventSwitch : public RequestOpTest {
 protected:
  std::uint32_t op(std::uint32_t event, bool on, bool stop = false) {
    const EventSwitchInstruction instruction(make_op(8, stop));
    instruction.event().set(event);
    // On is stored as 3, not 1, while the record's active byte is expected to be 1: the handler
    // must treat the field as a truth value and not copy it.
    instruction.on().set(on ? 3 : 0);
    return instruction.address();
  }
};

TEST_F(EventSwitch, OnRestartsAPeriodicRecordOffKeepsItsStartBothMarkTheChange) {
  struct Case {
    std::uint32_t kind;
    bool was_active, on;
    std::uint8_t active;
    std::uint32_t word24;
  };
  // Only kind 1 switched on has its word at +24 reset, from 500 to 0. Switching it off, or
  // switching on kinds 3 and 0, leaves 500 in place.
  const Case cases[] = {
      {1, false, true, 1, 0},
      {1, true, false, 0, 500},
      {3, false, true, 1, 500},
      {0, true, true, 1, 500},
  };
  // Each turn uses id and id + 1, hence the step of 2: 40 and 41, then 42 and 43, so no turn can
  // find a record made by an earlier one.
  std::uint32_t id = 40;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.kind << " " << c.on);
    make_event(c.kind, id + 1, !c.was_active, 900);  // another record stays as it is
    const EventRecord event(make_event(c.kind, id, c.was_active, 500));
    EXPECT_EQ(run(op(id, c.on)), 0u);
    EXPECT_EQ(event.active().get(), c.active);
    EXPECT_EQ(rd32(event.address() + 24), c.word24);
    // Expected even in the last case, where the event was already active: the mark follows the
    // instruction, not a real change of state.
    EXPECT_EQ(event.changed().get(), 1u);
    EXPECT_EQ(printed().size(), 1u);
    id += 2;
  }
}

TEST_F(EventSwitch, AnUnknownEventGivesOneLineAndTheStopCheck) {
  const EventRecord other(make_event(1, 7, false, 500));
  EXPECT_EQ(run(op(99, true)), 0u);
  // One line is printed for a known event as well, so the message is the second entry; the
  // assertion guards the indexing below.
  ASSERT_EQ(g_service_fakes.prints.size(), 2u);
  EXPECT_EQ(printed()[1], "event switch: no event %d\n");
  EXPECT_EQ(g_service_fakes.prints[1][1], 99u);
  EXPECT_EQ(other.active().get(), 0u);
  EXPECT_EQ(other.changed().get(), 0u);

  // The stop check still runs when no event was found, and it adds a third line to the two above.
  EXPECT_EQ(run(op(99, true, true)), 0x800u);
  EXPECT_EQ(printed().size(), 3u);
}

class PlayMovie : public RequestOpTest {
 protected:
  std::uint32_t op(std::int32_t mode, std::int32_t movie) {
    const PlayMovieInstruction instruction(make_op(10));
    instruction.mode().set(mode);
    instruction.movie().set(movie);
    return instruction.address();
  }
};

TEST_F(PlayMovie, ModeZeroPlaysEvenWithMoviesOffAndFlushesTheFrame) {
  kMoviesOption.set(0);
  EXPECT_EQ(run(op(0, 31)), 0u);
  std::vector<NeighbourCall> calls =
      calls_among({GameFn::movie_play_by_number, GameFn::apply_palette, GameFn::mark_rect_dirty,
                   GameFn::N_hr_flush});
  ASSERT_EQ(calls.size(), 4u);
  // Only the arguments that matter are kept: the movie number and the four edges of the rectangle.
  // The comparison below then also fixes the order of the four calls.
  calls[0].arguments.resize(1);
  calls[1].arguments.clear();
  calls[2].arguments.resize(4);
  calls[3].arguments.clear();
  EXPECT_EQ(calls, (std::vector<NeighbourCall>{
                       {GameFn::movie_play_by_number, {31}},
                       {GameFn::apply_palette, {}},
                       {GameFn::mark_rect_dirty, {0, 0, kOpFrameWidth - 1, kOpFrameHeight - 1}},
                       {GameFn::N_hr_flush, {}}}));
}

TEST_F(PlayMovie, OtherModesPlayNothing) {
  struct Case {
    std::int32_t mode;
    std::size_t lines;
  };
  for (const Case c : {Case{1, 2}, Case{2, 1}, Case{-1, 1}}) {
    SCOPED_TRACE(c.mode);
    EXPECT_EQ(run(op(c.mode, 31)), 0u);
    // Equal sizes mean that every recorded call was to the sound service, so no movie, palette or
    // flush call took place.
    EXPECT_EQ(neighbour_calls().size(), calls_of(GameFn::sound_service).size());
    EXPECT_EQ(printed().size(), c.lines);
  }
}

class Notes : public RequestOpTest {};

TEST_F(Notes, NotesPrintTheirLinesAndOnlyTheFirstTwoStop) {
  struct Case {
    GameFn note;
    bool stop;
    std::uint32_t result;
    std::size_t lines;
  };
  // The third note ignores the stop flag: it prints two lines and returns 0 either way. The first
  // two print a second line and return 0x800 only when it is set.
  const Case cases[] = {
      {GameFn::script_op_note_1, false, 0, 1}, {GameFn::script_op_note_1, true, 0x800, 2},
      {GameFn::script_op_note_2, false, 0, 1}, {GameFn::script_op_note_2, true, 0x800, 2},
      {GameFn::script_op_note_3, false, 0, 2}, {GameFn::script_op_note_3, true, 0, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << static_cast<int>(c.note) << " " << c.stop);
    const std::uint32_t instruction = make_op(12, c.stop);
    // Table entries are four bytes wide, so this replaces the handler of opcode 12, and running
    // the instruction reaches the note under test through the normal dispatch.
    wr32(kOpcodeHandlers + 4 * 12, guest_address_of(c.note));
    EXPECT_EQ(run(instruction), c.result);
    EXPECT_EQ(printed().size(), c.lines);
  }
}

}  // namespace
