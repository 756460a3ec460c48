#include "game/screen/adpcm_decoders.h"

#include <algorithm>
#include <array>

#include "game/screen/adpcm_state.h"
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
  std::int32_t decode(unsigned code, const AdpcmTables &tables) {
    std::int32_t difference = (2 * static_cast<std::int32_t>(code & 7) + 1) * step >> 3;
    if ((code & 8) != 0) difference = -difference;
    predictor = std::clamp(predictor + difference, -32768, 32767);
    step_index = std::clamp(step_index + tables.index_adjustments[code], 0, kAdpcmLastStepIndex);
    step = tables.step_sizes[static_cast<std::size_t>(step_index)];
    return predictor;
  }
};

// Writes a sample at `to` and answers the address after it.
template <bool SixteenBit>
std::uint32_t write_sample(std::uint32_t to, std::int32_t sample) {
  if constexpr (SixteenBit) {
    wr16(to, static_cast<std::uint16_t>(sample));
    return to + 2;
  } else {
    wr8(to, static_cast<std::uint8_t>((sample + 32768) >> 8));
    return to + 1;
  }
}

bool sixteen_bit_output(AdpcmState first_channel) {
  return first_channel.output_width().get() == AdpcmState::kSixteenBitOutput;
}

template <bool SixteenBit>
void decode_mono(std::uint32_t from, std::uint32_t to, std::int32_t bytes, AdpcmChannel &channel,
                 const AdpcmTables &tables) {
  for (std::int32_t i = 0; i < bytes; ++i) {
    const std::uint8_t byte = rd8(from++);
    to = write_sample<SixteenBit>(to, channel.decode(byte & 0xFu, tables));
    to = write_sample<SixteenBit>(to, channel.decode(byte >> 4, tables));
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

  // The channel's next code: the low nibble of a byte it reads now, or the
  // high nibble of its pending byte.
  unsigned next_code(std::uint32_t &from) {
    phase ^= 1;
    if ((phase & 1) != 0) {
      pending_byte = rd8(from++);
      return pending_byte & 0xFu;
    }
    return (pending_byte >> 4) & 0xFu;
  }
};

template <bool SixteenBit>
void decode_stereo(std::uint32_t from, std::uint32_t to, std::uint32_t pairs,
                   std::array<StereoChannel, 2> &channels, const AdpcmTables &tables) {
  for (std::uint32_t pair = 0; pair < pairs; ++pair)
    for (StereoChannel &c : channels)
      to = write_sample<SixteenBit>(to, c.channel.decode(c.next_code(from), tables));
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
  if (sixteen_bit_output(record))
    decode_mono<true>(source, destination, bytes, channel, tables);
  else
    decode_mono<false>(source, destination, bytes, channel, tables);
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
  if (sixteen_bit_output(first))
    decode_stereo<true>(source, destination, pairs, channels, tables);
  else
    decode_stereo<false>(source, destination, pairs, channels, tables);
  for (const StereoChannel &c : channels) c.store();
}
