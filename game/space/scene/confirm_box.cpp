/*
 * Runs a modal yes/no box over the space picture and ends the game on yes. `space_confirm_box`
 * loads the pictures, saves the pixels under the box, draws, waits in a loop of its own for a key
 * or click, then puts the pixels back and releases what it took, whatever the answer. The bundle
 * and picture table stay in `ConfirmBoxState` while the box is up and drawing reads them from
 * there, so loading must come before any drawing and release after the last.
 */
#include "game/space/scene/confirm_box.h"

#include "game/binding/game_function.h"
#include "game/debug/key_polling.h"
#include "game/debug/mouse_input.h"
#include "game/records/game_clock.h"
#include "game/shell/fatal_end.h"
#include "game/shell/memory.h"
#include "game/shell/own_debug_line.h"
#include "game/records/ai_program_records.h"
#include "game/space/scene/panel_primitives.h"
#include "game/space/scene/space_scene_records.h"
#include "runtime/host/hires_pass.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/interrupts.h"

namespace {

// Texts of the game's data.
constexpr std::uint32_t kConfirmBundleName = 0x4FD419;
constexpr std::uint32_t kNoPictureTableMessage = 0x4FD485;
constexpr std::uint32_t kConfirmedQuitMessage = 0x4FD3F2;

// Source lines that the allocations and releases name.
constexpr std::uint32_t kBundleRecordLine = 246;
constexpr std::uint32_t kTableLine = 250;
constexpr std::uint32_t kNoTableLine = 253;
constexpr std::uint32_t kSaveBlockLine = 102;
constexpr std::uint32_t kSaveBlockFreeLine = 201;

constexpr std::uint32_t kConfirmBundleRecordBytes = 16;

enum ConfirmPicture : std::uint32_t {
  kBoxPicture = 0,
  kLeftUp = 1,
  kLeftPressed = 2,
  kRightUp = 3,
  kRightPressed = 4,
};

struct BoxRect {
  std::int32_t x1, y1, x2, y2;
  bool holds(std::int32_t x, std::int32_t y) const {
    return x >= x1 && x <= x2 && y >= y1 && y <= y2;
  }
};

// The area under the box, saved as a picture: a 16-bit width and height,
// then its pixels row after row.
constexpr std::int32_t kSavedLeft = 110;
constexpr std::int32_t kSavedTop = 56;
constexpr std::int32_t kSavedWidth = 420;
constexpr std::int32_t kSavedHeight = 288;
constexpr std::uint32_t kPictureHeaderBytes = 4;
// One byte a pixel: 4 + 420 * 288 = 120964 bytes.
constexpr std::uint32_t kSaveBlockBytes = kPictureHeaderBytes + kSavedWidth * kSavedHeight;

constexpr BoxRect kInterior{113, 59, 527, 341};
// The box's dirty area, and where a click counts as inside it.
constexpr BoxRect kBoxArea{110, 56, 530, 344};
constexpr std::int32_t kBoxCentreX = 320;
constexpr std::int32_t kBoxCentreY = 200;

struct BoxButton {
  std::int32_t centre_x, centre_y;
  BoxRect area;
  ConfirmPicture up, pressed;
};
constexpr BoxButton kYesButton{206, 311, {106, 291, 307, 331}, kLeftUp, kLeftPressed};
constexpr BoxButton kNoButton{435, 311, {376, 291, 494, 331}, kRightUp, kRightPressed};

constexpr std::uint32_t kBoxEscapeKey = 27;
// About half a second: how long the box holds after every click.
constexpr std::int32_t kClickHoldUnits = 145;
constexpr std::uint32_t kBoxKeyColour = 0;
constexpr std::uint32_t kPanelKeyColour = 0x0D;

// The table holds a 4-byte picture address per index; picture 3 is read at offset 12.
std::uint32_t confirm_picture(ConfirmPicture index) {
  return rd32(ConfirmBoxState::pictures.get() + 4 * index);
}

void draw_centred(std::int32_t x, std::int32_t y, std::uint32_t bitmap) {
  game_call<GameFn::draw_picture_clipped>(x, y, bitmap);
}

void mark_box_rect_dirty(const BoxRect& rect) { mark_dirty(rect.x1, rect.y1, rect.x2, rect.y2); }

void flush() { game_call_named_entry<GameFn::N_hr_flush>(); }

void show_button(const BoxButton& button, bool pressed) {
  draw_centred(button.centre_x, button.centre_y,
               confirm_picture(pressed ? button.pressed : button.up));
  // Only marks the area; the caller flushes, so that the box and both buttons can appear together.
  mark_box_rect_dirty(button.area);
}

void release_pictures() {
  const std::uint32_t bundle = ConfirmBoxState::bundle.get();
  // A bundle of 0 also means no table, and both are zeroed below, so a second release does
  // nothing.
  if (bundle == 0) return;
  game_call<GameFn::free_bundle>(bundle);
  game_call<GameFn::mem_release>(bundle);
  game_call<GameFn::mem_release>(ConfirmBoxState::pictures.get());
  ConfirmBoxState::bundle.set(0);
  ConfirmBoxState::pictures.set(0);
}

// The area under the box as a picture, 0 when no block can be had.
std::uint32_t save_area() {
  const std::uint32_t block = game_call<GameFn::mem_alloc>(kSaveBlockBytes, kNoAllocationKind,
                                                           kNoSourceFile, kSaveBlockLine);
  if (block == 0) return 0;
  // The pixels go behind the space for the header, which is written after them; with it the block
  // is a picture that `draw_picture` can put back.
  game_call<GameFn::grab_screen_rect>(kSavedLeft, kSavedTop, kSavedWidth, kSavedHeight,
                                      block + kPictureHeaderBytes, 0u);
  wr16(block, kSavedWidth);
  wr16(block + 2, kSavedHeight);
  return block;
}

void restore_area(std::uint32_t block) {
  game_call<GameFn::draw_picture>(kSavedLeft, kSavedTop, block);
  mark_box_rect_dirty(kBoxArea);
  game_call<GameFn::mem_free>(block, kNoSourceFile, kSaveBlockFreeLine);
}

void draw_confirm_box() {
  // The interior is cleared before the box picture is drawn, and the buttons come last because
  // they lie on top of it.
  fill_rect(kInterior.x1, kInterior.y1, kInterior.x2, kInterior.y2, 0);
  draw_centred(kBoxCentreX, kBoxCentreY, confirm_picture(kBoxPicture));
  mark_box_rect_dirty(kBoxArea);
  show_button(kYesButton, false);
  show_button(kNoButton, false);
  flush();
}

std::uint32_t key_character() {
  return KeyEvent(game_call<GameFn::key_poll_record>()).character().get();
}

// Keys typed before the box showed do not answer it.
void discard_keys() {
  while (key_character() != 0) continue;
}

// Waits for the player's answer: true for yes.
bool await_answer(const MouseInput& mouse) {
  bool answer = false;
  bool done = false;
  std::uint32_t clock = game_clock();
  while (true) {
    game_call<GameFn::mouse_input_read>(mouse.address());
    const std::uint32_t character = key_character();
    // Esc leaves the answer at no, but a click on yes in the same pass still turns it to yes.
    if (character == kBoxEscapeKey) done = true;
    const bool clicked = mouse.active().get() != 0;
    if (clicked) {
      const std::int32_t x = mouse.x().get();
      const std::int32_t y = mouse.y().get();
      const auto press = [&](const BoxButton& button, bool yes) {
        show_button(button, true);
        flush();
        done = true;
        answer = yes;
      };
      // The three tests are not exclusive and the last match decides: (107, 300) lies left of the
      // box yet in the yes area, so no is pressed first and yes is the answer.
      if (!kBoxArea.holds(x, y)) press(kNoButton, false);
      if (kYesButton.area.holds(x, y)) press(kYesButton, true);
      if (kNoButton.area.holds(x, y)) press(kNoButton, false);
      // Holds the pressed button on screen before the box goes; a click inside the box that hit
      // neither button waits as well, and the loop goes on.
      game_call<GameFn::wait_ticks>(kClickHoldUnits);
    }
    // Served in every pass, since the caller's loop stands still while the box is up.
    game_call<GameFn::sound_service_queues>();
    if (done) return answer;
    // A pass that found nothing to do while the clock stood rests the host.
    if (!clicked && character == 0 && game_clock() == clock)
      rt_pacing_sleep();
    clock = game_clock();
    rt_poll_if_requested();
  }
}

}  // namespace

void confirm_box_load_pictures() {
  // Whatever an earlier load left is released first, as the new addresses overwrite the old ones.
  release_pictures();
  const std::uint32_t record = game_call<GameFn::mem_alloc_2>(
      kConfirmBundleRecordBytes, kNoAllocationKind, kNoSourceFile, kBundleRecordLine);
  const std::uint32_t bundle =
      record != 0 ? game_call<GameFn::load_bundle>(record, kConfirmBundleName) : 0;
  // Stored even when 0, which is how `space_confirm_box` learns that loading failed.
  ConfirmBoxState::bundle.set(bundle);
  if (bundle == 0) return;
  const std::uint32_t count = game_call<GameFn::indexed_resource_count>(bundle) & 0xFFFFu;
  const std::uint32_t table =
      game_call<GameFn::mem_alloc>(4 * count, kNoAllocationKind, kNoSourceFile, kTableLine);
  ConfirmBoxState::pictures.set(table);
  if (table == 0) {
    debug_line_of_own_format("confirm box: no memory for a table of %d pictures\n", count);
    debug_line_of_own_format("confirm box, line %d\n", kNoTableLine);
    call_fatal_error(GameFn::confirm_box_load_pictures, 0, kNoPictureTableMessage);
  }
  for (std::uint32_t n = 0; n < count; ++n)
    wr32(table + 4 * n, game_call<GameFn::get_bundle_item>(bundle, n));
}

std::uint8_t space_confirm_box() {
  if (AiInterpreterState::player_handed_over.get() == 0) return 0;
  game_call<GameFn::confirm_box_load_pictures>();
  if (ConfirmBoxState::bundle.get() == 0) return 0;
  // Must precede all drawing: from here on the block holds the picture that the box covers.
  const std::uint32_t saved = save_area();
  if (saved == 0) {
    release_pictures();
    return 0;
  }
  // The box's pictures are drawn with key colour 0. Afterwards the panels' colour is set, a fixed
  // value and not the one found here.
  game_call<GameFn::set_blit_key_colour>(kBoxKeyColour);
  draw_confirm_box();
  discard_keys();
  const GuestFrame mouse(kMouseInputBytes);
  // Waits out a button still held from before the box, which would otherwise count as an answer.
  game_call<GameFn::mouse_wait_released>(mouse.address());
  const bool quit = await_answer(MouseInput(mouse.address()));
  restore_area(saved);
  release_pictures();
  game_call<GameFn::set_blit_key_colour>(kPanelKeyColour);
  // By now the area is drawn back and the blocks are released, so both answers leave the same
  // state behind.
  if (quit) {
    set_player_quitting("the space screen");
    call_fatal_error(GameFn::space_confirm_box, 0, kConfirmedQuitMessage);
  }
  return 0;
}
