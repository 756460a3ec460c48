// What the monitor's routines share: their calls of the game's allocator,
// and the walk over a list whose visitor may unlink the node it is handed.
#pragma once

#include <cstdint>

#include "game/binding/game_function.h"
#include "game/shell/node_pool.h"
#include "runtime/machine/guest_memory.h"

// The allocator reads only the size; where the monitor names no kind, source
// file or line it passes 0.
inline std::uint32_t monitor_alloc(std::uint32_t size, std::uint32_t source_line = 0) {
  return game_call<GameFn::mem_alloc>(size, 0u, 0u, source_line);
}

inline void monitor_free(std::uint32_t block) { game_call<GameFn::mem_free>(block, 0u, 0u); }

// Visits the data word of each node from `head` on; the next node is taken
// before the visit, so a visitor that unlinks its node does not end the walk.
template <typename Visit>
void for_each_listed(std::uint32_t head, Visit visit) {
  for (std::uint32_t node = head; node != 0;) {
    const std::uint32_t next = rd32(node + kListNodeNext);
    visit(rd32(node + kListNodeData));
    node = next;
  }
}
