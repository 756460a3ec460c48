/*
 * Builds the mode-9 screen's panels and releases them. `mode9_build_panels` loads the bitmap
 * bundle and its table, points the screen record at the item tables, allocates one element array
 * per panel, gives the items their bitmaps and then fills the arrays. The items hold positions,
 * bitmaps and state; an element holds a kind, an item's address and the rectangle that takes the
 * pointer. The position of an element in its array matters, because the frame loop and the panel
 * locks find buttons by index. `mode9_free_panels` releases the arrays, the table and the bundle,
 * but not the item tables.
 */
#include "game/space/screen9/mode9_panels.h"

#include <array>

#include "game/binding/game_function.h"
#include "game/shell/assertion_end.h"
#include "game/shell/out_of_memory.h"
#include "game/shell/source_debug_line.h"
#include "game/space/scene/panel_primitives.h"
#include "game/space/scene/panel_records.h"
#include "game/space/scene/space_scene_records.h"
#include "runtime/machine/guest_memory.h"

namespace {

// Texts of the game's data.
constexpr std::uint32_t kMode9BundleName = 0x4F794A;
constexpr std::uint32_t kBundleRecordKind = 0x4F7A8B;
constexpr std::uint32_t kMode9BundleRecordLine = 1450;
constexpr std::uint32_t kTableKind = 0x4F7AB5;
constexpr std::uint32_t kTableSource = 0x4F7AA0;
constexpr std::uint32_t kBitmapTableLine = 1454;
constexpr std::uint32_t kNoTableFormat = 0x4F7ABD;
constexpr std::uint32_t kArrayKind = 0x4F79F9;
constexpr std::uint32_t kArraySource = 0x4F79E4;
constexpr std::uint32_t kArrayLine = 1120;
constexpr SourceDebugLine kNoArrayLine{0x4F7A42, 0x4F7A15, 0x4F7A00, 1124};
constexpr std::uint32_t kArrayFreeSource = 0x4F7A61;
constexpr std::uint32_t kArrayFreeLine = 1407;
constexpr std::uint32_t kTableFreeSource = 0x4F7A76;
constexpr std::uint32_t kTableFreeLine = 1412;
constexpr AssertionFailure kNoBitmapTable{0x4F797E, 0x4F7955, 0x4F7997,
                                          0x4F7982, 1102,     0x4F79BB};
// The two labels of panel 1's elements 39 and 41.
constexpr std::uint32_t kFirstLabel = 0x4F7A5F;
constexpr std::uint32_t kSecondLabel = 0x4F7A60;

constexpr std::uint32_t kMode9BundleRecordBytes = 16;
// The click sounds and the fields after them, cleared together.
constexpr std::uint32_t kClickSoundFields = 136;
// With the offset of 136 this covers bytes 136 to 155 of the screen record.
constexpr std::uint32_t kClickSoundFieldBytes = 20;
// The click sounds that the game loads elsewhere.
constexpr GuestField<std::uint32_t> kPanelButtonSound{0x61092C};
constexpr GuestField<std::uint32_t> kButtonSound{0x610924};

// Item counts of the tables.
constexpr std::uint32_t kMode9Buttons = 3;
constexpr std::uint32_t kPanelButtons = 5;
constexpr std::uint32_t kMode9Pictures = 13;
// The picture that ends every panel.
constexpr std::int32_t kSharedPicture = 12;
// Panel 0's two extra pictures and where they go.
constexpr std::array<std::uint32_t, 2> kExtraPictures{10, 11};
// The element after the last one that `mode9_build_panel` writes for panel 0, whose count of 54
// leaves room for two more.
constexpr std::uint32_t kFirstExtraElement = 52;


// Where each kind's rectangle lies in its item.
constexpr std::uint32_t kButtonRect = 32;
constexpr std::uint32_t kToggleRect = 48;
constexpr std::uint32_t kPanelButtonRect = 40;

// Gauge elements reach past the gauge's corner.
constexpr std::int32_t kGaugeReachLeft = 7;
constexpr std::int32_t kGaugeReachUp = 3;
constexpr std::int32_t kGaugeReachRight = 122;
constexpr std::int32_t kGaugeReachDown = 21;
// Text elements are wider than their items.
constexpr std::int32_t kTextExtraWidth = 2;

// Gauge style bits that choose the gauge's bitmap.
constexpr std::uint8_t kGaugeAltBitmap = 0x20;  // flags
constexpr std::uint8_t kGaugeLampBitmap = kGaugeSystemLamp;  // flags
constexpr std::uint8_t kGaugeBevelBitmap = kGaugeBevelCells;  // flags2

// Bitmap-table entries.
constexpr std::array<std::uint32_t, kMode9Pictures> kMode9PictureBitmaps{27, 28, 33, 34, 31, 32, 29,
                                                               30, 25, 26, 35, 36, 40};
// The first bitmap of a button is its off state, the second its on state.
constexpr std::array<std::uint32_t, kMode9Buttons> kButtonFirstBitmaps{10, 9, 8};
constexpr std::array<std::uint32_t, kMode9Buttons> kButtonSecondBitmaps{7, 5, 6};
// In the order released frame, pressed frame, released icon, pressed icon. Icons 11 and 12 are in
// the order that shows computer control on, until `mode9_refresh_control_toggle` sets them from
// the screen's byte.
constexpr std::array<std::uint32_t, 4> kMode9ToggleBitmaps{3, 4, 11, 12};
// Here the first bitmap is the selected state and the second the unselected one.
constexpr std::array<std::uint32_t, kPanelButtons> kPanelButtonFirstBitmaps{17, 16, 15, 14, 13};
constexpr std::array<std::uint32_t, kPanelButtons> kPanelButtonSecondBitmaps{22, 21, 20, 19, 18};
constexpr std::uint32_t kGaugeLampEntry = 0;
constexpr std::uint32_t kGaugeAltEntry = 1;
constexpr std::uint32_t kGaugeBevelEntry = 37;

// What each panel shows: its element count and the item ranges of
// `mode9_build_panel`.
struct PanelLayout {
  // `count` sizes the element array. The t, r and g pairs are ranges of texts, outlines and gauges
  // with both ends included, but p0 and p1 are two single pictures.
  std::uint32_t count;
  std::int32_t p0, p1, t0, t1, r0, r1, g0, g1;
};
// Each count has to equal what the builder adds. Panel 2 has 9 controls, 12 texts (0 to 11), 16
// gauges (0 to 15), 8 outlines (0 to 7) and 3 pictures, which makes 48. Panel 0 comes to 52 the
// same way, and its two extra pictures make 54. A changed range needs a changed count, or elements
// are left unfilled or written past the array.
constexpr std::array<PanelLayout, Mode9Screen::kPanels> kPanelLayouts{{
    {54, 0, 1, 45, 58, 28, 37, 54, 69},
    {52, 2, 3, 20, 34, 13, 21, 26, 41},
    {48, 4, 5, 0, 11, 0, 7, 0, 15},
    {35, 6, 7, 12, 19, 8, 12, 16, 25},
    {40, 8, 9, 35, 44, 22, 27, 42, 53},
}};
constexpr std::uint32_t kLabelledPanel = 1;
constexpr std::uint32_t kFirstLabelElement = 39;
constexpr std::uint32_t kSecondLabelElement = 41;

// Looks an entry up in the loaded bundle through the record's table, so the two have to come from
// the same load.
std::uint32_t mode9_bitmap(const Mode9Screen& record, std::uint32_t entry) {
  return bundle_table_bitmap(kMode9BitmapBundle.get(), record.bitmap_table().get(), entry);
}

// `free_bundle` gets the bundle first and its result goes to `mem_release`. The pointer is then
// set to 0, so a further call, such as the one that opens the next load, does nothing.
void release_bitmap_bundle() {
  const std::uint32_t bundle = kMode9BitmapBundle.get();
  if (bundle == 0) return;
  game_call<GameFn::mem_release>(game_call<GameFn::free_bundle>(bundle, 0u));
  kMode9BitmapBundle.set(0);
}

// Allocates panel `index`'s element array and makes every element ready.
void allocate_elements(const Mode9Screen& record, std::uint32_t index) {
  // The panel's element count has to be set before this, as it gives the size of the block.
  const SpacePanel panel = record.panel(index);
  const std::uint32_t bytes = panel.element_count().get() * PanelElement::kBytes;
  const std::uint32_t array =
      game_call<GameFn::mem_alloc>(bytes, kArrayKind, kArraySource, kArrayLine);
  panel.elements().set(array);
  if (array == 0) {
    print_source_debug_line(kNoArrayLine);
    fail_out_of_memory(GameFn::mode9_build_panels, bytes);
  }
  for (std::uint32_t element = 0; element < panel.element_count().get(); ++element)
    game_call<GameFn::panel_element_init>(array + PanelElement::kBytes * element);
}

// The tests run in order and a later one wins: a gauge with both the 0x20 bit and the lamp bit
// ends with table entry 0, not 1. A gauge with none of the three bits keeps the bitmap it had.
void set_gauge_bitmap(const Mode9Screen& record, const GaugeItem& gauge) {
  if ((gauge.flags().get() & kGaugeAltBitmap) != 0)
    gauge.bitmap().set(mode9_bitmap(record, kGaugeAltEntry));
  if ((gauge.flags().get() & kGaugeLampBitmap) != 0)
    gauge.bitmap().set(mode9_bitmap(record, kGaugeLampEntry));
  // Tested in `flags2`, not in `flags`. These gauges also start again from 0 in both values.
  if ((gauge.flags2().get() & kGaugeBevelBitmap) != 0) {
    gauge.bitmap().set(mode9_bitmap(record, kGaugeBevelEntry));
    gauge.first_value().set(0);
    gauge.second_value().set(0);
  }
  // No value of 0 or more equals -1, so the gauge does not pass for one already drawn with its
  // present values.
  gauge.drawn_second_value().set(-1);
  gauge.drawn_first_value().set(-1);
}

// Writes into the item tables that the record points to, so those pointers and the bitmap table
// have to be set first. It has to run again after each load, since the items would otherwise keep
// bitmaps of a released bundle.
void set_item_bitmaps(const Mode9Screen& record) {
  for (std::uint32_t index = 0; index < kMode9Pictures; ++index)
    PanelPicture(record.picture_items().get() + PanelPicture::kBytes * index)
        .bitmap()
        .set(mode9_bitmap(record, kMode9PictureBitmaps[index]));
  for (std::uint32_t index = 0; index < kShipSystemGauges; ++index)
    set_gauge_bitmap(record, GaugeItem(record.gauge_table().get() + GaugeItem::kBytes * index));
  game_call<GameFn::debug_noop>();
  for (std::uint32_t index = 0; index < kMode9Buttons; ++index) {
    const PanelToggleItem button(record.button_items().get() + PanelToggleItem::kBytes * index);
    button.off_bitmap().set(mode9_bitmap(record, kButtonFirstBitmaps[index]));
    button.on_bitmap().set(mode9_bitmap(record, kButtonSecondBitmaps[index]));
  }
  const PanelPushButton toggle(record.toggle_item().get());
  toggle.released_frame().set(mode9_bitmap(record, kMode9ToggleBitmaps[0]));
  toggle.pressed_frame().set(mode9_bitmap(record, kMode9ToggleBitmaps[1]));
  toggle.released_icon().set(mode9_bitmap(record, kMode9ToggleBitmaps[2]));
  toggle.pressed_icon().set(mode9_bitmap(record, kMode9ToggleBitmaps[3]));
  for (std::uint32_t index = 0; index < kPanelButtons; ++index) {
    const PanelViewButton button(record.panel_button_items().get() +
                                 PanelViewButton::kBytes * index);
    button.selected_bitmap().set(mode9_bitmap(record, kPanelButtonFirstBitmaps[index]));
    button.unselected_bitmap().set(mode9_bitmap(record, kPanelButtonSecondBitmaps[index]));
    // No panel button starts selected; the frame loop selects the one of the current panel when it
    // draws.
    button.selected().set(0);
  }
}

// The builder's running element: each `add` fills the next one.
class ElementWriter {
 public:
  // A `first` above 0 continues a panel that is already partly filled.
  explicit ElementWriter(std::uint32_t panel, std::uint32_t first = 0)
      : panel_(panel), next_(first) {}

  PanelElement add(PanelKind kind, std::uint32_t item, std::int32_t left, std::int32_t top,
                   std::int32_t right, std::int32_t bottom) {
    // The order of the `add` calls is the order of the elements. The position is not compared with
    // the panel's count, so the caller has to keep within it.
    const PanelElement element = panel_element(panel_, next_++);
    element.kind().set(static_cast<std::int32_t>(kind));
    element.item().set(item);
    const PanelItemRect hit = element.hit_rect();
    hit.left().set(left);
    hit.top().set(top);
    hit.right().set(right);
    hit.bottom().set(bottom);
    // A label therefore has to be set after the element is added.
    element.name().set(0);
    return element;
  }
  // The rectangle of four i32 at `rect` of the item.
  PanelElement add(PanelKind kind, std::uint32_t item, std::uint32_t rect) {
    // `rect` is a byte offset into the item, such as 32 for a button or 0 for a picture.
    const PanelItemRect from(item + rect);
    return add(kind, item, from.left().get(), from.top().get(), from.right().get(),
               from.bottom().get());
  }

 private:
  SpacePanel panel_;
  std::uint32_t next_;
};

// Items `first` to `last` of a table, both included; none when first > last.
template <typename AddItem>
void for_items(std::int32_t first, std::int32_t last, AddItem add_item) {
  // The index is 64 bits wide, so a `last` at the top of the 32-bit range still ends the loop
  // instead of overflowing.
  for (std::int64_t index = first; index <= last; ++index)
    add_item(static_cast<std::uint32_t>(index));
}

// Fills the same nine elements at the start of every panel: buttons 0 to 2, the computer-control
// toggle at 3 and the panel buttons at 4 to 8. The frame loop acts on 0, 1 and 3 by index and the
// panel locks change 0 and 2, so a control added or moved here shifts what they reach.
void add_controls(const Mode9Screen& record, ElementWriter& writer) {
  for (std::uint32_t index = 0; index < kMode9Buttons; ++index) {
    const PanelElement button = writer.add(
        PanelKind::toggle, record.button_items().get() + PanelToggleItem::kBytes * index, kButtonRect);
    // The sound is copied from the record, where `mode9_load_bitmaps` put it, so the load has to
    // come before the build.
    button.click_sound().set(record.button_sound().get());
    button.click_routine().set(guest_address_of(GameFn::panel_toggle_click));
  }
  const PanelElement toggle =
      writer.add(PanelKind::push_button, record.toggle_item().get(), kToggleRect);
  // A copy of the byte as it is at build time; it does not follow later switches.
  toggle.spare_byte(0).set(record.computer_control().get());
  toggle.click_routine().set(guest_address_of(GameFn::panel_push_button_click));
  for (std::uint32_t index = 0; index < kPanelButtons; ++index)
    writer
        .add(PanelKind::view_button,
             record.panel_button_items().get() + PanelViewButton::kBytes * index, kPanelButtonRect)
        .click_sound()
        .set(record.panel_button_sound().get());
}

void add_picture(const Mode9Screen& record, ElementWriter& writer, std::uint32_t index) {
  writer.add(PanelKind::picture, record.picture_items().get() + PanelPicture::kBytes * index, 0);
}

// Runs after `mode9_build_panel`, which has room for only two pictures of a panel's own beside the
// shared one.
void build_panel_0_extras(const Mode9Screen& record) {
  ElementWriter writer(record.panel(0).address(), kFirstExtraElement);
  for (const std::uint32_t picture : kExtraPictures) add_picture(record, writer, picture);
}

}  // namespace

std::uint32_t mode9_load_bitmaps(std::uint32_t name) {
  // The earlier bundle goes first, because its pointer is overwritten below.
  release_bitmap_bundle();
  const std::uint32_t record =
      game_call<GameFn::mem_alloc_2>(kMode9BundleRecordBytes, kBundleRecordKind, kMode9BundleRecordLine);
  // Without its record there is no bundle to count or index.
  if (record == 0) fail_out_of_memory(GameFn::mode9_load_bitmaps, kMode9BundleRecordBytes);
  kMode9BitmapBundle.set(game_call<GameFn::load_bundle>(record, name));
  // The count is taken as a signed 16-bit number. One of 0x8000 or more therefore reads as
  // negative and, like 0, gives a table without entries.
  const auto count = static_cast<std::int16_t>(
      game_call<GameFn::indexed_resource_count>(kMode9BitmapBundle.get()));
  const std::uint32_t items = count > 0 ? static_cast<std::uint32_t>(count) : 0;
  const std::uint32_t table =
      game_call<GameFn::mem_alloc>(items * 4, kTableKind, kTableSource, kBitmapTableLine);
  // The 0 reaches `mode9_build_panels`, which ends in its assertion instead of building panels
  // without bitmaps.
  if (table == 0) {
    game_call<GameFn::debug_printf>(kNoTableFormat);
    return 0;
  }
  // Table entry n is bundle item n, so the entry numbers in the constants above are positions in
  // the bundle.
  for (std::uint32_t item = 0; item < items; ++item)
    wr32(table + 4 * item, game_call<GameFn::get_bundle_item>(kMode9BitmapBundle.get(), item));
  const Mode9Screen screen_record(kMode9ScreenPointer.get());
  screen_record.panel_button_sound().set(kPanelButtonSound.get());
  screen_record.button_sound().set(kButtonSound.get());
  return table;
}

std::uint32_t mode9_build_panels() {
  const Mode9Screen record(kMode9ScreenPointer.get());
  record.bitmap_table().set(game_call<GameFn::mode9_load_bitmaps>(kMode9BundleName));
  if (record.bitmap_table().get() == 0)
    fail_assertion(GameFn::mode9_build_panels, 0, kNoBitmapTable);
  record.picture_items().set(PanelItemTables::mode9_picture_items);
  record.panel_button_items().set(PanelItemTables::mode9_panel_button_items);
  record.rect_items().set(PanelItemTables::mode9_rect_items);
  record.text_items().set(PanelItemTables::mode9_text_items);
  record.gauge_table().set(ship_system_gauge(0).address());
  record.button_items().set(PanelItemTables::mode9_button_items);
  record.toggle_item().set(PanelItemTables::mode9_toggle_item);
  // All counts are stored before the first allocation, which reads them.
  for (std::uint32_t index = 0; index < Mode9Screen::kPanels; ++index)
    record.panel(index).element_count().set(kPanelLayouts[index].count);
  for (std::uint32_t index = 0; index < Mode9Screen::kPanels; ++index)
    allocate_elements(record, index);
  game_call<GameFn::debug_noop>();
  // Elements store the addresses of their items, so they show the bitmaps set here without holding
  // any themselves.
  set_item_bitmaps(record);

  for (std::uint32_t index = 0; index < Mode9Screen::kPanels; ++index) {
    const PanelLayout& layout = kPanelLayouts[index];
    game_call<GameFn::mode9_build_panel>(record.panel(index).address(), layout.p0, layout.p1,
                                         layout.t0, layout.t1, layout.r0, layout.r1, layout.g0,
                                         layout.g1);
    // Done after the panel is filled, because adding an element sets its name to 0. Controls take
    // 0 to 8, texts 9 to 23, gauges 24 to 39 and outlines 40 to 48, so element 39 is the last
    // gauge and 41 the second outline.
    if (index == kLabelledPanel) {
      panel_element(record.panel(index), kFirstLabelElement).name().set(kFirstLabel);
      panel_element(record.panel(index), kSecondLabelElement).name().set(kSecondLabel);
    }
  }
  build_panel_0_extras(record);
  game_call<GameFn::debug_noop>();
  return 1;
}

void mode9_build_panel(std::uint32_t panel, std::int32_t p0, std::int32_t p1, std::int32_t t0,
                       std::int32_t t1, std::int32_t r0, std::int32_t r1, std::int32_t g0,
                       std::int32_t g1) {
  const Mode9Screen record(kMode9ScreenPointer.get());
  ElementWriter writer(panel);
  // Controls, texts, gauges, outlines and pictures follow in this order, which fixes their
  // indexes. The frame loop takes the first element under the pointer that accepts it, so where
  // two overlap the earlier one is preferred.
  add_controls(record, writer);
  for_items(t0, t1, [&](std::uint32_t index) {
    const PanelTextItem text(record.text_items().get() + PanelTextItem::kBytes * index);
    const PanelItemRect rect = text.rect();
    // Only the right edge moves: an item that ends at 200 gives an element that ends at 202.
    writer.add(PanelKind::text, text.address(), rect.left().get(), rect.top().get(),
               rect.right().get() + kTextExtraWidth, rect.bottom().get());
  });
  for_items(g0, g1, [&](std::uint32_t index) {
    const GaugeItem gauge(record.gauge_table().get() + GaugeItem::kBytes * index);
    const std::int32_t x = gauge.x().get();
    const std::int32_t y = gauge.y().get();
    // A gauge at (100, 50) gets an element from 93 to 222 across and from 47 to 71 down. The frame
    // loop leaves out the edges themselves, so the pointer has to be at 94 to 221 and 48 to 70.
    writer.add(PanelKind::gauge, gauge.address(), x - kGaugeReachLeft, y - kGaugeReachUp,
               x + kGaugeReachRight, y + kGaugeReachDown);
  });
  for_items(r0, r1, [&](std::uint32_t index) {
    const PanelOutlineRect rect(record.rect_items().get() + PanelOutlineRect::kBytes * index);
    writer.add(PanelKind::outline, rect.address(), rect.left().get(), rect.top().get(),
               rect.right().get(), rect.bottom().get());
  });
  // p0 and p1 are used as two separate indexes, so pictures between them would not be added.
  for (const std::int32_t picture : {p0, p1, kSharedPicture})
    add_picture(record, writer, static_cast<std::uint32_t>(picture));
  game_call<GameFn::debug_noop>();
}

void mode9_free_panels() {
  const Mode9Screen record(kMode9ScreenPointer.get());
  for (std::uint32_t index = 0; index < Mode9Screen::kPanels; ++index) {
    const SpacePanel panel = record.panel(index);
    if (panel.elements().get() != 0)
      game_call<GameFn::mem_free>(panel.elements().get(), kArrayFreeSource, kArrayFreeLine);
    // With the pointer at 0 the panel counts as not built, and the panel locks pass over it.
    panel.elements().set(0);
  }
  // The table is a block of its own, allocated apart from the bundle, so releasing the bundle does
  // not free it.
  game_call<GameFn::mem_free>(record.bitmap_table().get(), kTableFreeSource, kTableFreeLine);
  release_bitmap_bundle();
  // Leaves no sound of this visit in the record; the next `mode9_load_bitmaps` copies both in
  // again.
  clear_mode9_click_sounds(record);
}

void clear_mode9_click_sounds(const Mode9Screen& record) {
  game_call<GameFn::memset>(record.address() + kClickSoundFields, 0u, kClickSoundFieldBytes);
}
