/*
 * Lowers the counter in an object's companion, picks the object's stage from the result, and runs
 * the scripts attached to reaching zero or the threshold. The threshold's done mark makes its
 * scripts, crossing stamp and pose happen on the first crossing only. Characters also take a pose,
 * which updates both sprite and object record and may play a sound. Each completed step ends by
 * saving the companion through object_ext4_get.
 */
#include "game/location_objects/object_state_steps.h"

#include "game/binding/game_function.h"
#include "game/records/game_clock.h"
#include "game/shell/guest_format.h"
#include "game/location_objects/action_request.h"
#include "game/records/object_records.h"
#include "runtime/machine/guest_memory.h"

namespace {

constexpr std::uint32_t kSpriteObjectPoint = 168;
// Reads as -1 when signed, so every negative result is pulled back to -1 and small amounts cannot
// add up until the byte wraps round to positive.
constexpr std::uint8_t kCounterParked = 255;
// The companion's word whose top byte is the counter: below kCounterPositive,
// compared signed, the counter is 0 or less.
constexpr std::uint32_t kCounterWord = kCompanionCounter - 3;
constexpr std::int32_t kCounterPositive = 0x1000000;

void pose(std::uint32_t object, std::int32_t facing) {
  if (object_is_character(object))
    game_call<GameFn::character_play_pose>(rd32(object + kObjectSprite), rds32(object + kObjectId),
                                           facing);
}

void run_stage_scripts(std::uint32_t request, std::uint32_t companion, std::uint32_t list) {
  if (const std::uint32_t scripts = rd32(companion + list); scripts != 0)
    game_call<GameFn::object_run_scripts>(request, scripts);
}

}  // namespace

std::uint32_t object_step_state(std::uint32_t object, std::int32_t facing, std::uint32_t amount) {
  if (object == 0) return 0;
  const std::uint32_t companion = rd32(object + kObjectCompanion);
  if (companion == 0) return 0;
  const GuestFrame frame(ActionRequest::kBytes);
  const ActionRequest request(frame.address());
  request.set(0, object, -1, -1, -1, -1);

  // Byte arithmetic that wraps: counter 5 less 7 gives 254, which is -2 signed, and an amount of
  // 255 raises the counter by one.
  wr8(companion + kCompanionCounter,
      static_cast<std::uint8_t>(rd8(companion + kCompanionCounter) - (amount & 0xFFu)));
  if (object_is_character(object)) game_call<GameFn::refresh_location_objects>(0u);
  if (facing < 0) facing = kDefaultFacing;

  const auto counter = static_cast<std::int8_t>(rd8(companion + kCompanionCounter));
  // The counter is the top byte of this word, so the lower three bytes cannot affect the outcome:
  // counter 0 gives at most 0x00FFFFFF, counter 1 at least 0x01000000.
  if (rds32(companion + kCounterWord) < kCounterPositive) {
    if (counter < 0) {
      wr8(companion + kCompanionCounter, kCounterParked);
      set_object_stage(object, ObjectStage::below);
    } else {
      set_object_stage(object, ObjectStage::reached);
    }
    // These scripts run on every step that ends at zero or less, with the new stage already set;
    // the threshold scripts below run before their stage is set.
    run_stage_scripts(request.address(), companion, kCompanionZeroScripts);
    if (rd8(companion + kCompanionThresholdDone) == 0) {
      pose(object, facing);
      stamp_companion_crossing(companion, game_clock());
    }
  } else if (counter <= static_cast<std::int8_t>(rd8(companion + kCompanionThreshold))) {
    // With threshold 10, a counter going from 12 to 9 runs the scripts and gets the reached stage;
    // a further step to 7 finds the mark set and returns the object to the above stage.
    if (rd8(companion + kCompanionThresholdDone) != 0) {
      set_object_stage(object, ObjectStage::above);
    } else {
      run_stage_scripts(request.address(), companion, kCompanionThresholdScripts);
      set_object_stage(object, ObjectStage::reached);
      wr8(companion + kCompanionThresholdDone, 1);
      stamp_companion_crossing(companion, game_clock());
      pose(object, facing);
    }
  } else {
    set_object_stage(object, ObjectStage::above);
  }
  // object_ext4_get zeroes this whole word after saving, so the mark does not outlast the call.
  wr32(companion + kCompanionFlags, rd32(companion + kCompanionFlags) | kCompanionCounterStepped);
  return game_call<GameFn::object_ext4_get>(object);
}

void character_play_pose(std::uint32_t sprite, std::int32_t id, std::int32_t facing) {
  const std::uint32_t point = game_call<GameFn::sprite_object_point>(sprite);
  game_call<GameFn::sprite_free_path>(sprite);
  const std::int32_t x = rds16(point);
  const std::int32_t y = rds16(point + 2);
  const auto distance = [](std::int32_t from, std::uint32_t to) {
    return static_cast<std::int32_t>(
        game_call<GameFn::abs>(static_cast<std::uint32_t>(from) - to));
  };
  // Both axes must be under the limit: 9 away snaps, 10 does not. The object record takes the
  // point's position either way.
  if (distance(x, game_call<GameFn::sprite_get_x>(sprite)) < kPoseSnapDistance &&
      distance(y, game_call<GameFn::sprite_get_y>(sprite)) < kPoseSnapDistance)
    game_call<GameFn::sprite_set_position>(sprite, x, y, 0u);
  const std::uint32_t object = game_call<GameFn::sprite_get_linked_record>(sprite);
  wr32(object + kObjectX, static_cast<std::uint32_t>(x));
  wr32(object + kObjectY, static_cast<std::uint32_t>(y));
  // Stored as 16 bits and read back signed for the sprite, so both use the same number; facing 6
  // gives sequence 66.
  wr16(object + kObjectSequence, static_cast<std::uint16_t>(facing + kPoseSequenceBase));
  game_call<GameFn::sprite_set_sequence>(sprite, std::int32_t{rds16(object + kObjectSequence)});

  // Two bytes per character, so id 3 reads at +6; the id is not range-checked here.
  const std::int16_t sound = rds16(kPoseSoundNumbers + 2 * static_cast<std::uint32_t>(id));
  if (sound < 0) return;
  const GuestFrame name(kPoseSoundNameBytes);
  format_guest_words_into(name.address(), kPoseSoundNameBytes, kPoseSoundNameFormat, id,
                          std::int32_t{sound});
  game_call<GameFn::play_sound_and_wait>(name.address(), 0u);
}

std::uint32_t sprite_object_point(std::uint32_t sprite) { return sprite + kSpriteObjectPoint; }
