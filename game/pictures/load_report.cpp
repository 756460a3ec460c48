#include "game/pictures/load_report.h"

#include "game/binding/game_function.h"
#include "game/crt/guest_text.h"
#include "game/pictures/cache_records.h"
#include "game/pictures/fatal_exit.h"
#include "runtime/machine/game_fatal_error.h"

namespace {

// The text of the game's data that follows the key wait.
constexpr std::uint32_t kClosingText = 0x501D84;

// A line is made in a buffer of this many bytes. The formats are the game's
// own short texts and the values they take are numbers and library names
// (paths cut to kLibraryNameBytes), so a made line stays well inside it;
// one of the report's own lines is cut to kLongestOwnLine characters, so
// that the debug print (which takes at most 255) always shows it.
constexpr std::uint32_t kLineBytes = 256;
constexpr std::size_t kLongestOwnLine = 200;

// Makes the line in `buffer` where it is not a text of the game's data; the
// address of the line.
std::uint32_t make_line(const LoadReportLine& line, std::uint32_t buffer) {
  using Kind = LoadReportLine::Kind;
  switch (line.kind) {
    case Kind::text:
      return line.text_or_format;
    case Kind::with_int:
      game_call<GameFn::picture_format_int>(buffer, line.text_or_format, line.int_value);
      return buffer;
    case Kind::with_int_2:
      game_call<GameFn::picture_format_int_2>(buffer, line.text_or_format, line.int_value);
      return buffer;
    case Kind::with_float:
      game_call<GameFn::picture_format_float>(buffer, line.text_or_format, line.float_value);
      return buffer;
    case Kind::problem: {
      std::string text = read_guest_text(line.text_or_format, kLibraryNameBytes - 1);
      text += ": ";
      text += line.what;
      if (text.size() > kLongestOwnLine) text.resize(kLongestOwnLine);
      write_guest_text(buffer, text);
      return buffer;
    }
  }
  return buffer;
}

// Logs the lines and tells the user of them at once, one line each: the
// library then waits for a key on a screen that shows nothing of them.
void tell_runtime(const std::string& lines) {
  GuestFrame message(static_cast<std::uint32_t>(lines.size()) + 1);
  write_guest_text(message.address(), lines);
  rt_game_fatal_error(message.address(), false);
  rt_tell_user_of_game_fatal_error();
}

}  // namespace

void fail_picture_load(GameFn caller, std::initializer_list<LoadReportLine> lines) {
  game_call<GameFn::picture_error_begin>();
  std::string told;
  {
    GuestFrame buffer(kLineBytes);
    for (const LoadReportLine& line : lines) {
      const std::uint32_t text = make_line(line, buffer.address());
      game_call<GameFn::picture_message>(text);
      if (!told.empty()) told += '\n';
      told += read_guest_text(text, kLineBytes - 1);
    }
  }
  tell_runtime(told);
  game_call<GameFn::picture_wait_key>();
  game_call<GameFn::picture_message>(kClosingText);
  game_call<GameFn::picture_error_end>();
  call_picture_fatal_exit(caller);
}
