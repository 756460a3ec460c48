// The closing buttons of the ship view and the keys file they keep, through
// the library's streams and the DOS drives of a temporary game root.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "game/binding/game_function.h"
#include "game/debug/mouse_input.h"
#include "game/pictures/model_records.h"
#include "game/space/keys/space_keys_file.h"
#include "game/space/scene/space_scene_records.h"
#include "game/space/shipview/ship_view_state.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/crt/crt_test.h"
#include "tests/game/space/keys/command_key_data.h"
#include "tests/game/space/keys/keys_file_bytes.h"
#include "tests/game/support/game_function_fakes.h"
#include "tests/game/support/shell_service_fakes.h"

namespace {

// One ship with its 3D object and model list, a mouse record, and the
// commands' keys on entry.
constexpr std::uint32_t kShipList = 0x00A00000;
constexpr std::uint32_t kShip = 0x00A01000;
constexpr std::uint32_t kObject = 0x00A08000;
constexpr std::uint32_t kNearestModel = 0x00A09000;
constexpr std::uint32_t kMouse = 0x00A0A000;

// Bound in place of the drawing functions and the interface sound, so a click runs the real button
// and file code without a frame, a font or a sound device.
void ignore_the_call() {}

// Clicks the real buttons and checks what reaches the keys file and the live settings. The
// screen's own values, the live ones and the defaults are kept apart, so a result shows which of
// the three it came from.
class ShipViewKeysFile : public CrtTest {
 protected:
  void SetUp() override {
    CrtTest::SetUp();
    // The recorded fatals are global and would otherwise carry over from an earlier test into the
    // check that there were none.
    g_service_fakes = {};
    fakes_.install(shell_service_fake_bindings());
    for (const GameFn drawing :
         {GameFn::fill_screen_rect, GameFn::set_text_colours, GameFn::draw_text,
          GameFn::mark_rect_dirty, GameFn::ship_view_play_ui_sound})
      fakes_.install(drawing, &game_function<&ignore_the_call>);
    plant_keys_file_texts();
    plant_command_keys();
    // OK hands the shading on through this chain: list, ship, object, then the nearest model's
    // entry, whose draw flags the second test reads.
    kShipListPointer.set(kShipList);
    ShipList(kShipList).count().set(1);
    ShipList(kShipList).ship(0).set(kShip);
    ShipRecord(kShip).object_pointer().set(kObject);
    Object3D(kObject).lod_table().set(kNearestModel);
    // The screen's values differ from the defaults and from the live ones.
    ShipViewSettings::detail.set(1);
    ShipViewSettings::points.set(0);
    ShipViewSettings::shading.set(0x3800);
    ShipViewSettings::marker.set(0);
    // Keys 20 and up, distinct for each command, differ from the defaults, where command c has
    // bindable code c.
    for (std::uint32_t c = 0; c < kCommandKeyCount; ++c) command_key(c).set(bindable_code(20 + c));
  }
  void TearDown() override {
    fakes_.clear();
    CrtTest::TearDown();
  }

  // The row y = 370 is fixed and x picks the button: 100 is Defaults, 500 is OK. The result is the
  // low byte, 1 when the click was accepted and 0 when OK was refused.
  static std::uint32_t click(std::int32_t x) {
    const MouseInput mouse(kMouse);
    mouse.active().set(1);
    mouse.x().set(x);
    mouse.y().set(370);
    return game_call<GameFn::ship_view_handle_buttons>(kMouse) & 0xFF;
  }
  static std::vector<std::uint32_t> live_settings() {
    return {static_cast<std::uint32_t>(kViewDetailLevel.get()),
            static_cast<std::uint32_t>(kBackdropPointsOff.get()), kShipShadingFlags.get(),
            kSelectedShipMarker.get()};
  }

  GameFunctionFakes fakes_;
};

TEST_F(ShipViewKeysFile, DefaultsLeaveTheDefaultsInTheFileForTheNextLoad) {
  make_file("hd/KEYS.DAT", file_words(complete_file_words()));
  EXPECT_EQ(click(100), 1u);

  // The file holds the magic word, detail, points, shading and marker, then one word per command,
  // and the magic word again as its end mark.
  std::vector<std::uint32_t> words = {kSpaceKeysMagic, 0, 1, 0, 1};
  for (std::uint32_t c = 0; c < kCommandKeyCount; ++c) words.push_back(bindable_code(c));
  words.push_back(kSpaceKeysMagic);
  EXPECT_EQ(host_file("hd/KEYS.DAT"), file_words(words));
  // The directory must list this one name, so saving leaves no second file behind.
  EXPECT_EQ(names_in("hd"), (std::vector<std::string>{"KEYS.DAT"}));

  // The next scene starts from other values and loads the file.
  for (std::uint32_t c = 0; c < kCommandKeyCount; ++c) command_key(c).set(0);
  // These four values all differ from the defaults 0, 1, 0, 1, so the load has to set every one of
  // them.
  ShipViewSettings::detail.set(2);
  ShipViewSettings::points.set(0);
  ShipViewSettings::shading.set(0x3000);
  ShipViewSettings::marker.set(0);
  game_call<GameFn::space_keys_load>();
  for (std::uint32_t c = 0; c < kCommandKeyCount; ++c)
    EXPECT_EQ(command_key(c).get(), bindable_code(c)) << c;
  EXPECT_EQ(
      (std::vector<std::uint32_t>{ShipViewSettings::detail.get(), ShipViewSettings::points.get(),
                                  ShipViewSettings::shading.get(), ShipViewSettings::marker.get()}),
      (std::vector<std::uint32_t>{0, 1, 0, 1}));
  EXPECT_TRUE(g_service_fakes.fatals.empty());
}

TEST_F(ShipViewKeysFile, OkWithTwoCommandsOnOneKeyLeavesTheFileAndTheLiveSettings) {
  const std::string earlier = file_words(complete_file_words());
  make_file("hd/KEYS.DAT", earlier);
  kSelectedShipMarker.set(1);
  const std::vector<std::uint32_t> live = live_settings();
  // Gives commands 2 and 7 the same key. OK must then return 0 and change neither the file nor a
  // live setting.
  command_key(7).set(command_key(2).get());

  EXPECT_EQ(click(500), 0u);
  EXPECT_EQ(host_file("hd/KEYS.DAT"), earlier);
  EXPECT_EQ(names_in("hd"), (std::vector<std::string>{"KEYS.DAT"}));
  EXPECT_EQ(live_settings(), live);

  command_key(7).set(bindable_code(50));
  EXPECT_EQ(click(500), 1u);
  EXPECT_NE(host_file("hd/KEYS.DAT"), earlier);
  // The points switch is stored inverted: the screen's points value 0 becomes 1 in
  // kBackdropPointsOff. The other three are taken over as they are.
  EXPECT_EQ(live_settings(), (std::vector<std::uint32_t>{1, 1, 0x3800, 0}));
  EXPECT_EQ(ModelListEntry(kNearestModel).draw_flags().get(), 0x3800u);
}

}  // namespace
