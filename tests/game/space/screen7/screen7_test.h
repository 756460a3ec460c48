// The space test bench for the mode-7 screen's life: its record, runner,
// set-up and tear-down, bitmaps and panels.
//
// The panel bitmap bundle is served by the blob fakes under the name of the
// game's data, with an item at its own address for every number; the names
// of the screen's four sounds and of its music stand in the game's data. A
// test fakes the neighbours it does not run (`fake_all`); those not built
// yet do what their own descriptions promise when faked with
// `fake_unbuilt_scene_neighbours`.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>

#include "tests/game/support/space_test.h"

// Bundle items of the panel bitmaps; the panels use items 0 to 125.
inline constexpr std::uint32_t kPanelBitmapItems = 126;
inline constexpr const char* kPanelBundleName = "PANEL.BND";
// The element counts of the six panels.
inline constexpr std::uint32_t kMode7ElementCounts[] = {44, 45, 34, 41, 40, 35};

// The neighbours that the set-up, the tear-down and the runner call, each
// apart from the game's allocation and debug print.
extern const std::initializer_list<GameFn> kSetupNeighbours;
extern const std::initializer_list<GameFn> kTeardownNeighbours;
extern const std::initializer_list<GameFn> kRunnerNeighbours;

// Serves the panel bitmaps with `items` items, their bundle's name poked
// where the game's data holds it.
void serve_panel_bitmaps(std::uint32_t items = kPanelBitmapItems);

// The space palette, and the shared upper half, in since the game's
// start-up, with its resource there to reload it from.
void serve_space_palettes();

class Screen7Test : public SpaceTest {
 protected:
  void SetUp() override;

  void fake_all(std::initializer_list<GameFn> functions);
  // Fakes the scene's neighbours that are not built yet: the scene start-up
  // records its scene number as the running one, a removed ship leaves the
  // list (the others shift down), the rest only record their calls; the
  // 3D pass's own end and the mode-0 screen's release record theirs.
  void fake_unbuilt_scene_neighbours();

  // Gives each of the six panels `elements` zeroed elements and the screen
  // its table of six zeroed view-button items.
  static void give_mode7_panels(std::uint32_t elements);

  // The address that item `item` of the served bundle has once loaded.
  static std::uint32_t panel_bitmap(std::uint32_t item);

  // Blocks handed out from now on are guarded and kept track of: the blocks
  // of the records made so far stay out of it.
  static void track_heap_from_now();
};
