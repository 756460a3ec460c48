// Critical hits: the frame-rate gate, the six events with their messages,
// shots and sounds for the player's ship and others, and what each event
// does to the systems.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "game/binding/game_function.h"
#include "game/space/scene/space_scene_records.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/space/hits/hit_test.h"

namespace {

using Strings = std::vector<std::string>;
using Ints = std::vector<std::int32_t>;
using Words = std::vector<std::uint32_t>;

// Draws that fire no event.
const std::vector<std::uint32_t> kNoEvent = {99, 99, 99, 99, 99, 99};

// Each test builds a ship with critical_ship, queues the random draws that ship_critical_hit will
// take, runs it through critical, then reads back the recorded neighbour calls and the system
// levels and values. The queued draws must match the call's draws in number and order, since one
// draw too many or too few shifts the meaning of those after it. Tests that loop over cases end
// each round with next_case(), so that the counts expected of the next round start afresh.
class CriticalHits : public HitTest {
 protected:
  // A ship whose systems are all of category 12 with most level 60 but the
  // shields (ids 1 and 2, category 7, most 40, down level 6), two category-1
  // systems (ids 4 and 5, most 30), a category-2 and a category-5 system
  // (ids 7 and 8, most 50).
  ShipRecord critical_ship(std::uint8_t kind = kOtherKind) {
    const ShipRecord ship = add_ship({.kind = kind});
    const ShipSystemSet set = set_of(ship);
    // This loop must come first: the lines after it overwrite chosen ids with their own category
    // and most level. Value 9 is given throughout, so a later 0 shows that an event took the
    // system down.
    for (std::uint32_t id = 0; id < static_cast<std::uint32_t>(set.count().get()); ++id)
      plan_system(set, id, {.category = 12, .value = 9, .most_level = 60});
    for (const std::uint32_t id : {1u, 2u})
      plan_system(set, id, {.category = 7, .value = 9, .most_level = 40, .level = 6});
    for (const std::uint32_t id : {4u, 5u})
      plan_system(set, id, {.category = 1, .value = 9, .most_level = 30});
    plan_system(set, 7, {.category = 2, .value = 9, .most_level = 50});
    plan_system(set, 8, {.category = 5, .value = 9, .most_level = 50});
    // The tests expect message texts to start with this index and a colon, as in "0:shields down".
    kHitMessagePanel.set(ship.scene_index().get());
    return ship;
  }
  // The call takes the address of the system set, not of the ship. With `gated` at 1 the
  // frame-rate draw comes before the six event draws; with 0 the events are drawn at once.
  static void critical(const ShipRecord& ship, std::int32_t gated) {
    game_call<GameFn::ship_critical_hit>(ship.systems().get(), gated);
  }
  // The events' draws: `fired` lists the events (0 to 5 for A to F) that
  // fire, with `extra` after each as the events draw them.
  static std::vector<std::uint32_t> event_draws(std::uint32_t fired_event,
                                                const std::vector<std::uint32_t>& extra = {}) {
    std::vector<std::uint32_t> draws;
    // A draw of 0 fires an event and 99 does not. For example, event_draws(0, {3, 17, 2}) gives 0,
    // 3, 17, 2 and then 99 five times.
    for (std::uint32_t event = 0; event < 6; ++event) {
      draws.push_back(event == fired_event ? 0 : 99);
      if (event == fired_event) draws.insert(draws.end(), extra.begin(), extra.end());
    }
    return draws;
  }
};

TEST_F(CriticalHits, TheGateEndsTheCallAtHighFrameRatesWithNoFurtherDraw) {
  struct Case {
    std::int32_t elapsed;
    std::uint32_t draw;
    bool passes;
  };
  // The gate passes when its draw is at most 40 less the frame rate. Its bound is 30 and can
  // itself be drawn, so at 10 frames a second the limit of 30 lets the highest draw through.
  const Case cases[] = {
      {10, 11, true},  {10, 12, false},  // 29 frames a second: up to 40 - 29
      {0, 10, true},   {0, 11, false},   // none elapsed counts as 1: 30 frames
      {1, 10, true},   {1, 11, false},   //
      {29, 30, true},  {291, 30, true},  // 10 frames or fewer always pass
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.elapsed << " " << c.draw);
    const ShipRecord ship = critical_ship();
    SpaceFrameState::elapsed_ticks.set(c.elapsed);
    script_random_draws({c.draw});
    // The event draws are queued only where the gate passes; a closed gate has to return after its
    // single draw.
    if (c.passes) script_random_draws(kNoEvent);
    critical(ship, 1);
    // Seven is the gate's draw plus one for each of the six events.
    EXPECT_EQ(draw_bounds().size(), c.passes ? 7u : 1u);
    EXPECT_EQ(draw_bounds().front(), 30);
    // The reaction runs once after an open gate even though no event fired, and not at all after a
    // closed one.
    EXPECT_EQ(reactions(), c.passes ? 1u : 0u);
    EXPECT_TRUE(messages().empty());
    next_case();
  }
}

TEST_F(CriticalHits, UngatedEveryEventIsRolledAndTheReactionFollows) {
  const ShipRecord ship = critical_ship();
  SpaceFrameState::elapsed_ticks.set(1);
  script_random_draws(kNoEvent);
  critical(ship, 0);
  EXPECT_EQ(draw_bounds(), (Ints{100, 100, 100, 100, 100, 100}));
  // The random draws are recorded as neighbour calls too: six of them, then the reaction.
  EXPECT_EQ(neighbour_calls().size(), 7u);
  EXPECT_EQ(neighbour_calls().back().function, GameFn::ship_react_by_condition);
  EXPECT_EQ(system(ship, 4).value().get(), 9);
}

TEST_F(CriticalHits, EachEventPostsShootsAndSoundsForThePlayersShipAndOthers) {
  struct Case {
    std::uint32_t event;
    // These are the draws an event takes for itself, right after the draw that fired it.
    std::vector<std::uint32_t> extra;  // on another ship, which has 20 systems
    std::vector<std::uint32_t> player_extra;
    const char* message;
    std::vector<std::int32_t> shot_kinds;
    Ints player_effects, other_effects;
    std::vector<Words> player_queued;
  };
  // Event 2 draws a level for system 8 on either kind of ship, so both columns use the same list.
  std::vector<std::uint32_t> lightly_hit_draws = {7};  // the category-5 system
  // The two zeros of event 0 are one draw for each of the two shields. Events 1, 3, 4 and 5 draw
  // nothing of their own here, as these ships have no part pictures.
  const Case cases[] = {
      {0, {0, 0}, {0, 0}, "shields down", {3}, {50}, {55}, {}},
      {1, {}, {}, "weapons down", {}, {}, {}, {{41, 0}}},
      {2, lightly_hit_draws, lightly_hit_draws, "all systems", {3}, {51}, {54}, {{52, 1}}},
      {3, {}, {}, "last system", {3}, {73}, {}, {}},
      {4, {}, {}, "next to last", {3}, {73}, {}, {}},
      {5, {}, {}, nullptr, {2}, {}, {}, {}},
  };
  for (const bool player : {true, false}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << "event " << c.event << (player ? " player" : " other"));
      const ShipRecord ship = critical_ship(player ? kPlayerShipKind : kOtherKind);
      script_random_draws(event_draws(c.event, player ? c.player_extra : c.extra));
      critical(ship, 0);

      const std::string panel = std::to_string(ship.scene_index().get()) + ":";
      EXPECT_EQ(messages(), c.message ? Strings{panel + c.message} : Strings{});
      std::vector<Words> expected_shots;
      // The third word of a shot is the ship's selection combined with a flag: 0x40000 for kind 2,
      // which event 5 requests, and 0x8000 for kind 3.
      for (const std::int32_t kind : c.shot_kinds)
        expected_shots.push_back({ship.address(), static_cast<std::uint32_t>(kind),
                                  static_cast<std::uint32_t>(ship.selection().get()) |
                                      (kind == 2 ? 0x40000u : 0x8000u)});
      EXPECT_EQ(shots(), expected_shots);
      EXPECT_EQ(effects(), player ? c.player_effects : c.other_effects);
      // Another ship must queue nothing, even for events 1 and 2, which do queue a sound for the
      // player's ship.
      EXPECT_EQ(queued(), player ? c.player_queued : std::vector<Words>{});
      EXPECT_EQ(calls_of(GameFn::ship_destroy).size(), c.event == 5 ? 1u : 0u);
      EXPECT_EQ(neighbour_calls().back().function, GameFn::ship_react_by_condition);
      next_case();
    }
  }
}

TEST_F(CriticalHits, TheLastTwoSystemsAreThoseOfThePlayersOrAnotherSet) {
  struct Case {
    std::uint8_t kind;
    std::uint32_t event, id;
  };
  // The ids count back from the end of the set: 34 and 33 on the player's ship, 19 and 18 on
  // another ship with its 20 systems.
  const Case cases[] = {{kPlayerShipKind, 3, 34}, {kPlayerShipKind, 4, 33},
                        {kOtherKind, 3, 19},     {kOtherKind, 4, 18}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int{c.kind} << " " << c.event);
    const ShipRecord ship = critical_ship(c.kind);
    // The system gets an entry so that the test can see the event clear the entry's first word.
    const std::uint32_t entry = give_entry(system(ship, c.id));
    script_random_draws(event_draws(c.event));
    critical(ship, 0);
    const ShipSystemSet set = set_of(ship);
    for (std::uint32_t id = 0; id < static_cast<std::uint32_t>(set.count().get()); ++id) {
      const ShipSystem s = set.system(id);
      EXPECT_EQ(s.value().get(), id == c.id ? 0 : 9) << id;
      EXPECT_EQ(s.value2().get(), id == c.id ? 0 : 9) << id;
    }
    // The level goes to the most level of the system, 60 for category 12.
    EXPECT_EQ(system(ship, c.id).level().get(), 60);
    EXPECT_EQ(rd32(entry), 0u);
    next_case();
  }
}

TEST_F(CriticalHits, ASetWithoutItsLastTwoSystemsIsNotWrittenPastItsEnd) {
  const ShipRecord ship = critical_ship();
  const ShipSystemSet short_set = make_system_set(kOtherKind, 10);
  // The ship and the short set must point at each other, because critical() reaches the set
  // through the ship.
  short_set.owner().set(ship.address());
  ship.systems().set(short_set.address());
  // Events 3 and 4 would write to ids 18 and 19 of a full set. The two records at that offset are
  // filled with a nonzero pattern, so that a clearing write would show.
  const std::uint32_t past_end = short_set.systems().get() + ShipSystem::kBytes * 18;
  for (std::uint32_t word = 0; word < 2 * ShipSystem::kBytes; word += 4)
    wr32(past_end + word, 0x5A5A5A5A);
  script_random_draws({99, 99, 99, 0, 0, 99});
  critical(ship, 0);
  for (std::uint32_t word = 0; word < 2 * ShipSystem::kBytes; word += 4)
    EXPECT_EQ(rd32(past_end + word), 0x5A5A5A5Au) << word;
  // Both messages are still posted although neither system exists in a set of 10.
  EXPECT_EQ(messages(), (Strings{"0:last system", "0:next to last"}));
  EXPECT_EQ(reactions(), 1u);
}

TEST_F(CriticalHits, ShieldsDownKeepsEachShieldsDownLevelUnlessItsDrawIsThree) {
  const ShipRecord ship = critical_ship();
  // Shield 1 draws 3, which leads to a second draw up to its most level of 40 and sets its level
  // to 17. Shield 2 draws 2 and keeps level 6.
  script_random_draws(event_draws(0, {3, 17, 2}));
  critical(ship, 0);
  EXPECT_EQ(draw_bounds(), (Ints{100, 8, 40, 8, 100, 100, 100, 100, 100}));
  for (const std::uint32_t id : {1u, 2u}) {
    EXPECT_EQ(system(ship, id).value().get(), 0);
    EXPECT_EQ(system(ship, id).value2().get(), 0);
  }
  EXPECT_EQ(system(ship, 1).level().get(), 17);
  EXPECT_EQ(system(ship, 2).level().get(), 6);
  EXPECT_EQ(system(ship, 4).value().get(), 9);
}

TEST_F(CriticalHits, AllSystemsDownByCategoryAndFacesMarkedOnlyWithPartPictures) {
  for (const bool parts : {false, true}) {
    SCOPED_TRACE(parts);
    const ShipRecord ship = critical_ship();
    if (parts) give_part_pictures(ship, 4);
    // Events B and C: with part pictures B marks one face for each of its
    // two systems and C two faces for each of the 20 systems before the
    // category-5 system's draw.
    std::vector<std::uint32_t> draws = {99, 0};
    if (parts) draws.insert(draws.end(), {1, 2});
    draws.push_back(0);
    for (std::uint32_t id = 0; id < 20; ++id) {
      if (parts) draws.insert(draws.end(), {3, 0});
      if (id == 8) draws.push_back(25);
    }
    draws.insert(draws.end(), {99, 99, 99});
    script_random_draws(draws);
    critical(ship, 0);

    // 42 is two marks from event 1 and two for each of 20 systems from event 2.
    EXPECT_EQ(calls_of(GameFn::ship_attach_damage_picture).size(), parts ? 42u : 0u);
    for (const NeighbourCall& call : calls_of(GameFn::ship_attach_damage_picture))
      EXPECT_EQ(call.arguments[0], ship.address());
    EXPECT_EQ(system(ship, 4).level().get(), 30);
    EXPECT_EQ(system(ship, 7).level().get(), 50);  // category 2: its most
    EXPECT_EQ(system(ship, 8).level().get(), 25);  // category 5: drawn up to half of 50
    // Event 2 takes a shield to its most level, unlike event 0, which can leave it at its down
    // level of 6.
    EXPECT_EQ(system(ship, 1).level().get(), 40);
    for (std::uint32_t id = 0; id < 20; ++id) EXPECT_EQ(system(ship, id).value().get(), 0) << id;
    next_case();
  }
}

TEST_F(CriticalHits, AllSixEventsFireInTurn) {
  const ShipRecord ship = critical_ship(kPlayerShipKind);
  // The draws read as event 0 with two shield draws, event 1, event 2 with level 7 for system 8,
  // then events 3, 4 and 5.
  script_random_draws({0, 0, 0, 0, 0, 7, 0, 0, 0});
  critical(ship, 0);
  EXPECT_EQ(messages(), (Strings{"0:shields down", "0:weapons down", "0:all systems",
                                 "0:last system", "0:next to last"}));
  EXPECT_EQ(effects(), (Ints{50, 51, 73, 73}));
  EXPECT_EQ(queued(), (std::vector<Words>{{41, 0}, {52, 1}}));
  // Event 1 is the one that requests no shot, hence five for six events.
  EXPECT_EQ(shots().size(), 5u);
  EXPECT_EQ(calls_of(GameFn::ship_destroy).size(), 1u);
  EXPECT_EQ(neighbour_calls().back().function, GameFn::ship_react_by_condition);
  EXPECT_EQ(system(ship, 8).level().get(), 7);
}

}  // namespace
