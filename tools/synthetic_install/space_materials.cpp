// The materials of the ships' hulls: panels of every finish the 3D engine
// draws in a scene without fog (textured of either family, lit at every
// corner or as a whole or unlit, smoothly shaded, flat), drawn with the
// depth test and over what lies behind them.
#include <cstdint>
#include <iterator>

#include "tools/synthetic_install/install_data.h"

namespace {

// Face kinds and the material flags of the face drawer.
constexpr std::uint32_t kFlatKind = 0, kTexturedKind = 1, kSecondTexturedKind = 2,
                        kShadedKind = 3;
constexpr std::uint32_t kUnlit = 0x100, kLitAsAWhole = 0x200, kNoDepthTest = 0x8000;

// The finishes, one a band: the hull's plates lit at every corner and as a
// whole, in both textured families, glowing plates that light does not
// change, a painted band shaded smoothly and bare armour lit flat.
constexpr HullPanel kFinishes[] = {
    {.kind_and_flags = kTexturedKind, .textured = true},
    {.kind_and_flags = kTexturedKind | kLitAsAWhole, .textured = true},
    {.kind_and_flags = kSecondTexturedKind, .textured = true},
    {.kind_and_flags = kSecondTexturedKind | kLitAsAWhole, .textured = true},
    {.kind_and_flags = kTexturedKind | kUnlit, .textured = true},
    {.kind_and_flags = kSecondTexturedKind | kUnlit, .textured = true},
    {.colour = 0x56B5, .kind_and_flags = kShadedKind},
    {.colour = 0x3DEF, .kind_and_flags = kFlatKind},
};

// Around each band the panels take turns: drawn with the depth test, and
// over what lies behind them (running lights).
constexpr std::uint32_t kPanelFlags[] = {0, kNoDepthTest};

}  // namespace

HullPanels space_hull_panels() {
  HullPanels panels;
  panels.per_band = static_cast<std::uint32_t>(std::size(kPanelFlags));
  for (const HullPanel& finish : kFinishes)
    for (const std::uint32_t flags : kPanelFlags) {
      HullPanel panel = finish;
      panel.kind_and_flags |= flags;
      panels.materials.push_back(panel);
    }
  return panels;
}
