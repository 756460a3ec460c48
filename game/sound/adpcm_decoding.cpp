/*
 * Chooses the output width and the channel variant for the ADPCM decoders. The width is handed
 * over when a state is started and not again per decode call, so a state has to be started first.
 */
#include "game/sound/adpcm_decoding.h"

#include <cstring>

#include "game/binding/game_function.h"
#include "game/sound/voice_slots.h"

namespace {

constexpr std::uint16_t kEightBitOutput = 8;

}  // namespace

std::uint16_t decoder_output_width() {
  return eight_bit_driver() ? kEightBitOutput : AdpcmState::kSixteenBitOutput;
}

void start_decoder_states(AdpcmState state, std::uint32_t sample_flags) {
  state.start(decoder_output_width());
  // The copy must follow the start above, since it duplicates the values just set; one-channel
  // sounds leave the second state untouched.
  if ((sample_flags & kSampleOneChannel) == 0)
    std::memcpy(guest_ptr(state.second_channel().address()), guest_ptr(state.address()),
                kCopiedChannelStateBytes);
}

void decode_adpcm(std::uint32_t sample_flags, std::uint32_t source, std::uint32_t destination,
                  std::uint32_t output_bytes, AdpcmState state) {
  // The flag must match the one the state was started with, or the stereo decoder would meet an
  // unprepared second channel.
  const GameFn decoder = (sample_flags & kSampleOneChannel) != 0 ? GameFn::decode_adpcm_mono
                                                                 : GameFn::decode_adpcm_stereo;
  game_call_address(guest_address_of(decoder), source, destination, output_bytes,
                    state.address());
}
