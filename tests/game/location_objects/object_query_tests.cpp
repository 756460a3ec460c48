// The object manager's queries over object lists, and the choice of the
// conversation that an object offers an actor.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "game/binding/game_function.h"
#include "game/records/location_record.h"
#include "game/location_objects/object_dialogue.h"
#include "game/location_objects/object_queries.h"
#include "game/records/object_records.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/support/script_test.h"

namespace {

class ObjectQueries : public ScriptTest {
 protected:
  // The result is the head of a new list of matching objects, 0 when nothing matches.
  static std::uint32_t test_condition(std::uint32_t code) {
    return game_call<GameFn::objects_test_condition>(code);
  }
};

// One code for the query and the indices of the objects that it should list. `PrintTo` makes a
// failure show the case's name instead of raw bytes.
struct ConditionCase {
  std::string name;
  std::uint32_t code;
  std::vector<std::size_t> matches;  // of the objects made below, in the result's order
  friend void PrintTo(const ConditionCase& c, std::ostream* out) { *out << c.name; }
};

class TestCondition : public ObjectQueries, public ::testing::WithParamInterface<ConditionCase> {};

TEST_P(TestCondition, ListsTheLoadedObjectsWithTheBitLongestLoadedFirst) {
  const ConditionCase& c = GetParam();
  // Flag words and condition words of four objects, loaded in this order.
  const std::uint32_t flags[] = {0x20, 0x120, 0x1100, 0x20};
  // The two words of an object are chosen to disagree, so that a test of the wrong word gives a
  // different list. Object 2 lacks the present bit 0x20 among its flags, yet a condition code can
  // still find it.
  const std::uint32_t conditions[] = {0x100, 0x20, 0x600, 0x80000};
  std::vector<std::uint32_t> objects;
  for (std::size_t i = 0; i < 4; ++i) {
    objects.push_back(make_object(0x30000 + static_cast<std::int32_t>(i)));
    wr32(objects.back() + kObjectFlags, flags[i]);
    wr32(objects.back() + kObjectConditions, conditions[i]);
  }
  std::vector<std::uint32_t> expected;
  // The indices ascend, which is the order of loading, so the comparison checks the order of the
  // result and not only its members.
  for (const std::size_t i : c.matches) expected.push_back(objects[i]);
  EXPECT_EQ(list_data(test_condition(c.code)), expected);
}

// Only the code 0x20 by itself reads the flag word. 0x120 goes to the condition words, where
// object 0 has 0x100 and object 1 has 0x20, giving {0, 1}; against the flag words all four would
// match. 0x80400 needs just one shared bit: 0x600 has 0x400 and 0x80000 has the other.
INSTANTIATE_TEST_SUITE_P(
    Cases, TestCondition,
    ::testing::Values(ConditionCase{"PresentTestsTheFlagWord", 0x20, {0, 1, 3}},
                      ConditionCase{"OtherCodesTestTheConditionWord", 0x100, {0}},
                      ConditionCase{"AnyBitOfTheCodeMatches", 0x80400, {2, 3}},
                      ConditionCase{"ABitOnlyInFlagWordsMatchesNothing", 0x1000, {}},
                      ConditionCase{"ACodeWithThePresentBitAmongOthers", 0x120, {0, 1}}),
    [](const auto& test) { return test.param.name; });

TEST_F(ObjectQueries, NothingPresentGivesAnEmptyList) {
  make_object(0x30000);
  // An empty list is a head of 0, not a node without data.
  EXPECT_EQ(test_condition(0x20), 0u);
}

TEST_F(ObjectQueries, CommitAllCommitsOnlyObjectsWithChanges) {
  fake_neighbour(GameFn::object_commit_changes);
  const std::uint32_t changed = make_object(0x30000);
  const std::uint32_t unchanged = make_object(0x30001);
  const std::uint32_t companion = fixture_block(kCompanionBytes);
  // Flags on the companion are no reason to commit: with 0xFF there but no changes of its own, the
  // object has to be passed over.
  wr32(companion + kCompanionFlags, 0xFF);
  wr32(unchanged + kObjectCompanion, companion);
  wr32(changed + kObjectChanges, 0x20);
  poke_text(0x50072E, "%x");
  game_call<GameFn::objects_commit_all>();
  const std::vector<NeighbourCall> commits = calls_of(GameFn::object_commit_changes);
  ASSERT_EQ(commits.size(), 1u);
  EXPECT_EQ(commits[0].arguments[0], changed);
  // One print for the one commit, made of the format's address and the id of the committed object.
  EXPECT_EQ(g_service_fakes.prints, (std::vector<std::vector<std::uint32_t>>{{0x50072E, 0x30000}}));
}

TEST_F(ObjectQueries, TheAreaObjectOfAWalkAreaIsTheFirstOfTheList) {
  const std::uint32_t first = make_object(0x30000);
  const std::uint32_t second = make_object(0x30001);
  const std::uint32_t other = make_object(0x30002);
  wr32(first + kObjectWalkArea, 4);
  wr32(second + kObjectWalkArea, 4);
  // The area -1 is stored as an ordinary value, so that a search for -1 can find it.
  wr32(other + kObjectWalkArea, static_cast<std::uint32_t>(-1));
  wr32(kTestLocation + location_list(LocationList::area_objects),
       make_list({other, first, second}));
  // Two objects lie in area 4 and the one nearer the head is returned, although `other` stands
  // before both.
  EXPECT_EQ(game_call<GameFn::location_find_object>(4), first);
  EXPECT_EQ(game_call<GameFn::location_find_object>(-1), other);
  // No object lies in area 5, which gives 0.
  EXPECT_EQ(game_call<GameFn::location_find_object>(5), 0u);
}

TEST_F(ObjectQueries, ThePreferredObjectFollowsTheTablesOrder) {
  // The table is filled with the ids 1 to 9 in order, so id 3 at index 2 outranks id 6 at index 5.
  poke_words(kPreferredObjects, {1, 2, 3, 4, 5, 6, 7, 8, 9});
  const std::uint32_t entry5 = make_object(6);
  const std::uint32_t entry2 = make_object(3);
  const std::uint32_t stranger = make_object(0x30000);
  const auto pick = [](const std::vector<std::uint32_t>& objects) {
    return game_call<GameFn::object_pick_preferred>(make_list(objects));
  };
  // The order of the table beats the order of the list: id 6 comes first in the list, but id 3 is
  // picked.
  EXPECT_EQ(pick({entry5, entry2}), 3u);
  EXPECT_EQ(pick({entry2, stranger, entry5}), 3u);
  EXPECT_EQ(pick({stranger, entry5}), 6u);
  // An object whose id is not in the table is picked only if no listed id is; here that leaves
  // 0x30000. An empty list, or a node that holds 0, gives 0.
  EXPECT_EQ(pick({stranger}), 0x30000u);
  EXPECT_EQ(game_call<GameFn::object_pick_preferred>(0u), 0u);
  EXPECT_EQ(pick({0u}), 0u);
}

// The response lookup and the conversation itself are faked. Each conversation leaves a `Talk`
// with its text and the reply flag as it stood during the call, so the tests see which entry was
// chosen and in what state it was spoken.
class ObjectDialogue : public ScriptTest {
 protected:
  void SetUp() override {
    ScriptTest::SetUp();
    wr32(kTestLocation + kLocationNumber, 4);
    // The returned address serves as a marker: the next fake recognises it and notes "reply"
    // instead of reading text from there.
    fake_neighbour(GameFn::dialogue_find_response, 0x4F0000);
    fake_neighbour(GameFn::dialogue_run, [this](const RecordedCall& call) {
      // The flag must be read inside the call, since the fallback lowers it to 0 for the
      // conversation and leaves it at 1 afterwards.
      talks_.push_back({call.arguments[3] == 0x4F0000 ? "reply" : peek_text(call.arguments[3]),
                        rd32(kDialogueReplyFlag)});
      EXPECT_EQ(call.arguments[0], 4u);
      EXPECT_EQ(call.arguments[1], 0u);
      return 0x1234u;
    });
    // 7 is neither the 0 nor the 1 that the fallback writes, so a 7 seen later means that the flag
    // was left alone.
    wr32(kDialogueReplyFlag, 7);
    object_ = make_object(0x30000);
  }
  // An entry with the key bytes and the text, appended to the object's list.
  std::uint32_t add_entry(const std::vector<std::uint8_t>& keys, std::string_view text) {
    const std::uint32_t entry = fixture_block(kDialogueEntryBytes);
    for (std::size_t i = 0; i < keys.size(); ++i)
      wr8(entry + kDialogueKeys + static_cast<std::uint32_t>(i), keys[i]);
    poke_text(entry + kDialogueConversation, text);
    // The three values differ, so the arguments of the conversation show which field each one came
    // from.
    wr32(entry + kDialogueFirstValue, 11);
    wr32(entry + kDialogueSecondValue, 22);
    wr16(entry + kDialogueThirdValue, 0xFFF0);
    entries_.push_back(entry);
    // The list is rebuilt from the entries so far, which makes the order of the calls to
    // `add_entry` the order of the search.
    wr32(object_ + kObjectDialogues, make_list(entries_));
    return entry;
  }
  std::uint32_t start(std::uint32_t actor_code) {
    return game_call<GameFn::object_start_dialogue>(actor_code, object_);
  }
  // The defaulted comparison lets whole vectors of talks be compared at once.
  struct Talk {
    std::string name;
    std::uint32_t flag;
    friend bool operator==(const Talk&, const Talk&) = default;
  };
  std::uint32_t object_ = 0;
  std::vector<std::uint32_t> entries_;
  std::vector<Talk> talks_;
};

// `spoken` is the text handed to the conversation: a chosen entry's text is expected with a
// leading "|", the general reply as the marker word.
struct ChoiceCase {
  std::string name;
  std::uint32_t actor_code;
  std::string spoken;  // "reply": the general reply
  friend void PrintTo(const ChoiceCase& c, std::ostream* out) { *out << c.name; }
};

class DialogueChoice : public ObjectDialogue, public ::testing::WithParamInterface<ChoiceCase> {};

TEST_P(DialogueChoice, TheFirstEntryWithTextThatListsTheActorIsSpoken) {
  const ChoiceCase& c = GetParam();
  // Actor 3 is listed in the first three entries, but this one has no text, so the search goes on
  // to "second" and never reaches "third".
  add_entry({9, 3, 0}, "");
  add_entry({1, 2, 3}, "second");
  add_entry({3}, "third");
  add_entry({4, 0xFF}, "fourth");
  // The value returned by the conversation is passed through, for an entry and for the reply
  // alike.
  EXPECT_EQ(start(c.actor_code), 0x1234u);
  EXPECT_EQ(talks_, (std::vector<Talk>{{c.spoken, c.spoken == "reply" ? 0u : 7u}}));
}

// 0x103 has the low byte 3, which would match the key 3 if the code were cut to a byte; the reply
// shows that the full code is compared. 0xFF finds the key 0xFF only because the key is not read
// as -1.
INSTANTIATE_TEST_SUITE_P(Cases, DialogueChoice,
                         ::testing::Values(ChoiceCase{"FirstInDescriptionOrderWins", 3, "|second"},
                                           ChoiceCase{"AnEmptyTextIsPassedOver", 9, "reply"},
                                           // Every entry without text ends in zeros among its keys.
                                           ChoiceCase{"ActorCodeZeroMatchesAZeroKey", 0, "|second"},
                                           ChoiceCase{"AKeyByteIsUnsigned", 0xFF, "|fourth"},
                                           ChoiceCase{"ACodeAbove255NeverMatches", 0x103, "reply"}),
                         [](const auto& test) { return test.param.name; });

TEST_F(ObjectDialogue, TheChosenEntryHandsItsValuesToTheConversation) {
  add_entry({5}, "text");
  start(5);
  const std::vector<NeighbourCall> talk = calls_of(GameFn::dialogue_run);
  ASSERT_EQ(talk.size(), 1u);
  // The 16-bit 0xFFF0 arrives sign-extended as 0xFFFFFFF0, and the second value as 22, while the
  // first value, 11, is not among the arguments. The text's address is not known beforehand, so it
  // is taken from the call itself.
  EXPECT_EQ(std::vector<std::uint32_t>(talk[0].arguments.begin() + 2, talk[0].arguments.end()),
            (std::vector<std::uint32_t>{5, talk[0].arguments[3], 22, 0xFFFFFFF0}));
  EXPECT_TRUE(calls_of(GameFn::dialogue_find_response).empty());
}

TEST_F(ObjectDialogue, TheFallbackAsksTheResponseTableWithTheFlagDown) {
  // The object has no entries at all, so the fallback is reached without any search result.
  EXPECT_EQ(start(6), 0x1234u);
  const std::vector<NeighbourCall> reply = calls_of(GameFn::dialogue_find_response);
  ASSERT_EQ(reply.size(), 1u);
  // The actor code 6 is the second argument of the lookup.
  EXPECT_EQ(std::vector<std::uint32_t>(reply[0].arguments.begin(), reply[0].arguments.begin() + 3),
            (std::vector<std::uint32_t>{2, 6, 0}));
  EXPECT_EQ(talks_, (std::vector<Talk>{{"reply", 0}}));
  EXPECT_EQ(rd32(kDialogueReplyFlag), 1u);
  const std::vector<NeighbourCall> talk = calls_of(GameFn::dialogue_run);
  // Without an entry there are no values to hand on, and -1 stands in both places.
  EXPECT_EQ(std::vector<std::uint32_t>(talk[0].arguments.begin() + 4, talk[0].arguments.end()),
            (std::vector<std::uint32_t>{0xFFFFFFFF, 0xFFFFFFFF}));
}

TEST_F(ObjectDialogue, ALongTextIsCutToTheNameBuffer) {
  const std::uint32_t entry = add_entry({5}, "");
  // A text that runs on past its field into the next fields.
  for (std::uint32_t i = 0; i < 300; ++i) wr8(entry + kDialogueConversation + i, 'x');
  wr8(entry + kDialogueConversation + 300, 0);
  start(5);
  ASSERT_EQ(talks_.size(), 1u);
  // The "|" and 254 characters make 255, which with the closing zero fill 256 bytes; the other 46
  // characters are dropped.
  EXPECT_EQ(talks_[0].name, "|" + std::string(254, 'x'));
}

}  // namespace
