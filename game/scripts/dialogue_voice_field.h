// The voice field of a line text: a text of exactly 254 characters whose last
// character is '@' carries, behind two or more blanks and an opening '@', the
// groups that name each participant's voice sample. It is cut off the text
// that is shown, and stays in memory behind the terminator at its fixed
// place.
#pragma once

#include <cstdint>

// The text length that carries a voice field, and where its characters are.
inline constexpr std::uint32_t kVoiceFieldTextLength = 254;
inline constexpr std::uint32_t kVoiceFieldClose = 253;
inline constexpr std::uint8_t kVoiceFieldMark = '@';
// The byte written behind the terminator of a text whose field was cut.
inline constexpr std::uint8_t kVoiceFieldCutMark = 127;

// Cuts the field off the text at `text` when it has one: a 0 behind the last
// character before the blanks and 127 behind that 0. A field without its
// opening '@' or without two blanks before it is left as it is. True when
// the text was cut.
bool cut_voice_field(std::uint32_t text);
// The voice code of a sample named by a participant's group of the field.
inline constexpr std::int32_t kVoiceFieldGroupCode = 254;
