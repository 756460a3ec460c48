/*
 * Switches the mode-7 screen between its wide 3D view and the scanner layout, and paints the
 * backdrop picture the latter needs. mode7_toggle_scanner_layout flips the screen's flag first and
 * then runs one of two helpers, each of which stores the view layout before it resets the 3D view.
 * Switching on paints from back to front, since the backdrop covers the whole frame and would wipe
 * out anything drawn earlier.
 */
#include "game/space/scanner/scanner_layout.h"

#include <array>

#include "game/binding/game_function.h"
#include "game/screen/frame_globals.h"
#include "game/shell/malformed_resource.h"
#include "game/shell/required_resource.h"
#include "game/space/scene/panel_records.h"
#include "game/space/scene/space_scene_records.h"
#include "runtime/machine/guest_memory.h"

namespace {

// The panel routines of the scanner are these elements of every panel.
constexpr std::uint32_t kScannerElements[] = {26, 27};

// The whole 3D window, its centre in the middle, a field of view of 60
// degrees.
constexpr float kWholeWindow[6] = {0.0f, 0.0f, 1.0f, 1.0f, 0.5f, 0.5f};
constexpr std::int32_t kFieldOfView = 2731;

constexpr std::uint32_t kBackdropName = 0x4F94E3;
constexpr std::uint32_t kBackdropPaletteEntries = 128;
constexpr std::uint32_t kBackdropPaletteBytes = 768;
// The pixels start after the full 768 palette bytes although only 128 entries are loaded, so a
// backdrop needs at least 768 + 640 * 480 = 307968 bytes.
constexpr std::uint32_t kBackdropBytes = kBackdropPaletteBytes + kFrameBytes;

constexpr std::int32_t kWholeFrameRight = 639, kWholeFrameBottom = 479;
// The panel area below the 3D view.
constexpr std::int32_t kLayoutPanelAreaLeft = 125, kLayoutPanelAreaTop = 302;
constexpr std::int32_t kLayoutPanelAreaRight = 477, kLayoutPanelAreaBottom = 474;

// Sets the elements in the panels of all views, not just the current one, so the state still holds
// after a change of view.
void set_scanner_elements_active(const Mode7Screen& screen, std::uint8_t active) {
  for (std::uint32_t view = 0; view < Mode7Screen::kPanels; ++view)
    for (const std::uint32_t element : kScannerElements)
      panel_element(screen.panel(view), element).active().set(active);
}

void reset_3d_view() {
  game_call<GameFn::render_view_reset>();
  game_call<GameFn::set_render_detail>(kViewDetailLevel.get());
  game_call<GameFn::set_view_rect_relative>(kWholeWindow[0], kWholeWindow[1], kWholeWindow[2],
                                            kWholeWindow[3], kWholeWindow[4], kWholeWindow[5],
                                            kFieldOfView);
}

void switch_scanner_off(const Mode7Screen& screen) {
  kSpaceViewLayout.set(kWideViewValues);
  set_scanner_elements_active(screen, 0);
  reset_3d_view();
}

void switch_scanner_on(const Mode7Screen& screen) {
  kSpaceViewLayout.set(kScannerViewValues);
  game_call<GameFn::fill_screen_rect>(0, 0, kWholeFrameRight, kWholeFrameBottom, std::uint8_t{0});
  reset_3d_view();
  game_call<GameFn::space_draw_backdrop>(kBackdropName);
  game_call<GameFn::fill_screen_rect>(kLayoutPanelAreaLeft, kLayoutPanelAreaTop, kLayoutPanelAreaRight,
                                      kLayoutPanelAreaBottom, std::uint8_t{0});
  game_call<GameFn::mark_rect_dirty>(kLayoutPanelAreaLeft, kLayoutPanelAreaTop, kLayoutPanelAreaRight,
                                     kLayoutPanelAreaBottom);
  set_scanner_elements_active(screen, 1);
  // The backdrop has painted over all old marks. Left set, these flags would make the next erase
  // fill panel colour where no mark stands any more.
  const ShipList list(kShipListPointer.get());
  for (std::uint32_t i = 0; i < list.ships_to_walk(); ++i)
    ShipRecord(list.ship(i).get()).scanner_mark_drawn().set(0);
  const auto view = static_cast<std::uint32_t>(SpaceFrameState::current_view.get());
  game_call<GameFn::panel_draw_panel>(screen.panel(view).address());
  game_call<GameFn::mark_rect_dirty>(0, 0, kWholeFrameRight, kWholeFrameBottom);
}

}  // namespace

void mode7_toggle_scanner_layout(std::uint32_t /*item*/) {
  const Mode7Screen screen(kMode7ScreenPointer.get());
  // Any value but 0 counts as shown; the flag is exactly 0 or 1 afterwards.
  const bool was_shown = screen.scanner_shown().get() != 0;
  screen.scanner_shown().set(was_shown ? 0 : 1);
  if (was_shown)
    switch_scanner_off(screen);
  else
    switch_scanner_on(screen);
  SpaceFrameState::redraw_request.set(1);
}

void space_draw_backdrop(std::uint32_t name) {
  const GuestFrame size(sizeof(std::uint32_t));
  // Starting from 0 makes the length check below fail if the loader leaves the size unwritten.
  wr32(size.address(), 0);
  const std::uint32_t backdrop =
      load_required_resource(GameFn::space_draw_backdrop, name, size.address());
  if (rd32(size.address()) < kBackdropBytes)
    fail_malformed_resource(GameFn::space_draw_backdrop, name, backdrop + rd32(size.address()));
  game_call<GameFn::set_palette_range>(backdrop, kBackdropPaletteEntries, 0u,
                                       game_call<GameFn::planet_false_stub>() & 0xFF);
  game_call<GameFn::memcpy>(rd32(kScreenFrame), backdrop + kBackdropPaletteBytes, kFrameBytes);
  // The palette and the pixels are read straight from the resource, so its release has to come
  // last.
  game_call<GameFn::release_resource>(backdrop);
}
