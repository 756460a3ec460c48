// The party screen's control tree as one table, and the view switch: the
// slider sprites made once, the slide restarted, the sounds of a press and
// of the runner's own call, and view 0 before any view 1.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "game/binding/game_function.h"
#include "game/records/ui_control.h"
#include "game/partyscreen/party_screen_state.h"
#include "game/records/sprite_record.h"
#include "game/screen/frame_globals.h"
#include "game/shell/small_routines.h"
#include "runtime/machine/cpu_state.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/partyscreen/party_screen_test.h"
#include "tests/game/support/heap_expectations.h"

namespace {

// The control tests run the tree builder with its neighbours faked and turn each record made,
// handler added and layer set into a line of text, so the whole tree is compared as one ordered
// list. Records are numbered in the order they are made, and that number stands for their address
// in later lines. The view-switch tests build on the same fixture: they lay out the slide targets
// and the two switch controls in guest memory, call the switch, and check the state, sprites,
// sounds and pictures it leaves. The sliders appear with the first switch to view 1 and are reused
// afterwards, so the order of switches matters.
constexpr std::uint32_t kRoot = 0x00D00000;
constexpr std::uint32_t kHandlerEntry = 0x00D00100;
constexpr std::uint32_t kSlideSound = 0x00D10000;
constexpr std::uint32_t kClickSound = 0x00D10100;
constexpr std::uint32_t kViewPanel = 0x00D20000;

// The argument word i of the faked call that runs.
std::uint32_t argument(unsigned i) { return rd32(g_cpu.esp + 4 + 4 * i); }

// Every record the set-up makes and every handler it adds, one line each,
// in the order they were made.
class PartyControls : public PartyScreenTest {
 protected:
  void SetUp() override {
    PartyScreenTest::SetUp();
    // The root rectangles in the table follow from these sizes: 639 is the pitch less one and 479
    // the height less one.
    wr32(kScreenPitch, 640);
    wr32(kScreenHeight, 480);
    for (std::uint32_t s = 0; s < Mode1Slot::kCount; ++s) {
      // Each slot gets its own x, 10, 130, 250 and 370, so the table shows which slot a control
      // was placed from. The control is 50 wide and 145 high, so slot 1 gives 130 100 180 245.
      PartyState::slot(s).area_x().set(10 + 120 * static_cast<std::int32_t>(s));
      PartyState::slot(s).area_y().set(100);
    }
    names_[kRoot] = "root";
    // The fake returns the record's own address, as the builder goes on to use the result as the
    // new control.
    fake_neighbour(GameFn::create_control, [this](const NeighbourCall&) {
      lines_.push_back(made("c"));
      return argument(0);
    });
    fake_neighbour(GameFn::create_button, [this](const NeighbourCall&) {
      std::ostringstream line;
      // Pictures are written as their distance from `kPictures`, in decimal; hex is switched on
      // only for the action address after them.
      line << made("b") << " pictures " << argument(6) - kPictures << " "
           << argument(7) - kPictures << " " << argument(8) - kPictures << " action " << std::hex
           << argument(9);
      lines_.push_back(line.str());
      return argument(0);
    });
    fake_neighbour(GameFn::sprite_create, [this](const NeighbourCall& call) {
      // Sprites share the counter with controls and buttons, so the first sprite after `b27` is
      // `s28`.
      const std::string name = "s" + std::to_string(++count_);
      names_[call.arguments[0]] = name;
      std::ostringstream line;
      line << name << " " << std::hex << call.arguments[1] << " " << call.arguments[2];
      lines_.push_back(line.str());
      // No real creation runs, so the sequence starts at -1 here; a sequence of 0 or more seen
      // later was set by the code under test.
      Sprite(call.arguments[0]).sequence().set(-1);
      return call.arguments[0];
    });
    fake_neighbour(GameFn::control_add_handler, [this](const NeighbourCall& call) {
      const UiHandler entry(call.arguments[1]);
      // A caller value that is the address of a known record is written as that record's name,
      // otherwise as a number. This is how `s29 6 (s29)` shows a handler that is given its own
      // sprite.
      const std::uint32_t value = entry.caller_value().get();
      std::ostringstream line;
      line << "  " << name_of(call.arguments[0]) << " " << int{entry.kind().get()} << " ("
           << (names_.count(value) != 0 ? names_[value] : std::to_string(value)) << ") "
           << std::hex << entry.routine().get();
      lines_.push_back(line.str());
      return 1u;
    });
    fake_neighbour(GameFn::control_set_layer, [this](const NeighbourCall& call) {
      // Layers are negative, so the word is read as signed: -1000 rather than a huge number.
      lines_.push_back("  " + name_of(call.arguments[0]) + " layer " +
                       std::to_string(static_cast<std::int32_t>(call.arguments[1])));
      return call.arguments[1];
    });
    // These only need to be recorded; none of the tests depends on what they return.
    fake_neighbour(GameFn::run_modal_dialog);
    fake_neighbour(GameFn::sound_play);
    fake_neighbour(GameFn::sound_stop);
    fake_neighbour(GameFn::play_sound_and_wait);
  }

  std::string name_of(std::uint32_t address) const {
    // A lookup that does not insert, so asking for an unknown address leaves the map alone and
    // gives "?" in the line.
    const auto found = names_.find(address);
    return found == names_.end() ? "?" : found->second;
  }

  // "c7 of c6 1 288 2 289": a control or button and its placement; the
  // absolute rectangle is taken to be the placement.
  std::string made(const char* kind) {
    const std::string name = kind + std::to_string(++count_);
    // The name is stored before the line is written, so children and handlers that come later can
    // refer to this record.
    names_[argument(0)] = name;
    std::ostringstream line;
    line << name << " of " << name_of(argument(1));
    for (unsigned i = 2; i < 6; ++i) {
      line << " " << static_cast<std::int32_t>(argument(i));
      // The faked creation must still fill in the rectangle, four 16-bit words at offsets 32, 34,
      // 36 and 38, in case it is read back from the record.
      wr16(argument(0) + 32 + 2 * (i - 2), static_cast<std::uint16_t>(argument(i)));
    }
    return line.str();
  }

  // Keyed by guest address; a record made at an address used before takes over the name.
  std::map<std::uint32_t, std::string> names_;
  std::vector<std::string> lines_;
  // Shared by all kinds of record and never reset by the fakes, so a test that builds twice has to
  // set it back itself.
  int count_ = 0;
};

TEST_F(PartyControls, TheTreeHasItsRectanglesHandlersAndCallerValues) {
  game_call<GameFn::mode1_build_controls>(kRoot);
  std::vector<std::string> rows;
  // Five rows, 23 apart and 22 high, each with two controls carrying the row number as caller
  // value. Row 4 gives c18 and c19 from 12 + 92 = 104 to 34 + 92 = 126.
  for (int r = 0; r < 5; ++r) {
    const int item = 10 + 2 * r, walker = item + 1;
    const std::string top = std::to_string(12 + 23 * r), bottom = std::to_string(34 + 23 * r);
    rows.push_back("c" + std::to_string(item) + " of c6 60 " + top + " 196 " + bottom);
    rows.push_back("  c" + std::to_string(item) + " 3 (" + std::to_string(r) + ") 467449");
    rows.push_back("c" + std::to_string(walker) + " of c6 263 " + top + " 399 " + bottom);
    rows.push_back("  c" + std::to_string(walker) + " 3 (" + std::to_string(r) + ") 467569");
  }
  // An indented line belongs to the record it names: the handler's kind, the caller value in
  // brackets, then the routine in hex. The order is part of what is checked.
  std::vector<std::string> expected = {
      "  root 1 (0) 467a19",
      "  root 4 (0) 467a19",
      "  root 10 (0) 46810a",
      "c1 of root 0 0 639 287",
      "c2 of c1 10 100 60 245",
      "  c2 3 (0) 4677bf",
      "c3 of c1 130 100 180 245",
      "  c3 3 (1) 4677bf",
      "c4 of c1 250 100 300 245",
      "  c4 3 (2) 4677bf",
      "c5 of c1 370 100 420 245",
      "  c5 3 (3) 4677bf",
      "c6 of root 0 288 639 479",
      "c7 of c6 1 288 2 289",
      "  c7 8 (0) 466bdd",
      "c8 of c6 7 71 52 134",
      "  c8 3 (1) 468355",
      "c9 of c6 7 12 52 75",
      "  c9 3 (0) 468355"};
  // The row controls, c10 to c19, are made between the two switches and c20.
  expected.insert(expected.end(), rows.begin(), rows.end());
  for (const char* line :
       {"c20 of c6 208 5 260 57", "  c20 3 (0) 46773f", "c21 of c6 203 7 255 56",
        "b22 of c6 210 71 257 94 pictures 0 1 2 action 467015",
        "b23 of c6 210 95 257 118 pictures 3 4 5 action 4670f8", "c24 of c6 418 3 542 119",
        "  c24 3 (0) 467e6e", "  c24 6 (0) 467e6e", "  c24 7 (0) 467e6e", "  c24 1 (0) 467e6e",
        "c25 of c6 71 136 570 183", "  c25 3 (5) 4678c0",
        "b26 of c6 297 136 320 188 pictures 6 7 8 action 4673b8",
        "b27 of c6 321 136 346 188 pictures 9 10 11 action 4673fd", "s28 4f75b8 0",
        "  s28 layer -1000", "s29 4f75d9 0", "  s29 3 (0) 468036", "  s29 6 (s29) 466058",
        "  s29 7 (0) 466058"})
    expected.push_back(line);
  EXPECT_EQ(lines_, expected);
  // The state keeps addresses, and the name map turns them back into table entries. Note that the
  // switch to view 1, c8, is made before the switch to view 0, c9.
  EXPECT_EQ(names_[PartyState::panel_control.get()], "c7");
  EXPECT_EQ(names_[PartyState::switch_to_1.get()], "c8");
  EXPECT_EQ(names_[PartyState::switch_to_0.get()], "c9");
  EXPECT_EQ(names_[PartyState::up_button.get()], "b22");
  EXPECT_EQ(names_[PartyState::down_button.get()], "b23");
  EXPECT_EQ(names_[PartyState::strip_control.get()], "c25");
  EXPECT_EQ(names_[PartyState::strip_left_button.get()], "b26");
  EXPECT_EQ(names_[PartyState::strip_right_button.get()], "b27");
  EXPECT_EQ(names_[PartyState::standing_sprite.get()], "s28");
  EXPECT_EQ(names_[PartyState::door_sprite.get()], "s29");
  for (const std::uint32_t sprite :
       {PartyState::standing_sprite.get(), PartyState::door_sprite.get()})
    EXPECT_TRUE(Sprite(sprite).has_flag(Sprite::kShown));
  // A button's pictures are fetched inactive first.
  std::vector<std::uint32_t> fetched;
  for (const NeighbourCall& call : calls_of(GameFn::get_bundle_item))
    fetched.push_back(call.arguments[1]);
  EXPECT_EQ(fetched, (std::vector<std::uint32_t>{2, 1, 0, 5, 4, 3, 8, 7, 6, 11, 10, 9}));
  expect_no_heap_overruns();
}

TEST_F(PartyControls, AControlThatCannotBeAllocatedEndsTheGameAsAScreenOutOfMemory) {
  // Fatal calls gather in a global list, so it is emptied for the count below to be this test's
  // own.
  g_service_fakes.fatals.clear();
  // Only requests of exactly a button's size fail, so the plain controls before the first button
  // are still made.
  g_shell_fakes.alloc_fails_for = [](std::uint32_t size) { return size == kButtonBytes; };
  expect_game_end([] { game_call<GameFn::mode1_build_controls>(kRoot); });
  // The failure rule is global and must go before the next build, which is meant to get its
  // buttons.
  g_shell_fakes.alloc_fails_for = nullptr;
  ASSERT_EQ(g_service_fakes.fatals.size(), 1u);
  EXPECT_EQ(g_service_fakes.fatals[0].code, 6u);
  // A sprite that cannot be had is left out, without handlers.
  lines_.clear();
  // The broken-off build has already used up numbers; without this the last button would not be
  // called b27.
  count_ = 0;
  g_shell_fakes.alloc_fails_for = [](std::uint32_t size) { return size == Sprite::kBytes; };
  game_call<GameFn::mode1_build_controls>(kRoot);
  g_shell_fakes.alloc_fails_for = nullptr;
  // A sprite that could not be allocated leaves zero in the state, so code that uses these two
  // fields has to expect it.
  EXPECT_EQ(PartyState::door_sprite.get(), 0u);
  EXPECT_EQ(PartyState::standing_sprite.get(), 0u);
  // The last button is the last line, so no sprite was created and no handler or layer was set for
  // one either.
  EXPECT_EQ(lines_.back(), "b27 of c6 321 136 346 188 pictures 9 10 11 action 4673fd");
}

// Adds what the switch reads: sounds, slide targets, the two switch controls and the panel. The
// tree builder is not run; the controls are bare records at fixed addresses.
class PartyViewSwitch : public PartyControls {
 protected:
  void SetUp() override {
    PartyControls::SetUp();
    PartyState::sound(kMode1SlideSound).entry().set(kSlideSound);
    // Entry 5 of a table of 4-byte words; it is the one played when a switch is pressed.
    wr32(0x610924 + 4 * 5, kClickSound);
    wr32(kSoundVolume, 3000);
    // Slide targets: kind 0 (no destination) and kind 2.
    wr16(PartyState::kSlideTargets + 0, 60);
    // An entry is two 16-bit words, the horizontal target and then the vertical one, 4 bytes per
    // kind: kind 2 starts at 8 and kind 3 at 12. Kind 0 is therefore (60, 290) and kind 2 (300,
    // 350).
    wr16(PartyState::kSlideTargets + 2, 290);
    wr16(PartyState::kSlideTargets + 8, 300);
    wr16(PartyState::kSlideTargets + 10, 350);
    wr16(PartyState::kSlideTargets + 12, 80);
    wr16(PartyState::kSlideTargets + 14, 290);  // kind 3 goes nowhere
    for (const std::uint32_t control : {0x00D30000u, 0x00D30100u}) {
      // The left edge is taken from the address, 0 for the first control and 1 for the second, so
      // a draw call shows which switch it was for.
      UiControl(control).left().set(static_cast<std::int16_t>(control >> 8 & 0xFF));
      UiControl(control).top().set(288);
      UiControl(control).right().set(60);
      UiControl(control).bottom().set(350);
    }
    PartyState::switch_to_0.set(0x00D30000);
    PartyState::switch_to_1.set(0x00D30100);
    PartyState::panel_control.set(kViewPanel);
    // Kind 2 is the starting case because it has a destination, so no announcement mixes with the
    // other sounds.
    set_kind(2);
  }

  std::int32_t press(std::uint32_t control, std::uint32_t view) {
    // The wanted view travels in the handler's caller value, not as an argument. A `control` of 0
    // stands for the runner's own call, which makes no click.
    UiHandler(kHandlerEntry).caller_value().set(view);
    return static_cast<std::int32_t>(
        game_call<GameFn::mode1_switch_view>(control, kHandlerEntry, 0u));
  }

  static std::vector<std::uint32_t> pictures_drawn(const std::vector<NeighbourCall>& draws) {
    std::vector<std::uint32_t> drawn;
    // Argument 2 of a draw is the picture's address; taking off `kPictures` gives its number in
    // the bundle.
    for (const NeighbourCall& call : draws) drawn.push_back(call.arguments[2] - kPictures);
    return drawn;
  }
};

TEST_F(PartyViewSwitch, TheRunnersOwnSwitchToView1MakesTheSlidersAndStartsTheSlide) {
  EXPECT_EQ(press(0, 1), -2);
  EXPECT_EQ(PartyState::view.get(), 1);
  // Four sprites are made first, and only s1 gets handlers. The layers are set afterwards, with s2
  // and s3 sharing -1007.
  EXPECT_EQ(lines_, (std::vector<std::string>{
                        "s1 4f73ae 1", "  s1 3 (0) 46830c", "  s1 4 (0) 46830c",
                        "  s1 1 (0) 46830c", "s2 4f73cf 1", "s3 4f73f3 1", "s4 4f7417 1",
                        "  s1 layer -1005", "  s4 layer -1006", "  s3 layer -1007",
                        "  s2 layer -1007"}));
  const Sprite gate(PartyState::gate_sprite.get()), horizontal(PartyState::horizontal_slider.get()),
      vertical(PartyState::vertical_slider.get()), marker(PartyState::marker_sprite.get());
  EXPECT_EQ(gate.control().flags().get(), kControlOpaque);
  EXPECT_EQ(horizontal.control().flags().get(), kControlLayerGuard);
  EXPECT_EQ(vertical.control().flags().get(), kControlLayerGuard);
  EXPECT_EQ(marker.control().flags().get(), kControlOpaque);
  // The gate's sequence follows the kind, 2 here.
  EXPECT_EQ(gate.sequence().get(), 2);
  for (const Sprite& shown : {gate, horizontal, vertical}) EXPECT_TRUE(shown.has_flag(Sprite::kShown));
  // The marker is made together with the others but stays hidden after the switch.
  EXPECT_FALSE(marker.has_flag(Sprite::kShown));
  EXPECT_EQ(vertical.x().get(), 235);
  EXPECT_EQ(vertical.y().get(), 297);
  EXPECT_EQ(horizontal.x().get(), 51);
  EXPECT_EQ(horizontal.y().get(), 414);
  EXPECT_EQ(calls_of(GameFn::run_modal_dialog).size(), 1u);
  // The slide position is kept in the state as well as in the sprites, and both must agree at the
  // start: the vertical slider moves in y from 297 to 350, the horizontal one in x from 51 to 300.
  EXPECT_EQ(PartyState::vertical_y.get(), 297);
  EXPECT_EQ(PartyState::vertical_target.get(), 350);
  EXPECT_EQ(PartyState::horizontal_x.get(), 51);
  EXPECT_EQ(PartyState::horizontal_target.get(), 300);
  // The slide sound, stopped first, and no click.
  EXPECT_EQ(calls_of(GameFn::sound_stop)[0].arguments[0], kSlideSound);
  const auto played = calls_of(GameFn::sound_play);
  ASSERT_EQ(played.size(), 1u);
  EXPECT_EQ(played[0].arguments[0], kSlideSound);
  // The slide has a volume of its own, 1000, and does not take the 3000 set as the sound volume.
  EXPECT_EQ(played[0].arguments[1], 1000u);
  EXPECT_TRUE(calls_of(GameFn::play_sound_and_wait).empty());
  // Both switch pictures of view 1, each switch marked.
  const auto draws = calls_of(GameFn::draw_picture);
  EXPECT_EQ(pictures_drawn(draws), (std::vector<std::uint32_t>{14, 17}));
  // The left edges 0 and 1 tell that the view 0 switch is drawn first, with picture 14, and the
  // view 1 switch second, with 17.
  EXPECT_EQ(draws[0].arguments[0], 0u);
  EXPECT_EQ(draws[1].arguments[0], 1u);
  EXPECT_EQ(draws[1].arguments[1], 288u);
  EXPECT_EQ(calls_of(GameFn::mark_rect_dirty).size(), 2u);
}

TEST_F(PartyViewSwitch, ASlideWithoutDestinationAnnouncesItselfAndKindMinusOneTakesEntryZero) {
  struct Case {
    std::int32_t kind;
    std::int32_t sequence, horizontal_target, vertical_target;
    bool announced;
  };
  // Kind -1 reads entry 0 and also shows sequence 0, so it cannot be told from kind 0 here. The
  // three announced cases share the vertical target 290, which lies above the start at 297; kind 2
  // goes down to 350 and stays silent.
  for (const Case& c : {Case{-1, 0, 60, 290, true}, Case{0, 0, 60, 290, true},
                        Case{2, 2, 300, 350, false}, Case{3, 3, 80, 290, true}}) {
    SCOPED_TRACE(c.kind);
    set_kind(c.kind);
    // The sliders live on from case to case, but the calls must be counted for each case alone.
    clear_neighbour_calls();
    press(0, 1);
    EXPECT_EQ(Sprite(PartyState::gate_sprite.get()).sequence().get(), c.sequence);
    EXPECT_EQ(PartyState::horizontal_target.get(), c.horizontal_target);
    EXPECT_EQ(PartyState::vertical_target.get(), c.vertical_target);
    const auto announced = calls_of(GameFn::play_sound_and_wait);
    ASSERT_EQ(announced.size(), c.announced ? 1u : 0u);
    if (c.announced) {
      EXPECT_EQ(announced[0].arguments[0], 0x4F7424u);
      EXPECT_EQ(announced[0].arguments[1], 0u);
    }
  }
}

TEST_F(PartyViewSwitch, SwitchingToView1AgainKeepsTheSlidersAndRestartsTheSlide) {
  press(0, 1);
  const std::uint32_t gate = PartyState::gate_sprite.get();
  // Moves the slide away from its start and marks both parts as arrived, so values left over from
  // the first switch cannot pass for a restart.
  PartyState::vertical_y.set(340);
  PartyState::horizontal_x.set(120);
  PartyState::vertical_arrived.set(1);
  PartyState::horizontal_arrived.set(1);
  Sprite(PartyState::vertical_slider.get()).y().set(340);
  press(0x00D30100, 1);
  // Four is the total over both switches, so the second one created nothing.
  EXPECT_EQ(calls_of(GameFn::sprite_create).size(), 4u);
  EXPECT_EQ(PartyState::gate_sprite.get(), gate);
  EXPECT_EQ(PartyState::vertical_y.get(), 297);
  EXPECT_EQ(PartyState::horizontal_x.get(), 51);
  EXPECT_EQ(PartyState::vertical_arrived.get(), 0);
  EXPECT_EQ(PartyState::horizontal_arrived.get(), 0);
  EXPECT_EQ(Sprite(PartyState::vertical_slider.get()).y().get(), 297);
  // A press clicks, at the sound-effects volume.
  const auto played = calls_of(GameFn::sound_play);
  // The first switch plays the slide alone; the press adds the click and then the slide again,
  // which puts the click at index 1.
  ASSERT_EQ(played.size(), 3u);
  EXPECT_EQ(played[1].arguments[0], kClickSound);
  EXPECT_EQ(played[1].arguments[1], 3000u);
  expect_no_heap_overruns();
}

TEST_F(PartyViewSwitch, View0BeforeAnyView1HidesNothingButRedrawsTheSwitchesAndThePanel) {
  EXPECT_EQ(press(0x00D30000, 0), -2);
  EXPECT_EQ(PartyState::view.get(), 0);
  // No sliders exist yet, so there is nothing to hide and no dialog is run.
  EXPECT_TRUE(calls_of(GameFn::sprite_hide).empty());
  EXPECT_TRUE(calls_of(GameFn::run_modal_dialog).empty());
  // Each view has its own pair of switch pictures: 15 and 16 here, against 14 and 17 in view 1.
  EXPECT_EQ(pictures_drawn(calls_of(GameFn::draw_picture)), (std::vector<std::uint32_t>{15, 16}));
  EXPECT_EQ(calls_of(GameFn::mark_rect_dirty).size(), 2u);
  // The panel is not drawn by the switch itself; it is only flagged for a redraw.
  EXPECT_TRUE(UiControl(kViewPanel).has(kControlRedrawOnly));
  // After view 1, view 0 hides the sliders, the marker and then the gate.
  press(0, 1);
  // Drops the calls made by the switch to view 1, including its dialog, so the dialog counted at
  // the end belongs to the return to view 0.
  clear_neighbour_calls();
  press(0x00D30000, 0);
  std::vector<std::uint32_t> hidden;
  for (const NeighbourCall& call : calls_of(GameFn::sprite_hide)) hidden.push_back(call.arguments[0]);
  // The order is checked as well as the set: the gate goes last, after the sliders and the marker.
  EXPECT_EQ(hidden, (std::vector<std::uint32_t>{
                        PartyState::vertical_slider.get(), PartyState::horizontal_slider.get(),
                        PartyState::marker_sprite.get(), PartyState::gate_sprite.get()}));
  EXPECT_EQ(calls_of(GameFn::run_modal_dialog).size(), 1u);
}

}  // namespace
