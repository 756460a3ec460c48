// The script message requests over a faked message box and dialogue engine,
// with the real message log: the question of each code and its log entry,
// the conversation request, the codes that do nothing and the unknown ones.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "game/binding/game_function.h"
#include "game/screens/message_log.h"
#include "game/scripts/dialogue_message_ops.h"
#include "game/shell/assertion_end.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/support/heap_expectations.h"
#include "tests/game/support/world_test.h"

namespace {

// A request is a code in kScriptRequestCode with its words beside it; request() stores the code
// and runs it. Codes 0 to 3 open a box, run the dialog loop, close the box and add a log entry,
// code 6 goes to the dialogue engine, and the tests pin down which other codes are ignored or end
// the game. The faked box notes what it was given in opened_, and the faked loop returns answer_,
// so a test sets answer_ before its call. The choice box takes the same path with the caller's
// texts and without the log.
constexpr std::uint32_t kSecondButton = 0x4F72F0;
constexpr std::uint32_t kLogTitle = 0x4F7313;
constexpr std::uint32_t kRequestLogSuffix = 0x4F709F;
// One row for each code: the question, the label of its first button and the text for the log. The
// second button's label is shared by all four.
constexpr std::uint32_t kQuestions[4][3] = {{0x4F70C0, 0x4F70DE, 0x4F70E8},
                                            {0x4F7114, 0x4F7152, 0x4F7160},
                                            {0x4F71A8, 0x4F71D4, 0x4F71DE},
                                            {0x4F7211, 0x4F7245, 0x4F7253}};
constexpr AssertionFailure kUnknownRequest{0x4F729F, 0x4F728D, 0x4F72BA, 0x4F72A3, 119, 0x4F72DE};

// What the faked box was opened with, its texts read while it was open.
struct OpenedBox {
  std::vector<std::uint32_t> place;  // x, y, portrait
  std::string text, first_button, second_button;
  // The word after the two label addresses; 0 there ends the list.
  std::uint32_t label_end;
};

class MessageRequests : public WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    for (std::uint32_t code = 0; code < 4; ++code) {
      const std::string n = std::to_string(code);
      poke_text(kQuestions[code][0], "Question " + n + "?");
      poke_text(kQuestions[code][1], "Yes " + n);
      poke_text(kQuestions[code][2], "Answered " + n);
    }
    poke_text(kSecondButton, "No");
    poke_text(kLogTitle, "Message");
    poke_text(kRequestLogSuffix, " [read]");
    // The arguments are the box, x, y, the text, the address of the label list and the portrait.
    // The texts are copied at once, since the caller's buffers need not outlive the call.
    fake_neighbour(GameFn::open_message_box, [this](const NeighbourCall& call) {
      const std::uint32_t labels = call.arguments[4];
      opened_.push_back({{call.arguments[1], call.arguments[2], call.arguments[5]},
                         peek_text(call.arguments[3]),
                         peek_text(rd32(labels)),
                         peek_text(rd32(labels + 4)),
                         rd32(labels + 8)});
      return call.arguments[0];
    });
    // Reads answer_ when the loop is called, so a test can change the button between requests.
    fake_neighbour(GameFn::run_modal_dialog, [this](const NeighbourCall&) { return answer_; });
    fake_neighbour(GameFn::close_message_box,
                   [](const NeighbourCall& call) { return call.arguments[0]; });
    fake_neighbour(GameFn::dialogue_start);
    fake_neighbour(GameFn::dialogue_run, 0x1234);
  }

  static std::int32_t request(std::uint8_t code) {
    // The code is kept as a signed byte, so 255 is stored as -1; the cast of the result lets the
    // tests compare it as a signed number.
    kScriptRequestCode.set(static_cast<std::int8_t>(code));
    return static_cast<std::int32_t>(game_call<GameFn::script_run_message_request>());
  }

  std::vector<OpenedBox> opened_;
  std::uint32_t answer_ = 0;
};

TEST_F(MessageRequests, EachQuestionShowsItsBoxAndIsLoggedWhicheverButton) {
  for (std::uint8_t code = 0; code < 4; ++code) {
    // Just the low 16 bits of the loop's answer count: 0x10000 has 0 there and stands for the
    // first button, like 0. The request turns the button round, so button 0 gives 1 and button 1
    // gives 0.
    for (const std::uint32_t button : {0u, 1u, 0x10000u}) {
      SCOPED_TRACE(testing::Message() << "code " << int{code} << " answer " << button);
      opened_.clear();
      // Forgets the calls of the round before, so that the counts of 1 below hold for this request
      // alone.
      clear_neighbour_calls();
      answer_ = button;
      EXPECT_EQ(request(code), (button & 0xFFFF) == 0 ? 1 : 0);
      ASSERT_EQ(opened_.size(), 1u);
      const std::string n = std::to_string(code);
      EXPECT_EQ(opened_[0].place, (std::vector<std::uint32_t>{128, 128, 4}));
      EXPECT_EQ(opened_[0].text, "Question " + n + "?");
      EXPECT_EQ(opened_[0].first_button, "Yes " + n);
      EXPECT_EQ(opened_[0].second_button, "No");
      EXPECT_EQ(opened_[0].label_end, 0u);
      const auto loop = calls_of(GameFn::run_modal_dialog);
      ASSERT_EQ(loop.size(), 1u);
      EXPECT_EQ(loop[0].arguments[1], 1u);
      ASSERT_EQ(calls_of(GameFn::close_message_box).size(), 1u);
      // The block handed to the dialog loop is the one released last, so the box does not stay on
      // the heap after its answer.
      EXPECT_EQ(g_shell_fakes.releases.back(), loop[0].arguments[0]);

      const MessageRecord entry(list_data(kMessageLog.get()).front());
      EXPECT_EQ(peek_text(entry.first_text().get()), "Message");
      EXPECT_EQ(peek_text(entry.second_text().get()), "Answered " + n + " [read]");
      // An attachment equal to the first text, together with the suffix, marks an entry built in
      // mode 1, the script message mode.
      EXPECT_EQ(entry.attachment().get(), entry.first_text().get());
    }
  }
  // Four codes with three answers each: every request added its entry, including those answered
  // with the second button.
  EXPECT_EQ(list_data(kMessageLog.get()).size(), 12u);
}

TEST_F(MessageRequests, LongTextsAreCutToTheirBuffers) {
  poke_text(kQuestions[2][0], std::string(300, 'q'));
  request(2);
  ASSERT_EQ(opened_.size(), 1u);
  // 255 characters and the NUL fill a buffer of 256 bytes; the other 45 of the 300 are dropped.
  EXPECT_EQ(opened_[0].text, std::string(255, 'q'));
}

TEST_F(MessageRequests, TheCodesWithoutActionAnswerOneAndTouchNothing) {
  for (const std::uint8_t code : {4, 5, 7, 9, 16}) {
    SCOPED_TRACE(int{code});
    // Values that differ from each other and from 0 and -1, so that clearing or swapping them
    // would show. The request has to stay pending: the mode-0 screen, for one, acts on codes 5 and
    // 9 itself.
    kScriptRequestObject.set(0x5F0203);
    kScriptRequestFirstWord.set(12);
    kScriptRequestSecondWord.set(34);
    EXPECT_EQ(request(code), 1);
    EXPECT_TRUE(neighbour_calls().empty());
    EXPECT_EQ(kScriptRequestObject.get(), 0x5F0203);
    EXPECT_EQ(kScriptRequestFirstWord.get(), 12);
    EXPECT_EQ(kScriptRequestSecondWord.get(), 34);
    EXPECT_EQ(static_cast<std::uint8_t>(kScriptRequestCode.get()), code);
  }
  EXPECT_EQ(kMessageLog.get(), 0u);
}

TEST_F(MessageRequests, TheConversationRequestStartsItsDialogueAndTakesTheWord) {
  kScriptRequestFirstWord.set(-7);
  kScriptRequestSecondWord.set(-3);
  EXPECT_EQ(request(6), 0);
  const auto start = calls_of(GameFn::dialogue_start);
  ASSERT_EQ(start.size(), 1u);
  // The signed words reach the engine widened with their sign: -7 becomes 0xFFFFFFF9 and -3
  // becomes 0xFFFFFFFD.
  EXPECT_EQ(std::vector<std::uint32_t>(start[0].arguments.begin(), start[0].arguments.begin() + 5),
            (std::vector<std::uint32_t>{95, 0xFFFFFFF9, 0xFFFFFFFD, 0, 1}));
  // The first word is used up and becomes -1, while the second is left as it was.
  EXPECT_EQ(kScriptRequestFirstWord.get(), -1);
  EXPECT_EQ(kScriptRequestSecondWord.get(), -3);
}

TEST_F(MessageRequests, ACodeAbove16EndsTheGame) {
  // 17 is the first code past the range. 255 is stored as -1, so it is caught when the code is
  // compared unsigned; a signed comparison with 16 would let it through.
  for (const std::uint8_t code : {17, 255}) {
    SCOPED_TRACE(int{code});
    // A fresh set of service fakes for each code, so the end seen for 17 cannot pass for that of
    // 255.
    g_service_fakes = {};
    arm_assertion(kUnknownRequest);
    expect_game_end([code] { request(code); });
    expect_assertion(kUnknownRequest);
    EXPECT_TRUE(neighbour_calls().empty());
  }
}

TEST_F(MessageRequests, ABoxThatCannotBeAllocatedEndsTheGameWithoutADialogLoop) {
  // The scripted request and the choice box must fail in the same way. The empty log below also
  // shows that a question is not logged ahead of its box.
  expect_out_of_memory_end(332, 1, [] { request(1); });
  expect_out_of_memory_end(332, 1, [] {
    game_call<GameFn::run_message_box_choice>(0x4F70C0u, 0x4F70DEu, 0x4F72F0u, 5, 6, 2);
  });
  EXPECT_TRUE(calls_of(GameFn::run_modal_dialog).empty());
  EXPECT_EQ(kMessageLog.get(), 0u);
}

TEST_F(MessageRequests, TheChoiceBoxAsksWithTheCallersTextsAndLogsNothing) {
  const std::uint32_t text = 0x00300000, first = 0x00300040, second = 0x00300080;
  poke_text(text, "Leave?");
  poke_text(first, "Go");
  poke_text(second, "Stay");
  // The same turn as for the scripted questions: the first button gives 1 and the second 0.
  for (const auto& [button, chosen] : {std::pair{0u, 1}, std::pair{1u, 0}}) {
    opened_.clear();
    answer_ = button;
    EXPECT_EQ(static_cast<std::int32_t>(
                  game_call<GameFn::run_message_box_choice>(text, first, second, 40, 50, 7)),
              chosen);
    ASSERT_EQ(opened_.size(), 1u);
    EXPECT_EQ(opened_[0].place, (std::vector<std::uint32_t>{40, 50, 7}));
    EXPECT_EQ(opened_[0].text, "Leave?");
    EXPECT_EQ(opened_[0].second_button, "Stay");
  }
  EXPECT_EQ(kMessageLog.get(), 0u);
}

TEST_F(MessageRequests, AConversationTextGoesToTheDialogueEngine) {
  EXPECT_EQ(game_call<GameFn::show_conversation_text>(0x00300000u, 96, 393, 4), 0x1234u);
  // The 4 and the text's address are passed on, but 96 and 393 appear in none of the engine's
  // arguments. The engine's result, 0x1234, comes back unchanged.
  EXPECT_EQ(calls_of(GameFn::dialogue_run),
            (std::vector<NeighbourCall>{
                {GameFn::dialogue_run, {95, 0, 4, 0x00300000, 0xFFFFFFFF, 0xFFFFFFFF}}}));
}

}  // namespace
