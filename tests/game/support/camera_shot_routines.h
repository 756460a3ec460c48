// The space camera's routine of each shot kind, as the game's data lists
// them.
#pragma once

#include <array>

#include "game/binding/game_function.h"
#include "game/space/scene/space_scene_records.h"

// The index is the shot kind, so the order must follow the game's numbering; camera_shot_chase,
// for instance, is kind 2. Too many entries fail to compile, but too few would leave the last ones
// zero without any error.
inline constexpr std::array<GameFn, kShotKinds> kShotRoutines = {
    GameFn::camera_shot_lead,
    GameFn::camera_shot_from_trail,
    GameFn::camera_shot_chase,
    GameFn::camera_shot_turn_quarter,
    GameFn::camera_shot_turn_three_quarters,
    GameFn::camera_shot_turn_0,
    GameFn::camera_shot_turn_half,
    GameFn::camera_place_relative,
    GameFn::camera_place_behind_trail,
    GameFn::camera_shot_from_camera_point,
    GameFn::camera_shot_overview,
    GameFn::camera_shot_zoom_in,
    GameFn::camera_shot_orbit,
    GameFn::camera_shot_orbit_tilted,
    GameFn::camera_shot_steered_orbit,
    GameFn::camera_place_relative_tilted,
    GameFn::camera_shot_hold,
    GameFn::camera_shot_toward_target,
    GameFn::camera_shot_hold_2,
};
