/*
 * Plays whole visits to the game menu, from opening it to its closing result, over a faked control
 * system, screen and sound. A test writes a visit as a list of steps; run_menu stores it and calls
 * the menu, whose modal dialog lands in run_script, which feeds clicks and keys to the handlers
 * the menu registered. Those are found through controls_, which fills while the menu creates its
 * controls, so a step can look its control up only when it runs. Installed files outlast a visit,
 * so one test can save, reopen and load.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "game/binding/game_function.h"
#include "game/registry/registry.h"
#include "game/crt/guest_text.h"
#include "game/records/ui_control.h"
#include "game/shell/game_menu.h"
#include "game/shell/menu_controls.h"
#include "game/shell/saved_games.h"
#include "game/records/location_record.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/shell/saved_game_test.h"
#include "tests/game/support/character_class_table.h"
#include "tests/game/support/full_disk_streams.h"
#include "tests/game/support/game_call_recorder.h"

namespace {

// Guest addresses for what the fakes hand out. The handler copies have 0x80000 bytes before they
// would run into the event block, and both they and the heap only grow during a test.
constexpr std::uint32_t kEndToEndHeap = 0x00D00000;
constexpr std::uint32_t kEndToEndHandlers = 0x00E00000;
constexpr std::uint32_t kEndToEndEvent = 0x00E80000;
constexpr std::uint32_t kEndToEndPictures = 0x00E90000;
constexpr std::uint32_t kEndToEndClick = 0x00EA0000;
// The menu's place on the screen. Every control's rectangle is counted from it, and so are the y
// values that row() computes.
constexpr std::int16_t kEndToEndSpriteX = 108, kEndToEndSpriteY = 1;

// One control as the faked control system keeps it: the handler entries
// copied into its own memory, and for a push button its routine, which its
// standard kind-3 handler calls.
struct DriverControl {
  std::uint32_t address;
  // Guest addresses of the handler copies, in the order they were added, which is also the order
  // dispatch tries them in.
  std::vector<std::uint32_t> entries;
  // 0 for a control that is not a push button; dispatch and click tell the two apart by it.
  std::uint32_t button_routine = 0;
};

// The control system faked from what it promises, and a dialog loop that
// plays a script: each step is an event that the driver hands to the
// handlers through the map as the dispatch does; after each step every
// control marked for redrawing is drawn (kind 8) and the sprite's per-pass
// handler runs (kind 10). The first result of 0 or more ends the dialog.
class MenuEndToEnd : public SavedGameTest {
 protected:
  using Step = std::function<std::int32_t()>;

  void SetUp() override {
    SavedGameTest::SetUp();
    // The format behind the untouched descriptions: the save test finds "Slot 1" to "Slot 9" in
    // the directory.
    poke_text(0x4F0333, "Slot %d");
    poke_text(0x4F022A, "_");
    // Loading reports this location twice: as the number in the location record and in the low
    // byte of the menu's result, 0xFF00 | 42.
    g_serializers[0].location = 42;
    // Without the class table the menu could not tell which typed characters are printable.
    poke_printable_classes();
    fake_control_system();
    fake_screen_and_sound();
  }

  void fake_control_system() {
    // The arguments are the control's own address, its parent and a rectangle counted from the
    // parent's corner. The caller supplies the memory, so its address comes back as the result.
    recorder_.fake(GameFn::create_control, 7, [this](const RecordedCall& call) {
      const auto& a = call.arguments;
      add_control(a[0], a[1], {a[2], a[3], a[4], a[5]});
      return a[0];
    });
    recorder_.fake(GameFn::create_button, 10, [this](const RecordedCall& call) {
      const auto& a = call.arguments;
      add_control(a[0], a[1], {a[2], a[3], a[4], a[5]}).button_routine = a[9];
      // Arguments 6 to 8 go into the button's words at offsets 56, 60 and 64; the reference from
      // add_control has been used up by then, so nothing depends on it staying valid.
      for (std::uint32_t k = 0; k < 3; ++k) wr32(a[0] + 56 + 4 * k, a[6 + k]);
      return a[0];
    });
    // Copies the entry byte by byte, so a caller may reuse its own memory for the next one.
    // Handlers have to be added after their control was created, or control_at fails the test.
    recorder_.fake(GameFn::control_add_handler, 2, [this](const RecordedCall& call) {
      const std::uint32_t copy = handler_top_;
      handler_top_ += UiHandler::kBytes;
      for (std::uint32_t i = 0; i < UiHandler::kBytes; ++i)
        wr8(copy + i, rd8(call.arguments[1] + i));
      control_at(call.arguments[0]).entries.push_back(copy);
      return 0u;
    });
    // Marks every control that can draw, whatever area was asked for. Nothing is drawn here:
    // run_script does that once the current step has returned.
    recorder_.fake(GameFn::invalidate_control, 4, [this](const RecordedCall&) {
      for (const DriverControl& control : controls_)
        if (has_handler(control, kDrawHandler))
          UiControl(control.address).add_flags(kControlRedraw);
      return 0u;
    });
    // The script's result becomes the dialog's result, and so what the menu sees when its dialog
    // closes.
    recorder_.fake(GameFn::run_modal_dialog, 2,
                   [this](const RecordedCall&) { return run_script(); });
    // Hands out zeroed blocks from a rising address, each size rounded up to a multiple of 256: a
    // request for 0x120 bytes moves the top by 0x200.
    recorder_.fake(GameFn::mem_alloc_2, 3, [this](const RecordedCall& call) {
      const std::uint32_t block = heap_top_;
      heap_top_ += (call.arguments[0] + 0xFF) & ~0xFFu;
      for (std::uint32_t i = 0; i < call.arguments[0]; ++i) wr8(block + i, 0);
      return block;
    });
    // The rectangle must stand before the menu adds children, since add_control reads the parent's
    // corner. The sprite is entered in controls_ like any other control, so that handlers can be
    // added to it.
    recorder_.fake(GameFn::sprite_create, 3, [this](const RecordedCall& call) {
      const UiControl sprite(call.arguments[0]);
      sprite.left().set(kEndToEndSpriteX);
      sprite.top().set(kEndToEndSpriteY);
      sprite.right().set(kEndToEndSpriteX + 439);
      sprite.bottom().set(kEndToEndSpriteY + 478);
      controls_.push_back({call.arguments[0], {}});
      return call.arguments[0];
    });
    // These calls answer with their first argument, so a caller that goes on with the returned
    // address keeps the one it passed.
    for (const GameFn returns_first : {GameFn::load_bundle, GameFn::free_bundle,
                                       GameFn::destroy_control_group, GameFn::sprite_delete})
      recorder_.fake(returns_first, 2, [](const RecordedCall& call) { return call.arguments[0]; });
  }

  void fake_screen_and_sound() {
    // Each item number gets its own address, 16 bytes apart, with the same header word in each;
    // item 25 lies at 0x190 past the base.
    recorder_.fake(GameFn::get_bundle_item, 2, [](const RecordedCall& call) {
      const std::uint32_t picture = kEndToEndPictures + 0x10 * call.arguments[1];
      wr32(picture, 0x00080010);
      return picture;
    });
    recorder_.fake(GameFn::sound_load, 3, [](const RecordedCall&) { return kEndToEndClick; });
    // Keeps each drawn text, so a test can ask whether the player got to see a description or a
    // message.
    recorder_.fake(GameFn::draw_text, 3, [this](const RecordedCall& call) {
      drawn_.push_back(read_guest_text(call.arguments[2]));
      return 0u;
    });
    // Eight units for each character: a description of 30 characters measures 240, below the 256
    // at which the menu still accepts a key, so width never stops the typing in these tests.
    recorder_.fake(GameFn::measure_text, 2,
                   [](const RecordedCall& call) { return 8 * call.arguments[1]; });
    recorder_.fake(GameFn::key_poll_scan, 0, [](const RecordedCall&) { return 0u; });
    // From here on the calls are only recorded; the tests of whole visits look at files, texts and
    // results instead.
    for (const GameFn recorded : {GameFn::sound_play, GameFn::set_text_colours,
                                  GameFn::sprites_shift_timers, GameFn::sprite_set_sequence})
      recorder_.fake(recorded, 2);
    for (const GameFn recorded : {GameFn::draw_picture, GameFn::draw_picture_clipped})
      recorder_.fake(recorded, 3);
    for (const GameFn recorded : {GameFn::mark_rect_dirty, GameFn::music_play})
      recorder_.fake(recorded, 4);
    for (const GameFn recorded :
         {GameFn::sound_release, GameFn::select_font, GameFn::push_pop_cursor,
          GameFn::music_set_active, GameFn::mem_release, GameFn::wait_tenths})
      recorder_.fake(recorded, 1);
    for (const GameFn recorded : {GameFn::save_text_state, GameFn::restore_text_state,
                                  GameFn::N_hr_flush, GameFn::write_config_file})
      recorder_.fake(recorded, 0);
  }

  DriverControl& add_control(std::uint32_t address, std::uint32_t parent,
                             const std::vector<std::uint32_t>& rectangle) {
    // The parent's corner is added to all four edges, so the rectangle ends up in screen
    // coordinates, as the clicks are. Each edge is cut to the 16 bits its field holds.
    const UiControl control(address), from(parent);
    control.flags().set(4);
    control.left().set(static_cast<std::int16_t>(from.left().get() + rectangle[0]));
    control.top().set(static_cast<std::int16_t>(from.top().get() + rectangle[1]));
    control.right().set(static_cast<std::int16_t>(from.left().get() + rectangle[2]));
    control.bottom().set(static_cast<std::int16_t>(from.top().get() + rectangle[3]));
    controls_.push_back({address, {}});
    // The reference holds only until the next control is added, because the vector may move its
    // elements.
    return controls_.back();
  }

  DriverControl& control_at(std::uint32_t address) {
    for (DriverControl& control : controls_)
      if (control.address == address) return control;
    // The test is marked as failed, yet the caller still needs a control to work on and gets the
    // first one; at least one must exist.
    ADD_FAILURE() << "no control at " << address;
    return controls_.front();
  }

  static bool has_handler(const DriverControl& control, std::uint8_t kind) {
    // The first byte of an entry is its kind.
    for (const std::uint32_t entry : control.entries)
      if (rd8(entry) == kind) return true;
    return false;
  }

  // Hands an event of `kind` to the control's handlers of that kind (for a
  // push button a mouse event goes to its routine); the first result that
  // is not -1.
  static std::int32_t dispatch(const DriverControl& control, std::uint8_t kind) {
    // A button's routine stands in for its mouse handlers. It has no entry of its own, so it gets
    // 0 in that place.
    if (kind == kMouseEventHandler && control.button_routine != 0)
      return call_handler(control.button_routine, control.address, 0);
    for (const std::uint32_t entry : control.entries) {
      if (rd8(entry) != kind) continue;
      const std::int32_t result = call_handler(rd32(entry + 16), control.address, entry);
      // A handler that answers kEventPassesOn lets the next one of the same kind try; any other
      // result, -2 included, stops the search.
      if (result != kEventPassesOn) return result;
    }
    return kEventPassesOn;
  }

  static std::int32_t call_handler(std::uint32_t routine, std::uint32_t control,
                                   std::uint32_t entry) {
    // All handlers get the same event block. Clicks and keys fill it beforehand; drawing and
    // per-pass handlers see what the last step left there.
    return static_cast<std::int32_t>(game_call_address(routine, control, entry, kEndToEndEvent));
  }

  // Script steps: a click at x, y on the first control that the handler
  // `routine` serves, and a key.
  Step click(GameFn routine, std::int32_t x, std::int32_t y) {
    // The lookup waits until the step runs, because the controls do not exist while the script is
    // being written. The coordinates are not compared with the control's rectangle: the routine
    // decides what they hit.
    return [this, routine, x, y] {
      wr32(kEndToEndEvent + 12, static_cast<std::uint32_t>(x));
      wr32(kEndToEndEvent + 16, static_cast<std::uint32_t>(y));
      const std::uint32_t address = guest_address_of(routine);
      for (const DriverControl& control : controls_) {
        // Buttons are known by their routine, other controls by a mouse entry whose routine word,
        // at offset 16, matches.
        bool serves = control.button_routine == address;
        for (const std::uint32_t entry : control.entries)
          serves = serves || (rd8(entry) == kMouseEventHandler && rd32(entry + 16) == address);
        if (serves) return dispatch(control, kMouseEventHandler);
      }
      ADD_FAILURE() << "no control served by " << address;
      // The script carries on after the failure, so its later steps still get to close the menu.
      return kEventPassesOn;
    };
  }
  Step key(std::uint8_t c) {
    return [this, c] {
      wr32(kEndToEndEvent, c);
      // Keys go to the first control created, so that is where the menu has to keep its key
      // handler.
      return dispatch(controls_.front(), kKeyHandler);
    };
  }
  std::vector<Step> type(const std::string& text) {
    std::vector<Step> steps;
    for (const char c : text) steps.push_back(key(static_cast<std::uint8_t>(c)));
    return steps;
  }
  Step expect_state(std::uint8_t state) {
    // Looks at the state in mid-dialog, when the steps before it have taken effect and the menu is
    // still open. Being a step, it is followed by drawing and a pass too.
    return [state] {
      EXPECT_EQ(rd8(kMenuState), state);
      return kEventPassesOn;
    };
  }

  // The screen's y of slot row `slot`.
  static std::int32_t row(std::uint32_t slot) {
    // Rows are 21 high, and the last 10 puts the click near the middle, since a row's edges hit
    // nothing. For slot 2 this is 1 + 40 + 18 + 42 + 10 = 111, between the row's edges at 101 and
    // 122.
    return kEndToEndSpriteY + 40 + 18 + 21 * static_cast<std::int32_t>(slot) + 10;
  }

  std::uint32_t run_script() {
    for (const Step& step : script_) {
      std::int32_t result = step();
      for (const DriverControl& control : controls_) {
        // A step that closed the dialog gets no drawing after it, and a drawing handler that
        // closes it keeps the rest from being drawn.
        if (result >= 0) break;
        const UiControl drawn(control.address);
        if ((drawn.flags().get() & kControlRedraw) == 0 || !has_handler(control, kDrawHandler))
          continue;
        // The mark goes before the drawing, so one that the handler sets again survives until
        // after the next step.
        drawn.flags().set(drawn.flags().get() & ~kControlRedraw);
        result = dispatch(control, kDrawHandler);
      }
      // Runs once after each step that left the dialog open, even if nothing was redrawn.
      if (result < 0) result = dispatch(controls_.front(), kPassHandler);
      if (result >= 0) return static_cast<std::uint32_t>(result);
    }
    // Every script has to end with something that closes the menu, such as Escape, a successful
    // save or "Resume".
    ADD_FAILURE() << "the script ended with the menu open";
    return 0;
  }

  // Opens the menu afresh: controls and texts of an earlier visit go, while files, guest memory
  // and the two rising addresses stay. A second visit therefore gets handler copies and blocks of
  // its own.
  std::uint32_t run_menu(std::vector<Step> script) {
    script_ = std::move(script);
    controls_.clear();
    drawn_.clear();
    return game_call<GameFn::run_game_menu>(1u);
  }

  // The texts of the slot directory file.
  std::vector<std::string> directory_descriptions() const {
    const std::string file = installed_file("SAVEGAME.DIR");
    std::vector<std::string> descriptions;
    // Fields have a fixed size and each text ends at its first zero byte; a remainder shorter than
    // a field is left out.
    for (std::size_t at = 0; at + kSaveDescriptionBytes <= file.size(); at += kSaveDescriptionBytes)
      descriptions.emplace_back(file.c_str() + at);
    return descriptions;
  }

  GameCallRecorder recorder_;
  std::vector<Step> script_;
  std::vector<DriverControl> controls_;
  std::vector<std::string> drawn_;
  std::uint32_t heap_top_ = kEndToEndHeap;
  std::uint32_t handler_top_ = kEndToEndHandlers;
};

}  // namespace

TEST_F(MenuEndToEnd, SaveTypedDescriptionThenLoadItAndFailOnAnEmptySlot) {
  // A saved game of another slot and a file of the user's own lie beside.
  install_file("GAME1.SAV", "an earlier game");
  install_file("NOTES.TXT", "the user's notes");

  // Save into the third slot: its text "Slot 3" erased and "Hello" typed.
  std::vector<Step> saving{click(GameFn::menu_save_button, 300, 260),
                           click(GameFn::menu_panel_click, 300, row(2))};
  // One backspace for each of the six characters of "Slot 3".
  for (int i = 0; i < 6; ++i) saving.push_back(key(8));
  for (Step& step : type("Hello")) saving.push_back(step);
  saving.push_back(key(13));
  EXPECT_EQ(run_menu(saving), 0u);

  // Files count from 1 and slots from 0, so slot 2 is GAME3.SAV.
  EXPECT_EQ(installed_file("GAME3.SAV"), saved_game_bytes());
  EXPECT_EQ(directory_descriptions(),
            (std::vector<std::string>{"Slot 1", "Slot 2", "Hello", "Slot 4", "Slot 5", "Slot 6",
                                      "Slot 7", "Slot 8", "Slot 9"}));
  // Nothing but the texts reaches the file: each field ends in zeros.
  const std::string directory = installed_file("SAVEGAME.DIR");
  for (std::size_t at = 0; at + kSaveDescriptionBytes <= directory.size();
       at += kSaveDescriptionBytes) {
    // From a field's first zero, the next byte that is not zero must be the start of the following
    // field, or be absent after the last. Leftovers of the erased text would show up sooner.
    const std::size_t end = directory.find('\0', at);
    EXPECT_EQ(directory.find_first_not_of('\0', end), at + kSaveDescriptionBytes < directory.size()
                                                            ? at + kSaveDescriptionBytes
                                                            : std::string::npos)
        << "field at " << at;
  }
  EXPECT_EQ(installed_file("GAME1.SAV"), "an earlier game");
  EXPECT_EQ(installed_file("NOTES.TXT"), "the user's notes");

  // Reopened, the directory's description shows; clicking its row loads it.
  g_events.clear();
  // The visit ends with the load itself: its result is not negative, so no closing step is needed.
  EXPECT_EQ(run_menu({click(GameFn::menu_load_button, 100, 260),
                      click(GameFn::menu_panel_click, 300, row(2))}),
            0xFF00u | 42u);
  EXPECT_NE(std::ranges::find(drawn_, "Hello"), drawn_.end());
  EXPECT_EQ(g_events, complete_load_events());
  EXPECT_EQ(rd32(kLocationRecord + kLocationNumber), 42u);

  // An empty slot fails to load and the menu goes back to choosing.
  g_events.clear();
  // Slot 5 has no file. State 1 shows that the menu is choosing again, and Escape then closes it
  // with 0.
  EXPECT_EQ(run_menu({click(GameFn::menu_load_button, 100, 260),
                      click(GameFn::menu_panel_click, 300, row(5)), expect_state(1), key(27)}),
            0u);
  EXPECT_EQ(installed_file("GAME3.SAV"), saved_game_bytes());
  EXPECT_EQ(installed_file("NOTES.TXT"), "the user's notes");
}

// A damaged saved game is refused before anything of the running game
// changes; "Resume" then goes back to the running location.
TEST_F(MenuEndToEnd, ADamagedSaveIsRefusedAndResumeGoesBackToTheRunningGame) {
  std::string damaged = saved_game_bytes();
  damaged.pop_back();  // the last chunk runs past the file's end
  install_file("GAME2.SAV", damaged);
  g_events.clear();
  EXPECT_EQ(run_menu({click(GameFn::menu_load_button, 100, 260),
                      click(GameFn::menu_panel_click, 300, row(1)), expect_state(1),
                      click(GameFn::menu_resume_button, 300, 450)}),
            0u);
  EXPECT_EQ(g_events, load_events(kSaveChunkCount - 1, false));
  // No serializer was given a single byte, so the earlier chunks were not applied either, although
  // they are whole.
  for (const FakeSerializer& serializer : g_serializers) EXPECT_EQ(serializer.read, "");
  EXPECT_EQ(rd32(kLocationRecord + kLocationNumber), kLocationBefore);
  EXPECT_TRUE(g_service_fakes.fatals.empty());
}

// A save the disk refuses keeps the slot's earlier game and the slot
// directory; the menu says so and the game goes on.
TEST_F(MenuEndToEnd, AFailedSaveIsToldOnTheMenuAndTheGameGoesOn) {
  install_file("GAME3.SAV", "an earlier game");
  install_file("SAVEGAME.DIR", std::string(kSaveHeaderBytes, '\0'));
  // Taken after both files are in place; comparing the whole map later also catches a file that
  // the failed save left behind.
  const std::map<std::string, std::string> before = installed_files();
  fakes_.install(GameFn::fwrite, &game_function<&full_disk_fwrite>);
  // Enter does not close the menu this time, so the script has to go on to "Resume".
  EXPECT_EQ(run_menu({click(GameFn::menu_save_button, 300, 260),
                      click(GameFn::menu_panel_click, 300, row(2)), key('x'), key(13),
                      expect_state(kMenuIdle), click(GameFn::menu_resume_button, 300, 450)}),
            0u);
  EXPECT_NE(std::ranges::find(drawn_, "The game was not saved"), drawn_.end());
  EXPECT_EQ(installed_files(), before);
  EXPECT_EQ(g_service_fakes.prints, (std::vector<std::vector<std::uint32_t>>{{kSaveFailedMessage}}));
  EXPECT_TRUE(g_service_fakes.fatals.empty());
  EXPECT_EQ(rd32(kLocationRecord + kLocationNumber), kLocationBefore);
}

TEST_F(MenuEndToEnd, CancellingATypedDescriptionPutsTheSavedOneBack) {
  // "Slot 1" loses its last character and gains "!", which makes "Slot !" the saved description.
  EXPECT_EQ(run_menu({click(GameFn::menu_save_button, 300, 260),
                      click(GameFn::menu_panel_click, 300, row(0)), key(8), key('!'), key(13)}),
            0u);
  // Typing without saving, then the cancel box.
  EXPECT_EQ(run_menu({click(GameFn::menu_save_button, 300, 260), key('x'), key('y'),
                      click(GameFn::menu_panel_click, 300, 300), expect_state(0),
                      click(GameFn::menu_save_button, 300, 260), key(13)}),
            0u);
  // The last Enter writes the directory again. Had the cancel box kept the typed letters, they
  // would have reached the file now; its click at y 300 lies below the last row, which ends at
  // 248.
  EXPECT_EQ(directory_descriptions()[0], "Slot !");
}
