/*
 * Fakes the neighbours that the panel click routines call and turns the recorded calls into lists
 * that tests can compare. One table of argument counts drives both halves: the setup fakes each
 * function in it, and the reader cuts each recorded call to the listed length. A neighbour faked
 * elsewhere without an entry there makes the lookup throw.
 */
#include "tests/game/space/panel_click_test.h"

#include <map>

namespace {

// The faked neighbours and how many argument words each takes.
const std::map<GameFn, std::size_t>& faked_arities() {
  static const std::map<GameFn, std::size_t> arities = {
      {GameFn::draw_bitmap_keyed, 3},     {GameFn::mark_rect_dirty, 4},
      {GameFn::fill_screen_rect, 5},      {GameFn::gauge_draw, 1},
      {GameFn::panel_clear_element, 1},   {GameFn::select_font, 1},
      {GameFn::draw_text_alt_entry, 3},   {GameFn::display_slot_mark, 1},
      {GameFn::display_slot_unmark, 1},   {GameFn::player_ai_control_set, 1},
      {GameFn::sound_is_playing, 1},      {GameFn::sound_play, 2},
      {GameFn::get_sound_volume, 0},      {GameFn::debug_printf, 4},
  };
  return arities;
}

}  // namespace

void PanelClickTest::SetUp() {
  PanelTest::SetUp();
  for (const auto& [function, arity] : faked_arities()) {
    if (function == GameFn::get_sound_volume) {
      fake_neighbour(function, kVolume);
    } else if (function == GameFn::sound_is_playing) {
      fake_neighbour(function, [this](const RecordedCall& call) {
        // Reads the member at call time, so a test can change the sound after the setup.
        return call.arguments[0] == sounding_ ? 1u : 0u;
      });
    } else {
      fake_neighbour(function);
    }
  }
}

std::vector<RecordedCall> PanelClickTest::screen_calls() const {
  std::vector<RecordedCall> calls;
  for (const NeighbourCall& call : neighbour_calls()) {
    const std::size_t arity = faked_arities().at(call.function);
    const auto end = call.arguments.begin() + static_cast<std::ptrdiff_t>(arity);
    calls.push_back({call.function, {call.arguments.begin(), end}});
  }
  return calls;
}
