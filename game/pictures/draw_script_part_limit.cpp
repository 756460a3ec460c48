/*
 * One global holds the current limit, and each guard keeps the value it replaced.
 */
#include "game/pictures/draw_script_part_limit.h"

namespace {

std::optional<std::int32_t> g_draw_script_part_limit;

}  // namespace

DrawScriptPartLimit::DrawScriptPartLimit(std::int32_t parts) : outer_(g_draw_script_part_limit) {
  g_draw_script_part_limit = parts;
}

// Guards must end in reverse order of creation, or a stale limit returns.
DrawScriptPartLimit::~DrawScriptPartLimit() { g_draw_script_part_limit = outer_; }

std::optional<std::int32_t> draw_script_part_limit() { return g_draw_script_part_limit; }
