/*
 * Draws the filter panel and flips its nine settings, all driven by one table whose row index is
 * also the value stored with each button's handler. Opening removes the journey panel, creates the
 * controls once and paints pictures, labels and state boxes. A click finds its row again through
 * that index, flips one bit in the world settings and repaints from the new state. The order of
 * the rows therefore matters: the handler treats the first two differently from the rest.
 */
#include "game/starmap/texts/filter_panel.h"

#include <array>

#include "game/binding/game_function.h"
#include "game/records/ui_control.h"
#include "game/screen/frame_globals.h"
#include "game/shell/control_entries.h"
#include "game/shell/out_of_memory.h"
#include "game/starmap/database/journey_panel.h"
#include "game/starmap/database/travel_estimates.h"
#include "game/starmap/database/world_database.h"
#include "game/starmap/database/world_screen_state.h"
#include "game/starmap/texts/map_item_lists.h"

namespace {

// The journey panel's buttons that its closing forgets.
constexpr GuestField<std::uint32_t> kJourneyPanelWords[] = {kSpeedUpButton, kEngageButton};

constexpr std::uint8_t kFilterPanelShown = 2;
constexpr std::uint32_t kFilterPanelFont = 4;
constexpr std::int32_t kLabelX = 528;
constexpr std::int16_t kPanelPictureX = 389;
constexpr std::int16_t kUpperPictureY = 28;
constexpr std::int16_t kLowerPictureY = 164;
constexpr std::uint32_t kUpperPicture = 77;
constexpr std::uint32_t kLowerPicture = 78;
constexpr std::int32_t kBoxSetColour = 144;
constexpr std::int32_t kBoxClearColour = 172;

enum class FilterSetting { map_flags, regions };

// A row holds the clickable area, the setting bit it flips, the box coloured by its state, and
// three slots holding the addresses of the label and the two sounds.
struct FilterToggle {
  std::int32_t hit_x0, hit_y0, hit_x1, hit_y1;
  FilterSetting setting;
  std::uint16_t bit;
  std::int32_t box_x0, box_y0, box_x1, box_y1;
  std::uint32_t label, on_sound, off_sound;
};

// The clickable area and the box differ on purpose in places: row 6 can be clicked down to y 303
// while its box ends at 283, and rows 7 and 8 react from x 398 while their boxes start at 423.
constexpr std::array<FilterToggle, 9> kFilterToggles = {{
    {398, 102, 521, 121, FilterSetting::map_flags, 0x02, 398, 102, 520, 120, 0x559D8C, 0x559DD4,
     0x559DD8},
    {398, 126, 521, 145, FilterSetting::map_flags, 0x01, 398, 126, 520, 144, 0x559D90, 0x559DDC,
     0x559DE0},
    {423, 169, 521, 188, FilterSetting::regions, 0x01, 423, 169, 520, 187, 0x559D94, 0x559DE4,
     0x559DE8},
    {423, 193, 521, 212, FilterSetting::regions, 0x02, 423, 193, 520, 211, 0x559D98, 0x559DEC,
     0x559DF0},
    {423, 217, 521, 236, FilterSetting::regions, 0x04, 423, 217, 520, 235, 0x559D9C, 0x559DF4,
     0x559DF8},
    {423, 241, 521, 260, FilterSetting::regions, 0x08, 423, 241, 520, 259, 0x559DA0, 0x559DFC,
     0x559E00},
    {423, 265, 521, 303, FilterSetting::regions, 0x10, 423, 265, 520, 283, 0x559DA4, 0x559E04,
     0x559E08},
    {398, 308, 521, 327, FilterSetting::map_flags, 0x04, 423, 308, 520, 326, 0x559DA8, 0x559E0C,
     0x559E10},
    {398, 332, 521, 351, FilterSetting::map_flags, 0x08, 423, 332, 520, 350, 0x559DAC, 0x559E14,
     0x559E18},
}};

// Gives the field itself, not its value, so the caller can read and write the setting through it.
GuestField<std::uint16_t> setting_word(const FilterToggle& toggle) {
  return toggle.setting == FilterSetting::map_flags ? kWorldSettings.map_flags()
                                                    : kWorldSettings.shown_regions();
}

bool toggle_is_set(const FilterToggle& toggle) {
  return (setting_word(toggle).get() & toggle.bit) != 0;
}

// Reads the setting at the time of the call, so after a flip it must run once the new word is
// stored.
void fill_state_box(const FilterToggle& toggle) {
  game_call<GameFn::fill_screen_rect>(toggle.box_x0, toggle.box_y0, toggle.box_x1, toggle.box_y1,
                                      toggle_is_set(toggle) ? kBoxSetColour : kBoxClearColour);
}

// Does nothing without a journey panel. Otherwise it destroys the root, releases the block that
// the destruction answers with, and clears the panel and button words so that none of them still
// points to a destroyed control.
void close_journey_panel() {
  const std::uint32_t root = kJourneyPanel.get();
  if (root == 0) return;
  game_call<GameFn::mem_release>(game_call<GameFn::destroy_control>(root, 0u));
  kJourneyPanel.set(0);
  for (const auto& word : kJourneyPanelWords) word.set(0);
  game_call<GameFn::sprite_hide>(kMarkerSprite.get());
}

std::uint32_t new_control(std::uint32_t parent, std::int32_t x0, std::int32_t y0, std::int32_t x1,
                          std::int32_t y1) {
  // Running out of memory is reported under the name of the panel's opening handler, the only path
  // that leads here.
  const std::uint32_t block =
      mem_alloc_2_or_fail(GameFn::world_open_filter_panel, UiControl::kBytes);
  return game_call<GameFn::create_control>(block, parent, x0, y0, x1, y1, 0u);
}

// Makes a root of its own and hangs the nine buttons on it. The caller must check that
// `kFilterPanel` is zero, or a second set would replace the first one's root.
void make_panel_controls() {
  const std::uint32_t root = new_control(kScreenRoot, 0, 0, 1, 1);
  kFilterPanel.set(root);
  for (std::uint32_t k = 0; k < kFilterToggles.size(); ++k) {
    const FilterToggle& toggle = kFilterToggles[k];
    const std::uint32_t button =
        new_control(root, toggle.hit_x0, toggle.hit_y0, toggle.hit_x1, toggle.hit_y1);
    // `k` is stored as the entry's caller value, from which `world_filter_button` finds the row.
    add_control_entry(button, kMouseEventHandler, k, GameFn::world_filter_button);
  }
}

void draw_filter_picture(std::int16_t y, std::uint32_t picture) {
  game_call<GameFn::draw_picture>(kPanelPictureX, y, world_picture(picture));
}

void ask_for_redraw(std::uint32_t control) {
  if (control != 0) UiControl(control).add_flags(kControlRedraw);
}

}  // namespace

std::int32_t world_open_filter_panel(std::uint32_t, std::uint32_t) {
  close_journey_panel();
  if (kFilterPanel.get() == 0) make_panel_controls();
  kWorldSettings.open_panel().set(kFilterPanelShown);
  // The font is changed for the labels only; the saved text state is put back after the drawing.
  game_call<GameFn::save_text_state>();
  game_call<GameFn::select_font>(kFilterPanelFont);
  // The pictures go first, so that labels and boxes falling on them stay visible.
  draw_filter_picture(kUpperPictureY, kUpperPicture);
  draw_filter_picture(kLowerPictureY, kLowerPicture);
  for (const FilterToggle& toggle : kFilterToggles)
    game_call<GameFn::draw_text>(kLabelX, toggle.hit_y0, rd32(toggle.label));
  for (const FilterToggle& toggle : kFilterToggles) fill_state_box(toggle);
  // Corners are inclusive, hence the - 1 on both sizes; the whole screen is marked.
  game_call<GameFn::mark_rect_dirty>(0, 0, static_cast<std::int32_t>(rd32(kScreenPitch)) - 1,
                                     static_cast<std::int32_t>(rd32(kScreenHeight)) - 1);
  game_call<GameFn::restore_text_state>();
  return -1;
}

std::int32_t world_filter_button(std::uint32_t control, std::uint32_t entry) {
  const std::uint32_t k = UiHandler(entry).caller_value().get();
  // A value beyond the table changes no setting, but the redraws below are still asked for.
  if (k < kFilterToggles.size()) {
    const FilterToggle& toggle = kFilterToggles[k];
    const GuestField<std::uint16_t> word = setting_word(toggle);
    // Flips one bit and keeps the others: row 4 turns regions 0x1F into 0x1B, so its box gets
    // colour 172 and the sound comes from slot 0x559DF8.
    word.set(static_cast<std::uint16_t>(word.get() ^ toggle.bit));
    // Rows 0 and 1 only change how the map is drawn; from row 2 on the map's list has to be built
    // again with the new setting.
    if (k >= 2) map_list_build_current();
    fill_state_box(toggle);
    game_call<GameFn::play_sound_and_wait>(
        rd32(toggle_is_set(toggle) ? toggle.on_sound : toggle.off_sound), 0u);
    game_call<GameFn::mark_rect_dirty>(toggle.box_x0, toggle.box_y0, toggle.box_x1, toggle.box_y1);
  }
  ask_for_redraw(control);
  // The map area may be absent; `ask_for_redraw` skips a zero control.
  ask_for_redraw(kMapArea.get());
  return -1;
}
