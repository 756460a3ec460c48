#include "game/sound/buffer_refill.h"

#include <algorithm>
#include <cstring>

#include "game/binding/game_function.h"
#include "game/sound/adpcm_decoding.h"
#include "game/records/sound_entry.h"
#include "game/sound/voice_slots.h"

namespace {

// 4-bit data is decoded this many input bytes at a time: a full half.
constexpr std::uint32_t kAdpcmPieceBytes = kHalfBytes / 4;

std::uint32_t unplayed_bytes(SoundEntry entry) {
  return static_cast<std::uint32_t>(entry.unplayed().get());
}

// `bytes` of the data area are used up.
void consume(SoundEntry entry, std::uint32_t bytes) {
  const auto count = static_cast<std::int32_t>(bytes);
  entry.read_position().set(entry.read_position().get() + bytes);
  entry.unplayed().set(entry.unplayed().get() - count);
  entry.consumed().set(entry.consumed().get() + count);
}

// Back to the start of the sample data with the decoder state of the first
// sample: a stream seeks there, an entry held whole has all of it unplayed
// again.
void rewind(SoundEntry entry) {
  if (entry.streamed()) {
    game_call<GameFn::resource_seek>(entry.stream_slot().get(), entry.data_start().get(), 0u);
  } else {
    entry.capacity().set(entry.length().get());
    entry.unplayed().set(entry.length().get());
  }
  entry.read_position().set(entry.data_area().get());
  entry.consumed().set(entry.data_start().get());
  std::memcpy(guest_ptr(entry.decoder_state().address()),
              guest_ptr(entry.saved_decoder_state().address()), SoundEntry::kDecoderStatesBytes);
}

// Decodes `input` bytes from the read position to `destination`; the bytes
// the decoder wrote.
std::uint32_t decode_piece(SoundEntry entry, std::uint32_t destination, std::uint32_t input) {
  decode_adpcm(entry.flags().get(), entry.read_position().get(), destination, 4 * input,
               entry.decoder_state());
  consume(entry, input);
  return eight_bit_driver() ? 2 * input : 4 * input;
}

// A looping sound held whole whose rest is shorter than a piece: the piece
// runs on from the data's start.
bool piece_wraps(SoundEntry entry) {
  const SoundState state = entry.state().get();
  return (state == SoundState::looping || state == SoundState::queued_looping) &&
         !entry.streamed() && unplayed_bytes(entry) < kAdpcmPieceBytes;
}

// Fills the half with the next piece of the entry; the output bytes that the
// record plays (for 16-bit samples).
std::uint32_t fill_half(SoundEntry entry, std::uint32_t half) {
  const std::uint32_t unplayed = unplayed_bytes(entry);
  if (!entry.has_flag(kSampleAdpcm)) {
    const std::uint32_t count = std::min(unplayed, kHalfBytes);
    std::memcpy(guest_ptr(half), guest_ptr(entry.read_position().get()), count);
    consume(entry, count);
    return count;
  }
  if (!piece_wraps(entry)) {
    const std::uint32_t input = std::min(unplayed, kAdpcmPieceBytes);
    decode_piece(entry, half, input);
    return 4 * input;
  }
  // Up to the end with the running decoder state, then from the start with
  // the state of the first sample, the two outputs back to back.
  const std::uint32_t written = decode_piece(entry, half, unplayed);
  rewind(entry);
  const std::uint32_t rest =
      std::min(kAdpcmPieceBytes - unplayed, static_cast<std::uint32_t>(entry.length().get()));
  decode_piece(entry, half + written, rest);
  return 4 * (unplayed + rest);
}

// A sound that played to its end gives its slot back and leaves the active
// list, once the driver reports its voice done.
void end_when_voice_done(SoundEntry entry) {
  const std::int32_t handle = slot_handle(voice_slot_of(entry)).get();
  if (game_call<GameFn::rt_sos_sample_done>(sound_driver(), handle) == 0) return;
  free_voice_slot(entry);
  entry.state().set(SoundState::loaded);
  unlink_active_sound(entry);
}

// The stream's next piece into the data area.
void read_stream(SoundEntry entry) {
  const std::int32_t count = std::min(entry.length().get() - entry.consumed().get(),
                                      entry.capacity().get());
  const auto read = static_cast<std::int32_t>(game_call<GameFn::resource_read>(
      entry.stream_slot().get(), entry.data_area().get(), count));
  entry.unplayed().set(read);
  entry.read_position().set(entry.data_area().get());
}

}  // namespace

std::uint32_t sound_stream_refill(std::uint32_t address) {
  const SoundEntry entry(address);
  if (!has_voice_slot(entry)) return 0;
  const std::uint32_t n = voice_slot_of(entry);
  const SoundVoiceSlot slot = voice_slot(n);
  const bool first_free = slot.first().free();
  if (!first_free && !slot.second().free()) return 0;
  const SosSampleRecord target = first_free ? slot.first() : slot.second();

  std::uint32_t filled = 0;
  if (entry.unplayed().get() >= 1) {
    const std::uint32_t output = fill_half(entry, slot_half(n, first_free ? 0 : 1));
    target.length().set(eight_bit_driver() ? output / 2 : output);
    target.volume().set(static_cast<std::uint32_t>(entry.volume().get()));
    target.flags().set(target.flags().get() | kSampleStarted);
    target.in_use().set(static_cast<std::int32_t>(n));
    if (entry.unplayed().get() > 0) return 1;
    filled = 1;
  }
  if (entry.consumed().get() == entry.length().get()) {
    const SoundState state = entry.state().get();
    if (state == SoundState::looping)
      rewind(entry);
    else if (state == SoundState::sounding)
      end_when_voice_done(entry);
    else
      return filled;
  }
  if (entry.streamed() && entry.consumed().get() < entry.length().get()) {
    read_stream(entry);
    return 1;
  }
  return filled;
}
