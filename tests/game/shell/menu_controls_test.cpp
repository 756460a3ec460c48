/*
 * Builds the guest memory and the fakes that the menu tests share, and calls handlers the way the
 * game does. `SetUp` places the controls, points the globals at them and fakes the neighbours;
 * `handle`, `click_panel` and `press_key` then fill one shared entry and event record and make the
 * call. Several fakes read fixture members when they are called, so a test can change a measured
 * width or a load result after `SetUp`.
 */
#include "tests/game/shell/menu_controls_test.h"

#include <ostream>

#include "game/binding/game_function.h"
#include "game/crt/guest_text.h"
#include "game/shell/game_menu.h"
#include "game/shell/menu_controls.h"
#include "game/shell/saved_games.h"
#include "game/shell/small_routines.h"
#include "game/records/location_record.h"
#include "runtime/machine/cpu_state.h"
#include "runtime/machine/guest_memory.h"

namespace {

constexpr std::uint32_t kTestPictures = 0x00C00000;
constexpr std::uint32_t kTestDescriptions = 0x00B03000;
constexpr std::uint32_t kTestEntry = 0x00B04000;
constexpr std::uint32_t kTestEvent = 0x00B04100;

// The four edges are 16-bit words at offsets 32 to 38. The casts keep the bits, so a negative edge
// is stored in two's complement.
void place(std::uint32_t control, std::int16_t x0, std::int16_t y0, std::int16_t x1,
           std::int16_t y1) {
  wr16(control + 32, static_cast<std::uint16_t>(x0));
  wr16(control + 34, static_cast<std::uint16_t>(y0));
  wr16(control + 36, static_cast<std::uint16_t>(x1));
  wr16(control + 38, static_cast<std::uint16_t>(y1));
}

}  // namespace

void PrintTo(const DrawnText& text, std::ostream* out) {
  *out << "(" << text.x << ", " << text.y << ", \"" << text.text << "\")";
}

void MenuControlsTest::SetUp() {
  ShellTest::SetUp();
  // These are absolute places, the parent's corner plus the builder's relative rectangle: the
  // panel's 62, 40 becomes 170, 41 under a sprite at 108, 1.
  place(kTestMenuSprite, kSpriteLeft, kSpriteTop, kSpriteLeft + 439, kSpriteTop + 478);
  place(kTestPanel, kPanelLeft, kPanelTop, kPanelRight, kPanelBottom);
  place(kTestStatusLine, 324, 22, 484, 38);
  wr32(kMenuSprite, kTestMenuSprite);
  wr32(kMenuPanel, kTestPanel);
  wr32(kMenuLightsControl, kTestLights);
  wr32(kMenuSwitchButton, kTestSwitchButton);
  wr32(kMenuLevelButton, kTestLevelButton);
  wr32(kMenuPictures, kTestBundle);
  // These words hold the addresses of the sounds, so a handler must read the pointer to play the
  // expected one.
  wr32(0x610924, kPanelClickSound);
  wr32(0x61092C, kOptionClickSound);
  wr32(0x610930, kStateClickSound);
  wr32(kSoundVolume, kTestSoundVolume);
  wr32(kCurrentLocation, kTestLocation);
  poke_text(kCursorText, kCursor);
  for (std::uint32_t slot = 0; slot < kSaveSlotCount; ++slot) {
    const std::uint32_t field = kTestDescriptions + kSaveDescriptionBytes * slot;
    // The table holds pointers, while the fields themselves lie back to back, so a description
    // without an end runs on into the next slot's text.
    wr32(kSaveDescriptionTable + 4 * slot, field);
    poke_text(field, "Slot " + std::to_string(slot + 1));
  }
  for (std::uint32_t item = 0; item < 32; ++item) {
    // A picture starts with its width and height as 16-bit words. Item 3 is 14 wide and 7 high, so
    // a mixed-up item shows in centred positions.
    wr16(picture(item), static_cast<std::uint16_t>(picture_width(item)));
    wr16(picture(item) + 2, static_cast<std::uint16_t>(picture_height(item)));
  }

  recorder_.fake(GameFn::get_bundle_item, 2,
                 [](const RecordedCall& call) { return picture(call.arguments[1]); });
  recorder_.fake(GameFn::control_get_values, 4, [](const RecordedCall& call) {
    for (std::uint32_t k = 0; k < 3; ++k) {
      const std::uint32_t pointer = call.arguments[1 + k];
      // A null pointer leaves that word of the control alone; otherwise the caller's variable and
      // the control's word change places.
      if (pointer == 0) continue;
      const std::uint32_t old = rd32(call.arguments[0] + 56 + 4 * k);
      wr32(call.arguments[0] + 56 + 4 * k, rd32(pointer));
      wr32(pointer, old);
    }
    return 0u;
  });
  // The text is copied during the call, so a caller may reuse its buffer for the next row.
  recorder_.fake(GameFn::draw_text, 3, [this](const RecordedCall& call) {
    drawn_.push_back({static_cast<std::int32_t>(call.arguments[0]),
                      static_cast<std::int32_t>(call.arguments[1]),
                      read_guest_text(call.arguments[2])});
    return 0u;
  });
  recorder_.fake(GameFn::measure_text, 2, [this](const RecordedCall&) { return measured_width_; });
  recorder_.fake(GameFn::load_game, 1, [this](const RecordedCall&) {
    // A failed load leaves state 1, which the drawing handler must not overwrite afterwards.
    if (load_result_ == 0xFFFFFFFF) wr8(kMenuState, 1);
    return load_result_;
  });
  // The neighbours below need no behaviour of their own; the number is how many argument words are
  // recorded.
  for (const GameFn two : {GameFn::sound_play, GameFn::sprite_set_sequence}) recorder_.fake(two, 2);
  for (const GameFn three : {GameFn::draw_picture, GameFn::draw_picture_clipped})
    recorder_.fake(three, 3);
  for (const GameFn four : {GameFn::mark_rect_dirty, GameFn::invalidate_control})
    recorder_.fake(four, 4);
  recorder_.fake(GameFn::save_game, 1, [this](const RecordedCall&) { return save_result_; });
  for (const GameFn one : {GameFn::select_font, GameFn::wait_tenths}) recorder_.fake(one, 1);
  for (const GameFn none : {GameFn::N_hr_flush, GameFn::read_save_header, GameFn::save_text_state,
                            GameFn::restore_text_state})
    recorder_.fake(none, 0);
}

std::uint32_t MenuControlsTest::picture(std::uint32_t item) { return kTestPictures + 0x100 * item; }

std::int32_t MenuControlsTest::handle(GameFn handler, std::uint32_t control, std::uint8_t kind,
                                      std::int32_t x, std::int32_t y) {
  // The entry is cleared first because it is shared, and words from an earlier call would
  // otherwise remain.
  for (std::uint32_t offset = 0; offset < 20; offset += 4) wr32(kTestEntry + offset, 0);
  wr8(kTestEntry, kind);
  wr32(kTestEntry + 16, guest_address_of(handler));
  wr32(kTestEvent + 12, static_cast<std::uint32_t>(x));
  wr32(kTestEvent + 16, static_cast<std::uint32_t>(y));
  return static_cast<std::int32_t>(
      game_call_address(guest_address_of(handler), control, kTestEntry, kTestEvent));
}

std::int32_t MenuControlsTest::click_panel(std::int32_t x, std::int32_t y, std::uint8_t kind) {
  return handle(GameFn::menu_panel_click, kTestPanel, kind, x, y);
}

std::int32_t MenuControlsTest::press_key(std::uint8_t key) {
  // The key goes into the event's first word, while the mouse words keep what an earlier `handle`
  // wrote.
  wr32(kTestEvent, key);
  for (std::uint32_t offset = 0; offset < 20; offset += 4) wr32(kTestEntry + offset, 0);
  wr8(kTestEntry, 5);
  return static_cast<std::int32_t>(
      game_call<GameFn::menu_key_input>(kTestMenuSprite, kTestEntry, kTestEvent));
}

std::string MenuControlsTest::description(std::uint32_t slot) {
  return read_guest_text(kTestDescriptions + kSaveDescriptionBytes * slot, kSaveDescriptionBytes);
}

void MenuControlsTest::set_description(std::uint32_t slot, const std::string& bytes) {
  const std::uint32_t field = kTestDescriptions + kSaveDescriptionBytes * slot;
  // No end is written: a text as long as the field joins the next slot's, and a shorter one ends
  // where the old bytes happen to hold a zero.
  for (std::size_t i = 0; i < bytes.size(); ++i)
    wr8(field + static_cast<std::uint32_t>(i), static_cast<std::uint8_t>(bytes[i]));
}
