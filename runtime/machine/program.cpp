/*
 * Loads the one guest program this runner accepts, runs it on a freshly reset machine and turns
 * its end into an exit status. The program ends either by returning from its entry point or by a
 * GuestProgramExit, which can be thrown from any depth of guest calls and is caught in
 * rt_run_program. A closed window or a termination signal is first only noted; the poll later
 * turns it into that same exception. Command line parsing stands apart and touches no machine
 * state.
 */
#include "runtime/machine/program.h"

#include <strings.h>

#include <cstdlib>
#include <cstring>
#include <string_view>

#include "game/registry/entered_entries.h"
#include "runtime/machine/bios_data.h"
#include "runtime/machine/cpu_state.h"
#include "runtime/machine/descriptors.h"
#include "runtime/machine/dispatch.h"
#include "runtime/machine/dos_file_state.h"
#include "runtime/machine/dos_paths.h"
#include "runtime/machine/game_executable.h"
#include "runtime/machine/game_fatal_error.h"
#include "runtime/machine/guest_faults.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/host_pointer.h"
#include "runtime/machine/host_window.h"
#include "runtime/machine/interrupts.h"
#include "runtime/machine/keyboard_bios.h"
#include "runtime/machine/keyboard_interrupts.h"
#include "runtime/machine/le_loader.h"
#include "runtime/machine/log.h"
#include "runtime/machine/mouse_driver.h"
#include "runtime/machine/poll.h"
#include "runtime/machine/sound_card.h"
#include "runtime/machine/timer.h"
#include "runtime/platform/termination_signals.h"

namespace {

constexpr const char* kProgramName = "MERIX";
constexpr const char* kProgramDosPath = "C:\\MERIX.OVL";

constexpr std::uint32_t kPsp = 0x1000;
constexpr std::uint32_t kPspSize = 256;
constexpr std::uint32_t kEnvironment = 0x1200;
constexpr std::size_t kCommandTailMax = 126;

void build_program_segment_prefix(const char* tail) {
  // Clears the whole prefix first, so that the fields not set below read as zero.
  for (std::uint32_t i = 0; i < kPspSize; ++i) wr8(kPsp + i, 0);
  wr8(kPsp + 0x00, 0xCD);  // INT 20h
  wr8(kPsp + 0x01, 0x20);
  // DOS keeps the environment's segment at offset 2Ch; here it is a selector, as the program runs
  // in protected mode.
  wr16(kPsp + 0x2C, kEnvironmentSelector);
  const std::size_t length = std::min(std::strlen(tail), kCommandTailMax);
  // The count covers the space written before the tail but not the closing 0Dh: an empty tail
  // counts 1, "abc" counts 4.
  wr8(kPsp + 0x80, static_cast<std::uint8_t>(length + 1));
  wr8(kPsp + 0x81, ' ');
  guest_copy_in(kPsp + 0x82, tail, length);
  wr8(kPsp + 0x82 + static_cast<std::uint32_t>(length), 0x0D);
}

void build_environment() {
  // NUL-terminated strings, an empty string, a count and the program path.
  static constexpr char kStrings[] =
      "PATH=C:\\\0COMSPEC=C:\\COMMAND.COM\0DOS4G=QUIET\0DOS4GPATH=.;..;\0";
  // Pins the size that the offsets below rely on. The literal's own NUL is byte 61 and serves as
  // the empty string that ends the list; after a change to the strings, 61 and 63 must change too.
  static_assert(sizeof kStrings == 61);
  guest_copy_in(kEnvironment, kStrings, sizeof kStrings);
  // The count is a 16-bit word at offsets 61 and 62, so the program path starts at 63.
  wr16(kEnvironment + 61, 0x0001);
  guest_copy_in(kEnvironment + 63, kProgramDosPath, std::strlen(kProgramDosPath) + 1);
}

void set_start_registers(std::uint32_t stack) {
  reset_cpu_state(g_cpu);
  g_cpu.esp = stack;
  rt_load_segment(SegmentRegister::cs, kFlatCodeSelector);
  rt_load_segment(SegmentRegister::ds, kFlatDataSelector);
  rt_load_segment(SegmentRegister::ss, kFlatDataSelector);
  rt_load_segment(SegmentRegister::fs, 0);
  rt_load_segment(SegmentRegister::gs, 0);
  // The program finds its prefix through ES; DS and SS share the flat data selector, so stack
  // addresses also work as data pointers.
  rt_load_segment(SegmentRegister::es, kPspSelector);
}

GameRecordsReset g_game_records_reset = nullptr;

bool g_running_program = false;
bool g_window_closed = false;

// While the runner runs the guest program, a termination signal or a close
// of the window waits for the poll, which ends the program in order.
class GuestProgramRun {
 public:
  GuestProgramRun() {
    // Forgets a close noted before this run, which would otherwise end the program at its first
    // poll.
    g_window_closed = false;
    g_running_program = true;
    defer_termination_signals(true);
  }
  // Runs on a normal return and also while GuestProgramExit unwinds, so signals are no longer
  // deferred once the program has ended either way.
  ~GuestProgramRun() {
    defer_termination_signals(false);
    g_running_program = false;
  }
  GuestProgramRun(const GuestProgramRun&) = delete;
  GuestProgramRun& operator=(const GuestProgramRun&) = delete;
};

}  // namespace

CommandLine parse_command_line(int argc, const char* const* argv,
                               const std::string& default_root) {
  CommandLine line;
  line.game_root = default_root;
  constexpr std::string_view kRootAssignment = "--root=";
  // Starts at 1 to pass over the program's own name. A repeated option overrides the earlier one.
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (argument == "--help" || argument == "-h") {
      line.help = true;
      continue;
    }
    if (argument.starts_with(kRootAssignment)) {
      // "--root=/games" gives "/games"; "--root=" gives an empty root, not the default.
      line.game_root = argument.substr(kRootAssignment.size());
      continue;
    }
    const bool is_root = argument == "--root";
    const bool is_state = argument == "--state";
    if (!is_root && !is_state) {
      line.ignored.emplace_back(argument);
      continue;
    }
    // An option in last place has no value to take, so it is reported as ignored and its setting
    // stays as it was.
    if (i + 1 >= argc) {
      line.ignored.emplace_back(argument);
      break;
    }
    if (is_root) {
      line.game_root = argv[i + 1];
    } else {
      // Read as hexadecimal: "1F" is 31, and text without hexadecimal digits gives 0.
      line.state = static_cast<std::uint32_t>(std::strtoul(argv[i + 1], nullptr, 16));
    }
    // Steps over the value, whatever it looks like: in "--root --help" the directory is "--help"
    // and no help is asked for.
    ++i;
  }
  return line;
}

std::string ignored_arguments_line(const CommandLine& line) {
  if (line.ignored.empty()) return "";
  std::string text = "merix: ignored:";
  const char* separator = " ";
  for (const std::string& argument : line.ignored) {
    text += separator + argument;
    // The first argument follows a space and the later ones a comma, so a and b read "ignored: a,
    // b".
    separator = ", ";
  }
  return text + " (merix --help lists the options)";
}

int rt_run_game(std::uint32_t /*state*/) { return rt_run_program(kProgramName, ""); }

int rt_run_program(const char* name, const char* tail) {
  if (strcasecmp(name, kProgramName) != 0) rt_fatal_before_start("unknown program %s", name);
  rt_log_printf("==== %s %s\n", kProgramName, tail);

  // Guest memory comes first, because the resets and the loader below work on it.
  if (!guest_memory_reset()) rt_fatal_before_start("cannot commit guest memory");
  reset_guest_faults();
  rt_reset_machine();
  rt_dos_reset();
  g_sound_card.reset(name);
  rt_bind_guest_map();

  // The installer may have written the name in any case.
  const std::string path = rt_dos_host_path(kProgramDosPath, false).host;
  LeLoadResult image;
  const LeLoadStatus load = rt_load_le_image(path, image);
  if (load == LeLoadStatus::missing) {
    rt_fatal_before_start(
        "Could not load %s.\nRun setup first to install the game from your Velmora CD.",
        path.c_str());
  }
  if (load != LeLoadStatus::ok)
    rt_fatal_before_start("%s %s", path.c_str(), le_load_fault(load, image.read_error).c_str());
  // A file that loads well can still be another program; an empty fault text means that it passed.
  const std::string fault = game_executable_fault(image);
  if (!fault.empty()) {
    rt_fatal_before_start("%s is not the game's executable: %s (install the game again)",
                          path.c_str(), fault.c_str());
  }
  // The image's first object is taken as the code: the range runs from its base to its base plus
  // its size.
  rt_set_code_range(image.bases[0], image.bases[0] + image.sizes[0]);
  rt_log_printf("loaded %s: entry %08x stack %08x\n", kProgramName, image.entry, image.stack);
  rt_bind_program_entry(image.entry);

  build_program_segment_prefix(tail);
  build_environment();
  rt_dos_set_program_directory(kProgramDosPath);
  set_start_registers(image.stack);

  int exit_code = 0;
  try {
    // Lives inside the try block, so it is already destroyed when the handler below runs.
    const GuestProgramRun run;
    rt_call_guest(image.entry);
    rt_log_printf("%s returned from its entry point\n", kProgramName);
    // Keeps the low byte, as a DOS exit code has eight bits: EAX 0x1234 ends with 0x34.
    exit_code = static_cast<int>(g_cpu.eax & 0xFF);
  } catch (const GuestProgramExit& exit) {
    rt_log_printf("==== %s exit %d\n", kProgramName, exit.code);
    exit_code = exit.code;
  }
  return rt_program_exit_status(exit_code);
}

void rt_reset_machine() {
  reset_descriptors_and_memory();
  reset_bios_data_area();
  reset_pm_vectors();
  reset_timer();
  reset_keyboard_interrupts();
  reset_key_queue();
  g_host_window.reset_events();
  reset_mouse_driver();
  g_host_pointer = HostPointer{};
  // An exit thrown by a handler inside a poll unwinds past the line that drops the guard. Without
  // this reset the next program's polls would all return at once.
  reset_poll_guard();
  reset_game_fatal_error();
  // Null until a binder installs a reset; then there are no records to put back.
  if (g_game_records_reset != nullptr) g_game_records_reset();
  forget_entered_entries();
}

void rt_set_game_records_reset(GameRecordsReset reset) { g_game_records_reset = reset; }

void rt_exit_guest_program(std::uint8_t code) { throw GuestProgramExit{code}; }

void rt_request_program_end_on_close() {
  rt_log_printf("window closed\n");
  g_window_closed = true;
}

void rt_end_program_if_requested() {
  // Outside a run nothing would catch the exception, so the request is left alone.
  if (!g_running_program) return;
  // The signal is tested first and wins over a closed window; signal 15 ends the program with code
  // 143.
  if (const int signal = noted_termination_signal(); signal != 0) {
    rt_log_printf("ended by signal %d\n", signal);
    rt_exit_guest_program(static_cast<std::uint8_t>(128 + signal));
  }
  if (g_window_closed) rt_exit_guest_program(0);
}
