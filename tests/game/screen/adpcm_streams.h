// 4-bit ADPCM data made by the tests: the published IMA index and step
// tables poked where the executable image holds them, a plain host
// transcription of the decoder's formulas, an encoder that picks for every
// sample the code that the decoder brings closest to it, and the byte orders
// of one and two channels.
#pragma once

#include <cstdint>
#include <vector>

namespace adpcm_test {

using Bytes = std::vector<std::uint8_t>;

void poke_adpcm_tables();

// A channel's predictor, step and step index.
struct Channel {
  std::int32_t predictor = 0;
  std::int32_t step = 7;
  std::int32_t step_index = 0;

  // The decoder's formulas for one code: the new predictor.
  std::int32_t decode(unsigned code);
};

// The code whose decoding from `channel` comes closest to `sample`; the
// channel moves on as the decoder does.
unsigned encode_sample(Channel& channel, std::int32_t sample);

// A signal encoded from a fresh channel, two codes a byte.
Bytes encode_signal(const std::vector<std::int32_t>& signal);
// Two channels encoded and interleaved for the two-channel decoder:
// channel 0 the signal, channel 1 a third of it.
Bytes stereo_stream(const std::vector<std::int32_t>& signal);

// The 8-bit output of a predictor value.
std::uint8_t eight_bit_sample(std::int32_t predictor);

// One channel's codes, two per byte, the low nibble first.
Bytes pack_codes(const std::vector<unsigned>& codes);
// Two channels' bytes in the order the two-channel decoder takes them when
// both start on a new byte: a byte of channel 0, then one of channel 1.
Bytes interleave_channels(const Bytes& first, const Bytes& second);

// A smooth test signal with bursts of noise: `count` samples.
std::vector<std::int32_t> test_signal(std::uint32_t seed, std::size_t count);

// Room for `samples` samples of a width.
Bytes sample_room(std::size_t samples, bool sixteen_bit);
// The host decoder: writes the samples (16-bit little-endian, or 8-bit) of
// one channel's bytes (2 per byte), or of two channels' interleaved bytes (2
// per byte, channel 0 then channel 1), from `out` on.
void reference_decode_mono(const Bytes& data, Channel channel, bool sixteen_bit, std::uint8_t* out);
void reference_decode_stereo(const Bytes& data, Channel first, Channel second, bool sixteen_bit,
                             std::uint8_t* out);

}  // namespace adpcm_test
