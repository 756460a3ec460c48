/*
 * Brings the frame up to date with what the controls' flags ask for. A pass settles places and
 * order, spreads requests to overlapping controls, paints old images over, saves what lies under
 * new places and then sends draw events; the steps pass their findings on through each control's
 * flag word and saved background. The table is read as running back to front, so slot order
 * decides what covers what. Invalidating and restoring also work outside a pass, and the flags
 * they leave wait for the next one.
 */
#include "game/interface/control_redraw.h"

#include <algorithm>

#include "game/binding/game_function.h"
#include "game/interface/control_sort.h"
#include "game/interface/control_tree.h"
#include "game/records/ui_control.h"
#include "game/screen/frame_area.h"
#include "game/shell/fatal_end.h"
#include "game/shell/out_of_memory.h"
#include "runtime/machine/guest_memory.h"

namespace {

// The message of a saved background found with a negative row when it is
// painted back, in the game's data.
constexpr std::uint32_t kRestoredBackgroundMessage = 0x4F1140;

// What the spreading asks of an overlapping control: redraw, after its old
// image under the area was painted over.
constexpr std::uint32_t kSpreadFlags = kControlRedrawOnly | kControlErase;
// Either flag gets a control drawn, but the dirty marking after the draw depends on
// kControlRedraw.
constexpr std::uint32_t kDrawRequests = kControlRedrawOnly | kControlRedraw;

// An inclusive rectangle of four 16-bit values.
struct ControlRect {
  // Kept in 32 bits so that sums of 16-bit places and sizes do not wrap. Both ends belong to the
  // rectangle: x0 = 10 and x1 = 19 is 10 pixels wide.
  std::int32_t x0, y0, x1, y1;

  static ControlRect at(std::uint32_t address) {
    return {rds16(address), rds16(address + 2), rds16(address + 4), rds16(address + 6)};
  }
  static ControlRect of(const UiControl& control) { return at(control.absolute_rectangle()); }

  // Sharing a single column or row is enough: 0 to 9 overlaps 9 to 20, but not 10 to 20.
  bool overlaps(const ControlRect& o) const {
    return x1 >= o.x0 && x0 <= o.x1 && y1 >= o.y0 && y0 <= o.y1;
  }
  bool inside(const ControlRect& o) const {
    return x0 >= o.x0 && x1 <= o.x1 && y0 >= o.y0 && y1 <= o.y1;
  }
};

// The rectangle as four 16-bit values in guest memory, for the routines that
// take its address.
class GuestRect {
 public:
  // The frame belongs to this object, so callers hold it in a local until the call that takes its
  // address has returned.
  explicit GuestRect(const ControlRect& r) : frame_(8) {
    const std::int32_t values[] = {r.x0, r.y0, r.x1, r.y1};
    for (std::uint32_t i = 0; i < 4; ++i)
      wr16(frame_.address() + 2 * i, static_cast<std::uint16_t>(values[i]));
  }
  std::uint32_t address() const { return frame_.address(); }

 private:
  GuestFrame frame_;
};

bool has_draw_handler(const UiControl& control) {
  return (control.kind_mask().get() & (1u << kDrawHandler)) != 0;
}

// Whether an invalidation from `from` passes over `to` by their layers.
bool layers_let_through(const UiControl& from, const UiControl& to, std::uint32_t flags,
                        std::int32_t include_behind) {
  // A lower layer lies further in front: seen from a control of layer -101, one of layer -100 is
  // behind.
  const bool to_behind = from.layer().get() < to.layer().get();
  // What lies behind an opaque control is hidden by it and need not be drawn again, unless its
  // image is being erased. A nonzero include_behind lifts this test but not the guard tests below.
  if (include_behind == 0 && from.has(kControlOpaque) && (flags & kControlErase) == 0 && to_behind)
    return false;
  const bool from_guarded = from.has(kControlLayerGuard);
  const bool to_guarded = to.has(kControlLayerGuard);
  // Two guarded controls never reach each other. With one guarded, requests pass towards the front
  // or within a layer, not to the back.
  if (from_guarded && to_guarded) return false;
  if ((from_guarded || to_guarded) && to_behind) return false;
  return true;
}

void erase_under(const UiControl& control, const ControlRect& area) {
  const SavedBackground background(control.background().get());
  const std::int32_t x = background.x().get(), y = background.y().get();
  const ControlRect saved{x, y, x + background.width().get() - 1,
                          y + background.height().get() - 1};
  // When the area and the saved rectangle do not meet, a low end comes out above its high end, and
  // paint_saved_background then copies nothing.
  const ControlRect cut{std::max(area.x0, saved.x0), std::max(area.y0, saved.y0),
                        std::min(area.x1, saved.x1), std::min(area.y1, saved.y1)};
  const GuestRect rect(cut);
  game_call<GameFn::paint_saved_background>(background.address(), rect.address());
}

// Takes from every control before slot `cover_slot` that lies inside the
// cover the requests in `bits`.
void clear_covered(std::uint32_t cover_slot, const ControlRect& cover, std::uint32_t bits) {
  // Goes from the slot just behind the cover down to slot 0; for a cover in slot 0 there is
  // nothing to do. A control that reaches even one pixel past the cover keeps its requests.
  for (std::uint32_t k = cover_slot; k-- > 0;) {
    const UiControl behind(control_at(k));
    if (ControlRect::of(behind).inside(cover)) behind.clear_flags(bits);
  }
}

void sort_when_asked() {
  if ((rd8(kUiStateFlags) & kResortControls) == 0) return;
  game_call<GameFn::sort_control_table>(kControlTable, rd32(kControlCount), 4u,
                                        kCompareControlLayers);
  // Cleared after the sort, with the other bits of the byte kept. Until a control is made or
  // destroyed again, later passes can skip the sort.
  wr8(kUiStateFlags, rd8(kUiStateFlags) & ~kResortControls);
}

void spread(const UiControl& control) {
  const GuestRect rect(ControlRect::of(control));
  game_call<GameFn::invalidate_control>(control.address(), kSpreadFlags, rect.address(), 0);
}

void spread_requests() {
  // The address of the latest opaque control with a request, or 0 while there is none. Since the
  // walk runs back to front, it lies behind the controls still to come.
  std::uint32_t cover = 0;
  for (std::uint32_t i = 0; i < control_count(); ++i) {
    const UiControl control(control_at(i));
    if (control.has(kControlHidden)) continue;
    const ControlRect rect = ControlRect::of(control);
    if (control.has(kControlMoved)) {
      // Spreading must come before the clearing below: it asks controls behind to be drawn too,
      // and those wholly covered then lose the request again.
      spread(control);
      if (control.has(kControlOpaque)) {
        cover = control.address();
        clear_covered(i, rect, kDrawRequests);
      }
    } else if ((control.flags().get() & kDrawRequests) != 0) {
      if (control.has(kControlOpaque)) {
        cover = control.address();
        // Covered controls lose their draw requests, and their erase requests too if this control
        // has a saved background.
        clear_covered(i, rect,
                      kDrawRequests | (control.background().get() != 0 ? kControlErase : 0));
      }
      // An opaque control has just become the cover and lies inside itself, so it does not spread
      // here. Others spread when there is no cover yet or when they reach past it.
      if (cover == 0 || !rect.inside(ControlRect::of(UiControl(cover)))) spread(control);
    }
  }
}

void erase_moved() {
  for (std::uint32_t i = 0; i < control_count(); ++i) {
    const UiControl control(control_at(i));
    const std::uint32_t background = control.background().get();
    // The position comes from the saved background, not from the control, so the image is erased
    // where it was drawn even though the control's rectangle has already changed.
    if (control.has(kControlErase) && control.has(kControlKeepsBackground) && background != 0)
      game_call<GameFn::restore_control_background>(control.address(),
                                                    SavedBackground(background).position());
  }
}

// A buffer of at least `bytes` for the control's background: its own when
// it is large enough (the answer then says so), else a new one.
bool background_with_room(const UiControl& control, std::uint64_t bytes) {
  const std::uint32_t old = control.background().get();
  // The second test turns away a capacity with its top bit set, which counts as negative and so as
  // too small.
  if (old != 0 &&
      static_cast<std::int64_t>(SavedBackground(old).capacity().get()) >=
          static_cast<std::int64_t>(bytes) &&
      static_cast<std::int32_t>(SavedBackground(old).capacity().get()) >= 0)
    return true;
  if (old != 0) game_call<GameFn::mem_release>(old);
  // Emptied before the allocation, so the control never points at the released block.
  control.background().set(0);
  const std::uint32_t fresh = bytes > UINT32_MAX ? 0
                                                 : game_call<GameFn::mem_alloc_3>(
                                                       static_cast<std::uint32_t>(bytes), 0u, 0u);
  if (fresh == 0) fail_out_of_memory(GameFn::redraw_controls, bytes);
  control.background().set(fresh);
  // Written only for a new block. A larger buffer reused for a smaller image keeps its full
  // capacity for later.
  SavedBackground(fresh).capacity().set(static_cast<std::uint32_t>(bytes));
  // Until pixels are grabbed, a width of 0 makes paint_saved_background do nothing with this
  // buffer.
  SavedBackground(fresh).width().set(0);
  return false;
}

void save_background(const UiControl& control) {
  const ControlRect rect = ControlRect::of(control);
  // The ends are inclusive, hence the 1: columns 10 to 19 give a width of 10.
  const std::int32_t width = rect.x1 + 1 - rect.x0, height = rect.y1 + 1 - rect.y0;
  // Nothing is kept of a control of a pixel or less, nor of one turned
  // inside out.
  if (width + height <= 2 || width < 0 || height < 0) return;
  // One byte a pixel, with rows packed at the control's width: 20 by 10 pixels take 200 + 15 = 215
  // bytes.
  const std::uint64_t bytes = std::uint64_t(width) * std::uint64_t(height) + 15;
  const bool reused = background_with_room(control, bytes);
  const SavedBackground background(control.background().get());
  // Must be worked out before the position is overwritten below. A control flagged as moved that
  // kept its place and size keeps its saved pixels, and nothing is grabbed.
  const bool unchanged = reused && background.x().get() == rect.x0 &&
                         background.y().get() == rect.y0 && background.width().get() == width &&
                         background.height().get() == height;
  background.x().set(static_cast<std::int16_t>(rect.x0));
  background.y().set(static_cast<std::int16_t>(rect.y0));
  if (unchanged) return;
  game_call<GameFn::grab_screen_rect>(rect.x0, rect.y0, width, height, background.pixels(), 0u);
  background.width().set(static_cast<std::int16_t>(width));
  background.height().set(static_cast<std::int16_t>(height));
}

void save_backgrounds() {
  for (std::uint32_t i = 0; i < control_count(); ++i) {
    const UiControl control(control_at(i));
    // This runs after the erasing and before the first draw, so the grabbed pixels hold neither
    // the control's erased image nor anything drawn in this pass.
    if (control.has(kControlKeepsBackground) && control.has(kControlMoved) &&
        !control.has(kControlHidden))
      save_background(control);
  }
}

bool drawable(const UiControl& control) {
  if ((control.flags().get() & kDrawRequests) == 0 || control.has(kControlHidden)) return false;
  const ControlRect rect = ControlRect::of(control);
  // The comparison is strict, so a control one pixel wide or high gets no draw event.
  return rect.x1 > rect.x0 && rect.y1 > rect.y0;
}

// Sends the draw events back to front; false when a draw answered 0 or more.
bool draw_requested(std::uint32_t result) {
  for (std::uint32_t i = 0; i < control_count(); ++i) {
    const UiControl control(control_at(i));
    if (drawable(control)) {
      // A draw handler may make or destroy controls. Comparing the generation afterwards saves the
      // search of the table when nothing changed.
      const std::uint64_t generation = control_table_generation();
      const auto drawn = static_cast<std::int32_t>(
          game_call<GameFn::dispatch_control_event>(control.address(), 8u, 0u, 0u));
      wr32(result, static_cast<std::uint32_t>(drawn));
      // Ends the pass with this control's flags and those of the slots after it untouched, so
      // their requests are still there for the next pass. The answer is already stored for the
      // caller.
      if (drawn >= 0) return false;
      // A draw that took its own control away leaves nothing to mark.
      if (control_table_generation() != generation && !control_is_live(control.address())) continue;
      // A draw that answers kEventConsumed leaves the dirty marking out.
      if (control.has(kControlRedraw) && drawn != kEventConsumed) {
        const ControlRect rect = ControlRect::of(control);
        game_call<GameFn::mark_rect_dirty>(rect.x0, rect.y0, rect.x1, rect.y1);
      }
    }
    // Reached for controls that were not drawn as well, so a hidden control's requests also end
    // with the pass. Only the bits in the mask stay, which drops other flags set during the
    // control's own draw.
    control.flags().set(control.flags().get() & kControlPassMask);
  }
  return true;
}

}  // namespace

void invalidate_control(std::uint32_t address, std::uint32_t flags, std::uint32_t rectangle,
                        std::int32_t include_behind) {
  const UiControl control(address);
  // A control that is hidden or has no draw handler spreads nothing.
  if (!has_draw_handler(control) || control.has(kControlHidden)) return;
  const ControlRect area = ControlRect::at(rectangle);
  // Erasing is done by the first call alone; the calls it leads to just pass on the remaining
  // flags.
  const std::uint32_t spread_flags = flags & ~kControlErase;
  for (std::uint32_t i = 0; i < control_count(); ++i) {
    const UiControl other(control_at(i));
    // Skipping controls that already have the flags is what ends the recursion: each is given them
    // before the call for it is made, so it is not entered again for the same flags.
    if (other.address() == kScreenRoot || (other.flags().get() & flags) == flags) continue;
    if (!layers_let_through(control, other, flags, include_behind)) continue;
    if (!area.overlaps(ControlRect::of(other))) continue;
    // This comes before the hidden test, so a control that will not be drawn again still has its
    // saved pixels painted back under the area.
    if ((flags & kControlErase) != 0 && other.has(kControlKeepsBackground) &&
        other.background().get() != 0)
      erase_under(other, area);
    if (!has_draw_handler(other) || other.has(kControlHidden)) continue;
    other.add_flags(spread_flags);
    // Goes on with the whole rectangle of the other control, not just the shared part. If A
    // overlaps B and B overlaps C, C is asked as well, even where it does not touch A.
    game_call<GameFn::invalidate_control>(other.address(), spread_flags, other.absolute_rectangle(),
                                          0);
  }
}

void paint_saved_background(std::uint32_t address, std::uint32_t rectangle) {
  const SavedBackground background(address);
  const ControlRect area = ControlRect::at(rectangle);
  const std::int32_t x = background.x().get(), y = background.y().get();
  const std::int32_t width = background.width().get(), height = background.height().get();
  if (area.x1 < x || width <= 0 || height <= 0) return;
  // The saved rectangle cut to the area and to the frame's rows and columns.
  const ClipBox frame = FrameArea::current().box();
  // For an area of columns 5 to 30 and a saved x of 10 with width 8, in a frame of columns 0 to
  // 639, left is 10 and right is 17, so 8 bytes are copied a row. If no row is shared, top exceeds
  // bottom and the loop does not run.
  const std::int64_t left = std::max<std::int64_t>({area.x0, x, frame.left});
  const std::int64_t right = std::min<std::int64_t>({area.x1, x + width - 1, frame.right});
  const std::int64_t top = std::max<std::int64_t>({area.y0, y, frame.top});
  const std::int64_t bottom = std::min<std::int64_t>({area.y1, y + height - 1, frame.bottom});
  if (left > right) return;
  const auto bytes = static_cast<std::uint32_t>(right - left + 1);
  for (std::int64_t row = top; row <= bottom; ++row) {
    // With saved x 10, y 20 and width 8, row 22 from column 12 starts at pixel 2 * 8 + 2 = 18.
    const std::uint32_t source =
        background.pixels() + static_cast<std::uint32_t>((row - y) * width + (left - x));
    game_call<GameFn::memcpy>(frame_pixel_address(left, row), source, bytes);
  }
}

void restore_control_background(std::uint32_t address, std::uint32_t position) {
  const UiControl control(address);
  const std::int32_t x = rds16(position), y = rds16(position + 2);
  // Turns a size into an inclusive end: x 10 with width 5 ends at column 14.
  const ControlRect area{x, y, x + rds16(position + 4) - 1, y + rds16(position + 6) - 1};
  if (area.y0 < 0)
    call_fatal_error(GameFn::restore_control_background, 1, kRestoredBackgroundMessage);
  const GuestRect rect(area);
  // Without the erase flag this paints nothing; it leaves requests on the overlapping controls.
  // They are left even when the control turns out to have no saved background.
  game_call<GameFn::invalidate_control>(address, std::uint32_t{kControlRedraw}, rect.address(), 0);
  const std::uint32_t background = control.background().get();
  if (background == 0) return;
  game_call<GameFn::paint_saved_background>(background, rect.address());
  game_call<GameFn::mark_rect_dirty>(area.x0, area.y0, area.x1, area.y1);
  // Without this flag the buffer stays with the control for the next save. The field is set to 0
  // on release, which tells callers such as destroy_control that the buffer is gone.
  if (control.has(kControlReleaseBackground)) {
    game_call<GameFn::mem_release>(background);
    control.background().set(0);
  }
}

void redraw_controls(std::uint32_t result) {
  // The order matters: later steps compare absolute rectangles, covers are found by slot order,
  // and erasing needs the old saved position that saving overwrites.
  derive_all_rectangles();
  sort_when_asked();
  spread_requests();
  erase_moved();
  save_backgrounds();
  // The answer is not needed, because the pass is over either way and the last draw result is at
  // `result`.
  draw_requested(result);
}

void free_control_buffers() {
  for (std::uint32_t i = 0; i < control_count(); ++i) {
    const UiControl control(control_at(i));
    const std::uint32_t background = control.background().get();
    if (background == 0) continue;
    game_call<GameFn::mem_release>(background);
    control.background().set(0);
    // The moved flag makes the next pass save a new background. Controls that had none are skipped
    // and get no flags.
    control.add_flags(kControlRedraw | kControlMoved);
  }
}
