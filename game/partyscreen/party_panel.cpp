/*
 * Draws the two pool lists of the party screen, each from a constant PanelColumn that binds its
 * state fields, focus value, position and label function, so one routine serves both. The draw
 * handler clears the picture box, draws the columns, sets the arrow buttons and then flushes the
 * marked areas. Labels come from guest functions that leave their text in one shared buffer, so
 * each must be drawn before the next is asked for. PartyState remembers the sprite in the picture
 * box from one draw to the next.
 */
#include "game/partyscreen/party_panel.h"

#include "game/binding/game_function.h"
#include "game/crt/guest_text.h"
#include "game/records/ui_control.h"
#include "game/partyscreen/party_screen_state.h"
#include "game/shell/node_pool.h"
#include "game/records/object_records.h"
#include "runtime/machine/guest_memory.h"

namespace {

constexpr std::uint8_t kPanelBackground = 128;
constexpr std::uint32_t kPlainFont = 2;
constexpr std::uint32_t kHighlightFont = 3;
// Six row tops of the game's data: row i spans top[i] to top[i + 1] - 2.
constexpr std::uint32_t kRowTops = 0x561280;
constexpr std::int32_t kLabelDx = 5;
constexpr std::int32_t kLabelDy = 5;
constexpr std::int32_t kWidestLabel = 149;
constexpr std::int32_t kGaugePercent = 100;

constexpr PartyRect kPictureBox = {207, 294, 260, 345};
constexpr std::int32_t kGaugeX = 255;
constexpr std::int32_t kGaugeY = 294;

// One pool column: its list and rows, the focus that highlights its
// selected row, where it stands and where its picture goes.
struct PanelColumn {
  GuestField<std::uint32_t> pool;
  GuestField<std::int32_t> count;
  GuestField<std::int32_t> first_row;
  GuestField<std::int32_t> selected_row;
  std::int32_t focus;
  std::int32_t left, right;
  std::int32_t picture_x;
  GameFn label;
};
constexpr std::int32_t kPictureY = 345;
constexpr PanelColumn kItemColumn = {PartyState::item_pool,
                                     PartyState::item_count,
                                     PartyState::item_first_row,
                                     PartyState::item_selected_row,
                                     kItemPoolFocus,
                                     50,
                                     199,
                                     235,
                                     GameFn::item_pool_label};
constexpr PanelColumn kWalkerColumn = {PartyState::walker_pool,
                                       PartyState::walker_count,
                                       PartyState::walker_first_row,
                                       PartyState::walker_selected_row,
                                       kWalkerPoolFocus,
                                       267,
                                       416,
                                       231,
                                       GameFn::walker_pool_label};

// i runs from 0 to 5: the last row, 4, takes its bottom from entry 5.
std::int32_t panel_row_top(std::uint32_t i) { return rds32(kRowTops + 4 * i); }

// The stored byte is signed and the division drops the remainder: 7 of 30 gives 700 / 30 = 23.
// `full` must not be 0, which the caller checks.
std::int32_t percent_of(std::uint32_t companion, std::uint32_t field, std::int32_t full) {
  return static_cast<std::int8_t>(rd8(companion + field)) * kGaugePercent / full;
}

// A walker's gauge; a walker whose full value is 0 has none.
void draw_walker_gauge(std::uint32_t object) {
  const std::uint32_t companion = rd32(object + kObjectCompanion);
  const std::int32_t full = static_cast<std::int8_t>(rd8(companion + kCompanionCounterStart));
  if (full == 0) return;
  game_call<GameFn::draw_gauge_bar>(kGaugeX, kGaugeY,
                                    percent_of(companion, kCompanionCounter, full),
                                    percent_of(companion, kCompanionThreshold, full));
}

// The highlighted row's object goes into the picture box.
void show_in_picture_box(const PanelColumn& column, std::int32_t n) {
  const std::uint32_t node = game_call<GameFn::list_nth>(column.pool.get(), n);
  if (node == 0) return;
  // Pool loading stores 0 here when it could make no sprite; the previous picture then stays as it
  // is.
  const std::uint32_t sprite = rd32(node + kListNodeSecond);
  if (sprite == 0) return;
  game_call<GameFn::sprite_set_position>(sprite, column.picture_x, kPictureY, 0u);
  // Hiding comes before showing because both may be the same sprite: in the other order, redrawing
  // an unchanged selection would leave it hidden.
  if (const std::uint32_t shown = PartyState::shown_pool_sprite.get(); shown != 0)
    game_call<GameFn::sprite_hide>(shown);
  game_call<GameFn::sprite_show>(sprite);
  PartyState::shown_pool_sprite.set(sprite);
  if (column.focus == kWalkerPoolFocus) draw_walker_gauge(rd32(node + kListNodeData));
}

void draw_pool_column(const PanelColumn& column) {
  for (std::uint32_t i = 0; i < static_cast<std::uint32_t>(kPartyPoolRows); ++i) {
    const std::int32_t top = panel_row_top(i);
    // The row is filled even past the end of the list, which wipes the label of an entry that has
    // since gone.
    game_call<GameFn::fill_screen_rect>(column.left, top, column.right, panel_row_top(i + 1) - 2,
                                        kPanelBackground);
    if (static_cast<std::int32_t>(i) >= column.count.get()) continue;
    const std::int32_t n = column.first_row.get() + static_cast<std::int32_t>(i);
    // selected_row is a pool index, not a screen row: with first_row 3 and selected_row 5, the row
    // at i = 2 is highlighted. The focus test keeps the other column's selection plain.
    if (n == column.selected_row.get() && PartyState::list_focus.get() == column.focus) {
      show_in_picture_box(column, n);
      game_call<GameFn::select_font>(kHighlightFont);
    } else {
      game_call<GameFn::select_font>(kPlainFont);
    }
    // The font must already be selected here, because the label is cut by its width in the current
    // font.
    const std::uint32_t label = game_call_address(guest_address_of(column.label), n);
    game_call<GameFn::draw_text>(column.left + kLabelDx, top + kLabelDy, label);
  }
}

void enable_arrow(GuestField<std::uint32_t> button, bool enabled) {
  const UiControl control(button.get());
  if (enabled)
    control.clear_flags(kControlDisabled);
  else
    control.add_flags(kControlDisabled);
  control.add_flags(kControlRedraw);
}

void update_arrows() {
  const PanelColumn& column =
      PartyState::list_focus.get() == kWalkerPoolFocus ? kWalkerColumn : kItemColumn;
  const std::int32_t selected = column.selected_row.get();
  const std::int32_t count = column.count.get();
  enable_arrow(PartyState::up_button, selected != 0);
  // With 5 entries the down arrow goes off at index 4. An empty pool needs the count test: there a
  // selection of 0 differs from count - 1 = -1 and would enable the arrow.
  enable_arrow(PartyState::down_button, count != 0 && selected != count - 1);
}

std::uint32_t pool_label(GuestField<std::uint32_t> pool, std::int32_t n) {
  // n must name an existing entry, as the node is read untested. The name lies inside the object
  // record, so its address is passed on.
  const std::uint32_t object = rd32(game_call<GameFn::list_nth>(pool.get(), n) + kListNodeData);
  return game_call<GameFn::fit_label_text>(object + kObjectName);
}

}  // namespace

std::int32_t mode1_panel_draw(std::uint32_t, std::uint32_t, std::uint32_t) {
  if (PartyState::view.get() != 0) return kEventPassesOn;
  // Drawing the rows changes the font, so the text state is saved here and restored before
  // returning.
  game_call<GameFn::save_text_state>();
  // The box is cleared before the columns are drawn because the selected walker's row puts its
  // gauge there.
  game_call<GameFn::fill_screen_rect>(kPictureBox.x0, kPictureBox.y0, kPictureBox.x1,
                                      kPictureBox.y1, kPanelBackground);
  game_call<GameFn::mark_rect_dirty>(kPictureBox.x0, kPictureBox.y0, kPictureBox.x1,
                                     kPictureBox.y1);
  draw_pool_column(kItemColumn);
  draw_pool_column(kWalkerColumn);
  update_arrows();
  game_call<GameFn::mark_rect_dirty>(kPartyPoolsArea.x0, kPartyPoolsArea.y0, kPartyPoolsArea.x1,
                                     kPartyPoolsArea.y1);
  game_call_named_entry<GameFn::N_hr_flush>();
  game_call<GameFn::restore_text_state>();
  return kEventPassesOn;
}

std::uint32_t item_pool_label(std::int32_t n) { return pool_label(PartyState::item_pool, n); }

std::uint32_t walker_pool_label(std::int32_t n) { return pool_label(PartyState::walker_pool, n); }

std::uint32_t fit_label_text(std::uint32_t text) {
  // Working on a copy lets the text be shortened without touching the object's own name.
  copy_guest_text_bounded(kPartyLabelBuffer, text, kPartyLabelBufferBytes);
  game_call<GameFn::truncate_text_to_width>(kPartyLabelBuffer, kWidestLabel);
  return kPartyLabelBuffer;
}
