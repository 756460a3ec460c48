// The five panels of the mode-9 screen. Where every element lies comes from
// seven static item tables of the game's data, one per element kind; the
// build completes them with the bitmaps of the screen's bundle and fills an
// element array per panel. Every build writes the same bitmaps again, so the
// state bytes and times of the buttons and of the toggle survive from visit
// to visit.
#pragma once

#include <cstdint>

#include "game/space/scene/space_scene_records.h"

// Loads the bitmaps and builds the five panels. Returns 1; a bitmap table
// that cannot be built or an element array that cannot be allocated ends the
// game.
std::uint32_t mode9_build_panels();
// Fills a panel's elements in order: the three buttons, the toggle, the five
// panel buttons, texts t0..t1, gauges g0..g1, rectangles r0..r1 and the
// pictures p0, p1 and the picture every panel shares. An empty range adds
// nothing; the panel's element count is left as it is.
void mode9_build_panel(std::uint32_t panel, std::int32_t p0, std::int32_t p1, std::int32_t t0,
                       std::int32_t t1, std::int32_t r0, std::int32_t r1, std::int32_t g0,
                       std::int32_t g1);
// Releases the element arrays, the bitmap table and the bundle, and forgets
// the click sounds.
void mode9_free_panels();
// Loads the named bundle (releasing one loaded before) and returns a new
// table of its item addresses, 0 when the table cannot be allocated; takes
// the click sounds of the screen's buttons.
std::uint32_t mode9_load_bitmaps(std::uint32_t name);

// Clears the click sounds of the screen's record and the fields after them.
void clear_mode9_click_sounds(const Mode9Screen& record);
