/*
 * Keeps a voice supplied from inside the driver's callback. The reported handle is looked up among
 * the voice slots, and a slot's two sample records then take turns: one plays while the other can
 * be filled, and a report hands over to the other if it is ready. A handle that belongs to no slot
 * is dropped without a message.
 */
#include "game/sound/sample_done.h"

#include <optional>

#include "game/binding/game_function.h"
#include "game/sound/voice_slots.h"
#include "runtime/host/sos_driver.h"

namespace {

constexpr std::uint32_t kUnknownActionFormat = 0x4F1950;

std::optional<std::uint32_t> slot_of_handle(std::uint32_t sample_handle) {
  for (std::uint32_t n = 0; n < kVoiceSlotCount; ++n)
    if (static_cast<std::uint32_t>(slot_handle(n).get()) == sample_handle) return n;
  return std::nullopt;
}

void continue_with(std::uint32_t driver, std::uint32_t sample_handle, SosSampleRecord record) {
  game_call<GameFn::rt_sos_continue_sample>(driver, sample_handle, record.address(),
                                            std::uint32_t{g_cpu.ds});
}

void queue_next_half(std::uint32_t driver, std::uint32_t sample_handle, std::uint32_t n) {
  const SoundVoiceSlot slot = voice_slot(n);
  // The first record's data offset alone tells which one was playing: non-zero means the first,
  // zero the second.
  const bool first_played = slot.first().data_offset().get() != 0;
  const SosSampleRecord played = first_played ? slot.first() : slot.second();
  const SosSampleRecord next = first_played ? slot.second() : slot.first();
  next.point_at(slot_half(n, first_played ? 1 : 0), g_cpu.ds);
  if (!next.free()) {
    played.release();
    continue_with(driver, sample_handle, next);
    return;
  }
  if (played.release_mark().get() != 0) {
    played.release();
    return;
  }
  // Nothing follows and no release was asked for, so the played record itself goes back to the
  // driver with silence, which keeps the voice going.
  played.length().set(eight_bit_driver() ? kSilenceBytes / 2 : kSilenceBytes);
  played.point_at(kSilenceBuffer, g_cpu.ds);
  continue_with(driver, sample_handle, played);
}

}  // namespace

void sound_sample_done(std::uint32_t driver, std::uint32_t action, std::uint32_t sample_handle) {
  const std::optional<std::uint32_t> n = slot_of_handle(sample_handle);
  if (!n) return;
  switch (static_cast<SosAction>(action)) {
    case SosAction::buffer_running_out:
    case SosAction::looped:
      queue_next_half(driver, sample_handle, *n);
      return;
    case SosAction::finished:
      return;
  }
  game_call<GameFn::debug_printf>(kUnknownActionFormat);
}
