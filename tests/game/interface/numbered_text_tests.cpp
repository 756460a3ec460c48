/*
 * Tests the table of numbered interface texts, from loading through lookup to release. The loader
 * goes over a text resource twice, once to count entries and text lengths and once to store them,
 * with scan formats that lie in the program image. The fixture writes those formats, the resource
 * names and the messages to their image addresses and supplies the resource as a loose file, which
 * has to be there before loading. The result is one block of entries followed by their texts, plus
 * an interface bundle that may be absent.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "game/binding/game_function.h"
#include "game/interface/numbered_texts.h"
#include "game/resources/resource_bundles.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/program.h"
#include "tests/game/resources/resource_test.h"
#include "tests/game/support/game_call_recorder.h"
#include "tests/game/support/image_texts.h"

namespace {

constexpr std::uint32_t kTextName = 0x4F10DA;
constexpr std::uint32_t kCountingFormat = 0x4F10E3;
constexpr std::uint32_t kStoringFormat = 0x4F1116;
constexpr std::uint32_t kNoMemoryMessage = 0x4F1106;
constexpr std::uint32_t kDefaultText = 0x4F1189;
constexpr std::uint8_t kTextFileDirectory = 0x40;

Bytes resource_bytes(const std::string& text) { return {text.begin(), text.end()}; }

// Longer than the 255 characters that a stored text can have. It must stay defined before kTexts,
// which is built from it at start-up in order of definition.
const std::string kLongText(300, 'x');

// Comments, an empty line (whose scan reads the next line, as the library's
// does), a number given twice, a text too long, and a last line without LF.
const std::string kTexts =
    "# the interface's texts\n"
    "10 Ten\n"
    "\n"
    "20 Twenty\n"
    "10 Again\n"
    "#30 a comment\n"
    "30 " +
    kLongText +
    "\n"
    "40 Last";

class NumberedTextTable : public ResourceTest {
 protected:
  void SetUp() override {
    ResourceTest::SetUp();
    use_loose_file_paths();
    poke_formats("%d %[^\n]", "%d %[^\n]");
  }

  // Rewrites the resource name along with the formats, so a call after add_texts would undo a name
  // chosen there. The two formats are separate parameters so that a test can make the passes
  // disagree.
  static void poke_formats(const char* counting, const char* storing) {
    const ImageText texts[] = {{0x4F10CF, "IFACE.BND"},     {kTextName, "TEXT.TXT"},
                               {kCountingFormat, counting}, {kNoMemoryMessage, "No text room"},
                               {kStoringFormat, storing},   {kDefaultText, "???"}};
    poke_image_texts(texts, 0x4F1190);
  }

  // The text resource, under the name the data image gives it.
  void add_texts(const std::string& texts, const std::string& name = "TEXT.TXT") {
    // The loader takes the name from the image, so the name there and the file have to change
    // together.
    poke_text(kTextName, name);
    add_loose_file("hd/GAME/" + name, name, kTextFileDirectory, resource_bytes(texts));
  }

  static std::string text_of(std::int32_t number) {
    return peek_text(game_call<GameFn::get_numbered_text>(number));
  }
  static std::uint32_t entry(std::uint32_t i) {
    return NumberedTexts::table.get() + i * NumberedTexts::kEntryBytes;
  }
};

}  // namespace

TEST_F(NumberedTextTable, EntriesAreFoundByNumberTheFirstOfANumberWinning) {
  add_texts(kTexts);
  game_call<GameFn::load_text_table>();

  // The six entries are 10, 20 twice, 10 again, 30 and 40: the empty line yields the extra 20 and
  // the comment lines yield nothing.
  EXPECT_EQ(NumberedTexts::count.get(), 6);
  EXPECT_EQ(text_of(10), "Ten");
  EXPECT_EQ(text_of(20), "Twenty");
  EXPECT_EQ(text_of(30), std::string(255, 'x'));
  EXPECT_EQ(text_of(40), "Last");
  // A number that is not in the table gives the address of the default text and not 0, so a caller
  // has a text to show in any case.
  EXPECT_EQ(game_call<GameFn::get_numbered_text>(99), kDefaultText);
  EXPECT_EQ(game_call<GameFn::get_numbered_text>(-1), kDefaultText);
  EXPECT_TRUE(g_service_fakes.fatals.empty());
}

TEST_F(NumberedTextTable, OneBlockHoldsTheEntriesInFileOrderAndThenTheirTexts) {
  add_texts(kTexts);
  game_call<GameFn::load_text_table>();

  const std::vector<std::int32_t> numbers = {10, 20, 20, 10, 30, 40};
  const std::vector<std::string> texts = {"Ten", "Twenty", "Twenty", "Again", std::string(255, 'x'),
                                          "Last"};
  // Entry 6 would be the one after the last, so its address is where the first text starts.
  std::uint32_t next_text = entry(6);
  for (std::uint32_t i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(rds32(entry(i) + NumberedTexts::kEntryNumber), numbers[i]);
    EXPECT_EQ(rd32(entry(i) + NumberedTexts::kEntryText), next_text);
    EXPECT_EQ(peek_text(next_text), texts[i]);
    // The 1 is for the terminator: Ten takes 4 bytes, so Twenty starts 4 bytes after it.
    next_text += static_cast<std::uint32_t>(texts[i].size()) + 1;
  }
  // Each entry takes its text's length + 9 bytes, and the block no more.
  const std::uint32_t size = next_text - NumberedTexts::table.get();
  // The 9 bytes are 4 for the number, 4 for the text address and 1 for the terminator. Here that
  // makes 279 + 54 = 333 bytes, and one allocation must have asked for exactly that.
  EXPECT_EQ(size, 3u + 6 + 6 + 5 + 255 + 4 + 6 * 9);
  EXPECT_NE(
      std::find(g_resource_fakes.alloc_sizes.begin(), g_resource_fakes.alloc_sizes.end(), size),
      g_resource_fakes.alloc_sizes.end());
}

TEST_F(NumberedTextTable, EveryLineButACommentIsAnEntryUpToTheEndOfTheResource) {
  // A last line counts with or without its line feed. An empty line counts even when nothing
  // follows it, so a lone line feed gives 1, while an empty resource gives 0.
  const struct {
    const char* texts;
    std::int32_t count;
  } cases[] = {{"10 Ten\n", 1},        {"10 Ten", 1}, {"10 Ten\n\n", 2},
               {"#\n#\n10 Ten\n#", 1}, {"", 0},       {"\n", 1}};
  int file = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.texts);
    // The names run from T0.TXT to T5.TXT, so a case cannot pick up the file of an earlier one.
    add_texts(c.texts, "T" + std::to_string(file++) + ".TXT");
    game_call<GameFn::load_text_table>();
    EXPECT_EQ(NumberedTexts::count.get(), c.count);
    game_call<GameFn::free_text_table>();
  }
}

TEST_F(NumberedTextTable, TheStoredTextKeepsToTheLengthTheCountingPassFound) {
  // The counting format stops at the space and measures 3 characters, while the storing format
  // reads both words. The text has to be cut to the measured 3, or it would run into the text of
  // the next entry.
  poke_formats("%d %s", "%d %[^\n]");
  add_texts("10 two words\n20 x");
  game_call<GameFn::load_text_table>();
  EXPECT_EQ(text_of(10), "two");
  EXPECT_EQ(text_of(20), "x");
  EXPECT_EQ(rd32(entry(1) + NumberedTexts::kEntryText), entry(2) + 4);
}

TEST_F(NumberedTextTable, AMissingResourceEndsTheGameNamingIt) {
  // No file was added. The fake records the fatal call and the exit arrives as an exception, so
  // the record can be checked afterwards.
  EXPECT_THROW(game_call<GameFn::load_text_table>(), GuestProgramExit);
  ASSERT_EQ(g_service_fakes.fatals.size(), 1u);
  EXPECT_EQ(g_service_fakes.fatals[0].code, 1u);
  EXPECT_EQ(peek_text(g_service_fakes.fatals[0].message), "Cannot load resource TEXT.TXT");
}

TEST_F(NumberedTextTable, NoMemoryForTheTableEndsTheGame) {
  add_texts("10 Ten\n20 Twenty\n");
  const std::uint32_t table_size = 3 + 6 + 2 * 9;
  // Failing at this one size, 27 bytes, lets allocations of other sizes go through, so the message
  // must come from the table.
  g_resource_fakes.alloc_fails = [=](std::uint32_t size) { return size == table_size; };
  EXPECT_THROW(game_call<GameFn::load_text_table>(), GuestProgramExit);
  EXPECT_EQ(g_service_fakes.fatals, (std::vector<FatalCall>{{1, kNoMemoryMessage, 0xFFFFFFFF}}));
}

TEST_F(NumberedTextTable, TheInterfaceBundleIsLoadedBesideTheTexts) {
  add_texts("10 Ten\n");
  // A 16-bit count of 2 and two 32-bit offsets take 2 + 2 x 4 = 10 bytes, so the items start at
  // offset 10. Item 1 has the offset 11 and is the byte 0xBB.
  add_loose_file("hd/GAME/IFACE.BND", "IFACE.BND", kTextFileDirectory,
                 {2, 0, 10, 0, 0, 0, 11, 0, 0, 0, 0xAA, 0xBB});
  game_call<GameFn::load_text_table>();
  const std::uint32_t bundle = NumberedTexts::interface_bundle.get();
  ASSERT_NE(bundle, 0u);
  EXPECT_EQ(rd16(bundle + kBundleCount), 2u);
  EXPECT_EQ(rd8(game_call<GameFn::get_bundle_item>(bundle, 1u)), 0xBB);
}

TEST_F(NumberedTextTable, WithoutRoomForTheBundleRecordTheTextsStillLoad) {
  add_texts("10 Tens\n");
  // The table for this text takes 4 + 9 = 13 bytes, so a failure at 16 does not touch it.
  g_resource_fakes.alloc_fails = [](std::uint32_t size) { return size == 16; };
  game_call<GameFn::load_text_table>();
  EXPECT_EQ(NumberedTexts::interface_bundle.get(), 0u);
  EXPECT_EQ(text_of(10), "Tens");
}

// A line with a number and no text gives an empty text, which names no file
// any more than a number without a line does.
TEST_F(NumberedTextTable, OnlyATextThatIsThereAndNotEmptyNamesAFile) {
  add_texts("10 LAMP.SPR\n50\n");
  game_call<GameFn::load_text_table>();
  ASSERT_EQ(text_of(50), "");
  const struct {
    std::int32_t number;
    const char* file;  // nullptr: no file
  } cases[] = {{10, "LAMP.SPR"}, {50, nullptr}, {99, nullptr}};
  for (const auto& c : cases) {
    // A plain lookup of 99 would give the default text, which must not be taken for a file name.
    // The answer for it is 0, as it is for the empty text of 50.
    const std::uint32_t name = numbered_file_name(c.number);
    if (c.file != nullptr)
      EXPECT_EQ(peek_text(name), c.file) << c.number;
    else
      EXPECT_EQ(name, 0u) << c.number;
  }
}

TEST_F(NumberedTextTable, FreeingReleasesTheBundleAndTheTableAndKeepsTheCount) {
  // These addresses are not heap blocks, so the functions that release them are faked. The order
  // of the calls matters: the contents of the bundle go before its record, and the table comes
  // last.
  NumberedTexts::interface_bundle.set(0x5000);
  NumberedTexts::table.set(0x6000);
  NumberedTexts::count.set(7);
  GameCallRecorder recorder;
  recorder.fake(GameFn::free_bundle, 1);
  recorder.fake(GameFn::mem_release, 1);
  recorder.fake(GameFn::mem_free, 1);
  game_call<GameFn::free_text_table>();
  EXPECT_EQ(recorder.calls(), (std::vector<RecordedCall>{{GameFn::free_bundle, {0x5000}},
                                                         {GameFn::mem_release, {0x5000}},
                                                         {GameFn::mem_free, {0x6000}}}));
  EXPECT_EQ(NumberedTexts::interface_bundle.get(), 0u);
  EXPECT_EQ(NumberedTexts::table.get(), 0u);
  // The count stays at 7 although the table is gone, so a lookup has to test the table's address
  // before it searches. The last check of this test looks up 0 in that state.
  EXPECT_EQ(NumberedTexts::count.get(), 7);

  // With both addresses at 0 a second call has nothing to release and makes no calls.
  recorder.clear();
  game_call<GameFn::free_text_table>();
  EXPECT_TRUE(recorder.calls().empty());
  EXPECT_EQ(game_call<GameFn::get_numbered_text>(0), kDefaultText);
}
