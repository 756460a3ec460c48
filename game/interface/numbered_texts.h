// The interface's numbered texts: one text resource of lines "number text"
// read at start-up into one block of {number, text} entries followed by the
// texts, and looked up by number; together with the interface bundle, the
// pictures that the standard dialogs use.
#pragma once

#include <cstdint>

#include "runtime/machine/guest_record.h"

struct NumberedTexts {
  // The interface bundle: a 16-byte ResourceBundle record, 0 when none.
  static constexpr GuestField<std::uint32_t> interface_bundle{0x58AA7C};
  static constexpr GuestField<std::int32_t> count{0x58AA80};
  // The block: `count` entries (i32 number, u32 text address), then the
  // texts, each with its terminating 0.
  static constexpr GuestField<std::uint32_t> table{0x58AA84};

  static constexpr std::uint32_t kEntryBytes = 8;
  static constexpr std::uint32_t kEntryNumber = 0;
  static constexpr std::uint32_t kEntryText = 4;
  // Texts hold at most this many characters; longer ones are cut.
  static constexpr std::uint32_t kLongestText = 255;
};

// Game functions (arguments and results as the guest sees them).

// Loads the interface bundle and the numbered texts. Lines that begin with
// "#" are comments; every other line, an empty one too, is an entry read
// with the data image's scan format (a number, then the text). A missing
// text resource ends the game with a message that names it.
void load_text_table();
// Frees the bundle and the table; the count stays.
void free_text_table();
// The text of the first entry with the number, or the data image's default
// text when no entry has it (or no table is loaded).
std::uint32_t get_numbered_text(std::int32_t number);

// The numbered text `number` where it names a file (a sprite's), looked up
// through the function table: 0 when no entry has the number or its text is
// empty, so that neither the default text nor an empty name is ever taken
// for a file's name.
std::uint32_t numbered_file_name(std::int32_t number);
