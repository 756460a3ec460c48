// Script opcodes 6, 9 and 11: a line of a conversation script changes its
// state, the pending script request is filled from the record or from an
// object's '@' reference, and the message box with two buttons runs the
// nested list of the chosen one.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "game/binding/game_function.h"
#include "game/crt/guest_text.h"
#include "game/interface/message_box.h"
#include "game/records/ui_control.h"
#include "game/scripts/dialogue_message_ops.h"
#include "game/scripts/script_interpreter.h"
#include "game/records/location_record.h"
#include "game/records/object_records.h"
#include "game/location_objects/script_records.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/scripts/request_op_test.h"
#include "tests/game/support/shell_heap_fakes.h"
#include "tests/game/support/shell_service_fakes.h"

namespace {

using Words = std::vector<std::uint32_t>;

class DialogueLineOp : public RequestOpTest {};

// Only -1 stands for the current location, here number 23. Other keys pass as they are, so -7
// arrives sign-extended as 0xFFFFFFF9; the node -2 and the state -1 widen in the same way.
TEST_F(DialogueLineOp, TheFirstKeyMinusOneIsTheCurrentLocation) {
  wr32(kTestLocation + kLocationNumber, 23);
  struct Case {
    std::int16_t first_key;
    std::uint32_t key_passed;
  };
  for (const Case c : {Case{-1, 23}, Case{9, 9}, Case{-7, 0xFFFFFFF9}}) {
    SCOPED_TRACE(c.first_key);
    const DialogueLineInstruction op(make_op(6));
    op.first_key().set(c.first_key);
    op.second_key().set(4);
    op.node().set(-2);
    op.line().set(3);
    op.state().set(-1);
    EXPECT_EQ(run(op.address()), 0u);
    const std::vector<NeighbourCall> calls = calls_of(GameFn::dialogue_set_line_state);
    ASSERT_EQ(calls.size(), 1u);
    // The first five recorded words are compared, in the order first key, second key, node, line
    // and state.
    EXPECT_EQ(Words(calls[0].arguments.begin(), calls[0].arguments.begin() + 5),
              (Words{c.key_passed, 4, 0xFFFFFFFE, 3, 0xFFFFFFFF}));
  }
  // With its stop flag set the op returns 0x800 instead of 0, as a stopping choice box does
  // further down.
  const DialogueLineInstruction stopping(make_op(6, true));
  EXPECT_EQ(run(stopping.address()), 0x800u);
}

// The fixture answers object_resolve from a map of talkers, so a test decides which object ids
// exist; an id outside the map resolves to 0. A test builds an instruction with op(), runs it and
// reads the pending request back through request().
class MessageRequest : public RequestOpTest {
 protected:
  void SetUp() override {
    RequestOpTest::SetUp();
    fake_neighbour(GameFn::object_resolve, [this](const RecordedCall& call) {
      const auto found = objects_.find(static_cast<std::int32_t>(call.arguments[0]));
      return found == objects_.end() ? 0u : found->second;
    });
  }

  // Writes the text as the object's conversation and enters the object in the map, without which
  // it would resolve to 0. The fake searches the map when it is called, so talkers can be added
  // after SetUp.
  void make_talker(std::int32_t id, const char* text) {
    const std::uint32_t object = make_op_object(id);
    write_guest_text(object + kObjectConversation, text);
    objects_[id] = object;
  }

  // The words 21 and -22 occur in none of the talkers' texts, so a request that shows them was
  // filled from the record and not from a reference.
  std::uint32_t op(std::int32_t object, std::int8_t code) {
    const MessageRequestInstruction instruction(make_op(9));
    instruction.object().set(object);
    instruction.first_word().set(21);
    instruction.second_word().set(-22);
    instruction.code().set(code);
    return instruction.address();
  }

  struct Request {
    std::int32_t object;
    std::int16_t first, second;
    std::int8_t code;
    friend bool operator==(const Request&, const Request&) = default;
  };
  static Request request() {
    return {kScriptRequestObject.get(), kScriptRequestFirstWord.get(),
            kScriptRequestSecondWord.get(), kScriptRequestCode.get()};
  }

 private:
  std::map<std::int32_t, std::uint32_t> objects_;
};

TEST_F(MessageRequest, TheRequestComesFromTheRecordOrTheObjectsReference) {
  make_talker(0x30510, "@12,4");
  make_talker(0x30511, "@7 alone");
  struct Case {
    std::int32_t object;
    std::int8_t code;
    Request request;
    bool resolves;
  };
  // The text "@12,4" yields 12 and 4, while "@7 alone" has no second number and yields -1 for it.
  // Id 0x30599 is looked up but not found: the object becomes -1 and the words fall back to the
  // record's 21 and -22. Object -1 with the same code is not looked up at all.
  const Case cases[] = {
      {77, 8, {77, 21, -22, 8}, false},       {77, 7, {77, 21, -22, 7}, false},
      {-5, -1, {-5, 21, -22, -1}, false},     {0x30510, 3, {0x30510, 12, 4, 3}, true},
      {0x30511, 2, {0x30511, 7, -1, 2}, true}, {-1, 3, {-1, 21, -22, 3}, false},
      {0x30599, 3, {-1, 21, -22, 3}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.object << " " << int{c.code});
    // No case expects object 0, so a value left over from the previous case cannot pass for a new
    // one.
    kScriptRequestObject.set(0);
    EXPECT_EQ(run(op(c.object, c.code)), 0u);
    EXPECT_EQ(request(), c.request);
    EXPECT_EQ(calls_of(GameFn::object_resolve).size(), c.resolves ? 1u : 0u);
    EXPECT_EQ(calls_of(GameFn::script_run_message_request).size(), 1u);
  }
}

TEST_F(MessageRequest, AnObjectWithoutAReferenceLeavesTheRequestAsItWas) {
  make_talker(0x30512, "plain words");
  // These four values match neither the record nor the text, so any field written by the op would
  // show. The request is still run afterwards, with this old content.
  kScriptRequestObject.set(5);
  kScriptRequestFirstWord.set(6);
  kScriptRequestSecondWord.set(7);
  kScriptRequestCode.set(8);

  EXPECT_EQ(run(op(0x30512, 3)), 0u);

  EXPECT_EQ(request(), (Request{5, 6, 7, 8}));
  ASSERT_EQ(g_service_fakes.prints.size(), 2u);
  EXPECT_EQ(g_service_fakes.prints[1].back(), 1478u);
  EXPECT_EQ(calls_of(GameFn::script_run_message_request).size(), 1u);
}

// The fixture stands in for the message box and the modal loop: question() builds the op, answer()
// fixes the pressed button and nested_runs() tells which answer list ran. Nested instructions use
// opcode 0, whose handler is replaced by a recorder, so a test also chooses what they return.
class ChoiceBox : public RequestOpTest {
 protected:
  void SetUp() override {
    RequestOpTest::SetUp();
    // Slot 0 is a recorder that answers its instruction's first word.
    fake_neighbour(GameFn::script_op_update_object,
                   [](const RecordedCall& call) { return rd32(call.arguments[1]); });
    wr32(kOpcodeHandlers, guest_address_of(GameFn::script_op_update_object));
    // The label list lives only while the box is open: read when it opens.
    fake_neighbour(GameFn::open_message_box, [this](const RecordedCall& call) {
      // The list is the fifth argument, after the block, x, y and the text. Its three words are
      // the two label addresses and a closing 0.
      const std::uint32_t list = call.arguments[4];
      labels_ = {rd32(list), rd32(list + 4), rd32(list + 8)};
      return call.arguments[0];
    });
  }

  // A question with both texts and labels, and its lists of one nested
  // instruction each (answering `first_answer` and `second_answer`), or none.
  ChoiceBoxInstruction question(bool stop, bool with_lists, std::uint32_t first_answer = 0,
                                std::uint32_t second_answer = 0) {
    const ChoiceBoxInstruction op(make_op(11, stop));
    op.x().set(-1);
    op.y().set(120);
    write_guest_text(op.text(), "Open the hatch?");
    write_guest_text(op.first_label(), "Yes");
    write_guest_text(op.second_label(), "No");
    op.numbered_text().set(0x1234);
    if (with_lists) {
      // The answer is stored as the nested instruction's first word, which the recorder in slot 0
      // returns as its result. The addresses are kept to be compared with nested_runs().
      first_ = make_instruction(0, first_answer);
      second_ = make_instruction(0, second_answer);
      wr32(op.address() + kQuestionFirstAnswerList, make_list({first_}));
      wr32(op.address() + kQuestionSecondAnswerList, make_list({second_}));
    }
    return op;
  }

  void answer(std::int32_t button) {
    // The modal loop is run for the box with 1 and for the screen with 7. Only the box gets the
    // button; the screen's pass gets -1, so it cannot be taken for an answer.
    fake_neighbour(GameFn::run_modal_dialog, [button](const RecordedCall& call) {
      return call.arguments[1] == 1 ? static_cast<std::uint32_t>(button) : 0xFFFFFFFFu;
    });
  }

  // The nested instructions that ran.
  Words nested_runs() const {
    Words runs;
    for (const NeighbourCall& call : calls_of(GameFn::script_op_update_object))
      runs.push_back(call.arguments[1]);
    return runs;
  }

  // Set by the latest question() that has lists. One without lists leaves older addresses here, so
  // they must not be expected then.
  std::uint32_t first_ = 0, second_ = 0;
  Words labels_;
};

TEST_F(ChoiceBox, TheBoxAsksAndClosesAndTheScreenTakesAPass) {
  answer(0);
  const ChoiceBoxInstruction op = question(false, true);

  EXPECT_EQ(run(op.address()), 0u);

  ASSERT_FALSE(g_shell_fakes.allocs.empty());
  EXPECT_EQ(g_shell_fakes.allocs.back().size, MessageBox::kMessageBoxBytes);
  // `mem_alloc_2` takes (size, file, line): its line is the recorder's third word.
  EXPECT_EQ(g_shell_fakes.allocs.back().file, 1570u);
  const std::vector<NeighbourCall> calls =
      calls_among({GameFn::open_message_box, GameFn::run_modal_dialog, GameFn::close_message_box,
                   GameFn::mem_release});
  // The order counts: the box is opened, run, closed and released before the screen takes its
  // pass, and one block address runs through the first four calls.
  ASSERT_EQ(calls.size(), 5u);
  const std::uint32_t block = calls[0].arguments[0];
  EXPECT_EQ(calls[0].function, GameFn::open_message_box);
  // The label list's address is taken from the call itself, since the test cannot know it
  // beforehand; the words captured in labels_ check what it pointed to.
  EXPECT_EQ(Words(calls[0].arguments.begin() + 1, calls[0].arguments.begin() + 6),
            (Words{0xFFFFFFFF, 120, op.text(), calls[0].arguments[4], 0x1234}));
  EXPECT_EQ(labels_, (Words{op.first_label(), op.second_label(), 0}));
  EXPECT_EQ(Words(calls[1].arguments.begin(), calls[1].arguments.begin() + 2), (Words{block, 1}));
  EXPECT_EQ(calls[2].function, GameFn::close_message_box);
  EXPECT_EQ(Words(calls[2].arguments.begin(), calls[2].arguments.begin() + 2), (Words{block, 0}));
  EXPECT_EQ(calls[3].function, GameFn::mem_release);
  EXPECT_EQ(calls[3].arguments[0], block);
  EXPECT_EQ(calls[4].function, GameFn::run_modal_dialog);
  EXPECT_EQ(Words(calls[4].arguments.begin(), calls[4].arguments.begin() + 2),
            (Words{kScreenRoot, 7}));
  EXPECT_EQ(nested_runs(), Words{first_});
}

TEST_F(ChoiceBox, TheChosenButtonsListGivesTheResult) {
  struct Case {
    std::int32_t button;
    bool with_lists;
    bool stop;
    std::uint32_t second_answer;
    std::uint32_t result;
    bool first_runs, second_runs;
  };
  // Button 1 runs the second list, whose answer 0x800 or 0x2 becomes the result; a set stop flag
  // gives 0x800 even when the list answers 0x2. Button 0 runs the first list, which answers 0
  // here, so the second's 0x800 does not show. Buttons -1 and 2 run neither list.
  const Case cases[] = {
      {1, true, false, 0x800, 0x800, false, true}, {1, true, false, 0x2, 0x2, false, true},
      {1, true, true, 0x2, 0x800, false, true},    {0, true, false, 0x800, 0, true, false},
      {1, false, false, 0, 0, false, false},       {1, false, true, 0, 0x800, false, false},
      {-1, true, false, 0x800, 0, false, false},   {2, true, false, 0x800, 0, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.button << " " << c.with_lists << " " << c.stop);
    answer(c.button);
    const ChoiceBoxInstruction op = question(c.stop, c.with_lists, 0, c.second_answer);
    EXPECT_EQ(run(op.address()), c.result);
    // Must be built after question(), which makes new nested instructions for each case with
    // lists.
    Words expected;
    if (c.first_runs) expected.push_back(first_);
    if (c.second_runs) expected.push_back(second_);
    EXPECT_EQ(nested_runs(), expected);
  }
}

TEST_F(ChoiceBox, ABoxThatCannotBeHadRunsNoList) {
  answer(0);
  const ChoiceBoxInstruction op = question(false, true);
  // Set once the question is built, so that the op's own request for the box is the one that
  // fails.
  g_shell_fakes.alloc_fails = true;

  EXPECT_EQ(run(op.address()), 0u);

  EXPECT_TRUE(
      calls_among({GameFn::open_message_box, GameFn::close_message_box, GameFn::mem_release})
          .empty());
  // Button 0 stands ready, but without a box nobody asks for it; the screen's pass is the one loop
  // left.
  const std::vector<NeighbourCall> loops = calls_of(GameFn::run_modal_dialog);
  ASSERT_EQ(loops.size(), 1u);
  EXPECT_EQ(Words(loops[0].arguments.begin(), loops[0].arguments.begin() + 2),
            (Words{kScreenRoot, 7}));
  EXPECT_EQ(nested_runs(), Words{});
}

}  // namespace
