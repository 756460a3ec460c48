#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/binding/game_function.h"
#include "game/debug/debug_console.h"
#include "game/pictures/load_report.h"
#include "game/pictures/render_buffers.h"
#include "game/records/render_window.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/keyboard_bios.h"
#include "runtime/machine/program.h"
#include "tests/game/pictures/picture_data.h"
#include "tests/game/pictures/picture_files.h"
#include "tests/game/pictures/picture_test.h"
#include "tests/game/support/game_call_recorder.h"
#include "tests/game/support/memory_resources.h"
#include "tests/game/support/program_run_test.h"
#include "tests/game/support/shell_heap_fakes.h"

namespace {

std::uint32_t leave_program(const RecordedCall& exit) {
  throw GuestProgramExit{static_cast<std::uint8_t>(exit.arguments[0])};
}

// A message of the library as it was printed, and whether the queued key
// was still waiting then.
struct PrintedMessage {
  std::string text;
  bool key_waiting;
  friend bool operator==(const PrintedMessage&, const PrintedMessage&) = default;
};

void PrintTo(const PrintedMessage& message, std::ostream* out) {
  *out << '"' << message.text << '"' << (message.key_waiting ? " before the key" : " after it");
}

// The report over the library's texts: its messages are captured as they are
// printed, the machine's shutdown routines and `exit` are recorded.
class LoadReport : public PictureTest {
 protected:
  void SetUp() override {
    PictureTest::SetUp();
    for (const GameFn neighbour :
         {GameFn::picture_error_begin, GameFn::picture_error_end, GameFn::mouse_call,
          GameFn::video_shutdown, GameFn::remove_timer})
      recorder_.fake(neighbour, 0);
    recorder_.fake(GameFn::exit, 1, &leave_program);
    recorder_.fake(GameFn::picture_message, 1, [this](const RecordedCall& call) {
      messages_.push_back({peek_text(call.arguments[0]), rt_key_available() != 0});
      return 0u;
    });
  }

  // The exit code with which the report left the program.
  static int report(std::initializer_list<LoadReportLine> lines) {
    try {
      fail_picture_load(GameFn::picture_cache_add, lines);
    } catch (const GuestProgramExit& exit) {
      return exit.code;
    }
    ADD_FAILURE() << "the report came back";
    return -1;
  }

  GameCallRecorder recorder_;
  std::vector<PrintedMessage> messages_;
};

TEST_F(LoadReport, PrintsEachLineWaitsForAKeyPrintsTheClosingTextAndLeavesThroughTheFatalExit) {
  rt_push_key(0x1C0D);
  const int code =
      report({LoadReportLine::text(kNoPictureEntryLine),
              LoadReportLine::with_int(guest_text("%d parts"), 3),
              LoadReportLine::with_int_2(guest_text("version %04x"), 0xBEEF),
              LoadReportLine::with_float(guest_text("needs %.1f"), 1.5f),
              LoadReportLine::problem(guest_text("SHIP.3D"), "part 2 points past the image")});
  EXPECT_EQ(code, 1);
  EXPECT_EQ(messages_, (std::vector<PrintedMessage>{{"No memory for a picture entry", true},
                                                    {"3 parts", true},
                                                    {"version beef", true},
                                                    {"needs 1.5", true},
                                                    {"SHIP.3D: part 2 points past the image", true},
                                                    {"Press no more keys", false}}));

  std::vector<GameFn> order;
  for (const RecordedCall& call : recorder_.calls()) order.push_back(call.function);
  EXPECT_EQ(order,
            (std::vector<GameFn>{
                GameFn::picture_error_begin, GameFn::picture_message, GameFn::picture_message,
                GameFn::picture_message, GameFn::picture_message, GameFn::picture_message,
                GameFn::picture_message, GameFn::picture_error_end, GameFn::mouse_call,
                GameFn::video_shutdown, GameFn::remove_timer, GameFn::exit}));
  EXPECT_EQ(recorder_.calls_of(GameFn::exit)[0].arguments, std::vector<std::uint32_t>{1});
  EXPECT_EQ(log_count("game fatal: No memory for a picture entry\n3 parts\nversion beef\n"
                      "needs 1.5\nSHIP.3D: part 2 points past the image\n"),
            1u);
}

TEST_F(LoadReport, ItsOwnLinesAreCutSoThatTheDebugPrintTakesThem) {
  rt_push_key(0x1C0D);
  report({LoadReportLine::problem(guest_text(std::string(100, 'N')), std::string(300, 'w'))});
  ASSERT_EQ(messages_.size(), 2u);
  EXPECT_EQ(messages_[0].text, std::string(79, 'N') + ": " + std::string(119, 'w'));
}

// The first `length` characters of a row of the monochrome text page.
std::string text_row(std::uint32_t row, std::size_t length) {
  std::string text;
  for (std::uint32_t column = 0; column < length; ++column)
    text += static_cast<char>(rd8(kMonochromeTextPage + row * kTextRowBytes + 2 * column));
  return text;
}

// A synthetic MERIX.OVL run by the program runner whose `game_main` starts
// the 3D view and loads a texture picture whose cache entry cannot be
// allocated. The library, the debug print, the key wait and the run-time
// library's `exit` are the real ones; the heap and the resources are the
// tests' stand-ins, and the routines of the 3D engine, the mouse, the video
// and the timer are recorded.
class LoadReportRun : public ProgramRunTest {
 protected:
  void SetUp() override {
    ProgramRunTest::SetUp();
    recorder_.fake(GameFn::game_main, 0, [this](const RecordedCall&) {
      // Recorded from here on, after the runner bound the functions that
      // are built.
      for (const GameFn neighbour : {GameFn::reset_lights, GameFn::clear_draw_script_bindings,
                                     GameFn::video_shutdown, GameFn::remove_timer})
        recorder_.fake(neighbour, 0);
      recorder_.fake(GameFn::mouse_call, 0, [](const RecordedCall&) {
        // The 3D view is shut down first.
        EXPECT_EQ(RenderBuffers::work_buffer.get(), 0u);
        EXPECT_EQ(RenderBuffers::depth_buffer.get(), 0u);
        return 0u;
      });
      GameFunctionFakes stand_ins;
      stand_ins.install(shell_heap_fake_bindings());
      stand_ins.install(memory_resource_bindings());
      reset_shell_heap_fakes(true);
      g_shell_fakes.alloc_fails_for = [](std::uint32_t bytes) { return bytes == 92; };
      g_memory_resources = {};
      g_memory_resources.members["SHIP.GIF"] = build_gif(single_image_gif(2, 2, 2, {0, 1, 2, 3}));
      poke_picture_library_data();
      wr32(kDebugFlag, 1);
      rt_push_key(0x1C0D);

      kRenderWindow.width().set(64);
      kRenderWindow.height().set(48);
      EXPECT_EQ(game_call<GameFn::render_startup>(), 0u);
      const std::uint32_t texts = 0x00300000;
      poke_text(texts, "SHIP.GIF");
      game_call<GameFn::picture_load>(texts, texts + 64, texts + 128);
      ADD_FAILURE() << "the load came back";
      return 0u;
    });
  }
};

TEST_F(LoadReportRun, ReportsTheLinesWaitsForTheKeyShutsDownInOrderAndEndsWithStatusOne) {
  unset_env("MX_HIDDEN");
  std::string told;
  EXPECT_EQ(run_program(told), 1);
  EXPECT_EQ(text_row(0, 29), "No memory for a picture entry");
  EXPECT_EQ(text_row(1, 26), "Picture cache not extended");
  EXPECT_EQ(text_row(2, 18), "Press no more keys");
  EXPECT_EQ(rt_key_available(), 0);

  std::vector<GameFn> neighbours;
  for (const RecordedCall& call : recorder_.calls())
    if (call.function != GameFn::game_main && !is_static_initialiser(call.function))
      neighbours.push_back(call.function);
  EXPECT_EQ(neighbours, (std::vector<GameFn>{GameFn::reset_lights,
                                             GameFn::clear_draw_script_bindings, GameFn::mouse_call,
                                             GameFn::video_shutdown, GameFn::remove_timer}));

  const std::string lines = "No memory for a picture entry\nPicture cache not extended";
  EXPECT_EQ(log_count("game fatal: " + lines + "\n"), 1u);
  EXPECT_EQ(log_count("==== MERIX exit 1\n"), 1u);
  EXPECT_EQ(told, "merix: No memory for a picture entry Picture cache not extended\n");
  EXPECT_EQ(boxes(), std::vector<std::string>{lines});
}

}  // namespace

// The screen shows nothing of the report while the library waits for its
// key, so the user is told of it before the wait.
TEST_F(LoadReport, TellsTheUserBeforeItWaitsForAKey) {
  std::string told_before_the_wait;
  bool waited = false;
  recorder_.fake(GameFn::picture_wait_key, 0, [&](const RecordedCall&) {
    told_before_the_wait = ::testing::internal::GetCapturedStderr();
    waited = true;
    return 0x1C0Du;
  });
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(report({LoadReportLine::text(kNoPictureEntryLine)}), 1);
  if (!waited) ::testing::internal::GetCapturedStderr();
  ASSERT_TRUE(waited);
  EXPECT_NE(told_before_the_wait.find("No memory for a picture entry"), std::string::npos);
}
