/*
 * Sets up one guest machine for the whole process and brings it back to a known state for each
 * input. The first reset_game_machine call binds the game's functions and installs the fakes;
 * later calls only reset state. Texts and the guarded heap build on that machine, so a target
 * resets first, then asks for the heap and copies its texts. The fail functions abort, which is
 * how a finding reaches the fuzzer.
 */
#include "fuzz/game_machine.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <utility>
#include <vector>

#include "bench/support/guest_machine.h"
#include "fuzz/scratch_files.h"
#include "game/all_bindings/bind_game_functions.h"
#include "runtime/machine/function_table.h"
#include "game/binding/game_function.h"
#include "game/crt/startup.h"
#include "game/crt/stream_records.h"
#include "tests/game/support/shell_heap_fakes.h"
#include "runtime/machine/dispatch.h"
#include "runtime/machine/dos_file_state.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/log.h"
#include "runtime/machine/program.h"
#include "tests/game/support/shell_service_fakes.h"

namespace {

constexpr std::uint32_t kTextArea = 0x30000;
constexpr std::uint32_t kTextAreaSize = 0x10000;

std::uint32_t g_next_text = kTextArea;

void silent_sound_service() {}

void start_game_machine() {
  // A fatal error of the runtime ends the process without a report of the
  // fuzzer's: its message is in the runtime's log, and no error box opens.
  const std::filesystem::path log = scratch_folder() / "merix.log";
  rt_log_open(log.string());
  std::fprintf(stderr, "merix fuzz: the runtime logs to %s\n", log.c_str());
  setenv("MX_HIDDEN", "1", 1);
  rt_set_game_records_reset(&crt_reset_library);
  prepare_guest_machine();
  rt_bind_guest_map();
  bind_game_functions();
  g_game_root = (scratch_folder() / "game").string();
  std::filesystem::create_directories(game_cd_folder());
  std::filesystem::create_directories(scratch_folder() / "game" / "hd");

  // Static, so that the scoped bindings outlive this function; as locals they would be destroyed
  // on return.
  static std::vector<std::unique_ptr<ScopedGameFunction>> fakes;
  fakes.push_back(std::make_unique<ScopedGameFunction>(
      GameFn::sound_service, &game_function<&silent_sound_service>));
  for (const GameBinding& fake : shell_service_fake_bindings())
    fakes.push_back(std::make_unique<ScopedGameFunction>(fake.function, fake.host));
}

}  // namespace

void reset_game_machine() {
  [[maybe_unused]] static const bool started = (start_game_machine(), true);
  rt_reset_machine();
  reset_cpu_state(g_cpu);
  g_cpu.esp = 0x800000;
  // An input may end by GuestProgramExit thrown through game code, so whatever such a call left in
  // these globals is cleared here.
  g_pending_return = 0;
  g_current_game_function = nullptr;
  g_service_fakes = {};
  // Later copies overwrite the earlier ones, so an address from guest_text_copy is good only until
  // the next reset.
  g_next_text = kTextArea;
  rt_dos_reset();
  crt_open_standard_streams();
}

std::filesystem::path game_cd_folder() { return scratch_folder() / "game" / "cd"; }

std::uint32_t guest_text_copy(std::string_view text) {
  // The NUL counts too: "rb" at 0x30000 takes three bytes and moves the next text to 0x30003,
  // while a text of 0xFFFF bytes just fills an empty area.
  if (g_next_text + text.size() + 1 > kTextArea + kTextAreaSize) {
    std::fprintf(stderr, "merix fuzz: the harness's guest texts do not fit their area\n");
    std::abort();
  }
  const std::uint32_t address = g_next_text;
  guest_copy_in(address, text.data(), text.size());
  wr8(address + static_cast<std::uint32_t>(text.size()), 0);
  g_next_text += static_cast<std::uint32_t>(text.size()) + 1;
  return address;
}

void poke_text(std::uint32_t address, std::string_view text) {
  guest_copy_in(address, text.data(), text.size());
  wr8(address + static_cast<std::uint32_t>(text.size()), 0);
}

void use_guarded_heap() {
  // The initializer runs once and the fakes stay installed for the rest of the process; only their
  // state starts afresh at each call.
  static const auto heap = [] {
    std::vector<std::unique_ptr<ScopedGameFunction>> installed;
    for (const GameBinding& fake : shell_heap_fake_bindings())
      installed.push_back(std::make_unique<ScopedGameFunction>(fake.function, fake.host));
    return installed;
  }();
  reset_shell_heap_fakes(true);
}

std::map<std::uint32_t, std::string> live_heap_contents() {
  std::map<std::uint32_t, std::string> heap;
  for (const HeapBlock& block : live_heap_blocks()) {
    // The bytes are copied out of guest memory, so a snapshot keeps its contents when the game
    // later writes the block.
    std::string bytes(block.size, '\0');
    guest_copy_out(bytes.data(), block.address, block.size);
    heap[block.address] = std::move(bytes);
  }
  return heap;
}

void fail(const char* what) {
  std::fprintf(stderr, "merix fuzz: %s\n", what);
  std::abort();
}

void fail(const char* what, std::uint32_t value) {
  std::fprintf(stderr, "merix fuzz: %s (%08x)\n", what, value);
  std::abort();
}
