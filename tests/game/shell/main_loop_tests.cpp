/*
 * Runs the game's main loop on scripted screen results and compares the calls it makes with the
 * calls expected. A test puts the result words in script_, replaces single game functions through
 * recorder_ where it needs more control, runs main_loop, then reads the recorded calls and guest
 * memory. A result word carries the next mode in its low byte and that mode's parameter in the
 * byte above, so 0x01FE asks for mode 254 with parameter 1. Once the script is used up the runners
 * answer 255, which ends the loop. The location record in guest memory is the state shared between
 * turns: the recorded mode, the location number and a value that space hands on.
 */
#include <gtest/gtest.h>

#include <deque>
#include <ostream>
#include <string>
#include <vector>

#include "game/crt/guest_text.h"
#include "game/records/game_clock.h"
#include "game/records/resource_layout.h"
#include "game/shell/node_pool.h"
#include "game/space/flight/space_leave_check.h"
#include "game/space/scene/space_scene_records.h"
#include "game/records/location_record.h"
#include "runtime/machine/game_fatal_error.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/shell/game_main_test.h"

namespace {

using MainLoop = GameMainTest;

// The signed value -1 as an unsigned word, because recorded arguments are compared as 32-bit
// words.
constexpr std::uint32_t kMinusOne = 0xFFFFFFFF;
constexpr std::uint32_t kLibraryRecord = 0x6107D8;
constexpr std::uint32_t kMode0Sprite = 0x610960;
constexpr std::uint32_t kSoundVolume = 0x502AC4;
constexpr std::uint32_t kWorldPlace = 0x610344;
// The name format of a slot's data file as a save writes it.
constexpr std::uint32_t kSaveFileNameFormat = 0x4F00D3;

// The runners and what follows a location screen, in the order called.
class MainLoopRunners : public GameMainTest {
 public:
  // Keeps the recorded order but drops the music, volume and cursor calls that also belong to a
  // turn, so a case lists just the screens. The leave_location_screen call is kept because whether
  // it follows a location screen depends on that screen's answer.
  std::vector<RecordedCall> runners() const {
    return calls_among({GameFn::mode0_screen_run, GameFn::mode1_screen_run,
                        GameFn::mode2_4_screen_run, GameFn::run_mode4_world,
                        GameFn::mode5_screen_run, GameFn::run_space_mode7,
                        GameFn::run_space_mode9, GameFn::mode10_screen_run,
                        GameFn::mode254_screen_run, GameFn::run_location_screen,
                        GameFn::leave_location_screen});
  }
};

// The two arguments are the parameter from the result word and the pending value handed on from
// space. Both are 0 on the first turn.
const RecordedCall kMode0{GameFn::mode0_screen_run, {0, 0}};
const RecordedCall kMode1{GameFn::mode1_screen_run, {}};
const RecordedCall kMode2{GameFn::mode2_4_screen_run, {1, 0}};
// The world's arguments when the result word has parameter 0: -1 six times, unless a test fakes
// the mode4_default_arg functions that supply them.
const RecordedCall kWorldWithoutPlace{GameFn::run_mode4_world,
                                      {kMinusOne, kMinusOne, kMinusOne, kMinusOne, kMinusOne,
                                       kMinusOne}};
const RecordedCall kSpace7{GameFn::run_space_mode7, {}};
const RecordedCall kSpace9{GameFn::run_space_mode9, {}};
const RecordedCall kMode10{GameFn::mode10_screen_run, {}};

// One case of the result script. Leaving leave_location_screen aside, runners has one entry more
// than script, since the last runner called gives the 255 that ends the run.
struct ScriptedRun {
  const char* name;
  std::deque<std::uint32_t> script;  // the runners' results; then 255
  std::vector<RecordedCall> runners;
  std::uint32_t last_recorded_mode = 255;  // the quit, unless a location screen quits
};

// GoogleTest finds this by its name and prints the case name in a failure message instead of the
// raw bytes of the struct.
void PrintTo(const ScriptedRun& run, std::ostream* out) { *out << run.name; }

class ScriptedRuns : public MainLoopRunners,
                     public ::testing::WithParamInterface<ScriptedRun> {};

TEST_P(ScriptedRuns, RunTheRunnersTheResultWordsAskFor) {
  script_ = GetParam().script;
  // An empty result means that the loop returned normally. The runs that end in a fatal error give
  // 1 instead.
  EXPECT_EQ(run<GameFn::main_loop>(), std::nullopt);
  EXPECT_EQ(runners(), GetParam().runners);
  // An emptied script shows that the loop did not quit before it had taken the scripted results.
  EXPECT_TRUE(script_.empty());
  EXPECT_EQ(rd32(kLocation + kLocationScene), GetParam().last_recorded_mode);
}

// The first word is the answer of the first mode-0 screen. In {0x0A, 0xFF07, 0xFF00}, mode 0 asks
// for mode 10; mode 10 answers parameter 255 with low byte 7, which runs the location screen; that
// screen answers 255 with low byte 0, which resumes mode 10 because the location screen was not
// recorded. Low byte 0x5F (95) resumes in the same way. Mode 5 gets kHeapStart because the library
// record is the first block allocated. The lambda at the end turns the case names into test names,
// so they must be unique and hold no spaces or punctuation.
INSTANTIATE_TEST_SUITE_P(
    Cases, ScriptedRuns,
    ::testing::Values(
        ScriptedRun{"FirstTurnIsMode0WithParameterAndPendingValue0", {}, {kMode0}},
        ScriptedRun{"Mode0TakesItsParameter", {0x0300}, {kMode0, {GameFn::mode0_screen_run, {3, 0}}}},
        ScriptedRun{"DefeatInSpaceRunsMode254WithParameter1",
                    {0x01FE},
                    {kMode0, {GameFn::mode254_screen_run, {1}}}},
        ScriptedRun{"Back255WithLowByte0ResumesTheRecordedMode", {0x0A, 0xFF00}, {kMode0, kMode10, kMode10}},
        ScriptedRun{"Back255WithLowByte95ResumesTheRecordedMode", {0x0A, 0xFF5F}, {kMode0, kMode10, kMode10}},
        ScriptedRun{"Back255WithAnotherLowByteRunsTheLocationScreenWhichIsNeverRecorded",
                    {0x0A, 0xFF07, 0xFF00},
                    {kMode0, kMode10, {GameFn::run_location_screen, {0}},
                     {GameFn::leave_location_screen, {95}}, kMode10}},
        ScriptedRun{"ALocationScreenAnswering255Quits",
                    {0xFF07},
                    {kMode0, {GameFn::run_location_screen, {0}}},
                    0},
        ScriptedRun{"Mode2Answering0GoesBackToMode1", {0x01, 0x02, 0x00}, {kMode0, kMode1, kMode2, kMode1}},
        ScriptedRun{"Mode2Answering0GoesBackToTheWorld",
                    {0x04, 0x02, 0x00},
                    {kMode0, kWorldWithoutPlace, kMode2, kWorldWithoutPlace}},
        ScriptedRun{"Mode2Answering0GoesBackToSpace7", {0x07, 0x02, 0x00}, {kMode0, kSpace7, kMode2, kSpace7}},
        ScriptedRun{"Mode2Answering0GoesBackToSpace9", {0x09, 0x02, 0x00}, {kMode0, kSpace9, kMode2, kSpace9}},
        ScriptedRun{"Mode2Answering0GoesBackToMode0AfterOtherScreens",
                    {0x0A, 0x02, 0x00, 0x0305, 0x02, 0x00},
                    {kMode0, kMode10, kMode2, kMode0,
                     {GameFn::mode5_screen_run, {kHeapStart, 1, 2}}, kMode2, kMode0}},
        ScriptedRun{"Mode5WithoutParameterTakesTheDefaults",
                    {0x05},
                    {kMode0, {GameFn::mode5_screen_run, {kHeapStart, 0, 0}}}}),
    [](const ::testing::TestParamInfo<ScriptedRun>& param) { return param.param.name; });

TEST_F(MainLoop, PreparesItsRecordsBeforeTheFirstTurnAndReleasesTheLibraryRecordAtTheEnd) {
  // The calls that open a turn, before the loop looks at the mode. The turn that quits makes them
  // too, so they are expected twice in a run with one screen.
  const std::vector<RecordedCall> turn = {{GameFn::music_play, {0x4F0872, 0, 0, 0}},
                                          {GameFn::sound_set_master_volume, {0x7FFF}},
                                          {GameFn::push_pop_cursor, {0}}};
  // Answers of `file_exists`: a byte, so 0x100 says that the file is missing.
  const std::uint32_t answers[] = {1, 0, 0x100};
  for (std::uint32_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(answers[i]);
    // The three runs share one fixture, so the calls of the run before have to be dropped.
    recorder_.clear();
    answer(GameFn::file_exists, answers[i]);
    // A run takes two blocks, the library record and then the sprite, and the addresses move on
    // from run to run. Run 1 therefore expects its library record at kHeapStart + 2 *
    // kHeapBlockBytes and its sprite one block higher.
    const std::uint32_t library = kHeapStart + 2 * i * kHeapBlockBytes;
    const std::uint32_t sprite = library + kHeapBlockBytes;
    EXPECT_EQ(run<GameFn::main_loop>(), std::nullopt);
    // The whole call list is compared, so an added, lost or moved call in the start-up fails here.
    // The layer 0xFFFFFF9C is -100 as a signed word.
    std::vector<RecordedCall> expected = {
        {GameFn::mem_alloc, {856, 0, 0x4F0830, 196}},
        {GameFn::library_bits_load, {library}},
        {GameFn::time, {0}},
        {GameFn::srand, {0x12345678}},
        {GameFn::reset_world_position, {}},
        {GameFn::mem_alloc, {184, 0, 0x4F0845, 211}},
        {GameFn::sprite_create, {sprite, 0x4F085A, 0}},
        {GameFn::control_set_layer, {sprite, 0xFFFFFF9C}},
        {GameFn::file_exists, {0x4F0867}}};
    // The answers 0 and 0x100 both have a zero low byte, so both bring the save_game call with -1
    // between the file check and the first turn.
    if (answers[i] != 1) expected.push_back({GameFn::save_game, {kMinusOne}});
    expected.insert(expected.end(), turn.begin(), turn.end());
    expected.push_back(kMode0);
    expected.insert(expected.end(), turn.begin(), turn.end());  // the turn that quits
    expected.push_back({GameFn::mem_release, {library}});
    EXPECT_EQ(recorder_.calls(), expected);
    // The start sets the location number to 95. That is why leave_location_screen gets 95 in the
    // scripted case that runs a location screen without entering a location first.
    EXPECT_EQ(rd32(kLocation + kLocationNumber), 95u);
    EXPECT_EQ(rd32(kLibraryRecord), library);
    EXPECT_EQ(rd32(kMode0Sprite), sprite);
  }
}

// Before it looks for the initial saved game, the start finishes the saves
// that were cut short: it looks for the data file of every slot, the initial
// one's first (here each is there, so no temporary file is put back), then
// for the new files that saves cut short left beside them.
TEST_F(MainLoop, LooksForEverySlotsDataFileBeforeTheInitialSavedGame) {
  // The loop builds the names from text in guest memory, so the format and the directory are put
  // there first. Slot 3 then gives C:\GAME3.SAV.
  poke_text(kSaveFileNameFormat, "%sGAME%d.SAV");
  poke_text(kInstallDirectoryText, "C:\\");
  std::vector<std::string> looked_for;
  // The recorder keeps argument words, not the text they point to, so the name is read while the
  // call is running. The answer 0 says that the file is there.
  recorder_.fake(GameFn::access, 2, [&looked_for](const RecordedCall& call) {
    looked_for.push_back(read_guest_text(call.arguments[0]));
    return 0u;
  });
  EXPECT_EQ(run<GameFn::main_loop>(), std::nullopt);
  std::vector<std::string> slots;
  for (int number = 0; number <= 9; ++number)
    slots.push_back("C:\\GAME" + std::to_string(number) + ".SAV");
  // The ten data files come first, then five names for each slot, made by replacing the last
  // letter: GAME0.SA$, GAME0.SA#, GAME0.SA~, GAME0.SA! and GAME0.SA_. That makes 60 names.
  std::vector<std::string> expected = slots;
  for (const std::string& slot : slots)
    for (const char mark : {'$', '#', '~', '!', '_'})
      expected.push_back(slot.substr(0, slot.size() - 1) + mark);
  EXPECT_EQ(looked_for, expected);
  const std::vector<RecordedCall> order = calls_among({GameFn::access, GameFn::file_exists});
  // One call more than the 60 names, and that one is last, so file_exists runs once and after the
  // whole search. The assertion also keeps back() from being used on an empty list.
  ASSERT_EQ(order.size(), expected.size() + 1);
  EXPECT_EQ(order.back().function, GameFn::file_exists);
}

TEST_F(MainLoop, EachTurnEmptiesTheCursorStack) {
  // The answers for three turns. The first pops four times and stops at 0, the second pops twice
  // and stops at -1, and the third pops once before the loop quits. The popping goes on while the
  // answer is above 0 as a signed number.
  std::deque<std::uint32_t> depths = {3, 2, 1, 0, 1, kMinusOne, 0};
  recorder_.fake(GameFn::push_pop_cursor, 1, [&depths](const RecordedCall&) {
    const std::uint32_t depth = depths.front();
    depths.pop_front();
    return depth;
  });
  script_ = {0x0A};
  run<GameFn::main_loop>();
  EXPECT_EQ(calls_among({GameFn::push_pop_cursor, GameFn::mode0_screen_run,
                         GameFn::mode10_screen_run}),
            (std::vector<RecordedCall>{{GameFn::push_pop_cursor, {0}},
                                       {GameFn::push_pop_cursor, {0}},
                                       {GameFn::push_pop_cursor, {0}},
                                       {GameFn::push_pop_cursor, {0}},
                                       {GameFn::mode0_screen_run, {0, 0}},
                                       {GameFn::push_pop_cursor, {0}},
                                       {GameFn::push_pop_cursor, {0}},
                                       {GameFn::mode10_screen_run, {}},
                                       {GameFn::push_pop_cursor, {0}}}));
}

// A space screen: its leave flag and mode set before it, what it finds, and
// the clock moved on while it runs.
struct SpaceVisit {
  std::uint32_t leave_flag, mode_entered, handed_value, clock;
};

TEST_F(MainLoop, ASpaceModeLeavesTheClockAsItWasAndAsksWhetherSpaceMustBeLeft) {
  for (const std::uint32_t mode : {7u, 9u}) {
    SCOPED_TRACE(mode);
    recorder_.clear();
    // The flag, the mode and the handed value start with values that differ from the expected
    // ones, so the test can tell that the loop writes them before the space screen runs.
    wr32(kGameClock, 0x1000);
    wr32(0x610DF8, 1);
    wr32(0x610AE8, 1);
    wr32(kSoundVolume, 0x1234);
    wr32(kLocation + kLocationSecondActorRecord, 0x5555);
    SpaceVisit seen{};
    const GameFn space = mode == 7 ? GameFn::run_space_mode7 : GameFn::run_space_mode9;
    // Notes what the loop prepared, then moves the clock on by 5000 as a running screen would. The
    // result 0x12348001 has a dirty high half: just its low word 0x8001 counts, and it reaches
    // space_after_mode_check sign-extended as 0xFFFF8001.
    recorder_.fake(space, 0, [&seen](const RecordedCall&) {
      seen = {rd32(0x610DF8), rd32(0x610AE8), rd32(kLocation + kLocationSecondActorRecord),
              rd32(kGameClock)};
      wr32(kGameClock, 0x1000 + 5000);
      return 0x12348001u;
    });
    // Space must be left for good: mode 254 with parameter 1.
    recorder_.fake(GameFn::space_after_mode_check, 1,
                   [](const RecordedCall&) { return 0x000101FEu; });
    // The clock is read inside the next screen, because it has to be back at 0x1000 before that
    // screen starts and not just when the loop ends.
    std::uint32_t clock_in_mode254 = 0;
    recorder_.fake(GameFn::mode254_screen_run, 1, [&clock_in_mode254](const RecordedCall&) {
      clock_in_mode254 = rd32(kGameClock);
      return 0xFFu;
    });
    script_ = {mode};
    run<GameFn::main_loop>();
    EXPECT_EQ(seen.leave_flag, 0u);
    EXPECT_EQ(seen.mode_entered, mode);
    EXPECT_EQ(seen.handed_value, 0u);
    EXPECT_EQ(clock_in_mode254, 0x1000u);
    // The effect is played after the check and before the next screen, with the word at
    // kSoundVolume as its last argument.
    EXPECT_EQ(calls_among({space, GameFn::space_after_mode_check, GameFn::sound_play_effect_kind,
                           GameFn::mode254_screen_run}),
              (std::vector<RecordedCall>{{space, {}},
                                         {GameFn::space_after_mode_check, {0xFFFF8001}},
                                         {GameFn::sound_play_effect_kind, {0, 3, 8, 0, 0x1234}},
                                         {GameFn::mode254_screen_run, {1}}}));
  }
}

TEST_F(MainLoop, TheLeaveRequestOfTheMode7ScreenEndsSpaceInTheInGameMenu) {
  GameFunctionFakes built;
  // Here the check after a space mode is the game's own function, not a recorded answer, so the
  // test covers the loop and the check together.
  built.install(GameFn::space_after_mode_check, &game_function<&space_after_mode_check>);
  kPlayerShipSystemsPointer.set(0);
  // The result 7 alone would ask for space again. The request set here makes the check answer mode
  // 254 with parameter 1 instead, so space runs once.
  recorder_.fake(GameFn::run_space_mode7, 0, [](const RecordedCall&) {
    kSpaceLeaveRequest.set(1);
    return 7u;
  });
  recorder_.fake(GameFn::mode254_screen_run, 1, [](const RecordedCall&) { return 0xFFu; });
  script_ = {7};

  run<GameFn::main_loop>();

  EXPECT_EQ(calls_among({GameFn::run_space_mode7, GameFn::mode254_screen_run}),
            (std::vector<RecordedCall>{{GameFn::run_space_mode7, {}},
                                       {GameFn::mode254_screen_run, {1}}}));
  EXPECT_EQ(SpaceFrameState::leave.get(), 1);
}

TEST_F(MainLoop, AValueThatSpaceHandsOnGoesToTheNextMode0ScreenOnly) {
  // The first visit hands 0x4444 on and goes to space again, where nothing
  // is handed on; the visit after the next mode-0 screen hands nothing on.
  std::uint32_t visits = 0;
  recorder_.fake(GameFn::run_space_mode9, 0, [&visits](const RecordedCall&) {
    if (++visits == 1) {
      wr32(kLocation + kLocationSecondActorRecord, 0x4444);
      return 0x09u;
    }
    return 0u;
  });
  // Only the mode-0 screens draw on this script, as the space screen has its own answers. The
  // order is mode 0, visit 1, visit 2, mode 0 with 0x4444, visit 3, mode 0 with 0. The value thus
  // outlives a second space visit and is used up by the screen that receives it.
  script_ = {0x09, 0x09};
  run<GameFn::main_loop>();
  EXPECT_EQ(visits, 3u);
  EXPECT_EQ(calls_among({GameFn::mode0_screen_run}),
            (std::vector<RecordedCall>{kMode0,
                                       {GameFn::mode0_screen_run, {0, 0x4444}},
                                       kMode0}));
}

TEST_F(MainLoop, WithoutAParameterTheWorldTakesTheConstantsCalledInAddressOrder) {
  // Each constant answers its own signed word above a dirty high half.
  const GameFn in_address_order[] = {GameFn::mode4_default_arg6, GameFn::mode4_default_arg5,
                                     GameFn::mode4_default_arg4, GameFn::mode4_default_arg3,
                                     GameFn::mode4_default_arg2, GameFn::mode4_default_arg1};
  for (std::uint32_t k = 0; k < 6; ++k) {
    // For k = 0 this is 0x7777FFF6, the answer for argument 6, and the world must get it as
    // 0xFFFFFFF6, which is -10. A distinct word for each argument shows up any two that are
    // swapped.
    const std::uint32_t word = 0x7777FFF0 + (6 - k);  // argument 6 - k: -16 + (6 - k)
    recorder_.fake(in_address_order[k], 0, [word](const RecordedCall&) { return word; });
  }
  script_ = {0x04};
  run<GameFn::main_loop>();
  EXPECT_EQ(recorder_.calls_of(GameFn::run_mode4_world),
            (std::vector<RecordedCall>{{GameFn::run_mode4_world,
                                        {0xFFFFFFF1, 0xFFFFFFF2, 0xFFFFFFF3, 0xFFFFFFF4,
                                         0xFFFFFFF5, 0xFFFFFFF6}}}));
  std::vector<RecordedCall> constant_calls;
  for (const GameFn constant : in_address_order) constant_calls.push_back({constant, {}});
  // Unpacks the array because calls_among is given its functions as a braced list. The calls run
  // from argument 6 down to argument 1, the reverse of the order in which they are passed.
  const auto& [a, b, c, d, e, f] = in_address_order;
  EXPECT_EQ(calls_among({a, b, c, d, e, f}), constant_calls);
}

TEST_F(MainLoop, WithAParameterTheWorldTakesThePlaceReferenceByItsType) {
  struct PlaceCase {
    std::uint16_t type_word, last_word;
    std::vector<std::uint32_t> arguments;
  };
  // The last word goes to the sixth argument in the rows where bits 4 to 7 of the type word are 4
  // (0x0045, 0x0140), and to the fifth where they are 3 or 12 (0x0035, 0x00C4). The other of the
  // two arguments stays -1. The word 0x8000 shows that the last word is sign-extended.
  const PlaceCase cases[] = {
      {0x0045, 0x7FFF, {0xFFFF8001, 2, 3, kMinusOne, kMinusOne, 0x7FFF}},
      {0x0140, 0x8000, {0xFFFF8001, 2, 3, kMinusOne, kMinusOne, 0xFFFF8000}},
      {0x0035, 0x7FFF, {0xFFFF8001, 2, 3, kMinusOne, 0x7FFF, kMinusOne}},
      {0x00C4, 0x0001, {0xFFFF8001, 2, 3, kMinusOne, 1, kMinusOne}},
  };
  for (const PlaceCase& place : cases) {
    recorder_.clear();
    // Three little-endian words: 0x8001, 2 and 3. The first is negative as a signed word, so the
    // world gets it as 0xFFFF8001.
    poke_bytes(kWorldPlace, {0x01, 0x80, 0x02, 0x00, 0x03, 0x00});
    wr16(kWorldPlace + 6, place.type_word);
    wr16(kWorldPlace + 8, place.last_word);
    script_ = {0x0104};
    run<GameFn::main_loop>();
    EXPECT_EQ(recorder_.calls_of(GameFn::run_mode4_world),
              (std::vector<RecordedCall>{{GameFn::run_mode4_world, place.arguments}}))
        << place.type_word;
  }
}

// The location that the mode-1 screen chose: where the entry takes the
// player, and the location number after it.
struct ChosenLocation {
  std::uint32_t destination, entered, number, screen_flag;
};

TEST_F(MainLoop, TheChosenLocationIsEnteredSetUpGivenItsPlacedObjectsInOrderAndShown) {
  // Destination 8 is entered as 5, while destination 3 is entered unchanged.
  for (const ChosenLocation& chosen : {ChosenLocation{8, 5, 12, 1}, ChosenLocation{3, 3, 6, 0}}) {
    SCOPED_TRACE(chosen.destination);
    recorder_.clear();
    wr32(kLocation + kLocationDestination, chosen.destination);
    wr32(kLocation + kLocationDestinationScene, 0x30);
    wr32(kLocation + kLocationDestinationVariant, 0x21);
    constexpr std::uint32_t kNodes = 0x710000;
    // Three list nodes of 12 bytes: an object, a value and the address of the next node. The 0 in
    // the last one ends the list.
    poke_words(kNodes, {0x100, 7, kNodes + 12, 0x200, 8, kNodes + 24, 0x300, 9, 0});
    wr32(kLocation + location_list(LocationList::placed), kNodes);
    const std::uint32_t number = chosen.number;
    // Entering a location is what sets its number, so the fake has to write it: the loop later
    // passes that number to leave_location_screen.
    recorder_.fake(GameFn::location_enter, 2, [number](const RecordedCall&) {
      wr32(kLocation + kLocationNumber, number);
      return 0u;
    });
    // The three calls get the same record address, filled anew for each object. Its four words are
    // therefore copied during the call; afterwards the record would show just the last object.
    std::vector<std::vector<std::uint32_t>> placed;
    recorder_.fake(GameFn::location_place_object, 4, [&placed](const RecordedCall& call) {
      placed.push_back({rd32(call.arguments[0]), rd32(call.arguments[0] + 4),
                        rd32(call.arguments[0] + 8), rd32(call.arguments[0] + 12)});
      return 0u;
    });
    // Mode 0 asks for mode 1, which answers 0x0B to enter the chosen location. The location screen
    // then asks for mode 10.
    script_ = {0x01, 0x0B, 0x0A};
    run<GameFn::main_loop>();

    const std::vector<RecordedCall> places = recorder_.calls_of(GameFn::location_place_object);
    ASSERT_EQ(places.size(), 3u);
    const std::uint32_t record = places[0].arguments[0];
    const RecordedCall turn{GameFn::music_play, {0x4F0872, 0, 0, 0}};
    // No turn opening stands between the mode-1 screen and the location, because the answer 0x0B
    // is carried out within the same turn, with its own music call. The next turn opens after
    // leave_location_screen.
    const std::vector<RecordedCall> expected = {
        turn, kMode0,
        turn, kMode1,
        {GameFn::music_play, {0x4F0873, 0, 0, 0}},
        {GameFn::mode0_screen_release, {1}},
        {GameFn::fade_sound_and_palette, {2, 3}},
        {GameFn::dialogue_text_reset, {}},
        {GameFn::location_enter, {chosen.entered, 0}},
        {GameFn::location_setup_scene, {0x30, 0}},
        {GameFn::redraw_location_screen, {}},
        {GameFn::location_place_object, {record, 0, 1, 7}},
        {GameFn::location_place_object, {record, 0, 1, 8}},
        {GameFn::location_place_object, {record, 0, 1, 9}},
        {GameFn::run_location_screen, {chosen.screen_flag}},
        {GameFn::leave_location_screen, {chosen.number}},
        turn, kMode10,
        turn};
    EXPECT_EQ(calls_among({GameFn::music_play, GameFn::mode0_screen_run, GameFn::mode1_screen_run,
                           GameFn::mode10_screen_run, GameFn::mode0_screen_release,
                           GameFn::fade_sound_and_palette, GameFn::dialogue_text_reset,
                           GameFn::location_enter, GameFn::location_setup_scene,
                           GameFn::redraw_location_screen, GameFn::location_place_object,
                           GameFn::run_location_screen, GameFn::leave_location_screen}),
              expected);
    EXPECT_EQ(placed, (std::vector<std::vector<std::uint32_t>>{
                          {0x100, 0, 0, 7}, {0x200, 0, 0, 8}, {0x300, 0, 0, 9}}));
    EXPECT_EQ(rd32(kLocation + kLocationArrivalVariant), 0x21u);
  }
}

TEST_F(MainLoop, ALocationScreenAnswering255AfterTheMode1ScreenQuits) {
  // The 255 from the location screen ends the loop before leave_location_screen, which an answer
  // such as 0x0A does reach.
  script_ = {0x01, 0x0B, 0xFF};
  EXPECT_EQ(run<GameFn::main_loop>(), std::nullopt);
  EXPECT_EQ(calls_among({GameFn::run_location_screen, GameFn::leave_location_screen,
                         GameFn::mode0_screen_run}),
            (std::vector<RecordedCall>{kMode0, {GameFn::run_location_screen, {1}}}));
}

TEST_F(MainLoop, LeavingForTheMenuOrTheLocationScreenClearsTheRebuildByteAndThePendingValue) {
  // From space, which hands a value on: to mode 254, and back to the
  // location screen (the parameter 255 with a low byte other than 0 or 95).
  for (const std::uint32_t from_space : {0x00FEu, 0xFF07u}) {
    SCOPED_TRACE(from_space);
    recorder_.clear();
    // Leaves both things that the loop has to clear: the pending value and the rebuild byte. Going
    // straight to mode 0 from here would pass 0x4444 on.
    recorder_.fake(GameFn::run_space_mode9, 0, [from_space](const RecordedCall&) {
      wr32(kLocation + kLocationSecondActorRecord, 0x4444);
      wr8(kLocation + kLocationRebuildPending, 1);
      return from_space;
    });
    std::vector<std::uint32_t> rebuild_seen;
    recorder_.fake(GameFn::mode0_screen_run, 2, [this, &rebuild_seen](const RecordedCall&) {
      rebuild_seen.push_back(rd8(kLocation + kLocationRebuildPending));
      // A call is recorded before its fake runs, so the count is 1 during the first mode-0 screen,
      // which asks for space 9. The second screen quits.
      return recorder_.calls_of(GameFn::mode0_screen_run).size() == 1 ? 0x09u : 0xFFu;
    });
    script_ = {0x00, 0x00};  // the menu or location screen, then mode 0
    run<GameFn::main_loop>();
    EXPECT_EQ(recorder_.calls_of(GameFn::mode0_screen_run),
              (std::vector<RecordedCall>{kMode0, kMode0}));
    EXPECT_EQ(rebuild_seen, (std::vector<std::uint32_t>{0, 0}));
  }
}

TEST_F(MainLoop, AFailedAllocationEndsTheGameAsOutOfMemory) {
  for (const std::uint32_t size : {856u, 184u}) {
    SCOPED_TRACE(size);
    recorder_.clear();
    // The fatal error of the first round would otherwise still be in force in the second.
    reset_game_fatal_error();
    // 856 bytes is the library record and 184 the sprite. The library bits are loaded between the
    // two allocations, so the number of load calls tells which one failed.
    failing_allocations_ = {size};
    EXPECT_EQ(run<GameFn::main_loop>(), 1u);
    EXPECT_EQ(printed().back(), "Out of memory");
    EXPECT_EQ(recorder_.calls_of(GameFn::library_bits_load).size(), size == 856 ? 0u : 1u);
    EXPECT_TRUE(recorder_.calls_of(GameFn::sprite_create).empty());
    EXPECT_TRUE(recorder_.calls_of(GameFn::control_set_layer).empty());
    EXPECT_TRUE(recorder_.calls_of(GameFn::mode0_screen_run).empty());
    EXPECT_EQ(recorder_.calls_of(GameFn::remove_keyboard).size(), 1u);  // the shutdown ran
  }
}

TEST_F(MainLoop, AModeThatNoRowRunsEndsTheGameNamingIt) {
  // Mode 3 with parameter 1. The message names the mode alone, not the whole word 0x0103.
  script_ = {0x0103};
  EXPECT_EQ(run<GameFn::main_loop>(), 1u);
  EXPECT_EQ(printed().back(), "Unknown game mode 3");
  EXPECT_EQ(log_count("game fatal: Unknown game mode 3\n"), 1u);
  EXPECT_EQ(debug_lines().size(), 2u);
  EXPECT_EQ(debug_lines().at(0).back(), 3u);
  EXPECT_EQ(recorder_.calls_of(GameFn::mode0_screen_run).size(), 1u);
  // The mode is recorded before a runner is looked for, so the unknown mode is already in the
  // location record when the game ends.
  EXPECT_EQ(rd32(kLocation + kLocationScene), 3u);
}

}  // namespace
