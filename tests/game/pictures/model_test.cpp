/*
 * Sets up the model tests and checks loads that must end the program. The faked exit throws, which
 * unwinds out of the load under test; report_of catches that and returns the messages captured on
 * the way, and expect_refused repeats this for a table of damaged files.
 */
#include "tests/game/pictures/model_test.h"

#include "game/binding/game_function.h"
#include "game/pictures/picture_stream.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/program.h"
#include "tests/game/pictures/picture_data.h"
#include "tests/game/support/memory_resources.h"
#include "tests/game/support/shell_heap_fakes.h"

void ModelTest::SetUp() {
  PictureTest::SetUp();
  for (const GameFn neighbour :
       {GameFn::reset_lights, GameFn::clear_draw_script_bindings, GameFn::picture_error_begin,
        GameFn::picture_error_end, GameFn::picture_wait_key, GameFn::mouse_call,
        GameFn::video_shutdown, GameFn::remove_timer})
    recorder_.fake(neighbour, 0);
  recorder_.fake(GameFn::run_draw_script, 2);
  // Throwing keeps the faked exit from returning into the loader, which would otherwise run on
  // after its fatal report.
  recorder_.fake(GameFn::exit, 1, [](const RecordedCall& exit) -> std::uint32_t {
    throw GuestProgramExit{static_cast<std::uint8_t>(exit.arguments[0])};
  });
  recorder_.fake(GameFn::picture_message, 1, [this](const RecordedCall& call) {
    messages_.push_back(peek_text(call.arguments[0]));
    return 0u;
  });
}

std::vector<std::string> ModelTest::report_of(const std::function<void()>& load) {
  // Drops messages of earlier loads, so the lines compared belong to this one.
  messages_.clear();
  try {
    load();
    ADD_FAILURE() << "the load came back";
  } catch (const GuestProgramExit& exit) {
    EXPECT_EQ(exit.code, 1);
  }
  EXPECT_EQ(rds32(kPictureStreamSlot), -1);
  // The emptiness test comes first because back() needs an element.
  if (messages_.empty() || messages_.back() != peek_text(kReportClosingText)) {
    ADD_FAILURE() << "no closing text";
    return messages_;
  }
  return {messages_.begin(), messages_.end() - 1};
}

void ModelTest::expect_refused(const std::string& member, const std::vector<RefusedLoad>& cases,
                               const std::function<void()>& load,
                               const std::function<void()>& check) {
  for (const RefusedLoad& refused : cases) {
    SCOPED_TRACE(refused.name);
    reset_shell_heap_fakes(true);
    // Fails requests by exact size, so 0 lets all nonempty allocations through.
    g_shell_fakes.alloc_fails_for = [size = refused.failing_size](std::uint32_t bytes) {
      return bytes == size;
    };
    // Removing the previous case's file is what makes an empty `file` mean a member that does not
    // exist.
    g_memory_resources.members.erase(member);
    if (!refused.file.empty()) add_member(member, refused.file);
    EXPECT_EQ(report_of(load), refused.lines);
    check();
  }
}
