// The party screen's panel in view 0: the item pool's and the walker pool's
// five visible rows, the selected object of the focused column in the
// picture box (a walker with its gauge), the arrow buttons enabled as the
// selection allows, and the labels cut to the column's width.
#pragma once

#include <cstdint>

// The buffer that receives every label: each label overwrites the last.
inline constexpr std::uint32_t kPartyLabelBuffer = 0x6109E0;
inline constexpr std::uint32_t kPartyLabelBufferBytes = 64;

// Game functions (arguments and results as the guest sees them).

// The panel control's draw handler: draws the panel and presents the frame
// in view 0, nothing in view 1. Answers -1.
std::int32_t mode1_panel_draw(std::uint32_t control, std::uint32_t entry, std::uint32_t mouse);
// The label of entry n of the item pool, of the walker pool.
std::uint32_t item_pool_label(std::int32_t n);
std::uint32_t walker_pool_label(std::int32_t n);
// The text copied into the label buffer (cut to its size) and shortened at
// its end until it measures under 150 pixels in the current font.
std::uint32_t fit_label_text(std::uint32_t text);
