/*
 * Runs the game menu's builder against a faked control system and compares the controls it makes
 * with expected ones held as constants. The fakes number the allocations and note creating calls
 * and added handlers by block address. `build` then joins these notes, in allocation order, with
 * the flags words left in guest memory, and the tests find the stored globals by block number. A
 * test that builds more than once must empty `order_` and `sizes_` before each build, because
 * `build` adds to both and block numbers follow from the length of `sizes_`.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <set>
#include <vector>

#include "game/binding/game_function.h"
#include "game/registry/registry.h"
#include "game/shell/menu_controls.h"
#include "game/records/location_record.h"
#include "runtime/machine/cpu_state.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/shell/menu_controls_test.h"

namespace {

constexpr std::uint32_t kBuilderHeap = 0x00D00000;
// Blocks lie 0x100 apart, more than the 76 bytes of the largest control expected here, so no two
// controls overlap. Allocation 1 gets 0x00D00100.
constexpr std::uint32_t kBuilderBlockBytes = 0x100;

std::uint32_t routine(GameFn handler) { return guest_address_of(handler); }

// One control as the builder made it: the creating call's words after the
// block and parent, the handlers added to it (kind, routine), its flags.
struct BuiltControl {
  GameFn made_by;
  std::vector<std::uint32_t> words;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> handlers;
  std::uint32_t flags = 0;
  friend bool operator==(const BuiltControl&, const BuiltControl&) = default;
};

void PrintTo(const BuiltControl& control, std::ostream* out) {
  *out << (control.made_by == GameFn::create_button ? "button" : "control") << " {";
  for (const std::uint32_t word : control.words) *out << word << " ";
  *out << "} handlers {";
  for (const auto& [kind, address] : control.handlers)
    *out << kind << ":" << std::hex << address << std::dec << " ";
  *out << "} flags " << std::hex << control.flags << std::dec;
}

BuiltControl plain(std::vector<std::uint32_t> rectangle,
                   std::vector<std::pair<std::uint32_t, std::uint32_t>> handlers,
                   std::uint32_t flags = 4) {
  // The added zero is the last of `create_control`'s seven arguments: block, parent, four edges
  // and this word. A plain control therefore has five words to compare.
  rectangle.push_back(0);
  return {GameFn::create_control, rectangle, handlers, flags};
}

// The creating call takes a button's routine itself, so the handler goes into the words and the
// handler list stays empty. Pictures are given by item number and turned into the fixture's
// addresses: item 12 becomes 0x00C00C00.
BuiltControl button(std::vector<std::uint32_t> rectangle, std::uint32_t a, std::uint32_t b,
                    std::uint32_t c, GameFn handler, std::uint32_t flags = 4) {
  for (const std::uint32_t picture_item : {a, b})
    rectangle.push_back(0x00C00000 + 0x100 * picture_item);
  // A zero third item stands for no picture and stays a zero word. Without this choice it would
  // become 0x00C00000, the address of picture 0.
  rectangle.push_back(c == 0 ? 0 : 0x00C00000 + 0x100 * c);
  rectangle.push_back(routine(handler));
  return {GameFn::create_button, rectangle, {}, flags};
}

const BuiltControl kLoad = plain({45, 253, 147, 271}, {{3, routine(GameFn::menu_load_button)}});
const BuiltControl kSave = plain({271, 254, 372, 271}, {{3, routine(GameFn::menu_save_button)}});
const BuiltControl kRestart =
    plain({45, 284, 146, 301}, {{3, routine(GameFn::menu_restart_button)}});
const BuiltControl kQuit = plain({273, 284, 374, 301}, {{3, routine(GameFn::menu_quit_button)}});
const BuiltControl kVolume = plain({34, 321, 176, 363}, {{3, routine(GameFn::menu_volume_button)}});
const BuiltControl kSwitch =
    button({34, 369, 176, 411}, 12, 13, 0, GameFn::menu_switch_option_button);
const BuiltControl kLevel =
    button({184, 322, 384, 365}, 6, 7, 28, GameFn::menu_level_option_button);
const BuiltControl kResume = button({264, 430, 384, 471}, 16, 17, 0, GameFn::menu_resume_button);
// Handlers are compared in the order they were added, so kind 8 must come before 3 and 1. The
// flags 0x404 are the 4 set by the creating call and 0x400 put there by the builder.
const BuiltControl kPanelMade = plain({62, 40, 358, 245},
                                      {{8, routine(GameFn::menu_panel_draw)},
                                       {3, routine(GameFn::menu_panel_click)},
                                       {1, routine(GameFn::menu_panel_click)}},
                                      0x404);
const BuiltControl kCancel = plain({166, 268, 257, 285}, {{3, routine(GameFn::menu_panel_click)}});
const BuiltControl kLightsMade =
    plain({5, 5, 10, 10}, {{8, routine(GameFn::menu_lights_draw)}}, 0x404);
const BuiltControl kStatus =
    plain({216, 21, 376, 37}, {{8, routine(GameFn::menu_status_draw)}}, 0x404);

// The builder over a control system faked as its interface promises:
// blocks from a heap of its own (the sizes asked for noted, chosen
// allocations failing), `create_control` and `create_button` set the flags
// word to 4 and keep the button's pictures, handlers are copied from the
// caller's entry.
class MenuBuilder : public MenuControlsTest {
 protected:
  void SetUp() override {
    MenuControlsTest::SetUp();
    // The globals start with a value that is neither zero nor a block, so a zero read after a
    // build proves that the builder stored it.
    for (const std::uint32_t global :
         {kMenuSwitchButton, kMenuLevelButton, kMenuResumeButton, kMenuPanel, kMenuLightsControl})
      wr32(global, 0xDEAD0000);
    recorder_.fake(GameFn::mem_alloc_2, 3, [this](const RecordedCall& call) {
      // The size is noted before the failure is decided, so a failed allocation still uses up its
      // number. If allocation 6 fails, the next one still gets block 7.
      sizes_.push_back(call.arguments[0]);
      if (failing_.contains(static_cast<std::uint32_t>(sizes_.size()))) return 0u;
      const std::uint32_t block =
          kBuilderHeap + kBuilderBlockBytes * static_cast<std::uint32_t>(sizes_.size());
      order_.push_back(block);
      return block;
    });
    // One handler body serves both creating calls. `made_by` is a copy held by each fake, as the
    // loop's own variables are gone when the builder runs.
    for (const auto& [function, arity] :
         {std::pair{GameFn::create_control, 7u}, std::pair{GameFn::create_button, 10u}})
      recorder_.fake(function, arity, [this, made_by = function](const RecordedCall& call) {
        EXPECT_EQ(call.arguments[1], kTestMenuSprite);
        const std::uint32_t control = call.arguments[0];
        wr32(control + 20, 4);
        // A button's pictures go to offsets 56, 60 and 64, past the 56 bytes of a plain control,
        // so a plain control must not be written there.
        if (made_by == GameFn::create_button)
          for (std::uint32_t k = 0; k < 3; ++k) wr32(control + 56 + 4 * k, call.arguments[6 + k]);
        // The flags stay 0 here because the builder may still change the word at offset 20;
        // `build` reads it once the builder has returned.
        built_[control] = {made_by, {call.arguments.begin() + 2, call.arguments.end()}, {}, 0};
        return control;
      });
    recorder_.fake(GameFn::control_add_handler, 2, [this](const RecordedCall& call) {
      const std::uint32_t entry = call.arguments[1];
      EXPECT_EQ(rd32(entry + 12), 0u);
      // `at` throws for an address that no creating call was given, so a handler cannot be added
      // to an unknown control unnoticed.
      built_.at(call.arguments[0]).handlers.emplace_back(rd8(entry), rd32(entry + 16));
      return 0u;
    });
  }

  std::vector<BuiltControl> build(std::uint32_t with_save) {
    game_call<GameFn::build_game_menu_controls>(kTestMenuSprite, with_save);
    std::vector<BuiltControl> controls;
    // Failed allocations are not in `order_`, so their controls are missing from the result and
    // the later ones move up. A block that was allocated but never made into a control makes `at`
    // throw.
    for (const std::uint32_t block : order_) {
      BuiltControl control = built_.at(block);
      control.flags = rd32(block + 20);
      controls.push_back(control);
    }
    return controls;
  }

  // The block of the n-th allocation (from 1).
  static std::uint32_t block(std::uint32_t n) { return kBuilderHeap + kBuilderBlockBytes * n; }

  std::vector<std::uint32_t> sizes_;
  std::set<std::uint32_t> failing_;
  std::vector<std::uint32_t> order_;
  std::map<std::uint32_t, BuiltControl> built_;
};

}  // namespace

TEST_F(MenuBuilder, MakesTheTwelveControlsInOrderAndStoresTheirGlobals) {
  EXPECT_EQ(build(1),
            (std::vector<BuiltControl>{kLoad, kSave, kRestart, kQuit, kVolume, kSwitch, kLevel,
                                       kResume, kPanelMade, kCancel, kLightsMade, kStatus}));
  // Plain controls ask for 56 bytes and buttons for 76; the three buttons are allocations 6 to 8.
  EXPECT_EQ(sizes_, (std::vector<std::uint32_t>{56, 56, 56, 56, 56, 76, 76, 76, 56, 56, 56, 56}));
  EXPECT_EQ(rd32(kMenuSwitchButton), block(6));
  EXPECT_EQ(rd32(kMenuLevelButton), block(7));
  EXPECT_EQ(rd32(kMenuResumeButton), block(8));
  EXPECT_EQ(rd32(kMenuPanel), block(9));
  EXPECT_EQ(rd32(kMenuLightsControl), block(11));
}

TEST_F(MenuBuilder, WithoutSaveLeavesOutTheSaveAndResumeButtons) {
  EXPECT_EQ(build(0), (std::vector<BuiltControl>{kLoad, kRestart, kQuit, kVolume, kSwitch, kLevel,
                                                 kPanelMade, kCancel, kLightsMade, kStatus}));
  EXPECT_EQ(rd32(kMenuResumeButton), 0u);
  // The two omitted buttons are not allocated at all, so the panel moves from the ninth block to
  // the seventh.
  EXPECT_EQ(rd32(kMenuPanel), block(7));
}

TEST_F(MenuBuilder, OptionButtonsShowTheSettingsAndTheLevelIsLockedByTheLocation) {
  struct Case {
    std::uint8_t switch_value;
    std::uint32_t level, list120, list124;
    std::uint32_t switch_picture, level_picture, level_flags;
  };
  // Any switch value but 0 shows pictures 14 and 15, as 7 does. Level pictures start at 6 + 2 x
  // level and stop at level 2, so level 9 also shows 10. A nonzero word at offset 120 or 124 of
  // the location is enough to add 0x1000 to the level button's flags.
  for (const Case& c : {Case{0, 0, 0, 0, 12, 6, 4}, Case{1, 1, 0, 0, 14, 8, 4},
                        Case{7, 2, 1, 0, 14, 10, 0x1004}, Case{0, 9, 0, 0x80, 12, 10, 0x1004}}) {
    SCOPED_TRACE(c.level);
    order_.clear();
    sizes_.clear();
    wr8(kMenuSwitchSetting, c.switch_value);
    wr32(kMenuLevelSetting, c.level);
    wr32(kTestLocation + 120, c.list120);
    wr32(kTestLocation + 124, c.list124);
    const std::vector<BuiltControl> controls = build(1);
    BuiltControl switch_button = kSwitch;
    // Words 0 to 3 are the rectangle, so 4 and 5 are the two pictures that follow the setting. The
    // third picture, in word 6, stays as in the constant.
    switch_button.words[4] = picture(c.switch_picture);
    switch_button.words[5] = picture(c.switch_picture + 1);
    BuiltControl level_button = kLevel;
    level_button.words[4] = picture(c.level_picture);
    level_button.words[5] = picture(c.level_picture + 1);
    level_button.flags = c.level_flags;
    EXPECT_EQ(controls[5], switch_button);
    EXPECT_EQ(controls[6], level_button);
  }
}

TEST_F(MenuBuilder, AControlWithoutMemoryIsLeftOutWithoutHandlersAndItsGlobalStaysZero) {
  struct Case {
    std::uint32_t failing;  // the allocation that fails
    std::uint32_t global;   // its global, or 0
  };
  for (const Case& c : {Case{1, 0}, Case{6, kMenuSwitchButton}, Case{7, kMenuLevelButton},
                        Case{8, kMenuResumeButton}, Case{9, kMenuPanel},
                        Case{11, kMenuLightsControl}, Case{12, 0}}) {
    SCOPED_TRACE(c.failing);
    order_.clear();
    sizes_.clear();
    // The old controls go too, so that a handler for a control left out cannot land on an entry
    // from the case before.
    built_.clear();
    failing_ = {c.failing};
    std::vector<BuiltControl> expected{kLoad,  kSave,   kRestart,   kQuit,   kVolume,     kSwitch,
                                       kLevel, kResume, kPanelMade, kCancel, kLightsMade, kStatus};
    expected.erase(expected.begin() + (c.failing - 1));
    EXPECT_EQ(build(1), expected);
    // Twelve requests show that the builder goes on after a failure instead of giving up.
    EXPECT_EQ(sizes_.size(), 12u);
    if (c.global != 0) {
      // The build of the case before may have left a block address here, so the zero has to be
      // stored anew.
      EXPECT_EQ(rd32(c.global), 0u);
    }
  }
}
