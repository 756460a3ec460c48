// The journey panel of the world screen: the two drives, the speed readout
// with its speed-up and speed-down buttons (which step faster the longer
// they are held), and the Engage and Stop buttons; and the test that every
// journey start passes.
#pragma once

#include <cstdint>

#include "runtime/machine/guest_record.h"

// The panel's buttons (0 while they do not exist).
inline constexpr GuestField<std::uint32_t> kSpeedDownButton{0x6106B0};
inline constexpr GuestField<std::uint32_t> kEngageButton{0x6106B4};
inline constexpr GuestField<std::uint32_t> kStopButton{0x6106B8};
// The game clock of the last speed step, and the repeat interval of the
// speed buttons in game-clock units.
inline constexpr GuestField<std::int32_t> kLastSpeedStep{0x610768};
inline constexpr GuestField<std::int32_t> kSpeedStepInterval{0x55A0F8};

// Game functions (arguments and results as the guest sees them; the
// handlers take a control, its handler entry and the event).

std::int32_t journey_panel_open(std::uint32_t control, std::uint32_t entry, std::uint32_t event);
// Selects drive 1 when the entry's caller value is set, else drive 0.
std::int32_t journey_drive_select(std::uint32_t control, std::uint32_t entry, std::uint32_t event);
std::int32_t journey_speed_draw_handler(std::uint32_t control, std::uint32_t entry,
                                        std::uint32_t event);
// The selected drive's speed readout.
void journey_draw_speed();
std::int32_t journey_speed_up_click(std::uint32_t control, std::uint32_t entry,
                                    std::uint32_t event);
std::int32_t journey_speed_down_click(std::uint32_t control, std::uint32_t entry,
                                      std::uint32_t event);
std::int32_t journey_stop_click(std::uint32_t control, std::uint32_t entry, std::uint32_t event);
// 1 when a journey to the cursor point may start at the selected drive's
// speed; otherwise a refusal sound and 0 (a drive-0 speed above what the
// ship allows is lowered to it).
std::uint8_t journey_check_start();
