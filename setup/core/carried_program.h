// The merix executable that setup carries inside itself, linked in as
// read-only data by the build (see setup_carry_program in the CMake files).
#pragma once

#include <cstdint>
#include <span>

// True when this setup carries the game program.
bool prebuilt_available();

// The carried game program, byte for byte; empty when there is none.
std::span<const std::uint8_t> carried_game_program();
