/*
 * Implements the fixture for object actions: it builds objects, companions and scripts in guest
 * memory and fakes what the actions call. Running a script goes to one fake, which copies the
 * request into script_runs_, performs the action a test attached to that script and then answers
 * the word stored in it. Tests start an action with act and compare the recorded runs and the
 * pending lists as ScriptRun values.
 */
#include "tests/game/location_objects/object_action_test.h"

#include "game/binding/game_function.h"
#include "game/location_objects/action_request.h"
#include "game/records/location_record.h"
#include "game/location_objects/object_actions.h"
#include "game/records/object_records.h"
#include "game/location_objects/pending_actions.h"
#include "runtime/machine/guest_memory.h"

namespace {

// The kind table as the game's data holds it.
// A recording script: its answer behind a word that marks it.
constexpr std::uint32_t kScriptMark = 0x5C819700;
// Two words: the mark, then the answer.
constexpr std::uint32_t kScriptBytes = 8;

}  // namespace

// The test framework calls this when runs differ. The kind is widened to int, as a byte would
// print as a character, and the stream is back in decimal before the signed actor and point.
void PrintTo(const ScriptRun& run, std::ostream* out) {
  *out << std::hex << "{script 0x" << run.script << " kind " << int{run.kind} << " object 0x"
       << run.object << " tool 0x" << run.tool << std::dec << " actor " << run.actor << " at ("
       << run.x << ", " << run.y << ")}";
}

void ObjectActionTest::SetUp() {
  ScriptTest::SetUp();
  poke_action_tables();
  wr32(kTestLocation + kLocationNumber, kActionLocation);
  wr32(kTestLocation + kLocationActor, kActor);
  fake_neighbour(GameFn::object_run_scripts, [this](const RecordedCall& call) -> std::uint32_t {
    const std::uint32_t script = call.arguments[1];
    // No script means no run: the answer is 0 and nothing is recorded.
    if (script == 0) return 0;
    EXPECT_EQ(rd32(script), kScriptMark);
    // Recorded before the attached action runs, so an outer script stands ahead of the scripts it
    // starts through nested actions, with the request as it was on entry.
    script_runs_.push_back(request_at(call.arguments[0], script));
    if (const auto action = script_actions_.find(script); action != script_actions_.end())
      action->second();
    // The answer is read last, so an attached action could still change it.
    return rd32(script + 4);
  });
  // These neighbours do nothing but record their calls; a test that needs an answer or a check
  // replaces the fake by its own.
  for (const GameFn neighbour :
       {GameFn::set_busy_cursor, GameFn::dialogue_run, GameFn::dialogue_find_response,
        GameFn::object_animate_blocking, GameFn::location_setup_scene, GameFn::object_activate,
        GameFn::redraw_location_screen, GameFn::walk_object_to, GameFn::sprite_set_sequence,
        GameFn::sprite_free_path, GameFn::locate_walk_area, GameFn::object_ext4_get,
        GameFn::object_commit_changes})
    fake_neighbour(neighbour);
}


std::uint32_t ObjectActionTest::make_thing(std::int32_t id, std::int32_t x, std::int32_t y) {
  const std::uint32_t object = make_object(id, 0, x, y);
  // A proxy field of -1 means that the object has none; tests that need a proxy write its id here
  // afterwards.
  wr32(object + kObjectProxy, static_cast<std::uint32_t>(-1));
  return object;
}

std::uint32_t ObjectActionTest::give_companion(std::uint32_t object, std::int8_t start,
                                               std::int8_t counter, std::int8_t threshold) {
  const std::uint32_t companion = fixture_block(kCompanionBytes);
  wr8(companion + kCompanionCounterStart, static_cast<std::uint8_t>(start));
  wr8(companion + kCompanionCounter, static_cast<std::uint8_t>(counter));
  wr8(companion + kCompanionThreshold, static_cast<std::uint8_t>(threshold));
  wr32(object + kObjectCompanion, companion);
  return companion;
}

std::uint32_t ObjectActionTest::recording_script(std::uint32_t answer) {
  const std::uint32_t script = fixture_block(kScriptBytes);
  wr32(script, kScriptMark);
  wr32(script + 4, answer);
  return script;
}

std::uint32_t ObjectActionTest::give_script(std::uint32_t object, std::uint8_t kind,
                                            std::uint32_t answer) {
  const std::uint32_t script = recording_script(answer);
  // The object has one script word for each kind, 4 bytes apart, so kind 1 lands at +4. A second
  // script for the same kind replaces the first.
  wr32(object + kObjectScripts + 4 * std::uint32_t{kind}, script);
  return script;
}

std::uint32_t ObjectActionTest::act(std::uint32_t object, std::uint32_t kind, std::int32_t actor,
                                    std::int32_t tool, std::int32_t x, std::int32_t y) {
  return game_call<GameFn::object_do_action>(object, kind, actor, tool, x, y);
}

std::vector<ScriptRun> ObjectActionTest::pending(std::uint32_t list) {
  std::vector<ScriptRun> requests;
  // The argument is the address of the word that holds the list, not the list itself, so it is
  // followed once before the requests are read.
  for (const std::uint32_t request : list_data(rd32(list))) requests.push_back(request_at(request));
  return requests;
}

ScriptRun request_at(std::uint32_t address, std::uint32_t script) {
  // All fields are copied out at once, so a recorded run stays as it was when the guest's request
  // is reused.
  const ActionRequest request(address);
  return {script,
          request.kind().get(),
          request.object().get(),
          request.tool().get(),
          request.actor().get(),
          request.x().get(),
          request.y().get()};
}
