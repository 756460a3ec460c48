/*
 * Delivers an event depth first: a control's own entries run, then its last child's subtree, then
 * its previous sibling. The first routine to answer other than -1 ends the walk, and that answer
 * travels back through the nested calls. Routines may destroy controls during the walk, so the
 * control table's generation is compared around the calls before a control is read again. The
 * hover bit on each control carries pointer state from one event to the next.
 */
#include "game/interface/control_events.h"

#include "game/binding/game_function.h"
#include "game/debug/mouse_input.h"
#include "game/interface/control_tree.h"
#include "game/records/ui_control.h"
#include "game/screen/guest_runs.h"
#include "runtime/machine/guest_memory.h"

namespace {

// What the entry of a kind asks before its routine runs.
enum class EntryTest { call, entered, left, by_hit, unknown_case };

// The case comes from the game's own table, one 32-bit word per kind counted from the key kind.
// Kind 7, for instance, reads the word at 0x41AD10 + 8, which is the pointer-left case. Kinds
// outside the table run on a hit alone.
EntryTest test_of(std::uint8_t kind) {
  if (kind < kKeyHandler || kind > kPassHandler) return EntryTest::by_hit;
  EntryTest test = EntryTest::unknown_case;
  guest_switch(rd32(kEventKindCases + 4 * (kind - kKeyHandler)),
               guest_case(kCallCase, [&test] { test = EntryTest::call; }),
               guest_case(kEnteredCase, [&test] { test = EntryTest::entered; }),
               guest_case(kLeftCase, [&test] { test = EntryTest::left; }));
  return test;
}

// Both edges count as inside: a control with left 10 and right 19 is hit at x 10 through 19. The
// event must be the address of a mouse record, so key events must not come here.
bool is_hit(const UiControl& control, std::uint32_t event) {
  const MouseInput pointer(event);
  const std::int32_t x = pointer.x().get(), y = pointer.y().get();
  return control.left().get() <= x && x <= control.right().get() && control.top().get() <= y &&
         y <= control.bottom().get();
}

// Whether the entry's routine may run now; the hover bit follows the test.
bool passes(const UiControl& control, EntryTest test, bool hit) {
  switch (test) {
    case EntryTest::call:
      return true;
    case EntryTest::entered:
      // Only the first event inside the control passes, until the bit is cleared again. The bit is
      // set before the routine runs, so a second pointer-entered entry on the same control fails
      // this test during the same event.
      if (!hit || control.has(kControlHover)) return false;
      control.add_flags(kControlHover);
      return true;
    case EntryTest::left:
      if (hit || !control.has(kControlHover)) return false;
      control.clear_flags(kControlHover);
      return true;
    case EntryTest::by_hit:
      return hit;
    case EntryTest::unknown_case:
      break;
  }
  return false;
}

// The outcome of a control's own entries.
struct OwnEntries {
  bool answered;      // a routine answered other than -1: `result` is the dispatch's
  bool gone;          // the control left the table meanwhile: touch it no more
  bool left_by_jump;  // the case table named no case
  bool handled;       // a routine ran
  std::int32_t result;
};

// Runs the control's entries of the kind in order, each on a copy of itself,
// so that a routine that releases the array or the control never has it read
// again.
OwnEntries run_own_entries(const UiControl& control, std::uint8_t kind, std::uint32_t event,
                           bool hit) {
  OwnEntries outcome{false, false, false, false, kEventPassesOn};
  const EntryTest test = test_of(kind);
  if (test == EntryTest::unknown_case) {
    outcome.left_by_jump = true;
    return outcome;
  }
  GuestFrame copy(UiHandler::kBytes);
  // The count and the array address are read anew for each entry, because the previous routine may
  // have added or removed handlers.
  for (std::int32_t i = 0; i < control.handler_count().get(); ++i) {
    const UiHandler entry(control.handlers().get() +
                          static_cast<std::uint32_t>(i) * UiHandler::kBytes);
    // The kind is compared first, since the test can change the hover bit and must not do so for
    // another kind's entry.
    if (entry.kind().get() != kind || !passes(control, test, hit)) continue;
    const std::uint32_t routine = entry.routine().get();
    if (routine == 0) continue;
    copy_guest_run(copy.address(), entry.address(), UiHandler::kBytes);
    const std::uint64_t generation = control_table_generation();
    const auto answer = static_cast<std::int32_t>(
        game_call_address(routine, control.address(), copy.address(), event));
    outcome.handled = true;
    // An answer is returned before the liveness check, so a routine that destroys its control and
    // answers -2 still ends the dispatch with -2.
    if (answer != kEventPassesOn) {
      outcome.answered = true;
      outcome.result = answer;
      return outcome;
    }
    // The lookup is needed only when the table changed during the call; an unchanged generation
    // means the control is still there.
    if (control_table_generation() != generation && !control_is_live(control.address())) {
      outcome.gone = true;
      return outcome;
    }
  }
  return outcome;
}

// The full tree mode lets one call on a last child reach its older siblings too, each with its own
// children.
std::uint32_t dispatch_on(std::uint32_t control, std::uint8_t kind, std::uint32_t event) {
  return game_call<GameFn::dispatch_control_event>(control, std::uint32_t{kind}, event,
                                                   kDispatchTree);
}

}  // namespace

std::int32_t dispatch_control_event(std::uint32_t address, std::uint32_t kind_word,
                                    std::uint32_t event, std::uint32_t mode) {
  const UiControl control(address);
  const auto kind = static_cast<std::uint8_t>(kind_word);
  // The hit test reads the absolute rectangle, so it has to be derived before any entry is tested.
  if (address != kScreenRoot) derive_absolute_rectangle(address);
  const bool inactive = control.has(kControlDisabled);
  const bool has_entries = control.handler_count().get() != 0;
  bool handled = false;

  // A disabled control still runs its own draw entries, but its children are skipped for every
  // kind. Its older siblings are still visited if the mode asks for them.
  if (!inactive || (kind == kDrawHandler && has_entries)) {
    const bool needs_hit = kind != kKeyHandler && kind != kDrawHandler &&
                           kind != kBroadcastHandler && kind != kPassHandler;
    const bool hit = has_entries && needs_hit && is_hit(control, event);
    // The mask is a quick filter with one bit per kind modulo 32, so kind 6 tests 0x40. The
    // entries' own kind bytes make the final choice.
    if ((control.kind_mask().get() & (1u << (kind & 31))) != 0) {
      const OwnEntries own = run_own_entries(control, kind, event, hit);
      if (own.left_by_jump) return kEventPassesOn;
      if (own.answered) return own.result;
      if (own.gone) return kEventPassesOn;
      handled = own.handled;
    }
  }
  if (!inactive) {
    // Replacing the mode drops the sibling bit, which keeps the event from the controls behind the
    // dialog. It also turns mode 0 into a walk of the children.
    if (control.has(kControlDialogRoot) && kind != kDrawHandler && kind != kBroadcastHandler)
      mode = kDispatchChildren;
    if ((mode & kDispatchChildren) != 0) {
      if (const std::uint32_t child = control.last_child().get(); child != 0) {
        const std::uint64_t generation = control_table_generation();
        const auto answer = static_cast<std::int32_t>(dispatch_on(child, kind, event));
        if (answer != kEventPassesOn) return answer;
        // A child's routine may have destroyed this control, and its sibling link below could then
        // no longer be read.
        if (control_table_generation() != generation && !control_is_live(address))
          return kEventPassesOn;
      }
    }
  }
  if ((mode & kDispatchSiblings) != 0) {
    const std::uint32_t previous = control.previous().get();
    return previous != 0 ? static_cast<std::int32_t>(dispatch_on(previous, kind, event))
                         : kEventPassesOn;
  }
  // Only mode 0 with no routine run gets here as consumed; a routine that ran and answered -1
  // leaves the result at -1.
  if (mode != 0 || handled) return kEventPassesOn;
  return kEventConsumed;
}
