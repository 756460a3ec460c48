// Timed objects: the objects of the location's timed list come due on the
// game clock, act and are re-armed a period from the time they were served;
// the walk reads the list afresh for every index. End to end, a timed
// object's kind-3 script runs through the real action and interpreter.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "game/binding/game_function.h"
#include "game/records/game_clock.h"
#include "game/scripts/script_interpreter.h"
#include "game/records/location_record.h"
#include "game/records/object_records.h"
#include "game/location_objects/timed_objects.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/support/image_texts.h"
#include "tests/game/location_objects/object_action_test.h"

namespace {

constexpr std::uint32_t kTimedListAddress = kTestLocation + location_list(LocationList::timed);
constexpr std::uint32_t kServedLineEnd = kTimedObjectServedLine + 16;

class TimedObjects : public ObjectActionTest {
 protected:
  void SetUp() override {
    ObjectActionTest::SetUp();
    const std::array<ImageText, 1> line{{{kTimedObjectServedLine, "timed %d"}}};
    poke_image_texts(line, kServedLineEnd);
  }

  // An object of the timed list (appended at its end) with its period and
  // due time, as the scene's sprite set-up enters it.
  std::uint32_t timed_object(std::int32_t id, std::int16_t period, std::uint32_t due) {
    const std::uint32_t object = make_thing(id);
    wr16(object + kObjectPeriod, static_cast<std::uint16_t>(period));
    wr32(object + kObjectTime, due);
    wr32(kTimedListAddress, game_call<GameFn::list_append>(rd32(kTimedListAddress), object));
    return object;
  }
  static void run_at(std::uint32_t clock) {
    wr32(kGameClock, clock);
    game_call<GameFn::location_run_timed_objects>();
  }
  // The objects that acted, from the recorded actions.
  std::vector<std::uint32_t> acted() const {
    std::vector<std::uint32_t> objects;
    for (const NeighbourCall& call : calls_of(GameFn::object_do_action))
      objects.push_back(call.arguments[0]);
    return objects;
  }
};

TEST_F(TimedObjects, AnObjectIsServedOnceTheClockReachesItsDueTimeComparedSigned) {
  fake_neighbour(GameFn::object_do_action);
  struct Case {
    std::uint32_t clock, due;
    bool served;
  };
  for (const Case& c : {Case{1010, 1000, true}, Case{1000, 1000, true}, Case{999, 1000, false},
                        Case{5, 0xFFFFFFF0, true},             // a due time of -16
                        Case{0x80000000, 0x7FFFFFFF, false}}) {  // a clock of INT32_MIN
    wr32(kTimedListAddress, 0);
    const std::uint32_t object = timed_object(0x30101, 2, c.due);
    const std::size_t before = acted().size();
    run_at(c.clock);
    EXPECT_EQ(acted().size() - before, c.served ? 1u : 0u) << c.clock << " " << c.due;
    EXPECT_EQ(rd32(object + kObjectTime), c.served ? c.clock + 582 : c.due);
  }
}

TEST_F(TimedObjects, AServedObjectActsWithKindThreeAndTheLocationsActorAndPrintsItsId) {
  fake_neighbour(GameFn::object_do_action);
  const std::uint32_t object = timed_object(0x30101, -1, 0);
  g_service_fakes = {};
  run_at(1000);
  const std::vector<NeighbourCall> actions = calls_of(GameFn::object_do_action);
  ASSERT_EQ(actions.size(), 1u);
  EXPECT_EQ(std::vector<std::uint32_t>(actions[0].arguments.begin(),
                                       actions[0].arguments.begin() + 6),
            (std::vector<std::uint32_t>{object, 3, kActor, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF}));
  EXPECT_EQ(g_service_fakes.prints,
            (std::vector<std::vector<std::uint32_t>>{{kTimedObjectServedLine, 0x30101}}));
  // A period of -1 counts back from now.
  EXPECT_EQ(rd32(object + kObjectTime), 1000u - 291u);
}

TEST_F(TimedObjects, AnActionThatTakesItsObjectOffTheListMakesTheWalkSkipTheNextOne) {
  const std::uint32_t first = timed_object(0x30101, 1, 0);
  const std::uint32_t second = timed_object(0x30102, 1, 0);
  const std::uint32_t third = timed_object(0x30103, 1, 0);
  fake_neighbour(GameFn::object_do_action, [&](const RecordedCall& call) -> std::uint32_t {
    if (call.arguments[0] == first)
      wr32(kTimedListAddress, game_call<GameFn::list_remove>(rd32(kTimedListAddress), first));
    return 0;
  });
  run_at(100);
  EXPECT_EQ(acted(), (std::vector<std::uint32_t>{first, third}));
  EXPECT_EQ(rd32(second + kObjectTime), 0u);
  EXPECT_EQ(list_data(rd32(kTimedListAddress)), (std::vector<std::uint32_t>{second, third}));
}

TEST_F(TimedObjects, AnEmptyListOrALocationWithoutOneServesNothing) {
  fake_neighbour(GameFn::object_do_action);
  fake_neighbour(GameFn::list_nth);
  run_at(100);
  EXPECT_TRUE(neighbour_calls().empty());
}

TEST_F(TimedObjects, ADueObjectRunsItsKindThreeScriptThroughTheActionAndIsReArmed) {
  // The real interpreter in place of the recording scripts.
  const ScopedGameFunction interpreter(GameFn::object_run_scripts,
                                       &game_function<&object_run_scripts>);
  fake_neighbour(GameFn::sound_service);
  fake_opcode_handlers();
  std::vector<ScriptRun> handled;
  fake_neighbour(GameFn::script_op_show_and_command, [&handled](const RecordedCall& call) {
    handled.push_back(request_at(call.arguments[0]));
    return 0u;
  });
  const std::uint32_t object = timed_object(0x30101, 3, 0);
  wr32(object + kObjectScripts + 4 * kTimedObjectActionKind,
       make_list({make_entry(0, {make_instruction(5)})}));
  const std::uint32_t due = 2000 + 3 * kObjectPeriodUnits;
  wr32(object + kObjectTime, due);

  run_at(due - 1);
  EXPECT_TRUE(handled.empty());
  run_at(due + 3);
  EXPECT_EQ(handled, (std::vector<ScriptRun>{{0, kTimedObjectActionKind, object, -1, kActor, -1, -1}}));
  EXPECT_EQ(rd32(object + kObjectTime), due + 3 + 3 * kObjectPeriodUnits);
  run_at(due + 4);
  EXPECT_EQ(handled.size(), 1u);
}

}  // namespace
