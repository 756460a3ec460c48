/*
 * Ends the game on a failure after writing two debug lines about it. Formats and function names
 * are host strings, so they are first copied into a guest stack frame, and the calls into the game
 * get guest addresses. One function also copies its message and repeats both lines in the log; the
 * other takes a message that already has a guest address.
 */
#include "game/shell/message_end.h"

#include "game/binding/game_function.h"
#include "game/shell/fatal_end.h"
#include "game/shell/guest_format.h"
#include "game/shell/guest_texts.h"
#include "runtime/machine/log.h"

namespace {

constexpr std::string_view kCallerFormat = "in %s (%08x)\n";
constexpr std::string_view kDataMessageFormat = "%s\n";
constexpr std::string_view kCallerLineFormat = "in %s (%08x), line %u\n";

// One byte more than the text for its terminator, so an empty text still takes 1.
std::uint32_t text_room(std::string_view text) {
  return static_cast<std::uint32_t>(text.size()) + 1;
}

}  // namespace

void fail_with_message(GameFn caller, std::string_view message, std::string_view detail_format,
                       std::uint32_t detail, std::uint32_t exit_code) {
  const GameFunctionInfo& info = game_function_info(caller);
  // The frame's size is the sum of the four texts added below; a further text needs its room added
  // here too.
  GuestFrame frame(text_room(message) + text_room(detail_format) + text_room(kCallerFormat) +
                   text_room(info.name));
  GuestTexts texts(frame.address());
  const std::uint32_t message_text = texts.add(message);
  const std::uint32_t detail_text = texts.add(detail_format);
  const std::uint32_t caller_format = texts.add(kCallerFormat);
  const std::uint32_t caller_name = texts.add(info.name);

  // The detail format gets the message first and the detail second, so its placeholders must stand
  // in that order, as in "%s: reference %08x\n".
  game_call<GameFn::debug_printf>(detail_text, message_text, detail);
  game_call<GameFn::debug_printf>(caller_format, caller_name, info.guest_address);
  // The debug lines reach the monitor's screen only while the game's debug
  // output is on: the log keeps them always.
  rt_log_printf("%s", format_guest_words(detail_text, message_text, detail).c_str());
  rt_log_printf("%s", format_guest_words(caller_format, caller_name, info.guest_address).c_str());
  call_fatal_error(caller, exit_code, message_text);
}

void fail_with_data_message(GameFn caller, std::uint32_t message, std::uint32_t source_line,
                            std::uint32_t exit_code) {
  const GameFunctionInfo& info = game_function_info(caller);
  GuestFrame frame(text_room(kDataMessageFormat) + text_room(kCallerLineFormat) +
                   text_room(info.name));
  GuestTexts texts(frame.address());
  const std::uint32_t message_format = texts.add(kDataMessageFormat);
  const std::uint32_t caller_format = texts.add(kCallerLineFormat);
  const std::uint32_t caller_name = texts.add(info.name);

  game_call<GameFn::debug_printf>(message_format, message);
  game_call<GameFn::debug_printf>(caller_format, caller_name, info.guest_address, source_line);
  call_fatal_error(caller, exit_code, message);
}
