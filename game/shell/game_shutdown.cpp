/*
 * Releases the game's screens, objects and resources first, and the mouse, video, timer and
 * keyboard after them. No call's result is looked at, so a step that reports failure does not hold
 * up the next.
 */
#include "game/shell/game_shutdown.h"

#include "game/binding/game_function.h"
#include "game/records/space_screen_globals.h"
#include "game/shell/game_startup.h"
#include "runtime/machine/guest_memory.h"

namespace {

constexpr std::uint32_t kReleaseAll = 0;
constexpr std::uint32_t kBiosTimerDivisor = 0;  // stands for 65536

}  // namespace

void game_shutdown() {
  game_call<GameFn::mode0_screen_release>(kReleaseAll);
  game_call<GameFn::space_mode7_shutdown>();
  game_call<GameFn::space_mode9_shutdown>();
  game_call<GameFn::mode0_sounds_free>();
  game_call<GameFn::events_free>();
  game_call<GameFn::objects_shutdown>();
  // Start-up stores this pointer only after the devices, fonts and world, and stores 0 if the
  // record could not be made, so an early end can find nothing here to shut down.
  if (const std::uint32_t ship_systems = kPlayerShipSystemsPointer.get(); ship_systems != 0)
    game_call<GameFn::ship_systems_shutdown>(ship_systems);
  game_call<GameFn::object_pools_free>();
  game_call<GameFn::free_text_table>();
  game_call<GameFn::movie_catalogue_free>();
  game_call<GameFn::sprite_names_free>();
  game_call<GameFn::sound_shutdown>();
  game_call<GameFn::free_fonts>();
  game_call<GameFn::cursor_shutdown>();
  game_call<GameFn::close_resource_set>();
  // Resetting the mouse driver removes the game's event handler.
  game_call<GameFn::hide_mouse_cursor>();
  game_call<GameFn::mouse_call>();
  game_call<GameFn::video_shutdown>();
  game_call<GameFn::remove_critical_error_handler>();
  game_call<GameFn::debug_monitor_shutdown>();
  game_call<GameFn::free_node_pool>();
  // Start-up divided by 0x4000, four times the BIOS rate; this brings back the usual 18.2
  // interrupts a second before the timer is removed.
  game_call<GameFn::set_timer_rate>(kBiosTimerDivisor);
  game_call<GameFn::remove_timer>();
  game_call<GameFn::remove_keyboard>();
  if (rd8(kVideoConfigurationSwitch) != 0) game_call<GameFn::video_config_release>();
}
