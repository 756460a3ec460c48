/*
 * Checks how tactics programs are loaded, refused, freed and reset, by calling the game's routines
 * and reading the results from guest memory and from the recording fakes. A successful load binds
 * a program record to the ship and puts it at the head of the program list; a refused one leaves
 * the ship with program 0 and writes its trace. Recorded frees and prints add up within a test, so
 * a test that counts one step clears them just before it or counts on nothing earlier having added
 * to them.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "game/binding/game_function.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/space/ai/ai_program_test.h"
#include "tests/game/support/binding_checks.h"
#include "tests/game/support/resource_blob_fakes.h"
#include "tests/game/support/shell_heap_fakes.h"
#include "tests/game/support/shell_service_fakes.h"

namespace {

constexpr std::uint32_t kLabelTraceFormat = 0x4F9DD1;
constexpr std::uint32_t kShipWithoutProgramFormat = 0x4F9C78;

class AiPrograms : public AiProgramTest {
 protected:
  void SetUp() override {
    AiProgramTest::SetUp();
    ship_ = add_ship({.kind = 5});
  }

  // Address 0 is a placeholder until SetUp adds the ship, which needs the base scene to exist.
  ShipRecord ship_{0};
};

TEST_F(AiPrograms, AResourceOfJustTheHeaderLoadsWithNoRecordsAndBindsTheShip) {
  for (const CallRoute route : kCallRoutes) {
    SCOPED_TRACE(call_route_name(route));
    g_resource_blobs.blobs["EMPTY"] = TacticsBuilder().bytes();
    // Cleared on each pass, so a route that does nothing cannot pass on the program left by the
    // route before it.
    ship_.ai_program().set(0);

    call_by<GameFn::ai_load_ship_program>(route, ship_.address(), guest_text("EMPTY"));

    const ShipAiProgram program(ship_.ai_program().get());
    ASSERT_NE(program.address(), 0u);
    EXPECT_EQ(program.data_size().get(), kTacticsHeaderBytes);
    EXPECT_EQ(program.end().get(), program.data().get() + kTacticsHeaderBytes);
    // With no records the first one would start where the data ends, so the cursor equals the end.
    // No label was read either, which leaves the pending start at 0.
    EXPECT_EQ(program.cursor().get(), program.end().get());
    EXPECT_EQ(program.pending_start().get(), 0u);
    EXPECT_EQ(program.mode().get(), kAiSequenceMode);
    EXPECT_EQ(program.current_level().get(), 0u);
    EXPECT_EQ(peek_text(program.name()), "EMPTY");
    EXPECT_EQ(program.owner().get(), ship_.address());
    EXPECT_EQ(program.owner_index().get(), ship_.scene_index().get());
    EXPECT_EQ(ship_.ai_on().get(), 1);
    // New programs go to the front of the list, so entry 0 is the one just loaded even when an
    // earlier route's program is still behind it.
    EXPECT_EQ(list_data(AiInterpreterState::program_list.get())[0], program.address());
  }
}

TEST_F(AiPrograms, TheSignatureIsCaseSensitiveWhileLabelNamesMatchCaseBlind) {
  TacticsBuilder lower("tactics");
  lower.label("START", kTacticsHeaderBytes);
  g_resource_blobs.blobs["LOWER"] = lower.bytes();
  // A successful load writes 1 here, so a 7 that survives shows the refused load left the byte
  // alone.
  ship_.ai_on().set(7);
  g_shell_fakes.frees.clear();

  game_call<GameFn::ai_load_ship_program>(ship_.address(), guest_text("LOWER"));

  EXPECT_EQ(ship_.ai_program().get(), 0u);
  EXPECT_EQ(ship_.ai_on().get(), 7);
  EXPECT_EQ(AiInterpreterState::program_list.get(), 0u);
  EXPECT_EQ(g_shell_fakes.frees.size(), 2u) << "the data and the record";
  // The header line, 128 bytes with a line after bytes 0, 32, 64 and 96,
  // and the ship's line.
  EXPECT_EQ(g_service_fakes.prints.size(), 1u + 128u + 4u + 1u);
  EXPECT_EQ(prints_of(0x4F9DCB), 128u);
  EXPECT_EQ(prints_of(kShipWithoutProgramFormat), 1u);

  // The default builder has the accepted signature, and its label has the same capitals as the one
  // in the refused resource. It matches the lower-case start text planted in setup.
  TacticsBuilder upper;
  const std::uint32_t sequence = upper.action(3);
  upper.label("START", sequence);
  const ShipAiProgram program = load(upper, ship_);
  // The label carries an offset into the data, while the program keeps a guest address; at()
  // converts one to the other.
  EXPECT_EQ(program.pending_start().get(), at(program, sequence));
  // Prints were not cleared after the refused load, so a total of one also shows that the refusal
  // came before its label was traced.
  EXPECT_EQ(prints_of(kLabelTraceFormat), 1u);
}

TEST_F(AiPrograms, AResourceShorterThanTheHeaderIsRefusedWithWhatItHolds) {
  Bytes cut = TacticsBuilder().bytes();
  // One byte short is the nearest size below the limit; the test with just the header shows that
  // the full size is accepted.
  cut.resize(kTacticsHeaderBytes - 1);
  g_resource_blobs.blobs["CUT"] = cut;

  game_call<GameFn::ai_load_ship_program>(ship_.address(), guest_text("CUT"));

  EXPECT_EQ(ship_.ai_program().get(), 0u);
  // The dump prints one line entry per byte present, so its length follows the resource and not
  // the header size.
  EXPECT_EQ(prints_of(0x4F9DCB), kTacticsHeaderBytes - 1);
  EXPECT_FALSE(read_past_a_resource());
}

TEST_F(AiPrograms, OfTwoStartLabelsTheLaterWinsAndOtherLabelsAreOnlyTraced) {
  TacticsBuilder tactics;
  const std::uint32_t first = tactics.action(1);
  const std::uint32_t second = tactics.action(2);
  tactics.label("Start", first);
  tactics.label("ATTACK", first);
  tactics.label("sTART", second);
  // A longer name that merely begins with the start text. It comes last and points at the first
  // action, so a prefix match would move the pending start back from second to first.
  tactics.label("STARTER", first);

  const ShipAiProgram program = load(tactics, ship_);

  EXPECT_EQ(program.pending_start().get(), at(program, second));
  // Loading records the start separately and leaves the cursor on the first record, even though
  // the pending start is a later one.
  EXPECT_EQ(program.cursor().get(), at(program, first));
  EXPECT_EQ(prints_of(kLabelTraceFormat), 4u);
}

TEST_F(AiPrograms, AMissingResourceLeavesTheShipWithoutProgramAndItsAiByteAlone) {
  // Zero is the telling value here, because a load that succeeds would turn it into 1.
  ship_.ai_on().set(0);
  const std::uint32_t name = guest_text("NOSUCH");
  // Both formats take one text argument, and the expected prints below hold the name's address
  // after the address of the format.
  poke_text(0x4F9D84, "%s\n");
  poke_text(kShipWithoutProgramFormat, "%s\n");

  game_call<GameFn::ai_load_ship_program>(ship_.address(), name);

  EXPECT_EQ(ship_.ai_program().get(), 0u);
  EXPECT_EQ(ship_.ai_on().get(), 0);
  // No data was obtained, so the program record is the sole block to give back; a resource refused
  // for its signature costs two frees.
  ASSERT_EQ(g_shell_fakes.frees.size(), 1u) << "the record";
  EXPECT_EQ(g_shell_fakes.frees[0].line, 606u);
  EXPECT_EQ(g_service_fakes.prints,
            (std::vector<std::vector<std::uint32_t>>{{0x4F9D84, name}, {kShipWithoutProgramFormat, name}}));
}

TEST_F(AiPrograms, ANullShipOnlyWritesItsTrace) {
  game_call<GameFn::ai_load_ship_program>(0u, guest_text("FIGHTER"));
  game_call<GameFn::ai_free_ship_program>(0u);

  EXPECT_TRUE(g_resource_blobs.loads.empty());
  EXPECT_TRUE(g_shell_fakes.frees.empty());
  // One trace comes from the load and one from the free, in call order. Neither call reaches the
  // resource or the heap.
  EXPECT_EQ(g_service_fakes.prints,
            (std::vector<std::vector<std::uint32_t>>{{0x4F9C4E}, {0x4F9C95}}));
}

TEST_F(AiPrograms, ANameOfMoreThanFifteenCharactersIsCutToFifteen) {
  // The name has 19 letters; A to O are kept and the last four are dropped.
  const ShipAiProgram program = load(TacticsBuilder(), ship_, "ABCDEFGHIJKLMNOPQRS");

  EXPECT_EQ(peek_text(program.name()), "ABCDEFGHIJKLMNO");
  EXPECT_EQ(program.return_list().get(), 0u);
}

TEST_F(AiPrograms, AFailedRecordAllocationEndsTheGame) {
  const std::uint32_t name = guest_text("FIGHTER");
  const AssertionFailure no_record{0x4F9D08, 0x4F9CDE, 0x4F9D21, 0x4F9D0C, 564, 0x4F9D45};
  arm_assertion(no_record);
  g_shell_fakes.alloc_fails = true;

  // The failure leaves by an exception and does not return a null program, so the caller gets no
  // chance to go on without a record.
  EXPECT_THROW(game_call<GameFn::ai_program_load>(name, 0u), GuestProgramExit);

  expect_assertion(no_record);
}

TEST_F(AiPrograms, FreeingDestroysTheLevelsUpToTheCurrentOneAndTheReturnList) {
  for (const bool shared : {false, true}) {
    SCOPED_TRACE(shared ? "shared data" : "own data");
    const ShipAiProgram program = load(TacticsBuilder(), ship_);
    std::vector<std::uint32_t> nodes;
    for (std::uint32_t level = 0; level <= 3; ++level) {
      // One node for each of levels 0 to 3, holding 100 to 103, so that each level's list has
      // something to release.
      program.rule_level(level).set(game_call<GameFn::list_push>(0u, 100u + level));
      nodes.push_back(program.rule_level(level).get());
    }
    program.return_list().set(game_call<GameFn::list_push>(0u, 7u));
    nodes.push_back(program.return_list().get());
    // Freeing walks the levels up to this number and includes it: with 3, the node of level 3 must
    // go as well.
    program.current_level().set(3);
    // Shared data belongs to more than this program, so freeing must leave it and release just the
    // record.
    program.data_shared().set(shared ? 1 : 0);
    const std::uint32_t data = program.data().get();
    g_shell_fakes.frees.clear();

    game_call<GameFn::ai_free_ship_program>(ship_.address());

    EXPECT_EQ(ship_.ai_program().get(), 0u);
    // List nodes are not shell heap blocks. They are checked for release here and do not appear
    // among the frees compared below.
    for (const std::uint32_t node : nodes) EXPECT_FALSE(node_in_use(node));
    std::vector<std::uint32_t> freed;
    for (const FreeCall& call : g_shell_fakes.frees) freed.push_back(call.block);
    // Order matters for own data: the record holds the data's address, so the data goes first and
    // the record after it.
    const std::vector<std::uint32_t> expected =
        shared ? std::vector<std::uint32_t>{program.address()}
               : std::vector<std::uint32_t>{data, program.address()};
    EXPECT_EQ(freed, expected);
    // Freeing does not unlink the program.
    EXPECT_EQ(list_data(AiInterpreterState::program_list.get())[0], program.address());
  }
}

TEST_F(AiPrograms, ResettingFreesEveryShipsProgramAndEmptiesBothListsAndTheSlots) {
  const ShipRecord second = add_ship({.kind = 3});
  load(TacticsBuilder(), ship_);
  load(TacticsBuilder(), second, "OTHER");
  AiInterpreterState::spare_list.set(game_call<GameFn::list_push>(0u, 5u));
  const std::uint32_t spare = AiInterpreterState::spare_list.get();

  game_call<GameFn::ai_reset_all_programs>();

  EXPECT_EQ(ship_.ai_program().get(), 0u);
  EXPECT_EQ(second.ai_program().get(), 0u);
  // Two programs, each with a data block and a record, give 2 * 2 = 4 frees.
  EXPECT_EQ(g_shell_fakes.frees.size(), 4u);
  EXPECT_EQ(calls_of(GameFn::display_slots_clear).size(), 1u);
  // The node is checked apart from the list head, because a head set to 0 would hide a node that
  // was dropped without being released.
  EXPECT_FALSE(node_in_use(spare));
  EXPECT_EQ(AiInterpreterState::spare_list.get(), 0u);
  EXPECT_EQ(AiInterpreterState::program_list.get(), 0u);
}

TEST_F(AiPrograms, ResettingAnEmptySceneStillClearsTheSlotsAndBothLists) {
  ship_list().count().set(0);
  // The value 9 is no program. That nothing is freed shows the reset finds programs through the
  // ships and treats this list as nodes to release.
  AiInterpreterState::program_list.set(game_call<GameFn::list_push>(0u, 9u));
  AiInterpreterState::spare_list.set(game_call<GameFn::list_push>(0u, 5u));

  game_call<GameFn::ai_reset_all_programs>();

  EXPECT_EQ(calls_of(GameFn::display_slots_clear).size(), 1u);
  EXPECT_EQ(AiInterpreterState::program_list.get(), 0u);
  EXPECT_EQ(AiInterpreterState::spare_list.get(), 0u);
  EXPECT_TRUE(g_shell_fakes.frees.empty());
}

TEST_F(AiPrograms, EveryRoutineOfTheProgramsTheInterpreterAndTheFlowIsBound) {
  const GameFn functions[] = {
      GameFn::ai_program_load,       GameFn::ai_load_ship_program,   GameFn::ai_program_free,
      GameFn::ai_free_ship_program,  GameFn::ai_reset_all_programs,  GameFn::run_ship_ai,
      GameFn::ai_run_rules,          GameFn::ai_step_sequence,       GameFn::ai_step_rule,
      GameFn::ai_start_pending_program, GameFn::ai_push_return,      GameFn::ai_abandon_rules,
      GameFn::ai_remove_rules,       GameFn::ai_clear_goal_point,    GameFn::ai_append_continuation,
      GameFn::ai_run_menu_entry,     GameFn::ai_push_rule_level,     GameFn::ai_return,
      GameFn::ai_pop_rule_level,     GameFn::ai_pass,                GameFn::ai_toggle_player_slot,
      GameFn::ai_choose_label,       GameFn::ai_jump,                GameFn::ai_call};
  // The check returns the names of routines without a binding, so a failure tells which ones are
  // missing. A routine added to this group is covered once it is listed above.
  EXPECT_EQ(unbound_game_functions(functions), std::vector<std::string>{});
}

}  // namespace
