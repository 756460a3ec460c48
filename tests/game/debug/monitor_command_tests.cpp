/*
 * Checks the debug monitor's commands against real windows and real files, with the boxes around
 * them faked. A test queues what the user types, runs a command, and then looks at the files in
 * the `hd` folder, the captured prints, the recorded service calls and the message boxes. Messages
 * are compared by the guest address of their text. The recorder and the captured prints gather
 * over a whole test, so a test that looks at one command alone clears them first.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "runtime/machine/function_table.h"
#include "game/binding/game_function.h"
#include "game/debug/debug_console.h"
#include "game/debug/monitor_records.h"
#include "game/debug/monitor_window.h"
#include "game/shell/fatal_end.h"
#include "runtime/machine/dos_file_state.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/debug/monitor_image.h"
#include "tests/game/debug/monitor_test.h"
#include "tests/game/debug/shown_files.h"
#include "tests/game/support/full_disk_streams.h"
#include "tests/game/support/image_texts.h"
#include "tests/game/support/shell_service_fakes.h"
#include "tests/support/temporary_folder.h"

namespace {

// The name last typed is kept in this buffer and offered as the default of the next box.
constexpr std::uint32_t kShowFileName = 0x50334C;
constexpr std::uint32_t kSaveWindowName = 0x50335C;

// A monitor with a console window over a game root whose drive C: is its
// `hd` folder. The boxes are faked: the query box types the answers.
class MonitorCommands : public MonitorTest {
 protected:
  void SetUp() override {
    MonitorTest::SetUp();
    g_game_root = root_.path().string();
    std::filesystem::create_directories(root_.path() / "hd");
    std::filesystem::create_directories(root_.path() / "cd");
    // Reset here and again in TearDown, so that DOS file state does not pass from one test to
    // another with a different root.
    rt_dos_reset();
    poke_image_texts(monitor_command_texts(), kMonitorCommandTextsEnd);
    set_up_state();
    console_ = open_window(3, 2, 76, 21, "Console");
    MonitorWindow(console_).kind().set(MonitorWindowKind::console);
    wr32(kDebugConsoleWindow, console_);
    page_ = guest_buffer(kTextPageBytes);
    // Makes the console's text page a buffer of the test's own, which the save test fills cell by
    // cell.
    wr32(kDebugPageOverride, page_);
    game_call<GameFn::monitor_redraw>();

    fake_typing_query_box();
    neighbours_.fake(GameFn::debug_monitor_message_box, 1);
    neighbours_.fake(GameFn::debug_monitor_question_box, 2, [this](const RecordedCall& call) {
      // The answer goes back as one byte through the second argument, not as the return value. It
      // starts as 1, so questions are agreed to unless a test sets 0.
      wr8(call.arguments[1], question_answer_);
      return 0u;
    });
    neighbours_.fake(GameFn::debug_printf, 2, [this](const RecordedCall& call) {
      // The format and its argument are kept apart by a bar. A text printed as the format itself
      // would not give the expected \"%s|\" in front.
      printed_.push_back(peek_text(call.arguments[0]) + "|" + peek_text(call.arguments[1]));
      return 0u;
    });
  }
  void TearDown() override {
    rt_dos_reset();
    MonitorTest::TearDown();
  }

  // Runs a command with its answers queued; nullopt stands for a box left without confirming. The
  // queue has to be empty afterwards, so a command that opens fewer boxes than expected fails
  // here.
  template <GameFn Command>
  void run(std::vector<std::optional<std::string>> answers) {
    type(std::move(answers));
    game_call<Command>();
    EXPECT_EQ(answers_left(), 0u);
  }

  void make_file(const std::string& name, const std::string& content) const {
    // Binary mode keeps the line ends as they are given, on any host.
    std::ofstream(root_.path() / "hd" / name, std::ios::binary) << content;
  }
  std::optional<std::string> file(const std::string& name) const {
    std::ifstream in(root_.path() / "hd" / name, std::ios::binary);
    // A missing file gives nullopt and an empty one gives an empty string, so a test can tell that
    // nothing was created.
    if (!in) return std::nullopt;
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
  }
  std::vector<std::uint32_t> messages() const {
    std::vector<std::uint32_t> texts;
    for (const RecordedCall& call : neighbours_.calls_of(GameFn::debug_monitor_message_box))
      texts.push_back(call.arguments[0]);
    return texts;
  }

  TemporaryFolder root_{"monitor_commands"};
  std::uint32_t console_ = 0;
  std::uint32_t page_ = 0;
  std::vector<std::string> printed_;
  std::uint8_t question_answer_ = 1;
};

// The header lines of a saved window, with %s for its title; headers(\"Watch\") has T:Watch as its
// second line.
const std::string kHeaders = "H1\r\nT:%s\r\nH3\r\nH4\r\n";

std::string headers(const std::string& title) {
  std::string text = kHeaders;
  return text.replace(text.find("%s"), 2, title);
}

}  // namespace

TEST_F(MonitorCommands, ShowFilePrintsEachLineAndOffersTheLastName) {
  for (const ShownFile& shown : shown_files()) make_file(shown.name, shown.content);
  poke_text(kShowFileName, "START.TXT");
  run<GameFn::debug_monitor_cmd_show_file>({"C:\\SHOW.TXT"});
  // The line end is passed on with its line, so the last line, which has none in the file, is
  // printed without one.
  EXPECT_EQ(printed_, (std::vector<std::string>{"%s|one\n", "%s|two"}));
  printed_.clear();
  run<GameFn::debug_monitor_cmd_show_file>({"C:\\EMPTY.TXT"});
  EXPECT_TRUE(printed_.empty());
  run<GameFn::debug_monitor_cmd_show_file>({"C:\\LONG.TXT"});
  // A long line is printed in pieces of at most 79 characters: 100 of them come as 79 and 21, and
  // only the last piece carries the line end.
  EXPECT_EQ(printed_, (std::vector<std::string>{"%s|" + std::string(79, 'x'),
                                                "%s|" + std::string(21, 'x') + "\n"}));
  EXPECT_TRUE(messages().empty());
  run<GameFn::debug_monitor_cmd_show_file>({"C:\\NONE.TXT"});
  EXPECT_EQ(messages(), (std::vector<std::uint32_t>{0x4F3157}));
  run<GameFn::debug_monitor_cmd_show_file>({std::nullopt});
  // Each box offers the name typed in the one before. The last offer shows that a name is kept
  // even when its file could not be opened, which is what the run with nullopt is for.
  EXPECT_EQ(offered_defaults(),
            (std::vector<std::string>{"START.TXT", "C:\\SHOW.TXT", "C:\\EMPTY.TXT", "C:\\LONG.TXT",
                                      "C:\\NONE.TXT"}));

  wr32(kDebugConsoleWindow, 0);
  run<GameFn::debug_monitor_cmd_show_file>({});
  EXPECT_EQ(offered_defaults().size(), 5u) << "no console, no box";
}

TEST_F(MonitorCommands, SavingTheConsoleWritesTheHeadersAndEveryCellAndLeavesOtherFiles) {
  // The letters move on by one from row to row, so a row or column read from the wrong place
  // changes the saved text.
  for (std::uint32_t row = 0; row < kTextRows; ++row)
    for (std::uint32_t column = 0; column < kTextColumns; ++column)
      wr8(page_ + row * kTextRowBytes + column * 2,
          static_cast<std::uint8_t>('a' + (row + column) % 26));
  make_file("KEEP.TXT", "the user's own");
  // A longer text already stands under the name. The comparison of the whole file shows whether
  // any of it is left behind.
  make_file("OUT.TXT", std::string(10000, 'o'));
  run<GameFn::debug_monitor_cmd_save_window>({"C:\\OUT.TXT"});
  std::string expected = headers("Console");
  for (std::uint32_t row = 0; row < kTextRows; ++row) {
    for (std::uint32_t column = 0; column < kTextColumns; ++column)
      expected += static_cast<char>('a' + (row + column) % 26);
    // Rows are saved at full width, with a line end after each.
    expected += "\r\n";
  }
  EXPECT_EQ(file("OUT.TXT"), expected);
  EXPECT_EQ(file("KEEP.TXT"), "the user's own");
  EXPECT_EQ(peek_text(kSaveWindowName), "C:\\OUT.TXT");
  EXPECT_TRUE(messages().empty());
}

TEST_F(MonitorCommands, ASaveThatCannotBeCompletedLeavesTheEarlierFileAndSaysSo) {
  make_file("KEEP.TXT", "the user's own");
  make_file("OUT.TXT", "the earlier save");
  {
    // Only the close fails, after the contents have been written. The fake ends with this block,
    // before the results are looked at.
    const ScopedGameFunction failing_close(GameFn::fclose, &game_function<&full_disk_fclose>);
    run<GameFn::debug_monitor_cmd_save_window>({"C:\\OUT.TXT"});
  }
  EXPECT_EQ(file("OUT.TXT"), "the earlier save");
  EXPECT_EQ(file("KEEP.TXT"), "the user's own");
  EXPECT_EQ(messages(), (std::vector<std::uint32_t>{0x4F3188}));
  // The whole folder is compared, so a leftover under any name shows. The names are sorted because
  // a directory iterator gives no fixed order.
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(root_.path() / "hd"))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"KEEP.TXT", "OUT.TXT"})) << "no temporary left";
}

TEST_F(MonitorCommands, SavingAnOrdinaryWindowWritesItsEntriesAndOtherKindsOnlyTheHeaders) {
  const std::uint32_t window = open_window(10, 5, 30, 10, "Watch");
  add_entry(window, 1, 1, "name", "value");
  add_entry(window, 1, 2, "n", "7");
  game_call<GameFn::monitor_redraw>();
  run<GameFn::debug_monitor_cmd_save_window>({"C:\\A.TXT"});
  // An entry is saved as its label, an equals sign and its text, one to a line.
  EXPECT_EQ(file("A.TXT"), headers("Watch") + "name=value\r\nn=7\r\n");

  // The window keeps its two entries but changes its kind, so the missing lines below come from
  // the kind and not from an empty window.
  MonitorWindow(window).kind().set(MonitorWindowKind::whole);
  run<GameFn::debug_monitor_cmd_save_window>({"C:\\B.TXT"});
  EXPECT_EQ(file("B.TXT"), headers("Watch"));
  const std::uint32_t empty = open_window(10, 5, 30, 10, "Empty");
  game_call<GameFn::monitor_redraw>();
  run<GameFn::debug_monitor_cmd_save_window>({"C:\\C.TXT"});
  EXPECT_EQ(file("C.TXT"), headers("Empty"));

  // A minimized window on top: no file and nothing said.
  game_call<GameFn::monitor_window_minimize>(empty);
  game_call<GameFn::monitor_window_to_front>(empty);
  run<GameFn::debug_monitor_cmd_save_window>({"C:\\D.TXT"});
  EXPECT_EQ(file("D.TXT"), std::nullopt);
  // The box still opens for the minimized window, and its default shows that D.TXT was remembered
  // although no file was written.
  run<GameFn::debug_monitor_cmd_save_window>({std::nullopt});
  EXPECT_TRUE(messages().empty());
  EXPECT_EQ(offered_defaults().back(), "C:\\D.TXT");
}

TEST_F(MonitorCommands, DumpSystemsTakesSetsZeroToFour) {
  neighbours_.fake(GameFn::debug_dump_player_systems, 1);
  const struct {
    const char* typed;
    std::vector<RecordedCall> dumps;
    std::vector<std::uint32_t> messages;
  } cases[] = {
      {"4", {{GameFn::debug_dump_player_systems, {4}}}, {}},
      {"5", {}, {0x4F32D9}},
      {"-1", {}, {0x4F32D9}},
      {"", {{GameFn::debug_dump_player_systems, {0}}}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    neighbours_.clear();
    run<GameFn::debug_monitor_cmd_dump_systems>({c.typed});
    EXPECT_EQ(neighbours_.calls_of(GameFn::debug_dump_player_systems), c.dumps);
    EXPECT_EQ(messages(), c.messages);
  }
  neighbours_.clear();
  // Leaving the box is not the same as confirming an empty text: no set is dumped.
  run<GameFn::debug_monitor_cmd_dump_systems>({std::nullopt});
  EXPECT_TRUE(neighbours_.calls_of(GameFn::debug_dump_player_systems).empty());
}

TEST_F(MonitorCommands, TheAskingCommandsCallTheirServiceWithWhatWasTyped) {
  const struct {
    GameFn fn;
    unsigned arity;
  } services[] = {{GameFn::debug_noop_alt, 1},
                  {GameFn::location_enter, 2},
                  {GameFn::location_setup_scene, 2},
                  {GameFn::object_load, 1},
                  {GameFn::debug_monitor_watch_window, 2}};
  for (const auto& service : services)
    neighbours_.fake(service.fn, service.arity, [](const RecordedCall&) { return 0x777u; });
  const auto calls = [this] {
    return neighbours_.calls_among({GameFn::debug_noop_alt, GameFn::location_enter,
                                    GameFn::location_setup_scene, GameFn::object_load,
                                    GameFn::debug_monitor_watch_window});
  };
  run<GameFn::debug_monitor_cmd_ask_text>({"hi"});
  // Only the number of calls is checked, as the argument is not a number that was typed.
  ASSERT_EQ(calls().size(), 1u);
  EXPECT_EQ(printed_.size(), 0u);
  neighbours_.clear();
  run<GameFn::debug_monitor_cmd_ask_number_a>({"12"});
  run<GameFn::debug_monitor_cmd_ask_number_b>({"13"});
  run<GameFn::debug_monitor_cmd_enter_location>({"7"});
  run<GameFn::debug_monitor_cmd_build_scene>({"3"});
  run<GameFn::debug_monitor_cmd_load_object>({"5"});
  // The calls are listed in the order they were made, across all services. Loading an object makes
  // two: the answer of object_load, 0x777, becomes the second argument of the watch window.
  EXPECT_EQ(calls(), (std::vector<RecordedCall>{
                         {GameFn::debug_noop_alt, {12}},
                         {GameFn::debug_noop_alt, {13}},
                         {GameFn::location_enter, {7, 0}},
                         {GameFn::location_setup_scene, {3, 0}},
                         {GameFn::object_load, {5}},
                         {GameFn::debug_monitor_watch_window, {0x503B4C, 0x777}},
                     }));
  neighbours_.clear();
  run<GameFn::debug_monitor_cmd_load_object>({std::nullopt});
  run<GameFn::debug_monitor_cmd_enter_location>({std::nullopt});
  game_call<GameFn::debug_monitor_cmd_empty>();
  EXPECT_TRUE(calls().empty());
}

TEST_F(MonitorCommands, FindObjectPrintsItsTextAsItStandsOrSaysItWasNotFound) {
  neighbours_.fake(GameFn::object_resolve, 1,
                   [](const RecordedCall& call) { return call.arguments[0] == 42 ? 0x9000u : 0u; });
  run<GameFn::debug_monitor_cmd_find_object>({"42"});
  // The text holds a percent sign, so it has to be the argument of %s; used as the format, the
  // sign would start a conversion.
  EXPECT_EQ(printed_, (std::vector<std::string>{"%s|100% found"}));
  run<GameFn::debug_monitor_cmd_find_object>({"41"});
  // Object 41 resolves to 0, which brings the message box and no print.
  EXPECT_EQ(messages(), (std::vector<std::uint32_t>{0x4F3347}));
  EXPECT_EQ(
      neighbours_.calls_of(GameFn::object_resolve),
      (std::vector<RecordedCall>{{GameFn::object_resolve, {42}}, {GameFn::object_resolve, {41}}}));
}

TEST_F(MonitorCommands, TheQuitQuestionsSecondButtonKeepsTheGameGoing) {
  question_answer_ = 0;
  game_call<GameFn::debug_monitor_cmd_quit>();
  EXPECT_EQ(rd8(kQuittingFlag), 0u);
  EXPECT_TRUE(g_service_fakes.fatals.empty());

  question_answer_ = 1;
  // The faked fatal end leaves the program, so the command does not return to its caller and has
  // to run inside expect_game_end.
  expect_game_end([] { game_call<GameFn::debug_monitor_cmd_quit>(); });
  EXPECT_EQ(rd8(kQuittingFlag), 1u);
  // The recorder was not cleared between the two quits, so the single message also shows that the
  // refused one said nothing.
  EXPECT_EQ(messages(), (std::vector<std::uint32_t>{0x4F30F5}));
  ASSERT_EQ(g_service_fakes.fatals.size(), 1u);
  EXPECT_EQ(g_service_fakes.fatals[0].code, 0u);
  EXPECT_EQ(g_service_fakes.fatals[0].message, 0x4F311Fu);
}

TEST_F(MonitorCommands, EditingAnEntryOffersItsTextUnlessItIsReadOnly) {
  const std::uint32_t window = open_window(10, 5, 30, 10, "Watch");
  const std::uint32_t address = game_call<GameFn::monitor_entry_create>(1, 1, 12, guest_text("Hp"));
  const MonitorEntry entry(address);
  poke_text(entry.text().get(), "30");
  const MonitorWindow w(window);

  // A read-only entry answers 0 before any box opens, so no default is offered.
  entry.read_only().set(1);
  EXPECT_EQ(game_call<GameFn::debug_monitor_edit_entry>(window, address), 0u);
  EXPECT_TRUE(offered_defaults().empty());
  entry.read_only().set(0);
  // Leaving the box does not mark the window as edited; the mark comes only with a confirmed text.
  type({std::nullopt});
  game_call<GameFn::debug_monitor_edit_entry>(window, address);
  EXPECT_EQ(w.edited().get(), 0);
  type({"30"});
  game_call<GameFn::debug_monitor_edit_entry>(window, address);
  EXPECT_EQ(w.edited().get(), 1) << "an unchanged text confirmed counts";
  // The entry's text is both the default and the place the answer goes. The limit is 13 for an
  // entry made with length 12, which leaves room for the zero.
  EXPECT_EQ(neighbours_.calls_of(GameFn::debug_monitor_query_box).back(),
            (RecordedCall{GameFn::debug_monitor_query_box,
                          {entry.label(), entry.text().get(), entry.text().get(), 13}}));
}

TEST_F(MonitorCommands, StoreAndRefreshActOnTheActiveTopWindow) {
  neighbours_.fake(GameFn::monitor_entries_store, 1);
  neighbours_.fake(GameFn::monitor_entries_refresh, 1);
  neighbours_.fake(GameFn::monitor_window_draw_frame, 2);
  game_call<GameFn::debug_monitor_cmd_store_entries>();
  // Storing asks first, so this second store is refused. Refreshing goes ahead with the same
  // answer, as it does not ask, and then redraws the frame.
  question_answer_ = 0;
  game_call<GameFn::debug_monitor_cmd_store_entries>();
  game_call<GameFn::debug_monitor_cmd_refresh_entries>();
  // With the top window inactive neither command acts, even though the answer is yes again. Of the
  // five commands only the first store and the first refresh leave calls.
  MonitorWindow(console_).active().set(0);
  question_answer_ = 1;
  game_call<GameFn::debug_monitor_cmd_store_entries>();
  game_call<GameFn::debug_monitor_cmd_refresh_entries>();
  EXPECT_EQ(neighbours_.calls_among({GameFn::monitor_entries_store, GameFn::monitor_entries_refresh,
                                     GameFn::monitor_window_draw_frame}),
            (std::vector<RecordedCall>{{GameFn::monitor_entries_store, {console_}},
                                       {GameFn::monitor_entries_refresh, {console_}},
                                       {GameFn::monitor_window_draw_frame, {console_, 1}}}));
}
