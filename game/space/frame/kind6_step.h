// The kind-6 ship: it turns slowly, and a player's ship that comes close
// enough is carried, after a movie, to a point beside it.
#pragma once

#include <cstdint>

#include "runtime/machine/guest_record.h"

inline constexpr std::uint8_t kTransferShipKind = 6;
// Clock units between two steps.
inline constexpr std::int32_t kTransferShipStepTicks = 18;
// Of the game's data: the distance below which the player's ship is carried
// (f64), and how far along the first axis from the kind-6 ship it is put
// (f32).
inline constexpr GuestField<double> kTransferDistance{0x4FD1A7};
inline constexpr GuestField<float> kTransferOffset{0x4FD1AF};

// Game function: one step of the ship at most once per
// kTransferShipStepTicks of the clock.
void ship_kind6_step(std::uint32_t ship);
