// Every span routine of the game, and every case body of the routines that
// switch on the texture-step mode word, one row each: its registry entry, its
// span group and span kind, its texture stepping and the guest return
// addresses of its calls of the edge-advance routine. The bindings are made
// from this table.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "game/registry/registry.h"
#include "game/spans/span_traits.h"

// Describes the span routines as constant rows, from which the bindings and the frame code take
// all they know about a routine. The table covers groups 1 to 8 with kinds 1 to 25 each; kinds 10
// to 13 of groups 4 and 8 are switch routines, with four further rows for their case bodies. The
// functions after the table lead from a switch row to its bodies and from a row to its depth step.
// A row also serves as a template argument, so its members must stay public and of types allowed
// there, such as integers and enumerations.
struct SpanEntry {
  // What tells rows apart, since group and kind can repeat. The binding is made under this entry,
  // so two rows must not share one.
  GameFn function;
  // 1 to 8. Together with `kind` it links a case body to its switch routine; there is no other
  // link between them, so both rows must carry the same pair.
  std::uint8_t group;
  // 1 to 25, counted anew in each group. The pair is not unique: group 4 with kind 10 stands in
  // five rows, the switch routine and its bodies for modes 0 to 3.
  std::uint8_t kind;
  // `by_mode` for a switch routine, mode0 to mode3 for its case bodies.
  TextureStepping stepping;
  // The guest address after the routine's call of the edge-advance routine;
  // the 6-byte call instruction stands right before it. A switch routine
  // makes no call of its own: 0.
  std::uint32_t edge_advance_return;
  // Where a triangle whose texel does not move along a row is filled with
  // one colour per span: the return address of that loop's call, else 0.
  std::uint32_t still_texture_return = 0;
};

// `call_edge_advance` subtracts this from a return address to find the call itself: 0x4CB702 of
// the first row gives 0x4CB6FC. The subtraction has a meaning only for a nonzero return address,
// so a switch routine's 0 must not be passed there.
inline constexpr std::uint32_t kEdgeAdvanceCallBytes = 6;

// Holds for eight rows: kinds 10 to 13 in group 4 and again in group 8. These are the rows whose
// return address is 0, so a caller has to sort them out before it uses that field.
constexpr bool is_switch_routine(const SpanEntry& entry) {
  return entry.stepping == TextureStepping::by_mode;
}
// Decided by exclusion: whatever is neither `by_mode` nor `general` counts as a case body, which
// today means mode0 to mode3. A new stepping value would count as one too unless it is excluded
// here. Of the 232 rows 32 are case bodies, 8 are switch routines and the remaining 192 are
// general.
constexpr bool is_case_body(const SpanEntry& entry) {
  return entry.stepping != TextureStepping::by_mode && entry.stepping != TextureStepping::general;
}

// A switch routine's four mode words, 0 to 3, each with its case body and its
// stepping; the mode table stands right before the routine.
inline constexpr std::uint32_t kModeCount = 4;
// Four words of 4 bytes make 16, so the mode table begins 16 bytes below the address of its switch
// routine.
inline constexpr std::uint32_t kModeTableBytes = 4 * kModeCount;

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
    {GameFn::span_group1_kind10, 1, 10, TextureStepping::general, 0x4CC7C1},
    {GameFn::span_group1_kind11, 1, 11, TextureStepping::general, 0x4CC9B5},
    {GameFn::span_group1_kind12, 1, 12, TextureStepping::general, 0x4CCBA5},
    {GameFn::span_group1_kind13, 1, 13, TextureStepping::general, 0x4CCDBF},
    {GameFn::span_group1_kind14, 1, 14, TextureStepping::general, 0x4CCF73},
    {GameFn::span_group1_kind15, 1, 15, TextureStepping::general, 0x4CD14E},
    {GameFn::span_group1_kind16, 1, 16, TextureStepping::general, 0x4CD300},
    {GameFn::span_group1_kind17, 1, 17, TextureStepping::general, 0x4CD4DB},
    {GameFn::span_group1_kind18, 1, 18, TextureStepping::general, 0x4CD673},
    {GameFn::span_group1_kind19, 1, 19, TextureStepping::general, 0x4CD7DF},
    {GameFn::span_group1_kind20, 1, 20, TextureStepping::general, 0x4CD99B},
    {GameFn::span_group1_kind21, 1, 21, TextureStepping::general, 0x4CDB4C},
    {GameFn::span_group1_kind22, 1, 22, TextureStepping::general, 0x4CDD27},
    {GameFn::span_group1_kind23, 1, 23, TextureStepping::general, 0x4CDE7B},
    {GameFn::span_group1_kind24, 1, 24, TextureStepping::general, 0x4CE015},
    {GameFn::span_group1_kind25, 1, 25, TextureStepping::general, 0x4CE158},
    {GameFn::span_group2_kind1, 2, 1, TextureStepping::general, 0x4CE329},
    {GameFn::span_group2_kind2, 2, 2, TextureStepping::general, 0x4CE4B2},
    {GameFn::span_group2_kind3, 2, 3, TextureStepping::general, 0x4CE6D1},
    {GameFn::span_group2_kind4, 2, 4, TextureStepping::general, 0x4CE883},
    {GameFn::span_group2_kind5, 2, 5, TextureStepping::general, 0x4CEA29},
    {GameFn::span_group2_kind6, 2, 6, TextureStepping::general, 0x4CEB9D},
    {GameFn::span_group2_kind7, 2, 7, TextureStepping::general, 0x4CECDE},
    {GameFn::span_group2_kind8, 2, 8, TextureStepping::general, 0x4CEE4E},
    {GameFn::span_group2_kind9, 2, 9, TextureStepping::general, 0x4CEF7B},
    {GameFn::span_group2_kind10, 2, 10, TextureStepping::general, 0x4CF13F},
    {GameFn::span_group2_kind11, 2, 11, TextureStepping::general, 0x4CF2D4},
    {GameFn::span_group2_kind12, 2, 12, TextureStepping::general, 0x4CF4F9},
    {GameFn::span_group2_kind13, 2, 13, TextureStepping::general, 0x4CF6AE},
    {GameFn::span_group2_kind14, 2, 14, TextureStepping::general, 0x4CF84B},
    {GameFn::span_group2_kind15, 2, 15, TextureStepping::general, 0x4CF9BA},
    {GameFn::span_group2_kind16, 2, 16, TextureStepping::general, 0x4CFAF5},
    {GameFn::span_group2_kind17, 2, 17, TextureStepping::general, 0x4CFC63},
    {GameFn::span_group2_kind18, 2, 18, TextureStepping::general, 0x4CFD8A},
    {GameFn::span_group2_kind19, 2, 19, TextureStepping::general, 0x4CFEA4},
    {GameFn::span_group2_kind20, 2, 20, TextureStepping::general, 0x4CFFF9},
    {GameFn::span_group2_kind21, 2, 21, TextureStepping::general, 0x4D019B},
    {GameFn::span_group2_kind22, 2, 22, TextureStepping::general, 0x4D0309},
    {GameFn::span_group2_kind23, 2, 23, TextureStepping::general, 0x4D0419},
    {GameFn::span_group2_kind24, 2, 24, TextureStepping::general, 0x4D0549},
    {GameFn::span_group2_kind25, 2, 25, TextureStepping::general, 0x4D0641},
    {GameFn::span_group3_kind1, 3, 1, TextureStepping::general, 0x4D07FF},
    {GameFn::span_group3_kind2, 3, 2, TextureStepping::general, 0x4D09DB},
    {GameFn::span_group3_kind3, 3, 3, TextureStepping::general, 0x4D0BB9},
    {GameFn::span_group3_kind4, 3, 4, TextureStepping::general, 0x4D0DC6},
    {GameFn::span_group3_kind5, 3, 5, TextureStepping::general, 0x4D0F67},
    {GameFn::span_group3_kind6, 3, 6, TextureStepping::general, 0x4D112E},
    {GameFn::span_group3_kind7, 3, 7, TextureStepping::general, 0x4D12CC},
    {GameFn::span_group3_kind8, 3, 8, TextureStepping::general, 0x4D1493},
    {GameFn::span_group3_kind9, 3, 9, TextureStepping::general, 0x4D161B},
    {GameFn::span_group3_kind10, 3, 10, TextureStepping::general, 0x4D17CA},
    {GameFn::span_group3_kind11, 3, 11, TextureStepping::general, 0x4D19AE},
    {GameFn::span_group3_kind12, 3, 12, TextureStepping::general, 0x4D1B86},
    {GameFn::span_group3_kind13, 3, 13, TextureStepping::general, 0x4D1D83},
    {GameFn::span_group3_kind14, 3, 14, TextureStepping::general, 0x4D1F1A},
    {GameFn::span_group3_kind15, 3, 15, TextureStepping::general, 0x4D20DC},
    {GameFn::span_group3_kind16, 3, 16, TextureStepping::general, 0x4D2273},
    {GameFn::span_group3_kind17, 3, 17, TextureStepping::general, 0x4D2431},
    {GameFn::span_group3_kind18, 3, 18, TextureStepping::general, 0x4D25B2},
    {GameFn::span_group3_kind19, 3, 19, TextureStepping::general, 0x4D26E4},
    {GameFn::span_group3_kind20, 3, 20, TextureStepping::general, 0x4D2885},
    {GameFn::span_group3_kind21, 3, 21, TextureStepping::general, 0x4D2A22},
    {GameFn::span_group3_kind22, 3, 22, TextureStepping::general, 0x4D2BD9},
    {GameFn::span_group3_kind23, 3, 23, TextureStepping::general, 0x4D2D0C},
    {GameFn::span_group3_kind24, 3, 24, TextureStepping::general, 0x4D2E91},
    {GameFn::span_group3_kind25, 3, 25, TextureStepping::general, 0x4D2FB6},
    {GameFn::span_group4_kind1, 4, 1, TextureStepping::general, 0x4D3161},
    {GameFn::span_group4_kind2, 4, 2, TextureStepping::general, 0x4D32CC},
    {GameFn::span_group4_kind3, 4, 3, TextureStepping::general, 0x4D34C8},
    {GameFn::span_group4_kind4, 4, 4, TextureStepping::general, 0x4D365E},
    {GameFn::span_group4_kind5, 4, 5, TextureStepping::general, 0x4D37E1},
    {GameFn::span_group4_kind6, 4, 6, TextureStepping::general, 0x4D3938},
    {GameFn::span_group4_kind7, 4, 7, TextureStepping::general, 0x4D3A67},
    {GameFn::span_group4_kind8, 4, 8, TextureStepping::general, 0x4D3BB9},
    {GameFn::span_group4_kind9, 4, 9, TextureStepping::general, 0x4D3CD3},
    {GameFn::span_group4_kind10, 4, 10, TextureStepping::by_mode, 0},
    {GameFn::span_group4_kind10_mode0, 4, 10, TextureStepping::mode0, 0x4D3E8B, 0x4D3FAD},
    {GameFn::span_group4_kind10_mode1, 4, 10, TextureStepping::mode1, 0x4D4134},
    {GameFn::span_group4_kind10_mode2, 4, 10, TextureStepping::mode2, 0x4D42CC},
    {GameFn::span_group4_kind10_mode3, 4, 10, TextureStepping::mode3, 0x4D447D},
    {GameFn::span_group4_kind11, 4, 11, TextureStepping::by_mode, 0},
    {GameFn::span_group4_kind11_mode0, 4, 11, TextureStepping::mode0, 0x4D4602},
    {GameFn::span_group4_kind11_mode1, 4, 11, TextureStepping::mode1, 0x4D4761},
    {GameFn::span_group4_kind11_mode2, 4, 11, TextureStepping::mode2, 0x4D48C5},
    {GameFn::span_group4_kind11_mode3, 4, 11, TextureStepping::mode3, 0x4D4A37},
    {GameFn::span_group4_kind12, 4, 12, TextureStepping::by_mode, 0},
    {GameFn::span_group4_kind12_mode0, 4, 12, TextureStepping::mode0, 0x4D4C17},
    {GameFn::span_group4_kind12_mode1, 4, 12, TextureStepping::mode1, 0x4D4DE5},
    {GameFn::span_group4_kind12_mode2, 4, 12, TextureStepping::mode2, 0x4D4FB7},
    {GameFn::span_group4_kind12_mode3, 4, 12, TextureStepping::mode3, 0x4D51A5},
    {GameFn::span_group4_kind13, 4, 13, TextureStepping::by_mode, 0},
    {GameFn::span_group4_kind13_mode0, 4, 13, TextureStepping::mode0, 0x4D534A},
    {GameFn::span_group4_kind13_mode1, 4, 13, TextureStepping::mode1, 0x4D54CD},
    {GameFn::span_group4_kind13_mode2, 4, 13, TextureStepping::mode2, 0x4D5655},
    {GameFn::span_group4_kind13_mode3, 4, 13, TextureStepping::mode3, 0x4D57E9},
    {GameFn::span_group4_kind14, 4, 14, TextureStepping::general, 0x4D5965},
    {GameFn::span_group4_kind15, 4, 15, TextureStepping::general, 0x4D5AB7},
    {GameFn::span_group4_kind16, 4, 16, TextureStepping::general, 0x4D5BDF},
    {GameFn::span_group4_kind17, 4, 17, TextureStepping::general, 0x4D5D2C},
    {GameFn::span_group4_kind18, 4, 18, TextureStepping::general, 0x4D5E44},
    {GameFn::span_group4_kind19, 4, 19, TextureStepping::general, 0x4D5F5F},
    {GameFn::span_group4_kind20, 4, 20, TextureStepping::general, 0x4D6095},
    {GameFn::span_group4_kind21, 4, 21, TextureStepping::general, 0x4D6208},
    {GameFn::span_group4_kind22, 4, 22, TextureStepping::general, 0x4D6361},
    {GameFn::span_group4_kind23, 4, 23, TextureStepping::general, 0x4D6470},
    {GameFn::span_group4_kind24, 4, 24, TextureStepping::general, 0x4D6588},
    {GameFn::span_group4_kind25, 4, 25, TextureStepping::general, 0x4D666D},
    {GameFn::span_group5_kind1, 5, 1, TextureStepping::general, 0x4D67C2},
    {GameFn::span_group5_kind2, 5, 2, TextureStepping::general, 0x4D6927},
    {GameFn::span_group5_kind3, 5, 3, TextureStepping::general, 0x4D6A8A},
    {GameFn::span_group5_kind4, 5, 4, TextureStepping::general, 0x4D6C1C},
    {GameFn::span_group5_kind5, 5, 5, TextureStepping::general, 0x4D6D36},
    {GameFn::span_group5_kind6, 5, 6, TextureStepping::general, 0x4D6E7E},
    {GameFn::span_group5_kind7, 5, 7, TextureStepping::general, 0x4D6F93},
    {GameFn::span_group5_kind8, 5, 8, TextureStepping::general, 0x4D70DB},
    {GameFn::span_group5_kind9, 5, 9, TextureStepping::general, 0x4D71E7},
    {GameFn::span_group5_kind10, 5, 10, TextureStepping::general, 0x4D730F},
    {GameFn::span_group5_kind11, 5, 11, TextureStepping::general, 0x4D7470},
    {GameFn::span_group5_kind12, 5, 12, TextureStepping::general, 0x4D75CF},
    {GameFn::span_group5_kind13, 5, 13, TextureStepping::general, 0x4D775D},
    {GameFn::span_group5_kind14, 5, 14, TextureStepping::general, 0x4D787C},
    {GameFn::span_group5_kind15, 5, 15, TextureStepping::general, 0x4D79C3},
    {GameFn::span_group5_kind16, 5, 16, TextureStepping::general, 0x4D7AE1},
    {GameFn::span_group5_kind17, 5, 17, TextureStepping::general, 0x4D7C28},
    {GameFn::span_group5_kind18, 5, 18, TextureStepping::general, 0x4D7D33},
    {GameFn::span_group5_kind19, 5, 19, TextureStepping::general, 0x4D7E06},
    {GameFn::span_group5_kind20, 5, 20, TextureStepping::general, 0x4D7F13},
    {GameFn::span_group5_kind21, 5, 21, TextureStepping::general, 0x4D8040},
    {GameFn::span_group5_kind22, 5, 22, TextureStepping::general, 0x4D818E},
    {GameFn::span_group5_kind23, 5, 23, TextureStepping::general, 0x4D8262},
    {GameFn::span_group5_kind24, 5, 24, TextureStepping::general, 0x4D8364},
    {GameFn::span_group5_kind25, 5, 25, TextureStepping::general, 0x4D842E},
    {GameFn::span_group6_kind1, 6, 1, TextureStepping::general, 0x4D857E},
    {GameFn::span_group6_kind2, 6, 2, TextureStepping::general, 0x4D8684},
    {GameFn::span_group6_kind3, 6, 3, TextureStepping::general, 0x4D8807},
    {GameFn::span_group6_kind4, 6, 4, TextureStepping::general, 0x4D8932},
    {GameFn::span_group6_kind5, 6, 5, TextureStepping::general, 0x4D8A60},
    {GameFn::span_group6_kind6, 6, 6, TextureStepping::general, 0x4D8B64},
    {GameFn::span_group6_kind7, 6, 7, TextureStepping::general, 0x4D8C45},
    {GameFn::span_group6_kind8, 6, 8, TextureStepping::general, 0x4D8D49},
    {GameFn::span_group6_kind9, 6, 9, TextureStepping::general, 0x4D8E19},
    {GameFn::span_group6_kind10, 6, 10, TextureStepping::general, 0x4D8F57},
    {GameFn::span_group6_kind11, 6, 11, TextureStepping::general, 0x4D9059},
    {GameFn::span_group6_kind12, 6, 12, TextureStepping::general, 0x4D91D0},
    {GameFn::span_group6_kind13, 6, 13, TextureStepping::general, 0x4D92F6},
    {GameFn::span_group6_kind14, 6, 14, TextureStepping::general, 0x4D941D},
    {GameFn::span_group6_kind15, 6, 15, TextureStepping::general, 0x4D951D},
    {GameFn::span_group6_kind16, 6, 16, TextureStepping::general, 0x4D95FA},
    {GameFn::span_group6_kind17, 6, 17, TextureStepping::general, 0x4D96FA},
    {GameFn::span_group6_kind18, 6, 18, TextureStepping::general, 0x4D97C4},
    {GameFn::span_group6_kind19, 6, 19, TextureStepping::general, 0x4D98A0},
    {GameFn::span_group6_kind20, 6, 20, TextureStepping::general, 0x4D9964},
    {GameFn::span_group6_kind21, 6, 21, TextureStepping::general, 0x4D9A74},
    {GameFn::span_group6_kind22, 6, 22, TextureStepping::general, 0x4D9B5C},
    {GameFn::span_group6_kind23, 6, 23, TextureStepping::general, 0x4D9C2B},
    {GameFn::span_group6_kind24, 6, 24, TextureStepping::general, 0x4D9CEB},
    {GameFn::span_group6_kind25, 6, 25, TextureStepping::general, 0x4D9D94},
    {GameFn::span_group7_kind1, 7, 1, TextureStepping::general, 0x4D9EA6},
    {GameFn::span_group7_kind2, 7, 2, TextureStepping::general, 0x4D9FED},
    {GameFn::span_group7_kind3, 7, 3, TextureStepping::general, 0x4DA13C},
    {GameFn::span_group7_kind4, 7, 4, TextureStepping::general, 0x4DA2B2},
    {GameFn::span_group7_kind5, 7, 5, TextureStepping::general, 0x4DA3AE},
    {GameFn::span_group7_kind6, 7, 6, TextureStepping::general, 0x4DA4DE},
    {GameFn::span_group7_kind7, 7, 7, TextureStepping::general, 0x4DA5D7},
    {GameFn::span_group7_kind8, 7, 8, TextureStepping::general, 0x4DA707},
    {GameFn::span_group7_kind9, 7, 9, TextureStepping::general, 0x4DA7F9},
    {GameFn::span_group7_kind10, 7, 10, TextureStepping::general, 0x4DA90A},
    {GameFn::span_group7_kind11, 7, 11, TextureStepping::general, 0x4DAA47},
    {GameFn::span_group7_kind12, 7, 12, TextureStepping::general, 0x4DAB8A},
    {GameFn::span_group7_kind13, 7, 13, TextureStepping::general, 0x4DACFA},
    {GameFn::span_group7_kind14, 7, 14, TextureStepping::general, 0x4DADF7},
    {GameFn::span_group7_kind15, 7, 15, TextureStepping::general, 0x4DAF26},
    {GameFn::span_group7_kind16, 7, 16, TextureStepping::general, 0x4DB020},
    {GameFn::span_group7_kind17, 7, 17, TextureStepping::general, 0x4DB14B},
    {GameFn::span_group7_kind18, 7, 18, TextureStepping::general, 0x4DB237},
    {GameFn::span_group7_kind19, 7, 19, TextureStepping::general, 0x4DB2FB},
    {GameFn::span_group7_kind20, 7, 20, TextureStepping::general, 0x4DB3ED},
    {GameFn::span_group7_kind21, 7, 21, TextureStepping::general, 0x4DB4E5},
    {GameFn::span_group7_kind22, 7, 22, TextureStepping::general, 0x4DB618},
    {GameFn::span_group7_kind23, 7, 23, TextureStepping::general, 0x4DB6C5},
    {GameFn::span_group7_kind24, 7, 24, TextureStepping::general, 0x4DB7AC},
    {GameFn::span_group7_kind25, 7, 25, TextureStepping::general, 0x4DB85A},
    {GameFn::span_group8_kind1, 8, 1, TextureStepping::general, 0x4DB96D},
    {GameFn::span_group8_kind2, 8, 2, TextureStepping::general, 0x4DBA56},
    {GameFn::span_group8_kind3, 8, 3, TextureStepping::general, 0x4DBBA5},
    {GameFn::span_group8_kind4, 8, 4, TextureStepping::general, 0x4DBCB1},
    {GameFn::span_group8_kind5, 8, 5, TextureStepping::general, 0x4DBDAD},
    {GameFn::span_group8_kind6, 8, 6, TextureStepping::general, 0x4DBE95},
    {GameFn::span_group8_kind7, 8, 7, TextureStepping::general, 0x4DBF56},
    {GameFn::span_group8_kind8, 8, 8, TextureStepping::general, 0x4DC03E},
    {GameFn::span_group8_kind9, 8, 9, TextureStepping::general, 0x4DC0F7},
    {GameFn::span_group8_kind10, 8, 10, TextureStepping::by_mode, 0},
    {GameFn::span_group8_kind10_mode0, 8, 10, TextureStepping::mode0, 0x4DC1DE},
    {GameFn::span_group8_kind10_mode1, 8, 10, TextureStepping::mode1, 0x4DC2B5},
    {GameFn::span_group8_kind10_mode2, 8, 10, TextureStepping::mode2, 0x4DC394},
    {GameFn::span_group8_kind10_mode3, 8, 10, TextureStepping::mode3, 0x4DC497},
    {GameFn::span_group8_kind11, 8, 11, TextureStepping::by_mode, 0},
    {GameFn::span_group8_kind11_mode0, 8, 11, TextureStepping::mode0, 0x4DC57C},
    {GameFn::span_group8_kind11_mode1, 8, 11, TextureStepping::mode1, 0x4DC646},
    {GameFn::span_group8_kind11_mode2, 8, 11, TextureStepping::mode2, 0x4DC719},
    {GameFn::span_group8_kind11_mode3, 8, 11, TextureStepping::mode3, 0x4DC7FC},
    {GameFn::span_group8_kind12, 8, 12, TextureStepping::by_mode, 0},
    {GameFn::span_group8_kind12_mode0, 8, 12, TextureStepping::mode0, 0x4DC91E},
    {GameFn::span_group8_kind12_mode1, 8, 12, TextureStepping::mode1, 0x4DCA35},
    {GameFn::span_group8_kind12_mode2, 8, 12, TextureStepping::mode2, 0x4DCB57},
    {GameFn::span_group8_kind12_mode3, 8, 12, TextureStepping::mode3, 0x4DCC9C},
    {GameFn::span_group8_kind13, 8, 13, TextureStepping::by_mode, 0},
    {GameFn::span_group8_kind13_mode0, 8, 13, TextureStepping::mode0, 0x4DCDA6},
    {GameFn::span_group8_kind13_mode1, 8, 13, TextureStepping::mode1, 0x4DCE9B},
    {GameFn::span_group8_kind13_mode2, 8, 13, TextureStepping::mode2, 0x4DCF91},
    {GameFn::span_group8_kind13_mode3, 8, 13, TextureStepping::mode3, 0x4DD098},
    {GameFn::span_group8_kind14, 8, 14, TextureStepping::general, 0x4DD18E},
    {GameFn::span_group8_kind15, 8, 15, TextureStepping::general, 0x4DD271},
    {GameFn::span_group8_kind16, 8, 16, TextureStepping::general, 0x4DD32E},
    {GameFn::span_group8_kind17, 8, 17, TextureStepping::general, 0x4DD412},
    {GameFn::span_group8_kind18, 8, 18, TextureStepping::general, 0x4DD4C5},
    {GameFn::span_group8_kind19, 8, 19, TextureStepping::general, 0x4DD572},
    {GameFn::span_group8_kind20, 8, 20, TextureStepping::general, 0x4DD619},
    {GameFn::span_group8_kind21, 8, 21, TextureStepping::general, 0x4DD6F4},
    {GameFn::span_group8_kind22, 8, 22, TextureStepping::general, 0x4DD7BA},
    {GameFn::span_group8_kind23, 8, 23, TextureStepping::general, 0x4DD854},
    {GameFn::span_group8_kind24, 8, 24, TextureStepping::general, 0x4DD8F4},
    {GameFn::span_group8_kind25, 8, 25, TextureStepping::general, 0x4DD986},
});

// The case body of `mode` of the switch routine `entry`.
constexpr const SpanEntry& case_body_of(const SpanEntry& entry, std::uint32_t mode) {
  // A plain search from the top of the table, taking the first match. The loop variable must stay
  // a reference: the function returns a reference to the row, which is good for the whole run
  // because it lies in the constant table, while a copy would be gone on return. Only the group
  // and kind of `entry` are read, so a case body passed in place of its switch routine leads to
  // the same rows.
  for (const SpanEntry& row : kSpanEntries) {
    // The switch row has the same group and kind and stands before its bodies, so `is_case_body`
    // has to drop it; this also keeps the numeric values of `by_mode` and `general` out of the
    // comparison. The cast makes the numeric value of the stepping the mode word, so mode0 to
    // mode3 must keep the values 0 to 3. For group 4, kind 10 and mode 2 the search passes the
    // switch row and the bodies of modes 0 and 1, and ends at the row with 0x4D42CC.
    if (is_case_body(row) && row.group == entry.group && row.kind == entry.kind &&
        static_cast<std::uint32_t>(row.stepping) == mode)
      return row;
  }
  // Reached for a mode above 3, or for a routine that has no bodies, such as group 1 with kind 1.
  // In a constant expression a throw cannot be evaluated, so a gap in the table then stops the
  // build; in a call at run time it is an ordinary exception carrying this text.
  throw "a switch routine without a case body for every mode";
}

// Where the pixels of an entry take their depth step from.
constexpr DepthStepSource depth_step_source(const SpanEntry& entry) {
  // `switch_frame` is asked for case bodies only, so it needs an answer for just the eight group
  // and kind pairs that have them. The mode is not passed on: all four bodies of group 4 with kind
  // 10 ask for (4, 10). The general rows take the edge record, and so does a switch row, although
  // its bodies may answer otherwise; ask with the row of the body, not with that of the switch
  // routine.
  return is_case_body(entry) ? switch_frame(entry.group, entry.kind).depth_step
                             : DepthStepSource::edge_record;
}
