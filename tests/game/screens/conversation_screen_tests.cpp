// The conversation screen over faked neighbours: the backdrop and its
// settings put back, the request's and an object's conversation, the next
// game mode by the request the conversation leaves, and the speaker sprite.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "game/binding/game_function.h"
#include "game/interface/conversation_window.h"
#include "game/records/ui_control.h"
#include "game/scripts/dialogue_message_ops.h"
#include "game/shell/palette.h"
#include "game/records/location_record.h"
#include "game/records/object_records.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/support/world_test.h"

namespace {

constexpr std::uint32_t kPartnerRecord = 0x00400000;
constexpr std::uint32_t kJourneyRecord = 0x00400200;
constexpr std::int32_t kPartner = 0x5F0203;
constexpr std::int32_t kJourneyObject = 0x5F0100;
constexpr std::uint32_t kWorld = 0x00400400;
constexpr std::uint32_t kNameBuffer = 0x00410000;
constexpr std::uint32_t kLocation = 0x00420000;
constexpr std::uint32_t kRequestFormat = 0x4F6E98;
constexpr std::uint32_t kNoObjectText = 0x4F6EA2;
constexpr std::uint32_t kBackdropName = 0x4F6E75;
constexpr std::uint32_t kSpaceObjectWord = 0x567F8C;

// Runs the conversation screen with its neighbours replaced by fakes that record their calls.
// SetUp prepares the guest memory the screen reads: texts, records, the palette and a pending
// request. A test changes some of that, calls run() and checks the recorded arguments and what was
// put back. The dialogue_run fake stands in for the conversation itself and is where settings,
// palette and request change in the middle of a run.
class ConversationScreen : public WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    poke_text(kRequestFormat, "%d/%d/%d");
    poke_text(kBackdropName, "BACKDROP");
    // The expected dirty rectangle, 0,0 to 639,479, and the place given to a partner, 320,240,
    // both match this size.
    wr32(0x505340, 640);
    wr32(0x505344, 480);
    wr32(kCurrentLocation, kLocation);
    wr32(0x610764, kWorld);
    wr32(kPartnerRecord + kObjectId, kPartner);
    wr16(kPartnerRecord + kObjectSpriteNumber, 21);
    wr16(kJourneyRecord + kObjectSequence, 44);
    for (std::uint32_t i = 0; i < 3 * kPaletteEntries; ++i) wr8(kGamePalette + i, i & 0x3F);
    // These differ from the 5 and 6 that the dialogue_run fake writes, so the tests can tell
    // whether the old values were put back.
    ConversationSettings::remembered_x.set(-1);
    ConversationSettings::remembered_y.set(77);
    kScriptRequestObject.set(kPartner);
    kScriptRequestFirstWord.set(12);
    kScriptRequestSecondWord.set(-34);
    kScriptRequestCode.set(6);

    // These neighbours need no behaviour of their own; the tests look only at their recorded
    // calls.
    for (const GameFn quiet :
         {GameFn::sound_set_master_volume, GameFn::apply_palette_resource, GameFn::mark_rect_dirty,
          GameFn::sprite_show, GameFn::set_conversation_anchor, GameFn::fill_screen_rect,
          GameFn::set_choice_list_layout, GameFn::set_conversation_layout,
          GameFn::sprite_set_sequence, GameFn::control_set_layer, GameFn::run_modal_dialog,
          GameFn::fade_sound_and_palette})
      fake_neighbour(quiet);
    // Counts down to 0, so with keys_left_ at 3 the answers are 3, 2, 1 and 0, and a caller that
    // empties the queue makes four calls.
    fake_neighbour(GameFn::key_poll_char,
                   [this](const NeighbourCall&) { return keys_left_ > 0 ? keys_left_-- : 0u; });
    // An object missing from the map resolves to 0, so a test makes one unresolvable by erasing it
    // or by using another number.
    fake_neighbour(GameFn::object_resolve, [this](const NeighbourCall& call) {
      const auto found = objects_.find(static_cast<std::int32_t>(call.arguments[0]));
      return found == objects_.end() ? 0u : found->second;
    });
    // The sprite number becomes part of the name, which lets a test read from created_ which
    // sprite was chosen: 21 gives "SPR21". Each call overwrites the same buffer, so a name has to
    // be read before the next one is asked for.
    fake_neighbour(GameFn::sprite_file_name, [](const NeighbourCall& call) {
      poke_text(kNameBuffer, "SPR" + std::to_string(static_cast<std::int32_t>(call.arguments[1])));
      return kNameBuffer;
    });
    // Returns the address it was given, so the caller goes on with the memory it allocated for the
    // sprite.
    fake_neighbour(GameFn::sprite_create, [this](const NeighbourCall& call) {
      created_.push_back(peek_text(call.arguments[1]));
      return call.arguments[0];
    });
    fake_neighbour(GameFn::sprite_delete,
                   [](const NeighbourCall& call) { return call.arguments[0]; });
    // The text and the request are copied during the call, because the test needs them as they
    // were while the conversation ran, not as they are after the screen has returned.
    fake_neighbour(GameFn::dialogue_run, [this](const NeighbourCall& call) {
      conversation_text_ = peek_text(call.arguments[3]);
      request_seen_ = {static_cast<std::uint8_t>(kScriptRequestCode.get()),
                       kScriptRequestFirstWord.get()};
      // The conversation window writes its place back, the palette changes.
      ConversationSettings::remembered_x.set(5);
      ConversationSettings::remembered_y.set(6);
      wr8(kGamePalette, 0x3F);
      // Setting the request here imitates a conversation that asks for something next. Without it,
      // the request stays as the screen left it before the call.
      if (leaves_request_) {
        kScriptRequestCode.set(static_cast<std::int8_t>(left_code_));
        kScriptRequestFirstWord.set(left_word_);
      }
      return 0u;
    });
  }

  std::uint32_t run(std::uint32_t request, std::int32_t object) {
    return game_call<GameFn::mode2_4_screen_run>(request, object);
  }
  // Expects exactly one call and returns its first arguments, so later ones that a test does not
  // care about are left out. With no call at all it returns an empty list after the failed check,
  // rather than indexing into nothing; a caller that indexes the result must know that the call
  // took place.
  std::vector<std::uint32_t> arguments_of(GameFn function, std::size_t count) const {
    const auto calls = calls_of(function);
    EXPECT_EQ(calls.size(), 1u);
    if (calls.empty()) return {};
    return {calls[0].arguments.begin(), calls[0].arguments.begin() + static_cast<long>(count)};
  }

  std::map<std::int32_t, std::uint32_t> objects_{{kPartner, kPartnerRecord},
                                                 {kJourneyObject, kJourneyRecord}};
  std::uint32_t keys_left_ = 0;
  std::vector<std::string> created_;
  std::string conversation_text_;
  std::pair<std::uint8_t, std::int16_t> request_seen_;
  bool leaves_request_ = false;
  std::uint8_t left_code_ = 0;
  std::int16_t left_word_ = 0;
};

TEST_F(ConversationScreen, TheRequestsConversationRunsOnTheBackdropWhichIsTakenDownAfter) {
  keys_left_ = 3;
  const std::vector<std::uint8_t> palette = peek_bytes(kGamePalette, 768);
  EXPECT_EQ(run(1, 0), 0u);

  // Three waiting keys and the final 0 that ends the loop.
  EXPECT_EQ(calls_of(GameFn::key_poll_char).size(), 4u);
  EXPECT_EQ(arguments_of(GameFn::sound_set_master_volume, 1), (std::vector<std::uint32_t>{0x7FFF}));
  // Only the low byte of the second argument is compared; the upper bits are left open.
  EXPECT_EQ(arguments_of(GameFn::apply_palette_resource, 2)[1] & 0xFF, 0x23u);
  EXPECT_EQ(arguments_of(GameFn::mark_rect_dirty, 4), (std::vector<std::uint32_t>{0, 0, 639, 479}));
  EXPECT_EQ(arguments_of(GameFn::fill_screen_rect, 5),
            (std::vector<std::uint32_t>{9, 394, 56, 444, 128}));
  // The order counts: the backdrop is created before the speaker's sprite.
  EXPECT_EQ(created_, (std::vector<std::string>{"BACKDROP", "SPR21"}));
  const auto layouts = calls_of(GameFn::set_choice_list_layout);
  ASSERT_EQ(layouts.size(), 2u);
  EXPECT_EQ(layouts[0].arguments, (std::vector<std::uint32_t>{63, 386, 521, 472, 574, 426}));
  // The second call undoes the first by passing -1 for all six values. The anchor and the
  // speaker's layout are likewise set once and then reset.
  EXPECT_EQ(layouts[1].arguments, std::vector<std::uint32_t>(6, 0xFFFFFFFF));
  const auto anchors = calls_of(GameFn::set_conversation_anchor);
  ASSERT_EQ(anchors.size(), 2u);
  EXPECT_EQ(
      std::vector<std::uint32_t>(anchors[1].arguments.begin(), anchors[1].arguments.begin() + 3),
      (std::vector<std::uint32_t>{0xFFFFFFFF, 0xFFFFFFFF, 0}));
  const auto speaker_layouts = calls_of(GameFn::set_conversation_layout);
  ASSERT_EQ(speaker_layouts.size(), 2u);
  // The sprite's address is not known in advance, so it is taken from the first layout call and
  // then used to check that the layer and sequence calls concern the same sprite.
  const std::uint32_t speaker = speaker_layouts[0].arguments[0];
  EXPECT_NE(speaker, 0u);
  EXPECT_EQ(speaker_layouts[0].arguments[1], static_cast<std::uint32_t>(kPartner));
  EXPECT_EQ(std::vector<std::uint32_t>(speaker_layouts[1].arguments.begin(),
                                       speaker_layouts[1].arguments.begin() + 2),
            (std::vector<std::uint32_t>{0, 0xFFFFFFFF}));
  EXPECT_EQ(arguments_of(GameFn::control_set_layer, 2),
            (std::vector<std::uint32_t>{speaker, 1000}));
  EXPECT_EQ(arguments_of(GameFn::sprite_set_sequence, 2), (std::vector<std::uint32_t>{speaker, 0}));
  EXPECT_EQ(arguments_of(GameFn::run_modal_dialog, 2),
            (std::vector<std::uint32_t>{kScreenRoot, 0}));

  EXPECT_EQ(arguments_of(GameFn::dialogue_run, 3),
            (std::vector<std::uint32_t>{95, kPartnerRecord, 0}));
  // The text is built from the format poked in SetUp: 95, which is also the first argument of
  // dialogue_run, then the request's two words, 12 and -34.
  EXPECT_EQ(conversation_text_, "95/12/-34");
  // By the time the conversation runs, the request is already cleared to -1, seen as 255 in the
  // unsigned byte. Its words must therefore be read first, and any request found afterwards was
  // left by the conversation.
  EXPECT_EQ(request_seen_, std::make_pair(std::uint8_t{255}, std::int16_t{-1}));

  EXPECT_EQ(ConversationSettings::remembered_x.get(), -1);
  EXPECT_EQ(ConversationSettings::remembered_y.get(), 77);
  EXPECT_EQ(peek_bytes(kGamePalette, 768), palette);
  EXPECT_EQ(arguments_of(GameFn::fade_sound_and_palette, 2), (std::vector<std::uint32_t>{2, 3}));
  // Backdrop and speaker are both deleted, and the memory of both is released.
  EXPECT_EQ(calls_of(GameFn::sprite_delete).size(), 2u);
  EXPECT_EQ(g_shell_fakes.releases.size(), 2u);
}

TEST_F(ConversationScreen, TheRequestLeftByTheConversationGivesTheNextMode) {
  struct Case {
    std::uint8_t code;
    std::int16_t word;
    std::uint32_t mode;
    std::int16_t word_after;
    std::int32_t space_word;
  };
  // Code 9 leads to mode 1 with a word of 40 but to mode 0 with -1, and the word stays. Codes 10
  // and 16 lead to mode 7 and move the word to kSpaceObjectWord, leaving -1 behind; this holds for
  // a negative word too, as -2 shows. Codes 7 and 6 lead to mode 0 and change nothing.
  for (const Case& c : {Case{9, -1, 0, -1, -5}, Case{9, 40, 1, 40, -5}, Case{10, 41, 7, -1, 41},
                        Case{16, -2, 7, -1, -2}, Case{7, 42, 0, 42, -5}, Case{6, 43, 0, 43, -5}}) {
    SCOPED_TRACE(testing::Message() << int{c.code} << " " << c.word);
    // No case leaves -5 as its word, so finding it afterwards proves that the screen did not write
    // here.
    wr32(kSpaceObjectWord, static_cast<std::uint32_t>(-5));
    leaves_request_ = true;
    left_code_ = c.code;
    left_word_ = c.word;
    // The result must be the same whether the conversation came from the request or from the
    // object passed in.
    for (const std::uint32_t request : {1u, 0u}) {
      EXPECT_EQ(run(request, kPartner), c.mode);
      EXPECT_EQ(kScriptRequestFirstWord.get(), c.word_after);
      EXPECT_EQ(static_cast<std::uint8_t>(kScriptRequestCode.get()), c.code);
      EXPECT_EQ(rds32(kSpaceObjectWord), c.space_word);
    }
  }
}

TEST_F(ConversationScreen, AnObjectsConversationTalksWithItsRecord) {
  wr32(kPartnerRecord + kObjectTalkFirst, 0x11);
  wr32(kPartnerRecord + kObjectTalkSecond, 0x22);
  // The third value is 16 bits wide and is sign-extended when passed on: 0xFFFE arrives as
  // 0xFFFFFFFE. The second arrives as it is, and the first, 0x11, is not among the six arguments
  // checked below.
  wr16(kPartnerRecord + kObjectTalkThird, 0xFFFE);
  poke_text(kPartnerRecord + kObjectConversation, "@3,4");
  EXPECT_EQ(run(0, kPartner), 0u);
  // The current location takes the number 95, the same number that is passed to dialogue_run.
  EXPECT_EQ(rds32(kLocation + kLocationNumber), 95);
  EXPECT_EQ(arguments_of(GameFn::dialogue_run, 6),
            (std::vector<std::uint32_t>{95, kPartnerRecord, 0, kPartnerRecord + kObjectConversation,
                                        0x22, 0xFFFFFFFE}));
  EXPECT_EQ(created_, (std::vector<std::string>{"BACKDROP", "SPR21"}));
  EXPECT_EQ(calls_of(GameFn::set_conversation_layout)[0].arguments[1],
            static_cast<std::uint32_t>(kPartner));
  // The request stays as it was.
  EXPECT_EQ(kScriptRequestCode.get(), 6);
  EXPECT_EQ(kScriptRequestFirstWord.get(), 12);
}

TEST_F(ConversationScreen, AnObjectThatDoesNotResolveGetsTheFixedTextWithoutAPass) {
  poke_text(kNoObjectText, "Nobody");
  wr32(kLocation + kLocationNumber, 3);
  EXPECT_EQ(run(0, 0x5F0999), 0u);
  // With no record, the call gets 0 in its place, the address of the fixed text, and -1 for both
  // talk values.
  EXPECT_EQ(arguments_of(GameFn::dialogue_run, 6),
            (std::vector<std::uint32_t>{95, 0, 4, kNoObjectText, 0xFFFFFFFF, 0xFFFFFFFF}));
  EXPECT_TRUE(calls_of(GameFn::run_modal_dialog).empty());
  EXPECT_EQ(created_, (std::vector<std::string>{"BACKDROP"}));
  // The location keeps its number 3 here, although dialogue_run is still given 95.
  EXPECT_EQ(rds32(kLocation + kLocationNumber), 3);
}

TEST_F(ConversationScreen, TheSpeakerComesFromTheObjectTheJourneyObjectOrTheWorld) {
  struct Case {
    const char* name;
    std::int16_t object_sprite;
    std::int16_t journey_sequence;
    bool journey_resolves;
    std::uint8_t travelling, view_byte;
    std::string speaker;  // empty: none
    bool placed;
  };
  // The choice goes down a chain: the object's own sprite if it is not negative, then the journey
  // object's sequence, then a number that depends on two bytes of the world. Travelling with a
  // view byte of 0 gives 779; standing, or travelling with a view byte of 2, gives 783. If the
  // journey object does not resolve, there is no speaker, even while travelling. Only a partner
  // shown with its own sprite is moved to 320,240.
  const Case cases[] = {
      {"its own sprite", 21, 44, true, 0, 0, "SPR21", true},
      {"none of its own", -1, 44, true, 0, 0, "SPR44", false},
      {"the journey object's", -2, 44, true, 0, 0, "SPR44", false},
      {"travelling", -1, -1, true, 1, 0, "SPR779", false},
      {"standing", -1, -1, true, 0, 0, "SPR783", false},
      {"travelling with a view", -2, -1, true, 1, 2, "SPR783", false},
      {"no journey object", -1, 44, false, 1, 0, "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    created_.clear();
    // All cases share one fixture, so recorded calls, names and releases must be emptied between
    // them; otherwise layouts[0] would still be the first case's call.
    clear_neighbour_calls();
    wr16(kPartnerRecord + kObjectSpriteNumber, static_cast<std::uint16_t>(c.object_sprite));
    wr16(kJourneyRecord + kObjectSequence, static_cast<std::uint16_t>(c.journey_sequence));
    wr32(kPartnerRecord + kObjectX, 7);
    wr32(kPartnerRecord + kObjectY, 8);
    if (!c.journey_resolves) objects_.erase(kJourneyObject);
    wr8(kWorld + 12, c.travelling);
    wr8(kWorld + 574, c.view_byte);
    run(1, 0);
    const std::vector<std::string> expected = c.speaker.empty()
                                                  ? std::vector<std::string>{"BACKDROP"}
                                                  : std::vector<std::string>{"BACKDROP", c.speaker};
    EXPECT_EQ(created_, expected);
    EXPECT_EQ(rds32(kPartnerRecord + kObjectX), c.placed ? 320 : 7);
    EXPECT_EQ(rds32(kPartnerRecord + kObjectY), c.placed ? 240 : 8);
    const auto layouts = calls_of(GameFn::set_conversation_layout);
    ASSERT_FALSE(layouts.empty());
    EXPECT_EQ(layouts[0].arguments[0] != 0, !c.speaker.empty());
    // Two releases are expected even in the case without a speaker, where only the backdrop was
    // created.
    EXPECT_EQ(g_shell_fakes.releases.size(), 2u);  // nothing kept
    // Puts back the entry that the last case erases, so that a case added after it would start
    // with both objects.
    objects_[kJourneyObject] = kJourneyRecord;
    g_shell_fakes.releases.clear();
  }
}

TEST_F(ConversationScreen, ASpriteThatCannotBeAllocatedIsLeftOut) {
  // Refuses just the 184-byte requests, the size asked for a sprite, so other allocations still
  // succeed.
  g_shell_fakes.alloc_fails_for = [](std::uint32_t size) { return size == 184; };
  EXPECT_EQ(run(1, 0), 0u);
  EXPECT_TRUE(created_.empty());
  EXPECT_TRUE(calls_among({GameFn::sprite_show, GameFn::sprite_set_sequence,
                           GameFn::control_set_layer, GameFn::sprite_delete})
                  .empty());
  // The speaker is passed as 0 and the conversation still runs once. Nothing was allocated for the
  // sprites, so nothing may be deleted or released.
  EXPECT_EQ(calls_of(GameFn::set_conversation_layout)[0].arguments[0], 0u);
  EXPECT_EQ(calls_of(GameFn::dialogue_run).size(), 1u);
  EXPECT_TRUE(g_shell_fakes.releases.empty());
}

}  // namespace
