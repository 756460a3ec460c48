// A script's message request shown through the real message box, dialog
// loop and controls, answered by a click on its second button, and recorded
// in the message log.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "game/binding/game_function.h"
#include "game/interface/control_tree.h"
#include "game/screens/message_log.h"
#include "game/scripts/dialogue_message_ops.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/interface/text_dialog_test.h"
#include "tests/game/support/dialog_fakes.h"
#include "tests/game/support/heap_expectations.h"

namespace {

constexpr std::uint32_t kQuestionText = 0x4F71A8;
constexpr std::uint32_t kFirstLabel = 0x4F71D4;
constexpr std::uint32_t kLoggedText = 0x4F71DE;
constexpr std::uint32_t kSecondLabel = 0x4F72F0;
constexpr std::uint32_t kEntryTitle = 0x4F7313;
constexpr std::uint32_t kEntrySuffix = 0x4F709F;
constexpr std::uint32_t kInstruction = kControlTestData + 0x40000;

class MessageBoxRequest : public TextDialogTest {};

TEST_F(MessageBoxRequest, TheScriptsQuestionIsAnsweredInTheBoxAndLogged) {
  // A 300-pixel question and labels of 42 and 60 pixels: the box at
  // (128, 128) has its buttons at x 165..315 and 315..465, rows 219..240.
  poke_text(kQuestionText, std::string(50, 'A'));
  poke_text(kFirstLabel, std::string(7, 'A'));
  poke_text(kSecondLabel, std::string(10, 'A'));
  poke_text(kLoggedText, "The hatch");
  poke_text(kEntryTitle, "Log");
  poke_text(kEntrySuffix, " (asked)");
  g_dialog_fakes.mouse = {{5, 5}, {368, 228}, {368, 228, 1, 1}, {368, 228, 0, 0, 1}};
  const std::uint32_t controls = control_count();

  const MessageRequestInstruction request(kInstruction);
  request.object().set(-1);
  request.code().set(2);
  game_call<GameFn::script_op_message_request>(0u, kInstruction);

  EXPECT_TRUE(g_dialog_fakes.mouse.empty());
  EXPECT_EQ(control_count(), controls);
  EXPECT_EQ(kScriptRequestCode.get(), 2);
  ASSERT_NE(kMessageLog.get(), 0u);
  const MessageRecord entry(rd32(kMessageLog.get()));
  EXPECT_EQ(peek_text(entry.first_text().get()), "Log");
  EXPECT_EQ(peek_text(entry.second_text().get()), "The hatch (asked)");

  // Asked again, the first button answers 1.
  g_dialog_fakes.mouse = {{5, 5}, {240, 228}, {240, 228, 1, 1}, {240, 228, 0, 0, 1}};
  EXPECT_EQ(game_call<GameFn::script_run_message_request>(), 1u);
  EXPECT_TRUE(g_dialog_fakes.mouse.empty());
  g_dialog_fakes.mouse = {{5, 5}, {368, 228}, {368, 228, 1, 1}, {368, 228, 0, 0, 1}};
  EXPECT_EQ(game_call<GameFn::script_run_message_request>(), 0u);
  EXPECT_EQ(control_count(), controls);
  expect_no_heap_overruns();
}

}  // namespace
