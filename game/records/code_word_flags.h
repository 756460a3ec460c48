// What the code-word matcher raises for others to read: the space command
// handler arms its debug key window on the first word and keeps the
// deadline, the ship-view screen reads the chosen second word, and the
// runtime's diagnostic log shows the first word's flag.
#pragma once

#include <cstdint>

#include "runtime/machine/guest_record.h"

// 1 once a chosen second word has been typed completely.
inline constexpr GuestField<std::uint32_t> kSecondCodeWordTyped{0x60FB70};
// 1 once the first word has been typed completely: it arms the space
// screens' debug key window, and a warp clears it.
inline constexpr GuestField<std::uint32_t> kFirstCodeWordTyped{0x60FB74};
// Game-clock time until which a wrong character keeps the matcher as it is.
inline constexpr GuestField<std::int32_t> kCodeWordDeadline{0x60FB78};
// The index 0 to 6 of the chosen second word, -1 when none is chosen.
inline constexpr GuestField<std::int32_t> kChosenSecondCodeWord{0x50332C};
