#include "game/scripts/script_triggers.h"

#include "game/binding/game_function.h"
#include "game/locations/item_sound.h"
#include "game/records/script_context.h"
#include "game/records/script_result.h"
#include "game/shell/guest_format.h"
#include "game/shell/node_pool.h"
#include "game/records/location_record.h"
#include "game/records/object_records.h"
#include "game/location_objects/script_records.h"
#include "runtime/machine/guest_memory.h"

namespace {

// The bit of each condition that can fail, beside those of the result word.
constexpr std::uint32_t kOtherObjectWrong = kScriptListEnded;
constexpr std::uint32_t kSkillFailed = 0x0008;
// The other object does not resolve; with kScriptActionQueued, the acting
// object is not loaded.
constexpr std::uint32_t kObjectMissing = 0x0010;
constexpr std::uint32_t kOtherMisplaced = 0x0020;
constexpr std::uint32_t kSlotMisplaced = 0x0040;
// The acting object is not the one asked for, or a character is not placed.
constexpr std::uint32_t kWrongObject = 0x0080;
constexpr std::uint32_t kCarriedWrong = 0x0100;
constexpr std::uint32_t kSlotUntested = 0x0200;
constexpr std::uint32_t kSceneWrong = 0x0400;
constexpr std::uint32_t kStateWrong = 0x1000;
constexpr std::uint32_t kStillCounting = 0x10000;
constexpr std::uint32_t kUsedUp = 0x20000;
constexpr std::uint32_t kCharacterUnfit = 0x40000;

// Debug lines of the game's data, one for each failed condition and a few
// more.
constexpr std::uint32_t kOtherPresentLine = 0x4FFB52;
constexpr std::uint32_t kOtherMismatchLine = 0x4FFB83;
constexpr std::uint32_t kOtherMissingLine = 0x4FFBB5;
constexpr std::uint32_t kTooFarLine = 0x4FFBDF;
constexpr std::uint32_t kActorMissingLine = 0x4FFBFF;
constexpr std::uint32_t kOtherMisplacedLine = 0x4FFC2C;
constexpr std::uint32_t kActingMismatchLine = 0x4FFC54;
constexpr std::uint32_t kSkillFailedLine = 0x4FFC7D;
constexpr std::uint32_t kCounterLine = 0x4FFCA0;
constexpr std::uint32_t kStillCountingLine = 0x4FFCC4;
constexpr std::uint32_t kUsedUpLine = 0x4FFCD7;
constexpr std::uint32_t kSlotObjectMissingLine = 0x4FFCEB;
constexpr std::uint32_t kStateLine = 0x4FFD09;
constexpr std::uint32_t kSlotUntestedLine = 0x4FFD1F;
constexpr std::uint32_t kCharacterUnfitLine = 0x4FFD45;
constexpr std::uint32_t kNotPlacedLine = 0x4FFD68;
constexpr std::uint32_t kCarriedLine = 0x4FFD8E;
constexpr std::uint32_t kSlotXLine = 0x4FFDB5;
constexpr std::uint32_t kSlotYLine = 0x4FFDD5;
constexpr std::uint32_t kPlaceXLine = 0x4FFDF5;
constexpr std::uint32_t kPlaceYLine = 0x4FFE14;
constexpr std::uint32_t kPlace36Line = 0x4FFE33;
constexpr std::uint32_t kSceneLine = 0x4FFE4B;
constexpr std::uint32_t kNothingTestedLine = 0x4FFE6F;

// A trigger value that tests nothing.
constexpr std::int32_t kUntested = -1;

// The objects' flag bits that the conditions read, and the change-word bit
// that says a trigger's counter was consulted.
constexpr std::uint8_t kCharacterFlag = 0x20;
constexpr std::uint8_t kCarriedFlag = 0x40;
constexpr std::uint32_t kCountersChanged = 0x20;

// Counter modes; any other mode counts and never blocks.
constexpr std::int8_t kNoCounter = -1;
constexpr std::int8_t kLimitedUses = 0;
constexpr std::int8_t kDelayedUse = 1;

// The skill number and the acting object's are formatted by two formats of
// the game's data into buffers of 12 bytes, whose first four characters are
// diced.
constexpr std::uint32_t kSkillFormat = 0x4FFC73;
constexpr std::uint32_t kActorSkillFormat = 0x4FFC78;
constexpr std::uint32_t kSkillTextBytes = 12;
constexpr std::uint32_t kSkillDigits = 4;
// A draw of this fails the dice.
constexpr std::uint32_t kFailingDraw = 1;

// A too-far action is kept in the list of later actions, and the acting
// object is sent walking by the walk action of no object.
constexpr std::uint32_t kLaterActions = 0;
constexpr std::uint32_t kWalkAction = 4;

// An action whose other object is the sound item plays the sound named in
// the game's data.
constexpr std::uint32_t kSoundActionName = 0x4FFEB9;

bool answers_true(std::uint32_t eax) { return static_cast<std::uint8_t>(eax) != 0; }

struct Point {
  std::int32_t x, y;
};

// One test of one trigger. Each condition answers whether the test goes on;
// one that fails prints its debug line and adds its bit to the result.
class TriggerTest {
 public:
  TriggerTest(std::uint32_t context, std::uint32_t trigger)
      : context_(context), trigger_(trigger) {}

  std::uint32_t run() {
    const bool passed = other_object_matches() && other_object_resolves() && actor_near_enough() &&
                        other_object_in_place() && acting_object_matches() && skill_holds() &&
                        uses_left() && slots_hold();
    if (flagged_built_) game_call<GameFn::list_destroy>(flagged_, 0u);
    if (!passed) return result_;
    play_action_sound();
    return result_ | kScriptPassed;
  }

 private:
  std::int32_t trigger_value(std::uint32_t offset) const { return rds32(trigger_ + offset); }
  std::int32_t context_value(std::uint32_t offset) const { return rds32(context_ + offset); }

  template <typename... Words>
  bool fail(std::uint32_t bit, std::uint32_t line, Words... words) {
    game_call<GameFn::debug_printf>(line, words...);
    result_ |= bit;
    return false;
  }

  bool other_object_matches() {
    const std::int32_t wanted = trigger_value(kTriggerOtherObject);
    const std::int32_t other = context_value(kContextOther);
    if (wanted == kUntested) return true;
    if (wanted == kTriggerNoOtherObject)
      return other == kNoObject || fail(kOtherObjectWrong, kOtherPresentLine);
    if (wanted != other)
      return fail(kOtherObjectWrong, kOtherMismatchLine, context_object_id(context_), wanted,
                  other);
    result_ |= kScriptOtherMatched;
    return true;
  }

  bool other_object_resolves() {
    const std::int32_t other = context_value(kContextOther);
    if (other == kNoObject) return true;
    other_ = game_call<GameFn::object_resolve>(other);
    return other_ != 0 || fail(kObjectMissing, kOtherMissingLine);
  }

  // The point is the trigger's, else where the script's object stands; a
  // carried object is where the acting object is.
  Point distance_point() const {
    if (const std::int32_t x = trigger_value(kTriggerPointX); x != kUntested)
      return {x, trigger_value(kTriggerPointY)};
    const std::uint32_t object = rd32(context_ + kContextObject);
    const std::uint32_t from = (rd8(object + kObjectFlags) & kCarriedFlag) != 0 ? actor_ : object;
    return {rds32(from + kObjectX), rds32(from + kObjectY)};
  }

  bool actor_near_enough() {
    const std::int32_t radius = rds16(trigger_ + kTriggerRadius);
    if (radius == kUntested) return true;
    const std::int32_t acting = context_value(kContextActing);
    actor_ = game_call<GameFn::object_find>(acting);
    if (actor_ == 0) return fail(kScriptActionQueued | kObjectMissing, kActorMissingLine);
    const Point point = distance_point();
    if (answers_true(game_call<GameFn::points_within_distance>(
            radius, point.x, point.y, rds32(actor_ + kObjectX), rds32(actor_ + kObjectY))))
      return true;
    // The action waits until the acting object has walked to the point.
    game_call<GameFn::debug_printf>(kTooFarLine);
    result_ |= kScriptActionQueued;
    game_call<GameFn::object_queue_action>(context_, kLaterActions);
    game_call<GameFn::object_do_action>(0u, kWalkAction, acting, kNoObject, point.x, point.y);
    result_ |= kScriptPassed;
    return false;
  }

  bool other_object_in_place() {
    const std::int32_t x = trigger_value(kTriggerOtherX);
    if (x == kUntested || other_ == 0) return true;
    if (rds32(other_ + kObjectX) == x &&
        rds32(other_ + kObjectY) == trigger_value(kTriggerOtherY) &&
        rds32(other_ + kObjectDepth) == trigger_value(kTriggerOtherDepth))
      return true;
    return fail(kOtherMisplaced, kOtherMisplacedLine);
  }

  bool acting_object_matches() {
    const std::int32_t wanted = trigger_value(kTriggerActingObject);
    if (wanted == kUntested || wanted == kActingObjectRef ||
        wanted == context_value(kContextActing))
      return true;
    return fail(kWrongObject, kActingMismatchLine);
  }

  // Each of the first characters of the skill number that is above the
  // acting object's character is one draw; a draw of 1 fails.
  bool skill_holds() {
    const std::int32_t skill = rds16(trigger_ + kTriggerSkill);
    if (skill == kUntested) return true;
    if (actor_ == 0) actor_ = game_call<GameFn::object_find>(context_value(kContextActing));
    if (actor_ == 0) return fail(kSkillFailed, kSkillFailedLine);
    GuestFrame texts(2 * kSkillTextBytes);
    const std::uint32_t wanted = texts.address();
    const std::uint32_t had = wanted + kSkillTextBytes;
    guest_zero_range(wanted, 2 * kSkillTextBytes);
    format_guest_words_into(wanted, kSkillTextBytes, kSkillFormat, skill);
    format_guest_words_into(had, kSkillTextBytes, kActorSkillFormat,
                            std::int32_t{rds16(actor_ + kObjectSkill)});
    for (std::uint32_t i = 0; i < kSkillDigits; ++i) {
      const std::int32_t above = rds8(wanted + i) - rds8(had + i);
      if (above > 0 && game_call<GameFn::random_range>(above) == kFailingDraw)
        return fail(kSkillFailed, kSkillFailedLine);
    }
    return true;
  }

  // Consulted before the slots: a test that fails later has used a count.
  bool uses_left() {
    const std::int8_t mode = rds8(trigger_ + kTriggerCounterMode);
    if (mode == kNoCounter) return true;
    const std::int16_t uses = rds16(trigger_ + kTriggerUses);
    game_call<GameFn::debug_printf>(kCounterLine, std::int32_t{uses});
    // A context without an object has no change word to mark.
    if (const std::uint32_t object = rd32(context_ + kContextObject); object != 0)
      wr32(object + kObjectChanges, rd32(object + kObjectChanges) | kCountersChanged);
    wr8(trigger_ + kTriggerCounted, 1);
    const auto count_down = [&] {
      wr16(trigger_ + kTriggerUses, static_cast<std::uint16_t>(uses - 1));
    };
    switch (mode) {
      case kDelayedUse:
        count_down();
        return uses == 0 || fail(kStillCounting, kStillCountingLine);
      case kLimitedUses:
        if (uses <= 0) return fail(kUsedUp, kUsedUpLine);
        count_down();
        return true;
      default:
        return true;
    }
  }

  bool slots_hold() {
    for (std::uint32_t i = 0; i < kTriggerSlotCount; ++i) {
      const std::uint32_t slot = trigger_ + kTriggerSlots + i * kTriggerSlotBytes;
      const bool holds = rds32(slot + kSlotObject) == kSlotFreePoint ? point_is_free(slot)
                                                                     : slot_object_holds(slot);
      if (!holds) return false;
    }
    return true;
  }

  // No character of the current scene stands at the slot's point.
  bool point_is_free(std::uint32_t slot) {
    const std::int32_t x = rds32(slot + kSlotX);
    const std::int32_t y = rds32(slot + kSlotY);
    if (x == kUntested || y == kUntested) return true;
    if (!flagged_built_) {
      flagged_ = game_call<GameFn::objects_test_condition>(std::uint32_t{kCharacterFlag});
      flagged_built_ = true;
    }
    const std::int32_t scene = rds32(current_location() + kLocationScene);
    for (std::uint32_t node = flagged_; node != 0; node = rd32(node + kListNodeNext)) {
      const std::uint32_t object = rd32(node + kListNodeData);
      if (rds8(object + kObjectScene) == scene && rds32(object + kObjectX) == x &&
          rds32(object + kObjectY) == y) {
        result_ |= kSlotMisplaced;
        return false;
      }
    }
    return true;
  }

  static bool character_fit(std::uint32_t object) {
    const std::uint32_t companion = rd32(object + kObjectCompanion);
    return companion == 0 ||
           rds8(companion + kCompanionCounter) > rds8(companion + kCompanionThreshold);
  }

  // The slot's object is loaded or loadable and meets every condition that
  // the slot gives; one that names no object passes.
  bool slot_object_holds(std::uint32_t slot) {
    const std::int32_t ref = rds32(slot + kSlotObject);
    const std::uint32_t object = ref == kActingObjectRef
                                     ? rd32(current_location() + kLocationActorRecord)
                                     : game_call<GameFn::object_resolve>(ref);
    if (object == 0) {
      game_call<GameFn::debug_printf>(kSlotObjectMissingLine);
      return true;
    }
    bool tested = false;
    if (const std::int32_t state = rds32(slot + kSlotState); state != kUntested) {
      tested = true;
      if (rds8(object + kObjectState) != state) return fail(kStateWrong, kStateLine);
    }
    const std::int8_t scene = rds8(slot + kSlotScene);
    const std::uint8_t flags = rd8(object + kObjectFlags);
    const bool character_id = object_is_character(object);
    if ((flags & kCharacterFlag) == 0) {
      if (scene == kSlotEndsTest) return false;
      if (!tested) return fail(kSlotUntested, kSlotUntestedLine);
    } else if (character_id && !character_fit(object)) {
      return fail(kCharacterUnfit, kCharacterUnfitLine);
    }
    if (const std::int8_t presence = rds8(slot + kSlotPresence); presence != kUntested) {
      tested = true;
      if (character_id && presence != 0) {
        const std::uint32_t placed = rd32(current_location() + location_list(LocationList::placed));
        if (game_call<GameFn::list_find>(placed, object) == 0)
          return fail(kWrongObject, kNotPlacedLine);
      } else if (((flags & kCarriedFlag) != 0) != (presence != 0)) {
        return fail(kCarriedWrong, kCarriedLine);
      }
    }
    if (const std::int32_t x = rds32(slot + kSlotX); x != kUntested) {
      tested = true;
      if (rds32(object + kObjectX) != x) return fail(kSlotMisplaced, kSlotXLine);
      if (rds32(object + kObjectY) != rds32(slot + kSlotY)) return fail(kSlotMisplaced, kSlotYLine);
    }
    if (const std::int32_t x = rds32(slot + kSlotPlaceX); x != kUntested) {
      tested = true;
      if (rds32(object + kObjectPlaceX) != x) return fail(kSlotMisplaced, kPlaceXLine);
      if (rds32(object + kObjectPlaceY) != rds32(slot + kSlotPlaceY))
        return fail(kSlotMisplaced, kPlaceYLine);
      if (rds32(object + kObjectPlace36) != rds32(slot + kSlotPlace36))
        return fail(kSlotMisplaced, kPlace36Line);
    }
    if (scene != kUntested) {
      tested = true;
      if (rds8(object + kObjectScene) != scene) return fail(kSceneWrong, kSceneLine);
    }
    if (!tested) game_call<GameFn::debug_printf>(kNothingTestedLine, rds32(object + kObjectId));
    return true;
  }

  // The special action's sound, loaded once and started unless it sounds.
  void play_action_sound() {
    if (context_value(kContextOther) == kSoundItemId) play_item_sound(kSoundActionName);
  }

  const std::uint32_t context_;
  const std::uint32_t trigger_;
  std::uint32_t result_ = 0;
  std::uint32_t other_ = 0;
  std::uint32_t actor_ = 0;
  // The characters of the location, made on the first free-point slot and
  // given back on every way out of the test.
  std::uint32_t flagged_ = 0;
  bool flagged_built_ = false;
};

}  // namespace

std::uint32_t script_entry_evaluate(std::uint32_t context, std::uint32_t trigger) {
  return TriggerTest(context, trigger).run();
}

std::uint8_t points_within_distance(std::int32_t radius, std::int32_t x1, std::int32_t y1,
                                    std::int32_t x2, std::int32_t y2) {
  // The guest multiplies and adds in 32 bits and compares with sign.
  const std::uint32_t dx = static_cast<std::uint32_t>(x1) - static_cast<std::uint32_t>(x2);
  const std::uint32_t dy = static_cast<std::uint32_t>(y1) - static_cast<std::uint32_t>(y2);
  const std::uint32_t squares = dx * dx + dy * dy;
  const std::uint32_t limit =
      static_cast<std::uint32_t>(radius) * static_cast<std::uint32_t>(radius);
  return static_cast<std::int32_t>(squares) <= static_cast<std::int32_t>(limit) ? 1 : 0;
}
