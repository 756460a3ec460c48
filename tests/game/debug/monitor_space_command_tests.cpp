/*
 * Drives the monitor commands that act on ships with typed answers and checks which ship services
 * they call, with which arguments, and which messages they show. A test builds a ship list in
 * guest memory, queues the answers, and runs a command; the faked boxes feed the answers in and
 * collect the messages. The ship services are faked as well, so pointers handed to them are
 * recorded and not followed, except for the request record, which is copied. Ships, objects and
 * programs are plain zones of guest memory whose fields are set by offset.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "game/binding/game_function.h"
#include "game/space/scene/space_scene_records.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/debug/monitor_test.h"
#include "tests/game/support/shell_service_fakes.h"

namespace {

// Has to reach past offset 1360, where the trace test stores a ship's program pointer.
constexpr std::uint32_t kShipBytes = 1400;
constexpr std::uint32_t kPrintedText = 0x4F38E5;

// A monitor whose boxes are faked: the query box types the answers, the
// message box records its text; the ship list's services are recorded.
class MonitorSpaceCommands : public MonitorTest {
 protected:
  // The commands run on a bare state record without debug_monitor_init, so no windows or menus
  // exist and the boxes must be faked.
  void SetUp() override {
    MonitorTest::SetUp();
    set_up_state();
    fake_typing_query_box();
    neighbours_.fake(GameFn::debug_monitor_message_box, 1, [this](const RecordedCall& call) {
      shown_.push_back(peek_text(call.arguments[0]));
      return 0u;
    });
    neighbours_.fake(GameFn::ship_fire_event_script, 2);
    neighbours_.fake(GameFn::ship_do_action_subscreen, 1);
    for (const GameFn script : {GameFn::ship_run_object_script_a, GameFn::ship_run_object_script_b})
      neighbours_.fake(script, 1, [this](const RecordedCall& call) {
        // Copies the request while the call is running, because the record belongs to the command
        // and need not outlast it. Both scripts append to the same list, in the order of their
        // calls.
        requests_.push_back(peek_bytes(call.arguments[0], 24));
        return 0u;
      });
  }

  // A ship list of `ships` ships, the first selected, the second the
  // player's.
  ShipList make_ship_list(std::uint32_t ships) {
    // The buffer must cover offset 52, the highest list field these tests write by offset.
    const ShipList list(guest_buffer(64));
    list.count().set(ships);
    for (std::uint32_t i = 0; i < ships; ++i) list.ship(i).set(guest_buffer(kShipBytes));
    // Offset 4 holds the selected ship and offset 12 the player's. A list of one ship therefore
    // has a selected ship but no player's ship.
    wr32(list.address() + 4, ships > 0 ? list.ship(0).get() : 0);
    wr32(list.address() + 12, ships > 1 ? list.ship(1).get() : 0);
    // Publishing the list is what puts the commands in space flight; the test for the other case
    // leaves this pointer alone.
    kShipListPointer.set(list.address());
    return list;
  }

  // Runs one command with exactly the answers it should ask for. A question too many makes the
  // query box fake throw, and an answer left over fails the check at the end, so passing no
  // answers states that the command asks nothing. An answer of nullopt stands for a cancelled box.
  template <GameFn Command>
  void run(std::vector<std::optional<std::string>> answers = {}) {
    type(std::move(answers));
    game_call<Command>();
    EXPECT_EQ(answers_left(), 0u);
  }

  // Each message a command showed: its text, or its guest address where
  // the data image holds no text there.
  std::vector<std::string> shown_;
  std::vector<std::vector<std::uint8_t>> requests_;
};

// Turns an address into a text that is different for each message, for example 0x4F3364 into
// "5190500".
std::string address_text(std::uint32_t address) { return std::to_string(address); }

}  // namespace

TEST_F(MonitorSpaceCommands, OutsideSpaceFlightEachCommandShowsOnlyItsFirstMessage) {
  const struct {
    GameFn command;
    std::uint32_t message;
  } cases[] = {
      {GameFn::debug_monitor_cmd_selected_ship_event, 0x4F3364},
      {GameFn::debug_monitor_cmd_selected_ship_script_b, 0x4F34DB},
      {GameFn::debug_monitor_cmd_selected_ship_script_a, 0x4F3406},
      {GameFn::debug_monitor_cmd_player_ship_event, 0x4F35B0},
      {GameFn::debug_monitor_cmd_player_ship_script_b, 0x4F3732},
      {GameFn::debug_monitor_cmd_player_ship_script_a, 0x4F3651},
      {GameFn::debug_monitor_cmd_object_action_b, 0x4F3813},
      {GameFn::debug_monitor_cmd_object_action_a, 0x4F3853},
      {GameFn::debug_monitor_cmd_toggle_ai_trace, 0x4F3894},
  };
  for (const auto& c : cases) {
    // The text written at the message's address names that address, so the recorded text proves
    // which message was passed.
    poke_text(c.message, address_text(c.message));
    // Calls and messages are forgotten between the cases, so that a case is judged by its own
    // command.
    neighbours_.clear();
    shown_.clear();
    // The command is a value from the table here, which run cannot take as its template argument,
    // so it is called through its guest address.
    game_call_address(guest_address_of(c.command));
    EXPECT_EQ(shown_, std::vector<std::string>{address_text(c.message)});
    // The message box is left out of this set on purpose, as it is the one call expected. Asking a
    // question or starting a ship action would show up.
    EXPECT_EQ(
        neighbours_.calls_among({GameFn::debug_monitor_query_box, GameFn::ship_fire_event_script,
                                 GameFn::ship_do_action_subscreen}),
        std::vector<RecordedCall>{});
  }
  // Printing the text needs no ship list and therefore works outside space flight too.
  run<GameFn::debug_monitor_cmd_print_text>();
  EXPECT_EQ(g_service_fakes.prints, (std::vector<std::vector<std::uint32_t>>{{kPrintedText}}));
}

TEST_F(MonitorSpaceCommands, EventNumbersOneToTwelveFireTheShipsScript) {
  const ShipList list = make_ship_list(2);
  poke_text(0x4F33E2, "refused");
  // Both ends of the range are accepted and their outer neighbours are not: 1 and 12 fire, while
  // 0, 13 and the non-number "x" are refused, giving the three messages below.
  for (const char* typed : {"1", "12", "0", "13", "x"})
    run<GameFn::debug_monitor_cmd_selected_ship_event>({typed});
  run<GameFn::debug_monitor_cmd_player_ship_event>({"3"});
  // Cancelling the box neither fires a script nor counts as a refused number.
  run<GameFn::debug_monitor_cmd_player_ship_event>({std::nullopt});
  EXPECT_EQ(neighbours_.calls_of(GameFn::ship_fire_event_script),
            (std::vector<RecordedCall>{{GameFn::ship_fire_event_script, {list.ship(0).get(), 1}},
                                       {GameFn::ship_fire_event_script, {list.ship(0).get(), 12}},
                                       {GameFn::ship_fire_event_script, {list.ship(1).get(), 3}}}));
  EXPECT_EQ(shown_, (std::vector<std::string>(3, "refused")));

  // No selected ship, or a removed one: their own messages, no question.
  poke_text(0x4F338D, "no ship");
  poke_text(0x4F33A8, "removed");
  shown_.clear();
  wr32(list.address() + 4, 0);
  run<GameFn::debug_monitor_cmd_selected_ship_event>();
  // The selection is put back first, so that the second message can come only from the mark at
  // offset 36 of the ship.
  wr32(list.address() + 4, list.ship(0).get());
  wr32(list.ship(0).get() + 36, 1);
  run<GameFn::debug_monitor_cmd_selected_ship_event>();
  EXPECT_EQ(shown_, (std::vector<std::string>{"no ship", "removed"}));
}

TEST_F(MonitorSpaceCommands, AnObjectScriptRunsWithARequestOrNamesTheObjectWithoutCompanion) {
  const ShipList list = make_ship_list(2);
  const std::uint32_t object = guest_buffer(256);
  // The object's first word is the number that the message prints for %d.
  wr32(object, 1234);
  poke_text(0x4F3469, "no object");
  poke_text(0x4F348E, "no companion");
  poke_text(0x4F34C7, "object %d, a long text cut to the sixty bytes of its buffer");
  // The first run finds no object at offset 204 of the ship and stops after one message. The
  // second finds the object but nothing at its offset 68, and shows two messages. The last text is
  // cut to 59 characters, which together with the ending zero fill the sixty bytes.
  run<GameFn::debug_monitor_cmd_selected_ship_script_a>();
  wr32(list.ship(0).get() + 204, object);
  run<GameFn::debug_monitor_cmd_selected_ship_script_a>();
  EXPECT_EQ(shown_, (std::vector<std::string>{
                        "no object", "no companion",
                        "object 1234, a long text cut to the sixty bytes of its buff"}));
  EXPECT_TRUE(requests_.empty());

  wr32(object + 68, guest_buffer(32));
  // The selected and the player's ship share the object, so script A on one and script B on the
  // other should build equal requests.
  wr32(list.ship(1).get() + 204, object);
  run<GameFn::debug_monitor_cmd_selected_ship_script_a>();
  run<GameFn::debug_monitor_cmd_player_ship_script_b>();
  EXPECT_EQ(neighbours_.calls_of(GameFn::ship_run_object_script_a).size(), 1u);
  EXPECT_EQ(neighbours_.calls_of(GameFn::ship_run_object_script_b).size(), 1u);
  ASSERT_EQ(requests_.size(), 2u);
  for (const std::vector<std::uint8_t>& request : requests_) {
    // Puts a 32-bit word together from the copied bytes, lowest byte first, as the guest stores
    // it.
    const auto word = [&request](std::size_t at) {
      return static_cast<std::uint32_t>(request[at] | request[at + 1] << 8 | request[at + 2] << 16 |
                                        request[at + 3] << 24);
    };
    // Only the first byte of the leading word is compared; bytes 1 to 3 are left open. The five
    // words after it fill the rest of the 24 bytes.
    EXPECT_EQ(request[0], 6);
    EXPECT_EQ((std::vector{word(4), word(8), word(12), word(16), word(20)}),
              (std::vector<std::uint32_t>{object, 0xFFFFFFFF, 0, 0xFFFFFFFF, 0xFFFFFFFF}));
  }
}

TEST_F(MonitorSpaceCommands, TheObjectActionsRunTheShipListsObjects) {
  const ShipList list = make_ship_list(1);
  poke_text(0x4F383C, "no object b");
  run<GameFn::debug_monitor_cmd_object_action_b>();
  EXPECT_EQ(shown_, std::vector<std::string>{"no object b"});
  // Offset 48 belongs to action A and offset 52 to action B. The two values are mere markers: the
  // faked service records them without reading memory there.
  wr32(list.address() + 48, 0x9100);
  wr32(list.address() + 52, 0x9200);
  run<GameFn::debug_monitor_cmd_object_action_b>();
  run<GameFn::debug_monitor_cmd_object_action_a>();
  EXPECT_EQ(neighbours_.calls_of(GameFn::ship_do_action_subscreen),
            (std::vector<RecordedCall>{{GameFn::ship_do_action_subscreen, {0x9200}},
                                       {GameFn::ship_do_action_subscreen, {0x9100}}}));
}

TEST_F(MonitorSpaceCommands, TheTraceToggleTakesTheShipsOfTheListAndTwoTogglesRestoreIt) {
  const ShipList list = make_ship_list(3);
  std::vector<std::uint32_t> programs;
  for (std::uint32_t i = 0; i < 3; ++i) {
    programs.push_back(guest_buffer(64));
    wr32(list.ship(i).get() + 1360, programs.back());
  }
  // A flag other than 0 or 1 shows how the toggle works: 5 becomes 0, so any set flag is switched
  // off instead of having one bit flipped.
  wr32(programs[2] + 28, 5);
  poke_text(0x4F38CC, "refused");
  // Ships are numbered from 0, so with three ships 0 to 2 are accepted, while 3 and -1 are
  // refused.
  for (const char* typed : {"0", "1", "2", "3", "-1"})
    run<GameFn::debug_monitor_cmd_toggle_ai_trace>({typed});
  EXPECT_EQ((std::vector{rd32(programs[0] + 28), rd32(programs[1] + 28), rd32(programs[2] + 28)}),
            (std::vector<std::uint32_t>{1, 1, 0}));
  EXPECT_EQ(shown_, (std::vector<std::string>{"refused", "refused"}));
  run<GameFn::debug_monitor_cmd_toggle_ai_trace>({"0"});
  EXPECT_EQ(rd32(programs[0] + 28), 0u);

  // A ship without program has no flag to switch, and nothing is said.
  wr32(list.ship(1).get() + 1360, 0);
  run<GameFn::debug_monitor_cmd_toggle_ai_trace>({"1"});
  run<GameFn::debug_monitor_cmd_toggle_ai_trace>({std::nullopt});
  EXPECT_EQ(shown_.size(), 2u);
  // The flag lies at offset 28 of the program, so a write through a program pointer of 0 would
  // land at guest address 28.
  EXPECT_EQ(rd32(28), 0u) << "nothing written through a missing program";
}
