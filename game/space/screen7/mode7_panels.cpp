/*
 * Builds the mode-7 panels in guest memory from the tables below. The screen first gets its item
 * tables and element counts, then each panel gets an element array and the items get their
 * bitmaps, text buffers and ship. After that the builders attach items to elements, the common
 * ones first and the view's own behind them, with a counter in guest memory carrying the place
 * from call to call. Sounds, gauge bindings, rings and click routines come last, since they
 * address elements or items by fixed numbers.
 */
#include "game/space/screen7/mode7_panels.h"

#include <array>
#include <cstdint>

#include "game/binding/game_function.h"
#include "game/shell/assertion_end.h"
#include "game/shell/memory.h"
#include "game/space/scene/panel_primitives.h"
#include "game/space/scene/panel_records.h"
#include "game/space/scene/space_scene_records.h"
#include "runtime/machine/guest_memory.h"

namespace {

// The item tables of the game's data.
constexpr std::uint32_t kPictureItems = 0x567604;
constexpr std::uint32_t kViewButtonItems = 0x566B1C;
constexpr std::uint32_t kTextItems = 0x566434;
constexpr std::uint32_t kGaugeItems = 0x56699C;
constexpr std::uint32_t kButtonItems = 0x566F04;
constexpr std::uint32_t kToggleItem = 0x566934;
constexpr std::uint32_t kAnimItems = 0x566734;
constexpr std::uint32_t kInfoItems = 0x566664;
constexpr std::uint32_t kProfileItems = 0x5665D8;
constexpr std::uint32_t kSlotItems = 0x566C9C;

// Each count must equal the 29 common elements plus the view's own: view 0 adds 2 buttons, 6
// gauges, 1 picture and 6 texts, so 29 + 15 = 44. The array size and the initialising loop both
// use it, so an added build step needs a larger count.
constexpr std::array<std::uint32_t, Mode7Screen::kPanels> kElementCounts = {44, 45, 34,
                                                                           41, 40, 35};

// The panel module's end when memory for the panels cannot be had.
constexpr AssertionFailure kNoPanelMemory{0x4FB7FC, 0x4FB7ED, 0x4FB815, 0x4FB800, 950, 0x4FB839};

// At 20 bytes each, 21 items reach from 0x566434 exactly to 0x5665D8, where the profile items
// begin.
constexpr std::uint32_t kTextItemCount = 21;

// Bundle items of the panel bitmaps that the items show.
struct BitmapPair {
  std::uint32_t first, second;
};
// Indexed by button item, the off bitmap before the on bitmap: button 0 uses 41 when off and 40
// when on.
constexpr std::array<BitmapPair, 28> kButtonBitmaps = {{
    {41, 40}, {43, 42}, {52, 53}, {54, 55}, {18, 19}, {36, 37},  {20, 21},
    {22, 23}, {24, 25}, {26, 27}, {28, 29}, {30, 31}, {32, 33},  {34, 35},
    {82, 81}, {60, 59}, {62, 61}, {38, 39}, {7, 10},  {8, 11},   {9, 12},
    {5, 3},   {6, 4},   {65, 64}, {84, 83}, {102, 103}, {104, 105}, {45, 44},
}};
// Here the selected bitmap comes first, the reverse of the off-then-on order of the buttons.
constexpr std::array<BitmapPair, 6> kViewButtonBitmaps = {
    {{73, 72}, {79, 78}, {71, 70}, {69, 68}, {77, 76}, {75, 74}}};
constexpr std::uint32_t kBeamAnimItems = 6;
constexpr std::array<std::uint32_t, 3> kBeamAnimBitmaps = {49, 50, 51};
constexpr std::array<std::uint32_t, 3> kLauncherAnimBitmaps = {56, 57, 58};
constexpr std::uint32_t kAnimItemCount = 8;
constexpr std::uint32_t kSlotItemCount = 7;
constexpr BitmapPair kSlotBitmaps = {112, 111};
constexpr std::array<std::uint32_t, 4> kToggleBitmaps = {17, 16, 15, 14};
// Byte offsets in the toggle item, matched by position with the bitmaps above: 17 goes to offset
// 72, 14 to offset 100.
constexpr std::array<std::uint32_t, 4> kToggleBitmapFields = {72, 76, 96, 100};
constexpr BitmapPair kShipInfoBitmaps = {95, 96};
constexpr std::uint32_t kLauncherGaugeBitmap = 97;
constexpr std::uint32_t kGaugeItemCount = 8;
struct PictureBitmap {
  std::uint32_t item, bitmap;
};
// Each entry names its item, so the order is free; picture item 0 has no entry and its bitmap
// field is left alone.
constexpr PictureBitmap kPictureBitmaps[] = {{1, 2},  {2, 0},   {3, 1},  {4, 67},  {5, 66},
                                            {6, 80}, {7, 125}, {8, 13}, {9, 106}};

// One call of a builder: a range of items, or one item.
struct BuildStep {
  GameFn builder;
  std::uint32_t first, last;
  // Chooses the argument list of the call, so it has to match the builder: a single-item builder
  // takes one index, a range builder takes two, even when both are equal.
  bool single;
};
constexpr BuildStep range(GameFn builder, std::uint32_t first, std::uint32_t last) {
  return {builder, first, last, false};
}
constexpr BuildStep one(GameFn builder, std::uint32_t item) { return {builder, item, item, true}; }

constexpr GameFn kButtons = GameFn::mode7_panel_add_elements_6;
constexpr GameFn kButton = GameFn::mode7_panel_add_elements_16;
constexpr GameFn kViewButtonRange = GameFn::mode7_panel_add_elements_4;
constexpr GameFn kAnims = GameFn::mode7_panel_add_elements_2;
constexpr GameFn kTextRange = GameFn::mode7_panel_add_elements_8;
constexpr GameFn kSingleText = GameFn::mode7_panel_add_elements_9;
constexpr GameFn kLabelRange = GameFn::mode7_panel_add_elements_10;
constexpr GameFn kGaugeRange = GameFn::mode7_panel_add_elements_12;
constexpr GameFn kToggle = GameFn::mode7_panel_add_elements_13;
constexpr GameFn kPicture = GameFn::mode7_panel_add_elements_15;
constexpr GameFn kInfoPanel = GameFn::mode7_panel_add_elements_18;
constexpr GameFn kProfiles = GameFn::mode7_panel_add_elements_5;
constexpr GameFn kSlots = GameFn::mode7_panel_add_elements_7;

// Elements 0 to 28, alike on every panel.
constexpr BuildStep kCommonElements[] = {
    range(kButtons, 0, 1), range(kViewButtonRange, 0, 5), range(kAnims, 0, 7), one(kButton, 15),
    one(kButton, 16),      one(kButton, 17),          one(kButton, 14),    one(kButton, 24),
    range(kLabelRange, 0, 4),  range(kButtons, 25, 26),   one(kButton, 27),
};
// Starting at 29, the buttons become elements 29 and 30, the gauges 31 to 36, the picture 37 and
// the texts 38 to 43. Reordering the steps moves the places that the click routines rely on.
constexpr BuildStep kOwnElements0[] = {range(kButtons, 2, 3), range(kGaugeRange, 0, 5),
                                       one(kPicture, 9), range(kTextRange, 10, 15)};
constexpr BuildStep kOwnElements1[] = {one(kPicture, 1),       one(kSingleText, 9),
                                       one(kPicture, 2),       one(kPicture, 3),
                                       range(kButtons, 4, 13), range(kGaugeRange, 6, 7)};
constexpr BuildStep kOwnElements2[] = {one(kInfoPanel, 1), one(kPicture, 4), range(kLabelRange, 5, 7)};
// Buttons 18 to 20 land on elements 31 to 33, the toggle on 34 and the profile selectors on 35 to
// 39, which is where the countdown sound and the ring expect them.
constexpr BuildStep kOwnElements3[] = {one(kPicture, 5),        one(kPicture, 6),
                                       range(kButtons, 18, 20), one(kToggle, 0),
                                       range(kProfiles, 0, 4),  one(kPicture, 8)};
constexpr BuildStep kOwnElements4[] = {one(kPicture, 7), range(kSlots, 0, 6),
                                       range(kButtons, 21, 23)};
constexpr BuildStep kOwnElements5[] = {one(kInfoPanel, 0), one(kPicture, 4), range(kLabelRange, 5, 8)};
constexpr std::uint32_t kFirstOwnElement = 29;

// Click sounds of the common elements, from the screen's sound set (none
// for the two fire buttons).
struct ElementSound {
  std::uint32_t element;
  std::int32_t slot;  // -1: silent
};
// Elements 19, 26 and 27 share sound 0 and element 0 has sound 2; common elements not listed keep
// the sound they already have.
constexpr ElementSound kCommonSounds[] = {{19, 0}, {26, 0}, {27, 0}, {0, 2}, {16, -1}, {17, -1}};
constexpr std::uint32_t kCountdownButtonElement = 33;
constexpr std::uint32_t kCountdownButtonSound = 6;

// Systems of the player's ship that the gauges show: the six beam mounts
// and the two launchers.
constexpr std::int32_t kFirstBeamSystem = 13;
// Also the index of the first launcher gauge: gauge items 0 to 5 belong to beams, 6 and 7 to
// launchers.
constexpr std::uint32_t kBeamGauges = 6;
constexpr std::int32_t kFirstLauncherSystem = 19;

// The radio groups: the ten spread buttons of view 1, the five profile
// selectors of view 3.
constexpr std::uint32_t kWeaponsPanel = 1;
constexpr std::uint32_t kSystemsPanel = 3;
constexpr std::uint32_t kSpreadButtons[] = {33, 42};
constexpr std::uint32_t kProfileSelectors[] = {35, 39};

Mode7Screen panel_screen() { return Mode7Screen(kMode7ScreenPointer.get()); }

// Runs before everything else because later steps read the panels through this screen; the element
// counts stored here come from the same table that sizes the arrays.
void point_at_item_tables(const Mode7Screen& screen) {
  screen.toggle_item().set(kToggleItem);
  screen.button_items().set(kButtonItems);
  screen.text_items().set(kTextItems);
  screen.gauge_items().set(kGaugeItems);
  screen.unused_table().set(0);
  screen.view_button_items().set(kViewButtonItems);
  screen.picture_items().set(kPictureItems);
  screen.anim_items().set(kAnimItems);
  screen.info_items().set(kInfoItems);
  screen.profile_items().set(kProfileItems);
  screen.slot_items().set(kSlotItems);
  for (std::uint32_t view = 0; view < Mode7Screen::kPanels; ++view)
    screen.panel(view).element_count().set(kElementCounts[view]);
}

// Callers use the block without a test of their own, so a zero result is caught here. Nothing here
// frees the blocks; the panels and the text items hold their addresses.
std::uint32_t allocate_panel_block(std::uint32_t bytes) {
  const std::uint32_t block =
      game_call<GameFn::mem_alloc>(bytes, kNoAllocationKind, kNoSourceFile, kNoSourceLine);
  if (block == 0) fail_assertion(GameFn::mode7_build_panels, 0, kNoPanelMemory);
  return block;
}

void allocate_element_arrays(const Mode7Screen& screen) {
  for (std::uint32_t view = 0; view < Mode7Screen::kPanels; ++view) {
    const SpacePanel panel = screen.panel(view);
    panel.elements().set(allocate_panel_block(kElementCounts[view] * PanelElement::kBytes));
    // Every element is initialised before any builder runs, so an element starts from the state
    // that the initialiser gives it.
    for (std::uint32_t element = 0; element < kElementCounts[view]; ++element)
      game_call<GameFn::panel_element_init>(panel_element(panel, element).address());
  }
}

std::uint32_t bitmap(const Mode7Screen& screen, std::uint32_t bundle_item) {
  return bundle_table_bitmap(kPanelBitmapBundle.get(), screen.bitmap_items().get(), bundle_item);
}

// Looks up every bitmap through the screen's bundle table and stores the result in the items, so
// both the bundle and that table must be in place before the panels are built.
void store_bitmaps(const Mode7Screen& screen) {
  for (std::uint32_t i = 0; i < kButtonBitmaps.size(); ++i) {
    const PanelToggleItem button(kButtonItems + PanelToggleItem::kBytes * i);
    button.off_bitmap().set(bitmap(screen, kButtonBitmaps[i].first));
    button.on_bitmap().set(bitmap(screen, kButtonBitmaps[i].second));
  }
  for (std::uint32_t i = 0; i < kViewButtonBitmaps.size(); ++i) {
    const PanelViewButton button(kViewButtonItems + PanelViewButton::kBytes * i);
    button.selected_bitmap().set(bitmap(screen, kViewButtonBitmaps[i].first));
    button.unselected_bitmap().set(bitmap(screen, kViewButtonBitmaps[i].second));
    // The item's index is also the view it stands for, so the order of the view button table is
    // the order of the views.
    button.view().set(static_cast<std::int32_t>(i));
  }
  for (std::uint32_t i = 0; i < kAnimItemCount; ++i) {
    const PanelStatePicture anim(kAnimItems + PanelStatePicture::kBytes * i);
    // Items 0 to 5 take the beam set and 6 and 7 the launcher set, one bitmap for each state.
    const auto& bitmaps = i < kBeamAnimItems ? kBeamAnimBitmaps : kLauncherAnimBitmaps;
    for (std::uint32_t state = 0; state < PanelStatePicture::kStates; ++state)
      anim.bitmap(state).set(bitmap(screen, bitmaps[state]));
  }
  for (std::uint32_t i = 0; i < kSlotItemCount; ++i) {
    const PanelSlotButton slot(kSlotItems + PanelSlotButton::kBytes * i);
    slot.off_bitmap().set(bitmap(screen, kSlotBitmaps.first));
    slot.on_bitmap().set(bitmap(screen, kSlotBitmaps.second));
  }
  for (std::uint32_t i = 0; i < kToggleBitmaps.size(); ++i)
    wr32(kToggleItem + kToggleBitmapFields[i], bitmap(screen, kToggleBitmaps[i]));
  // Beam gauges store 0 instead of a bitmap; gauges 6 and 7 share one.
  for (std::uint32_t i = 0; i < kGaugeItemCount; ++i)
    GaugeItem(kGaugeItems + GaugeItem::kBytes * i)
        .bitmap()
        .set(i < kBeamGauges ? 0 : bitmap(screen, kLauncherGaugeBitmap));
  for (const PictureBitmap& picture : kPictureBitmaps)
    PanelPicture(kPictureItems + PanelPicture::kBytes * picture.item)
        .bitmap()
        .set(bitmap(screen, picture.bitmap));
}

// One allocation is cut into equal buffers, so item i points kTextBytes * i into the block. Only
// the pointer of item 0 is the address of the allocation itself, which matters to code that
// releases it.
void give_text_buffers() {
  constexpr std::uint32_t kTextBytes = PanelTextItem::kMode7TextBytes;
  const std::uint32_t block = allocate_panel_block(kTextItemCount * kTextBytes);
  for (std::uint32_t i = 0; i < kTextItemCount; ++i)
    PanelTextItem(kTextItems + PanelTextItem::kBytes * i).text().set(block + kTextBytes * i);
}

void give_ship_info(const Mode7Screen& screen) {
  // This is info item 1, the one placed on view 2; item 0, placed on view 5, is not filled here.
  const ShipInfoPanel info(kInfoItems + ShipInfoPanel::kBytes);
  info.left_bitmap().set(bitmap(screen, kShipInfoBitmaps.first));
  info.right_bitmap().set(bitmap(screen, kShipInfoBitmaps.second));
  const std::uint32_t ships = kShipListPointer.get();
  // Without a ship list the panel gets ship 0 instead of a read through a null pointer. The ship
  // is looked up once, so a later change of player ship does not reach this item from here.
  info.ship().set(ships != 0 ? ShipList(ships).player().get() : 0);
}

// Runs the steps in table order, each continuing at the place the counter holds. A step such as
// button 15 passes one index before the counter address, while labels 0 to 4 pass two.
template <std::size_t N>
void build_steps(const SpacePanel& panel, const BuildStep (&steps)[N], std::uint32_t counter) {
  for (const BuildStep& step : steps) {
    if (step.single)
      game_call_entry(step.builder, panel.address(), step.first, counter);
    else
      game_call_entry(step.builder, panel.address(), step.first, step.last, counter);
  }
}

void build_common_elements(const Mode7Screen& screen, std::uint32_t counter) {
  const Mode7SoundSet sounds(screen.sound_set().get());
  for (std::uint32_t view = 0; view < Mode7Screen::kPanels; ++view) {
    const SpacePanel panel = screen.panel(view);
    // Each panel counts from 0 again, so the common elements get the same numbers on every view.
    // The steps fill 29 places: 2 buttons, 6 view buttons, 8 animations, 5 buttons, 5 labels, 2
    // buttons and 1 more.
    wr32(counter, 0);
    build_steps(panel, kCommonElements, counter);
    // Set once the panel's builders are done, so these sounds stand whatever the builders stored.
    // A negative slot becomes sound 0 without a lookup in the set.
    for (const ElementSound& sound : kCommonSounds)
      panel_element(panel, sound.element)
          .click_sound()
          .set(sound.slot < 0 ? 0 : sounds.sound(static_cast<std::uint32_t>(sound.slot)).get());
  }
}

// Both ends belong to the ring: 33 and 42 link ten elements.
void link_ring(const SpacePanel& panel, const std::uint32_t (&ends)[2]) {
  game_call<GameFn::panel_elements_link_ring>(panel.address(), ends[0], ends[1]);
}

// Expects the common elements to be built already, since its own begin right behind them. The
// bindings also read the systems of the player's ship, so their pointer must be set before the
// panels are built.
void build_own_elements(const Mode7Screen& screen, std::uint32_t counter) {
  const auto start = [&](std::uint32_t view) {
    // Reset for every view, because the previous view's steps have moved the counter past its own
    // elements.
    wr32(counter, kFirstOwnElement);
    return screen.panel(view);
  };
  build_steps(start(0), kOwnElements0, counter);
  // Gauge 0 shows system 13 and gauge 5 system 18.
  for (std::uint32_t k = 0; k < kBeamGauges; ++k)
    game_call<GameFn::gauge_bind_system>(kGaugeItems + GaugeItem::kBytes * k,
                                         kFirstBeamSystem + static_cast<std::int32_t>(k));
  const SpacePanel weapons = start(kWeaponsPanel);
  build_steps(weapons, kOwnElements1, counter);
  // Gauges 6 and 7 show systems 19 and 20, with the other factor.
  for (std::uint32_t k = 0; k < 2; ++k)
    game_call<GameFn::gauge_bind_system_alt>(
        kGaugeItems + GaugeItem::kBytes * (kBeamGauges + k),
        kFirstLauncherSystem + static_cast<std::int32_t>(k));
  // Linked after the build steps because the ring is named by element numbers that exist only once
  // the ten buttons are placed.
  link_ring(weapons, kSpreadButtons);
  build_steps(start(2), kOwnElements2, counter);
  const SpacePanel systems = start(kSystemsPanel);
  build_steps(systems, kOwnElements3, counter);
  // The countdown button gets sound 6 of the set by its place on the panel, so it has to stay the
  // fifth of this view's own elements.
  panel_element(systems, kCountdownButtonElement)
      .click_sound()
      .set(Mode7SoundSet(screen.sound_set().get()).sound(kCountdownButtonSound).get());
  link_ring(systems, kProfileSelectors);
  build_steps(start(4), kOwnElements4, counter);
  build_steps(start(5), kOwnElements5, counter);
}

}  // namespace

// Runs the stages in an order that matters: tables and counts, arrays, item contents, elements,
// then click routines. It returns 1 once all are done; a failed allocation goes to the assertion
// instead.
std::uint32_t mode7_build_panels() {
  const Mode7Screen screen = panel_screen();
  point_at_item_tables(screen);
  allocate_element_arrays(screen);
  store_bitmaps(screen);
  give_text_buffers();
  give_ship_info(screen);
  // The builders take the counter by guest address, so it lives in a guest frame and not in a host
  // variable; all builder calls have to finish while this frame exists.
  const GuestFrame counter(sizeof(std::uint32_t));
  build_common_elements(screen, counter.address());
  build_own_elements(screen, counter.address());

  game_call<GameFn::mode7_panel_init_elements>();
  const SpacePanel systems = screen.panel(kSystemsPanel);
  // Goes through the items that the builders attached, so it cannot run earlier. All five profile
  // selectors start switched off, and no profile is chosen here.
  for (std::uint32_t element = kProfileSelectors[0]; element <= kProfileSelectors[1]; ++element)
    PanelIndicator(panel_element(systems, element).item().get()).on().set(0);
  return 1;
}
