/*
 * Checks the operations on a control's handler list and the routines behind a button: creating,
 * drawing, pressing, hovering and destroying it. create_button installs the entries that lead to
 * the draw, press and hover routines, and several tests call those routines directly, with a
 * hand-made entry in a guest frame where one is needed. Drawing calls are caught by a
 * GameCallRecorder, while flushes, waits and cursor pushes and pops land in the log of
 * g_dialog_fakes.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "game/binding/game_function.h"
#include "game/interface/buttons.h"
#include "game/interface/control_handlers.h"
#include "game/records/ui_control.h"
#include "game/records/cursor_shape_state.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/program.h"
#include "tests/game/interface/control_test.h"
#include "tests/game/support/dialog_fakes.h"
#include "tests/game/support/game_call_recorder.h"
#include "tests/game/support/shell_heap_fakes.h"
#include "tests/game/support/shell_service_fakes.h"

namespace {

using ControlHandlers = ControlTest;

// Three distinct addresses, so a recorded draw tells by its argument which picture was chosen.
constexpr std::uint32_t kNormal = 0x00610000;
constexpr std::uint32_t kPressed = 0x00611000;
constexpr std::uint32_t kInactive = 0x00612000;

// A host-side copy of one entry, so whole lists can be compared with ==.
struct EntryFields {
  std::uint8_t kind;
  std::uint32_t id, value, routine;
  friend bool operator==(const EntryFields&, const EntryFields&) = default;
};

// GoogleTest finds this by argument type for its failure messages. The kind is widened to int,
// since a std::uint8_t would print as a character.
void PrintTo(const EntryFields& e, std::ostream* out) {
  *out << "{kind " << int{e.kind} << ", id " << e.id << ", value " << e.value << ", routine "
       << e.routine << "}";
}

// Copies the entries in array order, 20 bytes apart; the order matters because removal moves
// entries about.
std::vector<EntryFields> entries_of(std::uint32_t control) {
  std::vector<EntryFields> entries;
  const UiControl c(control);
  for (std::int32_t i = 0; i < c.handler_count().get(); ++i) {
    const UiHandler e(c.handlers().get() + 20 * static_cast<std::uint32_t>(i));
    entries.push_back({e.kind().get(), e.id().get(), e.caller_value().get(), e.routine().get()});
  }
  return entries;
}

// Takes kinds 0 to 31 only, as a wider shift of a 32-bit value is undefined.
std::uint32_t bit(int kind) { return 1u << kind; }

}  // namespace

TEST_F(ControlHandlers, EntriesAreAddedWithGrowingIdsAndRemovedByMovingTheLastOne) {
  const std::uint32_t a = make_control(kScreenRoot, 0, 0, 9, 9);
  const std::uint32_t b = make_control(kScreenRoot, 0, 0, 9, 9);
  // The counter holds the last id given out, so 40 makes the next one 41.
  wr32(kHandlerIdCounter, 40);
  EXPECT_EQ(add_entry(a, 3, 0x111, 1), 41u);
  EXPECT_EQ(add_entry(b, 3, 0x222, 2), 42u);  // ids grow across controls
  EXPECT_EQ(add_entry(a, 8, 0x333, 3), 43u);
  EXPECT_EQ(add_entry(a, 6, 0x444, 4), 44u);
  EXPECT_EQ(add_entry(a, 6, 0x555, 5), 45u);
  EXPECT_EQ(UiControl(a).kind_mask().get(), bit(3) | bit(8) | bit(6));

  struct Case {
    std::uint32_t id;
    std::vector<EntryFields> left;
    std::uint32_t mask;
  };
  // The list starts as 41, 43, 44, 45. Removing 41 moves the last entry into its slot and gives
  // 45, 43, 44; removing 44 then just shortens the list.
  const Case cases[] = {
      {41, {{6, 45, 5, 0x555}, {8, 43, 3, 0x333}, {6, 44, 4, 0x444}}, bit(6) | bit(8)},
      {44, {{6, 45, 5, 0x555}, {8, 43, 3, 0x333}}, bit(6) | bit(8)},  // one of two 6s
      {99, {{6, 45, 5, 0x555}, {8, 43, 3, 0x333}}, bit(6) | bit(8)},  // no such id
      {45, {{8, 43, 3, 0x333}}, bit(8)},
      {43, {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    // The call returns the mask after the removal. Bit 6 outlives entry 44 because 45 has the same
    // kind, and the unknown id 99 changes nothing.
    EXPECT_EQ(game_call<GameFn::control_remove_handler>(a, c.id), c.mask);
    EXPECT_EQ(entries_of(a), c.left);
    EXPECT_EQ(UiControl(a).kind_mask().get(), c.mask);
  }
  EXPECT_EQ(entries_of(b), (std::vector<EntryFields>{{3, 42, 2, 0x222}}));
}

TEST_F(ControlHandlers, TheTemplateReceivesTheIdAndEachAdditionReplacesTheArray) {
  const std::uint32_t control = make_control(kScreenRoot, 0, 0, 9, 9);
  // The template must lie in guest memory, since control_add_handler takes its address and writes
  // the new id into it.
  GuestFrame frame(UiHandler::kBytes);
  const UiHandler entry(frame.address());
  entry.kind().set(5);
  const std::uint32_t first = game_call<GameFn::control_add_handler>(control, entry.address());
  EXPECT_EQ(entry.id().get(), first);
  // Taken before the second addition, which releases this array; an array address held across an
  // addition goes stale.
  const std::uint32_t old_array = UiControl(control).handlers().get();
  entry.kind().set(37);  // kinds count modulo 32 in the mask
  game_call<GameFn::control_add_handler>(control, entry.address());
  EXPECT_EQ(entry.id().get(), first + 1);
  EXPECT_EQ(g_shell_fakes.releases.back(), old_array);
  EXPECT_EQ(g_shell_fakes.allocs.back().size, 40u);
  // 37 modulo 32 is 5, so both entries share one bit.
  EXPECT_EQ(UiControl(control).kind_mask().get(), bit(5));
}

TEST_F(ControlHandlers, NoEntryIsAddedToANullControlOrWithoutMemory) {
  // A null control ends the program before anything is written, so the word at address 0 stays 0.
  EXPECT_THROW(add_entry(0, 3, 0x111), GuestProgramExit);
  ASSERT_EQ(g_service_fakes.fatals.size(), 1u);
  EXPECT_EQ(rd32(0), 0u);
  const std::uint32_t control = make_control(kScreenRoot, 0, 0, 9, 9);
  // Set once the control exists, so that the failure hits the addition of the entry. The count
  // must then stay 0.
  g_shell_fakes.alloc_fails = true;
  EXPECT_THROW(add_entry(control, 3, 0x111), GuestProgramExit);
  EXPECT_EQ(g_service_fakes.fatals.size(), 2u);
  EXPECT_EQ(peek_text(g_service_fakes.fatals[1].message), "Out of memory");
  EXPECT_EQ(UiControl(control).handler_count().get(), 0);
}

TEST_F(ControlHandlers, AButtonHasItsFourEntriesAndTheCursorDepthOfItsMaking) {
  CursorShapeState::stack_depth.set(2);
  const std::uint32_t button = game_call<GameFn::mem_alloc_3>(kButtonBytes, 0u, 0u);
  EXPECT_EQ(game_call<GameFn::create_button>(button, kScreenRoot, 10, 20, 30, 40, kNormal, kPressed,
                                             kInactive, 0x4A0000u),
            button);
  const UiButton b(button);
  EXPECT_EQ(b.normal_picture().get(), kNormal);
  EXPECT_EQ(b.pressed_picture().get(), kPressed);
  EXPECT_EQ(b.inactive_picture().get(), kInactive);
  EXPECT_EQ(b.cursor_depth().get(), 2);
  EXPECT_EQ(b.flags().get(), 4u);  // no saved background
  const std::uint32_t hover = guest_address_of(GameFn::button_hover);
  // Read after creation, the counter equals the id of the last entry, so the four run from id - 3
  // to id.
  const std::uint32_t id = rd32(kHandlerIdCounter);
  // The caller value depends on the routine: the button's address for drawing, the callback for a
  // press, and 0 or 1 to tell entering from leaving in the shared hover routine.
  EXPECT_EQ(entries_of(button),
            (std::vector<EntryFields>{{8, id - 3, button, guest_address_of(GameFn::button_draw)},
                                      {3, id - 2, 0x4A0000, guest_address_of(GameFn::button_press)},
                                      {6, id - 1, 0, hover},
                                      {7, id, 1, hover}}));
}

TEST_F(ControlHandlers, AButtonDrawsThePictureOfItsStateAndFlushesWhenPressed) {
  struct Case {
    std::uint32_t flags, pressed, picture;
    bool flushes;
  };
  const std::uint32_t button = game_call<GameFn::mem_alloc_3>(kButtonBytes, 0u, 0u);
  game_call<GameFn::create_button>(button, kScreenRoot, 10, 20, 30, 40, kNormal, kPressed,
                                   kInactive, 0u);
  redraw();  // places it
  // Flag 0x1000 wins over the pressed state: the inactive picture is drawn either way, and nothing
  // is flushed.
  for (const Case& c : {Case{0, 0, kNormal, false}, Case{0, 1, kPressed, true},
                        Case{0x1000, 1, kInactive, false}, Case{0x1000, 0, kInactive, false}}) {
    SCOPED_TRACE(c.picture);
    GameCallRecorder recorder;
    recorder.fake(GameFn::draw_bitmap_keyed, 3);
    recorder.fake(GameFn::mark_rect_dirty, 4);
    g_dialog_fakes.log.clear();
    UiButton(button).flags().set(c.flags);
    UiButton(button).pressed().set(c.pressed);
    EXPECT_EQ(static_cast<std::int32_t>(game_call<GameFn::button_draw>(button, 0u, 0u)), -1);
    EXPECT_EQ(recorder.calls(),
              (std::vector<RecordedCall>{{GameFn::draw_bitmap_keyed, {10, 20, c.picture}},
                                         {GameFn::mark_rect_dirty, {10, 20, 30, 40}}}));
    EXPECT_EQ(g_dialog_fakes.log,
              c.flushes ? std::vector<std::string>{"flush"} : std::vector<std::string>{});
    // A flushed draw also sets the flag of value 4, while the other cases leave the flags alone.
    EXPECT_EQ(UiButton(button).flags().get(), c.flags | (c.flushes ? 4u : 0u));
  }
  // No picture: nothing drawn, the rectangle still marked.
  GameCallRecorder recorder;
  recorder.fake(GameFn::draw_bitmap_keyed, 3);
  recorder.fake(GameFn::mark_rect_dirty, 4);
  UiButton(button).flags().set(0);
  UiButton(button).pressed().set(0);
  UiButton(button).normal_picture().set(0);
  game_call<GameFn::button_draw>(button, 0u, 0u);
  EXPECT_EQ(recorder.calls(),
            (std::vector<RecordedCall>{{GameFn::mark_rect_dirty, {10, 20, 30, 40}}}));
}

TEST_F(ControlHandlers, APressShowsThePressedPictureWaitsAndRedrawsOnlyOnANegativeAnswer) {
  // Two negative answers and two others show that the sign decides about the redraw, and that each
  // answer comes back unchanged.
  for (const std::int32_t answer : {-1, -2, 0, 7}) {
    SCOPED_TRACE(answer);
    std::vector<std::uint32_t> seen;
    const std::uint32_t callback =
        routine([&seen, answer](std::uint32_t control, std::uint32_t entry, std::uint32_t event) {
          // pressed must read 1 while the callback runs and 0 once button_press has returned.
          seen = {control, UiHandler(entry).caller_value().get(), event,
                  UiButton(control).pressed().get()};
          g_dialog_fakes.log.push_back("callback");
          return answer;
        });
    const std::uint32_t button = game_call<GameFn::mem_alloc_3>(kButtonBytes, 0u, 0u);
    game_call<GameFn::create_button>(button, kScreenRoot, 10, 20, 30, 40, kNormal, kPressed,
                                     kInactive, callback);
    GameCallRecorder recorder;
    recorder.fake(GameFn::draw_bitmap_keyed, 3);
    recorder.fake(GameFn::mark_rect_dirty, 4);
    g_dialog_fakes.log.clear();
    GuestFrame entry(UiHandler::kBytes);
    // button_press finds the callback through this field, so a hand-made entry with nothing else
    // set is enough.
    UiHandler(entry.address()).caller_value().set(callback);
    EXPECT_EQ(
        static_cast<std::int32_t>(game_call<GameFn::button_press>(button, entry.address(), 0x777u)),
        answer);
    EXPECT_EQ(seen, (std::vector<std::uint32_t>{button, callback, 0x777, 1}));
    EXPECT_EQ(UiButton(button).pressed().get(), 0u);
    // The rectangle is all zeros because no redraw has placed the button yet.
    std::vector<RecordedCall> draws = {{GameFn::draw_bitmap_keyed, {0, 0, kPressed}},
                                       {GameFn::mark_rect_dirty, {0, 0, 0, 0}}};
    if (answer < 0)
      draws.insert(draws.end(), {{GameFn::draw_bitmap_keyed, {0, 0, kNormal}},
                                 {GameFn::mark_rect_dirty, {0, 0, 0, 0}}});
    EXPECT_EQ(recorder.calls(), draws);
    // There is one flush, before the wait and the callback; going back to the normal picture adds
    // none.
    EXPECT_EQ(g_dialog_fakes.log, (std::vector<std::string>{"flush", "wait 1", "callback"}));
    game_call<GameFn::destroy_control>(button, 0u);
  }
}

TEST_F(ControlHandlers, HoverEntriesPushAndPopTheCursor) {
  GuestFrame entry(UiHandler::kBytes);
  const UiHandler e(entry.address());
  // 0 pushes a cursor and 1 pops it. The control address is 0 in both calls, as the entry's value
  // decides.
  e.caller_value().set(0);
  EXPECT_EQ(static_cast<std::int32_t>(game_call<GameFn::button_hover>(0u, e.address(), 0u)), -1);
  EXPECT_EQ(CursorShapeState::stack_depth.get(), 1);
  e.caller_value().set(1);
  game_call<GameFn::button_hover>(0u, e.address(), 0u);
  EXPECT_EQ(CursorShapeState::stack_depth.get(), 0);
  EXPECT_EQ(g_dialog_fakes.log, (std::vector<std::string>{"push", "pop"}));
}

TEST_F(ControlHandlers, GetValuesExchangesThePicturesWithTheGivenPointers) {
  const std::uint32_t button = game_call<GameFn::mem_alloc_3>(kButtonBytes, 0u, 0u);
  game_call<GameFn::create_button>(button, kScreenRoot, 0, 0, 9, 9, kNormal, kPressed, kInactive,
                                   0u);
  constexpr std::uint32_t kOut = kControlTestData;
  poke_words(kOut, {0x1111, 0x2222, 0x3333});
  // Works as a swap: each non-null pointer receives the button's picture, and the word that stood
  // there becomes the new one. The second pointer is null, so the pressed picture and the word at
  // kOut + 4 stay.
  game_call<GameFn::control_get_values>(button, kOut, 0u, kOut + 8);
  EXPECT_EQ(rd32(kOut), kNormal);
  EXPECT_EQ(rd32(kOut + 4), 0x2222u);
  EXPECT_EQ(rd32(kOut + 8), kInactive);
  const UiButton b(button);
  EXPECT_EQ(b.normal_picture().get(), 0x1111u);
  EXPECT_EQ(b.pressed_picture().get(), kPressed);
  EXPECT_EQ(b.inactive_picture().get(), 0x3333u);

  // Comparing the lowest 16 bytes shows that null pointers are skipped and not written through.
  const std::vector<std::uint8_t> low = peek_bytes(0, 16);
  game_call<GameFn::control_get_values>(button, 0u, 0u, 0u);
  EXPECT_EQ(peek_bytes(0, 16), low);
  EXPECT_EQ(b.normal_picture().get(), 0x1111u);
}

TEST_F(ControlHandlers, DestroyingAGroupPopsTheCursorToTheButtonsDepthFirst) {
  const std::uint32_t button = game_call<GameFn::mem_alloc_3>(kButtonBytes, 0u, 0u);
  game_call<GameFn::create_button>(button, kScreenRoot, 0, 0, 9, 9, 0u, 0u, 0u, 0u);
  // The button was made at depth 0, so raising the stack to 2 leaves two cursors to pop.
  CursorShapeState::stack_depth.set(2);
  g_dialog_fakes.log.clear();
  EXPECT_EQ(game_call<GameFn::destroy_control_group>(button), button);
  EXPECT_EQ(g_dialog_fakes.log, (std::vector<std::string>{"pop", "pop"}));
  EXPECT_EQ(CursorShapeState::stack_depth.get(), 0);
  EXPECT_EQ(table(), std::vector<std::uint32_t>{kScreenRoot});
  // A depth recorded below the stack's bottom pops what there is and stops.
  const std::uint32_t other = make_control(kScreenRoot, 0, 0, 9, 9, 0, kButtonBytes);
  // The stack can never get down to -3, so popping must also stop when it is empty.
  UiButton(other).cursor_depth().set(-3);
  CursorShapeState::stack_depth.set(1);
  game_call<GameFn::destroy_control_group>(other);
  EXPECT_EQ(CursorShapeState::stack_depth.get(), 0);
}

TEST_F(ControlHandlers, SpriteAccessorsReadTheirFieldsAndShowSetsTheRedrawFlags) {
  constexpr std::uint32_t kSprite = kControlTestData;
  // Distinct values at offsets 60, 64 and 164 expose an accessor that reads the wrong field.
  poke_words(kSprite + 60, {0x60, 0x64});
  wr32(kSprite + 164, 0xA4);
  EXPECT_EQ(game_call<GameFn::sprite_get_state_flags>(kSprite), 0x60u);
  EXPECT_EQ(game_call<GameFn::sprite_get_file_data>(kSprite), 0x64u);
  EXPECT_EQ(game_call<GameFn::sprite_get_linked_record>(kSprite), 0xA4u);
  // Of 0x1228, showing clears 0x200 and 0x20, keeps 0x1000 and 0x8, and adds 0x10 and 0x4, which
  // makes 0x101C.
  wr32(kSprite + 20, 0x1228);
  wr8(kSprite + 56, 0x40);
  EXPECT_EQ(game_call<GameFn::sprite_show>(kSprite), kSprite);
  EXPECT_EQ(rd32(kSprite + 20), 0x101Cu);
  EXPECT_EQ(rd8(kSprite + 56), 0x41u);
}

TEST_F(ControlHandlers, AnInactiveButtonShowsItsThirdPictureAndNeverCallsBack) {
  bool called = false;
  const std::uint32_t callback = routine([&called](std::uint32_t, std::uint32_t, std::uint32_t) {
    called = true;
    return 0;
  });
  const std::uint32_t button = game_call<GameFn::mem_alloc_3>(kButtonBytes, 0u, 0u);
  game_call<GameFn::create_button>(button, kScreenRoot, 10, 20, 30, 40, kNormal, kPressed,
                                   kInactive, callback);
  UiButton(button).add_flags(kControlDisabled);
  // Installed before the redraw, so that the button's draw is recorded.
  GameCallRecorder recorder;
  recorder.fake(GameFn::draw_bitmap_keyed, 3);
  recorder.fake(GameFn::mark_rect_dirty, 4);
  redraw();
  constexpr std::uint32_t kClick = kControlTestData;
  // The pointer's x and y sit at offsets 12 and 16 of the event. (15, 25) lies inside the button,
  // so the flag and not the position keeps the click from the callback.
  poke_words(kClick + 12, {15, 25});
  EXPECT_EQ(static_cast<std::int32_t>(
                game_call<GameFn::dispatch_control_event>(kScreenRoot, 3u, kClick, 3u)),
            -1);
  EXPECT_FALSE(called);
  // The single draw comes from redraw; the click adds none.
  EXPECT_EQ(recorder.calls_of(GameFn::draw_bitmap_keyed),
            (std::vector<RecordedCall>{{GameFn::draw_bitmap_keyed, {10, 20, kInactive}}}));
}
