/*
 * Starts sounds in two ways. A sprite sample becomes a queued entry on the active list, remembered
 * in one of two guest slots, and a service pass is requested at once to give it a voice. The
 * blocking play looks up a name by id, opens a stream for it and repeats dialog passes until the
 * entry falls silent or Esc arrives. That path releases its entry itself, while the sprite path
 * hands the entry's address back to the caller.
 */
#include "game/sound/sound_plays.h"

#include "game/binding/game_function.h"
#include "game/crt/guest_text.h"
#include "game/shell/small_routines.h"
#include "game/records/sound_entry.h"
#include "game/sound/sound_loading.h"

namespace {

constexpr std::int32_t kSpriteVolumeFullScale = 0x7FFF;
constexpr std::int32_t kPercent = 100;

// The sample block's fields.
constexpr std::uint32_t kBlockChannels = 4;
constexpr std::uint32_t kBlockVolumePercent = 8;
constexpr std::uint32_t kBlockLoop = 12;
constexpr std::uint32_t kBlockData = 20;
constexpr std::uint32_t kTwoChannels = 2;

constexpr std::uint32_t kDialogRoot = 0x58AA44;
constexpr std::uint32_t kDialogLoopMode = 9;
constexpr std::uint32_t kEscKey = 27;

// The product wraps at 32 bits, then the signed division truncates toward zero: a block at 50
// percent gives 50 * 32767 / 100 = 16383.
std::int32_t signed_product_over(std::int32_t a, std::int32_t b, std::int32_t divisor) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) * static_cast<std::uint32_t>(b)) /
         divisor;
}

bool still_sounds(std::uint32_t entry) {
  return game_call<GameFn::sound_is_playing>(entry) != 0;
}

// The sprite-sound slot for a new sample, or 0 when both still sound.
std::uint32_t choose_sprite_slot() {
  const std::uint32_t first = kSpriteSoundSlots[0];
  const std::uint32_t second = kSpriteSoundSlots[1];
  if (rd32(first) == 0) return first;
  if (rd32(second) == 0) return second;
  if (!still_sounds(rd32(second))) return second;
  if (!still_sounds(rd32(first))) return first;
  return 0;
}

// The name of the numbered sound, 0 when the table has no such id.
std::uint32_t numbered_sound_name(std::int32_t id) {
  for (std::uint32_t row = 0; row < kSoundTableRows; ++row) {
    // A row is 8 bytes, the id first and the name's address at +4, so row 2 starts at +16. The
    // first matching row wins.
    const std::uint32_t address = kSoundTable + 8 * row;
    if (static_cast<std::int32_t>(rd32(address)) == id) return rd32(address + 4);
  }
  return 0;
}

}  // namespace

std::uint32_t sound_play_sprite_sample(std::uint32_t block, std::int32_t length,
                                       std::uint32_t name) {
  if (!sound_effects_on()) return 0;
  // The signed comparison also turns away negative lengths; exactly 28 passes and leaves 0
  // playable bytes.
  if (length < static_cast<std::int32_t>(kSpriteSampleHeaderBytes)) return 0;
  const std::int32_t volume = signed_product_over(
      static_cast<std::int32_t>(rd32(block + kBlockVolumePercent)), kSpriteVolumeFullScale, kPercent);
  const std::uint32_t slot = choose_sprite_slot();
  if (slot == 0) return 0;
  const std::uint32_t address = allocate_sound_block(SoundEntry::kHeaderBytes, name);
  if (address == 0) return 0;
  // Written only after the allocation succeeded, so a failure leaves the slot's former entry in
  // place.
  wr32(slot, address);

  const SoundEntry entry(address);
  const std::int32_t playable = length - static_cast<std::int32_t>(kSpriteSampleHeaderBytes);
  entry.voice().set(-1);
  entry.stream_slot().set(-1);
  entry.length().set(playable);
  entry.consumed().set(0);
  entry.data_start().set(0);
  std::uint32_t flags = kSampleAdpcm;
  if (rd32(block + kBlockChannels) != kTwoChannels) flags |= kSampleOneChannel;
  entry.flags().set(flags);
  entry.state().set(rd32(block + kBlockLoop) != 0 ? SoundState::queued_looping
                                                  : SoundState::queued);
  copy_guest_text_bounded(entry.name(), name, SoundEntry::kNameBytes);
  entry.capacity().set(playable);
  entry.unplayed().set(playable);
  entry.play_request_word().set(static_cast<std::uint32_t>(playable));
  // The entry borrows the block's bytes, so the block must stay in memory for as long as the entry
  // can play. Starting a voice rewinds the read position to this address.
  entry.data_area().set(block + kBlockData);
  entry.read_position().set(block + kBlockData);
  entry.volume().set(
      signed_product_over(volume, static_cast<std::int32_t>(rd32(kSoundVolume)), kSpriteVolumeFullScale));
  // The entry must be complete before it is listed, because the service reads its state and name.
  // When a pass is already running, the nested call returns at once and the entry stays queued
  // until a pass reaches it.
  push_active_sound(entry);
  game_call<GameFn::sound_service>();
  return address;
}

void sound_play_blocking(std::int32_t id) {
  const std::uint32_t name = numbered_sound_name(id);
  if (name == 0) return;
  const std::uint32_t entry = game_call<GameFn::sound_open_stream>(
      static_cast<std::uint32_t>(id), name, 0u, 0u, rd32(kSoundVolume));
  if (entry == 0) return;
  for (;;) {
    game_call<GameFn::run_modal_dialog>(kDialogRoot, kDialogLoopMode);
    game_call_named_entry<GameFn::N_hr_flush>();
    if (game_call<GameFn::key_poll_char>() == kEscKey) break;
    if (!still_sounds(entry)) break;
  }
  game_call<GameFn::sound_release>(entry);
}
