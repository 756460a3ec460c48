// What the loads of whole sounds and the openings of streams share: blocks
// sized from a resource's size, whole reads, and the decoding of 4-bit data
// at load.
#pragma once

#include <cstdint>

#include "game/binding/game_function.h"
#include "game/records/sound_entry.h"

// A load's locals whose addresses are handed on: the resource's size word
// and the decoder state of data decoded at load.
class SoundLoadFrame {
 public:
  SoundLoadFrame() : frame_(4 + SoundEntry::kDecoderStatesBytes) {}

  std::uint32_t size_word() const { return frame_.address(); }
  std::uint32_t size() const { return rd32(size_word()); }
  AdpcmState decoder_state() const { return AdpcmState(frame_.address() + 4); }

 private:
  GuestFrame frame_;
};

// A block of `bytes` (worked out in 64 bits from a resource's size); 0 when
// it cannot be had. `kind` names it for the allocator.
std::uint32_t allocate_sound_block(std::uint64_t bytes, std::uint32_t kind);
void free_sound_block(std::uint32_t block);
// Whether `size` bytes of the stream in `slot` were read to `destination`.
bool read_sound_bytes(std::int32_t slot, std::uint32_t destination, std::uint32_t size);

// Reads the whole 4-bit sound in `slot` and decodes it to `destination`
// (4 bytes out for each byte in) from the first sample's decoder state;
// false when the packed data cannot be had or read, with nothing left
// allocated.
bool read_decoded(std::int32_t slot, std::uint32_t kind, std::uint32_t flags,
                  const SoundLoadFrame& locals, std::uint32_t destination);
