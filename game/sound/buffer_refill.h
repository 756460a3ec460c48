// Keeping a sounding entry's voice fed: the free half of its slot is filled
// from the entry's data area, a looping sound goes back to its start, a
// stream reads its next piece into the data area, and a sound whose voice
// the driver reports done ends.
#pragma once

#include <cstdint>

// Fills the first free record's half (record 1 before record 2) with the
// next piece of the entry: plain data copied, 4-bit data decoded, 64 KB at
// most. 1 when a half was filled or the stream read, else 0.
std::uint32_t sound_stream_refill(std::uint32_t entry);
