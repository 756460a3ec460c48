/*
 * Checks when a ship's event scripts, its object's script lists and its condition-driven reactions
 * run, and that each runs only once. The fixture links a ship to a world object and that object to
 * a companion record, then fakes the script engine, so instruction addresses are mere markers that
 * are recorded instead of executed. The fakes fill shared vectors with the markers, the contexts
 * and the fired-event mask seen during a call, and the tests compare these with the guest records.
 * Recorded state persists within a test, so loops clear what they count, and several tests rely on
 * the order of their steps.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <map>
#include <vector>

#include "game/binding/game_function.h"
#include "game/records/script_context.h"
#include "game/space/combat/ship_event_scripts.h"
#include "game/space/scene/space_scene_records.h"
#include "game/records/object_records.h"
#include "game/location_objects/script_records.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/support/space_test.h"

namespace {

// What a faked script neighbour saw of its context when it was called.
struct SeenContext {
  std::uint8_t kind;
  std::uint32_t object;
  std::int32_t other, acting, first, second;
  // Comparing all fields by default lets whole vectors of contexts go into one EXPECT_EQ.
  friend bool operator==(const SeenContext&, const SeenContext&) = default;
};

// The fakes take this copy during the call, so the checks do not depend on what the guest does
// with the context afterwards. The last four fields are read as signed, so an unset one compares
// as -1.
SeenContext read_context(std::uint32_t context) {
  return {rd8(context + kContextAction),       rd32(context + kContextObject),
          rds32(context + kContextOther),      rds32(context + kContextActing),
          rds32(context + kContextFirstArgument), rds32(context + kContextSecondArgument)};
}

class ShipEventScripts : public SpaceTest {
 protected:
  void SetUp() override {
    SpaceTest::SetUp();
    player_ = add_ship({.kind = kPlayerShipKind});
    ship_ = add_ship({.kind = 3});
    object_ = allocate(kObjectRecordBytes);
    companion_ = allocate(kCompanionBytes);
    wr32(object_ + kObjectCompanion, companion_);
    ship_.world_object().set(object_);

    // The trigger's address is the second argument. A trigger without a prepared answer gets
    // 0x8000, which lets its entry pass, so a test only prepares answers when the trigger matters.
    fake_neighbour(GameFn::script_entry_evaluate, [this](const NeighbourCall& call) {
      const auto answer = trigger_answers_.find(call.arguments[1]);
      return answer == trigger_answers_.end() ? 0x8000u : answer->second;
    });
    fake_neighbour(GameFn::script_run, [this](const NeighbourCall& call) {
      ran_.push_back(call.arguments[1]);
      contexts_.push_back(read_context(call.arguments[0]));
      // Noting the mask at this moment shows whether the event was marked before its script ran; a
      // look after the call could not tell the order.
      fired_when_run_.push_back(fired_mask());
      return 0u;
    });
    // Whole script lists are noted in the same vectors as single entries, so ran_ shows the order
    // of both kinds. The fired mask is not noted here.
    fake_neighbour(GameFn::object_run_scripts, [this](const NeighbourCall& call) {
      ran_.push_back(call.arguments[1]);
      contexts_.push_back(read_context(call.arguments[0]));
      return 0u;
    });
    // The answer has a bit set above its low byte.
    fake_neighbour(GameFn::space_run_subscreen_request, 0x101);
    fake_neighbour(GameFn::object_do_action);
  }

  // A `ScriptEntry` whose instruction list is the marker `instructions`.
  std::uint32_t make_entry(std::uint32_t trigger, std::uint32_t instructions) {
    // A trigger of 0 makes an entry without a trigger. The instructions may be any number, since
    // the faked run never follows them.
    const std::uint32_t entry = allocate(kScriptEntryBytes);
    wr32(entry + kScriptEntryTrigger, trigger);
    wr32(entry + kScriptEntryInstructions, instructions);
    return entry;
  }

  // Appending to head 0 starts a new list and returns its head, so no entries at all give 0, the
  // empty list.
  static std::uint32_t make_list(const std::vector<std::uint32_t>& entries) {
    std::uint32_t head = 0;
    for (const std::uint32_t entry : entries) head = game_call<GameFn::list_append>(head, entry);
    return head;
  }

  // The field is signed; the cast lets tests compare it with unsigned bit masks, bit 31 included.
  std::uint32_t fired_mask() const {
    return static_cast<std::uint32_t>(ShipSystemSet(ship_.systems().get()).fired_events().get());
  }
  void set_fired_mask(std::uint32_t mask) {
    ShipSystemSet(ship_.systems().get()).fired_events().set(static_cast<std::int32_t>(mask));
  }

  // The low byte that the guest sees.
  std::uint32_t fire_listed_event(std::int32_t event) {
    return game_call<GameFn::ship_fire_event_scripts>(ship_.address(), event) & 0xFF;
  }

  // Counts since the last clear_neighbour_calls, so a test that loops without clearing sees the
  // sum.
  std::size_t requests_served() const {
    return calls_of(GameFn::space_run_subscreen_request).size();
  }

  // The context expected when the ship's object runs a script by itself: no other object and no
  // arguments, each -1, and 0 as the acting one.
  SeenContext context_of_kind(std::uint8_t kind) const {
    return {kind, object_, -1, 0, -1, -1};
  }

  ShipRecord player_{0};
  ShipRecord ship_{0};
  std::uint32_t object_ = 0;
  std::uint32_t companion_ = 0;
  std::map<std::uint32_t, std::uint32_t> trigger_answers_;
  std::vector<std::uint32_t> ran_;
  std::vector<SeenContext> contexts_;
  std::vector<std::uint32_t> fired_when_run_;
};

// The second firing finds bit 11 set and does nothing, so one run and one served request remain
// from two calls. With no trigger on the entry, the evaluation is never asked.
TEST_F(ShipEventScripts, AnEventsScriptRunsOnceMarkedFiredBeforeItRuns) {
  ship_.event_script(11).set(make_entry(0, 0x1111));
  game_call<GameFn::ship_fire_event_script>(ship_.address(), 11);
  game_call<GameFn::ship_fire_event_script>(ship_.address(), 11);

  EXPECT_EQ(ran_, std::vector<std::uint32_t>{0x1111});
  EXPECT_EQ(contexts_, std::vector<SeenContext>{context_of_kind(2)});
  EXPECT_EQ(fired_when_run_, std::vector<std::uint32_t>{1u << 11});
  EXPECT_EQ(calls_of(GameFn::script_entry_evaluate).size(), 0u);
  EXPECT_EQ(requests_served(), 1u);
}

TEST_F(ShipEventScripts, AnEventWithoutAScriptOrOutsideTheSlotsLeavesTheMaskAlone) {
  // A runnable entry is planted in a field that is not an event slot, so an event number that
  // strayed into it would show up as a run.
  ship_.fade_level().set(static_cast<std::int32_t>(make_entry(0, 0x1111)));
  // Slot 3 is empty, while 16 and -1 lie outside the slots. In each case the event is not even
  // marked as fired.
  for (const std::int32_t event : {3, 16, -1}) {
    game_call<GameFn::ship_fire_event_script>(ship_.address(), event);
    EXPECT_EQ(fired_mask(), 0u) << event;
  }
  EXPECT_EQ(ran_, std::vector<std::uint32_t>{});
  EXPECT_EQ(requests_served(), 0u);
}

TEST_F(ShipEventScripts, OnlyTheTriggerBitsThatLetAnEntryPassRunIts) {
  struct Case {
    std::uint32_t answer;
    bool runs;
  };
  // 0x8000, 0x2000, both together or no bit at all let the entry run. 0x0004 and 0x0800 stop it,
  // and a stopping bit wins over a passing one: 0x8004 does not run.
  const Case cases[] = {{0x8000, true}, {0x2000, true}, {0xA000, true}, {0, true},
                        {0x0004, false}, {0x8004, false}, {0x0800, false}};
  std::int32_t event = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    const std::uint32_t trigger = allocate(kScriptTriggerBytes);
    trigger_answers_[trigger] = c.answer;
    // Each case takes the next event number, because an event that has fired would not run again.
    // The marker follows it, 0x2000 for event 0 and 0x2001 for event 1.
    ship_.event_script(static_cast<std::uint32_t>(event)).set(make_entry(trigger, 0x2000 + event));
    ran_.clear();
    game_call<GameFn::ship_fire_event_script>(ship_.address(), event);
    EXPECT_EQ(ran_.size(), c.runs ? 1u : 0u);
    // Calls pile up over the cases, so the latest one is the one to check.
    EXPECT_EQ(calls_of(GameFn::script_entry_evaluate).back().arguments[1], trigger);
    ++event;
  }
  // The request is served whether or not the instructions ran.
  EXPECT_EQ(requests_served(), std::size(cases));
}

// Only entries with a trigger are counted, from 1. The middle entry has none and is skipped, so
// event 2 reaches the third entry, 0x3003.
TEST_F(ShipEventScripts, TheNthEntryWithATriggerOfTheObjectsListRuns) {
  const std::uint32_t first = allocate(kScriptTriggerBytes);
  const std::uint32_t third = allocate(kScriptTriggerBytes);
  wr32(object_ + kObjectScripts,
       make_list({make_entry(first, 0x3001), make_entry(0, 0x3002), make_entry(third, 0x3003)}));

  EXPECT_EQ(fire_listed_event(2), 1u);
  EXPECT_EQ(ran_, std::vector<std::uint32_t>{0x3003});
  EXPECT_EQ(contexts_, std::vector<SeenContext>{context_of_kind(6)});
  EXPECT_EQ(fired_mask(), 1u << 2);
  EXPECT_EQ(requests_served(), 1u);

  // Once only; and an event number past the entries with triggers, or 0,
  // is marked and runs nothing.
  for (const std::int32_t event : {2, 3, 0}) {
    EXPECT_EQ(fire_listed_event(event), 0u) << event;
  }
  EXPECT_EQ(ran_.size(), 1u);
  // Event 2 left bit 2, and events 3 and 0 added bits 3 and 0, which makes 13. Unlike firing a
  // single slot, marking an event here without a run serves no request.
  EXPECT_EQ(fired_mask(), (1u << 2) | (1u << 3) | 1u);
  EXPECT_EQ(requests_served(), 1u);
}

TEST_F(ShipEventScripts, EventsThatShareABitFireOnce) {
  wr32(object_ + kObjectScripts, make_list({make_entry(allocate(kScriptTriggerBytes), 0x3001)}));
  // 37 is 32 + 5, so it shares bit 5 with event 5 and counts as fired already; the entry's trigger
  // is not even evaluated.
  set_fired_mask(1u << 5);
  EXPECT_EQ(fire_listed_event(37), 0u);
  EXPECT_EQ(calls_of(GameFn::script_entry_evaluate).size(), 0u);

  // Bits wrap at 32: 0x101 shares bit 1 with event 1.
  set_fired_mask(0);
  // The one entry of the list belongs to event 1. The bit wraps but the number does not: 0x101 is
  // 8 * 32 + 1, so it marks bit 1, yet it counts as event 257 and finds no entry.
  EXPECT_EQ(fire_listed_event(0x101), 0u);
  EXPECT_EQ(fired_mask(), 1u << 1);
  EXPECT_EQ(ran_, std::vector<std::uint32_t>{});
}

TEST_F(ShipEventScripts, EachCompanionListRunsOnce) {
  struct Case {
    GameFn routine;
    std::uint32_t list_field, once_byte;
    std::uint8_t once_bit;
  };
  // Both routines guard their list with a bit in the object's flags: 0x80 in the first byte for
  // one, 0x40 in the second byte for the other.
  const Case cases[] = {
      {GameFn::ship_run_object_script_a, kCompanionThresholdScripts, kObjectFlags, 0x80},
      {GameFn::ship_run_object_script_b, kCompanionZeroScripts, kObjectFlags + 1, 0x40},
  };
  const std::uint32_t context = allocate(kScriptContextBytes);
  wr32(context + kContextObject, object_);
  for (const Case& c : cases) {
    SCOPED_TRACE(game_function_info(c.routine).name);
    // Bit 0x20 starts set because one routine must keep it and the other must clear it. Writing
    // the whole word also clears both once-bits.
    wr32(object_ + kObjectFlags, 0x20);
    wr8(companion_ + kCompanionThresholdDone, 0);
    wr32(companion_ + c.list_field, 0);
    ran_.clear();
    clear_neighbour_calls();

    // This call must not set the once-bit, otherwise the list stored next would never run.
    game_call_address(guest_address_of(c.routine), context);  // no list: nothing
    wr32(companion_ + c.list_field, 0x4444);
    game_call_address(guest_address_of(c.routine), context);
    // The bit set by the call before stops this one, so the list runs a single time and one
    // request is served.
    game_call_address(guest_address_of(c.routine), context);

    EXPECT_EQ(ran_, std::vector<std::uint32_t>{0x4444});
    EXPECT_EQ(rd8(object_ + c.once_byte) & c.once_bit, c.once_bit);
    EXPECT_EQ(requests_served(), 1u);
    // Only the first routine marks the threshold as done in the companion, and only the second
    // takes bit 0x20 from the object.
    const bool first = c.routine == GameFn::ship_run_object_script_a;
    EXPECT_EQ(rd8(companion_ + kCompanionThresholdDone), first ? 1 : 0);
    EXPECT_EQ(rd8(object_ + kObjectFlags) & 0x20, first ? 0x20 : 0);
  }
}

TEST_F(ShipEventScripts, TheBalanceCodeComparesThePlayersShipWithItsOpponent) {
  struct Case {
    std::int32_t lead, code;
  };
  // A lead of up to 28 either way is even, 5. From 29 to 49 gives 7 for the player and 6 against,
  // and from 50 on it is 10 or 9.
  const Case cases[] = {{0, 5},   {28, 5},   {-28, 5}, {29, 7},  {49, 7},
                        {50, 10}, {100, 10}, {-29, 6}, {-49, 6}, {-50, 9}};
  player_.target().set(ship_.address());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lead);
    // The lead is made by lowering the weaker ship from 100, which keeps both conditions within 0
    // to 100. A lead of -29 sets the player to 71 and the opponent to 100; a lead of 50 sets 100
    // and 50.
    player_.overall_condition().set(c.lead > 0 ? 100 : 100 + c.lead);
    ship_.overall_condition().set(c.lead > 0 ? 100 - c.lead : 100);
    EXPECT_EQ(game_call<GameFn::ship_condition_balance_code>(player_.address()),
              static_cast<std::uint32_t>(c.code));
    // Asking with the opponent's address gives the same code: the lead is measured from the
    // player's side, whichever ship is passed.
    EXPECT_EQ(game_call<GameFn::ship_condition_balance_code>(ship_.address()),
              static_cast<std::uint32_t>(c.code));
  }
  // Without the other ship the fight counts as even.
  player_.target().set(0);
  EXPECT_EQ(game_call<GameFn::ship_condition_balance_code>(player_.address()), 5u);
}

TEST_F(ShipEventScripts, AHitRunsTheFirstListOnceBelowTheThresholdButNotAt0) {
  // The player's ship is far ahead: event 10 fires.
  player_.overall_condition().set(100);
  wr32(companion_ + kCompanionThresholdScripts, 0x5555);
  ship_.event_script(10).set(make_entry(0, 0x6666));
  ship_.script_threshold().set(30);
  struct Case {
    std::int32_t condition;
    std::int32_t removed;
    std::vector<std::uint32_t> runs;
  };
  // The order matters, as state carries over. Condition 0 fires event 10 and skips the threshold
  // list; 30 is not below the threshold of 30; a removed ship runs nothing; 29 runs the list, and
  // the repeat finds it done. Event 10 stays silent after the first case although the lead is
  // still 70 or 71.
  const Case cases[] = {
      {0, 0, {0x6666}}, {30, 0, {}}, {29, 1, {}}, {29, 0, {0x5555}}, {29, 0, {}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.condition << " " << c.removed);
    ship_.overall_condition().set(c.condition);
    ship_.removed().set(c.removed);
    ran_.clear();
    clear_neighbour_calls();
    game_call<GameFn::ship_react_by_condition>(ship_.address());
    EXPECT_EQ(ran_, c.runs);
    // A request is served even when no script runs, and the number may differ from case to case,
    // so only the minimum is checked.
    EXPECT_GE(requests_served(), 1u);
  }
  // The contexts are not cleared between cases: index 0 is the run of event 10 and index 1 the
  // threshold list.
  EXPECT_EQ(contexts_.at(1), context_of_kind(6));
}

TEST_F(ShipEventScripts, AShipWithoutItsRecordsDoesNotReact) {
  // Slot 5, the code of an even fight, holds a runnable entry, so a reaction would have something
  // to run.
  ship_.event_script(5).set(make_entry(0, 0x6666));
  const auto react = [this] {
    clear_neighbour_calls();
    game_call<GameFn::ship_react_by_condition>(ship_.address());
    // The sum is 0 only if no script ran and no request was served.
    return ran_.size() + requests_served();
  };
  wr32(object_ + kObjectCompanion, 0);
  EXPECT_EQ(react(), 0u);
  // The companion is linked again first, so that the next check fails on the absent world object
  // alone.
  wr32(object_ + kObjectCompanion, companion_);
  ship_.world_object().set(0);
  EXPECT_EQ(react(), 0u);
  game_call<GameFn::ship_react_by_condition>(0u);
  EXPECT_EQ(requests_served(), 0u);
}

TEST_F(ShipEventScripts, TheStartActionIsPerformedOnlyForAnObjectWithScripts) {
  // The list address 0x7777 is a mere marker: what counts is that the field is not 0.
  for (const std::uint32_t scripts : {0u, 0x7777u}) {
    wr32(object_ + kObjectScripts, scripts);
    clear_neighbour_calls();
    game_call<GameFn::ship_do_action_subscreen>(object_);
    const std::vector<NeighbourCall> actions = calls_of(GameFn::object_do_action);
    ASSERT_EQ(actions.size(), scripts == 0 ? 0u : 1u);
    if (!actions.empty()) {
      // The action is number 0 on the object itself, with the last three arguments at -1.
      EXPECT_EQ(actions[0].arguments, (std::vector<std::uint32_t>{object_, 0, 0, 0xFFFFFFFF,
                                                                   0xFFFFFFFF, 0xFFFFFFFF}));
    }
    EXPECT_EQ(requests_served(), 1u);
  }
  clear_neighbour_calls();
  // Without an object there is no action, yet the request is still served.
  game_call<GameFn::ship_do_action_subscreen>(0u);
  EXPECT_EQ(calls_of(GameFn::object_do_action).size(), 0u);
  EXPECT_EQ(requests_served(), 1u);
}

}  // namespace
