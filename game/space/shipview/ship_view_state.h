// The ship view's globals that outlive one run of its frame loop, and the
// sizes and colours its parts share.
#pragma once

#include <cstdint>

#include "game/pictures/model_records.h"
#include "game/space/scene/space_scene_records.h"
#include "runtime/machine/guest_record.h"

// The slot in the ShipList of the ship being shown; 0 on every entry.
inline constexpr GuestField<std::int32_t> kViewedShipIndex{0x611494};
// The CommandKeyTable as it was on entry, which Cancel and Esc put back.
inline constexpr std::uint32_t kCommandKeysOnEntry = 0x611444;
inline constexpr std::uint32_t kCommandKeyTableBytes = 64;
// The drawing flags of ship 0's nearest model on entry, which Cancel and
// Esc give every ship back.
inline constexpr GuestField<std::uint32_t> kShadingOnEntry{0x611490};
// The shading choice shown, 0 to 2.
inline constexpr GuestField<std::int32_t> kShadingChoice{0x568388};
// The selector takes a click only from this clock time on.
inline constexpr GuestField<std::int32_t> kShadingClickTime{0x6113E4};

// The 3D window of the screen, inclusive frame coordinates.
inline constexpr std::int32_t kViewWindowLeft = 399, kViewWindowTop = 128;
inline constexpr std::int32_t kViewWindowRight = 547, kViewWindowBottom = 269;
inline constexpr std::uint8_t kViewWindowColour = 0;

// Palette indexes of the screen's panels.
inline constexpr std::uint8_t kShipViewPanelColour = 168;
inline constexpr std::uint8_t kShipViewLitColour = 169;
inline constexpr std::uint32_t kShipViewLabelColour = 172;
inline constexpr std::uint32_t kShipViewLitLabelColour = 173;
inline constexpr std::uint32_t kShipViewDividerColour = 170;

// The UI sounds: refusals, clicks on the controls, the closing buttons.
inline constexpr std::uint32_t kUiRefusalSound = 0;
inline constexpr std::uint32_t kUiControlSound = 1;
inline constexpr std::uint32_t kUiCloseSound = 2;

// The drawing flags of the ship's nearest model: its shading.
inline GuestField<std::uint32_t> ship_shading(const ShipRecord& ship) {
  return ModelListEntry(Object3D(ship.object_pointer().get()).lod_table().get()).draw_flags();
}
// The shading of every ship of the scene becomes `flags`.
void set_every_ship_shading(std::uint32_t flags);
// Puts back the command keys and the ships' shading of the screen's entry.
void restore_keys_and_shading();
