// The mode-9 screen's bitmap bundle as the resource fakes serve it, under
// the name the game's data gives it, for the tests that build its panels.
#pragma once

#include <cstdint>

#include "tests/support/bytes.h"

inline constexpr std::uint32_t kMode9BundleItems = 41;

// Bitmap n of the bundle: 2 x 2 pixels of the letter 'A' + n % 26.
Bytes mode9_bitmap_bundle();
// Pokes the bundle's name into the game's data and serves the bundle.
void serve_mode9_bundle();
