/*
 * Builds the guest machine for the control tests and lets a test's closures act as handler
 * routines with guest addresses. Game code calls a routine by address, so each closure is stored
 * in a numbered slot, and a plain function made for that slot is bound over a registry entry the
 * tests do not otherwise use. SetUp puts the heap fakes in place before the screen root is
 * created. TearDown checks the heap, then removes the bindings before the closures they call.
 */
#include "tests/game/interface/control_test.h"

#include <array>
#include <utility>

#include "game/binding/game_function.h"
#include "game/records/ui_control.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/support/dialog_fakes.h"
#include "tests/game/support/shell_heap_fakes.h"
#include "tests/game/support/shell_service_fakes.h"

namespace {

// Registry entries that the control tests never reach otherwise; their
// guest addresses carry the tests' own routines.
constexpr std::array kRoutineSlots = {
    GameFn::menu_switch_option_button, GameFn::menu_level_option_button, GameFn::menu_resume_button,
    GameFn::menu_restart_button,       GameFn::menu_quit_button,         GameFn::menu_volume_button,
    GameFn::menu_load_button,          GameFn::menu_save_button};

std::array<std::function<std::int32_t(std::uint32_t, std::uint32_t, std::uint32_t)>,
           kRoutineSlots.size()>
    g_routine_bodies;

// The host binding takes a function known at compile time, which a capturing closure is not. One
// instance per slot bridges the gap by looking its closure up when called.
template <std::size_t Slot>
std::int32_t run_routine_slot(std::uint32_t control, std::uint32_t entry, std::uint32_t event) {
  return g_routine_bodies[Slot](control, entry, event);
}

template <std::size_t... Slot>
constexpr std::array<HostFunction, sizeof...(Slot)> routine_hosts(std::index_sequence<Slot...>) {
  return {&game_function<&run_routine_slot<Slot>>...};
}
constexpr auto kRoutineHosts = routine_hosts(std::make_index_sequence<kRoutineSlots.size()>{});

}  // namespace

void ControlTest::SetUp() {
  ScreenTest::SetUp();
  reset_shell_heap_fakes(true);
  g_shell_fakes.fill_released = true;
  fakes_.install(shell_heap_fake_bindings());
  start_control_machine(fakes_);
}

void start_control_machine(GameFunctionFakes& fakes) {
  // A failed start returns from this function only, so the caller carries on with the fakes and
  // the screen root not set up.
  ASSERT_TRUE(VideoFixture::start());
  VideoFixture::poke_drawing_image();
  g_service_fakes = {};
  fakes.install(shell_service_fake_bindings());
  install_dialog_fakes(fakes);
  poke_control_case_tables();
  game_call<GameFn::init_screen_root>();
}

void ControlTest::TearDown() {
  EXPECT_TRUE(overrun_heap_blocks().empty());
  EXPECT_TRUE(g_shell_fakes.bad_frees.empty());
  routines_.clear();
  for (auto& body : g_routine_bodies) body = nullptr;
  ScreenTest::TearDown();
}

std::uint32_t ControlTest::make_control(std::uint32_t parent, std::int32_t x0, std::int32_t y0,
                                        std::int32_t x1, std::int32_t y1, std::uint32_t keep,
                                        std::uint32_t bytes) {
  // The caller keeps the block: destroying the control with 0 does not release it, though
  // destroying its parent does.
  const std::uint32_t control = game_call<GameFn::mem_alloc_3>(bytes, 0u, 0u);
  return game_call<GameFn::create_control>(control, parent, x0, y0, x1, y1, keep);
}

std::uint32_t ControlTest::add_entry(std::uint32_t control, std::uint8_t kind,
                                     std::uint32_t routine, std::uint32_t value) {
  // The entry is assembled in a guest frame that ends with this call, so callers keep the id it
  // answers and not the entry's address.
  GuestFrame frame(UiHandler::kBytes);
  const UiHandler entry(frame.address());
  entry.kind().set(kind);
  entry.caller_value().set(value);
  entry.routine().set(routine);
  return game_call<GameFn::control_add_handler>(control, entry.address());
}

std::vector<std::uint32_t> ControlTest::table() {
  std::vector<std::uint32_t> controls;
  for (std::uint32_t i = 0; i < rd32(kControlCount); ++i)
    controls.push_back(rd32(kControlTable + 4 * i));
  return controls;
}

std::int32_t ControlTest::redraw(std::int32_t start) {
  GuestFrame result(4);
  // The word is both input and output: it stays -1 while draws answer -1, and a draw answering 5
  // leaves 5 here.
  wr32(result.address(), static_cast<std::uint32_t>(start));
  game_call<GameFn::redraw_controls>(result.address());
  return rds32(result.address());
}

std::uint32_t ControlTest::routine(Routine body) {
  const std::size_t slot = routines_.size();
  // A ninth routine in one test records a failure without stopping it. The 0 returned here makes
  // an entry without a routine, so the closure is not called.
  if (slot >= kRoutineSlots.size()) {
    ADD_FAILURE() << "more routines than slots";
    return 0;
  }
  g_routine_bodies[slot] = std::move(body);
  routines_.push_back(
      std::make_unique<ScopedGameFunction>(kRoutineSlots[slot], kRoutineHosts[slot]));
  return guest_address_of(kRoutineSlots[slot]);
}
