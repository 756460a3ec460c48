// The sound layer's use of the game's 4-bit ADPCM decoders: their states at
// a sound's first sample and the call of the decoder for the sound's
// channels, made at the decoder's guest entry.
#pragma once

#include <cstdint>

#include "game/records/sound_entry.h"

// The width of the samples the driver plays: 8 or 16 bits.
std::uint16_t decoder_output_width();

// Sets the decoder state of a sound's first sample; a sound of two channels
// hands the second channel the first one's predictor, step and step index.
void start_decoder_states(AdpcmState state, std::uint32_t sample_flags);

// Decodes `output_bytes` bytes of samples from the 4-bit data at `source`
// into `destination` (one byte in gives 4 out), with the mono or the stereo
// decoder by the sample flags, going on from `state`.
void decode_adpcm(std::uint32_t sample_flags, std::uint32_t source, std::uint32_t destination,
                  std::uint32_t output_bytes, AdpcmState state);
