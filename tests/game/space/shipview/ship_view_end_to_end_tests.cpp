// The ship view opened from a running mode-7 screen, through the real
// neighbours: F1 reaches the real command handler through the keyboard as a
// user's key would, the screen draws with the real primitives, text, sprites
// and 3D engine into the frame, and a click on OK writes the keys file into
// the drives of a temporary game root and goes back to the space screen.
// Only the ships' frame update is faked: they stand still.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "game/binding/game_function.h"
#include "game/crt/stream_records.h"
#include "game/records/game_clock.h"
#include "game/screen/keyboard_state.h"
#include "game/screen/text_state.h"
#include "game/records/ai_program_records.h"
#include "game/space/keys/space_keys_file.h"
#include "game/space/shipview/ship_view_state.h"
#include "runtime/host/event_pump.h"
#include "runtime/machine/dos_file_state.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/pictures/sprite_files.h"
#include "tests/game/pictures/sprite_scripts.h"
#include "tests/game/screen/input_fixtures.h"
#include "tests/game/space/keys/command_key_data.h"
#include "tests/game/space/keys/keys_file_bytes.h"
#include "tests/game/space/screen7/mode7_visit_test.h"
#include "tests/game/support/dialog_fakes.h"
#include "tests/game/support/font_builder.h"
#include "tests/game/support/heap_expectations.h"
#include "tests/game/support/resource_blob_fakes.h"
#include "tests/machine/dos_path_test.h"
#include "tests/support/pgm_images.h"
#include "tests/support/temporary_folder.h"
#include "tests/support/video_fixture.h"

namespace {

// The view's background picture and its own sound, by the names the game's
// data gives them.
constexpr std::uint32_t kBackgroundNameText = 0x4FD4B3;
constexpr std::uint32_t kRefusalSoundNameText = 0x4FD494;
constexpr const char* kBackgroundFile = "SHIPVIEW.SPR";
// The mode-7 screen's palette, which the screen takes again as the view
// closes.
constexpr std::uint32_t kMode7PaletteNameText = 0x4F8F15;

// F1, with its key word in the keyboard's table, is pressed 300 ms into the
// visit, OK (on the button row) clicked a second later.
constexpr std::uint16_t kF1ScanCode = 0x3B;
constexpr const char* kF1Script = "300:3b:40";
constexpr const char* kOkClickScript = "500,370,1300";

// The parts of the frame that the set-up draws: the key table with its
// rows' lines, and the 3D window with a pixel round it.
struct FrameArea {
  const char* name;
  std::int32_t left, top, right, bottom;
};
constexpr FrameArea kKeyTableArea{"key_table", 85, 116, 255, 340};
constexpr FrameArea kViewWindowArea{"window", kViewWindowLeft - 1, kViewWindowTop - 1,
                                    kViewWindowRight + 1, kViewWindowBottom + 1};

GreyImage frame_area(const FrameArea& area) {
  GreyImage pixels;
  for (std::int32_t y = area.top; y <= area.bottom; ++y) {
    const std::vector<std::uint8_t> row = VideoFixture::frame_row(static_cast<std::uint32_t>(y));
    pixels.insert(pixels.end(), row.begin() + area.left, row.begin() + area.right + 1);
  }
  return pixels;
}

std::string golden_path(const FrameArea& area) {
  return std::string(MERIX_TEST_DATA_DIR) + "/ship_view_" + area.name + ".pgm";
}

// The sizes of the live blocks, smallest first: the 3D view's buffers may
// move as the view changes its window, but none is lost or left behind.
std::vector<std::uint32_t> live_block_sizes() {
  std::vector<std::uint32_t> sizes;
  for (const HeapBlock& block : live_heap_blocks()) sizes.push_back(block.size);
  std::sort(sizes.begin(), sizes.end());
  return sizes;
}

// What the view saw and left: the frame's areas once set up, the live
// settings, and the game clock and heap as it opened and as it closed.
struct ViewRun {
  std::vector<GreyImage> areas;
  std::uint32_t clock_on_entry = 0, clock_on_leaving = 0;
  std::vector<std::uint32_t> heap_on_entry, heap_on_leaving;
  std::vector<std::uint32_t> settings_on_entry;
  int runs = 0;
};

class ShipViewInSpace : public Mode7TimedVisit {
 protected:
  void SetUp() override {
    Mode7TimedVisit::SetUp();
    g_view_run = {};
    use_as_game_root(game_root_);
    crt_open_standard_streams();
    plant_command_keys();
    plant_keys_file_texts();
    game_call<GameFn::space_keys_reset>();
    AiInterpreterState::player_handed_over.set(1);
    poke_keyboard_image();
    wr16(kUnshiftedKeyWords + 2 * kF1ScanCode, static_cast<std::uint16_t>(kF1ScanCode << 8));
    game_call<GameFn::install_keyboard>();

    ASSERT_TRUE(VideoFixture::start());
    VideoFixture::poke_drawing_image();
    const Bytes font = fixed_width_font(2);
    const std::uint32_t font_block = allocate(static_cast<std::uint32_t>(font.size()));
    poke_bytes(font_block, font);
    wr32(kFontTable, font_block);

    poke_control_case_tables();
    poke_sprite_script_opcode_table();
    poke_text(kBackgroundNameText, kBackgroundFile);
    g_resource_blobs.blobs[kBackgroundFile] = one_frame_sprite_file(16, 8, 77);
    poke_text(kRefusalSoundNameText, "REFUSAL.RAW");
    poke_text(kMode7PaletteNameText, "SPACE7.PAL");
    g_resource_blobs.blobs["SPACE7.PAL"] = Bytes(768);

    g_real_setup = game_function_entry(GameFn::ship_view_setup);
    g_real_view = game_function_entry(GameFn::run_ship_view);
    setup_.emplace(GameFn::ship_view_setup, &set_up_and_look);
    view_.emplace(GameFn::run_ship_view, &run_and_watch);
    // The visit ends a few frames after the view has closed.
    fake_neighbour(GameFn::ship_frame_update, [](const RecordedCall&) {
      if (g_view_run.runs != 0 && ++g_updates_after_view == 4) SpaceFrameState::leave.set(1);
      return 0u;
    });
    g_updates_after_view = 0;
  }

  void TearDown() override {
    view_.reset();
    setup_.reset();
    rt_dos_reset();
    Mode7TimedVisit::TearDown();
  }

  // The ships have model lists of one model, as the 3D engine draws them.
  void add_scene_ships() override {
    Mode7TimedVisit::add_scene_ships();
    for (std::uint32_t slot = 0; slot < ship_list().count().get(); ++slot)
      give_faces(ShipRecord(ship_list().ship(slot).get()), 1, 0);
  }

  // The keys file on drive C:, empty when there is none.
  std::string keys_file() const {
    std::ifstream file(game_root_ / "hd/KEYS.DAT", std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
  }

  static inline ViewRun g_view_run;

 private:
  static void set_up_and_look(GameFn self) {
    g_real_setup(self);
    for (const FrameArea& area : {kKeyTableArea, kViewWindowArea})
      g_view_run.areas.push_back(frame_area(area));
  }

  static void run_and_watch(GameFn self) {
    ++g_view_run.runs;
    g_view_run.clock_on_entry = game_clock();
    g_view_run.settings_on_entry = {static_cast<std::uint32_t>(kViewDetailLevel.get()),
                                    kBackdropPointsOff.get() == 0 ? 1u : 0u,
                                    kShipShadingFlags.get(), kSelectedShipMarker.get()};
    g_view_run.heap_on_entry = live_block_sizes();
    g_real_view(self);
    g_view_run.clock_on_leaving = game_clock();
    g_view_run.heap_on_leaving = live_block_sizes();
  }

  static inline HostFunction g_real_setup = nullptr;
  static inline HostFunction g_real_view = nullptr;
  static inline int g_updates_after_view = 0;
  TemporaryFolder game_root_{"ship_view"};
  VideoFixture video_;
  std::optional<ScopedGameFunction> setup_;
  std::optional<ScopedGameFunction> view_;
};

TEST_F(ShipViewInSpace, F1OpensTheViewAndOkSavesTheKeysAndGoesBackToSpace) {
  set_env("MX_KEYS", kF1Script);
  set_env("MX_CLICK", kOkClickScript);
  reset_event_pump();
  track_heap_from_now();

  EXPECT_EQ(visit(), 7u);

  ASSERT_EQ(g_view_run.runs, 1);
  ASSERT_EQ(g_view_run.areas.size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    const FrameArea& area = i == 0 ? kKeyTableArea : kViewWindowArea;
    if (std::getenv("MERIX_WRITE_SHIP_VIEW_FRAMES") != nullptr)
      write_pgm(golden_path(area), g_view_run.areas[i], area.right - area.left + 1,
                area.bottom - area.top + 1);
    EXPECT_TRUE(g_view_run.areas[i] == read_pgm(golden_path(area)))
        << "the " << area.name << " differs from " << golden_path(area);
  }
  EXPECT_EQ(log_count("test: click 500,370\n"), 1u);
  // The live settings as the view opened, the keys the defaults.
  std::vector<std::uint32_t> words = {kSpaceKeysMagic};
  words.insert(words.end(), g_view_run.settings_on_entry.begin(),
               g_view_run.settings_on_entry.end());
  for (std::uint32_t c = 0; c < kCommandKeyCount; ++c) words.push_back(bindable_code(c));
  words.push_back(kSpaceKeysMagic);
  EXPECT_EQ(keys_file(), file_words(words));
  EXPECT_EQ(g_view_run.clock_on_leaving, g_view_run.clock_on_entry);
  EXPECT_EQ(g_view_run.heap_on_leaving, g_view_run.heap_on_entry);
  // The space screen ran on: its frames after the view's.
  ASSERT_FALSE(loop_frames().empty());
  EXPECT_GT(loop_frames().back(), g_view_run.clock_on_entry);
  EXPECT_TRUE(stray_frees().empty());
  expect_no_heap_overruns();
  EXPECT_TRUE(g_service_fakes.fatals.empty());
}

}  // namespace
