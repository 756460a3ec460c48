#include "game/scripts/dialogue_message_ops.h"

#include "game/binding/game_function.h"
#include "game/interface/message_box.h"
#include "game/records/ui_control.h"
#include "game/records/script_context.h"
#include "game/scripts/script_op_lines.h"
#include "game/shell/memory.h"
#include "game/shell/own_debug_line.h"
#include "game/records/location_record.h"
#include "game/records/object_records.h"
#include "game/location_objects/script_records.h"

namespace {

constexpr std::int16_t kCurrentLocationKey = -1;

// Request codes whose values go into the request as the record holds them.
constexpr std::int8_t kPlainRequestCodes[] = {-1, 7, 8};
constexpr char kReferenceMark = '@';
// The line of the game's source that the diagnostic of an object without a
// reference names.
constexpr std::uint32_t kNoReferenceLine = 1478;

// The line of the game's source that the box's allocation names.
constexpr std::uint32_t kChoiceBoxLine = 1570;
// The dialog loop's modes: until a button ends it, and the pass after a
// dialog has closed.
constexpr std::uint32_t kUntilAnswered = 1;
constexpr std::uint32_t kAfterDialogClosed = 7;
constexpr std::int16_t kNoChoice = -1;

bool takes_record_values(std::int8_t code) {
  for (const std::int8_t plain : kPlainRequestCodes)
    if (code == plain) return true;
  return false;
}

void set_request(std::int32_t object, std::int16_t first, std::int16_t second, std::int8_t code) {
  kScriptRequestObject.set(object);
  kScriptRequestFirstWord.set(first);
  kScriptRequestSecondWord.set(second);
  kScriptRequestCode.set(code);
}

// The request for an object's '@' reference: its two numbers and its id. An
// object whose text is no reference leaves the request as it was.
void request_object_reference(std::uint32_t object, std::int8_t code) {
  const std::uint32_t text = object + kObjectConversation;
  if (rd8(text) != static_cast<std::uint8_t>(kReferenceMark)) {
    debug_line_of_own_format("message request (%08x): object %d has no reference, line %u\n",
                             guest_address_of(GameFn::script_op_message_request),
                             rds32(object + kObjectId), kNoReferenceLine);
    return;
  }
  const GuestFrame numbers(8);
  game_call<GameFn::dialogue_parse_reference>(text, numbers.address(), numbers.address() + 4);
  set_request(rds32(object + kObjectId), static_cast<std::int16_t>(rd32(numbers.address())),
              static_cast<std::int16_t>(rd32(numbers.address() + 4)), code);
}

// The button the player chose: 0 the first, 1 the second; kNoChoice when no
// box could be had.
std::int16_t ask(ChoiceBoxInstruction op) {
  const GuestFrame labels(3 * 4);
  wr32(labels.address(), op.first_label());
  wr32(labels.address() + 4, op.second_label());
  wr32(labels.address() + 8, 0);
  const std::uint32_t block =
      game_call<GameFn::mem_alloc_2>(MessageBox::kMessageBoxBytes, kNoSourceFile, kChoiceBoxLine);
  if (block == 0) return kNoChoice;
  const std::uint32_t box = game_call<GameFn::open_message_box>(
      block, std::int32_t{op.x().get()}, std::int32_t{op.y().get()}, op.text(), labels.address(),
      op.numbered_text().get(), 0u);
  const auto choice =
      static_cast<std::int16_t>(game_call<GameFn::run_modal_dialog>(box, kUntilAnswered));
  game_call<GameFn::mem_release>(game_call<GameFn::close_message_box>(box, 0u));
  return choice;
}

}  // namespace

std::uint32_t script_op_set_dialogue_line(std::uint32_t, std::uint32_t instruction) {
  constexpr std::string_view kHandler = "set dialogue line";
  const DialogueLineInstruction op(instruction);
  print_handler_line(kHandler, instruction);
  const std::int16_t key = op.first_key().get();
  const std::int32_t first_key =
      key == kCurrentLocationKey
          ? std::int32_t{static_cast<std::int16_t>(current_location_number())}
          : std::int32_t{key};
  game_call<GameFn::dialogue_set_line_state>(
      first_key, std::int32_t{op.second_key().get()}, std::int32_t{op.node().get()},
      std::int32_t{op.line().get()}, std::int32_t{op.state().get()});
  return handler_stop_check(kHandler, instruction);
}

std::uint32_t script_op_message_request(std::uint32_t, std::uint32_t instruction) {
  constexpr std::string_view kHandler = "message request";
  const MessageRequestInstruction op(instruction);
  print_handler_line(kHandler, instruction);
  const std::int8_t code = op.code().get();
  const std::int32_t ref = op.object().get();
  if (takes_record_values(code)) {
    set_request(ref, op.first_word().get(), op.second_word().get(), code);
  } else {
    const std::uint32_t object = ref == kNoObject ? 0 : game_call<GameFn::object_resolve>(ref);
    if (object == 0)
      set_request(kNoObject, op.first_word().get(), op.second_word().get(), code);
    else
      request_object_reference(object, code);
  }
  game_call<GameFn::script_run_message_request>();
  return handler_stop_check(kHandler, instruction);
}

std::uint32_t script_op_choice_box(std::uint32_t context, std::uint32_t instruction) {
  constexpr std::string_view kHandler = "choice box";
  const ChoiceBoxInstruction op(instruction);
  print_handler_line(kHandler, instruction);
  const std::int16_t choice = ask(op);
  game_call<GameFn::run_modal_dialog>(kScreenRoot, kAfterDialogClosed);
  std::uint32_t list = 0;
  if (choice == 0) list = rd32(instruction + kQuestionFirstAnswerList);
  if (choice == 1) list = rd32(instruction + kQuestionSecondAnswerList);
  const std::uint32_t result = list == 0 ? 0 : game_call<GameFn::script_run>(context, list);
  return handler_stop_check(kHandler, instruction, result);
}
