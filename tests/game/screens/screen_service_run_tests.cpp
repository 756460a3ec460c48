// The screens' services in a running program: the start-up gives the travel
// record its start values before the game's main function runs, a request
// code the game does not know ends the program with a failure status, and
// the program's binding installs every service.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "game/binding/game_function.h"
#include "game/screens/travel_record.h"
#include "game/scripts/dialogue_message_ops.h"
#include "game/records/travel_state.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/support/binding_checks.h"
#include "tests/game/support/program_run_test.h"

namespace {

// Runs start-up, the game's main function and the exit as one program, with a fake in place of
// game_main that reads guest memory or calls a service from inside the run. What the fake sees is
// carried out by reference or left in the log, and the test judges it together with the exit
// status from run_program. The binding tests need no program run: they ask for the names of
// unbound functions and call one service by each route.
class ScreenServiceRun : public ProgramRunTest {};

TEST_F(ScreenServiceRun, TheTravelRecordHoldsItsStartValuesWhenTheGameMainStarts) {
  const ScopedGameFunction startup{GameFn::travel_record_startup,
                                   &game_function<&travel_record_startup>};
  std::vector<std::int32_t> seen;
  recorder_.fake(GameFn::game_main, 0, [&seen](const RecordedCall&) {
    const TravelState state(kTravelState);
    // The values are read while game_main runs and compared after the program has ended. supply2
    // comes before supply1, so 200000000 belongs to supply2 and 2000000000 to supply1, which still
    // fits a signed 32-bit word.
    seen = {state.supply2().get(), state.supply1().get(), state.range1().get(),
            state.range2().get(), state.start_word().get()};
    return 0u;
  });
  std::string told;
  EXPECT_EQ(run_program(told), 0);
  EXPECT_EQ(seen, (std::vector<std::int32_t>{200000000, 2000000000, 1200000, 2000000, 1}));
}

TEST_F(ScreenServiceRun, ARequestCodeAbove16EndsTheProgramWithAFailureStatus) {
  set_env("MX_HIDDEN", "1");
  recorder_.fake(GameFn::game_shutdown, 0);
  recorder_.fake(GameFn::game_main, 0, [](const RecordedCall&) {
    // The message of the unknown request, which the data image holds.
    poke_text(0x4F72DE, "Unknown message request");
    // 17 is the first code past the known range, which ends at 16.
    kScriptRequestCode.set(17);
    return game_call<GameFn::script_run_message_request>();
  });
  std::string told;
  EXPECT_EQ(run_program(told), 1);
  // Status 1 alone could come from another failure; the text in the log ties the end to this
  // request.
  EXPECT_NE(log_text().find("Unknown message request"), std::string::npos);
}

class ScreenServiceBindings : public GuestMachineTest {};

TEST_F(ScreenServiceBindings, EveryServiceIsBound) {
  const GameFn functions[] = {
      GameFn::ui_wait_seconds,          GameFn::sprite_set_script_value,
      GameFn::sprite_clear_sequence,    GameFn::sprite_scene_screen_run,
      GameFn::mode2_4_screen_run,       GameFn::conversation_sprite_name,
      GameFn::run_request_conversation, GameFn::run_object_conversation,
      GameFn::travel_record_startup,    GameFn::world_travel_tick,
      GameFn::travel_record_init,       GameFn::message_text_list_build,
      GameFn::message_log_serialize,    GameFn::script_run_message_request,
      GameFn::show_conversation_text,   GameFn::run_message_box_choice,
  };
  EXPECT_EQ(unbound_game_functions(functions), std::vector<std::string>{});
}

TEST_F(ScreenServiceBindings, TheJourneyStepIsTheWorldsWhicheverWayItIsReached) {
  GameCallRecorder world;
  // The marker 0x77 has to come back through world_travel_tick, which shows that the tick hands on
  // the world's result.
  world.fake(GameFn::world_update_travel, 0, [](const RecordedCall&) { return 0x77u; });
  for (const CallRoute route : kCallRoutes) {
    SCOPED_TRACE(call_route_name(route));
    EXPECT_EQ(call_by<GameFn::world_travel_tick>(route), 0x77u);
  }
  EXPECT_EQ(world.calls().size(), 2u);
}

}  // namespace
