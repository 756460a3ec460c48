#include "game/debug/monitor_setup.h"

#include <array>
#include <span>

#include "game/binding/game_function.h"
#include "game/debug/debug_console.h"
#include "game/debug/monitor_records.h"
#include "game/debug/monitor_support.h"
#include "game/debug/monitor_window.h"
#include "game/shell/out_of_memory.h"
#include "runtime/machine/guest_memory.h"

namespace {

// The console window: its place and size, its title (game data) and the
// scroll position it starts with, which shows the page's last rows.
constexpr std::int32_t kConsoleX = 3;
constexpr std::int32_t kConsoleY = 2;
constexpr std::int32_t kConsoleW = 76;
constexpr std::int32_t kConsoleH = 21;
constexpr std::uint32_t kConsoleTitle = 0x4F2BE3;
constexpr std::int32_t kConsoleVerticalPercent = 90;

// The frame-flush module's empty command, whose item is kept.
constexpr std::uint32_t kFlushCommand = 0x42766C;

// The menus: each name (game data) with its items' names and commands; a
// separator has no command.
struct MonitorCommand {
  std::uint32_t name, handler;
};
struct MonitorMenu {
  std::uint32_t name;
  std::span<const MonitorCommand> commands;
};

constexpr auto kFileCommands = std::to_array<MonitorCommand>({
    {0x4F2C09, 0x430256}, {0x4F2C16, 0x4301A7}, {0x4F2C20, 0}, {0x4F2C22, 0x430151}});
constexpr auto kEntryCommands = std::to_array<MonitorCommand>({
    {0x4F2C38, 0x430428}, {0x4F2C47, 0x43048D}});
constexpr auto kToolCommands = std::to_array<MonitorCommand>({
    {0x4F2C5A, kFlushCommand}, {0x4F2C6C, 0}, {0x4F2C6E, 0x42774C}, {0x4F2C7A, 0x4279A4},
    {0x4F2C8E, 0x427754}, {0x4F2C9B, 0x427794}, {0x4F2CA8, 0}, {0x4F2CAA, 0x4304EE},
    {0x4F2CBE, 0x430527}, {0x4F2CD1, 0x430569}, {0x4F2CE4, 0}});
constexpr auto kWorldCommands = std::to_array<MonitorCommand>({
    {0x4F2CEE, 0x43C50E}, {0x4F2CFD, 0x4307C3}, {0x4F2D11, 0}, {0x4F2D13, 0x430666},
    {0x4F2D1E, 0x4306AB}, {0x4F2D2A, 0x43060F}, {0x4F2D36, 0}, {0x4F2D38, 0x4305AB}});
constexpr auto kSpaceCommands = std::to_array<MonitorCommand>({
    {0x4F2D50, 0x43099E}, {0x4F2D5D, 0x430B83}, {0x4F2D69, 0x430A62}, {0x4F2D75, 0},
    {0x4F2D77, 0x430CA4}, {0x4F2D88, 0x430E92}, {0x4F2D98, 0x430D71}, {0x4F2DA8, 0},
    {0x4F2DAA, 0x430FB3}, {0x4F2DB6, 0x431008}, {0x4F2DC3, 0}, {0x4F2DC5, 0x43105D},
    {0x4F2DD2, 0}, {0x4F2DD4, 0x431118}});
constexpr auto kMonitorMenuTable = std::to_array<MonitorMenu>({
    {0x4F2C04, kFileCommands},
    {0x4F2C30, kEntryCommands},
    {0x4F2C54, kToolCommands},
    {0x4F2CE6, kWorldCommands},
    {0x4F2D49, kSpaceCommands},
});

// A fresh arena block at the head of the arena list; 0 when either of its
// allocations failed (nothing is left allocated then).
std::uint32_t push_arena_block(MonitorState state) {
  const std::uint32_t block_address = monitor_alloc(MonitorArenaBlock::kBytes);
  if (block_address == 0) return 0;
  const std::uint32_t buffer = monitor_alloc(MonitorArenaBlock::kBufferBytes);
  if (buffer == 0) {
    monitor_free(block_address);
    return 0;
  }
  game_call<GameFn::memset>(buffer, 0u, MonitorArenaBlock::kBufferBytes);
  const MonitorArenaBlock block(block_address);
  block.bytes_left().set(MonitorArenaBlock::kBufferBytes);
  block.next_free().set(buffer);
  block.buffer().set(buffer);
  state.arena().set(game_call<GameFn::list_push>(state.arena().get(), block_address));
  return block_address;
}

void add_menus() {
  for (const MonitorMenu& menu : kMonitorMenuTable) {
    const std::uint32_t parent = game_call<GameFn::debug_monitor_add_item>(menu.name, 0u, 0u);
    for (const MonitorCommand& command : menu.commands) {
      const std::uint32_t item =
          game_call<GameFn::debug_monitor_add_item>(command.name, command.handler, parent);
      if (command.handler == kFlushCommand) wr32(kMonitorFlushCommandItem, item);
    }
  }
}

}  // namespace

// The monitor comes up only with the debug flag set and a monochrome adapter
// that answers; a failed allocation leaves it off with nothing allocated.
void debug_monitor_init() {
  if ((game_call<GameFn::debug_monitor_probe_adapter>() & 0xFF) == 0) return;
  const std::uint32_t state_address = monitor_alloc(MonitorState::kBytes);
  if (state_address == 0) return;
  const MonitorState state(state_address);
  state.windows().set(0);
  state.arena().set(0);
  wr32(kMonitorStatePointer, state_address);
  if (push_arena_block(state) == 0) {
    game_call<GameFn::debug_monitor_shutdown>();
    return;
  }

  const std::uint32_t console_address = game_call<GameFn::monitor_window_open>(
      kConsoleX, kConsoleY, kConsoleW, kConsoleH, kConsoleTitle);
  if (console_address == 0) {
    game_call<GameFn::debug_monitor_shutdown>();
    return;
  }
  wr32(kDebugConsoleWindow, console_address);
  const MonitorWindow console(console_address);
  console.kind().set(MonitorWindowKind::console);
  console.vertical_percent().set(kConsoleVerticalPercent);
  console.horizontal_percent().set(0);

  const std::uint32_t page = monitor_alloc(kTextPageBytes);
  if (page == 0) {
    game_call<GameFn::debug_monitor_shutdown>();
    return;
  }
  wr32(kDebugPageOverride, page);
  add_menus();
  game_call<GameFn::monitor_redraw>();
}

// Gives back everything the set-up and the monitor's use made: the arena,
// the windows with their entries, the menus with their items, the console
// page and the state, and clears the monochrome screen.
void debug_monitor_shutdown() {
  if (!monitor_set_up()) return;
  const MonitorState state = monitor_state();
  for_each_listed(state.arena().get(), [](std::uint32_t block) {
    game_call<GameFn::monitor_arena_block_free>(block);
  });
  game_call<GameFn::list_destroy>(state.arena().get(), 0u);
  state.arena().set(0);

  for_each_listed(state.windows().get(), [](std::uint32_t window) {
    game_call<GameFn::monitor_window_destroy>(window);
  });
  game_call<GameFn::list_destroy>(state.windows().get(), 0u);

  for_each_listed(rd32(kMonitorMenus), [](std::uint32_t menu) {
    game_call<GameFn::debug_monitor_remove_item>(menu, 0u);
    monitor_free(menu);
  });

  state.windows().set(0);
  wr32(kDebugConsoleWindow, 0);
  const std::uint32_t page = rd32(kDebugPageOverride);
  if (page != 0) monitor_free(page);
  wr32(kDebugPageOverride, 0);
  monitor_free(state.address());
  wr32(kMonitorStatePointer, 0);
  game_call<GameFn::memset>(kMonochromeTextPage, 0u, kTextPageBytes);
}

void monitor_arena_block_free(std::uint32_t block_address) {
  const MonitorArenaBlock block(block_address);
  monitor_free(block.buffer().get());
  block.buffer().set(0);
  block.bytes_left().set(0);
  block.next_free().set(0);
  monitor_free(block_address);
}

// A request larger than a block, or a new block that cannot be had, ends
// the game: no buffer could hold the bytes.
std::uint32_t monitor_arena_alloc(std::uint32_t size) {
  if (!monitor_set_up()) return 0;
  if (size > MonitorArenaBlock::kBufferBytes) fail_out_of_memory(GameFn::monitor_arena_alloc, size);
  const MonitorState state = monitor_state();
  const std::uint32_t head = state.arena().get();
  std::uint32_t block_address = head != 0 ? rd32(head + kListNodeData) : 0;
  if (block_address == 0 || MonitorArenaBlock(block_address).bytes_left().get() < size) {
    block_address = push_arena_block(state);
    if (block_address == 0)
      fail_out_of_memory(GameFn::monitor_arena_alloc, MonitorArenaBlock::kBufferBytes);
  }
  const MonitorArenaBlock block(block_address);
  const std::uint32_t bytes = block.next_free().get();
  block.next_free().set(bytes + size);
  block.bytes_left().set(block.bytes_left().get() - size);
  return bytes;
}
