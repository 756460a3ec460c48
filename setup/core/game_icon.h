// The game program's icons, made from an emblem picture: the picture's opaque
// part centred on a square canvas and scaled down to the usual icon sizes.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>

#include "setup/core/iff_pbm.h"
#include "setup/core/png_writer.h"

inline constexpr std::array<int, 7> kIconSizes = {16, 24, 32, 48, 64, 128, 256};

// The square canvas: colours whose red + green + blue is below 60 are
// transparent, every other colour is opaque; the bounding box of the opaque
// pixels sits in the centre with a margin of a sixteenth of its larger side.
// Nothing when no pixel is opaque.
std::optional<ArgbImage> emblem_canvas(const PbmPicture& picture);

// One icon: each pixel averages the canvas pixels of its box, colours
// weighted by their alpha.
ArgbImage scale_icon(const ArgbImage& canvas, int size);

// Where the icon of the given size for an executable is written:
// "icons/<name>-<size>.png" beside it.
std::filesystem::path icon_path(const std::filesystem::path& executable, int size);

// Makes the icons of every size from an IFF PBM emblem and writes them beside
// the executable; false (with a message in the log) when the picture is not
// understood or empty or an icon cannot be written.
bool inject_icon_lbm(const std::filesystem::path& executable,
                     std::span<const std::uint8_t> picture);
