#include "game/screen/adpcm_decoders.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "game/records/adpcm_state.h"
#include "runtime/machine/guest_memory.h"

namespace {

struct AdpcmTables {
  std::array<std::int8_t, 16> index_adjustments;
  std::array<std::int16_t, kAdpcmLastStepIndex + 1> step_sizes;

  // The tables as the image holds them now.
  static AdpcmTables of_image() {
    AdpcmTables tables{};
    guest_copy_out(tables.index_adjustments.data(), kAdpcmIndexAdjustments,
                   sizeof tables.index_adjustments);
    guest_copy_out(tables.step_sizes.data(), kAdpcmStepSizes, sizeof tables.step_sizes);
    return tables;
  }
};

// One channel's predictor, step and step index while a call decodes.
struct AdpcmChannel {
  std::int32_t predictor;
  std::int32_t step;
  std::int32_t step_index;

  static AdpcmChannel of(AdpcmState state) {
    return {state.predictor().get(), state.step().get(), state.step_index().get()};
  }
  void store(AdpcmState state) const {
    state.predictor().set(predictor);
    state.step().set(static_cast<std::int16_t>(step));
    state.step_index().set(static_cast<std::int16_t>(step_index));
  }

  // The sample value of the 4-bit `code`.
  std::int32_t decode(unsigned code, const AdpcmTables& tables) {
    std::int32_t difference = (2 * static_cast<std::int32_t>(code & 7) + 1) * step >> 3;
    if ((code & 8) != 0) difference = -difference;
    // In 64 bits: a record from outside may hold any predictor.
    predictor = static_cast<std::int32_t>(
        std::clamp<std::int64_t>(std::int64_t{predictor} + difference, -32768, 32767));
    step_index = std::clamp(step_index + tables.index_adjustments[code], 0, kAdpcmLastStepIndex);
    step = tables.step_sizes[static_cast<std::size_t>(step_index)];
    return predictor;
  }
};

// Bytes read and samples written through guest addresses, which wrap at
// 2^32.
struct GuestBytes {
  std::uint32_t at;
  std::uint8_t take() { return rd8(at++); }
  void put8(std::uint8_t value) { wr8(at++, value); }
  void put16(std::uint16_t value) {
    wr16(at, value);
    at += 2;
  }
};

// The same through a host pointer, for a range that does not wrap: the
// compiler then keeps the place in a register.
struct HostBytes {
  std::uint8_t* at;
  std::uint8_t take() { return *at++; }
  void put8(std::uint8_t value) { *at++ = value; }
  void put16(std::uint16_t value) {
    std::memcpy(at, &value, 2);
    at += 2;
  }
};

template <bool SixteenBit, typename Out>
void write_sample(Out& out, std::int32_t sample) {
  if constexpr (SixteenBit)
    out.put16(static_cast<std::uint16_t>(sample));
  else
    out.put8(static_cast<std::uint8_t>((sample + 32768) >> 8));
}

bool sixteen_bit_output(AdpcmState first_channel) {
  return first_channel.output_width().get() == AdpcmState::kSixteenBitOutput;
}

// Runs `decode(in, out)` on host pointers when neither the `in_bytes` bytes
// from `from` nor the `out_bytes` bytes from `to` wrap, else on guest
// addresses.
template <typename Decode>
void with_byte_cursors(std::uint32_t from, std::uint64_t in_bytes, std::uint32_t to,
                       std::uint64_t out_bytes, Decode decode) {
  if (guest_length_within(from, in_bytes) == in_bytes &&
      guest_length_within(to, out_bytes) == out_bytes) {
    HostBytes in{guest_ptr(from)};
    HostBytes out{guest_ptr(to)};
    decode(in, out);
  } else {
    GuestBytes in{from};
    GuestBytes out{to};
    decode(in, out);
  }
}

template <bool SixteenBit, typename In, typename Out>
void decode_mono(In& in, Out& out, std::int32_t bytes, AdpcmChannel& channel,
                 const AdpcmTables& tables) {
  for (std::int32_t i = 0; i < bytes; ++i) {
    const std::uint8_t byte = in.take();
    write_sample<SixteenBit>(out, channel.decode(byte & 0xFu, tables));
    write_sample<SixteenBit>(out, channel.decode(byte >> 4, tables));
  }
}

// One channel of the two-channel stream: its record and where it stands in
// its current byte.
struct StereoChannel {
  AdpcmState state;
  AdpcmChannel channel;
  std::uint16_t pending_byte;
  std::uint8_t phase;

  explicit StereoChannel(AdpcmState record)
      : state(record),
        channel(AdpcmChannel::of(record)),
        pending_byte(record.pending_byte().get()),
        phase(record.nibble_phase().get()) {}
  void store() const {
    channel.store(state);
    state.pending_byte().set(pending_byte);
    state.nibble_phase().set(phase);
  }

  // Whether the channel's next code takes a new byte.
  bool needs_byte() const { return (phase & 1) == 0; }

  // The channel's next code: the low nibble of a byte it reads now, or the
  // high nibble of its pending byte.
  template <typename In>
  unsigned next_code(In& in) {
    phase ^= 1;
    if ((phase & 1) != 0) {
      pending_byte = in.take();
      return pending_byte & 0xFu;
    }
    return (pending_byte >> 4) & 0xFu;
  }
};

// Decodes up to `pairs` pairs from at most `pairs` bytes (one byte a pair on
// average); a pair that would need a byte past them ends the stream there.
template <bool SixteenBit, typename In, typename Out>
void decode_stereo(In& in, Out& out, std::uint32_t pairs, std::array<StereoChannel, 2>& channels,
                   const AdpcmTables& tables) {
  std::uint32_t bytes_left = pairs;
  for (std::uint32_t pair = 0; pair < pairs; ++pair) {
    const std::uint32_t needed = (channels[0].needs_byte() ? 1u : 0u) +
                                 (channels[1].needs_byte() ? 1u : 0u);
    if (needed > bytes_left) return;
    bytes_left -= needed;
    for (StereoChannel& c : channels)
      write_sample<SixteenBit>(out, c.channel.decode(c.next_code(in), tables));
  }
}

}  // namespace

void decode_adpcm_mono(std::uint32_t source, std::uint32_t destination, std::int32_t n,
                       std::uint32_t state) {
  const AdpcmState record(state);
  const std::int32_t samples = n / 2;
  // Bytes are read while twice the bytes read stay below n / 2.
  const std::int32_t bytes = samples > 0 ? (samples + 1) / 2 : 0;
  const AdpcmTables tables = AdpcmTables::of_image();
  AdpcmChannel channel = AdpcmChannel::of(record);
  const bool sixteen_bit = sixteen_bit_output(record);
  const auto in_bytes = static_cast<std::uint64_t>(bytes);
  with_byte_cursors(source, in_bytes, destination, in_bytes * (sixteen_bit ? 4 : 2),
                    [&](auto& in, auto& out) {
                      if (sixteen_bit)
                        decode_mono<true>(in, out, bytes, channel, tables);
                      else
                        decode_mono<false>(in, out, bytes, channel, tables);
                    });
  channel.store(record);
}

void decode_adpcm_stereo(std::uint32_t source, std::uint32_t destination, std::uint32_t n,
                         std::uint32_t state) {
  const std::uint32_t pairs = n >> 2;
  if (pairs == 0) return;
  const AdpcmState first(state);
  const AdpcmTables tables = AdpcmTables::of_image();
  std::array<StereoChannel, 2> channels{StereoChannel(first),
                                        StereoChannel(first.second_channel())};
  const bool sixteen_bit = sixteen_bit_output(first);
  with_byte_cursors(source, pairs, destination, pairs * (sixteen_bit ? 4ull : 2ull),
                    [&](auto& in, auto& out) {
                      if (sixteen_bit)
                        decode_stereo<true>(in, out, pairs, channels, tables);
                      else
                        decode_stereo<false>(in, out, pairs, channels, tables);
                    });
  for (const StereoChannel& c : channels) c.store();
}
