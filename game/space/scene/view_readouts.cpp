/*
 * Draws the direction pictures and the text readouts of the space view. space_draw_view_panels
 * drives it: it draws the pictures when the refresh flag is set, then writes the texts between
 * begin_readout_text and restore_text_state. view_update_direction_marks turns the selected ship's
 * position into a direction code, which sets the picture states and picks the name and system for
 * the first two readouts. The states are kept in the screen's own items, so marks set in one pass
 * are there for a later pass to draw.
 */
#include "game/space/scene/view_readouts.h"

#include <array>
#include <bit>
#include <initializer_list>

#include "game/binding/game_function.h"
#include "game/debug/monitor_support.h"
#include "game/space/scene/panel_primitives.h"
#include "game/space/scene/panel_records.h"
#include "game/space/scene/space_scene_records.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/machine_arithmetic.h"
#include "runtime/machine/x87_convert.h"

namespace {

constexpr std::uint32_t kReadoutLabelFont = 0;
constexpr std::uint32_t kReadoutLabelColour = 0xAD;
constexpr std::uint32_t kReadoutLabelShadow = 0;
// A text stands one right and two down of its box's corner.
constexpr std::int32_t kReadoutTextX = 1;
constexpr std::int32_t kReadoutTextY = 2;

constexpr std::uint32_t kReadoutValueFormat = 0x4FC7B3;
constexpr GuestField<std::int32_t> kLastDirectionCode{0x567EE8};
constexpr std::uint32_t kDirectionDebugFormat = 0x4FC7B6;
constexpr std::uint32_t kDirectionMarkTable = 0x493298;
constexpr std::uint32_t kDirectionCodes = 8;
constexpr std::uint32_t kDirectionPictures = 8;
constexpr std::int32_t kPictureMarked = 0;
constexpr std::int32_t kPictureLit = 1;
constexpr std::int32_t kPictureUnmarked = 2;
// The first system whose level lights a direction picture.
constexpr std::uint32_t kFirstPictureSystem = 13;
// The toggles drawn beside the pictures: elements of the current view.
constexpr std::array<std::uint32_t, 3> kReadoutToggles = {16, 17, 18};

constexpr GuestField<std::uint32_t> direction_name(std::uint32_t code) {
  return GuestField<std::uint32_t>(0x567F3C + 4 * code);
}
// Eight words from 0x567F1C end at 0x567F3C, where the name table starts, so there is room for
// codes 0 to 7 only.
constexpr GuestField<std::int32_t> direction_system(std::uint32_t code) {
  return GuestField<std::int32_t>(0x567F1C + 4 * code);
}

// The texts, formats and divisors of the readouts in the game's data.
constexpr std::uint32_t kSystemValueFormat = 0x4FC764;
constexpr std::uint32_t kSystemValueLabel = 0x4FC76A;
constexpr std::uint32_t kSystemValueDivisor = 0x4FC76D;
constexpr std::uint32_t kShipValueFormat = 0x4FC775;
constexpr std::uint32_t kShipValueLabel = 0x4FC77A;
constexpr std::uint32_t kShipValueDivisor = 0x4FC77C;
constexpr std::int32_t kSystemLabelX = 574;
constexpr std::int32_t kSystemLabelY = 320;
constexpr std::int32_t kShipLabelX = 563;
constexpr std::int32_t kShipLabelY = 353;

struct DirectionMarkPattern {
  std::uint32_t address;
  std::initializer_list<std::uint32_t> pictures;
};

// Each address is compared with the word that kDirectionMarkTable holds for a code; a pattern is
// chosen by that match, not by its position here.
const std::array<DirectionMarkPattern, 7> kDirectionMarkPatterns = {{
    {0x49311F, {0, 2, 6}},
    {0x493160, {1, 2, 6}},
    {0x4931A1, {4}},
    {0x4931BB, {1, 3, 7}},
    {0x4931FC, {5}},
    {0x493216, {0, 3, 7}},
    {0x493257, {1, 3, 7}},
}};

std::uint32_t readout_item(std::uint32_t index) { return kReadoutItems + PanelTextItem::kBytes * index; }

PanelStatePicture direction_picture(std::uint32_t index) {
  return PanelStatePicture(Mode7Screen(kMode7ScreenPointer.get()).anim_items().get() +
                           PanelStatePicture::kBytes * index);
}

void unmark_direction_pictures() {
  for (std::uint32_t i = 0; i < kDirectionPictures; ++i)
    direction_picture(i).state().set(kPictureUnmarked);
}

void mark_direction_pictures(std::initializer_list<std::uint32_t> pictures) {
  for (const std::uint32_t i : pictures) direction_picture(i).state().set(kPictureMarked);
}

// Picture i is lit when system 13 + i has a level other than 0, so picture 3 follows system 16.
// Lit replaces a mark set earlier and lasts until the states are next reset. The toggles are taken
// from the panel of the current view.
void draw_view_pictures(const Mode7Screen& screen) {
  const ShipSystemSet systems(kPlayerShipSystemsPointer.get());
  for (std::uint32_t i = 0; i < kDirectionPictures; ++i)
    if (systems.system(kFirstPictureSystem + i).level().get() != 0)
      direction_picture(i).state().set(kPictureLit);
  for (std::uint32_t i = 0; i < kDirectionPictures; ++i)
    game_call<GameFn::panel_draw_state_picture>(direction_picture(i).address());
  const SpacePanel panel = screen.panel(static_cast<std::uint32_t>(SpaceFrameState::current_view.get()));
  for (const std::uint32_t element : kReadoutToggles)
    game_call<GameFn::panel_draw_toggle_element>(panel_element(panel, element).item().get());
}

// The direction update comes first because its code picks both the name for item 0 and the system
// whose value, divided by a double from guest data, goes into item 1.
void draw_direction_readouts(std::uint32_t buffer) {
  const auto code = static_cast<std::int32_t>(game_call<GameFn::view_update_direction_marks>());
  const auto slot = static_cast<std::uint32_t>(code);
  game_call<GameFn::readout_draw_text>(readout_item(0), direction_name(slot).get(), kReadoutBox);
  const ShipSystemSet systems(kPlayerShipSystemsPointer.get());
  const ShipSystem system =
      systems.system(static_cast<std::uint32_t>(direction_system(slot).get()));
  format_readout_real(buffer, kSystemValueFormat,
              static_cast<long double>(system.value().get()) / rdf64(kSystemValueDivisor));
  game_call<GameFn::readout_draw_text>(readout_item(1), buffer, kReadoutBox);
  game_call<GameFn::draw_text_alt_entry>(kSystemLabelX, kSystemLabelY, kSystemValueLabel);
}

}  // namespace

void format_readout_int(std::uint32_t buffer, std::uint32_t format, std::int32_t value) {
  format_into(buffer, kReadoutBufferBytes, format, {static_cast<std::uint32_t>(value)});
}

// The format arguments are 32-bit words, so the value is rounded to a double and passed as two,
// low half first: 1.0 goes in as 0 and then 0x3FF00000.
void format_readout_real(std::uint32_t buffer, std::uint32_t format, long double value) {
  const auto bits = std::bit_cast<std::uint64_t>(static_cast<double>(value));
  format_into(buffer, kReadoutBufferBytes, format,
              {static_cast<std::uint32_t>(bits), static_cast<std::uint32_t>(bits >> 32)});
}

// scale_int_to_float hands its float back as raw bits, so they are reinterpreted before the
// fraction is cut off: 45.9 gives 45.
std::int32_t readout_angle(std::uint32_t ship, std::uint32_t index) {
  const std::uint32_t bits =
      game_call<GameFn::scale_int_to_float>(ShipRecord(ship).angles().angle(index).get());
  return x87_truncate<std::int32_t>(float_from_result(bits));
}

// The text state is saved before font and colours change, so a caller must finish with
// restore_text_state, as space_draw_view_panels does.
void begin_readout_text() {
  game_call<GameFn::save_text_state>();
  game_call<GameFn::select_font>(kReadoutLabelFont);
  game_call<GameFn::set_text_colours>(kReadoutLabelColour, kReadoutLabelShadow);
}

// The colour is that of the box; the text uses the colours set beforehand, as in
// begin_readout_text. With a corner at 10, 20 the fill starts at 11, 21 and the text at 11, 22,
// which leaves the box's top and left lines alone. A text of 0 just blanks the box.
void readout_draw_text(std::uint32_t item_address, std::uint32_t text, std::int32_t colour) {
  const PanelItemRect rect = PanelTextItem(item_address).rect();
  const std::int32_t x1 = rect.left().get();
  const std::int32_t y1 = rect.top().get();
  game_call<GameFn::fill_screen_rect>(x1 + 1, y1 + 1, rect.right().get(), rect.bottom().get(),
                                      colour);
  if (text != 0) game_call<GameFn::draw_text_alt_entry>(x1 + kReadoutTextX, y1 + kReadoutTextY, text);
  mark_dirty(x1 + kReadoutTextX, y1 + kReadoutTextY, rect.right().get() + kReadoutTextX,
             rect.bottom().get() + kReadoutTextY);
}

// The number is written into the item's own text buffer and replaces what it held. An item without
// a buffer still gets its box filled, since the 0 is passed on as the text.
void readout_draw_value(std::uint32_t item_address, std::int32_t value, std::int32_t colour) {
  const std::uint32_t buffer = PanelTextItem(item_address).text().get();
  if (buffer != 0) game_call<GameFn::sprintf>(buffer, kReadoutValueFormat, value);
  game_call<GameFn::readout_draw_text>(item_address, buffer, colour);
}

// Returns the code as it came, even one outside 0 to 7. Such a code leaves all pictures unmarked,
// because they are reset before the range test. With no ship selected, the point is passed as 0.
std::int32_t view_update_direction_marks() {
  const ShipList list(kShipListPointer.get());
  const std::uint32_t selected = list.selected().get();
  const std::uint32_t point = selected == 0 ? 0 : ShipRecord(selected).position().address();
  const auto code =
      static_cast<std::int32_t>(game_call<GameFn::ship_reference_points>(list.player().get(), point));
  if (code != kLastDirectionCode.get()) {
    game_call<GameFn::debug_printf>(kDirectionDebugFormat, code);
    kLastDirectionCode.set(code);
  }
  unmark_direction_pictures();
  const auto slot = static_cast<std::uint32_t>(code);
  // As an unsigned number a negative code becomes huge, so this one test covers both ends of the
  // range.
  if (slot < kDirectionCodes) {
    const auto& p = kDirectionMarkPatterns;
    guest_switch(rd32(kDirectionMarkTable + 4 * slot),
                 guest_case(p[0].address, [] { mark_direction_pictures(kDirectionMarkPatterns[0].pictures); }),
                 guest_case(p[1].address, [] { mark_direction_pictures(kDirectionMarkPatterns[1].pictures); }),
                 guest_case(p[2].address, [] { mark_direction_pictures(kDirectionMarkPatterns[2].pictures); }),
                 guest_case(p[3].address, [] { mark_direction_pictures(kDirectionMarkPatterns[3].pictures); }),
                 guest_case(p[4].address, [] { mark_direction_pictures(kDirectionMarkPatterns[4].pictures); }),
                 guest_case(p[5].address, [] { mark_direction_pictures(kDirectionMarkPatterns[5].pictures); }),
                 guest_case(p[6].address, [] { mark_direction_pictures(kDirectionMarkPatterns[6].pictures); }));
  }
  return code;
}

// Does only the lookup: unlike view_update_direction_marks, it leaves the picture states and the
// last code alone. A code outside 0 to 7 gives 0, which is also a system index.
std::int32_t ship_facing_system_by_table(std::uint32_t ship, std::uint32_t other) {
  const auto code = static_cast<std::int32_t>(
      game_call<GameFn::ship_reference_points>(ship, ShipRecord(other).position().address()));
  if (code < 0 || code >= static_cast<std::int32_t>(kDirectionCodes)) return 0;
  return direction_system(static_cast<std::uint32_t>(code)).get();
}

void space_draw_view_panels() {
  const ShipList list(kShipListPointer.get());
  const std::uint32_t selected = list.selected().get();
  const std::uint32_t player = list.player().get();
  // Without a selected ship or a player no direction update follows in this pass, so old marks are
  // cleared here, before the pictures are drawn.
  if (selected == 0 || player == 0) unmark_direction_pictures();
  if (kReadoutRefresh.get() != 0) draw_view_pictures(Mode7Screen(kMode7ScreenPointer.get()));
  // Leaving before begin_readout_text keeps the save and restore of the text state paired.
  if (player == 0) return;
  const ShipRecord ship(player);
  const GuestFrame buffer(kReadoutBufferBytes);
  begin_readout_text();
  if (selected != 0 && ShipRecord(selected).removed().get() == 0)
    draw_direction_readouts(buffer.address());
  game_call<GameFn::readout_draw_value>(readout_item(2), readout_angle(player, 1), kReadoutBox);
  game_call<GameFn::readout_draw_value>(readout_item(3), readout_angle(player, 0), kReadoutBox);
  format_readout_real(buffer.address(), kShipValueFormat,
              static_cast<long double>(ship.readout_value().get()) / rdf64(kShipValueDivisor));
  game_call<GameFn::readout_draw_text>(readout_item(4), buffer.address(), kReadoutBox);
  game_call<GameFn::draw_text_alt_entry>(kShipLabelX, kShipLabelY, kShipValueLabel);
  game_call<GameFn::restore_text_state>();
}
