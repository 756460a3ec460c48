// The built game functions of the projectile and beam-mount weapons.
#pragma once

#include <span>

#include "runtime/machine/function_table.h"

std::span<const GameBinding> space_weapon_bindings();
