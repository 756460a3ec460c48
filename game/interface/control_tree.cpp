/*
 * Keeps the controls both in a flat table, which drawing walks, and in a tree of parent and
 * sibling links. Creating and destroying change both together, ask for a new sort through a shared
 * flag and advance a generation number, by which a caller can tell that the table changed during a
 * call. Absolute rectangles are derived from the parents' places when a redraw pass begins. The
 * table sort reads layers directly where it can and otherwise calls the given comparison.
 */
#include "game/interface/control_tree.h"

#include <algorithm>

#include "game/binding/game_function.h"
#include "game/interface/control_sort.h"
#include "game/records/ui_control.h"
#include "game/shell/fatal_end.h"
#include "game/shell/message_end.h"
#include "runtime/machine/guest_memory.h"

namespace {

// The module's static-destructor record in the game's data, and the word its
// initialiser sets once the screen root is made.
constexpr std::uint32_t kScreenRootDestructorRecord = 0x502F08;
constexpr std::uint32_t kScreenRootConstructed = 0x502F10;

// Each child gets its parent's layer minus one, and higher layers sort first, so a root at -100
// comes before its children at -101.
constexpr std::int32_t kRootLayer = -100;

// The message of a saved background found with a negative row at
// destruction, in the game's data.
constexpr std::uint32_t kDestroyedBackgroundMessage = 0x4F1130;

// Advanced by each append and removal; sorting leaves it alone, since the same controls remain.
std::uint64_t g_control_table_generation = 0;

// The table ends where the screen root begins: a control that would not fit
// ends the game before anything is written.
void check_table_room() {
  const std::uint32_t count = rd32(kControlCount);
  // The count is compared unsigned, so a negative one is refused too.
  if (count >= kControlTableCapacity)
    fail_with_message(GameFn::create_control, "Too many controls", "%s: %u in the table\n", count);
}

void append_to_table(std::uint32_t control) {
  const std::uint32_t count = rd32(kControlCount);
  wr32(kControlTable + 4 * count, control);
  wr32(kControlCount, count + 1);
  ++g_control_table_generation;
}

// Moves the last entry into the first slot that holds the control; a control
// not in the table leaves it as it is.
void remove_from_table(std::uint32_t control) {
  const std::uint32_t count = control_count();
  for (std::uint32_t i = 0; i < count; ++i) {
    if (control_at(i) != control) continue;
    // The order is broken until the next sort: taking B out of A, B, C, D leaves A, D, C. If the
    // control is the last entry, it is written over itself and the lower count drops it.
    wr32(kControlTable + 4 * i, control_at(count - 1));
    wr32(kControlCount, count - 1);
    ++g_control_table_generation;
    return;
  }
}

void raise_resort_flag() { wr8(kUiStateFlags, rd8(kUiStateFlags) | kResortControls); }

void unlink_from_siblings(const UiControl& control) {
  const std::uint32_t next = control.next().get();
  const std::uint32_t previous = control.previous().get();
  // No next sibling means this is its parent's last child, so the previous one takes that place,
  // or 0 when it was the only child. The control's own links are not changed.
  if (next == 0) {
    const std::uint32_t parent = control.parent().get();
    if (parent != 0) {
      UiControl(parent).last_child().set(previous);
      if (previous != 0) UiControl(previous).next().set(0);
    }
    return;
  }
  UiControl(next).previous().set(previous);
  if (previous != 0) UiControl(previous).next().set(next);
}

void erase_background(const UiControl& control) {
  const SavedBackground background(control.background().get());
  if (background.y().get() < 0)
    call_fatal_error(GameFn::destroy_control, 1, kDestroyedBackgroundMessage);
  game_call<GameFn::restore_control_background>(control.address(), background.position());
  // The field is read again because restore_control_background may have released the buffer
  // already; using the earlier address could release it twice.
  if (const std::uint32_t left = control.background().get(); left != 0) {
    game_call<GameFn::mem_release>(left);
    control.background().set(0);
  }
}

}  // namespace

std::uint32_t control_count() {
  // A count below 0 reads as 0 and one above the capacity as the capacity, so walks stay inside
  // the table.
  return std::clamp<std::int32_t>(rds32(kControlCount), 0, kControlTableCapacity);
}

std::uint32_t control_at(std::uint32_t index) { return rd32(kControlTable + 4 * index); }

std::uint64_t control_table_generation() { return g_control_table_generation; }

bool control_is_live(std::uint32_t control) {
  if (control == kScreenRoot) return true;
  // Compares addresses only, so a new control made at the address of a destroyed one counts as
  // live.
  const std::uint32_t count = control_count();
  for (std::uint32_t i = 0; i < count; ++i)
    if (control_at(i) == control) return true;
  return false;
}

void derive_absolute_rectangle(std::uint32_t address) {
  const UiControl control(address);
  const std::uint32_t parent_address = control.parent().get();
  // A control without a parent keeps the absolute rectangle that create_control gave it.
  if (parent_address == 0) return;
  const UiControl parent(parent_address);
  // Added as unsigned 16-bit values, which gives the right result for negative places: a parent
  // left of -1 is 65535, and 65535 + 5 wraps to 4. Both ends move alike, so a placement of 10 to
  // 19 under a left of 100 becomes 110 to 119.
  const auto px = static_cast<std::uint16_t>(parent.left().get());
  const auto py = static_cast<std::uint16_t>(parent.top().get());
  const std::uint32_t placement = control.placement();
  wr16(control.absolute_rectangle() + 0, static_cast<std::uint16_t>(px + rd16(placement + 0)));
  wr16(control.absolute_rectangle() + 2, static_cast<std::uint16_t>(py + rd16(placement + 2)));
  wr16(control.absolute_rectangle() + 4, static_cast<std::uint16_t>(px + rd16(placement + 4)));
  wr16(control.absolute_rectangle() + 6, static_cast<std::uint16_t>(py + rd16(placement + 6)));
}

void derive_all_rectangles() {
  for (std::uint32_t i = 0; i < control_count(); ++i)
    if (const std::uint32_t control = control_at(i); control != kScreenRoot)
      derive_absolute_rectangle(control);
}

void init_screen_root() {
  game_call<GameFn::cxx_register_static_dtors>(kScreenRootDestructorRecord);
  // With inclusive ends this is 640 by 480 pixels. Parent 0 gives it the root layer.
  game_call<GameFn::create_control>(kScreenRoot, 0u, 0, 0, 639, 479, 0u);
  wr32(kScreenRootConstructed, 1);
}

std::uint32_t create_control(std::uint32_t address, std::uint32_t parent, std::int32_t rx0,
                             std::int32_t ry0, std::int32_t rx1, std::int32_t ry1,
                             std::uint32_t keep) {
  check_table_room();
  const UiControl control(address);
  // Replaces whatever the memory held, so later flags must be added after this line.
  control.flags().set(kControlRedraw);
  const std::int32_t layer = parent != 0 ? UiControl(parent).layer().get() - 1 : kRootLayer;
  game_call<GameFn::control_set_layer>(address, layer);
  const std::int16_t placement[] = {static_cast<std::int16_t>(rx0), static_cast<std::int16_t>(ry0),
                                    static_cast<std::int16_t>(rx1), static_cast<std::int16_t>(ry1)};
  for (std::uint32_t i = 0; i < 4; ++i) wr16(control.placement() + 2 * i, placement[i]);
  control.handler_count().set(0);
  control.handlers().set(0);
  control.kind_mask().set(0);
  control.background().set(0);
  // Marked as moved so that the first pass saves the background before the control is drawn.
  if (keep != 0) control.add_flags(kControlKeepsBackground | kControlMoved);
  append_to_table(address);
  control.last_child().set(0);
  control.previous().set(0);
  control.next().set(0);
  control.parent().set(parent);
  if (parent != 0) {
    // The new control becomes the last child, linked both ways with the one that was last before.
    const std::uint32_t older = UiControl(parent).last_child().get();
    control.previous().set(older);
    if (older != 0) UiControl(older).next().set(address);
    UiControl(parent).last_child().set(address);
    raise_resort_flag();
  } else {
    // Nothing derives this rectangle later without a parent, so it is written here. A child's is
    // filled in by the next derivation.
    for (std::uint32_t i = 0; i < 4; ++i) wr16(control.absolute_rectangle() + 2 * i, placement[i]);
  }
  return address;
}

std::uint32_t destroy_control(std::uint32_t address) {
  if (address == kScreenRoot) return address;
  const UiControl control(address);
  // Taken out first, so that walks of the table during the steps below, such as the spreading of
  // requests, no longer meet this control.
  remove_from_table(address);
  // Destroying a child unlinks it and makes its previous sibling the last child, which is what
  // brings this loop to its end. The children's memory is released here, while the control's own
  // is left to the caller.
  while (const std::uint32_t child = control.last_child().get()) {
    game_call<GameFn::destroy_control>(child, 0u);
    game_call<GameFn::mem_release>(child);
  }
  unlink_from_siblings(control);
  if (const std::uint32_t handlers = control.handlers().get(); handlers != 0) {
    game_call<GameFn::mem_release>(handlers);
    control.handlers().set(0);
    control.handler_count().set(0);
  }
  raise_resort_flag();
  // The kind mask still tells that the control drew itself, so that the
  // controls its image covered are drawn again where it is erased.
  if (control.has(kControlKeepsBackground) && control.background().get() != 0)
    erase_background(control);
  control.kind_mask().set(0);
  return address;
}

std::uint32_t get_control_table(std::uint32_t, std::uint32_t count) {
  // This is the stored count as it stands, not limited to the capacity as in control_count.
  wr32(count, rd32(kControlCount));
  return kControlTable;
}

std::uint32_t control_get_parent(std::uint32_t control) {
  return UiControl(control).parent().get();
}
std::uint32_t control_get_previous(std::uint32_t control) {
  return UiControl(control).previous().get();
}
std::uint32_t control_get_last_child(std::uint32_t control) {
  return UiControl(control).last_child().get();
}
std::int32_t control_get_layer(std::uint32_t control) { return UiControl(control).layer().get(); }

std::int32_t compare_control_layers(std::uint32_t a, std::uint32_t b) {
  // The arguments are addresses of table slots, so each is read once to get the control.
  const auto layer_a = static_cast<std::uint32_t>(game_call<GameFn::control_get_layer>(rd32(a)));
  const auto layer_b = static_cast<std::uint32_t>(game_call<GameFn::control_get_layer>(rd32(b)));
  // Above 0 when b has the higher layer, which makes the sort move a behind b in the table: layers
  // -101 and -100 give 1. Unsigned subtraction keeps an overflow defined.
  return static_cast<std::int32_t>(layer_b - layer_a);
}

void sort_control_table(std::uint32_t base, std::uint32_t count, std::uint32_t,
                        std::uint32_t compare) {
  // The direct sort holds its slots in arrays of the table's capacity and knows just this one
  // comparison. A larger count, another routine or a replaced function goes the slower way, with a
  // call for each comparison.
  if (compare == kCompareControlLayers && count <= kControlTableCapacity &&
      layer_comparison_is_built()) {
    sort_slots_by_layer(base, count);
    return;
  }
  sort_slots_with(base, count, compare);
}
