/*
 * Carries out the parting steps that confirm_choice calls in sequence, plus the sprite release
 * that the other way out uses too. The animation and the scene work from PartyState's slots,
 * sounds and bundle, so they must run before release_screen clears those. The list routines work
 * on nodes whose second word holds a sprite.
 */
#include "game/partyscreen/party_screen_end.h"

#include <array>

#include "game/binding/game_function.h"
#include "game/records/ui_control.h"
#include "game/partyscreen/party_screen_state.h"
#include "game/records/game_clock.h"
#include "game/screens/screen_sprites.h"
#include "game/shell/list_walk.h"
#include "game/shell/node_pool.h"
#include "game/shell/small_routines.h"
#include "game/records/object_records.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/interrupts.h"

namespace {

constexpr std::uint32_t kLeavingScene = 1;
constexpr std::uint32_t kNoFrameRoutine = 0;
constexpr std::uint32_t kSceneEffect = 0;

// The strip's rows from the bottom up, three pictures side by side; the rows
// strictly between the two edges of the scene area's frame are skipped.
constexpr std::uint32_t kClosingStripPicture = 12;
constexpr std::int32_t kStripBottomRow = 396;
constexpr std::int32_t kStripTopRow = 292;
constexpr std::int32_t kRowStep = 3;
constexpr std::int32_t kFrameEdgeLow = 347;
constexpr std::int32_t kFrameEdgeHigh = 360;
constexpr std::int32_t kRowBelowFrame = 346;
constexpr std::int32_t kClosingStripLeft = 422;
constexpr std::int32_t kClosingStripRight = 560;
constexpr std::int32_t kPictureStep = 46;
constexpr std::int32_t kPicturesPerRow = 3;
constexpr std::int32_t kClockUnitsPerRow = 3;

// Polls while it waits, so interrupts are still served before the deadline passes.
void wait_for_clock_past(std::int32_t deadline) {
  while (!game_clock_passed(deadline)) rt_poll_while_waiting();
}

}  // namespace

void mode1_run_slot_scene() {
  game_call<GameFn::run_modal_dialog>(kScreenRoot, 0u);
  // Room for one sprite address per slot. Filled slots are packed together: with walkers in slots
  // 0 and 2, their sprites go to offsets 0 and 4 and the count is 2.
  GuestFrame sprites(4 * Mode1Slot::kCount);
  std::uint32_t count = 0;
  for (std::uint32_t s = 0; s < Mode1Slot::kCount; ++s) {
    const Mode1Slot slot = PartyState::slot(s);
    if (slot.walker().get() == Mode1Slot::kEmpty || slot.sprite().get() == 0) continue;
    wr32(sprites.address() + 4 * count++, slot.sprite().get());
  }
  game_call<GameFn::sprite_scene_screen_run>(sprites.address(), count, kLeavingScene,
                                             kNoFrameRoutine, kSceneEffect);
}

void mode1_exit_animation() {
  const std::uint32_t sound = PartyState::sound(kMode1ExitSound).entry().get();
  if (sound != 0) game_call<GameFn::sound_play>(sound, rd32(kSoundVolume));
  std::int32_t row = kStripBottomRow;
  std::int32_t deadline = game_clock_after(kClockUnitsPerRow);
  // Rows are drawn from 396 down to 360 in steps of 3. The next, 357, lies inside the frame's
  // edges, so the row jumps to 346 and continues to 295; 292 ends the loop undrawn.
  while (row > kStripTopRow) {
    wait_for_clock_past(deadline);
    const std::uint32_t picture =
        game_call<GameFn::get_bundle_item>(PartyState::bundle.get(), kClosingStripPicture);
    // The pictures start at x 422, 468 and 514, and the last one ends at 560, the right edge of
    // the dirty rectangle.
    for (std::int32_t j = 0; j < kPicturesPerRow; ++j)
      game_call<GameFn::draw_picture>(kClosingStripLeft + kPictureStep * j, row, picture);
    game_call<GameFn::mark_rect_dirty>(kClosingStripLeft, row, kClosingStripRight, row + kRowStep);
    row -= kRowStep;
    if (row > kFrameEdgeLow && row < kFrameEdgeHigh) row = kRowBelowFrame;
    game_call<GameFn::run_modal_dialog>(kScreenRoot, 0u);
    game_call_named_entry<GameFn::N_hr_flush>();
    deadline = game_clock_after(kClockUnitsPerRow);
  }
  if (sound == 0) return;
  // Only the low byte of the answer tells whether the sound still plays. Waiting it out matters
  // because release_screen later releases this sound.
  while ((game_call<GameFn::sound_is_playing>(sound) & 0xFF) != 0) {
    game_call<GameFn::sound_service>();
    rt_poll_while_waiting();
  }
}

// Clearing the word keeps a later pass from deleting the same sprite again and leaves it free for
// the slot index that release_slot_sprites writes.
void release_list_sprites(std::uint32_t list) {
  for (std::uint32_t node = list; node != 0; node = rd32(node + kListNodeNext)) {
    delete_screen_sprite(rd32(node + kListNodeSecond));
    wr32(node + kListNodeSecond, 0);
  }
}

void mode1_add_items_to_panel() {
  for_each_listed(PartyState::item_chosen.get(), [](std::uint32_t object) {
    game_call<GameFn::panel_add_item>(rd32(object + kObjectId));
  });
  // Appended after the loop, so this item joins the chosen list without a panel_add_item call
  // here. If it does not resolve, the list stays unchanged.
  if (const std::uint32_t item = game_call<GameFn::object_resolve>(kPanelOnlyItem); item != 0)
    PartyState::item_chosen.set(game_call<GameFn::list_append>(PartyState::item_chosen.get(), item));
}
