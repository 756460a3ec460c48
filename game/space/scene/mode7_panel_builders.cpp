/*
 * Fills panel elements from the mode-7 screen's item tables, driven by one constant description
 * per kind of item. Each game function in the binding table is a template instance that fixes a
 * description and a name address, in a range or a single form. Both forms end in the same step,
 * which resets the item, fills the element at the guest counter and moves the counter on.
 * Successive calls that share a list and a counter therefore append their elements in call order.
 * The screen, its tables and its sound set must be in place before a call, as their pointers are
 * read each time.
 */
#include "game/space/scene/mode7_panel_builders.h"

#include <array>
#include <optional>
#include <span>

#include "game/binding/game_function.h"
#include "game/registry/registry.h"
#include "game/space/scene/panel_records.h"
#include "game/space/scene/space_scene_records.h"
#include "runtime/machine/interrupts.h"

namespace {

// A field of an item that a builder sets, and to what.
struct ItemReset {
  // The width is 1 or 4 bytes; the offset counts from the start of the item.
  std::uint32_t offset, bytes;
  std::int32_t value;
};

// Each entry reads offset, width, value: this one clears the byte at 0 and the 32-bit field at 4.
constexpr ItemReset kPushButtonResets[] = {{0, 1, 0}, {4, 4, 0}};
constexpr ItemReset kStatePictureResets[] = {{60, 4, 0}};
constexpr ItemReset kViewButtonResets[] = {{0, 1, 0}};
constexpr ItemReset kIndicatorResets[] = {{0, 1, 0}, {24, 4, 0}};
constexpr ItemReset kToggleResets[] = {{1, 1, 0}, {4, 4, 0}};
constexpr ItemReset kSlotButtonResets[] = {{1, 1, 0},  {4, 4, 0},  {64, 4, 0},
                                           {68, 4, 0}, {72, 4, 0}, {76, 4, 0}};
// The fields at 8 and 12 start at -1 and the others at 0. The gauge's x, y and flags are read
// after these resets.
constexpr ItemReset kGaugeResets[] = {{0, 4, 0},  {4, 4, 0},  {36, 4, 0},
                                      {44, 4, 0}, {8, 4, -1}, {12, 4, -1}};

// The sounds of the screen's sound set that clicks play.
constexpr std::uint32_t kToggleClickSound = 1;
constexpr std::uint32_t kViewButtonClickSound = 3;

// A gauge answers the pointer over its 120 x 18 pixels.
constexpr std::int32_t kGaugeHitWidth = 119;
// Both sizes are one less than the pixel count because the right and bottom edges belong to the
// rectangle: a gauge at x 100 answers from 100 to 219.
constexpr std::int32_t kGaugeHitHeight = 17;

// What the elements of one kind take from their items.
struct ItemFamily {
  // A member function, not an address, so the table's pointer is fetched from the screen at each
  // build.
  GuestField<std::uint32_t> (Mode7Screen::*table)() const;
  // The distance between neighbouring items, by which the index is multiplied.
  std::uint32_t item_bytes;
  PanelKind kind;
  // Views one of the constant arrays above; empty for kinds whose items are left as they are.
  std::span<const ItemReset> resets;
  // Where the item's hit rectangle lies (a gauge's is computed).
  std::uint32_t hit_rect;
  // Without a value the element's sound field is not written and keeps what it held.
  std::optional<std::uint32_t> click_sound;
  // Without a value the element's routine is written as 0, except for a gauge, which chooses its
  // own.
  std::optional<GameFn> click_routine;
};

constexpr ItemFamily kPushButtons{&Mode7Screen::toggle_item, PanelPushButton::kBytes,
                                  PanelKind::push_button, kPushButtonResets, 48, std::nullopt,
                                  GameFn::panel_push_button_click};
// The only kind that also gets a hover routine, set in build_element.
constexpr ItemFamily kStatePictures{&Mode7Screen::anim_items, PanelStatePicture::kBytes,
                                    PanelKind::state_picture, kStatePictureResets, 24,
                                    std::nullopt, std::nullopt};
// Has a click sound but no click routine, so the routine field becomes 0.
constexpr ItemFamily kViewButtons{&Mode7Screen::view_button_items, PanelViewButton::kBytes,
                                  PanelKind::view_button, kViewButtonResets, 40,
                                  kViewButtonClickSound, std::nullopt};
constexpr ItemFamily kIndicators{&Mode7Screen::profile_items, PanelIndicator::kBytes,
                                 PanelKind::indicator, kIndicatorResets, 4, std::nullopt,
                                 GameFn::panel_indicator_click};
constexpr ItemFamily kToggles{&Mode7Screen::button_items, PanelToggleItem::kBytes,
                              PanelKind::toggle, kToggleResets, 32, kToggleClickSound,
                              GameFn::panel_toggle_click};
constexpr ItemFamily kSlotButtons{&Mode7Screen::slot_items, PanelSlotButton::kBytes,
                                  PanelKind::slot_button, kSlotButtonResets, 32,
                                  kToggleClickSound, GameFn::panel_slot_button_click};
// The hit rectangle lies at the very start of the item, hence offset 0.
constexpr ItemFamily kTexts{&Mode7Screen::text_items, PanelTextItem::kBytes, PanelKind::text,
                            {}, 0, std::nullopt, std::nullopt};
// Same table and item size as the texts; only the element's kind differs, so a text and a label
// can be built from the same item.
constexpr ItemFamily kLabels{&Mode7Screen::text_items, PanelTextItem::kBytes, PanelKind::label,
                             {}, 0, std::nullopt, std::nullopt};
// The 0 for the rectangle and the missing routine are not used: the gauge branch of build_element
// supplies both.
constexpr ItemFamily kGauges{&Mode7Screen::gauge_items, GaugeItem::kBytes, PanelKind::gauge,
                             kGaugeResets, 0, std::nullopt, std::nullopt};
constexpr ItemFamily kPictures{&Mode7Screen::picture_items, PanelPicture::kBytes,
                               PanelKind::picture, {}, 0, std::nullopt, std::nullopt};
constexpr ItemFamily kInfoPanels{&Mode7Screen::info_items, ShipInfoPanel::kBytes,
                                 PanelKind::picture_pair, {}, 24, std::nullopt, std::nullopt};

// Any width other than 1 writes four bytes; a value of -1 is then stored as 0xFFFFFFFF.
void reset_item(std::uint32_t item, const ItemReset& reset) {
  if (reset.bytes == 1)
    wr8(item + reset.offset, static_cast<std::uint8_t>(reset.value));
  else
    wr32(item + reset.offset, static_cast<std::uint32_t>(reset.value));
}

// The element holds its own copy of the edges, so moving the item later does not move the area
// that answers the pointer.
void set_hit_rect(const PanelElement& element, std::int32_t left, std::int32_t top,
                  std::int32_t right, std::int32_t bottom) {
  const PanelItemRect hit = element.hit_rect();
  hit.left().set(left);
  hit.top().set(top);
  hit.right().set(right);
  hit.bottom().set(bottom);
}

// Position and flags are read once, here, so they must be final before the gauge is built. A gauge
// at (10, 20) gets the rectangle 10, 20 to 129, 37.
void give_gauge_rect_and_routine(const PanelElement& element, const GaugeItem& gauge) {
  const std::int32_t x = gauge.x().get();
  const std::int32_t y = gauge.y().get();
  set_hit_rect(element, x, y, x + kGaugeHitWidth, y + kGaugeHitHeight);
  const GameFn click = (gauge.flags().get() & kGaugeBoxedCells) != 0
                           ? GameFn::gauge_click_set_min_one
                           : GameFn::gauge_click_set_percent;
  // The field lies in guest memory and takes the routine's guest address, not a host pointer.
  element.click_routine().set(guest_address_of(click));
}

// Fills the element at the counter from item `index` and advances the
// counter.
void build_element(const ItemFamily& family, std::uint32_t name, std::uint32_t list,
                   std::uint32_t index, std::uint32_t counter) {
  const Mode7Screen screen(kMode7ScreenPointer.get());
  // The index is not checked against the table: item 3 lies three item sizes behind the table's
  // start, whatever is stored there.
  const std::uint32_t item = (screen.*family.table)().get() + family.item_bytes * index;
  for (const ItemReset& reset : family.resets) reset_item(item, reset);

  // The counter's value before this call is the element's index in the list.
  const PanelElement element = panel_element(SpacePanel(list), rd32(counter));
  element.kind().set(static_cast<std::int32_t>(family.kind));
  element.item().set(item);
  if (family.click_sound) {
    const Mode7SoundSet sounds(screen.sound_set().get());
    element.click_sound().set(sounds.sound(*family.click_sound).get());
  }
  element.name().set(name);
  if (family.kind == PanelKind::gauge) {
    give_gauge_rect_and_routine(element, GaugeItem(item));
  } else {
    // For the other kinds the rectangle is already stored in the item and is copied edge by edge.
    const PanelItemRect rect(item + family.hit_rect);
    set_hit_rect(element, rect.left().get(), rect.top().get(), rect.right().get(),
                 rect.bottom().get());
    // Writing 0 explicitly clears whatever routine the element held before.
    element.click_routine().set(family.click_routine ? guest_address_of(*family.click_routine)
                                                     : 0);
  }
  // The flag and the routine are set as a pair, and the elements of other kinds keep the values
  // they already had in both fields.
  if (family.kind == PanelKind::state_picture) {
    element.hover_draw().set(1);
    element.hover_draw_routine().set(guest_address_of(GameFn::panel_draw_state_picture));
  }
  // Advanced only after the element is filled, so the next build goes to the following element.
  wr32(counter, rd32(counter) + 1);
}

// The range form: items `first` to `last`, both included, nothing when first
// > last.
template <const ItemFamily& Family, std::uint32_t Name>
void build_range(std::uint32_t list, std::uint32_t first, std::uint32_t last,
                 std::uint32_t counter) {
  // Must come before the loop, which ends only on reaching `last` and would otherwise run on past
  // it.
  if (first > last) return;
  // Has no condition because `index <= last` would hold for ever with the largest 32-bit value as
  // `last`. A range of 3 to 5 builds three elements and raises the counter by 3.
  for (std::uint32_t index = first;; ++index) {
    build_element(Family, Name, list, index, counter);
    if (index == last) return;
    // Lets a requested poll run between two items; the counter already covers the finished element
    // by then.
    rt_poll_if_requested();
  }
}

// The single form: item `index`.
template <const ItemFamily& Family, std::uint32_t Name>
void build_one(std::uint32_t list, std::uint32_t index, std::uint32_t counter) {
  // Neither compares the index with anything nor polls; otherwise the same as a range of one item.
  build_element(Family, Name, list, index, counter);
}

// Each builder's family and the short name text it gives its elements.
constexpr std::array kMode7PanelBuilderBindings = {
    GameBinding{GameFn::mode7_panel_add_elements_1,
                &game_function<&build_range<kPushButtons, 0x4F2840>>},
    GameBinding{GameFn::mode7_panel_add_elements_2,
                &game_function<&build_range<kStatePictures, 0x4F284E>>},
    GameBinding{GameFn::mode7_panel_add_elements_3,
                &game_function<&build_one<kStatePictures, 0x4F285E>>},
    GameBinding{GameFn::mode7_panel_add_elements_4,
                &game_function<&build_range<kViewButtons, 0x4F286E>>},
    GameBinding{GameFn::mode7_panel_add_elements_5,
                &game_function<&build_range<kIndicators, 0x4F2885>>},
    GameBinding{GameFn::mode7_panel_add_elements_6,
                &game_function<&build_range<kToggles, 0x4F2894>>},
    GameBinding{GameFn::mode7_panel_add_elements_7,
                &game_function<&build_range<kSlotButtons, 0x4F28A2>>},
    GameBinding{GameFn::mode7_panel_add_elements_8,
                &game_function<&build_range<kTexts, 0x4F28B3>>},
    GameBinding{GameFn::mode7_panel_add_elements_9, &game_function<&build_one<kTexts, 0x4F28BF>>},
    GameBinding{GameFn::mode7_panel_add_elements_10,
                &game_function<&build_range<kLabels, 0x4F28CB>>},
    GameBinding{GameFn::mode7_panel_add_elements_11,
                &game_function<&build_one<kLabels, 0x4F28D7>>},
    GameBinding{GameFn::mode7_panel_add_elements_12,
                &game_function<&build_range<kGauges, 0x4F28E3>>},
    GameBinding{GameFn::mode7_panel_add_elements_13,
                &game_function<&build_one<kPushButtons, 0x4F28F0>>},
    GameBinding{GameFn::mode7_panel_add_elements_14,
                &game_function<&build_one<kViewButtons, 0x4F28FE>>},
    GameBinding{GameFn::mode7_panel_add_elements_15,
                &game_function<&build_one<kPictures, 0x4F2909>>},
    GameBinding{GameFn::mode7_panel_add_elements_16,
                &game_function<&build_one<kToggles, 0x4F2914>>},
    GameBinding{GameFn::mode7_panel_add_elements_17,
                &game_function<&build_one<kSlotButtons, 0x4F2922>>},
    GameBinding{GameFn::mode7_panel_add_elements_18,
                &game_function<&build_one<kInfoPanels, 0x4F2933>>},
};

}  // namespace

// The span views a constant array with static lifetime, so the caller may keep it.
std::span<const GameBinding> mode7_panel_builder_bindings() { return kMode7PanelBuilderBindings; }
