// End to end: a ship's event script, compiled from its world object's
// description, asks through the message-request operation (opcode 9) for the
// end of the space mode (request 13); firing the event runs it through the
// interpreter, and the request is served at once.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "game/binding/game_function.h"
#include "game/scripts/dialogue_message_ops.h"
#include "game/scripts/script_interpreter.h"
#include "game/space/scene/space_scene_records.h"
#include "game/records/location_record.h"
#include "game/records/object_records.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/support/binding_checks.h"
#include "tests/game/support/description_builder.h"
#include "tests/game/support/space_test.h"

namespace {

// The table of request bodies has 4-byte entries and starts at request code 7, so request 13 is
// entry 6, at 0x476F64 + 24 = 0x476F7C.
constexpr std::uint32_t kRequestBodyTable = 0x476F64;
constexpr std::uint32_t kLeaveSpaceBody = 0x476DE6;
constexpr std::uint8_t kLeaveSpaceCode = 13;
constexpr std::uint32_t kMessageRequestOpcode = 9;
constexpr std::int32_t kDestroyedEvent = 11;

// Real script code and the request serving run here; only the calls listed in the set-up are
// faked, so the test can count them.
class ShipEventEndToEnd : public SpaceTest {
 protected:
  void SetUp() override {
    SpaceTest::SetUp();
    // Handlers are found by opcode in 4-byte steps, so opcode 9 sits 36 bytes into the table.
    wr32(kOpcodeHandlers + 4 * kMessageRequestOpcode,
         guest_address_of(GameFn::script_op_message_request));
    wr32(kRequestBodyTable + 4 * (kLeaveSpaceCode - 7), kLeaveSpaceBody);
    for (const GameFn neighbour :
         {GameFn::sound_service, GameFn::script_run_message_request, GameFn::mode7_unlock_panels,
          GameFn::mode9_unlock_panels, GameFn::fade_sound_and_palette, GameFn::clear_screen})
      fake_neighbour(neighbour);
    const std::uint32_t location = allocate(kLocationRecordBytes);
    wr32(location + kLocationNumber, 12);
    wr32(kCurrentLocation, location);
  }

  // The script list of one group without a trigger: the request of `code`.
  std::uint32_t compile_request_script(std::uint8_t code) {
    // The request code travels in the payload at 23; the remaining fields are fixed for this kind
    // of item.
    const ScriptPayload request =
        ScriptPayload(0x1117).order(0).set(15, -1).set(19, 2).set(21, 0).set(23, code);
    DescriptionBuilder list;
    list.count(1).group().item(request).end_group();
    const std::uint32_t stream = allocate(static_cast<std::uint32_t>(list.bytes().size()));
    poke_bytes(stream, list.bytes());
    // The parser takes the address of a cursor that holds the stream's address, not the stream
    // itself, so the extra word is needed.
    const std::uint32_t cursor = allocate(4);
    wr32(cursor, stream);
    return game_call<GameFn::object_desc_parse>(cursor);
  }
};

TEST_F(ShipEventEndToEnd, AnEventScriptThatAsksToLeaveEndsTheSpaceMode) {
  add_ship({.kind = kPlayerShipKind});
  const ShipRecord ship = add_ship({.kind = 4});
  const std::uint32_t object = allocate(kObjectRecordBytes);
  ship.world_object().set(object);
  // The ship's event scripts are the entries of its object's list of action
  // kind 2.
  const std::uint32_t events = compile_request_script(kLeaveSpaceCode);
  ASSERT_NE(events, 0u);
  // The object keeps one 4-byte list head for each action kind, so kind 2 is 8 bytes past the
  // first.
  wr32(object + kObjectScripts + 4 * 2, events);
  // The event slot points at the script entry itself, so the data of the list's first node goes
  // in, not the list head.
  ship.event_script(kDestroyedEvent).set(list_data(events).at(0));
  // The lock, its hold and the next mode all start nonzero, so the zeros expected below can only
  // come from serving the request.
  kSpaceScreenFlags.set(kSpaceSceneSetUp);
  kSpacePanelsLocked.set(1);
  kPanelLockHold.set(1);
  kSpaceNextMode.set(7);

  game_call<GameFn::ship_fire_event_script>(ship.address(), kDestroyedEvent);

  EXPECT_EQ(calls_of(GameFn::script_run_message_request).size(), 1u);
  EXPECT_EQ(SpaceFrameState::leave.get(), 1);
  EXPECT_EQ(kSpaceNextMode.get(), 0);
  // Serving the request leaves its code at 255; the cast compares just the byte, whatever the sign
  // of the field.
  EXPECT_EQ(static_cast<std::uint8_t>(kScriptRequestCode.get()), 255);
  EXPECT_EQ(calls_of(GameFn::mode7_unlock_panels).size(), 1u);
  EXPECT_EQ(kSpacePanelsLocked.get(), 0);
  EXPECT_EQ(calls_of(GameFn::fade_sound_and_palette).size(), 1u);
  // Event 11 is bit 11, 0x800; the mask keeps other events' bits out of the comparison.
  EXPECT_EQ(
      ShipSystemSet(ship.systems().get()).fired_events().get() & (1 << kDestroyedEvent),
      1 << kDestroyedEvent);
}

// The helper returns the names of functions without a binding, so a failure prints which ones are
// absent.
TEST_F(ShipEventEndToEnd, EveryBuiltFunctionIsBound) {
  const GameFn functions[] = {
      GameFn::ship_fire_event_script,      GameFn::ship_fire_event_scripts,
      GameFn::ship_run_object_script_a,    GameFn::ship_run_object_script_b,
      GameFn::ship_react_by_condition,     GameFn::ship_condition_balance_code,
      GameFn::ship_do_action_subscreen,    GameFn::space_run_subscreen_request,
      GameFn::subscreen_request_clear,     GameFn::space_lock_panels,
      GameFn::space_unlock_panels,         GameFn::space_screen_fade_reset,
  };
  EXPECT_EQ(unbound_game_functions(functions), std::vector<std::string>{});
}

}  // namespace
