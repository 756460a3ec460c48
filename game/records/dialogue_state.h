// The words of the dialogue engine that live in the game's globals: the
// nesting of scripted conversations, the speaker whose sprite turns while
// lines are shown, the open text block that records what is said, the log
// switch and the voice-sample names kept for a replay.
#pragma once

#include <cstdint>

#include "runtime/machine/guest_record.h"

// 1 while a scripted conversation runs, 0 outside.
inline constexpr GuestField<std::int32_t> kDialogueNesting{0x6114D8};
// The participant's sprite that turned to speak (0: none) and the sequence
// it plays when the conversation ends (-1: none).
inline constexpr GuestField<std::uint32_t> kDialogueSpeakerSprite{0x6114DC};
inline constexpr GuestField<std::int32_t> kDialogueClosingSequence{0x6114E0};
// Bit 0 of a sprite's flags: it animates, so a sequence started on it ends.
inline constexpr std::uint32_t kDialogueSpriteAnimates = 0x01;
// The two talk sequences handed to the conversation window.
inline constexpr GuestField<std::int32_t> kDialogueTalkSequence{0x5683AC};
inline constexpr GuestField<std::int32_t> kDialogueTalkSequenceEnd{0x5683B0};

// The open text block: its capacity and used bytes, and the block (0: none
// open), as `grow_array` takes them.
inline constexpr GuestField<std::uint32_t> kDialogueBlockCapacity{0x6114E4};
inline constexpr GuestField<std::uint32_t> kDialogueBlockUsed{0x6114E8};
inline constexpr GuestField<std::uint32_t> kDialogueBlock{0x6114EC};
// Entries are recorded only while it is non-zero.
inline constexpr GuestField<std::int32_t> kDialogueLogSwitch{0x5683C0};

// A block starts with its u32 length and ends with two 0xFF bytes; a line
// entry is 6 bytes, a text entry 0x00 0xFF and a NUL-terminated text.
inline constexpr std::uint32_t kDialogueBlockHeaderBytes = 4;
inline constexpr std::uint32_t kDialogueLineEntryBytes = 6;
inline constexpr std::uint8_t kDialogueBlockMark = 0xFF;
// The dialogue history: a list of blocks, each starting with its own length.
inline constexpr std::uint32_t kDialogueHistory = 0x6114F0;
// The history keeps this many closed blocks, newest first.
inline constexpr std::int32_t kDialogueHistoryBlocks = 10;
