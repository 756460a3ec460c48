// The panel lock in the real dialog loop: while it is set, a click on the
// screen root control's area and the root's pass handler stay away, while
// the location tick on the tick control still runs and ends the loop when
// the location is left.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "game/binding/game_function.h"
#include "game/registry/registry.h"
#include "game/records/ui_control.h"
#include "game/locations/location_screen_redraw.h"
#include "game/records/location_screen_state.h"
#include "game/records/location_record.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/interface/control_test.h"
#include "tests/game/support/dialog_fakes.h"

namespace {

constexpr std::uint32_t kLockTestLocation = kControlTestData + 0x1000;
constexpr std::uint32_t kLockLoopMode = 2;

// The location tick's neighbours: the objects' step leaves the location on
// the second pass, the other work finds nothing to do.
unsigned g_lock_test_steps = 0;
void lock_test_step() {
  if (++g_lock_test_steps == 2) wr32(current_location() + kLocationNumber, 95);
}
void lock_test_nothing() {}
std::uint32_t lock_test_no_actions() { return 0; }

class LocationLockTest : public ControlTest {
 protected:
  void SetUp() override {
    ControlTest::SetUp();
    g_lock_test_steps = 0;
    wr32(kCurrentLocation, kLockTestLocation);
    wr32(kLockTestLocation + kLocationNumber, 5);
    wr32(kLockTestLocation + kLocationScene, 254);
    wr32(kLockTestLocation + kLocationArrivalVariant, 3);
    fakes_.install(GameFn::step_location_objects, &game_function<&lock_test_step>);
    fakes_.install(GameFn::object_actions_pending, &game_function<&lock_test_no_actions>);
    for (const GameFn function : {GameFn::location_music_schedule,
                                  GameFn::location_run_timed_objects,
                                  GameFn::location_remark_tick})
      fakes_.install(function, &game_function<&lock_test_nothing>);
    const std::uint32_t root = make_control(kScreenRoot, 0, 0, 639, 479);
    add_entry(root, kMouseEventHandler, logger("scene press"));
    add_entry(root, kPassHandler, logger("world tick"));
    const std::uint32_t tick = make_control(kScreenRoot, 0, 0, 0, 0);
    add_entry(tick, kPassHandler, guest_address_of(GameFn::location_tick));
    kLocationTickControl.set(tick);
    g_dialog_fakes.mouse = {{150, 150}, {150, 150, 0, 2, 2}};
  }

  std::uint32_t logger(const std::string& name) {
    return routine([name](std::uint32_t, std::uint32_t, std::uint32_t) {
      g_dialog_fakes.log.push_back(name);
      return -1;
    });
  }
  static std::vector<std::string> handler_lines() {
    std::vector<std::string> seen;
    for (const std::string& line : g_dialog_fakes.log)
      if (line == "scene press" || line == "world tick") seen.push_back(line);
    return seen;
  }
  static std::int32_t run_screen_loop() {
    return static_cast<std::int32_t>(game_call<GameFn::run_modal_dialog>(kScreenRoot, kLockLoopMode));
  }
};

TEST_F(LocationLockTest, LockedScreenTakesNoInputButItsTickStillEndsTheLoop) {
  location_panel_set_state(1, -1);
  EXPECT_EQ(run_screen_loop(), 0x3FE);
  EXPECT_EQ(handler_lines(), std::vector<std::string>{});
  EXPECT_EQ(g_lock_test_steps, 2u);
}

TEST_F(LocationLockTest, UnlockedScreenGetsTheClickAndTheWorldTick) {
  location_panel_set_state(0, -1);
  EXPECT_EQ(run_screen_loop(), 0x3FE);
  const std::vector<std::string> lines = handler_lines();
  EXPECT_NE(std::find(lines.begin(), lines.end(), "scene press"), lines.end());
  EXPECT_NE(std::find(lines.begin(), lines.end(), "world tick"), lines.end());
}

}  // namespace
