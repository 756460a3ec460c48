// The records of the entry library: `LibraryState`, which outlives every run
// of the library screen, its index slots, the `LibraryRecord`s of the index
// resource, the page's line table entries and the program's table of library
// links. All values are little-endian guest words.
#pragma once

#include <cstdint>

#include "runtime/machine/guest_record.h"

// The one library state of the game, allocated by the main loop.
inline constexpr GuestField<std::uint32_t> kLibraryState{0x6107D8};
// The screen's root control; a redraw of the whole screen is asked for
// through its flags.
inline constexpr GuestField<std::uint32_t> kLibraryRootControl{0x6107DC};
// The program's table of signed 16-bit record indexes by entry id.
inline constexpr std::uint32_t kLibraryIdTable = 0x55A1F8;

// The characters that break and space the lines of a record's texts.
inline constexpr std::uint8_t kLibraryLineBreak = 13;
inline constexpr std::uint8_t kLibrarySpace = ' ';

// `LibrarySlot`: a row of the index list.
class LibrarySlot : public GuestRecord {
 public:
  static constexpr std::uint32_t kBytes = 8;
  using GuestRecord::GuestRecord;

  constexpr GuestField<std::uint32_t> record() const { return field<std::uint32_t>(0); }
  constexpr GuestField<std::uint8_t> folder() const { return field<std::uint8_t>(4); }
  constexpr GuestField<std::uint8_t> used() const { return field<std::uint8_t>(5); }
  // 0 for a row of the folder path, 1 for a child of the open folder.
  constexpr GuestField<std::uint8_t> child() const { return field<std::uint8_t>(6); }
};

// `LibraryState` (856 bytes). The block from +300 to +839 (the hidden bit
// set and the read list) is what the initial library resource fills and what
// a saved game keeps.
class LibraryState : public GuestRecord {
 public:
  static constexpr std::uint32_t kBytes = 856;
  static constexpr std::uint32_t kSlotCount = 15;
  static constexpr std::uint32_t kHiddenBitsOffset = 300;
  static constexpr std::uint32_t kHiddenBitBytes = 256;
  static constexpr std::int32_t kHiddenBitCount = 8 * kHiddenBitBytes;
  static constexpr std::uint32_t kReadCountOffset = 556;
  static constexpr std::uint32_t kReadListOffset = 560;
  static constexpr std::int32_t kReadListCapacity = 35;
  static constexpr std::uint32_t kReadItemBytes = 8;
  // The saved block: bit set, read-list count and read list.
  static constexpr std::uint32_t kSavedBlockOffset = kHiddenBitsOffset;
  static constexpr std::uint32_t kSavedBlockBytes = 540;
  // Where the read-list count lies in the saved block.
  static constexpr std::uint32_t kSavedReadCount = kReadCountOffset - kSavedBlockOffset;
  using GuestRecord::GuestRecord;

  constexpr GuestField<std::uint32_t> page_record() const { return field<std::uint32_t>(0); }
  // The screen's pictures: an array of bitmap pointers and their number.
  constexpr GuestField<std::uint32_t> pictures() const { return field<std::uint32_t>(4); }
  constexpr GuestField<std::int16_t> picture_count() const { return field<std::int16_t>(8); }
  constexpr GuestField<std::int16_t> list_scroll() const { return field<std::int16_t>(10); }
  constexpr GuestField<std::int16_t> largest_list_scroll() const { return field<std::int16_t>(12); }
  constexpr GuestField<std::int16_t> page_scroll() const { return field<std::int16_t>(16); }
  constexpr GuestField<std::int16_t> body_line_count() const { return field<std::int16_t>(18); }
  constexpr GuestField<std::int32_t> body_lines_per_page() const { return field<std::int32_t>(20); }
  // The screen's sounds: the shared list press, the row click (the screen's
  // own) and the shared click of the exit buttons.
  constexpr GuestField<std::uint32_t> list_press_sound() const { return field<std::uint32_t>(24); }
  constexpr GuestField<std::uint32_t> row_sound() const { return field<std::uint32_t>(28); }
  constexpr GuestField<std::uint32_t> exit_sound() const { return field<std::uint32_t>(32); }
  // The whole index resource while the screen runs, else 0.
  constexpr GuestField<std::uint32_t> index() const { return field<std::uint32_t>(40); }
  constexpr GuestField<std::uint32_t> record_area() const { return field<std::uint32_t>(44); }
  // The label x of the last folder-path row drawn.
  constexpr GuestField<std::int16_t> path_label_x() const { return field<std::int16_t>(48); }
  constexpr GuestField<std::int16_t> title_line_count() const { return field<std::int16_t>(50); }
  constexpr GuestField<std::int16_t> selected_slot() const { return field<std::int16_t>(52); }
  constexpr GuestField<std::int32_t> record_count() const { return field<std::int32_t>(56); }
  constexpr GuestField<std::uint32_t> offset_table() const { return field<std::uint32_t>(60); }
  constexpr GuestField<std::uint32_t> line_table() const { return field<std::uint32_t>(68); }
  // The screen's picture bundle while it runs.
  constexpr GuestField<std::uint32_t> bundle() const { return field<std::uint32_t>(176); }
  constexpr LibrarySlot slot(std::uint32_t i) const {
    return record<LibrarySlot>(180 + LibrarySlot::kBytes * i);
  }
  constexpr std::uint32_t hidden_bits() const { return address() + kHiddenBitsOffset; }
  constexpr GuestField<std::int32_t> read_count() const {
    return field<std::int32_t>(kReadCountOffset);
  }
  // The link id of read-list record i, and the word carried along with it.
  constexpr GuestField<std::uint32_t> read_carried(std::int32_t i) const {
    return field<std::uint32_t>(read_item(i));
  }
  constexpr GuestField<std::int32_t> read_link(std::int32_t i) const {
    return field<std::int32_t>(read_item(i) + 4);
  }
  constexpr std::uint32_t saved_block() const { return address() + kSavedBlockOffset; }
  // 1 once this run of the screen has played its status messages.
  constexpr GuestField<std::uint8_t> messages_played() const { return field<std::uint8_t>(848); }
  // The highest percentage of the three library systems of the player's ship.
  constexpr GuestField<std::int32_t> status_percentage() const { return field<std::int32_t>(852); }

 private:
  static constexpr std::uint32_t read_item(std::int32_t i) {
    return kReadListOffset + kReadItemBytes * static_cast<std::uint32_t>(i);
  }
};

// `LibraryRecord`: a record of the index. In the resource its text and
// picture fields and its child offsets count from the start of the record
// area; once the index is prepared (or the record copied out of it) the
// texts and the picture are guest pointers.
class LibraryRecord : public GuestRecord {
 public:
  static constexpr std::uint32_t kHeaderBytes = 20;
  static constexpr std::uint8_t kHidden = 1;
  static constexpr std::uint8_t kHasPicture = 2;
  static constexpr std::uint8_t kHasPlace = 4;
  static constexpr std::uint32_t kAttachmentOffset = 16;
  using GuestRecord::GuestRecord;

  constexpr GuestField<std::int16_t> child_count() const { return field<std::int16_t>(0); }
  // A folder is a record whose low byte of the child count is not 0.
  constexpr GuestField<std::uint8_t> folder_flag() const { return field<std::uint8_t>(0); }
  constexpr GuestField<std::uint8_t> flags() const { return field<std::uint8_t>(2); }
  constexpr GuestField<std::uint32_t> name() const { return field<std::uint32_t>(4); }
  constexpr GuestField<std::uint32_t> title() const { return field<std::uint32_t>(8); }
  constexpr GuestField<std::uint32_t> body() const { return field<std::uint32_t>(12); }
  // The picture (a `Bitmap`) or the place text.
  constexpr GuestField<std::uint32_t> attachment() const {
    return field<std::uint32_t>(kAttachmentOffset);
  }
  constexpr GuestField<std::uint32_t> child(std::int32_t j) const {
    return field<std::uint32_t>(kHeaderBytes + 4 * static_cast<std::uint32_t>(j));
  }
  // The text and picture fields, each an offset (0 for none) that becomes a
  // pointer.
  static constexpr std::uint32_t kPointerFields[] = {4, 8, 12, kAttachmentOffset};
};

// `LibraryLine`: a line of the page, pointing into the record's text.
class LibraryLine : public GuestRecord {
 public:
  static constexpr std::uint32_t kBytes = 8;
  static constexpr std::int32_t kTableCapacity = 1024;
  static constexpr std::uint32_t kTableBytes = kBytes * kTableCapacity;
  using GuestRecord::GuestRecord;

  constexpr GuestField<std::uint16_t> length() const { return field<std::uint16_t>(0); }
  constexpr GuestField<std::uint32_t> text() const { return field<std::uint32_t>(4); }
};

// `LibraryLink`: one of the program's 35 links; a link id names a record and
// the folder above it.
class LibraryLink : public GuestRecord {
 public:
  static constexpr std::uint32_t kTable = 0x55A288;
  static constexpr std::uint32_t kCount = 35;
  static constexpr std::uint32_t kBytes = 12;
  using GuestRecord::GuestRecord;

  static constexpr LibraryLink at(std::uint32_t i) { return LibraryLink(kTable + kBytes * i); }
  constexpr GuestField<std::int32_t> id() const { return field<std::int32_t>(0); }
  constexpr GuestField<std::int32_t> folder_index() const { return field<std::int32_t>(4); }
  constexpr GuestField<std::int32_t> record_index() const { return field<std::int32_t>(8); }
};
