/*
 * Runs the diagnostic entries that sit in front of some of the game's functions, and checks both
 * the log lines they write and that the game's function still runs. The fixture writes a small
 * space scene into guest memory and puts counting fakes in place of the game's functions. A test
 * sets MX_CAMLOG or MX_MSGLOG, changes the scene, enters a hook, then compares the log text and
 * the counts in g_runs. The switches must be set before the first hook call, because the entries
 * read them once. The last test installs a raw fake instead, to see the registers and stack as the
 * entry left them.
 */
#include "runtime/host/diagnostic_entries.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "game/binding/game_function.h"
#include "game/records/code_word_flags.h"
#include "game/records/game_clock.h"
#include "game/records/movie_video_mode.h"
#include "game/space/scene/space_scene_records.h"
#include "runtime/machine/cpu_state.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/support/game_function_fakes.h"
#include "tests/support/guest_machine_test.h"

namespace {

// A space scene: the camera, its shot, a ship it shows, that ship's target,
// and the ship list.
constexpr std::uint32_t kCamera = 0x00300000;
constexpr std::uint32_t kShot = 0x00300100;
constexpr std::uint32_t kShotRoutine = 0x0048A010;
constexpr std::uint32_t kSubject = 0x00310000;
constexpr std::uint32_t kTarget = 0x00320000;
constexpr std::uint32_t kList = 0x00330000;
constexpr std::uint32_t kText = 0x00340000;
constexpr std::uint32_t kClock = 1234;
// Not in the game's part of guest memory.
constexpr std::uint32_t kBeyondGame = 0x10000000;

// How often each of the game's own functions ran, and how many camera
// records and message lines had been written when it did.
struct GameRuns {
  int camera = 0;
  int message = 0;
  int warp = 0;
  int warp2 = 0;
  std::uint32_t camera_records_seen = 0;
  std::size_t message_lines_seen = 0;
};
GameRuns g_runs;
// The fakes are plain functions with no fixture at hand, so they reach the log through this
// pointer. SetUp has to set it before game_message can run.
std::size_t (*g_count_lines)(const char*) = nullptr;

// Copies the record count at the moment the game's function runs. Whether the current frame is
// already counted tells if the entry logs before or after this call.
void game_camera() {
  ++g_runs.camera;
  g_runs.camera_records_seen = g_diagnostic_entries.camera_records;
}
// Counts the message lines already in the log, so a test can tell that the entry wrote its line
// first.
void game_message(std::uint32_t, std::uint32_t) {
  ++g_runs.message;
  g_runs.message_lines_seen = g_count_lines("msg t=");
}
void game_warp(std::uint32_t) { ++g_runs.warp; }
void game_warp2(std::uint32_t) { ++g_runs.warp2; }

// Reads angles[0] to angles[2] without a check, so the caller must pass at least three.
void set_ship(std::uint32_t address, const Vec3fValue& position,
              const std::vector<std::uint32_t>& angles, std::uint32_t target) {
  const ShipRecord ship(address);
  ship.position().set(position);
  for (std::uint32_t i = 0; i < 3; ++i) ship.angles().angle(i).set(angles[i]);
  ship.target().set(target);
}

class DiagnosticEntries : public GuestMachineTest {
 protected:
  void SetUp() override {
    GuestMachineTest::SetUp();
    // The entry state is global and counts the camera records written. Without a fresh one, a test
    // would start with part of its record budget used.
    g_diagnostic_entries = DiagnosticEntryState{};
    g_runs = GameRuns{};
    current_ = this;
    // A lambda converts to a plain function pointer only when it captures nothing, so it finds the
    // fixture through the static current_.
    g_count_lines = [](const char* what) { return current_->log_count(what); };
    fakes_.install(GameFn::N_dbg_camera, &game_function<&game_camera>);
    fakes_.install(GameFn::N_dbg_msg, &game_function<&game_message>);
    fakes_.install(GameFn::N_dbg_warp, &game_function<&game_warp>);
    fakes_.install(GameFn::N_dbg_warp2, &game_function<&game_warp2>);
    wr32(kGameClock, kClock);
    set_up_scene();
  }
  void TearDown() override {
    g_diagnostic_entries = DiagnosticEntryState{};
    GuestMachineTest::TearDown();
  }

  // Writes all the scene's links and values again, so a test that breaks one link per case can
  // call it between cases. The ship list pointer is 0 here, which keeps the ships line out of the
  // log until a test sets a list.
  static void set_up_scene() {
    kSpaceCameraPointer.set(kCamera);
    const SpaceCamera camera(kCamera);
    for (std::uint32_t i = 0; i < 3; ++i) camera.view_angles().angle(i).set(i + 1);
    camera.position().set({10.5f, -2.0f, 300.0f});
    camera.shot().set(kShot);
    CameraShot(kShot).routine().set(kShotRoutine);
    CameraShot(kShot).subject().set(kSubject);
    set_ship(kSubject, {1.25f, 2.5f, -3.75f}, {100, 200, 16383}, kTarget);
    set_ship(kTarget, {7.0f, 8.0f, 9.0f}, {4, 5, 6}, 0);
    kShipListPointer.set(0);
  }

  static void run_camera() { game_call_returning_to<GameFn::rt_hook_dbg_camera>(0x4828A0); }
  static void run_message(std::uint32_t panel, std::uint32_t text) {
    game_call_returning_to<GameFn::rt_hook_dbg_msg>(0x48D000, panel, text);
  }

  // The camera's log lines, each without its line end.
  std::vector<std::string> logged(const std::string& prefix) const {
    std::vector<std::string> lines;
    const std::string text = log_text();
    // The search resumes at the end of the matched line, so a line that holds the prefix twice is
    // still returned once. If the last line has no line end, end is npos: substr takes the rest,
    // and the next find from npos ends the loop.
    for (std::size_t at = 0; (at = text.find(prefix, at)) != std::string::npos;) {
      const std::size_t end = text.find('\n', at);
      lines.push_back(text.substr(at, end - at));
      at = end;
    }
    return lines;
  }

  GameFunctionFakes fakes_;
  static DiagnosticEntries* current_;
};

DiagnosticEntries* DiagnosticEntries::current_ = nullptr;

// The camera position is printed with one decimal, while the ship positions in the next two parts
// have two. Angles are plain decimal integers.
constexpr const char* kCameraPart = "cam t=1234 fn=0048a010 ang=1,2,3 pos=10.5,-2.0,300.0";
constexpr const char* kSubjectPart = " subj=00310000 p=1.25,2.50,-3.75 a=100,200,16383";
constexpr const char* kTargetPart = " tgt=00320000 p=7.00,8.00,9.00";

struct CameraCase {
  const char* name;
  // Runs after set_up_scene, so it has to break just the one link that the case is about.
  void (*change)();
  std::string line;
};

TEST_F(DiagnosticEntries, TheCameraRecordFollowsValidPointersOnly) {
  // The record follows camera, shot, subject and target in turn, and the line ends at the first
  // link that can't be followed. Without a target the tgt part is missing, without a subject both
  // ship parts are, and without a shot the routine also reads 00000000. The subject at 0xFFFFFF00
  // lies 256 bytes below the end of the 32-bit range, where address plus offset can wrap round to
  // a small number.
  const CameraCase cases[] = {
      {"all valid", [] {}, std::string(kCameraPart) + kSubjectPart + kTargetPart},
      {"no target", [] { ShipRecord(kSubject).target().set(0); },
       std::string(kCameraPart) + kSubjectPart},
      {"target beyond the game", [] { ShipRecord(kSubject).target().set(kBeyondGame); },
       std::string(kCameraPart) + kSubjectPart},
      {"no subject", [] { CameraShot(kShot).subject().set(0); }, kCameraPart},
      {"subject at the top of guest memory", [] { CameraShot(kShot).subject().set(0xFFFFFF00); },
       kCameraPart},
      {"no shot", [] { SpaceCamera(kCamera).shot().set(0); },
       "cam t=1234 fn=00000000 ang=1,2,3 pos=10.5,-2.0,300.0"},
      {"shot beyond the game", [] { SpaceCamera(kCamera).shot().set(kBeyondGame); },
       "cam t=1234 fn=00000000 ang=1,2,3 pos=10.5,-2.0,300.0"},
  };
  set_env("MX_CAMLOG", "1");
  for (const CameraCase& c : cases) {
    SCOPED_TRACE(c.name);
    set_up_scene();
    c.change();
    const std::size_t before = logged("cam t=").size();
    run_camera();
    const std::vector<std::string> lines = logged("cam t=");
    ASSERT_EQ(lines.size(), before + 1);
    EXPECT_EQ(lines.back(), c.line);
  }
  EXPECT_EQ(g_runs.camera, static_cast<int>(std::size(cases)));
  // The seventh and last run finds six records, so its own was not yet counted when the game's
  // function ran.
  EXPECT_EQ(g_runs.camera_records_seen, std::size(cases) - 1) << "logged after the game's function";
  EXPECT_EQ(log_count("ships t="), 0u);
}

TEST_F(DiagnosticEntries, TheShipsLineListsTheFirstEightValidShipsWithTheirIndexes) {
  set_env("MX_CAMLOG", "1");
  kShipListPointer.set(kList);
  ShipList list(kList);
  list.count().set(10);
  // The limit of eight applies to list slots, not to ships found. Slots 0, 3, 4 and 7 hold valid
  // ships and are logged. Slots 8 and 9 are valid too but stay out, although only four ships have
  // been listed by then.
  const std::uint32_t ships[10] = {kSubject, 0,       kBeyondGame, kTarget, 0x00350000,
                                   0,        0,       0x00360000,  kTarget, kSubject};
  for (std::uint32_t i = 0; i < 10; ++i) list.ship(i).set(ships[i]);
  set_ship(0x00350000, {}, {7, 8, 9}, 0);
  // The angle 0xFFFFFFFF has to appear as 4294967295, which shows that angles are printed
  // unsigned.
  set_ship(0x00360000, {}, {0xFFFFFFFF, 0, 1}, 0);

  run_camera();
  EXPECT_EQ(logged("ships t="), std::vector<std::string>{
                                    "ships t=1234 0:00310000:100,200,16383 3:00320000:4,5,6 "
                                    "4:00350000:7,8,9 7:00360000:4294967295,0,1"});

  // Slots 0 and 1 remain in range, and slot 1 is 0, so one ship is left.
  list.count().set(2);
  run_camera();
  EXPECT_EQ(logged("ships t=").back(), "ships t=1234 0:00310000:100,200,16383");

  // A list outside the game's memory drops the ships line but not the camera line, hence two of
  // the former and three of the latter.
  kShipListPointer.set(kBeyondGame);
  run_camera();
  EXPECT_EQ(logged("ships t=").size(), 2u);
  EXPECT_EQ(logged("cam t=").size(), 3u);
}

TEST_F(DiagnosticEntries, CameraRecordsStopAfter4001FramesAndNeedACamera) {
  set_env("MX_CAMLOG", "1");
  kShipListPointer.set(kList);
  // An empty list still gives a ships line in each recorded frame, which is why both counts reach
  // 4001 below.
  ShipList(kList).count().set(0);

  // Frames without a camera write nothing, the ships neither, and use none of the budget.
  kSpaceCameraPointer.set(0);
  run_camera();
  kSpaceCameraPointer.set(kBeyondGame);
  run_camera();
  EXPECT_EQ(log_count("cam t="), 0u);
  EXPECT_EQ(log_count("ships t="), 0u);

  kSpaceCameraPointer.set(kCamera);
  for (std::uint32_t frame = 0; frame < kCameraRecordBudget + 5; ++frame) run_camera();
  EXPECT_EQ(log_count("cam t="), 4001u);
  EXPECT_EQ(log_count("ships t="), 4001u);
  // The game's function runs in all frames: 4001 recorded, 5 past the budget and 2 without a
  // camera.
  EXPECT_EQ(g_runs.camera, 4001 + 5 + 2);
}

struct MessageCase {
  const char* name;
  std::vector<std::uint8_t> text;  // poked at kText
  // Passed to the hook, and differs from kText in the two cases where the text must not be read.
  std::uint32_t address;
  std::string logged_text;
};

// Adds no terminator. A case that needs a zero byte at an exact place appends it itself.
std::vector<std::uint8_t> bytes_of(const std::string& text) { return {text.begin(), text.end()}; }

TEST_F(DiagnosticEntries, MessagesAreLoggedUpToTheirFirstControlCharacterAndAtMost63) {
  const std::string hundred = [] {
    std::string text;
    for (int i = 0; i < 100; ++i) text.push_back(static_cast<char>('A' + i % 26));
    return text;
  }();
  // The limits are tested from both sides: 31 cuts the text while a space, 32, is kept, and 63
  // characters fit whole while 100 are cut to 63. Bytes 0xE9 and 0xFF are negative as signed
  // characters, so a signed comparison with 32 would cut there. An address that can't be read
  // still gives a line, with empty quotes.
  const MessageCase cases[] = {
      {"a message", bytes_of(std::string("Shields down") + '\0'), kText, "Shields down"},
      {"100 characters", bytes_of(hundred), kText, hundred.substr(0, 63)},
      {"63 characters", bytes_of(hundred.substr(0, 63) + '\0'), kText, hundred.substr(0, 63)},
      {"cut at a line feed", bytes_of("Hull\nbreach"), kText, "Hull"},
      {"cut at a character 31", {'a', 'b', 31, 'c', 0}, kText, "ab"},
      {"characters above 127 are kept", {'c', 0xE9, 0xFF, ' ', 0}, kText, "c\xE9\xFF "},
      {"address 0", bytes_of("unused"), 0, ""},
      {"address beyond the game", bytes_of("unused"), kBeyondGame, ""},
  };
  set_env("MX_MSGLOG", "1");
  for (const MessageCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears what the previous case left, so a shorter text is not followed by the old one. The
    // 128 bytes also put a zero after the 100 characters, which bring none of their own.
    poke_bytes(kText, std::vector<std::uint8_t>(128, 0));
    poke_bytes(kText, c.text);
    const std::size_t before = logged("msg t=").size();
    run_message(2, c.address);
    const std::vector<std::string> lines = logged("msg t=");
    ASSERT_EQ(lines.size(), before + 1);
    EXPECT_EQ(lines.back(), "msg t=1234 panel=2 '" + c.logged_text + "'");
    EXPECT_EQ(g_runs.message_lines_seen, before + 1) << "logged before the game's function";
  }
  EXPECT_EQ(g_runs.message, static_cast<int>(std::size(cases)));
}

TEST_F(DiagnosticEntries, WarpStepsAreLoggedBeforeTheGamesOwn) {
  set_env("MX_MSGLOG", "1");
  kFirstCodeWordTyped.set(3);
  game_call_returning_to<GameFn::rt_hook_dbg_warp>(0x48D100, kSubject);
  // The address lies outside the game's memory and is still printed as given. The warp2 line has
  // no fb74 value.
  game_call_returning_to<GameFn::rt_hook_dbg_warp2>(0x48D100, kBeyondGame);
  EXPECT_EQ(logged("warp"), (std::vector<std::string>{"warp1 t=1234 ship=00310000 fb74=3",
                                                      "warp2 t=1234 ship=10000000"}));
  EXPECT_EQ(g_runs.warp, 1);
  EXPECT_EQ(g_runs.warp2, 1);
}

TEST_F(DiagnosticEntries, WithoutTheSwitchesNothingIsLoggedAndTheyAreReadOnce) {
  unset_env("MX_CAMLOG");
  unset_env("MX_MSGLOG");
  kShipListPointer.set(kList);
  poke_text(kText, "Shields down");
  // The first round runs with both switches unset and the second with both set. Neither may log,
  // since the values read in the first round stay in force.
  for (int round = 0; round < 2; ++round) {
    run_camera();
    run_message(1, kText);
    game_call_returning_to<GameFn::rt_hook_dbg_warp>(0x48D100, kSubject);
    game_call_returning_to<GameFn::rt_hook_dbg_warp2>(0x48D100, kSubject);
    // Set from now on, but read already.
    set_env("MX_CAMLOG", "1");
    set_env("MX_MSGLOG", "1");
  }
  for (const char* kind : {"cam t=", "ships t=", "msg t=", "warp1", "warp2"})
    EXPECT_EQ(log_count(kind), 0u) << kind;
  EXPECT_EQ(g_runs.camera, 2);
  EXPECT_EQ(g_runs.message, 2);
  EXPECT_EQ(g_runs.warp, 2);
  EXPECT_EQ(g_runs.warp2, 2);
}

// What a game function found on entry, taken without the adapter so that
// nothing is removed before it looks.
struct EntryState {
  GuestCpuState cpu;
  std::uint32_t pending;
  std::uint32_t top_of_stack;
  int calls = 0;
};
EntryState g_entry;

// Records the state first and then does what a return would do: it uses up the pending return and
// pops the return address. The arguments stay on the stack for the caller. The old call count is
// read before the assignment replaces it.
void note_entry(GameFn) {
  g_entry = {g_cpu, g_pending_return, rd32(g_cpu.esp), g_entry.calls + 1};
  g_pending_return = 0;
  g_cpu.esp += 4;
}

// Entering replacement must lead to one call of own, with arguments given in the order of the
// function's parameters.
struct PassThroughCase {
  GameFn replacement;
  GameFn own;
  std::vector<std::uint32_t> arguments;
};

TEST_F(DiagnosticEntries, EachGameFunctionFindsTheStackRegistersAndPendingReturnAsLeftForIt) {
  set_env("MX_CAMLOG", "1");
  set_env("MX_MSGLOG", "1");
  kShipListPointer.set(kList);
  ShipList(kList).count().set(1);
  ShipList(kList).ship(0).set(kSubject);
  poke_text(kText, "Shields down");
  kMovieVideoMode.set(kMovieMode640x480);
  const PassThroughCase cases[] = {
      {GameFn::rt_hook_movie_play, GameFn::N_movie_play, {kText}},
      {GameFn::rt_hook_dbg_camera, GameFn::N_dbg_camera, {}},
      {GameFn::rt_hook_dbg_msg, GameFn::N_dbg_msg, {3, kText}},
      {GameFn::rt_hook_dbg_warp, GameFn::N_dbg_warp, {kSubject}},
      {GameFn::rt_hook_dbg_warp2, GameFn::N_dbg_warp2, {kSubject}},
  };
  constexpr std::uint32_t kReturn = 0x48D200;
  constexpr std::uint32_t kPendingReturn = 0x482900;  // the entry was reached by a jump
  for (const PassThroughCase& c : cases) {
    SCOPED_TRACE(game_function_info(c.own).name);
    // Takes the place of the counting fake from SetUp, which would go through the adapter.
    fakes_.install(c.own, &note_entry);
    g_entry = EntryState{};
    std::uint32_t esp = g_cpu.esp;
    // Pushes the last argument first. For {3, kText} the stack then holds, from esp upward, the
    // return address, 3 and kText.
    for (auto argument = c.arguments.rbegin(); argument != c.arguments.rend(); ++argument) {
      esp -= 4;
      wr32(esp, *argument);
    }
    esp -= 4;
    wr32(esp, kReturn);
    const std::uint32_t esp_after = g_cpu.esp;
    g_cpu.esp = esp;
    // The registers are filled before the copy is taken, so a register that the entry changes on
    // its way shows up in the comparison.
    poison_general_registers();
    g_pending_return = kPendingReturn;
    const GuestCpuState before = g_cpu;

    enter_game_function(c.replacement);

    EXPECT_EQ(g_entry.calls, 1);
    EXPECT_EQ(g_entry.pending, kPendingReturn);
    EXPECT_EQ(g_entry.top_of_stack, kReturn);
    EXPECT_EQ(g_entry.cpu.esp, before.esp);
    expect_general_registers(g_entry.cpu, before);
    EXPECT_EQ(g_pending_return, 0u);
    // Just the return address is gone. The arguments are dropped below by restoring the saved esp.
    EXPECT_EQ(g_cpu.esp, before.esp + 4);
    g_cpu.esp = esp_after;
  }
  EXPECT_EQ(log_count("cam t="), 1u);
  EXPECT_EQ(log_count("msg t="), 1u);
  // The movie entry must also leave the video mode as it was set before the loop.
  EXPECT_EQ(kMovieVideoMode.get(), kMovieMode640x480);
}

}  // namespace
