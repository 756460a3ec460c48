/*
 * Carries out the object-group instruction: a selector gathers target sprites, then either the
 * counters of their objects are stepped or one of four modes is applied to them. The selector and
 * the mode are looked up in guest tables before the targets exist, since an entry that matches no
 * known case ends the handler. The targets lie in guest memory, so the two counter modes can be
 * called as game functions with an address and a count. Objects are marked as changed during
 * selection, before any counter or position is touched.
 */
#include "game/scripts/object_group.h"

#include <array>
#include <optional>
#include <vector>

#include "game/binding/game_function.h"
#include "game/scripts/character_activation.h"
#include "game/scripts/object_op_support.h"
#include "game/records/script_context.h"
#include "game/scripts/script_op_lines.h"
#include "game/shell/node_pool.h"
#include "game/shell/own_debug_line.h"
#include "game/location_objects/location_lists.h"
#include "game/records/object_records.h"
#include "runtime/machine/guest_memory.h"

namespace {

// A counter step of this value is no amount: it refills counters that have run down to their
// threshold.
constexpr std::int8_t kRefillStep = 127;
// A counter step faces the object by its sequence: twelve per facing.
constexpr std::int32_t kSequencesPerFacing = 12;
constexpr std::int32_t kUnscaledGroup = 256;
constexpr std::int32_t kGroupSpotStartX = 320;
constexpr std::int32_t kGroupSpotStartY = 240;
constexpr std::uint32_t kInvalidSelectorLine = 731;

enum class SelectorRule { named, acting, all, random, invalid };
enum class GroupMode { lower, empty, at_point, at_spot };

// The state of a character's counter: its companion, counter and
// threshold; no companion: nothing to count.
struct Counter {
  std::uint32_t companion;
  std::int8_t value() const { return rds8(companion + kCompanionCounter); }
  std::int8_t threshold() const { return rds8(companion + kCompanionThreshold); }
  // A counter equal to its threshold already counts as exhausted: with threshold 2, a value of 3
  // is above it and 2 is not. Both bytes are signed.
  bool above_threshold() const { return value() > threshold(); }
};

std::optional<Counter> counter_of(std::uint32_t object) {
  const std::uint32_t companion = rd32(object + kObjectCompanion);
  if (companion == 0) return std::nullopt;
  return Counter{companion};
}

bool shown(std::uint32_t object) {
  return rds32(object + kObjectSpriteState) == kObjectShownState;
}

// The selector's rule from the game's table; none when the entry left
// through the jump dispatcher.
std::optional<SelectorRule> selector_rule(GroupInstruction op) {
  // Selectors count from 1. Selector 0 wraps to 255, so the range check deals with it instead of a
  // read in front of the table.
  const auto index = static_cast<std::uint8_t>(op.selector().get() - 1);
  if (index >= kGroupSelectorCount) return SelectorRule::invalid;
  std::optional<SelectorRule> rule;
  const auto pick = [&rule](std::uint32_t address, SelectorRule picked) {
    return guest_case(address, [&rule, picked] { rule = picked; });
  };
  // The table holds guest addresses; the case whose address equals the entry sets the rule.
  guest_switch(rd32(kGroupSelectorTable + 4 * index), pick(kSelectNamedObject, SelectorRule::named),
               pick(kSelectActingObject, SelectorRule::acting),
               pick(kSelectAllObjects, SelectorRule::all),
               pick(kSelectRandomObject, SelectorRule::random),
               pick(kSelectInvalid, SelectorRule::invalid));
  return rule;
}

// The same for the mode's body; no body for a mode above 3.
struct ModeChoice {
  // Three outcomes: a mode to run; no mode and `left` false, where the handler still finishes
  // normally; or `left` true, where it returns 0 at once.
  std::optional<GroupMode> mode;
  bool left = false;
};

ModeChoice group_mode(GroupInstruction op) {
  const std::uint8_t index = op.mode().get();
  if (index >= kGroupModeCount) return {};
  // Starts out as left, so only a case that really runs clears it.
  ModeChoice choice{std::nullopt, true};
  const auto pick = [&choice](std::uint32_t address, GroupMode picked) {
    return guest_case(address, [&choice, picked] { choice = {picked, false}; });
  };
  guest_switch(rd32(kGroupModeTable + 4 * index),
               pick(guest_address_of(GameFn::object_group_mode_lower), GroupMode::lower),
               pick(guest_address_of(GameFn::object_group_mode_empty), GroupMode::empty),
               pick(kPlaceAtPoint, GroupMode::at_point), pick(kPlaceAtSpot, GroupMode::at_spot));
  return choice;
}

// Fills the caller's targets by one rule. It keeps a reference to them, so they must outlive it.
class GroupSelection {
 public:
  GroupSelection(std::uint32_t context, GroupInstruction op, GroupTargets& targets)
      : context_(context), op_(op), targets_(targets) {}

  // False when the rule ends the operation at once.
  bool select(SelectorRule rule) {
    switch (rule) {
      case SelectorRule::named:
        select_named();
        return true;
      case SelectorRule::acting:
        select_acting();
        return true;
      case SelectorRule::all:
        select_all();
        return true;
      case SelectorRule::random:
        return select_random();
      case SelectorRule::invalid:
        // Nothing is selected here, yet the result is true: the caller then finds no targets and
        // prints its own line as well.
        debug_line_of_own_format("object group (%08x): invalid target selector %u, line %u\n",
                         guest_address_of(GameFn::script_op_object_group),
                         std::uint32_t{op_.selector().get()}, kInvalidSelectorLine);
        return true;
    }
    return true;
  }

 private:
  void select_named() {
    const std::uint32_t object = game_call<GameFn::object_resolve>(op_.object().get());
    if (object == 0) return;
    // An object without a sprite is given the current scene's key before the sprite is set up;
    // only then does `select_one` test whether it is shown.
    if (rd32(object + kObjectSprite) == 0) {
      wr8(object + kObjectScene, static_cast<std::uint8_t>(current_scene_key()));
      game_call<GameFn::object_setup_sprite>(object);
    }
    select_one(object);
  }

  void select_acting() {
    const std::int32_t acting = rds32(context_ + kContextActing);
    if (acting == kNoObject) return;
    const std::uint32_t object = game_call<GameFn::object_resolve>(acting);
    if (object != 0) select_one(object);
  }

  void select_one(std::uint32_t object) {
    // An object that is not shown gives no target but is still marked as changed.
    if (shown(object)) targets_.add(rd32(object + kObjectSprite));
    mark_object_changed(object);
  }

  void select_all() {
    for (const std::uint32_t object : objects_of(LocationList::placed)) select_one(object);
    // Waiting objects take part only when their scene byte matches the current scene, while placed
    // ones are taken whatever their scene.
    for (const std::uint32_t object : objects_of(LocationList::waiting))
      if (rds8(object + kObjectScene) == current_scene_key()) select_one(object);
  }

  bool select_random() {
    // Runs parallel to the target array, so one index names both an object and its sprite.
    std::array<std::uint32_t, GroupTargets::kCapacity> objects{};
    for (const std::uint32_t object : objects_of(LocationList::placed)) {
      // The capacity test must come before the write below, which would otherwise pass the end of
      // `objects`.
      if (!shown(object) || targets_.count() == GroupTargets::kCapacity) continue;
      objects[targets_.count()] = object;
      targets_.add(rd32(object + kObjectSprite));
    }
    // Also keeps the remainder below from dividing by 0.
    if (targets_.count() == 0) return false;
    // The low eight bits of the random number are dropped before the remainder: 5000 becomes 19,
    // and with 4 targets 19 % 4 picks index 3.
    const auto drawn = static_cast<std::int32_t>(game_call<GameFn::rand>()) >> 8;
    const auto count = static_cast<std::int32_t>(targets_.count());
    const auto chosen = static_cast<std::uint32_t>(drawn % count);
    targets_.keep_only(chosen);
    // Only the drawn object is marked as changed, not the other candidates.
    mark_object_changed(objects[chosen]);
    return true;
  }

  // The objects of a list of the current location, read before any change.
  static std::vector<std::uint32_t> objects_of(LocationList list) {
    std::vector<std::uint32_t> objects;
    for (std::uint32_t node = location_list_head(list); node != 0;
         node = rd32(node + kListNodeNext))
      objects.push_back(rd32(node + kListNodeData));
    return objects;
  }

  std::uint32_t context_;
  GroupInstruction op_;
  GroupTargets& targets_;
};

std::int32_t facing_of(std::uint32_t object) {
  const auto sequence = static_cast<std::int32_t>(
      game_call<GameFn::sprite_get_sequence>(rd32(object + kObjectSprite)));
  // Sequence 30 gives 30 % 12 = 6.
  return sequence % kSequencesPerFacing;
}

void animate_actor(std::uint32_t context, GroupInstruction op, std::uint32_t object) {
  // Without the wait field the state steps at once; otherwise the context's object is animated
  // first, once for each target stepped.
  if (op.wait().get() != 0)
    game_call<GameFn::object_animate_blocking>(rd32(context + kContextObject), object);
}

void step_state(std::uint32_t object, std::int32_t amount) {
  game_call<GameFn::object_step_state>(object, facing_of(object), amount);
}

// Handles both meanings of the counter step: a plain amount goes to the object's state step, while
// the refill value writes the counter directly.
void step_counters(std::uint32_t context, GroupInstruction op, const GroupTargets& targets) {
  const std::int8_t step = op.counter_step().get();
  for (std::uint32_t i = 0; i < targets.count(); ++i) {
    const std::uint32_t object = group_target_object(targets.sprite(i));
    // A sprite with no linked object is passed over; the remaining targets still get their turn.
    if (object == 0) continue;
    if (step != kRefillStep) {
      animate_actor(context, op, object);
      step_state(object, step);
      inactivate_if_exhausted(object);
      continue;
    }
    const std::optional<Counter> counter = counter_of(object);
    // Only an exhausted counter is refilled; one still above its threshold keeps its value, and
    // its object is not activated again.
    if (!counter || counter->above_threshold()) continue;
    // One above the threshold is the smallest value that no longer counts as exhausted: threshold
    // 2 gives 3.
    wr8(counter->companion + kCompanionCounter,
        static_cast<std::uint8_t>(counter->threshold() + 1));
    game_call<GameFn::object_activate>(object, 1);
    // Written after the activation, so the state ends as 1 whatever the activation left there.
    wr8(object + kObjectState, 1);
  }
}

// One of the counter modes over the targets: `amount` gives what is taken
// off a counter, none when the object is left alone.
template <typename Amount>
void run_counter_mode(std::uint32_t context, std::uint32_t instruction, std::uint32_t targets,
                      std::uint32_t count, Amount amount) {
  const GroupInstruction op(instruction);
  // `targets` is the guest address of `count` sprite words, not of objects.
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::uint32_t object = group_target_object(rd32(targets + 4 * i));
    if (object == 0) continue;
    // Printed before the counter is looked at, so objects that are then left alone appear in the
    // debug output too.
    debug_line_of_own_format("group mode: %s\n", object + kObjectName);
    const std::optional<Counter> counter = counter_of(object);
    if (!counter) continue;
    const std::optional<std::int32_t> taken = amount(*counter);
    // No amount means no animation, no step and no inactivation.
    if (!taken) continue;
    animate_actor(context, op, object);
    step_state(object, *taken);
    inactivate_if_exhausted(object);
  }
}

}  // namespace

// The frame has room for the sprite words and three more: the scale and the spot's x and y, which
// start from defaults.
GroupTargets::GroupTargets() : frame_(4 * kCapacity + 12) {
  wr32(scale(), static_cast<std::uint32_t>(kUnscaledGroup));
  wr32(spot_x(), static_cast<std::uint32_t>(kGroupSpotStartX));
  wr32(spot_y(), static_cast<std::uint32_t>(kGroupSpotStartY));
}

std::uint32_t GroupTargets::sprite(std::uint32_t index) const {
  return rd32(array() + 4 * index);
}

void GroupTargets::add(std::uint32_t sprite) {
  // Sprites beyond the capacity are dropped silently.
  if (count_ == kCapacity) return;
  wr32(array() + 4 * count_++, sprite);
}

void GroupTargets::keep_only(std::uint32_t index) {
  // `index` must be below the count; the chosen sprite moves to slot 0, where a group of one is
  // read.
  wr32(array(), sprite(index));
  count_ = 1;
}

std::uint32_t group_target_object(std::uint32_t sprite) {
  return game_call<GameFn::sprite_get_linked_record>(sprite);
}

// An object without a companion has no counter to exhaust and is never inactivated here.
void inactivate_if_exhausted(std::uint32_t object) {
  const std::optional<Counter> counter = counter_of(object);
  if (counter && !counter->above_threshold())
    game_call<GameFn::object_inactivate>(object);
}

void object_group_mode_lower(std::uint32_t context, std::uint32_t instruction,
                             std::uint32_t targets, std::uint32_t count) {
  run_counter_mode(context, instruction, targets, count,
                   [](const Counter& counter) -> std::optional<std::int32_t> {
                     if (!counter.above_threshold()) return std::nullopt;
                     // Takes off enough to end one below the threshold: value 5 with threshold 2
                     // gives 4, which leaves 1, so the object then counts as exhausted.
                     return counter.value() - counter.threshold() + 1;
                   });
}

void object_group_mode_empty(std::uint32_t context, std::uint32_t instruction,
                             std::uint32_t targets, std::uint32_t count) {
  run_counter_mode(context, instruction, targets, count,
                   [](const Counter& counter) -> std::optional<std::int32_t> {
                     // The threshold plays no part here: any counter other than 0 gives up its
                     // whole value, even one already at or below its threshold.
                     if (counter.value() == 0) return std::nullopt;
                     return counter.value();
                   });
}

std::uint32_t script_op_object_group(std::uint32_t context, std::uint32_t instruction) {
  const GroupInstruction op(instruction);
  print_handler_line("object group", instruction);
  // Both jumps leave before the targets' frame is made on the guest stack.
  const std::optional<SelectorRule> rule = selector_rule(op);
  if (!rule) return 0;
  const bool steps_counters = op.counter_step().get() != 0;
  // A counter step takes precedence: the mode is not even looked up, and the default choice lets
  // the handler go on.
  const ModeChoice mode = steps_counters ? ModeChoice{} : group_mode(op);
  if (mode.left) return 0;
  {
    // The inner block ends the targets' guest frame before the stop check runs.
    GroupTargets targets;
    // A random pick with no shown object returns here, without the debug line below and without
    // the stop check.
    if (!GroupSelection(context, op, targets).select(*rule)) return 0;
    if (targets.count() == 0) {
      debug_line_of_own_format("object group: no target for %d\n", context_object_id(context));
      return 0;
    }
    if (steps_counters) {
      step_counters(context, op, targets);
    } else if (mode.mode) {
      switch (*mode.mode) {
        case GroupMode::lower:
          game_call<GameFn::object_group_mode_lower>(context, instruction, targets.array(),
                                                     targets.count());
          break;
        case GroupMode::empty:
          game_call<GameFn::object_group_mode_empty>(context, instruction, targets.array(),
                                                     targets.count());
          break;
        case GroupMode::at_point:
          place_group_at_point(op, targets);
          break;
        case GroupMode::at_spot:
          place_group_at_spot(op, targets);
          break;
      }
    }
  }
  // A mode number outside the table also arrives here, having only selected its targets and marked
  // them as changed.
  return handler_stop_check("object group", instruction);
}
