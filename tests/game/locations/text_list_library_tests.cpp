// The text-list window over the real entry library: the links, the reading
// of a record out of a built index and its lines, with the index's streams
// served from memory.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include "game/binding/game_function.h"
#include "game/locations/text_list_window.h"
#include "game/screens/entry_library.h"
#include "game/records/library_records.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/locations/text_list_test.h"
#include "tests/game/support/library_index_builder.h"
#include "tests/game/support/memory_resources.h"

namespace {

constexpr char kIndexName[] = "LIBRARY.IDX";
constexpr std::int32_t kHarbourLink = 30041, kMarketLink = 30042;

class TextListLibrary : public TextListTest {
 protected:
  void SetUp() override {
    TextListTest::SetUp();
    // The library's own functions in place of the fixture's fakes.
    library_.install(GameFn::library_link_exists, &game_function<&library_link_exists>);
    library_.install(GameFn::library_entry_file_read, &game_function<&library_entry_file_read>);
    library_.install(GameFn::library_text_lines_build, &game_function<&library_text_lines_build>);
    g_memory_resources = {};
    library_.install(memory_resource_bindings());
    poke_text(0x4F642A, kIndexName);
    g_memory_resources.members[kIndexName] = library_index({
        library_record("Library", "Library", "", {1}),
        library_record("Places", "Places", "", {2, 3}),
        library_record("Harbour", "The harbour", "Ships come in at dawn and leave at dusk."),
        library_record("Market", "The market", "Stalls."),
    });
    for (std::uint32_t i = 0; i < LibraryLink::kCount; ++i)
      LibraryLink::at(i).id().set(90000 + static_cast<std::int32_t>(i));
    for (const auto& [i, id, record] :
         {std::tuple{0u, kHarbourLink, 2}, std::tuple{1u, kMarketLink, 3}}) {
      LibraryLink::at(i).id().set(id);
      LibraryLink::at(i).folder_index().set(1);
      LibraryLink::at(i).record_index().set(record);
    }
    // The folder and both records start hidden.
    wr8(LibraryState(kLibraryState.get()).hidden_bits(), 0x0E);
  }
  void TearDown() override {
    library_.clear();
    TextListTest::TearDown();
  }

  GameFunctionFakes library_;
};

}  // namespace

// A group's parts are read highest first and the lowest is shown: its title
// and body cut to the window's 26 characters; both links are read, newest
// first, and their records and folder revealed.
TEST_F(TextListLibrary, AGroupShowsItsRecordsLinesAndReadingMarksTheLinksRead) {
  std::vector<std::string> shown;
  const bool ran = open(3, 4, [&] {
    draw_area();
    shown = area_lines();
  });
  EXPECT_TRUE(ran);
  EXPECT_EQ(shown, (std::vector<std::string>{"The harbour", "Ships come in at dawn and",
                                             "leave at dusk."}));
  EXPECT_EQ(read_ids(), (std::vector<std::uint32_t>{kHarbourLink, kMarketLink}));
  EXPECT_EQ(rd8(LibraryState(kLibraryState.get()).hidden_bits()), 0x00);
  EXPECT_EQ(g_memory_resources.opens.size(), 2u);
  EXPECT_EQ(g_memory_resources.closes.size(), 2u);
  EXPECT_EQ(TextListWindow::entry_record.get(), 0u);
}
