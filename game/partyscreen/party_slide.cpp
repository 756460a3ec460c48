/*
 * Advances a two-stage slide by at most one step per call, then lets the door follow the walkers.
 * The vertical slider must arrive before the horizontal one moves, and the step in which the
 * second arrival is noted brings up the marker and its sound. Positions, targets, arrival flags
 * and the next step time are kept in guest globals, so the slide carries on from call to call.
 */
#include "game/partyscreen/party_slide.h"

#include "game/binding/game_function.h"
#include "game/records/ui_control.h"
#include "game/partyscreen/party_screen_state.h"
#include "game/partyscreen/party_walkers.h"
#include "game/records/sprite_record.h"
#include "game/records/game_clock.h"
#include "runtime/machine/guest_memory.h"

namespace {

// Clock units between two steps, and the pixels each slider moves a step.
constexpr std::int32_t kSlideStepUnits = 20;
constexpr std::int32_t kVerticalStride = 2;
constexpr std::int32_t kHorizontalStride = 3;
// The marker stands this far below the vertical target.
constexpr std::int32_t kMarkerDrop = 18;
constexpr std::int32_t kMarkerSequence = 1;
constexpr std::uint32_t kArrivalSoundName = 0x4F738A;
constexpr std::uint32_t kWaitForSound = 1;

std::int32_t no_destination_row() { return rds16(PartyState::kSlideTargets + 2); }

bool slide_may_step() {
  const std::uint32_t gate = PartyState::gate_sprite.get();
  // While the gate is hidden or the time has not passed, no slider global changes, so the slide
  // resumes where it stood.
  return gate != 0 && (game_call<GameFn::sprite_get_flags>(gate) & Sprite::kShown) != 0 &&
         game_clock_until(PartyState::next_slide_time.get()) < 0;
}

// Marks a slider arrived at its target; answers whether both now are.
bool slider_arrives(GuestField<std::int32_t> arrived, GuestField<std::int32_t> other_arrived) {
  arrived.set(1);
  return other_arrived.get() != 0;
}

// One step of the sliders; answers whether the slide finished in it.
bool slide_step() {
  bool finished = false;
  const std::int32_t y = PartyState::vertical_y.get();
  const std::int32_t row = PartyState::vertical_target.get();
  // With target 300, rows 297 and 299 are drawn and y becomes 301; the arrival branch then draws
  // row 300 itself, so an overshoot never shows.
  if (y < row) {
    place_party_sprite(PartyState::vertical_slider, kVerticalX, y);
    PartyState::vertical_y.set(y + kVerticalStride);
  } else if (row == no_destination_row()) {
    // Without a destination the sweep restarts and no arrival flag is set, so the horizontal
    // slider stays put and no marker appears.
    PartyState::vertical_y.set(kVerticalStartY);
  } else {
    // Testing the flag first lets each arrival count once, which keeps later passes from repeating
    // the marker and sound.
    if (PartyState::vertical_arrived.get() == 0) {
      place_party_sprite(PartyState::vertical_slider, kVerticalX, row);
      finished = slider_arrives(PartyState::vertical_arrived, PartyState::horizontal_arrived);
    }
    const std::int32_t x = PartyState::horizontal_x.get();
    const std::int32_t column = PartyState::horizontal_target.get();
    if (x < column) {
      place_party_sprite(PartyState::horizontal_slider, x, kHorizontalY);
      PartyState::horizontal_x.set(x + kHorizontalStride);
    } else if (PartyState::horizontal_arrived.get() == 0) {
      place_party_sprite(PartyState::horizontal_slider, column, kHorizontalY);
      finished = slider_arrives(PartyState::horizontal_arrived, PartyState::vertical_arrived);
    }
  }
  PartyState::next_slide_time.set(game_clock_after(kSlideStepUnits));
  return finished;
}

void show_marker() {
  place_party_sprite(PartyState::marker_sprite, PartyState::horizontal_target.get(),
                     PartyState::vertical_target.get() + kMarkerDrop);
  if (const std::uint32_t marker = PartyState::marker_sprite.get(); marker != 0) {
    game_call<GameFn::sprite_show>(marker);
    game_call<GameFn::sprite_set_sequence>(marker, kMarkerSequence);
  }
  if (const std::uint32_t slide = PartyState::sound(kMode1SlideSound).entry().get(); slide != 0)
    game_call<GameFn::sound_stop>(slide);
  game_call<GameFn::play_sound_and_wait>(kArrivalSoundName, kWaitForSound);
}

}  // namespace

std::int32_t mode1_scene_step(std::uint32_t control, std::uint32_t, std::uint32_t) {
  if (slide_may_step() && slide_step()) show_marker();
  // The door's waiting loop passes 0 here: door_state changes only after that loop, so a door call
  // from inside it would start the move again.
  if (control != 0) {
    const std::int32_t wanted = game_call<GameFn::mode1_door_wanted>();
    if (wanted == kDoorOpen)
      game_call<GameFn::mode1_door_open>();
    else if (wanted == kDoorClosed)
      game_call<GameFn::mode1_door_close>();
  }
  return kEventPassesOn;
}
