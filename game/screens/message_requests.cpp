/*
 * Answers the pending request of an object script by its code. Codes with a question run a
 * two-button message box and then make a log entry, while the conversation code hands the two
 * request words to the dialogue engine. The question path copies its texts into temporary guest
 * memory, passes them to the box helper and logs once the box is closed and released. The same
 * helper serves other screens directly, without the copy and the log entry, and a last function
 * passes one text to the conversation engine.
 */
#include "game/screens/message_requests.h"

#include "game/binding/game_function.h"
#include "game/crt/guest_text.h"
#include "game/interface/message_box.h"
#include "game/screens/message_log.h"
#include "game/screens/screen_conversations.h"
#include "game/scripts/dialogue_message_ops.h"
#include "game/shell/assertion_end.h"
#include "game/shell/out_of_memory.h"
#include "runtime/machine/guest_memory.h"

namespace {

// The texts of the question of request codes 0 to 3, the second button they
// share, and the title of their log entries.
struct RequestTexts {
  std::uint32_t question, first_button, log_text;
};
// The request code is the index, so the rows must stay in code order and their number must agree
// with kQuestionCodes, the bound tested before the lookup.
constexpr RequestTexts kRequestTexts[] = {
    {0x4F70C0, 0x4F70DE, 0x4F70E8},
    {0x4F7114, 0x4F7152, 0x4F7160},
    {0x4F71A8, 0x4F71D4, 0x4F71DE},
    {0x4F7211, 0x4F7245, 0x4F7253},
};
constexpr std::uint32_t kQuestionCodes = 4;
constexpr std::uint32_t kSecondButton = 0x4F72F0;
constexpr std::uint32_t kLogTitle = 0x4F7313;
// Where the question stands and the portrait it shows (its numbered text).
constexpr std::int32_t kQuestionX = 128;
constexpr std::int32_t kQuestionY = 128;
constexpr std::int32_t kQuestionPortrait = 4;

constexpr std::uint32_t kConversationRequest = 6;
constexpr std::uint32_t kLastRequestCode = 16;
constexpr std::int32_t kRequestDone = 1;
constexpr std::int32_t kConversationDone = 0;
constexpr AssertionFailure kUnknownRequest{0x4F729F, 0x4F728D, 0x4F72BA, 0x4F72A3, 119, 0x4F72DE};
constexpr std::uint32_t kUnknownRequestExitCode = 0;

// A conversation of the dialogue engine that runs at once.
constexpr std::int32_t kRunAtOnce = 1;

// Each text of a question is copied into a buffer of this size, cut to fit.
constexpr std::uint32_t kTextBufferBytes = 256;
constexpr std::uint32_t kUntilButtonChosen = 1;
constexpr std::uint32_t kNoVoiceSample = 0;

// A two-button message box until the player answers; 1 for the first button.
std::int32_t ask_two_button_box(GameFn asker, std::uint32_t text, std::uint32_t first_button,
                                std::uint32_t second_button, std::int32_t x, std::int32_t y,
                                std::int32_t portrait) {
  // The box is given no count of labels, so a 0 word closes the list. The frame lives until the
  // function returns and keeps the list valid while the box runs.
  const GuestFrame labels(3 * 4);
  wr32(labels.address(), first_button);
  wr32(labels.address() + 4, second_button);
  wr32(labels.address() + 8, 0);
  const std::uint32_t block = mem_alloc_2_or_fail(asker, MessageBox::kMessageBoxBytes);
  const std::uint32_t box = game_call<GameFn::open_message_box>(block, x, y, text, labels.address(),
                                                                portrait, kNoVoiceSample);
  const std::uint32_t answer = game_call<GameFn::run_modal_dialog>(box, kUntilButtonChosen);
  // The inner call runs first, and what it returns, not `box`, is what gets released.
  game_call<GameFn::mem_release>(game_call<GameFn::close_message_box>(box, 0u));
  // Only the low 16 bits count: 0 stands for the first button and becomes 1, and any other value
  // becomes 0.
  return (answer & 0xFFFF) == 0 ? 1 : 0;
}

// The question of a request code, asked and logged with its log text.
std::int32_t ask_and_log(const RequestTexts& texts) {
  // One frame holds four buffers of 256 bytes, 1024 in all; buffer n starts at n * 256, so the log
  // text in buffer 2 stands at offset 512.
  const GuestFrame buffers(4 * kTextBufferBytes);
  const auto buffer = [&](std::uint32_t n, std::uint32_t text) {
    const std::uint32_t copy = buffers.address() + n * kTextBufferBytes;
    copy_guest_text_bounded(copy, text, kTextBufferBytes);
    return copy;
  };
  const std::uint32_t question = buffer(0, texts.question);
  const std::uint32_t first_button = buffer(1, texts.first_button);
  const std::uint32_t log_text = buffer(2, texts.log_text);
  const std::uint32_t second_button = buffer(3, kSecondButton);
  const std::int32_t answer =
      ask_two_button_box(GameFn::script_run_message_request, question, first_button, second_button,
                         kQuestionX, kQuestionY, kQuestionPortrait);
  // The entry is made whichever button was chosen, and the answer is not passed to it.
  game_call<GameFn::message_text_list_build>(kLogTitle, log_text, kScriptMessage, 0u, 0u, -1);
  return answer;
}

// The first request word is read and then reset before the dialogue starts, so it is already empty
// while the conversation runs. The second word is only read.
std::int32_t start_requested_conversation() {
  const std::int32_t object = kScriptRequestFirstWord.get();
  kScriptRequestFirstWord.set(kNoRequestWord);
  const GuestFrame said(4);
  game_call<GameFn::dialogue_start>(kScreensLocation, object,
                                    std::int32_t{kScriptRequestSecondWord.get()},
                                    kNoConversationParticipant, kRunAtOnce, said.address());
  return kConversationDone;
}

}  // namespace

std::int32_t script_run_message_request() {
  // The code is taken as an unsigned byte, so it can't be a negative index; 0xFF becomes 255 and
  // fails the upper bound.
  const auto code = static_cast<std::uint8_t>(kScriptRequestCode.get());
  if (code < kQuestionCodes) return ask_and_log(kRequestTexts[code]);
  if (code == kConversationRequest) return start_requested_conversation();
  if (code > kLastRequestCode)
    fail_assertion(GameFn::script_run_message_request, kUnknownRequestExitCode, kUnknownRequest);
  return kRequestDone;
}

std::int32_t run_message_box_choice(std::uint32_t text, std::uint32_t first_button,
                                    std::uint32_t second_button, std::int32_t x, std::int32_t y,
                                    std::int32_t portrait) {
  // The texts go to the box uncopied, at their full length, so they must stay valid until it
  // closes.
  return ask_two_button_box(GameFn::run_message_box_choice, text, first_button, second_button, x, y,
                            portrait);
}

std::uint32_t show_conversation_text(std::uint32_t text, std::int32_t, std::int32_t,
                                     std::int32_t style) {
  return game_call<GameFn::dialogue_run>(kScreensLocation, 0u, style, text, kNoConversationVoice,
                                         kNoConversationVoice, kNoConversationVoice);
}
