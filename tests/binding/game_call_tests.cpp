/*
 * Calls game functions by name, by guest address and through the machine's indirect calls, jumps,
 * returns and interrupts, and checks what is left in the CPU record and on the guest stack.
 * ScopedGameFunction lends a registry slot to a small native body until the object goes; list_push
 * usually serves as the callee and list_append as the caller or the jump target. The bodies report
 * through globals, which the fixture does not clear, so a test that counts calls or collects names
 * resets its global first. Many checks come down to esp, which returns to its starting point
 * unless a body or a frame moves it.
 */
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "game/all_bindings/bind_game_functions.h"
#include "game/binding/game_function.h"
#include "runtime/machine/bios_data.h"
#include "runtime/machine/dispatch.h"
#include "runtime/machine/interrupts.h"
#include "runtime/platform/large_stack.h"
#include "tests/support/guest_machine_test.h"

namespace {

using GameCall = GuestMachineTest;

// Guest entries of a few registry functions the tests lend their slots to.
constexpr std::uint32_t kListPush = 0x42B4C5;
constexpr std::uint32_t kListAppend = 0x42B4FA;

std::uint32_t g_seen_return = 0;
std::uint32_t g_seen_esp = 0;

// While a body runs, esp still points at the return address and the arguments lie above it, so the
// word read here is what the caller pushed.
std::uint32_t subtract(std::uint32_t a, std::int32_t b) {
  g_seen_return = rd32(g_cpu.esp);
  g_seen_esp = g_cpu.esp;
  return a - static_cast<std::uint32_t>(b);
}

// Meant for the list_append slot: the return address that the inner call pushes depends on the
// slot this body is entered through.
std::uint32_t call_subtract_from_list_append(std::uint32_t a, std::uint32_t b) {
  return game_call<GameFn::list_push>(a, b);
}

std::uint8_t byte_one() { return 0x01; }
std::int16_t word_minus_two() { return -2; }
void do_nothing() {}
std::uint32_t g_counter = 0;
void count_call() { ++g_counter; }
void jump_to_list_append() { leave_by_jump(kListAppend); }
std::uint32_t g_target_expected = 0;
// Reads the expected return from the running function's own record, because after a jump it was
// set by the function that jumped here.
std::uint32_t record_expected_and_return_77() {
  g_target_expected = g_current_game_function->expected_return;
  return 77;
}
int g_case_ran = 0;
// Each table entry is a guest address. One that matches no guest_case is entered as a game
// function, which is how an entry of kListAppend reaches mark_case_three.
void switch_on_table(std::uint32_t index) {
  guest_switch(rd32(0x9000 + 4 * index), guest_case(0x41BE87, [] { g_case_ran = 1; }),
               guest_case(0x41BEDF, [] { g_case_ran = 2; }));
}
void mark_case_three() { g_case_ran = 3; }
// Adds one on the way back from each level, so the result equals the depth only if no level is
// lost.
std::uint32_t recurse(std::uint32_t depth) {
  if (depth == 0) return 0;
  return game_call<GameFn::list_push>(depth - 1) + 1;
}
void record_return_address() { g_seen_return = rd32(g_cpu.esp); }
std::uint32_t g_frame_flags = 0;
// Reads the third word of the interrupt frame, the flags, which lies above the return address and
// the code segment. It then spoils ebx so that the test can see whether delivery restores it.
void clobber_ebx() {
  g_frame_flags = rd32(g_cpu.esp + 8);
  g_cpu.ebx = 0xDEAD;
}
void pop_four_too_many() { g_cpu.esp += 4; }
// Returns like a routine that removes its own two arguments: the return
// address moves up over them.
std::uint32_t add_and_remove_own_arguments(std::uint32_t a, std::uint32_t b) {
  // On entry esp points at the return address, esp+4 at a and esp+8 at b. The return address
  // overwrites b, which is harmless because both arguments were already read into native
  // parameters.
  wr32(g_cpu.esp + 8, rd32(g_cpu.esp));
  g_cpu.esp += 8;
  return a + b;
}
// The order in which the two inner calls run does not matter: either way the sum is 2a + 3 and esp
// rises by 16.
std::uint32_t call_own_argument_remover_twice(std::uint32_t a) {
  return game_call<GameFn::list_push>(a, 1u) + game_call<GameFn::list_push>(a, 2u);
}
// A native function written for the CPU record: esp and eax are the record's.
void record_return_and_answer_on_the_record(GameFn) {
  g_seen_return = rd32(g_cpu.esp);
  g_seen_esp = g_cpu.esp;
  g_cpu.eax = rd32(g_cpu.esp + 4) * 2;
  g_cpu.esp += 4;
}
void chain_to_the_default_keyboard_handler() { leave_by_jump(0xFFF00009); }
GuestByValue<3> g_seen_record{};
std::uint32_t g_seen_after = 0;
std::uint32_t take_record_between(std::uint32_t before, GuestByValue<3> record,
                                  std::uint32_t after) {
  g_seen_esp = g_cpu.esp;
  g_seen_record = record;
  g_seen_after = after;
  return before;
}

}  // namespace

TEST_F(GameCall, ArgumentsComeFromTheStackAndTheResultGoesToEax) {
  ScopedGameFunction fake(GameFn::list_push, &game_function<&subtract>);
  const std::uint32_t esp = g_cpu.esp;
  EXPECT_EQ(game_call<GameFn::list_push>(10u, 3), 7u);
  EXPECT_EQ(g_cpu.eax, 7u);
  EXPECT_EQ(g_cpu.esp, esp);
  EXPECT_EQ(g_seen_esp, esp - 12);  // two arguments and the return address
  EXPECT_EQ(g_seen_return, 0u);     // the test itself is no game function
}

// With two arguments, entry esp is top-12. The body moves it to top-4, the return takes it to top,
// and the caller still removes its 8 argument bytes, which gives top+8.
TEST_F(GameCall, ABodyThatMovesEspHandsTheMovedStackBackToEveryCaller) {
  ScopedGameFunction remover(GameFn::list_push, &game_function<&add_and_remove_own_arguments>);
  ScopedGameFunction caller(GameFn::list_append,
                            &game_function<&call_own_argument_remover_twice>);
  EXPECT_EQ(game_call<GameFn::list_push>(4u, 5u), 9u);
  EXPECT_EQ(g_cpu.esp, kTestStackTop + 8);
  g_cpu.esp = kTestStackTop;
  EXPECT_EQ(game_call_address(kListPush, 4u, 5u), 9u);
  EXPECT_EQ(g_cpu.esp, kTestStackTop + 8);
  // Nested: each inner call leaves the caller's esp 8 higher, and the caller
  // returns from where its own stack then stands.
  g_cpu.esp = kTestStackTop;
  // The outer call enters at top-8 and the two inner calls raise esp by 16 to top+8, where its
  // return address is now read. Zero is what a call from the test expects there. Popping that word
  // and removing one argument ends at top+16.
  wr32(kTestStackTop + 8, 0);  // the word that the caller's return check then meets
  EXPECT_EQ(game_call<GameFn::list_append>(10u), 23u);
  EXPECT_EQ(g_cpu.eax, 23u);
  EXPECT_EQ(g_cpu.esp, kTestStackTop + 16);
}

TEST_F(GameCall, AFunctionWrittenForTheRecordSeesTheStackAndAnswersThere) {
  ScopedGameFunction fake(GameFn::list_push, &record_return_and_answer_on_the_record);
  EXPECT_EQ(game_call_returning_to<GameFn::list_push>(0x4100AA, 21u), 42u);
  EXPECT_EQ(g_seen_return, 0x4100AAu);
  EXPECT_EQ(g_seen_esp, kTestStackTop - 8);
  EXPECT_EQ(g_cpu.esp, kTestStackTop);
  EXPECT_EQ(game_call_address(kListPush, 5u), 10u);
  EXPECT_EQ(g_cpu.esp, kTestStackTop);
  // Called as a HostFunction, an adapted function runs on the record too.
  const HostFunction adapted = &game_function<&subtract>;
  g_cpu.esp = kTestStackTop - 12;
  // The words are the return address 0 and the arguments 9 and 2. The adapted function takes off
  // only the return address, so esp ends at top-8 with the arguments left for the caller.
  poke_words(g_cpu.esp, {0, 9, 2});
  adapted(GameFn::list_push);
  EXPECT_EQ(g_cpu.eax, 7u);
  EXPECT_EQ(g_cpu.esp, kTestStackTop - 8);
}

// The entry is handed an esp one word below the one in the record. EXPECT_EXIT runs the call in a
// child process, so the parent survives and can look for the fatal line in the log.
TEST_F(GameCall, CheckedBuildsStopAnEntryWhoseEspIsNotTheRecords) {
  if (!kCheckedCalls) GTEST_SKIP() << "release builds trust the caller's esp";
  const GameEntry entry = game_function<&do_nothing>.entry;
  EXPECT_EXIT(entry(GameFn::list_push, kTestStackTop - 4), ::testing::ExitedWithCode(1), "");
  EXPECT_NE(log_text().find("FATAL: a game function was entered with esp 007ffffc while the CPU "
                            "record holds 00800000"),
            std::string::npos)
      << log_text();
}

TEST_F(GameCall, AStructurePassedByValueLiesOnTheStackWordByWordBetweenItsNeighbours) {
  ScopedGameFunction fake(GameFn::list_push, &game_function<&take_record_between>);
  const std::uint32_t esp = g_cpu.esp;
  EXPECT_EQ(game_call<GameFn::list_push>(7u, GuestByValue<3>{{1, 2, 3}}, 9u), 7u);
  // The words are 7, then 1, 2, 3, then 9: 20 bytes and 4 for the return address. The record
  // therefore starts at esp+8, its last word is at esp+16, and the argument after it is at esp+20.
  EXPECT_EQ(g_seen_esp, esp - 24);  // five argument words and the return address
  EXPECT_EQ(rd32(g_seen_esp + 8), 1u);
  EXPECT_EQ(rd32(g_seen_esp + 16), 3u);
  EXPECT_EQ(g_seen_record.words, (std::array<std::uint32_t, 3>{1, 2, 3}));
  EXPECT_EQ(g_seen_after, 9u);
  EXPECT_EQ(g_cpu.esp, esp);
}

TEST_F(GameCall, ANestedCallPushesTheCallersEntryAddress) {
  ScopedGameFunction callee(GameFn::list_push, &game_function<&subtract>);
  ScopedGameFunction caller(GameFn::list_append, &game_function<&call_subtract_from_list_append>);
  EXPECT_EQ(game_call<GameFn::list_append>(5u, 1u), 4u);
  // The return address is the caller's entry, not an address inside its body; a call made by the
  // test itself pushes 0.
  EXPECT_EQ(g_seen_return, kListAppend);
}

TEST_F(GameCall, FakesAreSeenThroughTheMapToo) {
  ScopedGameFunction fake(GameFn::list_push, &game_function<&subtract>);
  EXPECT_EQ(game_call_address(kListPush, 9u, 4), 5u);
  EXPECT_EQ(g_cpu.esp, kTestStackTop);
}

TEST_F(GameCall, AFakeHoldsItsEntryThroughBindingAndTheBoundFunctionReturnsWhenItGoes) {
  // list_push is built: binding puts it back over the stop.
  const HostFunction bound = game_function_entry(GameFn::list_push);
  unbind_game_functions();
  const HostFunction not_built = game_function_entry(GameFn::list_push);
  // If the bound function and the stop were the same, the comparisons below could not tell whether
  // binding had taken effect.
  ASSERT_NE(bound, not_built);
  {
    ScopedGameFunction older(GameFn::list_push, &game_function<&byte_one>);
    auto newer = std::make_unique<ScopedGameFunction>(GameFn::list_push,
                                                      &game_function<&subtract>);
    bind_game_functions();
    EXPECT_EQ(game_function_entry(GameFn::list_push), &game_function<&subtract>);
    unbind_game_functions();
    EXPECT_EQ(game_function_entry(GameFn::list_push), &game_function<&subtract>);
    bind_game_functions();
    // The older fake answers once the newer goes, and not the other way round.
    newer.reset();
    EXPECT_EQ(game_function_entry(GameFn::list_push), &game_function<&byte_one>);
  }
  // The last binding call made under the fakes was bind_game_functions, so the slot now shows the
  // bound function and not the stop.
  EXPECT_EQ(game_function_entry(GameFn::list_push), bound);

  auto first = std::make_unique<ScopedGameFunction>(GameFn::list_push, &game_function<&byte_one>);
  ScopedGameFunction second(GameFn::list_push, &game_function<&subtract>);
  // Removing the older fake out of order must not disturb the newer one, which still holds the
  // slot.
  first.reset();
  EXPECT_EQ(game_function_entry(GameFn::list_push), &game_function<&subtract>);
}

// A byte result replaces only the low byte, so 0xAABBCCDD becomes 0xAABBCC01. The word result then
// starts from that value: -2 is 0xFFFE in 16 bits, which gives 0xAABBFFFE.
TEST_F(GameCall, NarrowResultsKeepTheRestOfEax) {
  ScopedGameFunction byte_result(
      GameFn::list_push, &game_function<&byte_one>);
  g_cpu.eax = 0xAABBCCDD;
  game_call<GameFn::list_push>();
  EXPECT_EQ(g_cpu.eax, 0xAABBCC01u);
  ScopedGameFunction word_result(
      GameFn::list_push, &game_function<&word_minus_two>);
  game_call<GameFn::list_push>();
  EXPECT_EQ(g_cpu.eax, 0xAABBFFFEu);
}

TEST_F(GameCall, APendingExpectedReturnIsUsedAndCleared) {
  // The callee's return check compares against the pending value, which
  // differs from the stacked one: it continues at the stacked address.
  g_counter = 0;
  ScopedGameFunction callee(GameFn::list_push, &game_function<&do_nothing>);
  ScopedGameFunction continuation(GameFn::list_append, &game_function<&count_call>);
  g_pending_return = 0x12345678;
  game_call_returning_to<GameFn::list_push>(kListAppend);
  // A value left pending would be taken by the next game function as its own expected return.
  EXPECT_EQ(g_pending_return, 0u);
  EXPECT_EQ(g_counter, 1u);
}

// The jump pushes no return address of its own: list_append returns in place of list_push to
// 0x4100AA, its 77 reaches the first caller, and esp still balances.
TEST_F(GameCall, LeavingByAJumpHandsTheExpectedReturnOn) {
  ScopedGameFunction jumper(GameFn::list_push, &game_function<&jump_to_list_append>);
  ScopedGameFunction target(GameFn::list_append,
                            &game_function<&record_expected_and_return_77>);
  EXPECT_EQ(game_call_returning_to<GameFn::list_push>(0x4100AA), 77u);
  EXPECT_EQ(g_target_expected, 0x4100AAu);
  EXPECT_EQ(g_cpu.esp, kTestStackTop);
}

TEST_F(GameCall, GuestSwitchRunsTheCaseNamedByTheTableEntry) {
  ScopedGameFunction switcher(GameFn::list_push, &game_function<&switch_on_table>);
  ScopedGameFunction unknown_case(GameFn::list_append, &game_function<&mark_case_three>);
  poke_words(0x9000, {0x41BE87, 0x41BEDF, kListAppend});
  // The result global is not reset between rounds, but neighbouring rounds expect different values
  // (2, 1, 3), so a stale one cannot pass.
  for (std::uint32_t index : {1u, 0u, 2u}) {
    game_call<GameFn::list_push>(index);
    EXPECT_EQ(g_case_ran, index == 0 ? 1 : index == 1 ? 2 : 3);
    EXPECT_EQ(g_cpu.esp, kTestStackTop);
  }
}

TEST_F(GameCall, GuestFrameGivesLocalsAnAddressForItsLifetime) {
  {
    GuestFrame frame(10);
    // The 10 bytes asked for are rounded up to whole words, 12, which keeps esp aligned. The
    // destructor gives them back.
    EXPECT_EQ(frame.address(), kTestStackTop - 12);
    EXPECT_EQ(g_cpu.esp, kTestStackTop - 12);
  }
  EXPECT_EQ(g_cpu.esp, kTestStackTop);
}

TEST_F(GameCall, DeepGuestRecursionFitsTheGameStack) {
  constexpr std::uint32_t kDepth = 300000;
  // Every level pushes one argument and a return address, 8 bytes, so 300001 calls take about 2.4
  // MB of guest stack. The native frames nest just as deep, hence the large host stack.
  g_cpu.esp = 0x0F000000;
  ScopedGameFunction recursion(GameFn::list_push, &game_function<&recurse>);
  std::uint32_t result = 0;
  ASSERT_TRUE(run_on_large_stack([&] { result = game_call<GameFn::list_push>(kDepth); }));
  EXPECT_EQ(result, kDepth);
  EXPECT_EQ(g_cpu.esp, 0x0F000000u);
}

TEST_F(GameCall, NotBuiltFunctionStopsWithItsName) {
  // Unbinding puts a stop in the slot, which ends the process and names the function and its
  // address in the log.
  unbind_game_functions();
  EXPECT_EXIT(game_call<GameFn::list_push>(1u, 2u), ::testing::ExitedWithCode(1), "");
  EXPECT_NE(log_text().find("FATAL: game function list_push at 0042b4c5 is not built yet"),
            std::string::npos);
}

using Dispatch = GuestMachineTest;

// Results are compared as pointers, so a lookup must return the map's own entry and not a copy.
// The misses probe just outside both ends of the map and the extremes of the address range.
TEST_F(Dispatch, FindsEveryMapEntryAndNothingBetween) {
  for (std::size_t i = 0; i < kGuestMapCount; ++i)
    EXPECT_EQ(rt_find_host_function(kGuestMap[i].guest_address), &kGuestMap[i]);
  const std::uint32_t first = kGuestMap[0].guest_address;
  const std::uint32_t last = kGuestMap[kGuestMapCount - 1].guest_address;
  for (std::uint32_t between : {0x410004u, first - 1, last + 1, 0u, 0xFFFFFFFFu})
    EXPECT_EQ(rt_find_host_function(between), nullptr) << std::hex << between;
  rt_unbind_guest_map();
  EXPECT_EQ(rt_find_host_function(kListPush), nullptr);
}

namespace {

// A value that stands for no entry, set before each call so that an earlier result cannot pass for
// a new one.
constexpr GameFn kNoneEntered = static_cast<GameFn>(0xFFFF);
GameFn g_entered_function = kNoneEntered;
void record_entry(GameFn self) { g_entered_function = self; }

GameFn entered_by_call_through_the_map(std::uint32_t target) {
  g_entered_function = kNoneEntered;
  rt_call_indirect(target, 0x410100);
  return g_entered_function;
}

}  // namespace

TEST_F(Dispatch, ACallThroughTheMapEntersTheFunctionBoundAtEachEntry) {
  // Every slot gets the same fake, so only the GameFn it is handed tells which function was
  // entered. The vector keeps the fakes in place until the test ends.
  std::vector<std::unique_ptr<ScopedGameFunction>> fakes;
  for (std::size_t i = 0; i < kGuestMapCount; ++i)
    fakes.push_back(std::make_unique<ScopedGameFunction>(kGuestMap[i].function, &record_entry));
  for (std::size_t i = 0; i < kGuestMapCount; ++i)
    ASSERT_EQ(entered_by_call_through_the_map(kGuestMap[i].guest_address), kGuestMap[i].function)
        << std::hex << kGuestMap[i].guest_address;
}

TEST_F(Dispatch, ACallThroughTheMapRunsThePendingPollAndHonoursTheProgramEntry) {
  ScopedGameFunction start(GameFn::program_start, &record_entry);
  ScopedGameFunction push(GameFn::list_push, &record_entry);
  // The call must clear the flag as well as reach its target.
  g_poll_flag.store(1);
  EXPECT_EQ(entered_by_call_through_the_map(kListPush), GameFn::list_push);
  EXPECT_EQ(g_poll_flag.load(), 0u);
  // From here the program entry wins over the map at the same address, although list_push still
  // has its fake.
  rt_bind_program_entry(kListPush);
  EXPECT_EQ(entered_by_call_through_the_map(kListPush), GameFn::program_start);
}

TEST_F(Dispatch, TheProgramEntryRunsTheStartUpWhateverTheMapBindsThere) {
  rt_bind_program_entry(kListPush);
  EXPECT_EQ(rt_find_host_function(kListPush)->function, GameFn::program_start);
  // There is one program entry at a time: binding the new one gives kListPush back to list_push.
  // Unbinding the map drops the program entry too.
  rt_bind_program_entry(0x00500000);  // an entry outside the map's range
  EXPECT_EQ(rt_find_host_function(0x00500000)->function, GameFn::program_start);
  EXPECT_EQ(rt_find_host_function(kListPush)->function, GameFn::list_push);
  rt_unbind_guest_map();
  EXPECT_EQ(rt_find_host_function(0x00500000), nullptr);
}

TEST_F(Dispatch, IndirectCallToTheTimerDefaultHandlerTicksAndRunsTheHookedUserTick) {
  g_counter = 0;
  ScopedGameFunction handler(GameFn::list_append,
                             &game_function<&count_call, ReturnFrame::interrupt>);
  rt_set_pm_vector(kUserTickVector, kListAppend);
  // Makes room for the return word, which the call takes off again, so esp must end at the top.
  g_cpu.esp -= 4;
  rt_call_indirect(0xFFF00008, 0x410100);
  EXPECT_EQ(rd32(kBiosTickCount), 1u);
  EXPECT_EQ(g_counter, 1u);
  EXPECT_EQ(g_cpu.esp, kTestStackTop);
  EXPECT_EQ(log_text().find("left esp off"), std::string::npos);
}

// Each target removes a frame of its own size: 12 bytes, 8 bytes and 12 bytes. Esp goes back to
// the top between them so that each is measured alone, and the tick count shows that none of them
// ran the timer.
TEST_F(Dispatch, MagicTargetsTakeTheirFramesOff) {
  rt_jump_indirect(0xFFF00021, 0x410100);
  EXPECT_EQ(g_cpu.esp, kTestStackTop + 12);
  g_cpu.esp = kTestStackTop;
  rt_return_indirect(0xFFF000F0, 0x410100);  // no sound driver: only the far frame
  EXPECT_EQ(g_cpu.esp, kTestStackTop + 8);
  g_cpu.esp = kTestStackTop;
  rt_return_to_magic(0xFFF000FD);
  EXPECT_EQ(g_cpu.esp, kTestStackTop + 12);
  EXPECT_EQ(rd32(kBiosTickCount), 0u);
}

// Calls and jumps report both the target and where they came from, while rt_call_guest has only
// the target to name.
TEST_F(Dispatch, UnknownTargetsAreFatal) {
  EXPECT_EXIT(rt_call_indirect(0x410004, 0x410100), ::testing::ExitedWithCode(1), "");
  EXPECT_NE(log_text().find("FATAL: call to unknown code 00410004 from 00410100"),
            std::string::npos);
  EXPECT_EXIT(rt_jump_indirect(0x410004, 0x410200), ::testing::ExitedWithCode(1), "");
  EXPECT_NE(log_text().find("FATAL: jump to unknown code 00410004 from 00410200"),
            std::string::npos);
  EXPECT_EXIT(rt_call_guest(0x500000), ::testing::ExitedWithCode(1), "");
  EXPECT_NE(log_text().find("FATAL: rt_call_guest: no function at 00500000"), std::string::npos);
}

TEST_F(Dispatch, CallGuestReturnsThroughTheMagicAddress) {
  ScopedGameFunction entry(GameFn::list_push, &game_function<&record_return_address>);
  rt_call_guest(kListPush);
  EXPECT_EQ(g_seen_return, 0xFFF000FFu);
  EXPECT_EQ(g_cpu.esp, kTestStackTop);
}

TEST_F(Dispatch, HookedFunctionsAreFoundByTheirExactName) {
  std::uint32_t address = 0;
  const HookEntry* hook = rt_find_hooked_function("N_hr_flush", &address);
  ASSERT_NE(hook, nullptr);
  EXPECT_EQ(hook->function, GameFn::N_hr_flush);
  EXPECT_EQ(address, 0x42769Fu);
  address = 1;
  EXPECT_EQ(rt_find_hooked_function("n_hr_flush", &address), nullptr);
  // A failed lookup leaves the caller's address variable untouched.
  EXPECT_EQ(address, 1u);
}

TEST_F(Dispatch, DeliveredInterruptRestoresRegistersAndReportsAnUnbalancedHandler) {
  ScopedGameFunction balanced(GameFn::list_push,
                              &game_function<&clobber_ebx, ReturnFrame::interrupt>);
  g_cpu.ebx = 7;
  rt_deliver_interrupt(kListPush);
  EXPECT_EQ(g_frame_flags, 0x202u);
  EXPECT_EQ(g_cpu.ebx, 7u);
  EXPECT_EQ(g_cpu.esp, kTestStackTop);
  EXPECT_EQ(log_text().find("left esp off"), std::string::npos);

  ScopedGameFunction unbalanced(GameFn::list_append,
                                &game_function<&pop_four_too_many, ReturnFrame::interrupt>);
  rt_deliver_interrupt(kListAppend);
  // Delivery puts esp back itself, so a faulty handler is reported in the log but does not shift
  // the interrupted code's stack.
  EXPECT_EQ(g_cpu.esp, kTestStackTop);
  EXPECT_NE(log_text().find("irq: handler 0042b4fa left esp off by 4"), std::string::npos);
}

// The jump hands its expected return on, but a default vector is no game function that would take
// it. If it stayed pending, the next function would compare its return address with the wrong
// caller.
TEST_F(Dispatch, AHandlerChainingToADefaultVectorLeavesNoReturnPending) {
  ScopedGameFunction handler(
      GameFn::list_push, &game_function<&chain_to_the_default_keyboard_handler, ReturnFrame::interrupt>);
  rt_deliver_interrupt(kListPush);
  EXPECT_EQ(g_pending_return, 0u);
  EXPECT_EQ(g_cpu.esp, kTestStackTop);

  // The next game function checks its return against its own caller.
  ScopedGameFunction next(GameFn::list_append, &game_function<&subtract>);
  EXPECT_EQ(game_call<GameFn::list_append>(5u, 2), 3u);
}

namespace {

std::vector<std::string> g_entered;

void replacement_of_the_flush(std::uint32_t argument) {
  g_entered.push_back("replacement " + std::to_string(argument));
}
void games_own_flush() { g_entered.push_back("game's own"); }

}  // namespace

// The map holds rt_hook_hr_flush at the address of N_hr_flush, so the call enters the replacement.
// This fake does not continue, so the game's own function stays out of the list.
TEST_F(Dispatch, ANamedEntryPointIsCalledThroughItsReplacementInTheMap) {
  g_entered.clear();
  ScopedGameFunction replacement(GameFn::rt_hook_hr_flush,
                                 &game_function<&replacement_of_the_flush>);
  ScopedGameFunction own(GameFn::N_hr_flush, &game_function<&games_own_flush>);
  game_call_named_entry<GameFn::N_hr_flush>(7u);
  EXPECT_EQ(g_entered, std::vector<std::string>{"replacement 7"});
  EXPECT_EQ(g_cpu.esp, kTestStackTop);
}

TEST_F(Dispatch, TheRuntimesReplacementContinuesIntoTheGamesOwnFunction) {
  g_entered.clear();
  // Only the game's own function is faked here; the bound replacement runs and must go on into it.
  ScopedGameFunction own(GameFn::N_hr_flush, &game_function<&games_own_flush>);
  game_call_named_entry<GameFn::N_hr_flush>();
  EXPECT_EQ(g_entered, std::vector<std::string>{"game's own"});
  EXPECT_EQ(g_cpu.esp, kTestStackTop);
}
