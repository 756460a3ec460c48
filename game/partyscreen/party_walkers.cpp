#include "game/partyscreen/party_walkers.h"

#include "game/binding/game_function.h"
#include "game/records/ui_control.h"
#include "game/partyscreen/party_screen_state.h"
#include "game/pictures/sprite_path.h"
#include "game/records/sprite_record.h"
#include "game/shell/small_routines.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/interrupts.h"

namespace {

// The two walks of the game's data: the walker is put on the entry path's
// first point (by the door) and walks to its last, in the slot; the exit
// path starts in the slot.
constexpr std::uint32_t kEntryPath = 0x560FEC;
constexpr std::int32_t kEntryPoints = 6;
constexpr std::uint32_t kExitPath = 0x56104C;
constexpr std::int32_t kExitPoints = 4;
constexpr std::uint32_t kFollowWithoutAreas = 0;

SpritePathPoint entry_point(std::uint32_t k) {
  return SpritePathPoint(kEntryPath + SpritePathPoint::kBytes * k);
}
SpritePathPoint exit_point(std::uint32_t k) {
  return SpritePathPoint(kExitPath + SpritePathPoint::kBytes * k);
}

// The entry walk's last three legs, chosen per slot by a table of the
// code's four stores of them.
constexpr std::uint32_t kApproachTable = 0x466A60;
constexpr std::uint32_t kApproachFromLeftA = 0x4669E7;
constexpr std::uint32_t kApproachStraightA = 0x466A07;
constexpr std::uint32_t kApproachFromLeftB = 0x466A24;
constexpr std::uint32_t kApproachStraightB = 0x466A41;
struct ApproachSequences {
  std::int16_t third, fourth, fifth;
};
constexpr ApproachSequences kFromLeft = {0, 9, 9};
constexpr ApproachSequences kStraight = {3, 3, 3};

void set_approach(const ApproachSequences& legs) {
  entry_point(3).walking_sequence().set(legs.third);
  entry_point(4).walking_sequence().set(legs.fourth);
  entry_point(5).walking_sequence().set(legs.fifth);
}

// The halfway point between the third and the last, a little higher.
constexpr std::int32_t kHalfwayRise = 5;

// The first leg of the exit walk faces one way from slots 1 and 3 and the
// other from slots 0 and 2.
constexpr std::int16_t kExitSequenceOddSlot = 9;
constexpr std::int16_t kExitSequenceEvenSlot = 3;
constexpr std::int32_t kLeavingSequence = 0;

constexpr std::uint32_t kWalkerPathDone = 0x4668F5;
constexpr std::uint32_t kNoCallbackValue = 0;

// The walkers that keep the door open: a standing or arriving one left of
// this line, a leaving one still walking left of the other.
constexpr std::int32_t kStandingDoorLine = 148;
constexpr std::int32_t kLeavingDoorLine = 198;

constexpr std::int32_t kDoorOpenSequence = 1;
constexpr std::int32_t kDoorCloseSequence = 3;
constexpr std::uint32_t kDoorOpenSound = 1;
constexpr std::uint32_t kDoorCloseSound = 2;
constexpr std::int32_t kDoorVolumeDivisor = 2;

std::int16_t scale_of(Mode1Slot slot) {
  return static_cast<std::int16_t>(slot.scale().get() & 0xFF);
}

void start_entry_walk(std::uint32_t s, Mode1Slot slot, std::uint32_t sprite) {
  const SpritePathPoint third = entry_point(3), halfway = entry_point(4), last = entry_point(5);
  last.x().set(slot.stand_x().get());
  last.y().set(slot.stand_y().get());
  if (s < Mode1Slot::kCount) {
    guest_switch(rd32(kApproachTable + 4 * s),
                 guest_case(kApproachFromLeftA, [] { set_approach(kFromLeft); }),
                 guest_case(kApproachStraightA, [] { set_approach(kStraight); }),
                 guest_case(kApproachFromLeftB, [] { set_approach(kFromLeft); }),
                 guest_case(kApproachStraightB, [] { set_approach(kStraight); }));
  }
  last.scale().set(scale_of(slot));
  halfway.x().set(third.x().get() + (last.x().get() - third.x().get()) / 2);
  halfway.y().set(third.y().get() + (last.y().get() - third.y().get()) / 2 - kHalfwayRise);
  game_call<GameFn::sprite_set_position>(sprite, entry_point(0).x().get(),
                                         entry_point(0).y().get());
  game_call<GameFn::mode1_door_open>();
  game_call<GameFn::sprite_show>(sprite);
  game_call<GameFn::sprite_follow_path>(sprite, kEntryPoints, kEntryPath, kFollowWithoutAreas);
}

void start_exit_walk(std::uint32_t s, Mode1Slot slot, std::uint32_t sprite) {
  game_call<GameFn::sprite_show>(sprite);
  game_call<GameFn::sprite_set_sequence>(sprite, kLeavingSequence);
  const SpritePathPoint first = exit_point(0);
  first.x().set(slot.stand_x().get());
  first.y().set(slot.stand_y().get());
  first.scale().set(scale_of(slot));
  exit_point(1).walking_sequence().set(s == 1 || s == 3 ? kExitSequenceOddSlot
                                                        : kExitSequenceEvenSlot);
  game_call<GameFn::sprite_set_position>(sprite, first.x().get(), first.y().get());
  game_call<GameFn::sprite_follow_path>(sprite, kExitPoints, kExitPath, kFollowWithoutAreas);
}

bool is_walking(std::uint32_t sprite) { return game_call<GameFn::sprite_is_walking>(sprite) != 0; }

bool door_sequence_shown() {
  return (game_call<GameFn::sprite_get_flags>(Mode1ScreenState::door_sprite.get()) &
          Sprite::kScriptEnded) != 0;
}

// Plays the door's sequence and sound, then keeps the screen running (the
// step leaves the door alone) until `done` says the change has been shown.
template <typename Done>
void move_door(std::int32_t state, std::int32_t sequence, std::uint32_t sound, Done done) {
  if (Mode1ScreenState::door_state.get() == state) return;
  const std::uint32_t door = Mode1ScreenState::door_sprite.get();
  if (door != 0) {
    game_call<GameFn::sprite_set_sequence>(door, sequence);
    if (const std::uint32_t entry = Mode1ScreenState::sound(sound).entry().get(); entry != 0)
      game_call<GameFn::sound_play>(
          entry, static_cast<std::int32_t>(rd32(kSoundVolume)) / kDoorVolumeDivisor);
    do {
      game_call<GameFn::run_modal_dialog>(kScreenRoot, 0u);
      game_call_named_entry<GameFn::N_hr_flush>();
      game_call<GameFn::mode1_scene_step>(0u, 0u, 0u);
      game_call<GameFn::sound_service>();
      rt_poll_if_requested();
    } while (!done());
  }
  Mode1ScreenState::door_state.set(state);
}

}  // namespace

void mode1_walk_slot(std::int32_t s, std::uint32_t enter) {
  const auto index = static_cast<std::uint32_t>(s);
  const Mode1Slot slot = Mode1ScreenState::slot(index);
  const std::uint32_t sprite = slot.sprite().get();
  if (sprite == 0) return;  // the walker's picture could not be had
  if ((enter & 0xFF) != 0)
    start_entry_walk(index, slot, sprite);
  else
    start_exit_walk(index, slot, sprite);
  game_call<GameFn::sprite_path_set_callback>(sprite, kNoCallbackValue, kWalkerPathDone);
}

void mode1_walker_path_done(std::uint32_t) {
  for (std::uint32_t s = 0; s < Mode1Slot::kCount; ++s) {
    const Mode1Slot slot = Mode1ScreenState::slot(s);
    const std::uint32_t sprite = slot.sprite().get();
    if (sprite == 0 || is_walking(sprite)) continue;
    if (slot.walker().get() == Mode1Slot::kEmpty)
      game_call<GameFn::mode1_remove_walker>(static_cast<std::int32_t>(s));
    else
      game_call<GameFn::sprite_set_sequence>(sprite, kWalkerStandingSequence);
  }
}

std::int32_t mode1_door_wanted() {
  std::int32_t wanted = kDoorClosed;
  for (std::uint32_t s = 0; s < Mode1Slot::kCount; ++s) {
    const Mode1Slot slot = Mode1ScreenState::slot(s);
    const std::uint32_t sprite = slot.sprite().get();
    if (sprite == 0) continue;
    const std::int32_t x = game_call<GameFn::sprite_get_x>(sprite);
    if (slot.walker().get() == Mode1Slot::kEmpty) {
      if (is_walking(sprite) && x < kLeavingDoorLine) wanted = kDoorOpen;
    } else if (x < kStandingDoorLine) {
      wanted = kDoorOpen;
    }
  }
  return wanted;
}

void mode1_door_open() {
  move_door(kDoorOpen, kDoorOpenSequence, kDoorOpenSound, [] { return door_sequence_shown(); });
}

void mode1_door_close() {
  move_door(kDoorClosed, kDoorCloseSequence, kDoorCloseSound, [] {
    return door_sequence_shown() &&
           game_call<GameFn::sound_is_playing>(
               Mode1ScreenState::sound(kDoorCloseSound).entry().get()) == 0;
  });
}

std::int32_t sprite_get_sequence_state(std::uint32_t sprite) {
  return Sprite(sprite).frame_counter().get();
}
