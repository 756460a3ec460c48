/*
 * Carries out the script instruction that updates one object. The handler resolves the target, and
 * ObjectUpdate then applies the instruction's fields to the object's record in a fixed order,
 * passes what concerns the picture on to its sprite, and commits the change at the end. Most
 * fields use -1 for "leave as it is", while the step flags and the dialogue switch use 0 and the
 * texts an empty string. The record lives in guest memory and is read again by each part, so later
 * parts see what earlier ones and the called game functions have written.
 */
#include "game/scripts/object_update_op.h"

#include <array>
#include <utility>

#include "game/binding/game_function.h"
#include "game/crt/guest_text.h"
#include "game/records/ui_control.h"
#include "game/records/game_clock.h"
#include "game/shell/memory.h"
#include "game/shell/node_pool.h"
#include "game/scripts/object_op_support.h"
#include "game/records/script_context.h"
#include "game/records/script_result.h"
#include "game/location_objects/location_lists.h"
#include "game/location_objects/object_moves.h"
#include "game/records/object_records.h"
#include "game/location_objects/script_records.h"
#include "game/location_objects/timed_objects.h"
#include "game/starmap/database/world_database.h"
#include "runtime/machine/guest_memory.h"

namespace {

// Debug lines of the game's data: no object (the context object's id), a
// placement or a sequence for an object whose sprite is not shown, and the
// stop.
constexpr std::uint32_t kUpdateNoObjectLine = 0x4FF427;
constexpr std::uint32_t kUpdatePlacementLine = 0x4FF442;
constexpr std::uint32_t kUpdateSequenceLine = 0x4FF46D;
constexpr std::uint32_t kUpdateStopLine = 0x4FF48A;

constexpr std::int32_t kUnchanged = -1;
constexpr std::int32_t kHotspotState = 0;
// The walk-area search that also looks around the point, and the scale of
// no scaling, which stands when the point lies in no area.
constexpr std::int8_t kAreaSearchAround = 2;
constexpr std::int32_t kUnscaled = 256;

// Sequence commands: from 31000 the second sequence word alone; 29000 to
// 30999 a sequence 30000 below, waited for; below that, the sequence.
constexpr std::int32_t kSecondSequenceCommand = 31000;
constexpr std::int32_t kWaitedSequenceCommand = 29000;
// Taken off a waited command: 30012 gives sequence 12, while 29999 gives -1, which hides the
// sprite.
constexpr std::int32_t kWaitedSequenceBase = 30000;
constexpr std::uint32_t kSequenceWaitDialogMode = 9;
constexpr std::uint32_t kSpriteScriptFinished = 0x04;

constexpr std::uint32_t kGlideDuration = 104760;
// The action that the script's object performs for step bit 0x0001.
constexpr std::uint32_t kStepActionKind = 5;

// A `ScriptEntry`'s key, compared by the trigger reset.
constexpr std::uint32_t kScriptEntryResetKey = 12;

// The text command that runs a conversation, and its mark of the player's
// character speaking.
constexpr std::uint8_t kConversationCommand = '1';
constexpr std::uint8_t kPlayerSpeaksMark = '@';
constexpr std::uint8_t kTextCutMark = '-';
// Where a text that ends in a cut mark is checked and scanned from.
constexpr std::uint32_t kTextCutCheck = 98;
constexpr std::uint32_t kTextCutScan = 97;

// The steps by the bits of the step flags, in the order they run. Bit 0x0001
// is the action of the script's object; the others call a step routine.
constexpr std::array<std::pair<std::uint16_t, GameFn>, 9> kUpdateSteps = {{
    {0x0008, GameFn::object_take_into_panel},
    {0x0004, GameFn::object_put_down},
    {0x0100, GameFn::object_set_flag_20},
    {0x0080, GameFn::object_withdraw},
    {0x0001, GameFn::object_do_action},
    {0x0040, GameFn::object_stop_moving},
    {0x0002, GameFn::object_op_note},
    {0x0020, GameFn::object_show},
    {0x0010, GameFn::object_hide},
}};

// One pass of an instruction over one object. The object address must not be zero, as no method
// tests it; the handler returns early in that case.
class ObjectUpdate {
 public:
  ObjectUpdate(std::uint32_t context, UpdateInstruction instruction, std::uint32_t object)
      : context_(context), op_(instruction), object_(object) {}

  // The order matters. The steps run before the period and the text, whose tests of the present
  // flag thus see it as the steps left it. The dialogue starts once the record is filled in, and
  // the commit comes last so that it covers every write before it.
  void run() {
    place();
    set_depth();
    set_destination();
    run_steps();
    set_voice();
    set_bytes();
    set_period();
    set_sequence();
    set_text();
    if (rd8(op_.name()) != 0)
      copy_guest_text_bounded(object_ + kObjectName, op_.name(), kObjectNameBytes);
    if (op_.state().get() != kUnchanged)
      wr8(object_ + kObjectState, static_cast<std::uint8_t>(op_.state().get()));
    reset_triggers();
    if (op_.start_dialogue().get() != 0)
      game_call<GameFn::object_start_dialogue>(rd32(context_ + kContextActing), object_);
    commit_object_change(object_);
  }

 private:
  // Read afresh on each call rather than kept, since a step may change the sprite between two
  // uses.
  std::uint32_t sprite() const { return rd32(object_ + kObjectSprite); }
  std::int32_t sprite_state() const { return rds32(object_ + kObjectSpriteState); }
  std::int32_t id() const { return rds32(object_ + kObjectId); }

  // Needs both coordinates: a -1 in either one skips the whole placement. The record takes the new
  // point even when there is no sprite or the sprite is not shown; only a shown sprite is scaled
  // and moved.
  void place() {
    const std::int32_t x = op_.x().get(), y = op_.y().get();
    if (x == kUnchanged || y == kUnchanged) return;
    wr32(object_ + kObjectX, static_cast<std::uint32_t>(x));
    wr32(object_ + kObjectY, static_cast<std::uint32_t>(y));
    wr32(object_ + kObjectDepth, static_cast<std::uint32_t>(op_.depth().get()));
    if (sprite() == 0) return;
    if (sprite_state() == kHotspotState) {
      game_call<GameFn::debug_printf>(kUpdatePlacementLine);
      return;
    }
    if (sprite_state() != kObjectShownState) return;
    // While a rebuild is pending the walk area is not looked up; -1 is stored in its place and the
    // sprite keeps its scale.
    if (rd8(current_location() + kLocationRebuildPending) == 0) {
      const GuestFrame scale(4);
      // Preset because the search leaves the word alone for a point outside the areas, and the
      // sprite is scaled from it either way.
      wr32(scale.address(), static_cast<std::uint32_t>(kUnscaled));
      game_call<GameFn::locate_walk_area>(kAreaSearchAround, x, y, object_ + kObjectWalkArea,
                                          scale.address());
      game_call<GameFn::sprite_set_scale>(sprite(), rds16(scale.address()));
    } else {
      wr32(object_ + kObjectWalkArea, static_cast<std::uint32_t>(kUnchanged));
    }
    game_call<GameFn::sprite_set_position>(sprite(), x, y, 0);
  }

  // The sprite's layer is the negated depth, while the record keeps the depth itself: depth 5
  // gives layer -5 and a stored 5.
  void set_depth() {
    const std::int32_t depth = op_.depth().get();
    if (depth == kUnchanged) return;
    if (sprite() != 0) game_call<GameFn::control_set_layer>(sprite(), -depth);
    wr16(object_ + kObjectLayer, static_cast<std::uint16_t>(depth));
  }

  // Only the first part is tested for -1; the others are then taken as they are. The travelling
  // object changes its place in the world, any other object gets a glide.
  void set_destination() {
    if (op_.destination(0).get() == kUnchanged) return;
    if (id() == kTravellingObject) {
      const auto part = [this](std::uint32_t i) {
        return static_cast<std::uint32_t>(op_.destination(i).get());
      };
      // The three parts pack into one decimal number: 3, 12 and 7 give 3012007.
      game_call<GameFn::world_goto_destination>(part(0) * 1000000u + part(1) * 1000u + part(2));
      kPlaceChangePending.set(1);
      // For a journey the instruction's x also serves as the travel value.
      if (op_.x().get() != kUnchanged)
        wr32(kTravelValue, static_cast<std::uint32_t>(op_.x().get()));
      return;
    }
    const std::uint32_t block =
        game_call<GameFn::mem_alloc_2>(ObjectMove::kBytes, kNoSourceFile, kNoSourceLine);
    // Without memory the object does not glide.
    if (block == 0) return;
    const ObjectMove move(block);
    // The move refers to the object by its id, not by its address.
    move.object().set(id());
    move.start_time().set(game_clock());
    move.duration().set(static_cast<std::int32_t>(kGlideDuration));
    // Pairs the consecutive words of the object's place, as they stand now, with the instruction's
    // parts, one start and one end for each value.
    for (std::uint32_t i = 0; i < ObjectMove::kValues; ++i) {
      move.start(i).set(rds32(object_ + kObjectPlaceX + 4 * i));
      move.end(i).set(op_.destination(i).get());
    }
    // The block is linked in only after all its values are set. From here on the list of moves
    // holds it, so it is not released here.
    wr32(kObjectMoves, game_call<GameFn::list_push>(rd32(kObjectMoves), block));
  }

  // The table decides the order, not the bit values: flags 0x0005 run the put-down of 0x0004
  // before the action of 0x0001. The flags are read once, ahead of the first step.
  void run_steps() {
    const std::uint16_t steps = op_.steps().get();
    if (steps == 0) return;
    for (const auto& [bit, step] : kUpdateSteps) {
      if ((steps & bit) == 0) continue;
      // This step takes six arguments and is performed by the context's object, so it cannot go
      // through the common call that passes the updated object alone.
      if (step == GameFn::object_do_action)
        perform_step_action();
      else
        game_call_address(guest_address_of(step), object_);
    }
  }

  void perform_step_action() {
    // The location may have no actor record; the action then gets kNoObject instead of an id read
    // through address zero.
    const std::uint32_t player = rd32(current_location() + kLocationActorRecord);
    const std::int32_t player_id = player == 0 ? kNoObject : rds32(player + kObjectId);
    game_call<GameFn::object_do_action>(rd32(context_ + kContextObject), kStepActionKind,
                                        player_id, -1, -1, -1);
  }

  // The second voice word alone decides whether the three are copied. A plain text copies them
  // without this test, so it replaces the voice even when that word is -1.
  void set_voice() {
    if (op_.voice_second().get() == kUnchanged) return;
    copy_voice();
  }

  // The names cross over here: the instruction's second word is the record's first, its first the
  // record's third, and its code the record's second. The two dialogue calls in set_text rely on
  // this pairing, one reading the record and the other the instruction.
  void copy_voice() {
    wr32(object_ + kObjectTalkFirst, static_cast<std::uint32_t>(op_.voice_second().get()));
    wr16(object_ + kObjectTalkThird, static_cast<std::uint16_t>(op_.voice_first().get()));
    wr32(object_ + kObjectTalkSecond, static_cast<std::uint32_t>(op_.voice_code().get()));
  }

  void set_bytes() {
    if (op_.byte_49().get() != kUnchanged)
      wr8(object_ + kObjectByte49, static_cast<std::uint8_t>(op_.byte_49().get()));
    if (op_.byte_50().get() != kUnchanged)
      wr8(object_ + kObjectByte50, static_cast<std::uint8_t>(op_.byte_50().get()));
  }

  // -1 leaves the timer alone, 0 stops it, a positive value arms it, and other negative values are
  // ignored.
  void set_period() {
    const std::int16_t period = op_.period().get();
    if (period == kUnchanged) return;
    if (period == 0) {
      // A stopped timer is stored as period -1 with time 0, and the object leaves the timed list.
      wr32(object_ + kObjectTime, 0);
      wr16(object_ + kObjectPeriod, static_cast<std::uint16_t>(kUnchanged));
      location_list_drop(LocationList::timed, object_);
      return;
    }
    if (period < 0) return;
    wr16(object_ + kObjectPeriod, static_cast<std::uint16_t>(period));
    arm_object_timer(object_);
    // Only a present object of the current scene joins the timed list, and only if it is not there
    // yet, so arming it twice adds no second node. Other objects still keep their new period in
    // the record.
    const bool present = (rd32(object_ + kObjectFlags) & kObjectPresent) != 0;
    if (present && rds8(object_ + kObjectScene) == current_scene_key() &&
        location_list_node(LocationList::timed, object_) == 0)
      push_location_object(LocationList::timed, object_);
  }

  // Examples: 31007 only stores 7 in the second sequence word, 30012 shows sequence 12 and waits
  // for it, and 12 shows it without waiting. The sequence is recorded before the sprite is looked
  // at, so it is kept even when nothing can be shown.
  void set_sequence() {
    const std::int32_t command = op_.sequence().get();
    if (command == kUnchanged) return;
    if (command >= kSecondSequenceCommand) {
      wr16(object_ + kObjectSpriteNumber,
           static_cast<std::uint16_t>(command - kSecondSequenceCommand));
      return;
    }
    const bool waited = command >= kWaitedSequenceCommand;
    const std::int32_t sequence = waited ? command - kWaitedSequenceBase : command;
    wr16(object_ + kObjectSequence, static_cast<std::uint16_t>(sequence));
    if (sprite() == 0) {
      if (id() == kTravellingObject) game_call<GameFn::mode0_sprite_animation_start>();
      return;
    }
    if (sprite_state() != kObjectShownState) {
      game_call<GameFn::debug_printf>(kUpdateSequenceLine);
      return;
    }
    // Reached by commands such as -2 or 29999. It returns before the wait, since a hidden sprite
    // plays no sequence to wait for.
    if (sequence < 0) {
      game_call<GameFn::sprite_hide>(sprite());
      return;
    }
    // The size is saved and put back around the two sprite calls, so that the object keeps its own
    // width and height whatever they write there.
    const std::uint16_t width = rd16(object_ + kObjectWidth);
    const std::uint16_t height = rd16(object_ + kObjectHeight);
    game_call<GameFn::sprite_show>(sprite());
    game_call<GameFn::sprite_set_sequence>(sprite(), sequence);
    wr16(object_ + kObjectWidth, width);
    wr16(object_ + kObjectHeight, height);
    if (waited) wait_for_sequence(sprite(), sequence);
  }

  // Runs at least one dialog round, then goes on until the sprite reports its script finished. The
  // comparison of the sequence also ends the wait when something else has switched the sprite
  // meanwhile; otherwise it would wait for the end of the wrong sequence.
  static void wait_for_sequence(std::uint32_t sprite, std::int32_t sequence) {
    do {
      game_call<GameFn::run_modal_dialog>(kScreenRoot, kSequenceWaitDialogMode);
      game_call_named_entry<GameFn::N_hr_flush>();
    } while ((game_call<GameFn::sprite_get_flags>(sprite) & kSpriteScriptFinished) == 0 &&
             static_cast<std::int32_t>(game_call<GameFn::sprite_get_sequence>(sprite)) ==
                 sequence);
  }

  // An empty text changes nothing. A text without the command digit is stored as the object's
  // conversation together with the voice; one with the digit is run at once and not stored.
  void set_text() {
    const std::uint32_t text = op_.text();
    if (rd8(text) == 0) return;
    if (rd8(text) != kConversationCommand) {
      copy_guest_text_bounded(object_ + kObjectConversation, text, kObjectConversationBytes);
      copy_voice();
      cut_text_end(object_ + kObjectConversation);
      return;
    }
    const std::uint32_t owner = rd32(context_ + kContextObject);
    // The location is the upper half of the context object's id: 0x00120005 gives 0x12.
    const std::uint32_t location = static_cast<std::uint32_t>(context_object_id(context_) >> 16);
    if (rd8(text + 1) == kPlayerSpeaksMark) {
      const std::int32_t acting = rds32(context_ + kContextActing);
      // An acting number below kCharacterCount is used as the participant; otherwise the
      // location's actor takes part.
      const std::int32_t participant =
          acting < kCharacterCount ? acting : rds32(current_location() + kLocationActor);
      // A context without object has no voice to lend.
      const auto voice = [owner](std::uint32_t offset) -> std::uint32_t {
        return owner == 0 ? 0 : rd32(owner + offset);
      };
      // The record holds this word in 16 bits, so the 32-bit read is cut down and then widened
      // again with its sign; a stored -1 stays -1.
      const auto third = static_cast<std::int16_t>(voice(kObjectTalkThird));
      game_call<GameFn::dialogue_run>(location, owner, participant, text + 1,
                                      voice(kObjectTalkSecond), std::int32_t{third},
                                      voice(kObjectTalkFirst));
      return;
    }
    // Only this form requires the object to be present, as it takes part itself, with the voice
    // from the instruction.
    if ((rd32(object_ + kObjectFlags) & kObjectPresent) == 0) return;
    game_call<GameFn::dialogue_run>(location, owner, op_.target().get(), text + 1,
                                    op_.voice_code().get(),
                                    static_cast<std::int32_t>(op_.voice_first().get()),
                                    op_.voice_second().get());
  }

  // A text whose second last character is a cut mark loses its end: back
  // to a mark, over the character before it, back to the next mark, over
  // the character before that and the spaces before it; never before the
  // field's start.
  static void cut_text_end(std::uint32_t field) {
    if (rd8(field + kTextCutCheck) != kTextCutMark) return;
    std::uint32_t at = field + kTextCutScan;
    const auto back_to_mark = [&at, field] {
      while (at > field && rd8(at) != kTextCutMark) --at;
    };
    // Needed between the two searches: a search that starts on a mark does not move, so without
    // this step the second would stop at the first mark again.
    const auto step_back = [&at, field] {
      if (at > field) --at;
    };
    // With marks at 80 and 60 and a space at 59, the position goes from 97 to 80, 79, 60 and 59,
    // then over the space to 58, where the zero is written. Without any mark it reaches the
    // field's start and the text becomes empty.
    back_to_mark();
    step_back();
    back_to_mark();
    step_back();
    while (at > field && rd8(at) == ' ') --at;
    wr8(at, 0);
  }

  // Goes through the whole list, so every entry with the key is reset, not just the first. Entries
  // without a trigger are passed over.
  void reset_triggers() {
    if (op_.reset().get() == kUnchanged) return;
    const std::int8_t list = op_.reset_list().get();
    // Only the object's script lists can be reset.
    if (list < 0 || static_cast<std::uint32_t>(list) >= kObjectActionKinds) return;
    const std::int32_t key = op_.reset_key().get();
    for (std::uint32_t node = rd32(object_ + kObjectScripts + 4 * static_cast<std::uint32_t>(list));
         node != 0; node = rd32(node + kListNodeNext)) {
      const std::uint32_t entry = rd32(node + kListNodeData);
      const std::uint32_t trigger = rd32(entry + kScriptEntryTrigger);
      if (rds32(entry + kScriptEntryResetKey) != key || trigger == 0) continue;
      wr16(trigger + kTriggerUses, static_cast<std::uint16_t>(op_.reset_count().get()));
      // The trigger's counter mode takes the number of the list it was found in.
      wr8(trigger + kTriggerCounterMode, static_cast<std::uint8_t>(list));
    }
  }

  std::uint32_t context_;
  UpdateInstruction op_;
  std::uint32_t object_;
};

// A reference to the acting object is replaced by the context's acting number before the lookup.
// Zero means that there is no object, either because none was named or because the lookup found
// none.
std::uint32_t resolve_target(std::uint32_t context, UpdateInstruction op) {
  const std::int32_t ref = op.target().get();
  if (ref == kNoObject) return 0;
  return game_call<GameFn::object_resolve>(ref == kActingObjectRef ? rds32(context + kContextActing)
                                                                    : ref);
}

}  // namespace

// A missing object ends the script list with a debug line and without any change. The stop flag is
// looked at only after the update has run, so a stopping instruction still takes full effect.
std::uint32_t script_op_update_object(std::uint32_t context, std::uint32_t instruction) {
  const UpdateInstruction op(instruction);
  const std::uint32_t object = resolve_target(context, op);
  if (object == 0) {
    game_call<GameFn::debug_printf>(kUpdateNoObjectLine, context_object_id(context));
    return kScriptListEnded;
  }
  ObjectUpdate(context, op, object).run();
  if (rd8(instruction + kInstructionStop) == 0) return 0;
  game_call<GameFn::debug_printf>(kUpdateStopLine);
  return kScriptStopped;
}
