// The space module's chunk of a saved game as bytes, for tests and the fuzz
// target's seeds: the start marker, the panel lock and the scene to start,
// the player's systems section when there is one, the settings and the two
// end markers.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "tests/support/bytes.h"

// The chunk's markers.
inline constexpr std::uint32_t kSpaceStartMarker = 0x08080808;
inline constexpr std::uint32_t kSpaceSectionMarker = 0x0A0A0A0A;
inline constexpr std::uint32_t kSpaceSectionEndMarker = 0xA0A0A0A0;
inline constexpr std::uint32_t kSpaceSettingsMarker = 0x0B0B0B0B;
inline constexpr std::uint32_t kSpaceSettingsEndMarker = 0xB0B0B0B0;
inline constexpr std::uint32_t kSpaceEndMarker = 0x80808080;

// A system's saved record: the fields +48, +52, +56, +60, +76, +96, +100,
// +104, +108, +112, +132, +144, +152 and +148, then +0 and +4 of its two
// gauges (-1 for a gauge it does not have).
using SavedSystemWords = std::array<std::int32_t, 18>;

struct SpaceSectionPlan {
  std::array<std::uint8_t, 30> head{};
  std::int32_t system_count = 35;
  std::int32_t kind = 2;
  std::array<std::uint8_t, 104> regulators{};
  std::array<std::uint8_t, 56> state{};
  // As many as the plan's count, or fewer for a chunk that lies about it.
  std::vector<SavedSystemWords> systems;
  std::uint32_t end_marker = kSpaceSectionEndMarker;
};

struct SpaceStatePlan {
  std::uint32_t start_marker = kSpaceStartMarker;
  std::int32_t panels_locked = 0;
  std::int32_t scene_to_start = -1;
  bool has_section = true;
  SpaceSectionPlan section;
  std::uint32_t settings_marker = kSpaceSettingsMarker;
  std::uint8_t category12_on = 0;
  std::int32_t volley_spread = 0;
  std::uint8_t category7_on = 0;
  std::uint8_t mode9_control = 0;
  std::uint8_t mode7_control = 0;
  std::uint8_t scanner_shown = 0;
  std::int32_t profile = 0;
  std::uint32_t settings_end_marker = kSpaceSettingsEndMarker;
  std::uint32_t end_marker = kSpaceEndMarker;
};

// A plan with the player's 35 systems and a distinct value in every field.
SpaceStatePlan sample_space_state();
// The chunk's bytes.
Bytes space_state_chunk(const SpaceStatePlan& plan);
