// The eleven status lights of the ship information panel: palette entries
// 245 to 255, each coloured from one group of the described ship's systems,
// red by the group's highest level, green by its lowest condition.
#pragma once

#include <cstdint>

#include "runtime/machine/guest_record.h"

// `StatusPair`: a group's condition and level, each 0 to 1.
class StatusPair : public GuestRecord {
 public:
  static constexpr std::uint32_t kBytes = 8;
  using GuestRecord::GuestRecord;

  constexpr GuestField<float> condition() const { return field<float>(0); }
  constexpr GuestField<float> level() const { return field<float>(4); }
};

inline constexpr std::uint32_t kStatusLights = 11;
inline constexpr std::uint32_t kStatusPairsBytes = StatusPair::kBytes * kStatusLights;

// The colours last sent, red, green and blue per light, and the ship they
// belong to (0 for none).
inline constexpr std::uint32_t kStatusLightCache = 0x61134C;
inline constexpr GuestField<std::uint32_t> kStatusLightShip{0x611348};

// Game functions (arguments and results as the guest sees them).

// The pair of the systems whose indices `list` holds, up to its -1 (the
// first index is always taken): the lowest value / maximum, a ratio that is
// not a number taking the place of the lowest so far, and the highest level
// / maximum level, one that is not a number passed over; each clamped to 0
// to 1, a value that is not a number becoming 1.
void system_group_status(std::uint32_t systems, std::uint32_t list, std::uint32_t out);
// The eleven pairs of the player's ship (35 systems) and of any other ship
// (20 systems).
void status_lights_player(std::uint32_t systems, std::uint32_t out);
void status_lights_other(std::uint32_t systems, std::uint32_t out);
// Stores the addresses of seven of the ship's systems into the record's
// words +16 to +40, chosen by whether `kind` is the player's.
void ship_panel_bind_systems(std::uint32_t record, std::uint32_t systems, std::int32_t kind);

// Colours the lights from `ship`'s eleven pairs at `pairs` and sends the
// palette when a colour changed or the lights were another ship's.
void status_lights_show(std::uint32_t ship, std::uint32_t pairs);
// All lights black, the palette sent; the cache's ship stays.
void status_lights_black();
