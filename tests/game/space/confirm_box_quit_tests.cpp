// The player's quit from the confirmation box, from the executable's entry
// on: the synthetic MERIX.OVL run by the program runner with the real
// start-up, `fatal_error` and `game_shutdown`; `game_main` opens the box and
// the mouse answers it on the left button.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "game/binding/game_function.h"
#include "game/debug/key_polling.h"
#include "game/debug/mouse_input.h"
#include "game/records/ai_program_records.h"
#include "tests/game/support/program_run_test.h"

namespace {

constexpr std::uint32_t kConfirmedQuitText = 0x4FD3F2;

// The text the game's data holds at the confirmed quit's message.
const char* g_quit_text = "";

class ConfirmBoxQuitRun : public ProgramRunTest {
 protected:
  void SetUp() override {
    ProgramRunTest::SetUp();
    recorder_.fake(GameFn::load_bundle, 2,
                   [](const RecordedCall& call) { return call.arguments[0]; });
    recorder_.fake(GameFn::indexed_resource_count, 1, [](const RecordedCall&) { return 5u; });
    recorder_.fake(GameFn::get_bundle_item, 2,
                   [](const RecordedCall& call) { return 0x00600000 + call.arguments[1]; });
    for (const GameFn screen :
         {GameFn::free_bundle, GameFn::grab_screen_rect, GameFn::fill_screen_rect,
          GameFn::draw_picture, GameFn::draw_picture_clipped, GameFn::mark_rect_dirty,
          GameFn::N_hr_flush, GameFn::set_blit_key_colour, GameFn::mouse_wait_released,
          GameFn::wait_ticks, GameFn::sound_service_queues})
      recorder_.fake(screen, 0, [](const RecordedCall&) { return 0u; });
    // The shutdown's neighbours that are not built yet.
    for (const GameFn release :
         {GameFn::mode0_screen_release, GameFn::space_mode7_shutdown, GameFn::space_mode9_shutdown,
          GameFn::mode0_sounds_free, GameFn::events_free, GameFn::objects_shutdown,
          GameFn::ship_systems_shutdown, GameFn::object_pools_free, GameFn::free_text_table,
          GameFn::movie_catalogue_free, GameFn::sprite_names_free, GameFn::sound_shutdown,
          GameFn::free_fonts, GameFn::cursor_shutdown, GameFn::debug_monitor_shutdown})
      recorder_.fake(release, 0);
    recorder_.fake(GameFn::key_poll_record, 0, [](const RecordedCall&) {
      kKeyEvent.character().set(0);
      return kKeyEvent.address();
    });
    recorder_.fake(GameFn::mouse_input_read, 1, [](const RecordedCall& call) {
      const MouseInput mouse(call.arguments[0]);
      mouse.active().set(1);
      mouse.x().set(200);
      mouse.y().set(300);
      return 0u;
    });
    recorder_.fake(GameFn::game_main, 0, [](const RecordedCall&) {
      poke_text(kConfirmedQuitText, g_quit_text);
      AiInterpreterState::player_handed_over.set(1);
      return game_call<GameFn::space_confirm_box>();
    });
  }
};

// The log tells what ended the game also where the game's data leaves the
// quit's message empty.
TEST_F(ConfirmBoxQuitRun, TheLeftButtonEndsTheProgramAsAQuitWithStatusZero) {
  unset_env("MX_HIDDEN");
  const struct {
    const char* text;
    const char* logged;
  } cases[] = {
      {"Goodbye", "game quit: Goodbye\n"},
      {"", "game quit: the player quit the game from the space screen\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.logged);
    g_quit_text = c.text;
    const std::size_t runs = recorder_.calls_of(GameFn::game_main).size();
    std::string told;
    EXPECT_EQ(run_program(told), 0);
    EXPECT_EQ(recorder_.calls_of(GameFn::mouse_input_read).size(), runs + 1);
    const std::string log = log_text();
    EXPECT_NE(log.find(c.logged), std::string::npos) << log;
    EXPECT_EQ(log.find("game fatal:"), std::string::npos);
    EXPECT_NE(log.find("==== MERIX exit 0\n"), std::string::npos);
    EXPECT_TRUE(boxes().empty());
    EXPECT_EQ(recorder_.calls_of(GameFn::space_mode7_shutdown).size(), runs + 1);
  }
}

}  // namespace
