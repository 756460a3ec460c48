/*
 * Ties the ids of the hit functions to their C++ implementations in one constant table, which the
 * function at the end hands out as a view. Nothing is computed or registered here; the caller
 * decides what becomes of the entries.
 */
#include "game/space/hits/space_hit_bindings.h"

#include <array>

#include "game/binding/game_function.h"
#include "game/space/hits/critical_hits.h"
#include "game/space/hits/hit_flash.h"
#include "game/space/hits/projectile_hits.h"
#include "game/space/hits/ship_hits.h"

namespace {

constexpr std::array kSpaceHitBindings = {
    GameBinding{GameFn::ship_take_hit, &game_function<&ship_take_hit>},
    GameBinding{GameFn::ship_damage_random_system, &game_function<&ship_damage_random_system>},
    GameBinding{GameFn::hit_chance_curve, &game_function<&hit_chance_curve>},
    GameBinding{GameFn::ship_critical_hit, &game_function<&ship_critical_hit>},
    GameBinding{GameFn::ship_take_projectile_hit, &game_function<&ship_take_projectile_hit>},
    GameBinding{GameFn::space_load_effect_sprites, &game_function<&space_load_effect_sprites>},
    GameBinding{GameFn::ship_spawn_effect_sprite, &game_function<&ship_spawn_effect_sprite>},
    GameBinding{GameFn::ship_hit_flash_step, &game_function<&ship_hit_flash_step>},
};

}  // namespace

// The array has static storage, so the span stays valid for the whole run.
std::span<const GameBinding> space_hit_bindings() { return kSpaceHitBindings; }
