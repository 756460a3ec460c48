// The game from the executable's entry on: the synthetic MERIX.OVL run by
// the program runner, through the library's start-up, the real game main,
// start-up, intro, main loop and shutdown, the real `fatal_error`, the
// library, memory, resource set, video start-up and palette, timer, keyboard,
// mouse and critical-error handler, debug monitor, sound layer, fonts, movie
// catalogue, timed events and every release of the shutdown. Faked are only
// the neighbours whose data the test does not lay out (the settings file,
// cursors, sprites, the world, texts, the object manager, the space screens'
// records, the intro's movies), the screens after the start-up, and the
// dialog pass and frame flush whose calls the test counts.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "game/binding/game_function.h"
#include "game/crt/string_routines.h"
#include "game/records/resource_layout.h"
#include "game/screen/critical_error.h"
#include "game/screen/frame_globals.h"
#include "game/scripts/show_and_command_op.h"
#include "game/shell/game_startup.h"
#include "game/shell/memory.h"
#include "game/space/scene/space_scene_records.h"
#include "game/space/ships/ship_system_sets.h"
#include "game/records/location_record.h"
#include "runtime/machine/descriptors.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/mouse_driver.h"
#include "tests/game/resources/archive_builder.h"
#include "tests/game/support/program_run_test.h"
#include "tests/game/video/driver_image_builder.h"
#include "tests/support/video_fixture.h"

namespace {

constexpr std::uint32_t kLocation = 0x00700000;

// What the game's data holds at the addresses the run reads, laid out when
// the program starts (the runner clears guest memory as it loads it).
struct DataText {
  std::uint32_t address;
  std::string_view text;
};
constexpr DataText kDataTexts[] = {
    {0x502C48, "Test game 1.0"},      // the banner
    {0x4F0874, "second line"},
    {0x4F08C5, "%sGAME.CD"},          // the CD check
    {0x4F08D1, "Insert the CD\n"},
    {0x4F09A8, "No mouse driver"},
    {0x4F09D8, "EXTRA.DAT"},          // a single resource file, not there
    {0x4F09E5, "%sANIM.FLG"},         // the animation's flag file, not there
    {0x4F0867, "GAME0.SAV"},          // the initial saved game, there
    {0x4F172D, "%s%s"},
    {0x4F1362, "%s%s"},
    {0x4F1371, "%s%s"},               // the archive
    {0x4F1367, "DATA.ZIP"},
    {0x4F0C91, ".DIR"},
    {0x502CA4, std::string_view("?K\x01\x02", 4)},  // the directory's signature
    {kCdDirectoryText, "D:\\"},
    {kInstallDirectoryText, "C:\\"},
};

// Faked neighbours that only need to be called.
constexpr GameFn kFaked[] = {
    // They read data that the test does not lay out: the settings file's
    // texts and key table, the cursor sets, the sprite-name list, the world
    // database and the numbered texts.
    GameFn::read_config_file, GameFn::cursor_startup, GameFn::sprite_names_load,
    GameFn::world_startup, GameFn::load_text_table,
    // The dialog loop reads its mode cases from the game's code, which the
    // test does not lay out; the test counts its passes and the flushes
    // behind them, and the intro's two movies, which are not there.
    GameFn::run_modal_dialog, GameFn::N_hr_flush, GameFn::rt_hook_movie_play,
    // Their start-ups are answered with made-up records (the object
    // manager's and the space screens' need data the test does not have), so
    // the releases of those records are faked with them.
    GameFn::objects_shutdown, GameFn::space_mode7_shutdown, GameFn::space_mode9_shutdown,
    GameFn::ship_systems_shutdown,
};

class GameRun : public ProgramRunTest {
 protected:
  void SetUp() override {
    ProgramRunTest::SetUp();
    write_file("hd/GAME0.SAV", "saved");
    write_file("cd/GAME.CD", "cd");
    const BuiltArchive archive =
        build_archive({{"ONE.DAT", {1, 2, 3}}, {"TWO.DAT", {4}}, {"THREE.DAT", {5, 6}}});
    write_bytes("cd/DATA.ZIP", archive.archive);
    write_bytes("cd/DATA.DIR", archive.directory);

    for (const GameFn function : kFaked) recorder_.fake(function, 2);
    // The first static initialiser finds the program loaded: the data's
    // texts go in now.
    recorder_.fake(GameFn::init_screen_root, 0, [](const RecordedCall&) {
      for (const DataText& text : kDataTexts) poke_text(text.address, text.text);
      wr32(kMouseSwitch, 0);  // the vertical range is twice the frame
      wr32(kReplacedCriticalErrorOffset, 0xFFFFFFFF);  // the handler is not installed
      VideoFixture::poke_video_image();
      return 0u;
    });
    // Made-up records for the space screens and the player's systems, and a
    // current location without the object manager's start-up, all of which
    // need data the test does not lay out.
    answer(GameFn::space_mode9_startup, 0x00B00100);
    answer(GameFn::space_mode7_startup, 0x00B00200);
    answer(GameFn::ship_systems_startup, 0x00B00300);
    recorder_.fake(GameFn::objects_startup, 0, [](const RecordedCall&) {
      wr32(kCurrentLocation, kLocation);
      return 0u;
    });
    // The main loop's library block and sprites, whose resources are not
    // there.
    for (const GameFn made : {GameFn::library_bits_load, GameFn::sprite_create})
      recorder_.fake(made, 1, [](const RecordedCall& call) { return call.arguments[0]; });
    // The first screen, outside what the test checks, asks to quit.
    answer(GameFn::mode0_screen_run, 0xFF);
  }

  // The settings file sets the video switch; the video library's texts and
  // constants are the data's. The real-mode int 10h vector at that moment
  // goes to `bios_vector`.
  void set_video_switch(std::uint32_t* bios_vector) {
    recorder_.fake(GameFn::read_config_file, 0, [bios_vector](const RecordedCall&) {
      wr8(kVideoConfigurationSwitch, 1);
      for (const DataImageText& text : driver_file_texts()) poke_text(text.address, text.text);
      for (const DataImageWord& word : driver_file_words()) wr32(word.address, word.value);
      *bios_vector = g_real_mode_vectors[0x10];
      return 0u;
    });
  }

  void answer(GameFn function, std::uint32_t result) {
    recorder_.fake(function, 0, [result](const RecordedCall&) { return result; });
  }
  void write_file(std::string_view relative, std::string_view bytes) const {
    std::filesystem::create_directories(host(relative).parent_path());
    std::ofstream(host(relative), std::ios::binary) << bytes;
  }
  void write_bytes(std::string_view relative, const Bytes& bytes) const {
    write_file(relative, std::string(bytes.begin(), bytes.end()));
  }
  // Where `text` first stands in the log from `from` on (npos: nowhere).
  std::size_t in_log(std::string_view text, std::size_t from = 0) const {
    return log_text().find(text, from);
  }

  VideoFixture video_;
};

TEST_F(GameRun, StartsPlaysTheIntroQuitsAndStopsWithStatus0AfterTheBanner) {
  std::string told;
  EXPECT_EQ(run_program(told), 0);
  EXPECT_EQ(told, "");

  // The banner's two lines (written through the library's text stream) come
  // before anything of the start-up, whose first trace is the timer's vector.
  const std::size_t loaded = in_log("loaded MERIX:");
  const std::size_t banner = in_log("Test game 1.0\r\nsecond line\r\n", loaded);
  const std::size_t timer = in_log("irq: vector 08");
  ASSERT_NE(loaded, std::string::npos);
  EXPECT_LT(banner, timer);
  const std::size_t fast = in_log("timer: 72 Hz", timer);
  const std::size_t slow = in_log("timer: 18 Hz", fast);
  EXPECT_NE(slow, std::string::npos);
  EXPECT_NE(in_log("==== MERIX exit 0\n", slow), std::string::npos);
  EXPECT_EQ(log_count("game fatal:"), 0u);

  // The archive opened with the dialog pass as its callback: one pass and
  // one flush through the runtime's replacement per member.
  EXPECT_EQ(recorder_.calls_of(GameFn::run_modal_dialog).size(), 3u);
  EXPECT_EQ(recorder_.calls_of(GameFn::N_hr_flush).size(), 3u);
  EXPECT_EQ(recorder_.calls_of(GameFn::rt_hook_movie_play).size(), 2u);
  EXPECT_EQ(recorder_.calls_of(GameFn::mode0_screen_run).size(), 1u);
  EXPECT_EQ(recorder_.calls_of(GameFn::objects_shutdown).size(), 1u);  // the shutdown ran
  // The mouse moves over the frame that the video start-up described, in the
  // driver's eighths of a pixel.
  EXPECT_EQ(g_mouse_driver.max_x, 639 * 8);
  EXPECT_EQ(g_mouse_driver.max_y, 959 * 8);
}

TEST_F(GameRun, WithoutAMouseTheGameEndsWithStatus1AndTheMessageAfterTheShutdown) {
  answer(GameFn::init_mouse, 0xFFFFFFFF);
  std::string told;
  EXPECT_EQ(run_program(told), 1);
  EXPECT_EQ(told, "merix: No mouse driver\n");
  EXPECT_TRUE(boxes().empty());  // MX_HIDDEN is set for the tests

  const std::size_t reported = in_log("game fatal: No mouse driver\n");
  const std::size_t shutdown = in_log("timer: 18 Hz", reported);
  const std::size_t printed = in_log("No mouse driver\r\n", shutdown);
  const std::size_t ended = in_log("==== MERIX exit 1\n", printed);
  EXPECT_NE(reported, std::string::npos);
  EXPECT_NE(shutdown, std::string::npos);
  EXPECT_NE(printed, std::string::npos);
  EXPECT_NE(ended, std::string::npos);
  EXPECT_EQ(recorder_.calls_of(GameFn::objects_shutdown).size(), 1u);
  EXPECT_TRUE(recorder_.calls_of(GameFn::rt_hook_movie_play).empty());
  // The critical-error handler was never installed: its removal leaves the
  // vector alone.
  EXPECT_EQ(log_count("irq: vector 24"), 0u);
}

TEST_F(GameRun, WithTheVideoSwitchSetStartUpLoadsTheDriverFileAndShutdownPutsTheVectorBack) {
  std::uint32_t bios_vector = 0;
  set_video_switch(&bios_vector);
  const Bytes image = driver_image({});
  write_bytes(std::string("hd/") + kTestDriverFileName, image);
  std::uint32_t vector_while_running = 0;
  recorder_.fake(GameFn::mode0_screen_run, 0, [&vector_while_running](const RecordedCall&) {
    vector_while_running = g_real_mode_vectors[0x10];
    return 0xFFu;
  });

  std::string told;
  EXPECT_EQ(run_program(told), 0);
  EXPECT_EQ(told, "");
  const std::uint16_t segment = rd16(0x611600);
  ASSERT_NE(segment, 0u);
  EXPECT_EQ(peek_string(std::uint32_t{segment} * 16, 18), kTestDriverSignature);
  EXPECT_EQ(vector_while_running, std::uint32_t{segment} << 16 | 0x0040);
  EXPECT_EQ(g_real_mode_vectors[0x10], bios_vector);
  EXPECT_NE(bios_vector, 0u);
  EXPECT_NE(in_log("==== MERIX exit 0\n"), std::string::npos);
}

TEST_F(GameRun, ABadDriverFileEndsTheProgramWithItsMessageAndStatus1BeforeTheDevicesStart) {
  std::uint32_t bios_vector = 0;
  set_video_switch(&bios_vector);
  DriverImagePlan foreign;
  foreign.signature = "SOMETHING ELSE....";
  write_bytes(std::string("hd/") + kTestDriverFileName, driver_image(foreign));
  std::string told;
  EXPECT_EQ(run_program(told), 1);
  EXPECT_NE(in_log("VD.VID is no video driver\r\n"), std::string::npos);
  EXPECT_EQ(in_log("irq: vector 08"), std::string::npos) << "the timer was never installed";
  EXPECT_NE(in_log("==== MERIX exit 1\n"), std::string::npos);
  EXPECT_EQ(g_real_mode_vectors[0x10], bios_vector);
}

TEST_F(GameRun, TheRealStartUpMakesThePlayersShipSystemsAndTheShutdownFreesThem) {
  // The real set-up and release of the player's systems, over the library's
  // heap; every release of a block is seen on its way to the real one.
  const ScopedGameFunction startup(GameFn::ship_systems_startup,
                                   &game_function<&ship_systems_startup>);
  const ScopedGameFunction shutdown(GameFn::ship_systems_shutdown,
                                    &game_function<&ship_systems_shutdown>);
  recorder_.fake(GameFn::mem_free, 3, [](const RecordedCall& call) -> std::uint32_t {
    return mem_free(call.arguments[0]);
  });
  // The template of the player's systems, read just before the space
  // screens start.
  constexpr std::uint32_t kTemplate = 0x562A28;
  recorder_.fake(GameFn::load_indexed_resource, 1, [](const RecordedCall&) {
    for (std::uint32_t id = 0; id < 35; ++id) {
      const ShipSystem planted(kTemplate + ShipSystem::kBytes * id);
      planted.value().set(static_cast<std::int32_t>(100 + id));
      planted.maximum().set(200);
    }
    poke_text(0x4F8358, "Velmora");
    return 0u;
  });
  std::uint32_t set = 0, systems = 0;
  recorder_.fake(GameFn::ship_select_system_profile, 1, [&](const RecordedCall&) {
    const ShipSystemSet made(kPlayerShipSystemsPointer.get());
    set = made.address();
    systems = made.systems().get();
    EXPECT_EQ(made.kind().get(), 2);
    EXPECT_EQ(made.count().get(), 35);
    EXPECT_EQ(peek_text(made.name()), "Velmora");
    EXPECT_EQ(made.system(34).value().get(), 134);
    EXPECT_EQ(made.system(34).maximum().get(), 200);
    EXPECT_EQ(made.system(34).condition().get(), 134);
    EXPECT_EQ(made.regulator_system(2).get(), made.system(32).address());
    return 0u;
  });

  std::string told;
  EXPECT_EQ(run_program(told), 0);
  ASSERT_NE(set, 0u);
  const std::vector<RecordedCall> frees = recorder_.calls_of(GameFn::mem_free);
  const auto freed = [&](std::uint32_t block, std::uint32_t line) {
    return std::find(frees.begin(), frees.end(),
                     RecordedCall{GameFn::mem_free, {block, 0, line}}) != frees.end();
  };
  EXPECT_TRUE(freed(systems, 392));
  EXPECT_TRUE(freed(set, 396));
  EXPECT_EQ(log_count("game fatal:"), 0u);
}

TEST_F(GameRun, TheScriptCommandThatResetsThePlayersSystemsFirstClearsTheLevelsOfEverySystem) {
  // The real set-up of the player's systems, the real script operation with
  // its real level change and reset; the copy of the template that the
  // reset makes is seen on its way to the real one.
  const ScopedGameFunction startup(GameFn::ship_systems_startup,
                                   &game_function<&ship_systems_startup>);
  // Counted, not run: the start-up and the reset each select the profile.
  recorder_.fake(GameFn::ship_select_system_profile, 1);
  constexpr std::uint32_t kTemplate = 0x562A28;
  recorder_.fake(GameFn::load_indexed_resource, 1, [](const RecordedCall&) {
    for (std::uint32_t id = 0; id < 35; ++id) {
      const ShipSystem planted(kTemplate + ShipSystem::kBytes * id);
      planted.category().set(static_cast<std::int32_t>(1 + id % 13));
      planted.level().set(30);
      planted.level_max().set(40);
      planted.value().set(static_cast<std::int32_t>(100 + id));
      planted.maximum().set(200);
    }
    return 0u;
  });
  std::vector<std::int32_t> levels_before_reset, values_before_reset;
  recorder_.fake(GameFn::memcpy, 3, [&](const RecordedCall& call) {
    const ShipSystemSet set(kPlayerShipSystemsPointer.get());
    if (set.address() != 0 && call.arguments[0] == set.systems().get()) {
      for (std::uint32_t id = 0; id < 35; ++id) {
        levels_before_reset.push_back(set.system(id).level().get());
        values_before_reset.push_back(set.system(id).value().get());
      }
    }
    return crt_memcpy(call.arguments[0], call.arguments[1], call.arguments[2]);
  });
  // The first screen runs the command before it asks to quit; the game's
  // table of level changes names them in the order of its code.
  recorder_.fake(GameFn::mode0_screen_run, 0, [](const RecordedCall&) {
    poke_words(0x46EECC, {0x46EE39, 0x46EE4F, 0x46EE6E, 0x46EE9B});
    const ShowAndCommandInstruction op(game_call<GameFn::mem_alloc>(32u, 0u, 0u, 0u));
    op.movie().set(-1);
    op.sound().set(-1);
    op.packed_command().set(7000);
    game_call<GameFn::script_op_show_and_command>(0u, op.address());
    return 0xFFu;
  });

  std::string told;
  EXPECT_EQ(run_program(told), 0);
  EXPECT_EQ(levels_before_reset, std::vector<std::int32_t>(35, 0));
  EXPECT_EQ(values_before_reset, std::vector<std::int32_t>(35, 0));
  EXPECT_EQ(recorder_.calls_of(GameFn::ship_select_system_profile).size(), 2u);
  EXPECT_EQ(log_count("game fatal:"), 0u);
}

}  // namespace
