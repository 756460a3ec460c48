// The trigger test of script entries: whether an entry's conditions on the
// action and on the objects of the current location hold, and the distance
// routine that it shares with the object actions.
#pragma once

#include <cstdint>

// Game functions (arguments and results as the guest sees them).

// Tests `trigger` against the action of `context`; the result word: passed
// (possibly with the other object matched), or the bit of the first
// condition that failed. Counts the trigger's uses; queues the action and
// sends the acting object walking when it stands too far away.
std::uint32_t script_entry_evaluate(std::uint32_t context, std::uint32_t trigger);
// 1 in al when (x1, y1) and (x2, y2) are at most `radius` apart, computed in
// wrapping 32-bit arithmetic as the guest does; the rest of eax is kept.
std::uint8_t points_within_distance(std::int32_t radius, std::int32_t x1, std::int32_t y1,
                                    std::int32_t x2, std::int32_t y2);
