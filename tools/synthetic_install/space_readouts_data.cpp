// What the space screens' readouts name and where they stand: the class of
// each kind of ship on the info panels, for each direction code the name
// of the direction and the shield of the player's ship that faces it, the
// readouts' boxes on the panels' strip, their formats, labels and scales.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "game/space/scene/panel_records.h"
#include "game/space/scene/space_scene_records.h"
#include "runtime/machine/guest_memory.h"
#include "tools/synthetic_install/guest_image.h"
#include "tools/synthetic_install/install_data.h"

namespace {

// The class names by ship kind (0 to 9): kind 2 is the player's ship.
constexpr std::uint32_t kShipClassNames = 0x567EF0;
constexpr std::array<std::string_view, 10> kShipClassTexts = {
    "Scout", "Raider", "Frigate", "Hauler", "Base", "Heavy", "Buoy", "Escort", "Gate", "Wreck"};

// By direction code (0 to 7): its name and the system it reads, the
// player's shield of that side, as the player's first eight systems are
// the shields of the eight sides.
constexpr std::uint32_t kDirectionSystems = 0x567F1C;
constexpr std::uint32_t kDirectionNames = 0x567F3C;
constexpr std::uint32_t kDirectionCodes = 8;

// The readouts' boxes, each 72 x 12 pixels (a text of the 6 x 8 font stands
// one right and two down of its corner), right of every control of the
// panels' strip. Items 0 to 4, which every view shows (the selected ship's
// direction, the shield facing it, the player's pitch and heading and its
// readout value), in the strip's right column, beyond the gauges of views 0
// and 1; items 5 to 8, which views 2 and 5 show (the described ship's
// distance, heading, relative speed and class), left of that column, below
// the view buttons and right of the message lines.
constexpr std::int32_t kBoxWidth = 72, kBoxHeight = 12, kBoxPitch = 14;
constexpr std::int32_t kPlayerColumn = 566, kPlayerTop = 384;
constexpr std::int32_t kDescribedColumn = 488, kDescribedTop = 414;
constexpr std::uint32_t kPlayerReadouts = 5, kDescribedReadouts = 4;

void place_readout(std::uint32_t item, std::int32_t x, std::int32_t y) {
  place_panel_rect(PanelTextItem(PanelItemTables::mode7_text_items + PanelTextItem::kBytes * item).rect(),
                   x, y, kBoxWidth, kBoxHeight);
}

void place_readouts() {
  for (std::uint32_t k = 0; k < kPlayerReadouts; ++k)
    place_readout(k, kPlayerColumn, kPlayerTop + kBoxPitch * static_cast<std::int32_t>(k));
  for (std::uint32_t k = 0; k < kDescribedReadouts; ++k)
    place_readout(kPlayerReadouts + k, kDescribedColumn,
                  kDescribedTop + kBoxPitch * static_cast<std::int32_t>(k));
}

// The readouts' texts: the class shown for an unknown scout or base, the
// formats of the numbers (a system's value and the relative speed as
// reals) and the labels the panels draw beside them.
constexpr DataText kReadoutTexts[] = {
    {0x4FC70C, "Unknown"},
    {0x4FC719, "%s"},     // the name of the system the described ship faces
    {0x4FC71C, "%.0f%%"}, // and its value
    {0x4FC732, "%d"},     // the distance
    {0x4FC735, "km"},
    {0x4FC738, "%d"},     // the described ship's heading
    {0x4FC73C, "hd"},
    {0x4FC73F, "%d"},     // and its pitch
    {0x4FC747, "%+.0f"},  // the relative speed
    {0x4FC74D, "%.0f"},   // the described ship's readout value, between its labels
    {0x4FC752, "R"},
    {0x4FC754, "="},
    {0x4FC756, "u"},
    {0x4FC764, "%.0f"},   // the value of the shield facing the selected ship
    {0x4FC76A, "pc"},
    {0x4FC775, "%.0f"},   // the player's readout value
    {0x4FC77A, "u"},
    {0x4FC7B3, "%d"},     // the player's pitch and heading
};
// The scales: a system's value (of 100) and the readout values shown as
// they are, distances in tenths of the scene's units, speeds in its units a
// second.
constexpr std::uint32_t kFacingValueDivisor = 0x4FC72A;
constexpr std::uint32_t kDistanceScale = 0x4FC743;
constexpr std::uint32_t kSpeedDivisor = 0x4FC758;
constexpr std::uint32_t kShieldValueDivisor = 0x4FC76D;
constexpr std::uint32_t kPlayerValueDivisor = 0x4FC77C;
constexpr float kTenthsOfUnits = 0.1F;

}  // namespace

void lay_out_space_readouts() {
  for (std::uint32_t kind = 0; kind < kShipClassTexts.size(); ++kind)
    wr32(kShipClassNames + 4 * kind, add_text(kShipClassTexts[kind]));
  for (std::uint32_t code = 0; code < kDirectionCodes; ++code) {
    wr32(kDirectionSystems + 4 * code, code);
    wr32(kDirectionNames + 4 * code, add_text("Shield " + std::to_string(code + 1)));
  }
  place_readouts();
  put_texts(kReadoutTexts);
  for (const std::uint32_t divisor :
       {kFacingValueDivisor, kSpeedDivisor, kShieldValueDivisor, kPlayerValueDivisor})
    wrf64(divisor, 1.0);
  wrf32(kDistanceScale, kTenthsOfUnits);
}
