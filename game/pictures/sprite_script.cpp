/*
 * Steps a sprite through its animation commands, each an opcode word, a length word and operands.
 * sprite_run_script builds a step from the sprite's recorded position, and run_step loops over it:
 * the opcode selects a body, and the ending that body returns decides how the position moves and
 * whether the step stops. What must last between steps, such as the position, the waiting time and
 * the marked frame, lives in the sprite record. A composite frame needs a frame marked before it,
 * and a sequence jump needs a table installed before it.
 */
#include "game/pictures/sprite_script.h"

#include <vector>

#include "game/binding/game_function.h"
#include "game/pictures/sprite_path.h"
#include "game/records/game_clock.h"
#include "game/records/sprite_record.h"
#include "game/shell/assertion_end.h"
#include "game/shell/game_menu.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/interrupts.h"
#include "runtime/machine/log.h"
#include "runtime/machine/machine_arithmetic.h"

namespace {

// The opcode table of the image: 26 words in ascending order, then 27
// handler addresses; the last belongs to every word not in the table. The
// search runs over the words and the first handler address.
constexpr std::uint32_t kScriptOpcodeWords = 0x4260AC;
// The 26 words take 104 bytes, and 0x4260AC + 104 is 0x426114, so the two tables touch and word
// slot 26 is already the first handler address.
constexpr std::uint32_t kScriptHandlerAddresses = 0x426114;
constexpr std::uint32_t kScriptSearchedWords = 27;
constexpr std::uint32_t kScriptUnknownWordSlot = 26;

// The first letter sits in the highest byte of the value: C is 0x43, O is 0x4F, M is 0x4D and P is
// 0x50.
constexpr std::uint32_t kWordComplete = 0x434F4D50;   // "COMP"
constexpr std::uint32_t kWordComposite = 0x53434F4D;  // "SCOM"

// Commands one step runs at most before it yields: a script that never
// yields cannot hold the game.
constexpr std::uint32_t kScriptCommandsPerStep = 10000;
// Opcode, length word: the smallest command.
constexpr std::int32_t kScriptCommandHeader = 8;
// "SNDW" tests the sound again after this many game-clock units.
constexpr std::int32_t kSoundWaitRetry = 18;

// Bit number 32 of "SETF"/"UNSE" is the control's hidden bit; above 33 the
// number is refused.
constexpr std::int32_t kScriptHiddenBitNumber = 32;
constexpr std::int32_t kScriptLastBitNumber = 33;
constexpr std::uint32_t kScriptDefaultSampleName = 0x4F1E94;

constexpr std::uint32_t kScriptCodeSourceLineUnse = 641;
constexpr std::uint32_t kScriptCodeSourceLineSetf = 661;
constexpr AssertionFailure kClearBitAssertion{0x4F1DDE, 0x4F1DC8, 0x4F1DF4,
                                              0x4F1DE2, kScriptCodeSourceLineUnse, 0x4F1E18};
constexpr AssertionFailure kSetBitAssertion{0x4F1E44, 0x4F1E2E, 0x4F1E5A,
                                            0x4F1E48, kScriptCodeSourceLineSetf, 0x4F1E7E};

// How a handler ends: the position moves on by the length word and the step
// goes on (recording it first, or not); the step returns after recording the
// moved position, or after recording this command's position with the script
// ended; it returns without recording; or it goes on at the position the
// handler set.
enum class ScriptEnding { kContinue, kRecordAndContinue, kYield, kEnd, kReturn, kGoOn };

// The working state of one step.
struct ScriptStep {
  Sprite sprite;
  // Read once when the step starts; 0 means that nothing is written to a path during the step.
  std::uint32_t path;
  // Where the next command is read. It reaches the sprite record only when an ending or a handler
  // records it.
  std::uint32_t position;
  // Start of the command being run. It stays put while a handler moves the position, so operands
  // can still be read afterwards.
  std::uint32_t command;
  // Bytes of the whole command, the 8 header bytes included.
  std::int32_t length;

  // Offsets count from the opcode word, so 8 is the first operand and 12 the second.
  std::int32_t operand(std::uint32_t offset) const { return rds32(command + offset); }
  std::int16_t short_operand(std::uint32_t offset) const { return rds16(command + offset); }
};

std::int32_t clock_now() { return static_cast<std::int32_t>(game_clock()); }

// The steps running now; a step can nest inside another through the sound
// service or the busy cursor.
std::vector<ScriptStep*>& running_script_steps() {
  // The pointers refer to steps on the stack of sprite_run_script, so an entry must be popped
  // before its step goes out of scope.
  static std::vector<ScriptStep*> steps;
  return steps;
}

// Sets the time and the flag but not the script position; the caller has to choose an ending that
// records it, or record it itself.
void wait_for_clock(const Sprite& sprite, std::int32_t time) {
  sprite.next_step_time().set(time);
  sprite.set_flags(Sprite::kWaiting);
}

// The point the point commands address: the alternate one while composite.
GuestField<std::int16_t> target_x(const Sprite& s) {
  // The returned field is a handle into the record, so one call serves for reading and for
  // writing. Which point it names changes as soon as the composite flag does.
  return s.has_flag(Sprite::kComposite) ? s.alternate_x() : s.x();
}
GuestField<std::int16_t> target_y(const Sprite& s) {
  return s.has_flag(Sprite::kComposite) ? s.alternate_y() : s.y();
}

// Copies the shown size as it stands, so it has to run after the new size has been stored in the
// sprite.
void write_path_size(const ScriptStep& step) {
  if (step.path == 0) return;
  const SpritePath path(step.path);
  path.shown_width().set(step.sprite.shown_width().get());
  path.shown_height().set(step.sprite.shown_height().get());
}

// A frame command's end: when another frame command follows, the frame stays
// until the next scene update.
ScriptEnding after_frame(ScriptStep& step) {
  step.position = wrapping_add(static_cast<std::int32_t>(step.position), step.length);
  // Peeks at the opcode of the following command without running it.
  const std::uint32_t next = rd32(step.position);
  // A command that is not a frame runs in this same step, so a wait placed after the frame can
  // decide how long it stays.
  if (next != kWordComplete && next != kWordComposite) return ScriptEnding::kGoOn;
  wait_for_clock(step.sprite, clock_now());
  // Recorded here because kReturn leaves the recorded position alone; without it the next step
  // would not start at the following frame.
  step.sprite.script_position().set(step.position);
  return ScriptEnding::kReturn;
}

ScriptEnding complete_frame(ScriptStep& step) {
  const Sprite& s = step.sprite;
  // Point commands address the sprite's own x and y again from here on.
  s.clear_flags(Sprite::kComposite);
  s.frame_width().set(step.short_operand(8));
  s.frame_height().set(step.short_operand(12));
  s.shown_width().set(low_16(s.scaled(s.frame_width().get())));
  s.shown_height().set(low_16(s.scaled(s.frame_height().get())));
  write_path_size(step);
  const UiControl control = s.control();
  const std::uint32_t background = control.background().get();
  // Without a background record there is no old rectangle to compare with, so the control counts
  // as moved.
  if (background == 0) {
    control.add_flags(kControlRedraw | kControlMoved);
  } else {
    control.add_flags(kControlRedraw);
    // The background holds x and y at +4 and +6 and width and height at +8 and +10. Erasing is
    // requested when one of the four differs from the sprite's new rectangle.
    if (rds16(background + 8) != s.shown_width().get() ||
        rds16(background + 10) != s.shown_height().get() || rds16(background + 4) != s.x().get() ||
        rds16(background + 6) != s.y().get())
      control.add_flags(kControlErase | kControlMoved);
  }
  s.frame_counter().set(wrapping_add(s.frame_counter().get(), 1));
  // The frame is a pointer into the script itself, 16 bytes into the command, so the script has to
  // stay in memory while the frame is in use.
  s.frame().set(step.command + 16);
  // Runs before the sync call, so the waiting time and position are already in the sprite record
  // when that call is made.
  const ScriptEnding ending = after_frame(step);
  game_call<GameFn::sprite_sync_record>(s.address());
  return ending;
}

ScriptEnding composite_frame(ScriptStep& step) {
  const Sprite& s = step.sprite;
  // With no marked frame there is nothing to compose onto, and the command is passed over.
  if (s.marked_frame().get() == 0) return ScriptEnding::kContinue;
  s.composite_width().set(step.short_operand(8));
  s.composite_height().set(step.short_operand(12));
  // Saves the scripted point before x and y take the marked position. A later composite frame must
  // not repeat this, as x and y then hold the marked position and would overwrite the saved point.
  if (!s.has_flag(Sprite::kComposite)) {
    s.alternate_x().set(s.x().get());
    s.alternate_y().set(s.y().get());
  }
  // Reverses the subtraction in mark_frame: a mark at x 100 with a scaled hotspot of 10 stores 90,
  // and adding the 10 gives 100 again.
  s.x().set(low_16(s.marked_x().get() + s.scaled(s.marked_hotspot_x().get())));
  s.y().set(low_16(s.marked_y().get() + s.scaled(s.marked_hotspot_y().get())));
  s.shown_width().set(s.marked_shown_width().get());
  s.shown_height().set(s.marked_shown_height().get());
  s.frame_width().set(s.marked_width().get());
  s.frame_height().set(s.marked_height().get());
  s.shown_width().set(low_16(s.scaled(s.frame_width().get())));
  s.shown_height().set(low_16(s.scaled(s.frame_height().get())));
  write_path_size(step);
  // Set after the test above, which relies on the old value to recognise the first composite
  // frame.
  s.set_flags(Sprite::kComposite);
  const UiControl control = s.control();
  control.add_flags(kControlRedraw);
  game_call<GameFn::invalidate_control>(s.address(), kControlRedraw,
                                        control.absolute_rectangle(), 0);
  const std::uint32_t background = control.background().get();
  // A missing background, or one with the marked frame's position and size, counts as unchanged
  // and asks for no erasing.
  if (background == 0 ||
      (rds16(background + 8) == s.marked_width().get() &&
       rds16(background + 10) == s.marked_height().get() &&
       rds16(background + 4) == s.marked_x().get() && rds16(background + 6) == s.marked_y().get()))
    s.set_flags(Sprite::kCompositeUnchanged);
  else
    control.add_flags(kControlErase | kControlMoved);
  s.frame_counter().set(wrapping_add(s.frame_counter().get(), 1));
  s.frame().set(step.command + 16);
  return after_frame(step);
}

ScriptEnding mark_frame(ScriptStep& step) {
  const Sprite& s = step.sprite;
  // Remembers the frame being shown as the base for composite frames. A frame of 0 makes
  // composite_frame act as if nothing were marked.
  s.marked_frame().set(s.frame().get());
  // The position is kept without its hotspot, and the hotspot is stored beside it, so that
  // composite_frame can put the two together again.
  s.marked_x().set(low_16(s.x().get() - s.scaled(s.hotspot_x().get())));
  s.marked_y().set(low_16(s.y().get() - s.scaled(s.hotspot_y().get())));
  s.marked_shown_width().set(s.shown_width().get());
  s.marked_shown_height().set(s.shown_height().get());
  s.marked_hotspot_x().set(s.hotspot_x().get());
  s.marked_hotspot_y().set(s.hotspot_y().get());
  s.marked_width().set(s.frame_width().get());
  s.marked_height().set(s.frame_height().get());
  return ScriptEnding::kContinue;
}

ScriptEnding start_sequence(ScriptStep& step) {
  const Sprite& s = step.sprite;
  const std::int32_t n = step.operand(8);
  const std::uint32_t table = s.sequence_table().get();
  // A missing table or a number outside 0 to count - 1 ends the script, with this command as the
  // recorded position.
  if (table == 0 || n < 0 || n >= s.sequence_count().get()) return ScriptEnding::kEnd;
  const std::uint32_t offset = rd32(table + 4 * static_cast<std::uint32_t>(n));
  if (offset != 0) {
    // Offsets count from the start of the command that installed the table, 12 bytes before the
    // table. With that command at 0x1000 the table is at 0x100C, and an offset of 0x40 leads to
    // 0x1040.
    step.position = table - 12 + offset;
    s.sequence().set(n);
  } else {
    // An offset of 0 marks a sequence without commands: the script carries on after the jump and
    // the current sequence number stays as it was.
    step.position = static_cast<std::uint32_t>(
        wrapping_add(static_cast<std::int32_t>(step.position), step.length));
  }
  // The old hotspot is taken off the point before it is cleared, undoing what set_hotspot added,
  // so the new sequence starts from the bare point.
  const std::int16_t hx = s.hotspot_x().get();
  const std::int16_t hy = s.hotspot_y().get();
  target_x(s).set(low_16(target_x(s).get() - s.scaled(hx)));
  target_y(s).set(low_16(target_y(s).get() - s.scaled(hy)));
  if (hx != 0 || hy != 0) s.control().add_flags(Sprite::kMovedControlFlags);
  s.frame_counter().set(0);
  s.hotspot_x().set(0);
  s.hotspot_y().set(0);
  // The new position is in the step alone until a later ending or command records it.
  return ScriptEnding::kGoOn;
}

ScriptEnding install_sequences(ScriptStep& step) {
  const Sprite& s = step.sprite;
  const std::uint32_t count = rd32(step.command + 8);
  s.sequence_count().set(static_cast<std::int32_t>(count));
  // The table stays inside the script and start_sequence reads it there, so it is not copied.
  s.sequence_table().set(step.command + 12);
  // No sequence has been started from this table yet.
  s.sequence().set(-1);
  s.frame_counter().set(0);
  // The first command follows the table directly: with 3 sequences it lies 12 + 4 * 3 = 24 bytes
  // after this one. The length word plays no part in this.
  step.position = step.command + 12 + 4 * count;
  s.script_position().set(step.position);
  return ScriptEnding::kGoOn;
}

// One body serves both directions; `refused` and `handler` let the failure name the command that
// was being run.
ScriptEnding change_script_bit(ScriptStep& step, bool set, const AssertionFailure& refused,
                               GameFn handler) {
  const std::int32_t n = step.operand(8);
  if (n > kScriptLastBitNumber) fail_assertion(handler, 0, refused);
  const Sprite& s = step.sprite;
  if (n == kScriptHiddenBitNumber) {
    if (set)
      s.control().add_flags(kControlHidden);
    else
      s.control().clear_flags(kControlHidden);
  } else {
    // The mask keeps the shift below 32, beyond which C++ leaves it undefined. Number 33 passes
    // the check above and so selects bit 1.
    const std::uint32_t bit = 1u << (static_cast<std::uint32_t>(n) & 31u);
    const std::uint32_t bits = s.script_bits().get();
    s.script_bits().set(set ? bits | bit : bits & ~bit);
  }
  return ScriptEnding::kContinue;
}

ScriptEnding random_wait(ScriptStep& step) {
  const Sprite& s = step.sprite;
  std::int32_t range = step.operand(8) >> 4;
  // Keeps the remainder below from dividing by zero.
  if (range < 1) range = 1;
  s.next_step_time().set(step.operand(12) >> 4);
  const std::int32_t drawn = static_cast<std::int32_t>(game_call<GameFn::rand>()) >> 4;
  // Operands of 160 and 320 give a range of 10 and a fixed part of 20, so the sprite waits 20 to
  // 29 clock units from now.
  s.next_step_time().set(
      wrapping_add(s.next_step_time().get(), wrapping_add(clock_now(), drawn % range)));
  s.set_flags(Sprite::kWaiting);
  return ScriptEnding::kYield;
}

// Clearing the field matters as much as the release: the sound commands take a value other than 0
// as a sound they may use.
void release_sprite_sound(const Sprite& s) {
  game_call<GameFn::sound_release>(s.sound().get());
  s.sound().set(0);
}

bool game_menu_open() { return rd32(kMenuSprite) != 0; }

ScriptEnding play_sample(ScriptStep& step) {
  const Sprite& s = step.sprite;
  // The field can keep the old value for a moment, since both ways on from here overwrite it.
  if (s.sound().get() != 0) game_call<GameFn::sound_release>(s.sound().get());
  // While the menu is open no new sample starts, but the script keeps running.
  if (game_menu_open()) {
    s.sound().set(0);
    return ScriptEnding::kContinue;
  }
  const std::uint32_t name = s.file_name().get() != 0 ? s.file_name().get()
                                                      : kScriptDefaultSampleName;
  // The sample lies in the script right behind the 8 header bytes, so a command of length 1008
  // carries 1000 bytes of it.
  s.sound().set(game_call<GameFn::sound_play_sprite_sample>(
      step.command + 8, static_cast<std::uint32_t>(step.length - kScriptCommandHeader), name));
  return ScriptEnding::kContinue;
}

ScriptEnding play_named_sound(ScriptStep& step) {
  const Sprite& s = step.sprite;
  const std::uint32_t name = step.command + 16;
  // A sound of another name is given up; one of the same name is kept and restarted below instead
  // of being opened again.
  if (s.sound().get() != 0 &&
      game_call<GameFn::strcmp>(game_call<GameFn::sound_entry_name>(s.sound().get()), name) != 0)
    release_sprite_sound(s);
  if (game_menu_open()) {
    if (s.sound().get() != 0) release_sprite_sound(s);
    return ScriptEnding::kContinue;
  }
  // Stopped before it is played, so that a sound still running starts afresh.
  if (s.sound().get() != 0) {
    game_call<GameFn::sound_stop>(s.sound().get());
    game_call<GameFn::sound_play>(s.sound().get(), game_call<GameFn::get_sound_volume>());
    return ScriptEnding::kContinue;
  }
  const std::int32_t loop = static_cast<std::int8_t>(rd8(step.command + 12));
  // The operand is a percentage of 32767: 100 gives 32767, and 50 gives 1638350 / 100 = 16383.
  const std::int32_t volume = wrapping_mul(step.operand(8), 32767) / 100;
  s.sound().set(game_call<GameFn::sound_open_stream>(0, name, loop, 0, volume));
  return ScriptEnding::kContinue;
}

ScriptEnding wait_for_sound(ScriptStep& step) {
  const Sprite& s = step.sprite;
  // The answer is in the low byte of the result, so the upper bits are masked off before the test.
  if ((game_call<GameFn::sound_is_playing>(s.sound().get()) & 0xFFu) == 0)
    return ScriptEnding::kContinue;
  wait_for_clock(s, wrapping_add(clock_now(), kSoundWaitRetry));
  // Nothing is recorded, so the next step starts at the position recorded last, which can lie
  // before this command.
  return ScriptEnding::kReturn;
}

ScriptEnding set_point(ScriptStep& step) {
  const Sprite& s = step.sprite;
  const std::int32_t x = step.operand(8);
  const std::int32_t y = step.operand(12);
  // Compared before the store, so a point that stays where it is causes no redraw. The full
  // operand is compared with a 16-bit field, so 70000 counts as a move each time.
  if (target_x(s).get() != x || target_y(s).get() != y)
    s.control().add_flags(Sprite::kMovedControlFlags);
  target_x(s).set(low_16(x));
  target_y(s).set(low_16(y));
  return ScriptEnding::kContinue;
}

ScriptEnding set_hotspot(ScriptStep& step) {
  const Sprite& s = step.sprite;
  s.hotspot_x().set(low_16(step.operand(8)));
  s.hotspot_y().set(low_16(step.operand(12)));
  // The point moves by the scaled hotspot, while the hotspot itself is stored unscaled;
  // start_sequence and mark_frame scale it again when they subtract it.
  target_x(s).set(low_16(target_x(s).get() + s.scaled(s.hotspot_x().get())));
  target_y(s).set(low_16(target_y(s).get() + s.scaled(s.hotspot_y().get())));
  s.control().add_flags(Sprite::kMovedControlFlags);
  return ScriptEnding::kContinue;
}

// (operand × scale + 128) / 256 in 32 bits, truncating toward zero.
std::int16_t moved_coordinate(std::int32_t operand, std::int32_t scale) {
  // A scale of 256 stands for full size, and adding 128 rounds to the nearest: 5 at scale 128
  // gives (640 + 128) / 256 = 3.
  return low_16(wrapping_add(wrapping_mul(operand, scale), 128) / 256);
}

ScriptEnding move_point(ScriptStep& step) {
  const Sprite& s = step.sprite;
  // The operands replace the point and are not added to it. Unlike set_point, this scales them and
  // flags a move without comparing.
  target_x(s).set(moved_coordinate(step.operand(8), s.scale().get()));
  target_y(s).set(moved_coordinate(step.operand(12), s.scale().get()));
  s.control().add_flags(Sprite::kMovedControlFlags);
  return ScriptEnding::kContinue;
}

ScriptEnding wait_time(ScriptStep& step) {
  // The operand counts sixteenths of a clock unit, so 160 waits 10 units.
  wait_for_clock(step.sprite, wrapping_add(clock_now(), step.operand(8) >> 4));
  return ScriptEnding::kYield;
}

ScriptEnding set_linked_byte(ScriptStep& step) {
  const std::uint32_t record = step.sprite.linked_record().get();
  if (record != 0) wr8(record + 8, rd8(step.command + 8));
  // Yields whether or not there is a linked record, so the script's timing does not depend on it.
  return ScriptEnding::kYield;
}

ScriptEnding set_linked_word(ScriptStep& step) {
  const std::uint32_t record = step.sprite.linked_record().get();
  // The byte is sign-extended to 16 bits: 0xFF is stored as 0xFFFF.
  if (record != 0)
    wr16(record + 12, static_cast<std::uint16_t>(static_cast<std::int8_t>(rd8(step.command + 8))));
  return ScriptEnding::kYield;
}

ScriptEnding set_script_point(ScriptStep& step) {
  step.sprite.script_x().set(step.short_operand(8));
  step.sprite.script_y().set(step.short_operand(12));
  return ScriptEnding::kContinue;
}

ScriptEnding change_drawing_mode(ScriptStep& step, std::uint32_t set, std::uint32_t clear) {
  const UiControl control = step.sprite.control();
  // Cleared before setting, so a bit named in both masks would end up set.
  control.clear_flags(clear);
  control.add_flags(set);
  // Recording at once means that a later return without recording does not run this command again.
  return ScriptEnding::kRecordAndContinue;
}

ScriptEnding replay_sound(ScriptStep& step) {
  const std::uint32_t sound = step.sprite.sound().get();
  if (sound != 0) game_call<GameFn::sound_play>(sound, game_call<GameFn::get_sound_volume>());
  return ScriptEnding::kContinue;
}

ScriptEnding silence_sound(ScriptStep& step) {
  if (step.sprite.sound().get() != 0) release_sprite_sound(step.sprite);
  return ScriptEnding::kContinue;
}

ScriptEnding load_palette(ScriptStep& step) {
  game_call<GameFn::set_palette_range>(step.command + 8, 256, 0, 0);
  return ScriptEnding::kContinue;
}

// The body of the handler at `handler_address`, run in the step's state.
ScriptEnding run_handler(ScriptStep& step, std::uint32_t handler_address) {
  ScriptEnding ending = ScriptEnding::kContinue;
  // Pairs a handler's guest address with the C++ body standing for it and leaves the body's result
  // in `ending`. The image's table thus still decides which opcode leads to which body.
  const auto handler = [&step, &ending](GameFn fn, auto body) {
    return guest_case(guest_address_of(fn), [&step, &ending, body] { ending = body(step); });
  };
  guest_switch(
      handler_address,
      handler(GameFn::sprite_script_end, [](ScriptStep&) { return ScriptEnding::kEnd; }),
      handler(GameFn::sprite_script_time, wait_time),
      handler(GameFn::sprite_script_objs, set_linked_byte),
      handler(GameFn::sprite_script_seti, set_linked_word),
      handler(GameFn::sprite_script_unse,
              [](ScriptStep& s) {
                return change_script_bit(s, false, kClearBitAssertion,
                                         GameFn::sprite_script_unse);
              }),
      handler(GameFn::sprite_script_setf,
              [](ScriptStep& s) {
                return change_script_bit(s, true, kSetBitAssertion, GameFn::sprite_script_setf);
              }),
      handler(GameFn::sprite_script_mpos, set_script_point),
      handler(GameFn::sprite_script_rand, random_wait),
      handler(GameFn::sprite_script_stat,
              [](ScriptStep& s) { return change_drawing_mode(s, 0, kControlKeepsBackground); }),
      handler(GameFn::sprite_script_mask,
              [](ScriptStep& s) {
                return change_drawing_mode(s, kControlLayerGuard, kControlKeepsBackground);
              }),
      handler(GameFn::sprite_script_bson,
              [](ScriptStep& s) {
                return change_drawing_mode(s, kControlKeepsBackground, kControlLayerGuard);
              }),
      handler(GameFn::sprite_script_scom, composite_frame),
      handler(GameFn::sprite_script_comp, complete_frame),
      handler(GameFn::sprite_script_mark, mark_frame),
      handler(GameFn::sprite_script_jump, start_sequence),
      handler(GameFn::sprite_script_sample, play_sample),
      handler(GameFn::sprite_script_sndf, play_named_sound),
      handler(GameFn::sprite_script_play, replay_sound),
      handler(GameFn::sprite_script_sile, silence_sound),
      handler(GameFn::sprite_script_rgbp, load_palette),
      handler(GameFn::sprite_script_sndw, wait_for_sound),
      handler(GameFn::sprite_script_list, install_sequences),
      handler(GameFn::sprite_script_posn, set_point),
      handler(GameFn::sprite_script_rpos, set_hotspot),
      handler(GameFn::sprite_script_move, move_point),
      handler(GameFn::sprite_script_skip, [](ScriptStep&) { return ScriptEnding::kContinue; }));
  return ending;
}

// The handler address for an opcode word: the table is searched in place,
// over its 26 words and the first handler address.
std::uint32_t handler_for(std::uint32_t word) {
  std::uint32_t slot = 0;
  while (slot < kScriptSearchedWords && rd32(kScriptOpcodeWords + 4 * slot) != word) ++slot;
  // Slot 26 (the word equals the first handler address) and slot 27 (no match) both mean an
  // unknown word. Without the clamp, slot 27 would read past the 27 handler addresses.
  if (slot >= kScriptUnknownWordSlot) slot = kScriptUnknownWordSlot;
  return rd32(kScriptHandlerAddresses + 4 * slot);
}

void write_path_anchor(const ScriptStep& step) {
  if (step.path == 0) return;
  const Sprite& s = step.sprite;
  const SpritePath path(step.path);
  // The path keeps the point without the scaled hotspot, the same form that mark_frame stores.
  path.x().set(low_16(s.x().get() - s.scaled(s.hotspot_x().get())));
  path.y().set(low_16(s.y().get() - s.scaled(s.hotspot_y().get())));
}

void run_step(ScriptStep& step) {
  const Sprite& s = step.sprite;
  for (std::uint32_t commands = 0;; ++commands) {
    // The script is not ended here: its position is recorded and the next step carries on from it.
    if (commands == kScriptCommandsPerStep) {
      rt_log_printf("sprite %08x: script step stopped after %u commands at %08x\n", s.address(),
                    kScriptCommandsPerStep, step.position);
      s.script_position().set(step.position);
      return;
    }
    // Runs ahead of each command, so the path reflects what the previous command did to the point
    // or the hotspot.
    write_path_anchor(step);
    step.command = step.position;
    step.length = rds32(step.command + 4);
    const std::uint32_t word = rd32(step.command);
    // A length below the header size cannot lead to a following command, and 0 would repeat this
    // one for ever, so the script ends without looking up a handler.
    const ScriptEnding ending = step.length < kScriptCommandHeader
                                    ? ScriptEnding::kEnd
                                    : run_handler(step, handler_for(word));
    // Worked out after the handler has run, so it holds for the endings whose handlers leave the
    // position alone; kGoOn does not use it.
    const auto moved = static_cast<std::uint32_t>(
        wrapping_add(static_cast<std::int32_t>(step.position), step.length));
    switch (ending) {
      case ScriptEnding::kContinue:
        step.position = moved;
        break;
      case ScriptEnding::kRecordAndContinue:
        step.position = moved;
        s.script_position().set(step.position);
        break;
      case ScriptEnding::kYield:
        s.script_position().set(moved);
        return;
      case ScriptEnding::kEnd:
        // The command itself is recorded, not the one after it, so a further step would read this
        // same command again.
        s.script_position().set(step.command);
        s.set_flags(Sprite::kScriptEnded);
        return;
      case ScriptEnding::kReturn:
        return;
      case ScriptEnding::kGoOn:
        break;
    }
    // Polled between commands, when no handler is halfway through its changes, so a long step does
    // not hold up a requested poll.
    rt_poll_if_requested();
  }
}

}  // namespace

void sprite_run_script(std::uint32_t sprite) {
  const Sprite s(sprite);
  ScriptStep step{s, s.path().get(), s.script_position().get(), 0, 0};
  running_script_steps().push_back(&step);
  // Pops the entry on each way out of the function, an exception included. Declared after `step`,
  // it is destroyed first, so the list does not keep a pointer to a dead step.
  struct StepPop {
    ~StepPop() { running_script_steps().pop_back(); }
  } pop;
  run_step(step);
}

void sprite_animate(std::uint32_t sprite) { game_call<GameFn::sprite_run_script>(sprite); }

void fail_sprite_script_entry(GameFn handler) {
  // The list of running steps serves to tell the two cases apart in the message; the program ends
  // in both.
  rt_fatal("sprite script handler %s entered %s", game_function_info(handler).name,
           running_script_steps().empty() ? "outside any script step"
                                          : "through the map instead of the dispatch");
}
