// The response table of the game's data, which answers what a player does
// to an object with a conversation command, and the '@' references
// ("@k1,k2" or "@k1,k2,node") with which commands and object scripts name a
// dialogue script.
#pragma once

#include <cstdint>
#include <string_view>

// The table: 16-byte entries of verb, object id, target and the response
// command's address, ended by a verb of -1; -1 as object or target matches
// any.
inline constexpr std::uint32_t kDialogueResponseTable = 0x568484;
inline constexpr std::uint32_t kDialogueResponseBytes = 16;
// Targets with this bit get no response; targets with the class bit are
// looked up as the class.
inline constexpr std::int32_t kResponseTargetNone = 0x8000;
inline constexpr std::int32_t kResponseTargetClass = 0x80000;

// A field of an '@' reference: 16 bytes, at most 15 characters.
inline constexpr std::uint32_t kReferenceFieldBytes = 16;

// Game functions (arguments and results as the guest sees them).

// The response of the entry that fits the verb, object and target best (the
// verb must match), or 0.
std::uint32_t dialogue_find_response(std::int32_t verb, std::int32_t object, std::int32_t target);
// Stores the two numbers of the reference at `text` (after an optional '1')
// at `first` and `second`: -1 and -1 for a text without '@', a second -1
// for a first field without ','.
void dialogue_parse_reference(std::uint32_t text, std::uint32_t first, std::uint32_t second);

// Copies the characters from `from` up to the first of `stops` or a NUL into
// the reference field at `field`, cut to its 15 characters and terminated.
// The address of the character that ended the field.
std::uint32_t copy_reference_field(std::uint32_t from, std::uint32_t field, std::string_view stops);

