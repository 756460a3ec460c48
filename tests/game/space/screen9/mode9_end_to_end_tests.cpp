// A visit of the mode-9 screen through the real set-up and release: the
// panels built from the item tables with the bitmaps of a bundle served by
// the resource fakes, the real mouse record and the real flush to the
// banked VESA driver; the frame loop (faked) draws panel 0 and leaves. The
// picture of the panel lands in the frame and in video memory, and the heap
// is back where it was.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "game/binding/game_function.h"
#include "runtime/machine/descriptors.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/space/panel_test.h"
#include "tests/game/space/screen9/mode9_bundle.h"
#include "tests/game/support/heap_expectations.h"
#include "tests/support/video_fixture.h"

namespace {

constexpr std::uint32_t kFirstPictureBitmap = 27;

class Mode9EndToEnd : public PanelTest {
 protected:
  void SetUp() override {
    PanelTest::SetUp();
    rt_load_segment(SegmentRegister::ds, kFlatDataSelector);
    rt_load_segment(SegmentRegister::es, kFlatDataSelector);
    serve_mode9_bundle();
    set_rect(PanelPicture(PanelItemTables::mode9_picture_items).rect(), 200, 300, 201, 301);
    for (const GameFn neighbour :
         {GameFn::apply_palette_resource, GameFn::ship_setup_systems, GameFn::ship_clear_systems,
          GameFn::ship_select_system_profile, GameFn::sound_service_queues,
          GameFn::space_teardown})
      fake_neighbour(neighbour);
    fake_neighbour(GameFn::space_mode9_frame_loop, [this](const RecordedCall&) {
      game_call<GameFn::panel_draw_panel>(mode9_screen().panel(0).address());
      drawn_ = region(199, 299, 4, 4);
      game_call<GameFn::flush_dirty_rows>();
      video_ = VideoFixture::video_bytes(300 * 640 + 199, 4);
      kSpaceNextMode.set(0);
      return 0u;
    });
    kCurrentSpaceScreen.set(kMode9SpaceScreen);
    kSpaceScreenFlags.set(0);
  }

  VideoFixture video_fixture_;
  PixelRows drawn_;
  std::vector<std::uint8_t> video_;
};

TEST_F(Mode9EndToEnd, AVisitDrawsThePanelAndLeavesNothingBehind) {
  ASSERT_TRUE(VideoFixture::start());
  g_shell_fakes.guarded = true;

  EXPECT_EQ(game_call<GameFn::run_space_mode9>(), 0u);

  const char letter = static_cast<char>('A' + kFirstPictureBitmap % 26);
  const std::string pixels(2, letter);
  EXPECT_EQ(drawn_, (PixelRows{"....", "." + pixels + ".", "." + pixels + ".", "...."}));
  EXPECT_EQ(video_, (std::vector<std::uint8_t>{kPanelBackground, static_cast<std::uint8_t>(letter),
                                               static_cast<std::uint8_t>(letter),
                                               kPanelBackground}));
  EXPECT_EQ(mode9_screen().not_set_up().get(), 1);
  EXPECT_EQ(kSpaceScreenFlags.get(), 0);
  EXPECT_EQ(kCurrentSpaceScreen.get(), 0);
  EXPECT_EQ(kMode9BitmapBundle.get(), 0u);
  EXPECT_TRUE(live_heap_blocks().empty());
  EXPECT_TRUE(g_shell_fakes.bad_frees.empty());
  expect_no_heap_overruns();
  EXPECT_TRUE(unreleased_blobs().empty());
  EXPECT_TRUE(g_service_fakes.fatals.empty());
}

}  // namespace
