// Running one conversation command: a short string of the game's data that
// says what a character says or which scripted conversation starts. After an
// optional '1' (a debug line), its first character selects the form:
//   '^'n        text box n of the location, the command kept with the location
//   '~'n        the scrolling text list with n
//   '|'text     a line in the conversation window, with talk animation
//   '!'[digit]  the partner's remark from the location's text block (variant
//               2 unless a digit says otherwise; 3 never looks one up, 0 adds
//               no second default command), else a default reference
//   '@'[k1,]k2,node   a scripted conversation (node "?N": a random node 0..N;
//               without k1 the location key)
//   otherwise   the whole string as a line in the conversation window
// Commands nest: a scripted conversation may run further commands.
#pragma once

#include <cstdint>

// The default reference of a '!' command without a remark, and the second
// default command run when such a conversation said nothing, in the game's
// data.
inline constexpr std::uint32_t kRemarkDefaultReference = 0x5013DA;
inline constexpr std::uint32_t kRemarkSecondDefault = 0x5013E4;
// The text buffer of a remark.
inline constexpr std::uint32_t kRemarkTextBytes = 512;

// Game functions (arguments and results as the guest sees them).

// Carries out `command` (0: nothing) for `participant`, addressing `partner`
// (an ObjectRecord or 0); the voice values name the voice sample (-1 in
// either: none).
void dialogue_run(std::int32_t location_key, std::uint32_t partner, std::int32_t participant,
                  std::uint32_t command, std::int32_t voice_code, std::int32_t voice_1,
                  std::int32_t voice_2);
// Shows `text` (0: nothing) said by `character` with the voice sample named
// at `voice` (0: none), when the character's flag 0x20 is set.
void dialogue_say_text(std::uint32_t character, std::uint32_t text, std::uint32_t voice);
