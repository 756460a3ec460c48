#include "game/pictures/scene_update.h"

#include "game/binding/game_function.h"
#include "game/records/ui_control.h"
#include "game/pictures/sprite_globals.h"
#include "game/pictures/sprite_path.h"
#include "game/pictures/sprite_placement.h"
#include "game/records/sprite_record.h"
#include "game/records/game_clock.h"
#include "game/records/object_records.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/log.h"
#include "runtime/machine/machine_arithmetic.h"

namespace {

constexpr std::uint32_t kShiftKeyFlags = 2;
constexpr std::uint32_t kEitherShiftKey = 0x03;
// Mode 5 is mode 1 without the shift speed-up; shift speeds up walks only in
// modes 1 and 6.
constexpr std::int32_t kSceneModeWithoutSpeedUp = 5;
constexpr std::int32_t kOrdinarySceneMode = 1;
// Shift speeds walking up on this many frames, then rests one.
constexpr std::int32_t kShiftFramesBeforeRest = 63;
constexpr std::uint32_t kWaitLoopMode = 9;

bool shift_speeds_up_walks(std::int32_t mode) {
  return mode == kOrdinarySceneMode || mode == kStopAtObjectsMode;
}

// Reads the shift keys and counts the frames they are held: a held shift
// counts for 64 frames, then the count starts again without it.
bool shift_held_for_this_frame(std::int32_t mode) {
  bool shift = (game_call<GameFn::read_key>(kShiftKeyFlags) & kEitherShiftKey) != 0;
  if (mode == kSceneModeWithoutSpeedUp) shift = false;
  const GuestField<std::int32_t> held(kShiftHeldFrames);
  if (!shift) {
    held.set(0);
  } else if (held.get() <= kShiftFramesBeforeRest) {
    held.set(held.get() + 1);
  } else {
    held.set(0);
    shift = false;
  }
  return shift;
}

// Runs the sprite's script step when it is due; true when a step ran.
bool step_script(const Sprite& sprite, bool speed_up) {
  if (speed_up) {
    game_call<GameFn::sprite_run_script>(sprite.address());
    return true;
  }
  if (!sprite.has_flag(Sprite::kShown) || sprite.has_flag(Sprite::kScriptEnded)) return false;
  if (sprite.has_flag(Sprite::kWaiting) &&
      wrapping_sub(static_cast<std::int32_t>(game_clock()), sprite.next_step_time().get()) < 0)
    return false;
  sprite.clear_flags(Sprite::kWaiting);
  game_call<GameFn::sprite_run_script>(sprite.address());
  return true;
}

// What a path case leaves to the walk: the restart check and the rectangle,
// or the next sprite at once.
enum class AfterCase { kCheckAndPlace, kNextSprite };

class SceneWalk {
 public:
  explicit SceneWalk(std::int32_t mode) : mode_(mode) {}

  // Walks the list; false when a mode table entry left the update through
  // the jump dispatcher.
  bool run(bool shift) {
    for (std::uint32_t address = rd32(kSpriteListHead); address != 0;) {
      const Sprite sprite(address);
      const std::uint32_t path = sprite.path().get();
      const bool speed_up = shift && path != 0 && shift_speeds_up_walks(mode_);
      if (step_script(sprite, speed_up)) {
        // The step may have deleted this sprite or its successor.
        if (restart_after_deletion()) {
          address = rd32(kSpriteListHead);
          continue;
        }
        if (speed_up) sprite.control().add_flags(kControlRedraw);
      }
      AfterCase after = AfterCase::kCheckAndPlace;
      if (path != 0 && sprite.shown_width().get() != 0 && sprite.shown_height().get() != 0 &&
          sprite.has_flag(Sprite::kShown)) {
        if (!run_path_case(sprite, after)) return false;
        if (after == AfterCase::kCheckAndPlace && restart_after_deletion()) {
          address = rd32(kSpriteListHead);
          continue;
        }
      }
      if (after == AfterCase::kCheckAndPlace) place_sprite_rectangle(sprite);
      address = sprite.next_sprite().get();
    }
    return true;
  }

  bool restarted() const { return restarted_; }

 private:
  bool restart_after_deletion() {
    if (rd32(kSpriteListChanged) == 0) return false;
    wr32(kSpriteListChanged, 0);
    restarted_ = true;
    return true;
  }

  // The path case of the mode: modes 0 to 4 through the image's table, any
  // other moves the sprite. False when the table named code of its own.
  bool run_path_case(const Sprite& sprite, AfterCase& after) {
    if (mode_ < 0 || mode_ >= kScenePathModeCount) {
      step_sprite_path(sprite, mode_);
      return true;
    }
    bool ran = false;
    const auto scene_case = [&ran](GameFn fn, auto body) {
      return guest_case(guest_address_of(fn), [&ran, body] {
        ran = true;
        body();
      });
    };
    guest_switch(
        rd32(kScenePathModeTable + 4 * static_cast<std::uint32_t>(mode_)),
        scene_case(GameFn::scene_update_case_stand, [&] { stand(sprite); }),
        scene_case(GameFn::scene_update_case_hold, [] {}),
        scene_case(GameFn::scene_update_case_face_if_walking,
                   [&] {
                     after = AfterCase::kNextSprite;
                     if (static_cast<std::int32_t>(game_call<GameFn::sprite_get_sequence>(
                             sprite.address())) < SpritePath::kSequencesPerWalkingSet)
                       face(sprite);
                   }),
        scene_case(GameFn::scene_update_case_face,
                   [&] {
                     after = AfterCase::kNextSprite;
                     face(sprite);
                   }),
        scene_case(GameFn::scene_update_case_move, [&] { step_sprite_path(sprite, mode_); }));
    return ran;
  }

  static void stand(const Sprite& sprite) {
    const std::uint32_t record = sprite.linked_record().get();
    // An object that is no character is left alone unless it accompanies
    // the player.
    if (record != 0 && rds32(record + kObjectId) > kLastCharacterId &&
        (rd32(record + kObjectFlags) & kObjectAccompanying) == 0)
      return;
    game_call<GameFn::sprite_set_sequence>(sprite.address(), kStoppedSequence);
  }

  static void face(const Sprite& sprite) {
    const SpritePath path(sprite.path().get());
    game_call<GameFn::sprite_set_sequence>(sprite.address(),
                                           path.walking_sequence_to(path.target().get()));
  }

  std::int32_t mode_;
  bool restarted_ = false;
};

}  // namespace

std::uint32_t scene_update(std::uint32_t /*context*/, std::int32_t mode) {
  const GuestField<std::uint32_t> running(kSceneUpdateRunning);
  const std::uint32_t was_running = running.get();
  const bool nested = was_running != 0;
  if (!nested) {
    wr32(kSpriteListChanged, 0);
    running.set(1);
  }
  const bool shift = shift_held_for_this_frame(mode);
  if (mode == kSceneModeWithoutSpeedUp) mode = kOrdinarySceneMode;

  SceneWalk walk(mode);
  const bool finished = walk.run(shift);
  running.set(was_running);
  if (!finished) return 0;
  const std::uint32_t changed = nested || walk.restarted() ? 1 : 0;
  wr32(kSpriteListChanged, changed);
  return changed;
}

void sprites_shift_timers(std::uint32_t /*context*/, std::int32_t span) {
  for (std::uint32_t address = rd32(kSpriteListHead); address != 0;) {
    const Sprite sprite(address);
    sprite.next_step_time().set(wrapping_sub(sprite.next_step_time().get(), span));
    address = sprite.next_sprite().get();
  }
}

void sprite_wait_script_end(std::uint32_t /*context*/, std::uint32_t sprite) {
  while ((game_call<GameFn::sprite_get_flags>(sprite) & Sprite::kScriptEnded) == 0) {
    game_call<GameFn::run_modal_dialog>(kScreenRoot, kWaitLoopMode);
    game_call_named_entry<GameFn::N_hr_flush>();
  }
}

void games_own_hr_flush() { game_call<GameFn::flush_dirty_rows>(); }

void fail_scene_update_case_entry(GameFn scene_case) {
  rt_fatal("scene update case %s entered through the map outside a scene update",
           game_function_info(scene_case).name);
}
