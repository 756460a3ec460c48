// The entry library, game mode 5: the hub's way to it, its index of records
// (folders, pages with pictures and place texts, one record hidden), its
// pictures, palette and the program's links into it.
#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

#include "game/records/library_records.h"
#include "game/screens/mode0/mode0_state.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/support/library_index_builder.h"
#include "tools/synthetic_install/guest_image.h"
#include "tools/synthetic_install/install_data.h"
#include "tools/synthetic_install/pictures.h"

namespace {

constexpr DataText kLibraryTexts[] = {
    {0x4F634B, "LIBRARY.PAL"},
    {0x4F636E, "LIBRARY.BND"},
    {0x4F63B1, "LIBRARY.IDX"},
    {0x4F642A, "LIBRARY.IDX"},
    {0x4F6455, "LIBRARY.WAV"},
};

// The hub's hot spot that leads to the library: its action code is the
// next game mode.
constexpr std::uint32_t kLibraryHotSpot = 1;
constexpr std::int32_t kLibraryMode = 5;

// The clip rectangle of the index list's lines (x min, y min, x max, y
// max): the list's rows, in which its sub-folder marks are drawn.
constexpr std::uint32_t kIndexListClip = 0x55A1E8;
constexpr std::int32_t kIndexListClipBounds[] = {15, 55, 167, 398};

// The records by index: the root folder, a folder of worlds with two
// pages, a page on ships longer than the screen's page, a hidden page, and
// a folder of berths with more pages than the list has rows.
constexpr std::int32_t kHiddenRecord = 3;
constexpr std::int32_t kBerthFolder = 6;
constexpr std::int32_t kBerthCount = 16;

std::vector<LibraryRecordPlan> library_records() {
  std::vector<std::int32_t> berths;
  for (std::int32_t i = 0; i < kBerthCount; ++i) berths.push_back(kBerthFolder + 1 + i);
  std::vector<LibraryRecordPlan> records = {
      library_record("Library", "The library of the synthetic world", "Pick a folder or a page.",
                     {1, 2, kHiddenRecord, kBerthFolder}),
      library_record("Worlds", "The worlds of the reach", "Two suns and their neighbours.", {4, 5}),
      library_record("Ships", "Ships of the harbour",
                     "Every ship of the harbour is made up. Their drives are slow,\r"
                     "their hulls are plain and their names are short.\r"
                     "The ferries cross the reach twice a day.\r"
                     "The tugs wait by the outer mole.\r"
                     "The freighters carry grain and ore.\r"
                     "The pilot boats are painted red.\r"
                     "The dredgers clear the channel in spring.\r"
                     "The yachts stay in the inner basin.\r"
                     "None of them has ever left the reach."),
      library_record("Secret", "A hidden page", "Nobody reads this page."),
      with_picture(library_record("Arden", "Arden, the first sun",
                                  "Arden is a made-up sun of the harbour reach. Its light is\r"
                                  "pale and its planets are few.\rA line of its own.\r"
                                  "Another line.\rAnd one more line, to scroll the page."),
                   {.width = 96, .height = 64, .colour = 44}),
      with_place(library_record("Bellis", "Bellis, the twin", "Bellis has a companion."),
                 "Harbour Reach"),
      library_record("Berths", "The harbour's berths", "One page for every berth.", berths),
  };
  for (std::int32_t i = 1; i <= kBerthCount; ++i)
    records.push_back(library_record("Berth " + std::to_string(i), "A berth of the harbour",
                                     "Room for one ship."));
  return records;
}

// The program's links: the page of Arden in the folder of worlds, then the
// garden's (location 6) first group of entries, which its notice board
// opens in the text list window: part 0 the same page of Arden, part 1 the
// page on ships in the root folder.
struct LinkPlan {
  std::int32_t id, folder_index, record_index;
};
constexpr LinkPlan kLinks[] = {
    {10001, 1, 4},
    {60000, 1, 4},
    {60001, 0, 2},
};

void lay_out_links() {
  for (std::uint32_t i = 0; i < std::size(kLinks); ++i) {
    const LibraryLink link = LibraryLink::at(i);
    link.id().set(kLinks[i].id);
    link.folder_index().set(kLinks[i].folder_index);
    link.record_index().set(kLinks[i].record_index);
  }
}

// The screen's pictures by number: the scroll buttons and their disabled
// faces, the three exit buttons, small marks for the rest.
constexpr std::uint32_t kLibraryPictureCount = 16;

Bytes library_bundle() {
  std::vector<Bytes> pictures;
  for (std::uint32_t n = 0; n < kLibraryPictureCount; ++n) {
    std::uint16_t width = 16, height = 16;
    if ((n >= 2 && n <= 5) || n == 12 || n == 13) width = 58, height = 29;
    if (n >= 6 && n <= 11) width = 113, height = 31;
    pictures.push_back(framed_picture(width, height, static_cast<std::uint8_t>(40 + 5 * n)));
  }
  return picture_bundle(pictures);
}

// The palette's lower half, then the background: shelves of greens and
// ambers.
Bytes library_palette_and_background() {
  Bytes bytes = lower_palette_half();
  for (std::uint32_t y = 0; y < kFrameHeight; ++y)
    for (std::uint32_t x = 0; x < kFrameWidth; ++x)
      bytes.push_back(static_cast<std::uint8_t>(y % 40 < 4 ? 100 : 66 + x / 80));
  return bytes;
}

}  // namespace

void lay_out_library(InstallFiles& files) {
  put_texts(kLibraryTexts);
  put_hub_hot_spot({.index = 1, .label = "Library", .x = 430, .y = 120, .width = 140, .height = 100, .action = 5});
  lay_out_links();
  for (std::uint32_t i = 0; i < std::size(kIndexListClipBounds); ++i)
    wr32(kIndexListClip + 4 * i, static_cast<std::uint32_t>(kIndexListClipBounds[i]));
  files.add_resource("LIBRARY.IDX", library_index(library_records()));
  files.add_resource("LIBRARY.BND", library_bundle());
  files.add_resource("LIBRARY.PAL", library_palette_and_background());
}

Bytes initial_library_block() { return library_saved_block({kHiddenRecord}); }
