// The dialogue engine's records: the script table with its node and state
// pools in guest globals, the entries and nodes that they hold, and the line
// records that a loaded script hangs below its nodes.
//
// Growing a table moves it. A pooled entry and a pooled node refer to the
// pools by index and offset; their pointers are set from those again before
// each use (the pointer rule below), and nothing keeps a pointer into the
// tables across a call that may grow them.
#pragma once

#include <cstdint>

#include "runtime/machine/guest_record.h"

// `DialogueScriptEntry`: one dialogue script, named by its two key bytes.
class DialogueScriptEntry : public GuestRecord {
 public:
  static constexpr std::uint32_t kBytes = 12;
  // The pool index of a script whose nodes still lie in an array of its own.
  static constexpr std::int16_t kNotPooled = -1;
  using GuestRecord::GuestRecord;

  constexpr GuestField<std::uint8_t> first_key() const { return field<std::uint8_t>(0); }
  constexpr GuestField<std::uint8_t> second_key() const { return field<std::uint8_t>(1); }
  // 0 until the script has been loaded once.
  constexpr GuestField<std::int16_t> node_count() const { return field<std::int16_t>(2); }
  // Index of the first node in the node pool, kNotPooled before the first
  // unload.
  constexpr GuestField<std::int16_t> first_node() const { return field<std::int16_t>(4); }
  // The node array: an own block, or node pool + first node x 12.
  constexpr GuestField<std::uint32_t> nodes() const { return field<std::uint32_t>(8); }
};

// `DialogueNode`: the lasting state of one node (a state byte per line
// number) and, while loaded, its lines.
class DialogueNode : public GuestRecord {
 public:
  static constexpr std::uint32_t kBytes = 12;
  using GuestRecord::GuestRecord;

  constexpr GuestField<std::int16_t> state_count() const { return field<std::int16_t>(0); }
  // Where the state bytes lie in the state pool, once pooled.
  constexpr GuestField<std::int16_t> state_offset() const { return field<std::int16_t>(2); }
  // An own block, or (once set by the pointer rule) state pool + offset.
  constexpr GuestField<std::uint32_t> states() const { return field<std::uint32_t>(4); }
  // Head of the `DialogueLine` list; 0 while the lines are not loaded.
  constexpr GuestField<std::uint32_t> lines() const { return field<std::uint32_t>(8); }
};

// `DialogueLine`: one line a speaker may say in a node.
class DialogueLine : public GuestRecord {
 public:
  static constexpr std::uint32_t kBytes = 68;
  // The four lists of state changes that choosing the line applies.
  static constexpr int kStateChangeLists = 4;
  // The participant number that stands for every participant.
  static constexpr std::int32_t kEveryParticipant = 16;
  using GuestRecord::GuestRecord;

  constexpr GuestField<std::int32_t> number() const { return field<std::int32_t>(0); }
  constexpr GuestField<std::uint32_t> text() const { return field<std::uint32_t>(4); }
  // Voice value 1 (i32), voice code (i32) and voice value 2 (i16), as the
  // script holds them one after the other.
  constexpr std::uint32_t voice() const { return address() + 8; }
  constexpr GuestField<std::int32_t> voice_code() const { return field<std::int32_t>(12); }
  // Bit n for participant n; all ones for every participant.
  constexpr GuestField<std::uint32_t> participants() const { return field<std::uint32_t>(20); }
  constexpr GuestField<std::int32_t> value() const { return field<std::int32_t>(24); }
  constexpr GuestField<std::int32_t> next_node() const { return field<std::int32_t>(28); }
  constexpr GuestField<std::uint32_t> state_changes(int list) const {
    return field<std::uint32_t>(32 + 4 * static_cast<std::uint32_t>(list));
  }
  // The `ScriptEntry` list run when the line is chosen.
  constexpr GuestField<std::uint32_t> scripts() const { return field<std::uint32_t>(48); }
  constexpr GuestField<std::int32_t> partner() const { return field<std::int32_t>(52); }
  constexpr GuestField<std::int32_t> second_value() const { return field<std::int32_t>(56); }
  constexpr GuestField<std::uint32_t> replies() const { return field<std::uint32_t>(60); }
  constexpr GuestField<std::uint32_t> next() const { return field<std::uint32_t>(64); }
};

// `DialogueStateChange`: a line of the same script whose state byte changes.
class DialogueStateChange : public GuestRecord {
 public:
  static constexpr std::uint32_t kBytes = 8;
  using GuestRecord::GuestRecord;

  constexpr GuestField<std::int16_t> node() const { return field<std::int16_t>(0); }
  constexpr GuestField<std::int16_t> line() const { return field<std::int16_t>(2); }
  constexpr GuestField<std::uint32_t> next() const { return field<std::uint32_t>(4); }
};

// `DialogueReply`: what the partner may answer to a line.
class DialogueReply : public GuestRecord {
 public:
  static constexpr std::uint32_t kBytes = 20;
  using GuestRecord::GuestRecord;

  constexpr GuestField<std::uint32_t> text() const { return field<std::uint32_t>(0); }
  // Voice value 1, voice code and voice value 2, as for a line.
  constexpr std::uint32_t voice() const { return address() + 4; }
  constexpr GuestField<std::uint32_t> next() const { return field<std::uint32_t>(16); }
};

// The bytes of a voice: two i32 and an i16.
inline constexpr std::uint32_t kDialogueVoiceBytes = 10;

// One growable table: its capacity, its count and its block, as
// `grow_array` takes them.
struct DialogueTable {
  GuestField<std::uint32_t> capacity, count, block;
};

// The three tables in the game's globals; they start empty (0, 0, 0).
inline constexpr DialogueTable kDialogueStatePool{GuestField<std::uint32_t>(0x611520),
                                                  GuestField<std::uint32_t>(0x611524),
                                                  GuestField<std::uint32_t>(0x611528)};
inline constexpr DialogueTable kDialogueNodePool{GuestField<std::uint32_t>(0x61152C),
                                                 GuestField<std::uint32_t>(0x611530),
                                                 GuestField<std::uint32_t>(0x611534)};
inline constexpr DialogueTable kDialogueScriptTable{GuestField<std::uint32_t>(0x611538),
                                                    GuestField<std::uint32_t>(0x61153C),
                                                    GuestField<std::uint32_t>(0x611540)};


// The partner number of a line's partner code as its replies use it: codes
// ' ' to '0' name partners 0 to 16, '1' to '@' partners 1 to 16, any other
// code is the number itself.
constexpr std::int32_t dialogue_reply_partner(std::int32_t code) {
  if (code >= 32 && code <= 48) return code - 32;
  if (code >= 49 && code <= 64) return code - 48;
  return code;
}
