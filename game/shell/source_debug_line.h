// A debug line of the game's data that says where it was printed: its
// format, a text, the text of the source file's name and the line number.
#pragma once

#include <cstdint>

#include "game/binding/game_function.h"

struct SourceDebugLine {
  std::uint32_t format, text, source_file, line;
};

inline void print_source_debug_line(const SourceDebugLine& line) {
  game_call<GameFn::debug_printf>(line.format, line.text, line.source_file, line.line);
}
