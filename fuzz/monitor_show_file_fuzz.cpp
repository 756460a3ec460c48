// The debug monitor's show-file command over a text file: the name is
// confirmed in its (faked) query box, the file opened through the library's
// streams and drive C:, and each line handed to the (faked) debug print.
// The walk must end, each line must fit the command's 80-byte line buffer,
// and the lines together can hold no more characters than the file.
// Input: the file.
#include <cstdint>
#include <fstream>

#include "fuzz/fuzz_target.h"
#include "fuzz/game_machine.h"
#include "runtime/machine/function_table.h"
#include "game/binding/game_function.h"
#include "game/crt/guest_text.h"
#include "game/debug/debug_console.h"
#include "runtime/machine/guest_memory.h"

namespace {

// The command's name buffer, its open mode and its line format (game data).
constexpr std::uint32_t kShowFileName = 0x50334C;
constexpr std::uint32_t kShowFileMode = 0x4F3154;
constexpr std::uint32_t kShowFileLineFormat = 0x4F316C;
constexpr std::uint32_t kLongestLine = 79;
// Any window stands for the console, which the command asks for.
constexpr std::uint32_t kConsoleWindow = 0x00700000;

std::uint64_t g_printed = 0;

std::uint32_t confirm_name(std::uint32_t, std::uint32_t, std::uint32_t, std::int32_t) { return 1; }

void file_did_not_open(std::uint32_t) { fail("the file did not open"); }

void take_line(std::uint32_t format, std::uint32_t line) {
  if (format != kShowFileLineFormat) fail("another format printed", format);
  const std::uint32_t length = guest_text_length(line, kLongestLine + 1);
  if (length > kLongestLine) fail("a line longer than its buffer", length);
  g_printed += length;
}

}  // namespace

FUZZ_TARGET(monitor_show_file_fuzz)(const std::uint8_t* data, std::size_t size) {
  reset_game_machine();
  static const ScopedGameFunction query(GameFn::debug_monitor_query_box,
                                        &game_function<&confirm_name>);
  static const ScopedGameFunction message(GameFn::debug_monitor_message_box,
                                          &game_function<&file_did_not_open>);
  static const ScopedGameFunction print(GameFn::debug_printf, &game_function<&take_line>);
  {
    std::ofstream file(game_cd_folder().parent_path() / "hd" / "SHOW.TXT", std::ios::binary);
    file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  poke_text(kShowFileName, "C:\\SHOW.TXT");
  poke_text(kShowFileMode, "r");
  poke_text(kShowFileLineFormat, "%s");
  wr32(kDebugConsoleWindow, kConsoleWindow);
  g_printed = 0;
  const std::uint32_t esp = g_cpu.esp;
  game_call<GameFn::debug_monitor_cmd_show_file>();
  if (g_cpu.esp != esp) fail("the guest stack moved", g_cpu.esp);
  if (g_printed > size)
    fail("more characters printed than the file holds", static_cast<std::uint32_t>(g_printed));
  return 0;
}
