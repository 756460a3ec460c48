// A chosen dialogue line played: its voice worked out, its text shown in
// the conversation window and recorded in the open text block, one of its
// replies shown as its partner's, its state changes and object scripts run.
// Those may start other conversations that move the script table, so the
// entry is found again by its keys after each of them.
#pragma once

#include <cstdint>

#include "game/scripts/dialogue_records.h"

// What the node player hands on: the address of the word that holds the
// entry (re-pointed here), the node, the participant and its object, and the
// caller's in/out word.
struct DialoguePlay {
  std::uint32_t entry_word;
  std::int32_t node;
  std::int32_t participant;
  std::uint32_t participant_object;
  std::uint32_t in_out;
};

// Plays `line`; the line's next node.
std::int32_t play_dialogue_line(const DialoguePlay& play, DialogueLine line);

// An object in the current location's placed-object list.
bool dialogue_object_placed(std::uint32_t object);
// Key 1 of the script names one of the characters (1 to 15): then partners
// must be present to take part.
bool dialogue_key_names_character(DialogueScriptEntry entry);

// The mode of the passes of the dialog loop that a conversation waits with.
inline constexpr std::uint32_t kDialoguePassMode = 8;
// The pan of a speaker's voice: its x times this plus the offset (x = 320,
// the centre, gives 0x8000).
inline constexpr std::int32_t kDialoguePanPerPixel = 76;
inline constexpr std::int32_t kDialoguePanOffset = 0x2100;
// The conversation window's record.
inline constexpr std::uint32_t kConversationWindowBytes = 344;
// The windows are placed with these numbers and run in this mode.
inline constexpr std::int32_t kDialogueWindowX = 320;
inline constexpr std::int32_t kDialogueWindowY = 200;
inline constexpr std::uint32_t kDialogueWindowMode = 6;
