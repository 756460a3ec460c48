/*
 * Runs the start-up over recorded neighbours and compares the calls it makes, in order and with
 * their arguments. `run` answers nullopt when the start-up comes back and the guest's exit code
 * when it ended the program, so one comparison tells the outcomes apart. The plain tests cover the
 * full order, a real record's life from start-up to shutdown, the mouse range and the absent CD.
 * The parameterised suite then lets one neighbour fail at a time and checks everything recorded
 * after that call. Recorded calls pile up, so a test that runs the game code more than once clears
 * the recorder in between.
 */
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "game/crt/stream_records.h"
#include "game/records/resource_layout.h"
#include "game/shell/game_startup.h"
#include "game/space/scene/space_scene_records.h"
#include "game/space/screen9/mode9_screen.h"
#include "runtime/machine/game_fatal_error.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/shell/game_main_test.h"

namespace {

using GameStartup = GameMainTest;

// Guest address of the callback handed to `open_resource_archive`, compared only as an argument.
constexpr std::uint32_t kRunUiPassAndFlush = 0x413C73;

TEST_F(GameStartup, StartsEverySubsystemInOrderAndKeepsTheSpaceRecords) {
  // Without the switch `video_config_load` would drop out of the list below.
  wr8(kVideoConfigurationSwitch, 1);
  EXPECT_EQ(run<GameFn::game_startup>(), std::nullopt);

  // The start-up chooses the buffers behind these arguments, so the recorded calls themselves go
  // into the expected list. That fixes their place and number; the addresses are checked further
  // down by how they relate.
  const std::vector<RecordedCall> stats = recorder_.calls_of(GameFn::stat);
  ASSERT_EQ(stats.size(), 2u);
  // The whole list is compared, so an added, missing or moved call fails the test. The timer's
  // 0x4000 is a divisor of the PC timer clock: 1193182 / 16384 gives about 72.8 Hz.
  const std::vector<RecordedCall> expected = {
      {GameFn::debug_monitor_init, {}},
      {GameFn::read_config_file, {}},
      stats[0],
      {GameFn::video_config_load, {0x4F091A, 1}},
      {GameFn::install_keyboard, {}},
      {GameFn::install_timer, {}},
      {GameFn::video_startup, {}},
      {GameFn::init_mouse, {}},
      {GameFn::set_timer_rate, {0x4000}},
      {GameFn::mouse_set_x_range, {0, 639}},
      {GameFn::hide_mouse_cursor, {}},
      {GameFn::mouse_set_y_range, {0, 479}},
      {GameFn::add_resource_file, {0x4F09D8}},
      stats[1],  // the loading animation's path: not there
      {GameFn::open_resource_archive, {kRunUiPassAndFlush}},
      {GameFn::sound_init, {}},
      {GameFn::cursor_startup, {}},
      {GameFn::load_fonts, {}},
      {GameFn::sprite_names_load, {}},
      {GameFn::movie_catalogue_load, {}},
      {GameFn::set_blit_key_colour, {13}},
      {GameFn::world_startup, {}},
      {GameFn::load_text_table, {}},
      {GameFn::load_indexed_resource, {0x6101C0}},
      {GameFn::space_mode9_startup, {}},
      {GameFn::space_mode7_startup, {}},
      {GameFn::ship_systems_startup, {0}},
      {GameFn::ship_select_system_profile, {4}},
      {GameFn::objects_startup, {}},
      {GameFn::events_load_initial, {}},
      {GameFn::mode0_sounds_load, {}},
      {GameFn::show_mouse_cursor, {}},
      {GameFn::install_critical_error_handler, {}},
  };
  EXPECT_EQ(recorder_.calls(), expected);
  // Both paths lie in one buffer with the status record behind it.
  EXPECT_EQ(stats[0].arguments, stats[1].arguments);
  // The path buffer is 100 bytes long. This is the limit that the 120-character directory in the
  // CD test exceeds.
  EXPECT_EQ(stats[0].arguments[1], stats[0].arguments[0] + 100);
  // Each pointer must hold what its own start-up answered; three different answers would show a
  // mix-up.
  EXPECT_EQ(kMode9ScreenPointer.get(), kMode9Screen);
  EXPECT_EQ(kMode7ScreenPointer.get(), kMode7Screen);
  EXPECT_EQ(kPlayerShipSystemsPointer.get(), kShipSystems);
  // The stack is balanced again after all the guest calls.
  EXPECT_EQ(g_cpu.esp, kTestStackTop);
}

TEST_F(GameStartup, TheRealMode9RecordIsMadeAtStartUpAndFreedAtShutdown) {
  // For the length of this test the real functions stand in place of the fixture's answers; both
  // are needed, as the shutdown must release what the real start-up allocated.
  const ScopedGameFunction startup(GameFn::space_mode9_startup,
                                   &game_function<&space_mode9_startup>);
  const ScopedGameFunction shutdown(GameFn::space_mode9_shutdown,
                                    &game_function<&space_mode9_shutdown>);
  EXPECT_EQ(run<GameFn::game_startup>(), std::nullopt);
  const std::vector<RecordedCall> allocations = calls_among({GameFn::mem_alloc});
  ASSERT_FALSE(allocations.empty());
  const std::uint32_t record = kMode9ScreenPointer.get();
  EXPECT_NE(record, 0u);
  // The first argument is the size, 204 bytes, and the last the line number passed along with the
  // call.
  EXPECT_EQ(allocations.front().arguments,
            (std::vector<std::uint32_t>{204, 0x4F7755, 0x4F7740, 323}));
  EXPECT_EQ(rd8(record), 1);

  // `record` was read beforehand because the shutdown zeroes the global pointer; clearing the
  // recorder leaves only the shutdown's own releases to count.
  recorder_.clear();
  EXPECT_EQ(run<GameFn::game_shutdown>(), std::nullopt);
  EXPECT_EQ(kMode9ScreenPointer.get(), 0u);
  const std::vector<RecordedCall> frees = calls_among({GameFn::mem_free});
  ASSERT_EQ(frees.size(), 1u);
  EXPECT_EQ(frees[0].arguments, (std::vector<std::uint32_t>{record, 0x4F78E6, 419}));
}

TEST_F(GameStartup, WithoutTheVideoConfigurationSwitchNoConfigurationIsLoaded) {
  run<GameFn::game_startup>();
  EXPECT_TRUE(recorder_.calls_of(GameFn::video_config_load).empty());
}

TEST_F(GameStartup, TheVerticalMouseRangeIsTwiceTheFrameWithTheMouseSwitchZero) {
  // A 480-line frame ends at 479, and twice its height at 2 * 480 - 1 = 959. The value 0x80000000
  // shows that the switch is compared with zero, not by its sign or its low bits.
  for (const auto& [mouse_switch, bottom] : {std::pair{0u, 959u}, std::pair{1u, 479u},
                                             std::pair{0x80000000u, 479u}}) {
    recorder_.clear();
    wr32(kMouseSwitch, mouse_switch);
    run<GameFn::game_startup>();
    EXPECT_EQ(recorder_.calls_of(GameFn::mouse_set_y_range),
              (std::vector<RecordedCall>{{GameFn::mouse_set_y_range, {0, bottom}}}))
        << mouse_switch;
  }
}

TEST_F(GameStartup, WithoutTheCdTheMessageGoesToStandardErrorAndTheStatusIsAFailure) {
  poke_text(0x4F08D1, "Insert the game CD");
  // Longer than the 100-byte path buffer even before the file name is added.
  const std::string too_long(120, 'X');
  for (const std::string& cd : {std::string("E:\\"), too_long}) {
    SCOPED_TRACE(cd.size());
    recorder_.clear();
    // The runtime keeps the fatal message for the exit status, so the second round must not find
    // the first one's.
    reset_game_fatal_error();
    poke_text(kCdDirectoryText, cd);
    EXPECT_EQ(run<GameFn::game_startup>(), 0u);

    // A path that does not fit the buffer is not asked for.
    const std::vector<RecordedCall> stats = recorder_.calls_of(GameFn::stat);
    // At this point only the debug monitor has been started, so it alone is shut down and the full
    // shutdown does not run.
    std::vector<RecordedCall> expected = {{GameFn::debug_monitor_init, {}},
                                          {GameFn::read_config_file, {}}};
    expected.insert(expected.end(), stats.begin(), stats.end());
    const std::vector<RecordedCall> ending = {
        {GameFn::fprintf, {kStandardErrorStream, 0x4F08D1}},
        {GameFn::debug_monitor_shutdown, {}},
        {GameFn::exit, {0}}};
    expected.insert(expected.end(), ending.begin(), ending.end());
    EXPECT_EQ(recorder_.calls(), expected);
    EXPECT_EQ(stats.size(), cd == too_long ? 0u : 1u);

    ::testing::internal::CaptureStderr();
    // The guest exits with 0 even here; the runtime turns that into 1 because a fatal message was
    // reported, and repeats the message on the host's standard error.
    EXPECT_EQ(rt_program_exit_status(0), 1);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "merix: Insert the game CD\n");
  }
  // Unlike the recorder, the log is not cleared between the rounds, hence two entries.
  EXPECT_EQ(log_count("game fatal: Insert the game CD\n"), 2u);
}

// A start-up failure that ends the program through the fatal error.
struct StartupFailure {
  const char* name;
  std::function<void(GameMainTest&)> arrange;
  GameFn failing;  // the call whose answer fails
  // In the cases below, 1 for the configuration and the devices, 0 for the three space records.
  std::uint32_t exit_code;
  // Address of the text that `puts` prints once the shutdown is done.
  std::uint32_t message;
  std::vector<RecordedCall> printed_first;  // what the failure prints at once
  // For each line the format's address, followed by its arguments.
  std::vector<std::vector<std::uint32_t>> debug_lines;
  // Whether the case sets the video switch; the expected shutdown depends on it.
  bool video_configuration;
};

// GoogleTest calls this to show a parameter; otherwise it would dump the structure's bytes.
void PrintTo(const StartupFailure& failure, std::ostream* out) { *out << failure.name; }

class StartupFailures : public GameMainTest,
                        public ::testing::WithParamInterface<StartupFailure> {};

TEST_P(StartupFailures, EndWithTheirCodeAndMessageAfterTheWholeShutdown) {
  const StartupFailure& failure = GetParam();
  // The failing answer has to be in place before the start-up runs.
  failure.arrange(*this);
  EXPECT_EQ(run<GameFn::game_startup>(), failure.exit_code);

  std::vector<RecordedCall> expected = failure.printed_first;
  // The recorder holds only the format of a `debug_printf`; the arguments are compared separately
  // through `debug_lines()`.
  for (const std::vector<std::uint32_t>& line : failure.debug_lines)
    expected.push_back({GameFn::debug_printf, {line[0]}});
  const std::vector<RecordedCall> shutdown = shutdown_calls(false, failure.video_configuration);
  expected.insert(expected.end(), shutdown.begin(), shutdown.end());
  expected.push_back({GameFn::puts, {failure.message}});
  expected.push_back({GameFn::exit, {failure.exit_code}});
  // Calls up to the failing one are left out, so a case need not repeat the successful part of the
  // start-up.
  EXPECT_EQ(calls_after(failure.failing), expected);
  EXPECT_EQ(debug_lines(), failure.debug_lines);
  EXPECT_EQ(log_count("game fatal:"), 1u);
}

const std::vector<RecordedCall> kNoPrint;
const std::vector<std::vector<std::uint32_t>> kNoLines;

INSTANTIATE_TEST_SUITE_P(
    Cases, StartupFailures,
    ::testing::Values(
        StartupFailure{"VideoConfiguration",
                       [](GameMainTest& test) {
                         wr8(kVideoConfigurationSwitch, 1);
                         test.answer(GameFn::video_config_load, 0);
                       },
                       GameFn::video_config_load, 1, 0x4F091D, kNoPrint, kNoLines, true},
        StartupFailure{"Timer",
                       [](GameMainTest& test) {
                         // The devices report failure with -1, the configuration and the space
                         // records with 0. This case also prints a first text at once, ahead of
                         // the shutdown.
                         test.answer(GameFn::install_timer, 0xFFFFFFFF);
                       },
                       GameFn::install_timer, 1, 0x4F0957, {{GameFn::puts, {0x4F0939}}}, kNoLines,
                       false},
        StartupFailure{"Video",
                       [](GameMainTest& test) {
                         test.answer(GameFn::video_startup, 0xFFFFFFFF);
                       },
                       GameFn::video_startup, 1, 0x4F0974, kNoPrint, kNoLines, false},
        StartupFailure{"Mouse",
                       [](GameMainTest& test) { test.answer(GameFn::init_mouse, 0xFFFFFFFF); },
                       GameFn::init_mouse, 1, 0x4F09A8, kNoPrint, kNoLines, false},
        StartupFailure{"Mode9Screen",
                       [](GameMainTest& test) {
                         // A record that cannot be made leaves two debug lines before the
                         // shutdown, the second carrying a line number such as 422.
                         test.answer(GameFn::space_mode9_startup, 0);
                       },
                       GameFn::space_mode9_startup, 0, 0x4F0A7C,
                       kNoPrint, {{0x4F0A42, 0x4F0A25}, {0x4F0A58, 0x4F0A46, 422}}, false},
        StartupFailure{"Mode7Screen",
                       [](GameMainTest& test) {
                         test.answer(GameFn::space_mode7_startup, 0);
                       },
                       GameFn::space_mode7_startup, 0, 0x4F0AF1,
                       kNoPrint, {{0x4F0AB7, 0x4F0A99}, {0x4F0ACD, 0x4F0ABB, 427}}, false},
        StartupFailure{"ShipSystems",
                       [](GameMainTest& test) {
                         test.answer(GameFn::ship_systems_startup, 0);
                       },
                       GameFn::ship_systems_startup, 0, 0x4F0B7E,
                       kNoPrint, {{0x4F0B44, 0x4F0B0F}, {0x4F0B5A, 0x4F0B48, 432}}, false}),
    [](const ::testing::TestParamInfo<StartupFailure>& param) { return param.param.name; });

}  // namespace
