// The debug monitor's set-up at game start and its shutdown at game end, and
// its text arena: bytes handed out from 1024-byte blocks and given back only
// all together, at shutdown.
#pragma once

#include <cstdint>

// Game functions (arguments and results as the guest sees them).
void debug_monitor_init();
void debug_monitor_shutdown();
void monitor_arena_block_free(std::uint32_t block);
std::uint32_t monitor_arena_alloc(std::uint32_t size);
