/*
 * Writes a plan of the space module's saved state out as the bytes of its chunk, and supplies a
 * filled sample plan. Values are copied in a fixed order without being compared with each other,
 * so changing one marker or count in a plan gives a chunk that is damaged in just that place.
 */
#include "tests/game/support/space_state_bytes.h"

namespace {

void put_space_word(Bytes& out, std::uint32_t value) { put_le(out, value, 4); }
void put_space_signed(Bytes& out, std::int32_t value) { put_space_word(out, static_cast<std::uint32_t>(value)); }

template <std::size_t N>
void put_space_bytes(Bytes& out, const std::array<std::uint8_t, N>& bytes) {
  out.insert(out.end(), bytes.begin(), bytes.end());
}

template <std::size_t N>
void fill_counting_up(std::array<std::uint8_t, N>& bytes, std::uint8_t first) {
  // The cast would wrap after 255, but the sample's arrays stay below it: the highest byte is 0x90
  // + 55 = 0xC7.
  for (std::size_t i = 0; i < N; ++i) bytes[i] = static_cast<std::uint8_t>(first + i);
}

}  // namespace

SpaceStatePlan sample_space_state() {
  SpaceStatePlan plan;
  plan.panels_locked = 1;
  plan.scene_to_start = 3;
  fill_counting_up(plan.section.head, 0x41);
  fill_counting_up(plan.section.regulators, 0x10);
  fill_counting_up(plan.section.state, 0x90);
  for (std::int32_t i = 0; i < plan.section.system_count; ++i) {
    SavedSystemWords words{};
    // The thousands name the system and the rest the word: the first system holds 1000 to 1017,
    // the last of 35 holds 35000 to 35017.
    for (std::size_t w = 0; w < words.size(); ++w)
      words[w] = 1000 * (i + 1) + static_cast<std::int32_t>(w);
    plan.section.systems.push_back(words);
  }
  plan.category12_on = 1;
  plan.volley_spread = 1035;
  plan.category7_on = 1;
  plan.mode9_control = 1;
  plan.mode7_control = 1;
  plan.scanner_shown = 1;
  plan.profile = 3;
  return plan;
}

Bytes space_state_chunk(const SpaceStatePlan& plan) {
  Bytes out;
  put_space_word(out, plan.start_marker);
  put_space_signed(out, plan.panels_locked);
  put_space_signed(out, plan.scene_to_start);
  // Without a section the settings marker follows the scene to start directly, and the chunk is 37
  // bytes long. The sample's section adds 2726 bytes.
  if (plan.has_section) {
    const SpaceSectionPlan& section = plan.section;
    put_space_word(out, kSpaceSectionMarker);
    put_space_bytes(out, section.head);
    put_space_signed(out, section.system_count);
    put_space_signed(out, section.kind);
    put_space_bytes(out, section.regulators);
    put_space_bytes(out, section.state);
    // The loop follows the vector, not system_count. Each system takes 18 words or 72 bytes.
    for (const SavedSystemWords& system : section.systems)
      for (const std::int32_t word : system) put_space_signed(out, word);
    put_space_word(out, section.end_marker);
  }
  put_space_word(out, plan.settings_marker);
  out.push_back(plan.category12_on);
  put_space_signed(out, plan.volley_spread);
  out.push_back(plan.category7_on);
  out.push_back(plan.mode9_control);
  out.push_back(plan.mode7_control);
  out.push_back(plan.scanner_shown);
  put_space_signed(out, plan.profile);
  put_space_word(out, plan.settings_end_marker);
  put_space_word(out, plan.end_marker);
  return out;
}
