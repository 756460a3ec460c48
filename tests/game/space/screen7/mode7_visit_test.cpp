#include "tests/game/space/screen7/mode7_visit_test.h"

#include <algorithm>

#include "game/binding/game_function.h"
#include "game/screen/game_clock.h"
#include "game/shell/palette.h"
#include "runtime/host/hires_pass.h"
#include "runtime/host/host_options.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/poll.h"
#include "tests/game/screen/input_fixtures.h"
#include "tests/game/screen/screen_test.h"
#include "tests/game/support/resource_blob_fakes.h"
#include "tests/game/support/shell_heap_fakes.h"

void Mode7Visit::SetUp() {
  Screen7Test::SetUp();
  fake_unbuilt_scene_neighbours();
  // The space location: one scene record.
  fake_neighbour(GameFn::location_load, [](const RecordedCall&) {
    const std::uint32_t scene = game_call<GameFn::mem_alloc>(48u, 0u, 0u, 0u);
    return game_call<GameFn::list_append>(0u, scene);
  });
  // The list library's node pool has grown before: it keeps its blocks.
  game_call<GameFn::list_destroy>(game_call<GameFn::list_append>(0u, 1u), 0u);
  // The space palette; the shared upper half is in since the game's
  // start-up, and its resource is there to reload it from.
  wr32(kUpperHalfLoaded, 1);
  poke_text(0x4FB90E, "SPACE.PAL");
  g_resource_blobs.blobs["SPACE.PAL"] = Bytes(768);
  poke_text(0x4F0C08, "UPPER.PAL");
  g_resource_blobs.blobs["UPPER.PAL"] = Bytes(768);
  // The game starts without a space scene, camera or screen record.
  kShipListPointer.set(0);
  kSpaceCameraPointer.set(0);
  kCameraShotTable.set(0);
  kMode7ScreenPointer.set(0);
  kSpaceSceneToStart.set(-1);
}

std::vector<std::uint32_t> Mode7Visit::stray_frees() {
  std::vector<std::uint32_t> stray = g_shell_fakes.bad_frees;
  std::erase(stray, 0u);
  return stray;
}

namespace {

// The frame loop's own flush call lies between these bytes.
constexpr std::uint32_t kFrameLoopFirstByte = 0x4827C4, kFrameLoopLastByte = 0x482CA0;

}  // namespace

void Mode7TimedVisit::SetUp() {
  Mode7Visit::SetUp();
  g_visit_clock = FakeHostClock{};
  start_screen_machine(g_visit_clock);
  poke_mouse_image();
  fake_neighbour(GameFn::space_mode_startup, [this](const RecordedCall& call) {
    kRunningSpaceScene.set(static_cast<std::int32_t>(call.arguments[0]));
    const ShipList list(allocate(ShipList::kBytes));
    list.special_index().set(-1);
    kShipListPointer.set(list.address());
    add_scene_ships();
    return 0u;
  });
  fake_neighbour(GameFn::ship_frame_update, [this](const RecordedCall&) {
    if (rt_hires_row_table() != 0) ++updates_in_a_pass_;
    return 0u;
  });

  game_call<GameFn::install_timer>();
  game_call<GameFn::set_timer_rate>(0x4000u);  // four times the BIOS rate
  ASSERT_EQ(game_call<GameFn::init_mouse>(), 0u);
  rt_set_space_fps(18);
  set_pacing_sleeper(&sleep_a_host_millisecond);
  g_flushes = 0;
  g_loop_flush_clocks.clear();
  g_own_flush = game_function_entry(GameFn::N_hr_flush);
  noted_flush_.emplace(GameFn::N_hr_flush, &note_flush);
  screen_ = game_call<GameFn::space_mode7_startup>();
  kMode7ScreenPointer.set(screen_);
}

void Mode7TimedVisit::TearDown() {
  rt_close_hires_pass();  // one that a failed visit left open
  noted_flush_.reset();
  set_pacing_sleeper(nullptr);
  set_host_clock(nullptr);
  Mode7Visit::TearDown();
}

void Mode7TimedVisit::add_scene_ships() {
  add_ship({.kind = kPlayerShipKind});
  add_ship({.kind = 5, .position = {0.0f, 0.0f, 50.0f}});
}

std::optional<std::uint32_t> Mode7TimedVisit::visit() {
  try {
    return game_call<GameFn::run_space_mode7>();
  } catch (const BudgetSpent&) {
    ADD_FAILURE() << "the visit was still going after " << kFrameBudget << " flushes or "
                  << kHostTimeBudget << " ms";
    return std::nullopt;
  }
}

// The host's poll timer asks for a poll every millisecond.
void Mode7TimedVisit::sleep_a_host_millisecond() {
  if (++g_visit_clock.milliseconds_ > kHostTimeBudget) throw BudgetSpent{};
  g_visit_clock.counter_ += FakeHostClock::kFrequency / 1000;
  request_poll();
}

void Mode7TimedVisit::note_flush(GameFn self) {
  const std::uint32_t caller = rd32(g_cpu.esp);
  if (caller >= kFrameLoopFirstByte && caller <= kFrameLoopLastByte)
    g_loop_flush_clocks.push_back(game_clock());
  if (++g_flushes > kFrameBudget) throw BudgetSpent{};
  g_own_flush(self);
}
