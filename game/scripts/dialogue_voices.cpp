/*
 * Builds the name of a spoken text's voice sample and replays the latest names on request. Both
 * routines share a table of pointers to name buffers, newest in slot 0 and oldest in the last
 * slot. Making a name moves the pointers, not the texts, and the replay walks the same table from
 * the far end.
 */
#include "game/scripts/dialogue_voices.h"

#include "game/binding/game_function.h"
#include "game/crt/guest_text.h"
#include "game/records/ui_control.h"
#include "game/scripts/dialogue_chunk.h"
#include "game/scripts/dialogue_voice_field.h"
#include "game/shell/guest_format.h"
#include "game/shell/small_routines.h"
#include "runtime/machine/guest_memory.h"

namespace {

// The name buffer, and the formats of a voice field's sample, of a sample
// with a letter and of one without.
constexpr std::uint32_t kVoiceNameBuffer = 0x6115E0;
constexpr std::uint32_t kVoiceGroupFormat = 0x501414;
constexpr std::uint32_t kVoiceLetterFormat = 0x501429;
constexpr std::uint32_t kVoicePlainFormat = 0x50143F;
constexpr std::int32_t kNoVoiceValue = -1;
// Speakers 0 to 9 are named by their digit; every other by this number.
constexpr std::uint32_t kVoiceNamedSpeakers = 10;
constexpr std::uint32_t kVoiceOtherSpeaker = 255;
constexpr std::uint32_t kVoiceReplayMode = 9;

std::uint32_t voice_name_slot(std::uint32_t index) { return kVoiceNameTable + 4 * index; }

}  // namespace

std::uint32_t dialogue_voice_name(std::int32_t letter, std::int32_t speaker, std::int32_t code,
                                  std::int32_t value_1, std::int32_t value_2) {
  // Leaves before the table is touched, so a text without a voice does not push out a kept name.
  if (value_1 == kNoVoiceValue || value_2 == kNoVoiceValue) return 0;
  // The unsigned cast turns a negative speaker into a large number, so -1 is named 255 just as 10
  // is.
  const std::uint32_t named = static_cast<std::uint32_t>(speaker) < kVoiceNamedSpeakers
                                  ? static_cast<std::uint32_t>(speaker)
                                  : kVoiceOtherSpeaker;
  if (code == kVoiceFieldGroupCode)
    format_guest_words_into(kVoiceNameBuffer, kVoiceNameBytes, kVoiceGroupFormat, kVoiceFieldGroupCode,
                            named, value_1, value_2);
  else if (letter != 0)
    format_guest_words_into(kVoiceNameBuffer, kVoiceNameBytes, kVoiceLetterFormat, code, letter,
                            value_1, named, value_2);
  else
    format_guest_words_into(kVoiceNameBuffer, kVoiceNameBytes, kVoicePlainFormat, code, value_1,
                            named, value_2);

  // The oldest buffer is reused for the new name: buffers A, B, C, newest first, become C, A, B,
  // and C is then overwritten.
  const std::uint32_t oldest = rd32(voice_name_slot(kVoiceNameCount - 1));
  for (std::uint32_t i = kVoiceNameCount - 1; i > 0; --i)
    wr32(voice_name_slot(i), rd32(voice_name_slot(i - 1)));
  wr32(voice_name_slot(0), oldest);
  // A slot of 0 has no buffer to fill; the caller still gets the name.
  if (oldest != 0) copy_guest_text_bounded(oldest, kVoiceNameBuffer, kVoiceNameBytes);
  return kVoiceNameBuffer;
}

void dialogue_play_voice() {
  for (std::uint32_t i = kVoiceNameCount; i-- > 0;) {
    const std::uint32_t name = rd32(voice_name_slot(i));
    if (name == 0 || rd8(name) == 0) continue;
    if ((game_call<GameFn::resource_exists>(name) & 0xFFu) == 0) continue;
    const std::uint32_t sound =
        game_call<GameFn::sound_open_stream>(0u, name, 0u, 0u, rd32(kSoundVolume));
    if (sound == 0) continue;
    while (game_call<GameFn::sound_is_playing>(sound) != 0) {
      game_call<GameFn::run_modal_dialog>(kScreenRoot, kVoiceReplayMode);
      game_call_named_entry<GameFn::N_hr_flush>();
      // A key leaves just this inner loop, so the sound is still released and the next newer name
      // follows.
      if (game_call<GameFn::key_poll_char>() != 0) break;
    }
    game_call<GameFn::sound_release>(sound);
  }
}
