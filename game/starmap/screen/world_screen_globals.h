// What the world screen of game mode 4 keeps in the world module's globals
// while it runs: its controls, the view's spin, the pass's guard and
// counter, the destination that waits to be taken in and the place named
// last.
#pragma once

#include <cstdint>

#include "runtime/machine/guest_record.h"

// The map kinds of `WorldSettings` +0.
inline constexpr std::uint8_t kWorldGridMap = 0;
inline constexpr std::uint8_t kWorldCellView = 1;
inline constexpr std::uint8_t kWorldSystemView = 2;

// The panel open on the right: the place panel or the journey panel.
inline constexpr std::uint8_t kPlacePanelOpen = 0;
inline constexpr std::uint8_t kJourneyPanelOpen = 1;

// The screen's controls: the three map-kind buttons, the map area and the
// three leave buttons (0 for one whose block could not be had).
inline constexpr GuestField<std::uint32_t> map_kind_button(std::uint32_t kind) {
  return GuestField<std::uint32_t>(0x61069C + 4 * kind);
}
inline constexpr std::uint32_t kMapKindButtonCount = 3;
inline constexpr GuestField<std::uint32_t> leave_button(std::uint32_t index) {
  return GuestField<std::uint32_t>(0x6106BC + 4 * index);
}
inline constexpr std::uint32_t kLeaveButtonCount = 3;

// The view's spin: the game clock when the view last changed, and per view
// angle (0: `WorldSettings` +100, 1: +102) the angle at that time and its
// spin direction in degrees per step (0: it does not spin).
inline constexpr GuestField<std::int32_t> kViewSpinStart{0x6102E0};
inline constexpr GuestField<std::int16_t> view_base_angle(std::uint32_t angle) {
  return GuestField<std::int16_t>(0x6102E4 + 4 * angle);
}
inline constexpr GuestField<std::int16_t> view_spin_direction(std::uint32_t angle) {
  return GuestField<std::int16_t>(0x6102E6 + 4 * angle);
}
// The game clock of the last click on a view button.
inline constexpr GuestField<std::int32_t> kLastViewClick{0x610234};

// The per-pass handler's guard against running inside itself, and its count
// of passes.
inline constexpr GuestField<std::int32_t> kPassGuard{0x610230};
inline constexpr GuestField<std::int32_t> kPassCounter{0x61022C};

// The speed code to select when a waiting destination (kPlaceChangePending)
// is taken in: 0 none, kHighestSpeedRequest the highest the ship allows.
inline constexpr GuestField<std::int32_t> kDestinationSpeed{0x610354};
inline constexpr std::int32_t kHighestSpeedRequest = 990;
// The lock of the leave buttons, as last set.
inline constexpr GuestField<std::uint8_t> kLeaveLock{0x610358};

// The name of the place to announce (64 bytes, always terminated).
inline constexpr std::uint32_t kPlaceNameBuffer = 0x610708;
inline constexpr std::uint32_t kPlaceNameBytes = 64;
