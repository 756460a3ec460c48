/*
 * Provides the building steps that text dialogs share, from measuring wrapped lines to placing the
 * finished window and starting its voice. The steps depend on their order: the margins are settled
 * first, make_text_panel then turns the content size into the inner size, and that inner size
 * feeds the portrait box, the text area and the final placement. The panel, the text area and
 * place_text_dialog all use kDialogFrameStyle, so their border sizes match.
 */
#include "game/interface/dialog_text_panel.h"

#include <algorithm>

#include "game/binding/game_function.h"
#include "game/interface/numbered_texts.h"
#include "game/records/sprite_record.h"
#include "game/screen/frame_globals.h"
#include "game/shell/control_entries.h"
#include "game/shell/memory.h"
#include "game/shell/menu_controls.h"
#include "game/shell/out_of_memory.h"
#include "game/shell/small_routines.h"
#include "runtime/machine/guest_memory.h"

namespace {

// The portrait frame's box (31 by 58) and its place left of the panel.
constexpr std::int32_t kPortraitFrameLeft = -25;
constexpr std::int32_t kPortraitFrameAboveMiddle = 19;
// Distances from the first to the last column and row; as the corners are inclusive, the box is
// one larger each way. It runs from column -25 to -25 + 30 = 5.
constexpr std::int32_t kPortraitFrameWidth = 30, kPortraitFrameHeight = 57;
// How often the sound layer is serviced while waiting for a voice to start.
constexpr int kVoiceStartRounds = 100;

}  // namespace

// Each line adds its height and a gap, and the gap after the last line is taken off at the end:
// three lines with the default 16 and 4 give 3 * 20 - 4 = 56. The array needs at least one line,
// since an empty one answers a height of minus one gap.
TextExtent measure_dialog_lines(const UiDialog& dialog, std::uint32_t lines) {
  TextExtent extent{0, 0};
  for (std::uint32_t line = lines; rd32(line) != 0; line += 4) {
    const std::uint32_t text = rd32(line);
    extent.width = std::max(extent.width, static_cast<std::int32_t>(game_call<GameFn::measure_text>(
                                              text, game_call<GameFn::strlen>(text))));
    extent.height += dialog.line_height().get() + dialog.line_gap().get();
  }
  extent.height -= dialog.line_gap().get();
  return extent;
}

TextExtent make_text_panel(const UiDialog& dialog, TextExtent contents) {
  // create_dialog_panel takes guest addresses, so the two sizes go through an 8-byte guest frame,
  // width first. They are read back before the frame goes out of scope.
  GuestFrame size(8);
  const std::uint32_t width = size.address(), height = size.address() + 4;
  wr32(width, static_cast<std::uint32_t>(contents.width));
  wr32(height, static_cast<std::uint32_t>(contents.height));
  game_call<GameFn::create_dialog_panel>(dialog.address(), width, height, kDialogFrameStyle);
  return {rds32(width), rds32(height)};
}

// Has to run before make_text_panel, which reads the margins. It changes the dialog, so it should
// run once for each text: a second call may raise the margin again.
std::int32_t raise_short_text_margin(const UiDialog& dialog, std::int32_t text_height) {
  const std::int32_t total =
      dialog.top_margin().get() + text_height + dialog.bottom_margin().get();
  if (total >= kDialogShortTextHeight) return text_height;
  // A third of the shortfall goes above the text, rounded down. Margins of 10 and 10 around a text
  // of 16 make 36, which is 42 short of 78, so the top margin grows by 14 to 24.
  dialog.top_margin().set(dialog.top_margin().get() + (kDialogShortTextHeight - total) / 3);
  return dialog.bottom_margin().get() + total - dialog.top_margin().get();
}

std::uint32_t allocate_dialog_control(GameFn owner) {
  return mem_alloc_2_or_fail(owner, UiControl::kBytes);
}

// The sprite has no allocation of its own: the dialog's record must extend far enough past
// kPortraitSpriteOffset to hold it, and must outlive it.
std::uint32_t create_portrait_sprite(std::uint32_t dialog, std::int32_t number) {
  const std::uint32_t name = numbered_file_name(number);
  const Sprite portrait(
      game_call<GameFn::sprite_create>(dialog + kPortraitSpriteOffset, name, 0u));
  if (name == 0) {
    // Made without a file, a sprite keeps whatever the record held as its
    // file, sequence table and script: the record is the caller's memory.
    for (const GuestField<std::uint32_t> cleared :
         {portrait.file(), portrait.file_name(), portrait.sequence_table(),
          portrait.script_position()})
      cleared.set(0);
    portrait.sequence_count().set(0);
    portrait.set_flags(Sprite::kScriptEnded);
  }
  return portrait.address();
}

std::uint32_t add_portrait_box(const UiDialog& dialog, std::int32_t inner_height, GameFn owner) {
  const std::uint32_t box = allocate_dialog_control(owner);
  // An inner height of 80 gives a top of 40 - 19 = 21 and a bottom of 21 + 57 = 78, both relative
  // to the dialog.
  const std::int32_t box_top = inner_height / 2 - kPortraitFrameAboveMiddle;
  game_call<GameFn::create_control>(box, dialog.address(), kPortraitFrameLeft, box_top, 0, 0, 1u);
  // The box is only a plain control of UiControl::kBytes. UiDialog is used here just to reach the
  // placement words at offsets 24 to 30; its own fields from offset 56 on would lie outside the
  // allocation.
  const UiDialog box_view(box);
  box_view.place_x1().set(static_cast<std::int16_t>(kPortraitFrameLeft + kPortraitFrameWidth));
  box_view.place_y1().set(static_cast<std::int16_t>(box_top + kPortraitFrameHeight));
  // Stays in force only if the panel already exists, because create_dialog_panel sets the limits
  // to 0.
  dialog.limit_left().set(kPortraitDragLimit);
  return box;
}

std::uint32_t add_portrait_and_text_area(const UiDialog& dialog, std::int32_t inner_width,
                                         std::int32_t inner_height, GameFn owner) {
  const std::uint32_t frame = add_portrait_box(dialog, inner_height, owner);
  // The handler is given the address of the sprite inside the dialog's record, so
  // create_portrait_sprite has to fill that place before the first draw.
  add_control_entry(frame, kDrawHandler, dialog.address() + kPortraitSpriteOffset,
                    GameFn::draw_portrait_frame);
  return add_text_area(dialog, inner_width, inner_height, owner);
}

std::uint32_t add_text_area(const UiDialog& dialog, std::int32_t inner_width,
                            std::int32_t inner_height, GameFn owner) {
  const FrameStyle style(kDialogFrameStyle);
  const std::int32_t bl = style.left_border(), bt = style.top_border();
  const std::uint32_t area = allocate_dialog_control(owner);
  game_call<GameFn::create_control>(area, dialog.address(), bl, bt, bl + inner_width,
                                    bt + inner_height, 0u);
  return area;
}

// On a screen 640 wide with no gap, x = 600 and a width of 100 move x to 540 and put the right
// edge at 639. The left and top are not tested, so a dialog larger than the room gets a negative
// position.
void place_dialog_on_screen(const UiDialog& dialog, std::int32_t x, std::int32_t y,
                            std::int32_t outer_width, std::int32_t outer_height,
                            std::int32_t right_gap) {
  const std::int32_t room_right = rds32(kScreenPitch) - right_gap;
  if (x + outer_width > room_right) x = room_right - outer_width;
  if (y + outer_height > rds32(kScreenHeight)) y = rds32(kScreenHeight) - outer_height;
  dialog.place_x0().set(static_cast<std::int16_t>(x));
  dialog.place_y0().set(static_cast<std::int16_t>(y));
  dialog.place_x1().set(static_cast<std::int16_t>(x + outer_width - 1));
  dialog.place_y1().set(static_cast<std::int16_t>(y + outer_height - 1));
  dialog.add_flags(kControlRedrawMoved);
}

void place_text_dialog(const UiDialog& dialog, std::int32_t x, std::int32_t y,
                       std::int32_t inner_width, std::int32_t inner_height) {
  const FrameStyle style(kDialogFrameStyle);
  // The placement works on the outer size, so both borders are added to the inner size in each
  // direction.
  place_dialog_on_screen(dialog, x, y, inner_width + style.left_border() + style.right_border(),
                         inner_height + style.top_border() + style.bottom_border(), 0);
}

std::uint32_t start_dialog_voice(std::uint32_t voice) {
  // The order matters: a voice of 0 is turned away before resource_exists sees it, and nothing is
  // loaded while voices are off.
  if (rd8(kVoicesSetting) == 0 || voice == 0 || game_call<GameFn::resource_exists>(voice) == 0)
    return 0;
  const std::uint32_t sound = game_call<GameFn::sound_load>(voice, 0u, 0u);
  game_call<GameFn::sound_play>(sound, rds32(kSoundVolume));
  // The wait ends after kVoiceStartRounds at the latest. The sound is answered even if it has not
  // started by then, so a nonzero answer does not prove that it is playing.
  for (int round = 0; round < kVoiceStartRounds; ++round) {
    game_call<GameFn::sound_service>();
    if (game_call<GameFn::sound_is_playing>(sound) != 0) break;
  }
  return sound;
}
