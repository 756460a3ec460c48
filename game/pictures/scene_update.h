// The per-frame scene update: every sprite's script one frame further, the
// walking sprites moved along their paths and each control's rectangle kept
// on its sprite; and the small routines around it: sprite timers shifted
// after a pause, a wait for a script's end and the game's own frame flush.
#pragma once

#include <cstdint>

#include "game/registry/registry.h"

// The table of the game's image that picks the path handling of scene modes
// 0 to 4: one case address per mode.
inline constexpr std::uint32_t kScenePathModeTable = 0x427450;
inline constexpr std::int32_t kScenePathModeCount = 5;

// Game functions (arguments and results as the guest sees them). The
// context is the address of the module's context word; none reads it.

// Runs the due script step of every sprite and the path handling of its
// mode; a sprite deleted on the way makes the walk of the list start again.
// Answers 1 after such a restart or when entered from inside another update
// (which then starts its walk again), else 0.
std::uint32_t scene_update(std::uint32_t context, std::int32_t mode);
// Moves every sprite's next step time back by `span`.
void sprites_shift_timers(std::uint32_t context, std::int32_t span);
// Runs dialog passes and frame flushes until the sprite's script has ended.
void sprite_wait_script_end(std::uint32_t context, std::uint32_t sprite);
// The game's own frame flush behind the named entry point: the dirty rows to
// video memory.
void games_own_hr_flush();

// A path case of the scene update as the map binds it. The cases run only
// inside an update, picked through the mode table; reached through the map
// they end the program with their name.
[[noreturn]] void fail_scene_update_case_entry(GameFn scene_case);
template <GameFn SceneCase>
void scene_update_case_entry() {
  fail_scene_update_case_entry(SceneCase);
}
