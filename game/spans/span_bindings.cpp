/*
 * Turns the rows of `kSpanEntries` into function-table bindings at compile time, so a routine
 * added to that table is bound without a change here.
 */
#include "game/spans/span_bindings.h"

#include <array>
#include <cstddef>
#include <utility>

#include "game/binding/game_function.h"
#include "game/spans/span_entries.h"
#include "game/spans/span_routine.h"

namespace {

template <std::size_t... I>
constexpr auto bind_span_entries(std::index_sequence<I...>) {
  // Each row is itself a template argument, which gives it its own instance of `run_span_entry`
  // with group, kind and stepping as constants.
  return std::array{GameBinding{kSpanEntries[I].function,
                                &game_function<&run_span_entry<kSpanEntries[I]>>}...};
}

constexpr auto kSpanBindings =
    bind_span_entries(std::make_index_sequence<kSpanEntries.size()>{});

}  // namespace

std::span<const GameBinding> span_bindings() { return kSpanBindings; }
