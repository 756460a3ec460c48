/*
 * Builds 4-bit ADPCM input for decoder tests and computes the samples that input should decode to.
 * Channel::decode is the shared core: the encoder runs it on trial copies to choose codes, and the
 * reference decoders run it again over the packed bytes. A signal passes from encode_sample to
 * pack_codes, and for stereo on to interleave_channels. State lives in the Channel objects, so
 * codes must be handled in stream order.
 */
#include "tests/game/screen/adpcm_streams.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <random>

#include "runtime/machine/guest_memory.h"

namespace adpcm_test {

namespace {

// Indexed by the whole 4-bit code. Bit 3 is the sign, so the second half repeats the first:
// magnitudes 0 to 3 lower the step index by one, 4 to 7 raise it by 2 to 8.
constexpr std::array<std::int8_t, 16> kIndexAdjustments = {-1, -1, -1, -1, 2, 4, 6, 8,
                                                           -1, -1, -1, -1, 2, 4, 6, 8};
constexpr std::array<std::int16_t, 89> kStepSizes = {
    7,     8,     9,     10,    11,    12,    13,    14,    16,    17,    19,   21,    23,
    25,    28,    31,    34,    37,    41,    45,    50,    55,    60,    66,   73,    80,
    88,    97,    107,   118,   130,   143,   157,   173,   190,   209,   230,  253,   279,
    307,   337,   371,   408,   449,   494,   544,   598,   658,   724,   796,  876,   963,
    1060,  1166,  1282,  1411,  1552,  1707,  1878,  2066,  2272,  2499,  2749, 3024,  3327,
    3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845,  8630,  9493, 10442, 11487,
    12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};

// Writes a sample at `out` and answers the place after it.
std::uint8_t* put_reference_sample(std::uint8_t* out, std::int32_t predictor, bool sixteen_bit) {
  if (!sixteen_bit) {
    *out = eight_bit_sample(predictor);
    return out + 1;
  }
  // Low byte first, whatever the host's own byte order.
  out[0] = static_cast<std::uint8_t>(predictor);
  out[1] = static_cast<std::uint8_t>(predictor >> 8);
  return out + 2;
}

}  // namespace

// The 16 adjustment bytes end at 0x435A62, exactly where the 16-bit steps begin. An adjustment of
// -1 is stored as 0xFF.
void poke_adpcm_tables() {
  for (std::uint32_t i = 0; i < kIndexAdjustments.size(); ++i)
    wr8(0x435A52 + i, static_cast<std::uint8_t>(kIndexAdjustments[i]));
  for (std::uint32_t i = 0; i < kStepSizes.size(); ++i)
    wr16(0x435A62 + 2 * i, static_cast<std::uint16_t>(kStepSizes[i]));
}

std::int32_t Channel::decode(unsigned code) {
  // With step 7, code 7 gives 15 * 7 = 105, and 105 >> 3 = 13. This uses the step left by the
  // previous code, so the step may change only afterwards.
  std::int32_t difference = ((2 * static_cast<std::int32_t>(code & 7) + 1) * step) >> 3;
  // Negating after the shift keeps both signs equal in size: code 15 gives -13, where shifting
  // -105 would give -14.
  if ((code & 8) != 0) difference = -difference;
  predictor = std::clamp(predictor + difference, -32768, 32767);
  // The clamp keeps the index within the 89 steps.
  step_index = std::clamp(step_index + kIndexAdjustments[code & 15], 0, 88);
  step = kStepSizes[static_cast<std::size_t>(step_index)];
  return predictor;
}

unsigned encode_sample(Channel& channel, std::int32_t sample) {
  unsigned best = 0;
  std::int64_t best_error = -1;
  for (unsigned code = 0; code < 16; ++code) {
    // Trials run on a copy, so rejected codes leave the channel untouched.
    Channel trial = channel;
    const std::int64_t error = std::abs(std::int64_t{trial.decode(code)} - sample);
    // A strict comparison keeps the lowest code on a tie: for sample 0 on a fresh channel, codes 0
    // and 8 both give 0, and 0 wins.
    if (best_error < 0 || error < best_error) {
      best = code;
      best_error = error;
    }
  }
  channel.decode(best);
  return best;
}

Bytes encode_signal(const std::vector<std::int32_t>& signal) {
  Channel channel;
  std::vector<unsigned> codes;
  for (const std::int32_t sample : signal) codes.push_back(encode_sample(channel, sample));
  return pack_codes(codes);
}

Bytes stereo_stream(const std::vector<std::int32_t>& signal) {
  std::vector<std::int32_t> third;
  for (const std::int32_t sample : signal) third.push_back(sample / 3);
  return interleave_channels(encode_signal(signal), encode_signal(third));
}

std::uint8_t eight_bit_sample(std::int32_t predictor) {
  // Maps -32768 to 0, 0 to 128 and 32767 to 255.
  return static_cast<std::uint8_t>((predictor + 32768) >> 8);
}

Bytes pack_codes(const std::vector<unsigned>& codes) {
  // An odd count rounds up and leaves the last high nibble 0: codes 1, 2, 3 become 0x21, 0x03.
  Bytes bytes((codes.size() + 1) / 2);
  for (std::size_t i = 0; i < codes.size(); ++i)
    bytes[i / 2] = static_cast<std::uint8_t>(bytes[i / 2] | (codes[i] & 15) << (4 * (i % 2)));
  return bytes;
}

Bytes interleave_channels(const Bytes& first, const Bytes& second) {
  Bytes bytes;
  for (std::size_t i = 0; i < std::max(first.size(), second.size()); ++i) {
    // The shorter channel is filled up with zero bytes.
    bytes.push_back(i < first.size() ? first[i] : 0);
    bytes.push_back(i < second.size() ? second[i] : 0);
  }
  return bytes;
}

std::vector<std::int32_t> test_signal(std::uint32_t seed, std::size_t count) {
  std::mt19937 random(seed);
  std::vector<std::int32_t> samples;
  for (std::size_t i = 0; i < count; ++i) {
    const double tone =
        20000 * std::sin(static_cast<double>(i) * 0.05) * std::sin(static_cast<double>(i) * 0.0007);
    // The last 512 of every 2048 samples are noise, the first burst being samples 1536 to 2047.
    const bool burst = (i / 512) % 4 == 3;
    // Drawn for tone samples too, so the generator advances once per sample.
    const auto noise = static_cast<double>(random() % 60001) - 30000;
    samples.push_back(std::clamp(static_cast<std::int32_t>(burst ? noise : tone), -32768, 32767));
  }
  return samples;
}

Bytes sample_room(std::size_t samples, bool sixteen_bit) {
  return Bytes(samples * (sixteen_bit ? 2 : 1));
}

// The channel is a copy, so the caller's state stays put. `out` needs room for two samples per
// input byte.
void reference_decode_mono(const Bytes& data, Channel channel, bool sixteen_bit,
                           std::uint8_t* out) {
  for (const std::uint8_t byte : data) {
    out = put_reference_sample(out, channel.decode(byte & 15u), sixteen_bit);
    out = put_reference_sample(out, channel.decode(byte >> 4), sixteen_bit);
  }
}

void reference_decode_stereo(const Bytes& data, Channel first, Channel second, bool sixteen_bit,
                             std::uint8_t* out) {
  // Takes whole byte pairs; an odd last byte is ignored.
  for (std::size_t i = 0; i + 1 < data.size(); i += 2) {
    out = put_reference_sample(out, first.decode(data[i] & 15u), sixteen_bit);
    out = put_reference_sample(out, second.decode(data[i + 1] & 15u), sixteen_bit);
    out = put_reference_sample(out, first.decode(data[i] >> 4), sixteen_bit);
    out = put_reference_sample(out, second.decode(data[i + 1] >> 4), sixteen_bit);
  }
}

}  // namespace adpcm_test
