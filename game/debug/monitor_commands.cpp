#include "game/debug/monitor_commands.h"

#include <optional>

#include "game/binding/game_function.h"
#include "game/crt/guest_text.h"
#include "game/crt/stream_records.h"
#include "game/debug/debug_console.h"
#include "game/debug/monitor_records.h"
#include "game/debug/monitor_support.h"
#include "game/debug/monitor_window.h"
#include "game/shell/fatal_end.h"
#include "game/shell/replaced_file.h"
#include "runtime/machine/guest_memory.h"

namespace {

// Show file and save window: the name buffers (game data, keeping the name
// confirmed last), prompts, open modes, messages and formats.
constexpr std::uint32_t kShowFileName = 0x50334C;
constexpr std::uint32_t kSaveWindowName = 0x50335C;
constexpr std::int32_t kFileNameSize = 12;
constexpr std::uint32_t kShowFilePrompt = 0x4F3142;
constexpr std::uint32_t kShowFileMode = 0x4F3154;
constexpr std::uint32_t kShowFileFailed = 0x4F3157;
constexpr std::uint32_t kShowFileLineFormat = 0x4F316C;
constexpr std::int32_t kShowFileLineBytes = 80;
constexpr std::uint32_t kSaveWindowPrompt = 0x4F316F;
constexpr std::uint32_t kSaveWindowMode = 0x4F3184;
constexpr std::uint32_t kSaveWindowFailed = 0x4F3188;
constexpr std::uint32_t kSaveHeaderFirst = 0x4F319D;
constexpr std::uint32_t kSaveTitleFormat = 0x4F31CB;
constexpr std::uint32_t kSaveHeaderThird = 0x4F31F1;
constexpr std::uint32_t kSaveHeaderFourth = 0x4F3220;
constexpr std::uint32_t kSaveEntryFormat = 0x4F3250;
constexpr std::uint32_t kSaveCellFormat = 0x4F3257;
constexpr std::uint32_t kSaveRowEnd = 0x4F325A;

// Quit: the question, the farewell and the message of the game's end.
constexpr std::uint32_t kQuitQuestion = 0x4F30D6;
constexpr std::uint32_t kQuitMessage = 0x4F30F5;
constexpr std::uint32_t kQuitEndMessage = 0x4F311F;

constexpr std::uint32_t kStoreEntriesQuestion = 0x4F325C;

// The commands that ask for a text or a number.
constexpr std::int32_t kAnswerSize = 23;
constexpr std::uint32_t kAnswerBytes = 24;
constexpr std::uint32_t kAskTextPrompt = 0x4F3274;
constexpr std::uint32_t kAskNumberAPrompt = 0x4F328D;
constexpr std::uint32_t kAskNumberBPrompt = 0x4F32AB;
constexpr std::uint32_t kEnterLocationPrompt = 0x4F3304;
constexpr std::uint32_t kBuildScenePrompt = 0x4F3311;
constexpr std::uint32_t kLoadObjectPrompt = 0x4F32F7;
constexpr std::uint32_t kObjectWatchLayout = 0x503B4C;
constexpr std::uint32_t kDumpSystemsPrompt = 0x4F32CC;
constexpr std::int32_t kDumpSystemsAnswerSize = 7;
constexpr std::uint32_t kDumpSystemsAnswerBytes = 8;
constexpr std::int32_t kLastSystemSet = 4;
constexpr std::uint32_t kDumpSystemsRefused = 0x4F32D9;
constexpr std::uint32_t kFindObjectPrompt = 0x4F331F;
constexpr std::int32_t kFindObjectAnswerSize = 24;
constexpr std::uint32_t kFindObjectAnswerBytes = 64;
constexpr std::uint32_t kFindObjectScanFormat = 0x4F332E;
constexpr std::uint32_t kFindObjectFound = 0x4F3331;
constexpr std::uint32_t kFindObjectMissing = 0x4F3347;

// Inspect: the layouts of a window list node and of a window.
constexpr std::uint32_t kListNodeLayout = 0x5034BC;
constexpr std::uint32_t kWindowLayout = 0x503504;

// The answer of a query box without a default in a buffer of `bytes` on
// the guest stack, run through `use` when confirmed.
template <typename Use>
void ask_then(std::uint32_t prompt, std::uint32_t bytes, std::int32_t size, Use use) {
  GuestFrame answer(bytes);
  wr8(answer.address(), 0);
  if (game_call<GameFn::debug_monitor_query_box>(prompt, 0u, answer.address(), size) != 0)
    use(answer.address());
}

template <typename Use>
void ask_number_then(std::uint32_t prompt, Use use) {
  ask_then(prompt, kAnswerBytes, kAnswerSize,
           [&use](std::uint32_t text) { use(game_call<GameFn::atoi>(text)); });
}

// The question box's answer: true for its first button.
bool confirmed(std::uint32_t question) {
  GuestFrame answer(4);
  wr32(answer.address(), 0);
  game_call<GameFn::debug_monitor_question_box>(question, answer.address());
  return rd8(answer.address()) != 0;
}

// The top-most window when it is the active one (not minimized).
std::optional<MonitorWindow> active_top_window() {
  const std::uint32_t top = monitor_top_window();
  if (top == 0 || MonitorWindow(top).active().get() == 0) return std::nullopt;
  return MonitorWindow(top);
}

// Asks for a file name into `name` (offered as the default) and opens it;
// 0 when cancelled or when it cannot be opened (then said in a box).
std::uint32_t open_named_file(std::uint32_t prompt, std::uint32_t name, std::uint32_t mode,
                              std::uint32_t failed) {
  if (game_call<GameFn::debug_monitor_query_box>(prompt, name, name, kFileNameSize) == 0) return 0;
  const std::uint32_t stream = game_call<GameFn::fopen>(name, mode);
  if (stream == 0) game_call<GameFn::debug_monitor_message_box>(failed);
  return stream;
}

// One line of the saved file; false when the write failed.
template <typename... Arguments>
bool print_line(std::uint32_t stream, std::uint32_t format, Arguments... arguments) {
  return static_cast<std::int32_t>(game_call<GameFn::fprintf>(stream, format, arguments...)) >= 0;
}

// The four header lines and the window's content, up to the first write that
// fails; false then.
bool write_saved_window(std::uint32_t stream, const MonitorWindow& window) {
  if (!print_line(stream, kSaveHeaderFirst) ||
      !print_line(stream, kSaveTitleFormat, window.title()) ||
      !print_line(stream, kSaveHeaderThird) || !print_line(stream, kSaveHeaderFourth))
    return false;
  switch (window.kind().get()) {
    case MonitorWindowKind::entries: {
      bool written = true;
      for_each_listed(window.entries().get(), [stream, &written](std::uint32_t address) {
        const MonitorEntry entry(address);
        written =
            written && print_line(stream, kSaveEntryFormat, entry.label(), entry.text().get());
      });
      return written;
    }
    case MonitorWindowKind::console: {
      const std::uint32_t page = rd32(kDebugPageOverride);
      for (std::uint32_t row = 0; row < kTextRows; ++row) {
        for (std::uint32_t column = 0; column < kTextColumns; ++column)
          if (!print_line(stream, kSaveCellFormat,
                          std::uint32_t{rd8(page + row * kTextRowBytes + column * kTextCellBytes)}))
            return false;
        if (!print_line(stream, kSaveRowEnd)) return false;
      }
      return true;
    }
    default:
      return true;
  }
}

// Prints each line of the stream on the debug console up to its end. A read
// that gives no line ends the walk as the end of the file does, so a stream
// that fails does not keep it reading.
void print_stream_lines(std::uint32_t stream) {
  GuestFrame line(kShowFileLineBytes);
  for (;;) {
    if (game_call<GameFn::fgets>(line.address(), kShowFileLineBytes, stream) == 0) return;
    game_call<GameFn::debug_printf>(kShowFileLineFormat, line.address());
    if ((stream_flags(stream) & kStreamEof) != 0) return;
  }
}

}  // namespace

// Confirmed, even unchanged, the window counts as edited; its texts go into
// memory when it closes or by the store command.
std::uint32_t debug_monitor_edit_entry(std::uint32_t window, std::uint32_t address) {
  const MonitorEntry entry(address);
  if (entry.read_only().get() != 0) return 0;
  const std::uint32_t text = entry.text().get();
  const std::uint32_t answer =
      game_call<GameFn::debug_monitor_query_box>(entry.label(), text, text, entry.capacity().get());
  if (answer != 0) MonitorWindow(window).edited().set(1);
  return answer;
}

void debug_monitor_cmd_quit() {
  if (!confirmed(kQuitQuestion)) return;
  set_player_quitting("the debug monitor");
  game_call<GameFn::debug_monitor_message_box>(kQuitMessage);
  call_fatal_error(GameFn::debug_monitor_cmd_quit, 0, kQuitEndMessage);
}

void debug_monitor_cmd_show_file() {
  if (rd32(kDebugConsoleWindow) == 0) return;
  const std::uint32_t stream =
      open_named_file(kShowFilePrompt, kShowFileName, kShowFileMode, kShowFileFailed);
  if (stream == 0) return;
  print_stream_lines(stream);
  game_call<GameFn::fclose>(stream);
}

// A minimized top-most window is not saved, and no file is opened for it.
// The file is written under a temporary name and takes the place of an
// earlier file of that name only when complete, so a failed write leaves the
// earlier file as it was.
void debug_monitor_cmd_save_window() {
  if (game_call<GameFn::debug_monitor_query_box>(kSaveWindowPrompt, kSaveWindowName,
                                                 kSaveWindowName, kFileNameSize) == 0)
    return;
  const std::optional<MonitorWindow> window = active_top_window();
  if (!window) return;
  const FileReplacement saved =
      replace_file(kSaveWindowName, kSaveWindowMode, [&window](std::uint32_t stream) {
        return write_saved_window(stream, *window);
      });
  if (saved != FileReplacement::done)
    game_call<GameFn::debug_monitor_message_box>(kSaveWindowFailed);
}

void debug_monitor_cmd_store_entries() {
  if (!confirmed(kStoreEntriesQuestion)) return;
  if (const auto window = active_top_window())
    game_call<GameFn::monitor_entries_store>(window->address());
}

void debug_monitor_cmd_refresh_entries() {
  const auto window = active_top_window();
  if (!window) return;
  game_call<GameFn::monitor_entries_refresh>(window->address());
  game_call<GameFn::monitor_window_draw_frame>(window->address(), 1u);
}

void debug_monitor_cmd_ask_text() {
  ask_then(kAskTextPrompt, kAnswerBytes, kAnswerSize,
           [](std::uint32_t text) { game_call<GameFn::debug_noop_alt>(text); });
}

void debug_monitor_cmd_ask_number_a() {
  ask_number_then(kAskNumberAPrompt, [](std::uint32_t n) { game_call<GameFn::debug_noop_alt>(n); });
}

void debug_monitor_cmd_ask_number_b() {
  ask_number_then(kAskNumberBPrompt, [](std::uint32_t n) { game_call<GameFn::debug_noop_alt>(n); });
}

// The found text is printed as it stands, whatever characters it holds.
void debug_monitor_cmd_find_object() {
  if (!monitor_set_up()) return;
  ask_then(kFindObjectPrompt, kFindObjectAnswerBytes, kFindObjectAnswerSize,
           [](std::uint32_t text) {
             GuestFrame reference(4);
             wr32(reference.address(), 0);
             game_call<GameFn::sscanf>(text, kFindObjectScanFormat, reference.address());
             if (game_call<GameFn::object_resolve>(rd32(reference.address())) != 0) {
               GuestFrame literal(4);
               write_guest_text(literal.address(), "%s");
               game_call<GameFn::debug_printf>(literal.address(), kFindObjectFound);
             } else {
               game_call<GameFn::debug_monitor_message_box>(kFindObjectMissing);
             }
           });
}

void debug_monitor_cmd_enter_location() {
  ask_number_then(kEnterLocationPrompt,
                  [](std::uint32_t n) { game_call<GameFn::location_enter>(n, 0u); });
}

void debug_monitor_cmd_build_scene() {
  ask_number_then(kBuildScenePrompt,
                  [](std::uint32_t n) { game_call<GameFn::location_setup_scene>(n, 0u); });
}

// An object that does not load opens no window: the watch window refuses a
// record address 0.
void debug_monitor_cmd_load_object() {
  ask_number_then(kLoadObjectPrompt, [](std::uint32_t id) {
    const std::uint32_t object = game_call<GameFn::object_load>(id);
    game_call<GameFn::debug_monitor_watch_window>(kObjectWatchLayout, object);
  });
}

void debug_monitor_cmd_dump_systems() {
  ask_then(kDumpSystemsPrompt, kDumpSystemsAnswerBytes, kDumpSystemsAnswerSize,
           [](std::uint32_t text) {
             const auto set = static_cast<std::int32_t>(game_call<GameFn::atoi>(text));
             if (set >= 0 && set <= kLastSystemSet)
               game_call<GameFn::debug_dump_player_systems>(set);
             else
               game_call<GameFn::debug_monitor_message_box>(kDumpSystemsRefused);
           });
}

void debug_monitor_cmd_empty() {}

void debug_monitor_cmd_inspect() {
  if (!monitor_set_up()) return;
  const std::uint32_t window = game_call<GameFn::debug_monitor_watch_window>(
      kListNodeLayout, monitor_state().windows().get());
  game_call<GameFn::debug_monitor_watch_window>(kWindowLayout, window);
  game_call<GameFn::debug_monitor_run>();
}
