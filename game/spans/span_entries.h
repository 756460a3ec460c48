// Every span routine of the game, one row each: its registry entry, its span
// group and span kind, its texture stepping and the guest return address of
// its call of the edge-advance routine. The bindings are made from this table.
#pragma once

#include <array>
#include <cstdint>

#include "game/binding/registry.h"
#include "game/spans/span_traits.h"

struct SpanEntry {
  GameFn function;
  std::uint8_t group;
  std::uint8_t kind;
  TextureStepping stepping;
  // The guest address after the routine's call of the edge-advance routine;
  // the 6-byte call instruction stands right before it.
  std::uint32_t edge_advance_return;
};

inline constexpr std::uint32_t kEdgeAdvanceCallBytes = 6;

// In the order of their guest addresses.
inline constexpr auto kSpanEntries = std::to_array<SpanEntry>({
    {GameFn::span_group1_kind1, 1, 1, TextureStepping::general, 0x4CB702},
    {GameFn::span_group1_kind2, 1, 2, TextureStepping::general, 0x4CB8F5},
    {GameFn::span_group1_kind3, 1, 3, TextureStepping::general, 0x4CBAE9},
    {GameFn::span_group1_kind4, 1, 4, TextureStepping::general, 0x4CBD0E},
    {GameFn::span_group1_kind5, 1, 5, TextureStepping::general, 0x4CBECC},
    {GameFn::span_group1_kind6, 1, 6, TextureStepping::general, 0x4CC0B1},
    {GameFn::span_group1_kind7, 1, 7, TextureStepping::general, 0x4CC26D},
    {GameFn::span_group1_kind8, 1, 8, TextureStepping::general, 0x4CC44E},
    {GameFn::span_group1_kind9, 1, 9, TextureStepping::general, 0x4CC5F0},
    {GameFn::span_group2_kind1, 2, 1, TextureStepping::general, 0x4CE329},
    {GameFn::span_group2_kind2, 2, 2, TextureStepping::general, 0x4CE4B2},
    {GameFn::span_group2_kind3, 2, 3, TextureStepping::general, 0x4CE6D1},
    {GameFn::span_group2_kind4, 2, 4, TextureStepping::general, 0x4CE883},
    {GameFn::span_group2_kind5, 2, 5, TextureStepping::general, 0x4CEA29},
    {GameFn::span_group2_kind6, 2, 6, TextureStepping::general, 0x4CEB9D},
    {GameFn::span_group2_kind7, 2, 7, TextureStepping::general, 0x4CECDE},
    {GameFn::span_group2_kind8, 2, 8, TextureStepping::general, 0x4CEE4E},
    {GameFn::span_group2_kind9, 2, 9, TextureStepping::general, 0x4CEF7B},
    {GameFn::span_group3_kind1, 3, 1, TextureStepping::general, 0x4D07FF},
    {GameFn::span_group3_kind2, 3, 2, TextureStepping::general, 0x4D09DB},
    {GameFn::span_group3_kind3, 3, 3, TextureStepping::general, 0x4D0BB9},
    {GameFn::span_group3_kind4, 3, 4, TextureStepping::general, 0x4D0DC6},
    {GameFn::span_group3_kind5, 3, 5, TextureStepping::general, 0x4D0F67},
    {GameFn::span_group3_kind6, 3, 6, TextureStepping::general, 0x4D112E},
    {GameFn::span_group3_kind7, 3, 7, TextureStepping::general, 0x4D12CC},
    {GameFn::span_group3_kind8, 3, 8, TextureStepping::general, 0x4D1493},
    {GameFn::span_group3_kind9, 3, 9, TextureStepping::general, 0x4D161B},
    {GameFn::span_group4_kind1, 4, 1, TextureStepping::general, 0x4D3161},
    {GameFn::span_group4_kind2, 4, 2, TextureStepping::general, 0x4D32CC},
    {GameFn::span_group4_kind3, 4, 3, TextureStepping::general, 0x4D34C8},
    {GameFn::span_group4_kind4, 4, 4, TextureStepping::general, 0x4D365E},
    {GameFn::span_group4_kind5, 4, 5, TextureStepping::general, 0x4D37E1},
    {GameFn::span_group4_kind6, 4, 6, TextureStepping::general, 0x4D3938},
    {GameFn::span_group4_kind7, 4, 7, TextureStepping::general, 0x4D3A67},
    {GameFn::span_group4_kind8, 4, 8, TextureStepping::general, 0x4D3BB9},
    {GameFn::span_group4_kind9, 4, 9, TextureStepping::general, 0x4D3CD3},
    {GameFn::span_group5_kind1, 5, 1, TextureStepping::general, 0x4D67C2},
    {GameFn::span_group5_kind2, 5, 2, TextureStepping::general, 0x4D6927},
    {GameFn::span_group5_kind3, 5, 3, TextureStepping::general, 0x4D6A8A},
    {GameFn::span_group5_kind4, 5, 4, TextureStepping::general, 0x4D6C1C},
    {GameFn::span_group5_kind5, 5, 5, TextureStepping::general, 0x4D6D36},
    {GameFn::span_group5_kind6, 5, 6, TextureStepping::general, 0x4D6E7E},
    {GameFn::span_group5_kind7, 5, 7, TextureStepping::general, 0x4D6F93},
    {GameFn::span_group5_kind8, 5, 8, TextureStepping::general, 0x4D70DB},
    {GameFn::span_group5_kind9, 5, 9, TextureStepping::general, 0x4D71E7},
    {GameFn::span_group6_kind1, 6, 1, TextureStepping::general, 0x4D857E},
    {GameFn::span_group6_kind2, 6, 2, TextureStepping::general, 0x4D8684},
    {GameFn::span_group6_kind3, 6, 3, TextureStepping::general, 0x4D8807},
    {GameFn::span_group6_kind4, 6, 4, TextureStepping::general, 0x4D8932},
    {GameFn::span_group6_kind5, 6, 5, TextureStepping::general, 0x4D8A60},
    {GameFn::span_group6_kind6, 6, 6, TextureStepping::general, 0x4D8B64},
    {GameFn::span_group6_kind7, 6, 7, TextureStepping::general, 0x4D8C45},
    {GameFn::span_group6_kind8, 6, 8, TextureStepping::general, 0x4D8D49},
    {GameFn::span_group6_kind9, 6, 9, TextureStepping::general, 0x4D8E19},
    {GameFn::span_group7_kind1, 7, 1, TextureStepping::general, 0x4D9EA6},
    {GameFn::span_group7_kind2, 7, 2, TextureStepping::general, 0x4D9FED},
    {GameFn::span_group7_kind3, 7, 3, TextureStepping::general, 0x4DA13C},
    {GameFn::span_group7_kind4, 7, 4, TextureStepping::general, 0x4DA2B2},
    {GameFn::span_group7_kind5, 7, 5, TextureStepping::general, 0x4DA3AE},
    {GameFn::span_group7_kind6, 7, 6, TextureStepping::general, 0x4DA4DE},
    {GameFn::span_group7_kind7, 7, 7, TextureStepping::general, 0x4DA5D7},
    {GameFn::span_group7_kind8, 7, 8, TextureStepping::general, 0x4DA707},
    {GameFn::span_group7_kind9, 7, 9, TextureStepping::general, 0x4DA7F9},
    {GameFn::span_group8_kind1, 8, 1, TextureStepping::general, 0x4DB96D},
    {GameFn::span_group8_kind2, 8, 2, TextureStepping::general, 0x4DBA56},
    {GameFn::span_group8_kind3, 8, 3, TextureStepping::general, 0x4DBBA5},
    {GameFn::span_group8_kind4, 8, 4, TextureStepping::general, 0x4DBCB1},
    {GameFn::span_group8_kind5, 8, 5, TextureStepping::general, 0x4DBDAD},
    {GameFn::span_group8_kind6, 8, 6, TextureStepping::general, 0x4DBE95},
    {GameFn::span_group8_kind7, 8, 7, TextureStepping::general, 0x4DBF56},
    {GameFn::span_group8_kind8, 8, 8, TextureStepping::general, 0x4DC03E},
    {GameFn::span_group8_kind9, 8, 9, TextureStepping::general, 0x4DC0F7},
});
