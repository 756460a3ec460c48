// Script opcode 5: the movie with the picture put back after it, the sound
// played to its end, the ten game commands and the end of the game on an
// invalid one; and the restart of the periodic events that command 4 runs.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "game/binding/game_function.h"
#include "game/locations/text_list_window.h"
#include "game/records/movies_option.h"
#include "game/records/event_records.h"
#include "game/scripts/show_and_command_op.h"
#include "game/records/location_record.h"
#include "game/starmap/database/world_database.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/scripts/request_op_test.h"
#include "tests/game/support/shell_service_fakes.h"
#include "tests/support/guest_machine_test.h"

namespace {

using Words = std::vector<std::uint32_t>;
// A marker address for the library, which commands 8 to 10 must hand on as their first argument.
constexpr std::uint32_t kLibrary = 0x00B00000;

// Every neighbour that the instruction can reach.
constexpr std::initializer_list<GameFn> kShowAndCommandNeighbours = {
    GameFn::movie_play_by_number,
    GameFn::apply_palette,
    GameFn::clear_screen,
    GameFn::mark_rect_dirty,
    GameFn::sound_play_blocking,
    GameFn::world_mark_place,
    GameFn::ui_wait_seconds,
    GameFn::events_restart_periodic,
    GameFn::ship_set_system_levels,
    GameFn::ship_reset_player_systems,
    GameFn::library_entry_load_by_id,
    GameFn::library_entry_set_by_id,
    GameFn::library_entry_clear_by_id,
    GameFn::N_hr_flush,
};

class ShowAndCommand : public RequestOpTest {
 protected:
  // The restart of the events is faked here and not left to the base, because PeriodicRestart
  // shares that base and calls the real routine. The library address must be set before an
  // instruction runs, since commands 8 to 10 pass it on.
  void SetUp() override {
    RequestOpTest::SetUp();
    fake_neighbour(GameFn::events_restart_periodic);
    kLibraryState.set(kLibrary);
  }

  // Builds an opcode 5 instruction. A value of -1 leaves that part out. The command is packed as
  // number times 1000 plus argument, so 2017 is command 2 with argument 17.
  std::uint32_t op(std::int16_t movie, std::int16_t sound, std::int16_t command,
                   bool stop = false) {
    const ShowAndCommandInstruction instruction(make_op(5, stop));
    instruction.movie().set(movie);
    instruction.sound().set(sound);
    instruction.packed_command().set(command);
    return instruction.address();
  }

  // The neighbours called, each with as many argument words as it takes.
  std::vector<NeighbourCall> reached() const {
    std::vector<NeighbourCall> calls = calls_among(kShowAndCommandNeighbours);
    // A record can hold more words than the function takes, and those would break the comparison
    // with the short expected lists, so the surplus is cut off.
    for (NeighbourCall& call : calls) call.arguments.resize(arity(call.function));
    return calls;
  }

  // The default of one word covers the movie, the screen clearing, the sound, the place mark and
  // the wait. A neighbour added to the list with another number of arguments needs its own case
  // here, or its arguments are cut or padded to one.
  static std::size_t arity(GameFn function) {
    switch (function) {
      case GameFn::apply_palette:
      case GameFn::events_restart_periodic:
      case GameFn::ship_reset_player_systems:
      case GameFn::N_hr_flush:
        return 0;
      case GameFn::library_entry_load_by_id:
      case GameFn::library_entry_set_by_id:
      case GameFn::library_entry_clear_by_id:
        return 2;
      case GameFn::ship_set_system_levels:
        return 3;
      case GameFn::mark_rect_dirty:
        return 4;
      default:
        return 1;
    }
  }
};

TEST_F(ShowAndCommand, EachCommandReachesItsModuleWithItsArgument) {
  struct Case {
    std::int16_t packed;
    std::vector<NeighbourCall> calls;
    // Command 1 calls no neighbour; its whole effect is this flag, so it is the only case that
    // expects 1.
    std::uint8_t travel_flag = 0;
  };
  // Commands 2, 3 and 8 to 10 hand on the remainder, so 3005 waits 5 seconds and 8042 loads entry
  // 42. Command 7 passes fixed levels, and the reset of the player's systems must come after them.
  const Case cases[] = {
      {1000, {}, 1},
      {2017, {{GameFn::world_mark_place, {17}}}},
      {3005, {{GameFn::ui_wait_seconds, {5}}}},
      {4000, {{GameFn::events_restart_periodic, {}}}},
      {7000,
       {{GameFn::ship_set_system_levels, {0, 4110, 1}}, {GameFn::ship_reset_player_systems, {}}}},
      {8042, {{GameFn::library_entry_load_by_id, {kLibrary, 42}}}},
      {9042, {{GameFn::library_entry_set_by_id, {kLibrary, 42}}}},
      {10042, {{GameFn::library_entry_clear_by_id, {kLibrary, 42}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.packed);
    // Cleared for each case, or the 1 left by command 1 would make the later cases fail.
    kNewDepartureMovie.set(0);
    EXPECT_EQ(run(op(-1, -1, c.packed)), 0u);
    EXPECT_EQ(reached(), c.calls);
    EXPECT_EQ(kNewDepartureMovie.get(), c.travel_flag);
    ASSERT_EQ(g_service_fakes.prints.size(), 2u);
    // The format address is copied from the actual line and so is not checked. What counts is the
    // split: 10042 must print 10 and 42.
    EXPECT_EQ(g_service_fakes.prints[1],
              (Words{g_service_fakes.prints[1][0], static_cast<std::uint32_t>(c.packed / 1000),
                     static_cast<std::uint32_t>(c.packed % 1000)}));
  }
}

TEST_F(ShowAndCommand, AnInvalidCommandEndsTheGameWithExitCodeOne) {
  // Commands 5 and 6 lie inside the range but are refused like 11. Only -1 means no command: 0 is
  // refused, and so is -5, which gives command 0 when divided toward zero.
  for (const std::int16_t packed : {5000, 6000, 0, 11000, -5, -2000}) {
    SCOPED_TRACE(packed);
    // Built outside the lambda, so that only running the instruction may end the game.
    const std::uint32_t instruction = op(-1, -1, packed);
    expect_game_end([&] { run(instruction); });
    ASSERT_EQ(g_service_fakes.fatals.size(), 1u);
    EXPECT_EQ(g_service_fakes.fatals[0].code, 1u);
    EXPECT_EQ(peek_text(g_service_fakes.fatals[0].message), "Invalid script command");
    // The refusal must come before any neighbour is called.
    EXPECT_EQ(reached(), std::vector<NeighbourCall>{});
    // The handler's line, the command's, then the two of the end.
    EXPECT_EQ(printed().size(), 4u);
  }
}

TEST_F(ShowAndCommand, NothingToDoGivesOnlyTheLinesAndTheStopCheck) {
  // Movies are switched on, so that the missing movie comes from the -1 and not from the option.
  wr8(kMoviesOption.address(), 1);
  EXPECT_EQ(run(op(-1, -1, -1)), 0u);
  EXPECT_EQ(printed(), std::vector<std::string>{"show and command %d %d\n"});
  EXPECT_EQ(run(op(-1, -1, -1, true)), 0x800u);
  EXPECT_EQ(printed().size(), 2u);
  EXPECT_EQ(reached(), std::vector<NeighbourCall>{});
}

TEST_F(ShowAndCommand, AMoviePutsThePictureBackByWhetherTheLocationChanges) {
  // Both ways put the palette back first. When the location stays, the whole frame is marked for
  // redrawing, with inclusive right and bottom edges, hence the -1; when it changes, the screen is
  // cleared instead.
  const std::vector<NeighbourCall> marked = {
      {GameFn::movie_play_by_number, {12}},
      {GameFn::apply_palette, {}},
      {GameFn::mark_rect_dirty, {0, 0, kOpFrameWidth - 1, kOpFrameHeight - 1}}};
  const std::vector<NeighbourCall> cleared = {{GameFn::movie_play_by_number, {12}},
                                              {GameFn::apply_palette, {}},
                                              {GameFn::clear_screen, {128}}};
  struct Case {
    std::uint8_t movies_on;
    std::int32_t location;
    std::uint8_t change_pending;
    std::vector<NeighbourCall> calls;
  };
  // With movies off nothing is called, not even the palette. A pending change clears the screen
  // for location 3, but for 0 and 95 it does not count and the frame is marked as if nothing were
  // pending.
  const Case cases[] = {
      {0, 3, 1, {}}, {1, 3, 1, cleared}, {1, 3, 0, marked}, {1, 0, 1, marked}, {1, 95, 1, marked},
  };
  for (const Case& c : cases) {
    // The byte fields are widened to int, because a stream would print them as characters.
    SCOPED_TRACE(testing::Message()
                 << int{c.movies_on} << " " << c.location << " " << int{c.change_pending});
    kMoviesOption.set(c.movies_on);
    wr32(kTestLocation + kLocationNumber, static_cast<std::uint32_t>(c.location));
    wr8(kTestLocation + kLocationRebuildPending, c.change_pending);
    EXPECT_EQ(run(op(12, -1, -1)), 0u);
    EXPECT_EQ(reached(), c.calls);
  }
}

TEST_F(ShowAndCommand, MovieSoundAndCommandRunInThatOrder) {
  kMoviesOption.set(1);
  // All three parts are present, and 3002 means a wait of 2 seconds. The stop flag must not cut
  // any of them short; it only shows in the answer, 0x800.
  EXPECT_EQ(run(op(4, 7, 3002, true)), 0x800u);
  EXPECT_EQ(reached(), (std::vector<NeighbourCall>{
                           {GameFn::movie_play_by_number, {4}},
                           {GameFn::apply_palette, {}},
                           {GameFn::mark_rect_dirty, {0, 0, kOpFrameWidth - 1, kOpFrameHeight - 1}},
                           {GameFn::sound_play_blocking, {7}},
                           {GameFn::ui_wait_seconds, {2}}}));
}

// Adds no fake for the restart, so the real routine works on the event records.
class PeriodicRestart : public RequestOpTest {};

TEST_F(PeriodicRestart, OnlyActivePeriodicRecordsStartAFreshPeriod) {
  // The records differ in kind and in being active, and the kinds are mixed in order. The second
  // periodic one comes last, so a walk that stopped at the first match or at a record it skips
  // would leave its 700 in place.
  const std::uint32_t active_periodic = make_event(1, 1, true, 500);
  const std::uint32_t idle_periodic = make_event(1, 2, false, 500);
  const std::uint32_t active_other = make_event(3, 3, true, 500);
  const std::uint32_t second_periodic = make_event(1, 4, true, 700);

  game_call<GameFn::events_restart_periodic>();

  EXPECT_EQ(EventRecord(active_periodic).period_start().get(), 0u);
  EXPECT_EQ(EventRecord(second_periodic).period_start().get(), 0u);
  EXPECT_EQ(EventRecord(idle_periodic).period_start().get(), 500u);
  // Read by its raw offset, since this record is not a periodic one; the word there must keep its
  // 500.
  EXPECT_EQ(rd32(active_other + 24), 500u);
  // A restart must not mark the records as changed.
  for (const std::uint32_t record : {active_periodic, idle_periodic, active_other})
    EXPECT_EQ(EventRecord(record).changed().get(), 0u);
}

}  // namespace
