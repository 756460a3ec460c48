// What the monitor's routines share: their calls of the game's allocator,
// the top-most window, and formatted texts cut to the buffer they go into.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "game/binding/game_function.h"
#include "game/shell/list_walk.h"
#include "game/shell/node_pool.h"
#include "runtime/machine/guest_memory.h"

// The allocator reads only the size; where the monitor names no kind, source
// file or line it passes 0.
inline std::uint32_t monitor_alloc(std::uint32_t size, std::uint32_t source_line = 0) {
  return game_call<GameFn::mem_alloc>(size, 0u, 0u, source_line);
}

inline void monitor_free(std::uint32_t block, std::uint32_t source_line = 0) {
  game_call<GameFn::mem_free>(block, 0u, source_line);
}

// The top-most window of the monitor (set up), 0 when it has none.
std::uint32_t monitor_top_window();

// Appends `data` to the list whose head lies at `head_word`.
inline void append_listed(std::uint32_t head_word, std::uint32_t data) {
  wr32(head_word, game_call<GameFn::list_append>(rd32(head_word), data));
}

// sprintf of `format` with the argument words into a buffer of
// `buffer_bytes`: a text that does not fit is cut, and it always ends with
// a NUL inside the buffer.
void format_into(std::uint32_t buffer, std::uint32_t buffer_bytes, std::uint32_t format,
                 std::initializer_list<std::uint32_t> arguments);
