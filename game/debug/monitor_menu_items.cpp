#include "game/debug/monitor_menu_items.h"

#include "game/binding/game_function.h"
#include "game/crt/guest_text.h"
#include "game/debug/monitor_records.h"
#include "game/debug/monitor_support.h"
#include "game/shell/assertion_end.h"
#include "runtime/machine/guest_memory.h"

namespace {

// The source line the allocation names, and the two failures (texts of the
// game's data), both ending the game with exit code 0.
constexpr std::uint32_t kItemAllocationLine = 2396;
constexpr AssertionFailure kNoMemoryForItem{0x4F2F8C, 0x4F2F6E, 0x4F2F9F, 0x4F2F90, 2399, 0x4F2FC3};
constexpr AssertionFailure kItemNameTooLong{0x4F2FF6, 0x4F2FE1, 0x4F3009, 0x4F2FFA, 2402, 0x4F302D};
constexpr std::uint32_t kMenuItemFailureExitCode = 0;

}  // namespace

std::uint32_t debug_monitor_add_item(std::uint32_t name, std::uint32_t handler,
                                     std::uint32_t parent) {
  if (!monitor_set_up()) return 0;
  const std::uint32_t address = monitor_alloc(MonitorMenuItem::kBytes, kItemAllocationLine);
  if (address == 0)
    fail_assertion(GameFn::debug_monitor_add_item, kMenuItemFailureExitCode, kNoMemoryForItem);
  const std::uint32_t length = guest_text_length(name, MonitorMenuItem::kNameBytes);
  if (length >= MonitorMenuItem::kNameBytes)
    fail_assertion(GameFn::debug_monitor_add_item, kMenuItemFailureExitCode, kItemNameTooLong);

  const MonitorMenuItem item(address);
  copy_guest_text_bounded(item.name(), name, MonitorMenuItem::kNameBytes);
  item.handler().set(handler);
  item.items().set(0);
  item.name_length().set(length);
  if (parent != 0) {
    const MonitorMenuItem menu(parent);
    menu.items().set(game_call<GameFn::list_append>(menu.items().get(), address));
  } else {
    wr32(kMonitorMenus, game_call<GameFn::list_append>(rd32(kMonitorMenus), address));
  }
  return address;
}

// Taking an item from its menu frees only its node. Taking a top-level menu
// away releases its items, depth first; its own record stays with the caller.
void debug_monitor_remove_item(std::uint32_t address, std::uint32_t parent) {
  if (parent != 0) {
    const MonitorMenuItem menu(parent);
    menu.items().set(game_call<GameFn::list_remove>(menu.items().get(), address));
    return;
  }
  if (game_call<GameFn::list_find>(rd32(kMonitorMenus), address) == 0) return;
  const MonitorMenuItem menu(address);
  game_call<GameFn::list_destroy>(menu.items().get(),
                                  guest_address_of(GameFn::debug_monitor_free_item));
  menu.items().set(0);
  wr32(kMonitorMenus, game_call<GameFn::list_remove>(rd32(kMonitorMenus), address));
}
