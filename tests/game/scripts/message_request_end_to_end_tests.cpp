// End to end: an object loaded from its description is used; its kind-0
// script raises a message request (opcode 9, through the game's opcode
// table), which the screens' request routine serves with its question and
// records in the message log.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

#include "game/binding/game_function.h"
#include "game/screens/message_log.h"
#include "game/screens/message_requests.h"
#include "game/scripts/dialogue_message_ops.h"
#include "game/scripts/script_interpreter.h"
#include "game/location_objects/object_actions.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/scripts/request_op_test.h"
#include "tests/game/support/description_builder.h"
#include "tests/game/support/script_payloads.h"

namespace {

constexpr std::int32_t kQuestionAsker = 0x30507;
constexpr std::uint32_t kQuestion = 0x4F71A8;
constexpr std::uint32_t kFirstButton = 0x4F71D4;
constexpr std::uint32_t kLogText = 0x4F71DE;
constexpr std::uint32_t kSecondButton = 0x4F72F0;
constexpr std::uint32_t kLogTitle = 0x4F7313;
constexpr std::uint32_t kLogSuffix = 0x4F709F;

class MessageRequestEndToEnd : public RequestOpTest {
 protected:
  void SetUp() override {
    RequestOpTest::SetUp();
    act_end_to_end();  // the player presses the second button of the box
    poke_text(kQuestion, "Open the hatch?");
    poke_text(kFirstButton, "Open");
    poke_text(kLogText, "The hatch");
    poke_text(kSecondButton, "Leave");
    poke_text(kLogTitle, "Log");
    poke_text(kLogSuffix, " (asked)");
    requests_.emplace(GameFn::script_run_message_request,
                      &game_function<&script_run_message_request>);
  }

  static Bytes asker_description() {
    const ScriptPayload request =
        ScriptPayload(0x1117).order(0).set(15, -1).set(19, 5).set(21, 6).set(23, 2);
    DescriptionBuilder sections;
    sections.word(0x1102).count(1).group().item(request).end_group();
    return description_with(header_item(kQuestionAsker), sections);
  }

  // The real request routine, in place of the fixture's recorder.
  std::optional<ScopedGameFunction> requests_;
};

TEST_F(MessageRequestEndToEnd, AScriptsQuestionIsAskedAndLogged) {
  const std::uint32_t asker = load_description(asker_description());
  clear_neighbour_calls();

  game_call<GameFn::object_do_action>(asker, 0u, kOpPlayer, -1, -1, -1);

  const auto boxes = calls_of(GameFn::open_message_box);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].arguments[1], 128u);
  EXPECT_EQ(boxes[0].arguments[2], 128u);
  EXPECT_EQ(calls_of(GameFn::close_message_box).size(), 1u);
  ASSERT_NE(kMessageLog.get(), 0u);
  const MessageRecord entry(list_data(kMessageLog.get()).front());
  EXPECT_EQ(peek_text(entry.first_text().get()), "Log");
  EXPECT_EQ(peek_text(entry.second_text().get()), "The hatch (asked)");
  EXPECT_EQ(kScriptRequestCode.get(), 2);
}

}  // namespace
