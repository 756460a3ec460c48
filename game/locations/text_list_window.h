// The scrolling text-list window: a modal reader over the whole screen for
// the library entries of a location that the player has read and for the
// record of conversation lines. Its text area shows nine lines a page (fewer
// on the first page of an entry with a picture above the text); buttons turn
// the pages and the entries, a switch changes between the two kinds of text,
// and four small boxes show the page and entry numbers and counts.
#pragma once

#include <cstdint>

#include "game/records/library_records.h"
#include "runtime/machine/guest_record.h"

// The window's state: fixed globals, zero at load. Closing releases what
// the pointers hold and clears them with the counts, so an opening relies
// only on what it sets itself.
struct TextListWindow {
  // The 16-byte picture bundle record and the window (a sprite); 0 when none.
  static constexpr GuestField<std::uint32_t> bundle{0x61004C};
  static constexpr GuestField<std::uint32_t> window{0x610050};
  // The five buttons: previous page, next page, previous entry, next entry,
  // close.
  static constexpr std::uint32_t kButtons = 0x610054;
  // The four number boxes: page number, page count, entry number, entry
  // count.
  static constexpr std::uint32_t kNumberBoxes = 0x610068;
  static constexpr GuestField<std::uint32_t> text_area{0x610078};
  // 0: library entries, 1: conversation record.
  static constexpr GuestField<std::int32_t> mode{0x61007C};
  // Counted from 0.
  static constexpr GuestField<std::int32_t> page{0x610080};
  // The slot of the line array that holds the current page's first line; 0
  // when no text is loaded.
  static constexpr GuestField<std::uint32_t> page_line{0x610084};
  // A null-terminated array of line strings, each line and the array a block
  // of its own; 0 when none.
  static constexpr GuestField<std::uint32_t> lines{0x610088};
  // The current library entry's picture (32-bit header: width in the low
  // word, height in the high word, then the rows), and its entry record.
  static constexpr GuestField<std::uint32_t> picture{0x61008C};
  static constexpr GuestField<std::uint32_t> entry_record{0x610090};
  // The read entries of the window's category, copies of the library's
  // read-list items {word, entry id}, newest first.
  static constexpr GuestField<std::int32_t> category_count{0x610094};
  static constexpr std::uint32_t kCategoryTable = 0x610098;
  // The page count is this + 1.
  static constexpr GuestField<std::int32_t> page_breaks{0x6101B0};
  // Entry count - 1, and the current entry, counted from 0.
  static constexpr GuestField<std::int32_t> last_entry{0x6101B4};
  static constexpr GuestField<std::int32_t> current_entry{0x6101B8};
  // Lines on page 0: a full page less the rows the picture takes.
  static constexpr GuestField<std::int32_t> first_page_lines{0x6101BC};
};

// Which buttons and boxes the globals hold, by their place.
enum TextListButton : std::uint32_t { kPageBack, kPageForward, kEntryBack, kEntryForward, kClose };
enum TextListBox : std::uint32_t { kPageNumberBox, kPageCountBox, kEntryNumberBox, kEntryCountBox };

// One item of the library's read list and of the category table.
inline constexpr std::uint32_t kReadItemBytes = 8;
inline constexpr std::uint32_t kReadItemEntryId = 4;
// The library file table's size: no category has more read entries, and the
// read list has room for this many.
inline constexpr std::int32_t kCategoryCapacity = 35;

// Entry ids are category x 10000 + group x 10 + part.
inline constexpr std::int32_t kEntryIdsPerCategory = 10000;
inline constexpr std::int32_t kEntryPartsPerGroup = 10;

// `run_text_list_window`'s n for "the category's read entries".
inline constexpr std::int32_t kShowReadEntries = 0x8000;

// The text's font and the numbers'.
inline constexpr std::uint32_t kTextListFont = 2;
inline constexpr std::uint32_t kTextListNumberFont = 3;

// The text area: lines are 20 pixels apart, a full page holds 9 and the
// lines are wrapped to 214 pixels.
inline constexpr std::int32_t kTextListLineStep = 20;
inline constexpr std::int32_t kTextListPageLines = 9;
inline constexpr std::int32_t kTextListLineWidth = 214;

// Game functions (arguments and results as the guest sees them).

// Opens the window over the category's read entries (n = 0x8000), or first
// reads the existing parts of group |n| and shows the lowest of them; with a
// negative n the window closes again without running.
void run_text_list_window(std::int32_t category, std::int32_t n);
// The window's eleven controls and their handlers.
void build_text_list_controls(std::uint32_t window);
// id -1: reloads the category table's current entry; else reads entry
// category x 10000 + id, rebuilds the category table and makes that entry
// the current one. Then wraps the entry's text and paginates it.
void load_library_entry_text(std::int32_t category, std::int32_t id);
// The read list (its count, then the items) of the library state.
std::uint32_t get_library_read_list(std::uint32_t library);
// Counts the pages of the line array and goes to page 0.
void paginate_text_lines();

// The handlers, called as (control, handler entry, event); all go on (-1)
// but the close button's, which ends the dialog (0).
std::int32_t text_list_page_back(std::uint32_t control, std::uint32_t entry, std::uint32_t event);
std::int32_t text_list_page_forward(std::uint32_t control, std::uint32_t entry,
                                    std::uint32_t event);
std::int32_t text_list_entry_back(std::uint32_t control, std::uint32_t entry, std::uint32_t event);
std::int32_t text_list_entry_forward(std::uint32_t control, std::uint32_t entry,
                                     std::uint32_t event);
// The mode switch's draw (kind 8) and click entries.
std::int32_t text_list_switch_mode(std::uint32_t control, std::uint32_t entry, std::uint32_t event);
std::int32_t text_list_close(std::uint32_t control, std::uint32_t entry, std::uint32_t event);
// The text area's draw entry: the page, its number and count, the entry
// number and count, and the navigation buttons enabled or disabled.
std::int32_t draw_text_list_area(std::uint32_t control, std::uint32_t entry, std::uint32_t event);
