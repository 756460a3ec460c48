// The draw handler of the controls that show the game's one shared beam box:
// whatever control carries it, it draws the shared record as last set up.
#pragma once

#include <cstdint>

// Game function: called as (control, handler entry, event), none of which
// it reads; goes on (-1).
std::int32_t draw_shared_framed_box(std::uint32_t control, std::uint32_t entry,
                                    std::uint32_t event);
