// The game's 4-bit ADPCM decoders: an IMA ADPCM variant whose difference is
// one multiplication, ((2 x magnitude + 1) x step) >> 3. They carry their
// state in caller memory (AdpcmState), so a long sound decodes in pieces.
// `n` is the decoded size in bytes at 16-bit output (4 per input byte); at
// 8-bit output half as many bytes are written.
#pragma once

#include <cstdint>

// Decodes bytes while twice the bytes read stay below n / 2, two samples per
// byte, low nibble first; the predictor, step and step index go back to the
// state at the end.
void decode_adpcm_mono(std::uint32_t source, std::uint32_t destination, std::int32_t n,
                       std::uint32_t state);
// Writes n >> 2 sample pairs, channel 0 then channel 1; each channel takes
// its own bytes from the source in turn, two samples per byte. It reads no
// more than the n >> 2 bytes that n stands for: a last pair whose byte would
// lie past them is not decoded, and the stream ends before it. Both records
// are brought up to date after every sample.
void decode_adpcm_stereo(std::uint32_t source, std::uint32_t destination, std::uint32_t n,
                         std::uint32_t state);
