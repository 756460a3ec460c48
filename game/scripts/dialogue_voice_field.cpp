/*
 * Cuts a marked field off the end of a text of one exact length by ending the text before the
 * blanks in front of the field.
 */
#include "game/scripts/dialogue_voice_field.h"

#include "game/crt/guest_text.h"
#include "runtime/machine/guest_memory.h"

namespace {

constexpr std::uint32_t kVoiceFieldBlanksBefore = 2;

}  // namespace

bool cut_voice_field(std::uint32_t text) {
  if (guest_text_length(text, kVoiceFieldTextLength + 1) != kVoiceFieldTextLength ||
      rd8(text + kVoiceFieldClose) != kVoiceFieldMark)
    return false;
  std::uint32_t opening = kVoiceFieldClose;
  do {
    if (opening == 0) return false;
    --opening;
  } while (rd8(text + opening) != kVoiceFieldMark);
  if (opening < kVoiceFieldBlanksBefore) return false;
  for (std::uint32_t i = 1; i <= kVoiceFieldBlanksBefore; ++i)
    if (rd8(text + opening - i) != ' ') return false;
  std::uint32_t end = opening - kVoiceFieldBlanksBefore;  // behind the last character kept
  while (end > 0 && rd8(text + end - 1) == ' ') --end;
  wr8(text + end, 0);
  // The mark sits behind the terminator, where string reads miss it, and still inside the old text
  // because at least two blanks were cut.
  wr8(text + end + 1, kVoiceFieldCutMark);
  return true;
}
