#include "tests/game/support/span_routing.h"

#include <algorithm>
#include <array>
#include <stdexcept>
#include <utility>

#include "game/binding/game_function.h"
#include "game/render3d/polygon_scan.h"
#include "game/render3d/span_state.h"
#include "game/spans/span_traits.h"
#include "runtime/machine/guest_memory.h"

namespace {

// The span kinds that a routing's table names for each polygon mode, by
// 2 x (light varies along a row) + (fog varies along a row).
using SpanKindsByMode = std::array<std::array<std::uint8_t, 4>, 12>;

// The first routing, the same in every table: transparent textures for modes
// 1, 5 and 10 and most fog, opaque ones for 2, 6, 9 and 11, and the flat
// kinds for the untextured modes.
constexpr SpanKindsByMode kRoutedKindsByMode = {{
    {25, 25, 25, 25},
    {1, 2, 3, 4},
    {10, 11, 12, 13},
    {19, 20, 21, 22},
    {23, 23, 23, 23},
    {7, 7, 8, 8},
    {16, 16, 17, 17},
    {23, 23, 24, 24},
    {5, 6, 5, 6},
    {14, 15, 14, 15},
    {9, 9, 9, 9},
    {18, 18, 18, 18},
}};
constexpr std::uint32_t kRoutedModes = kRoutedKindsByMode.size();

// The fog-row routings: the modes with fog as in the first; the textured and
// the shaded modes without fog (5, 6, 7, 10 and 11) to the kinds that use
// the light row as the first routing's do and look their colour up in the
// fog row besides, a fixed fog row or a walked one.
constexpr SpanKindsByMode kFixedFogRowKindsByMode = {{
    {25, 25, 25, 25},
    {1, 2, 3, 4},
    {10, 11, 12, 13},
    {19, 20, 21, 22},
    {23, 23, 23, 23},
    {1, 1, 3, 3},
    {10, 10, 12, 12},
    {19, 19, 21, 21},
    {5, 6, 5, 6},
    {14, 15, 14, 15},
    {5, 5, 5, 5},
    {14, 14, 14, 14},
}};
constexpr SpanKindsByMode kWalkedFogRowKindsByMode = {{
    {25, 25, 25, 25},
    {1, 2, 3, 4},
    {10, 11, 12, 13},
    {19, 20, 21, 22},
    {23, 23, 23, 23},
    {2, 2, 4, 4},
    {11, 11, 13, 13},
    {20, 20, 22, 22},
    {5, 6, 5, 6},
    {14, 15, 14, 15},
    {6, 6, 6, 6},
    {15, 15, 15, 15},
}};

template <typename Predicate>
const SpanEntry& find_entry(Predicate predicate) {
  const auto found = std::find_if(kSpanEntries.begin(), kSpanEntries.end(), predicate);
  if (found == kSpanEntries.end()) throw std::logic_error("no such span entry");
  return *found;
}

}  // namespace

const SpanEntry& span_entry(unsigned group, unsigned kind) {
  return find_entry([&](const SpanEntry& e) {
    return e.group == group && e.kind == kind && !is_case_body(e);
  });
}

const SpanEntry& case_entry(unsigned group, unsigned kind, std::uint32_t mode) {
  return find_entry([&](const SpanEntry& e) {
    return e.group == group && e.kind == kind && is_case_body(e) &&
           static_cast<std::uint32_t>(e.stepping) == mode;
  });
}

namespace {

// The span tables: with the depth buffer first, doubled pixels first, blended
// first, the order of the span groups; `kinds_of(table)` names the kinds of
// a table.
template <typename KindsOfTable>
void route_span_tables(KindsOfTable kinds_of) {
  for (std::uint32_t table = 0; table < 8; ++table) {
    const SpanKindsByMode& kinds = kinds_of(table);
    for (std::uint32_t mode = 0; mode < kRoutedModes; ++mode) {
      for (std::uint32_t variation = 0; variation < 4; ++variation) {
        const SpanEntry& entry = span_entry(table + 1, kinds[mode][variation]);
        wr32(kSpanRoutineTables + kSpanRoutineTableBytes * table + 4 * (4 * mode + variation),
             address_of(entry));
      }
    }
  }
}

// The left-edge routines of each mode step the attributes that it uses.
std::pair<GameFn, GameFn> routed_left_edge_routines(const PolygonAttributes& a) {
  if (a.light && a.fog && a.texture) return {GameFn::step_left_edge_lft, GameFn::turn_left_edge_lft};
  if (a.light && a.texture) return {GameFn::step_left_edge_lt, GameFn::turn_left_edge_lt};
  if (a.fog && a.texture) return {GameFn::step_left_edge_ft, GameFn::turn_left_edge_ft};
  if (a.texture) return {GameFn::step_left_edge_t, GameFn::turn_left_edge_t};
  if (a.light && a.fog) return {GameFn::step_left_edge_lf, GameFn::turn_left_edge_lf};
  if (a.light) return {GameFn::step_left_edge_l, GameFn::turn_left_edge_l};
  return {GameFn::step_left_edge_none, GameFn::turn_left_edge_none};
}

// The left-edge tables, each mode's routines those of the attributes that
// `attributes_of(mode)` names.
template <typename AttributesOfMode>
void route_left_edge_tables(AttributesOfMode attributes_of) {
  for (std::uint32_t mode = 0; mode < kRoutedModes; ++mode) {
    const auto [step, turn] = routed_left_edge_routines(attributes_of(mode));
    wr32(kLeftStepRoutineTable + 4 * mode, guest_address_of(step));
    wr32(kLeftTurnRoutineTable + 4 * mode, guest_address_of(turn));
  }
}

}  // namespace

void poke_span_tables() {
  route_span_tables([](std::uint32_t) -> const SpanKindsByMode& { return kRoutedKindsByMode; });
}

void poke_left_edge_tables() { route_left_edge_tables(polygon_mode_attributes); }

std::uint32_t address_of(const SpanEntry& entry) { return guest_address_of(entry.function); }

void poke_switch_mode_tables() {
  for (const SpanEntry& entry : kSpanEntries) {
    if (!is_switch_routine(entry)) continue;
    for (std::uint32_t mode = 0; mode < kModeCount; ++mode)
      wr32(address_of(entry) - kModeTableBytes + 4 * mode, address_of(case_entry(entry.group, entry.kind, mode)));
  }
}

void poke_fog_row_span_routing(BlendedFogRow blended_fog_row) {
  const bool blended_fixed = blended_fog_row == BlendedFogRow::fixed;
  route_span_tables([blended_fixed](std::uint32_t table) -> const SpanKindsByMode& {
    return span_group(table + 1).blended == blended_fixed ? kFixedFogRowKindsByMode
                                                          : kWalkedFogRowKindsByMode;
  });
  route_left_edge_tables([](std::uint32_t mode) {
    PolygonAttributes stepped = polygon_mode_attributes(mode);
    stepped.fog = stepped.light || stepped.texture;
    return stepped;
  });
  poke_switch_mode_tables();
}
