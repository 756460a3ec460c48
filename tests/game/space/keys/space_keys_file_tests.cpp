// The keys file through the library's streams and the DOS drives of a
// temporary game root.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "game/binding/game_function.h"
#include "game/screen/text_state.h"
#include "game/space/keys/ship_view_key_table.h"
#include "game/space/keys/space_keys_file.h"
#include "game/space/scene/space_scene_records.h"
#include "game/crt/guest_text.h"
#include "runtime/machine/cpu_state.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/program.h"
#include "tests/game/crt/crt_test.h"
#include "tests/game/space/keys/command_key_data.h"
#include "tests/game/space/keys/keys_file_bytes.h"
#include "tests/game/support/game_function_fakes.h"
#include "tests/game/support/font_builder.h"
#include "tests/game/support/shell_service_fakes.h"
#include "tests/support/video_fixture.h"

namespace {

// Every keys file path starts with the text here, so changing it sends a save to another drive.
constexpr std::uint32_t kGameDirectory = 0x589560;
constexpr std::uint32_t kWhereFormat = 0x4FD701;
constexpr std::uint32_t kSourceFile = 0x4FD6EF;

// A scene of two ships, each with its 3D object and its model list.
constexpr std::uint32_t kShipListAddress = 0x00A00000;
constexpr std::uint32_t kShipCount = 2;
ShipRecord scene_ship(std::uint32_t slot) { return ShipRecord(0x00A01000 + 0x800 * slot); }
ModelListEntry nearest_model(std::uint32_t slot) { return ModelListEntry(0x00A09000 + 0x100 * slot); }

// Takes the place of the UI sound routine where a test presses a key but has no interest in the
// sound.
void ignore_ui_sound(std::uint32_t) {}

// Saves and loads go through to real files in the temporary root, where tests compare them byte
// for byte. Debug lines and fatal messages go to fakes, which record them.
class SpaceKeysFile : public CrtTest {
 protected:
  void SetUp() override {
    CrtTest::SetUp();
    // The record is global, so whatever an earlier test left in it has to go before this one
    // starts.
    g_service_fakes = {};
    fakes_.install(shell_service_fake_bindings());
    plant_keys_file_texts();
    plant_command_keys();
    game_call<GameFn::space_keys_reset>();
    plant_scene();
    // Points starts at 1, unlike the other settings, which the tests expect to be 0 before a load.
    ShipViewSettings::points.set(1);
    kSelectedShipMarker.set(0);
  }
  void TearDown() override {
    // The fakes are removed before the base class takes down the machine they are installed in.
    fakes_.clear();
    CrtTest::TearDown();
  }

  static void plant_scene() {
    kShipListPointer.set(kShipListAddress);
    const ShipList ships(kShipListAddress);
    ships.count().set(kShipCount);
    // A third ship past the count, which no walk may reach.
    for (std::uint32_t slot = 0; slot <= kShipCount; ++slot) {
      // Applying the shading follows a chain from the list through the ship and its 3D object to
      // the model list, whose first entry holds the flags. Flags of 0x300 differ from the shadings
      // the tests use, so an entry that was not reached can be told apart.
      const std::uint32_t object = 0x00A08000 + 0x100 * slot;
      ships.ship(slot).set(scene_ship(slot).address());
      scene_ship(slot).object_pointer().set(object);
      Object3D(object).lod_table().set(nearest_model(slot).address());
      nearest_model(slot).draw_flags().set(0x300);
    }
  }

  // The keys and settings that complete_file_words() holds.
  static void set_complete_file_values() {
  // These values must stay equal to those in complete_file_words(), because a save of them is
  // compared with its bytes.
  for (std::uint32_t c = 0; c < kCommandKeyCount; ++c) command_key(c).set(0x2000 + 0x100 * c);
  ShipViewSettings::detail.set(1);
  ShipViewSettings::points.set(2);
  ShipViewSettings::shading.set(0x3000);
  ShipViewSettings::marker.set(1);
  }

  static std::vector<std::uint32_t> command_keys() {
    std::vector<std::uint32_t> keys;
    for (std::uint32_t c = 0; c < kCommandKeyCount; ++c) keys.push_back(command_key(c).get());
    return keys;
  }
  // The bindings right after a reset, where command c has the code of bindable key c.
  static std::vector<std::uint32_t> default_keys() {
    std::vector<std::uint32_t> keys;
    for (std::uint32_t c = 0; c < kCommandKeyCount; ++c) keys.push_back(bindable_code(c));
    return keys;
  }
  static std::vector<std::uint32_t> settings() {
    return {ShipViewSettings::detail.get(), ShipViewSettings::points.get(),
            ShipViewSettings::shading.get(), ShipViewSettings::marker.get()};
  }
  // The live values the settings reach: detail, points off, shading, and
  // the nearest model's flags of ships 0, 1 and of the one past the count.
  static std::vector<std::uint32_t> applied() {
    // Points are stored in the opposite sense here: a points setting of 0 gives 1, and a setting
    // of 2 gives 0.
    return {static_cast<std::uint32_t>(kViewDetailLevel.get()),
            static_cast<std::uint32_t>(kBackdropPointsOff.get()), kShipShadingFlags.get(),
            nearest_model(0).draw_flags().get(), nearest_model(1).draw_flags().get(),
            nearest_model(2).draw_flags().get()};
  }

  // Loads; true when the game ended, which must be with the bad-file
  // message for C:\KEYS.DAT after its two debug lines.
  static bool load_ends_the_game() {
    // The game ends by a C++ exception, which skips the guest code that would restore its stack
    // pointer. Putting the saved value back lets the test go on calling the game.
    const std::uint32_t esp = g_cpu.esp;
    try {
      game_call<GameFn::space_keys_load>();
      return false;
    } catch (const GuestProgramExit&) {
      g_cpu.esp = esp;
    }
    EXPECT_EQ(g_service_fakes.print_formats,
              (std::vector<std::string>{"%s\n", "%s %d\n"}));
    // The checks above do not stop the test when they fail, so the sizes are tested before the
    // entries are read.
    if (g_service_fakes.prints.size() == 2) {
      EXPECT_EQ(g_service_fakes.prints[1],
                (std::vector<std::uint32_t>{kWhereFormat, kSourceFile, 1751}));
    }
    EXPECT_EQ(g_service_fakes.fatal_messages,
              (std::vector<std::string>{"bad keys file C:\\KEYS.DAT"}));
    if (!g_service_fakes.fatals.empty()) {
      EXPECT_EQ(g_service_fakes.fatals[0].code, 0u);
      // The first debug line and the fatal call are handed the same message address, not two
      // copies of the text.
      EXPECT_EQ(g_service_fakes.prints[0][1], g_service_fakes.fatals[0].message);
    }
    return true;
  }

  GameFunctionFakes fakes_;
};

TEST_F(SpaceKeysFile, AMissingFileKeepsTheDefaultsAndAppliesTheSettings) {
  // Values unlike those of a saved file, so that the live values can come from nowhere but these
  // settings.
  ShipViewSettings::detail.set(2);
  ShipViewSettings::points.set(0);
  ShipViewSettings::shading.set(0x3800);
  game_call<GameFn::space_keys_load>();
  EXPECT_EQ(command_keys(), default_keys());
  // With no file the load still applies what is set: points 0 turns the backdrop points off, and
  // 0x3800 reaches the flags of ships 0 and 1. The third entry keeps its 0x300.
  EXPECT_EQ(applied(), (std::vector<std::uint32_t>{2, 1, 0x3800, 0x3800, 0x3800, 0x300}));
  EXPECT_TRUE(g_service_fakes.prints.empty());
  // A load that finds no file does not create one.
  EXPECT_TRUE(names_in("hd").empty());
}

TEST_F(SpaceKeysFile, SavedKeysAndSettingsComeBackWordForWord) {
  set_complete_file_values();
  game_call<GameFn::space_keys_save>();
  EXPECT_EQ(host_file("hd/KEYS.DAT"), file_words(complete_file_words()));
  // No temporary file is left beside the finished one.
  EXPECT_EQ(names_in("hd"), (std::vector<std::string>{"KEYS.DAT"}));

  // Keys and settings are put back to other values, so the comparisons below can pass just through
  // what the load reads.
  game_call<GameFn::space_keys_reset>();
  for (const GuestField<std::uint32_t>& setting :
       {ShipViewSettings::detail, ShipViewSettings::points, ShipViewSettings::shading,
        ShipViewSettings::marker})
    setting.set(0);
  game_call<GameFn::space_keys_load>();
  EXPECT_EQ(settings(), (std::vector<std::uint32_t>{1, 2, 0x3000, 1}));
  const std::vector<std::uint32_t> saved = complete_file_words();
  // Words 0 to 4 are the magic and the four settings and the last word is the closing magic, which
  // leaves the sixteen keys between them.
  EXPECT_EQ(command_keys(), std::vector<std::uint32_t>(saved.begin() + 5, saved.end() - 1));
  EXPECT_EQ(applied(), (std::vector<std::uint32_t>{1, 0, 0x3000, 0x3000, 0x3000, 0x300}));
  EXPECT_EQ(kSelectedShipMarker.get(), 0) << "the marker is kept, not applied";
  EXPECT_TRUE(g_service_fakes.prints.empty());
}

TEST_F(SpaceKeysFile, AFileCutShortAfterTheMagicKeepsWhatWasRead) {
  struct Case {
    std::size_t words;
    std::vector<std::uint32_t> settings;
    std::uint32_t commands_read;
  };
  // Settings before the load: 0, 1, 0, 0.
  const Case cases[] = {
      {1, {0, 1, 0, 0}, 0},
      {3, {1, 2, 0, 0}, 0},
      {10, {1, 2, 0x3000, 1}, 5},
      {21, {1, 2, 0x3000, 1}, 16},
  };
  const std::vector<std::uint32_t> complete = complete_file_words();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.words);
    make_file("hd/KEYS.DAT",
              file_words({complete.begin(), complete.begin() + static_cast<long>(c.words)}));
    // A load leaves alone what the file does not reach, so the starting values have to be set
    // again for each length.
    game_call<GameFn::space_keys_reset>();
    for (const GuestField<std::uint32_t>& setting :
         {ShipViewSettings::detail, ShipViewSettings::shading, ShipViewSettings::marker})
      setting.set(0);
    ShipViewSettings::points.set(1);
    game_call<GameFn::space_keys_load>();
    EXPECT_EQ(settings(), c.settings);
    std::vector<std::uint32_t> keys = default_keys();
    // Key k is word 5 + k of the file.
    for (std::uint32_t k = 0; k < c.commands_read; ++k) keys[k] = complete[5 + k];
    EXPECT_EQ(command_keys(), keys);
    // A short file is no error once its first magic has been read.
    EXPECT_TRUE(g_service_fakes.fatals.empty());
  }
}

TEST_F(SpaceKeysFile, AWrongMagicEndsTheGame) {
  std::vector<std::uint32_t> wrong_first = complete_file_words();
  // One off is enough to be refused, and the check comes before any setting or key is stored.
  wrong_first[0] = kSpaceKeysMagic + 1;
  make_file("hd/KEYS.DAT", file_words(wrong_first));
  EXPECT_TRUE(load_ends_the_game());
  EXPECT_EQ(settings(), (std::vector<std::uint32_t>{0, 1, 0, 0})) << "nothing more is read";
  EXPECT_EQ(command_keys(), default_keys());

  // load_ends_the_game() compares the whole record, so the messages of the previous load must be
  // cleared.
  g_service_fakes = {};
  make_file("hd/KEYS.DAT", "");
  EXPECT_TRUE(load_ends_the_game()) << "an empty file has no magic";

  g_service_fakes = {};
  std::vector<std::uint32_t> wrong_last = complete_file_words();
  // The closing magic may be missing but not wrong. By the time it is checked, the settings and
  // keys have been stored, and they are not taken back.
  wrong_last.back() = 0;
  make_file("hd/KEYS.DAT", file_words(wrong_last));
  EXPECT_TRUE(load_ends_the_game());
  EXPECT_EQ(settings(), (std::vector<std::uint32_t>{1, 2, 0x3000, 1})) << "the values read stay";
  EXPECT_EQ(command_keys()[15], 0x2000u + 0x100 * 15);
  EXPECT_EQ(host_file("hd/KEYS.DAT"), file_words(wrong_last)) << "the file is left alone";
}

TEST_F(SpaceKeysFile, ASaveThatCannotBeWrittenLeavesADebugLineAndTheEarlierFile) {
  make_file("cd/KEYS.DAT", "earlier");
  // Drive D: is the "cd" folder of the temporary root, and a save there fails. The failure is not
  // fatal: the game prints one line naming the path and goes on with its bindings unchanged.
  poke_text(kGameDirectory, "D:\\");
  game_call<GameFn::space_keys_save>();
  ASSERT_EQ(g_service_fakes.prints.size(), 1u);
  EXPECT_EQ(g_service_fakes.print_formats[0], "no keys %s\n");
  EXPECT_EQ(read_guest_text(g_service_fakes.prints[0][1]), "D:\\KEYS.DAT");
  EXPECT_TRUE(g_service_fakes.fatals.empty());
  EXPECT_EQ(host_files("cd"), (std::map<std::string, std::string>{{"KEYS.DAT", "earlier"}}));
  EXPECT_EQ(command_keys(), default_keys());
}

TEST_F(SpaceKeysFile, ASaveReplacesTheEarlierFileAndLeavesItsNeighbours) {
  // 200 bytes are more than the 88 of a keys file, so the size check would show any tail of the
  // old contents left behind.
  make_file("hd/KEYS.DAT", std::string(200, 'x'));
  make_file("hd/OTHER.DAT", "another file");
  game_call<GameFn::space_keys_save>();
  const std::map<std::string, std::string> files = host_files("hd");
  EXPECT_EQ(files.at("KEYS.DAT").size(), kSpaceKeysFileBytes);
  EXPECT_EQ(files.at("OTHER.DAT"), "another file");
  // Two files mean that the save took its temporary name away again.
  EXPECT_EQ(files.size(), 2u);
}

// Saves cut short leave files under the temporary names. With every name
// taken, a save writes over one that its magic begins, as far as it got, and
// no other file; with none of those, it fails, says so in the log and leaves
// every file as it was.
TEST_F(SpaceKeysFile, WithEveryTemporaryNameTakenASaveWritesOverOnlyALeftOverOfItsOwn) {
  const std::string complete = file_words(complete_file_words());
  std::vector<std::uint32_t> other_magic = complete_file_words();
  // Flipping the lowest bit makes a file of the right shape that does not begin with the magic.
  // The one under "KEYS.DA_" has the right bytes but starts one byte late, so it does not begin
  // with it either.
  other_magic.front() ^= 1;
  const std::map<std::string, std::string> users_files{{"KEYS.DA$", "the user's notes"},
                                                       {"KEYS.DA#", file_words(other_magic)},
                                                       {"KEYS.DA!", "more notes"},
                                                       {"KEYS.DA_", complete.substr(1)}};
  for (const auto& [name, bytes] : users_files) make_file("hd/" + name, bytes);
  make_file("hd/KEYS.DAT", "earlier");
  // Ten bytes hold the magic, the detail and half of the points, which is enough for the file to
  // be known as a left-over.
  make_file("hd/KEYS.DA~", complete.substr(0, 10));  // a save cut short
  set_complete_file_values();
  game_call<GameFn::space_keys_save>();
  // The left-over is not expected here: it was written over and then became KEYS.DAT, so its
  // temporary name is gone.
  std::map<std::string, std::string> saved = users_files;
  saved["KEYS.DAT"] = complete;
  EXPECT_EQ(host_files("hd"), saved);
  EXPECT_EQ(log_count("files: every temporary name of C:\\KEYS.DAT is taken; C:\\KEYS.DA~, "
                      "left by a write of it cut short, is written over"),
            1u);
  EXPECT_TRUE(g_service_fakes.prints.empty());

  // Now the fifth name holds a user's file too, so no name is left for the save to use.
  make_file("hd/KEYS.DA~", "notes of the user's too");
  const std::map<std::string, std::string> before = host_files("hd");
  game_call<GameFn::space_keys_save>();
  EXPECT_EQ(host_files("hd"), before);
  EXPECT_EQ(log_count("files: C:\\KEYS.DAT is not replaced: every temporary name beside it "
                      "names a file that is not its own (move or delete those files)"),
            1u);
  // The first save printed nothing, so this one line belongs to the save that failed.
  ASSERT_EQ(g_service_fakes.prints.size(), 1u);
  EXPECT_EQ(g_service_fakes.print_formats[0], "no keys %s\n");
}

// The frame from (84, 115), 44 by 20 pixels: '.' untouched, 'k' and 'c' the
// key and command cells, '#' the grid, 'T' and 't' the key and command texts.
std::vector<std::string> table_corner() {
  constexpr std::uint8_t kUntouched = 0xEE;
  std::vector<std::string> rows;
  for (std::uint32_t y = 115; y < 135; ++y) {
    std::string line;
    for (std::uint32_t x = 84; x < 128; ++x) {
      // The frame holds one byte per pixel, row after row.
      switch (rd8(VideoFixture::kFrame + y * VideoFixture::kWidth + x)) {
        case kUntouched: line += '.'; break;
        case 168: line += 'k'; break;
        case 169: line += 'c'; break;
        case 170: line += '#'; break;
        case 172: line += 'T'; break;
        case 173: line += 't'; break;
        // A colour that has no letter shows up as '?' in the comparison instead of passing for a
        // known one.
        default: line += '?';
      }
    }
    rows.push_back(line);
  }
  return rows;
}

TEST_F(SpaceKeysFile, AKeyBoundOnTheTableIsSavedLoadedAndDrawn) {
  // A nonzero capture time puts row 1 in capture from the start, so the first key is bound to
  // command 1.
  KeyTableState state{.selected_row = 1, .capture_time = 1};
  fakes_.install(GameFn::ship_view_play_ui_sound, &game_function<&ignore_ui_sound>);
  VideoFixture::describe_frame();
  VideoFixture::poke_drawing_image();
  // 0xEE is none of the table's colours, so pixels the table leaves alone stay recognisable.
  poke_bytes(VideoFixture::kFrame, Bytes(VideoFixture::kWidth * VideoFixture::kHeight, 0xEE));
  constexpr std::uint32_t kFont = 0x00A20000;
  poke_bytes(kFont, fixed_width_font(2));  // every character two pixels, one row
  wr32(kFontTable, kFont);
  // The font is selected after its address is in the table, since the selection looks it up there.
  game_call<GameFn::select_font>(0u);

  key_table_key(state, bindable_code(40));
  ASSERT_EQ(command_key(1).get(), bindable_code(40));
  game_call<GameFn::space_keys_save>();

  // A fresh start: the keys and settings of guest memory are gone.
  for (std::uint32_t at = 0x611380; at < 0x6114A4; ++at) wr8(at, 0);
  // The load walks the ship list to apply the shading, so the list's address must be in place
  // again before it.
  kShipListPointer.set(kShipListAddress);
  game_call<GameFn::space_keys_reset>();
  game_call<GameFn::space_keys_load>();
  EXPECT_EQ(game_call<GameFn::space_key_to_command>(bindable_code(40)), 1u);
  // Key 1 was the default of command 1. The loaded binding replaced it, so no command answers to
  // it now.
  EXPECT_EQ(static_cast<std::int32_t>(game_call<GameFn::space_key_to_command>(bindable_code(1))),
            -1);

  game_call<GameFn::ship_view_draw_key_table>();
  const std::vector<std::string> corner = {
      "............................................",  // 115
      ".###########################################",  // 116: row 0
      ".#kkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkk#ccccccc",
      ".#kkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkk#ccccccc",
      ".#kkkkTTTTkkkkkkkkkkkkkkkkkkkkkkkkkk#ccccttt",  // "K2", "command 0"
      ".#kkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkk#ccccccc",
      ".#kkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkk#ccccccc",
      ".#kkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkk#ccccccc",
      ".#kkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkk#ccccccc",
      ".#kkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkk#ccccccc",
      ".#kkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkk#ccccccc",
      ".#kkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkk#ccccccc",
      ".#kkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkk#ccccccc",
      ".#kkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkk#ccccccc",
      ".#kkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkk#ccccccc",
      ".###########################################",  // 130: row 1
      ".#kkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkk#ccccccc",
      ".#kkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkk#ccccccc",
      ".#kkkkTTTTTTkkkkkkkkkkkkkkkkkkkkkkkk#ccccttt",  // "K42", "command 1"
      ".#kkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkk#ccccccc",
  };
  EXPECT_EQ(table_corner(), corner);
}

}  // namespace
