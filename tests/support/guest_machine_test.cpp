/*
 * Brings the guest machine to a known state around each test and gives tests short ways to fill
 * and read guest memory and registers. SetUp prepares memory and fault handling, then the log,
 * then the CPU record and the guest map; TearDown restores the environment and releases the
 * bindings. The helpers outside the class work on the global CPU record and guest memory, so they
 * rely on SetUp having run.
 */
#include "tests/support/guest_machine_test.h"

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "game/binding/game_function.h"
#include "runtime/machine/cpu_state.h"
#include "runtime/machine/descriptors.h"
#include "runtime/machine/dispatch.h"
#include "runtime/machine/guest_faults.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/guest_pointers.h"
#include "runtime/machine/log.h"
#include "runtime/machine/poll.h"
#include "runtime/machine/program.h"
#include "runtime/machine/interrupts.h"

namespace {

// A unit test never shows an error box; one that checks the box sets its own.
int keep_error_box_closed(std::uint32_t, const char*, const char*, SDL_Window*) { return 0; }

}  // namespace

// A failed ASSERT leaves this method at once, and GoogleTest then skips the test body but still
// calls TearDown.
void GuestMachineTest::SetUp() {
  set_error_box_function(&keep_error_box_closed);
  ASSERT_TRUE(guest_memory_reserve());
  ASSERT_TRUE(install_host_fault_handler(&rt_exception_handler));
  ASSERT_TRUE(guest_memory_reset());
  reset_guest_faults();

  const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = std::string(info->test_suite_name()) + "_" + info->name();
  // Names of parameterised tests contain slashes, which would be read as folders in the log's
  // path.
  std::replace(name.begin(), name.end(), '/', '_');
  // The process id keeps test programs running side by side from sharing a log.
  log_path_ = ::testing::TempDir() + "merix_" + name + "_" + std::to_string(getpid()) + ".log";
  rt_log_open(log_path_);
  rt_set_code_range(0, 0);

  allow_poll_timer(false);
  rt_reset_machine();
  reset_cpu_state(g_cpu);
  // Must follow the reset of the CPU record, so that the test's stack top is the value that stays.
  g_cpu.esp = kTestStackTop;
  g_pending_return = 0;
  g_poll_flag.store(0);
  g_current_game_function = nullptr;
  g_real_mode = RealModeContext{};
  rt_bind_guest_map();
}

void GuestMachineTest::TearDown() {
  // Newest first, so a variable changed twice ends with its first value.
  for (auto saved = saved_env_.rbegin(); saved != saved_env_.rend(); ++saved) {
    const auto& [name, value] = *saved;
    if (value) setenv(name.c_str(), value->c_str(), 1);
    else unsetenv(name.c_str());
  }
  saved_env_.clear();
  rt_unbind_guest_map();
  unbind_game_functions();
  // Points the log elsewhere before its file is removed.
  rt_log_open("/dev/null");
  unlink(log_path_.c_str());
  set_error_box_function(nullptr);
}

std::string GuestMachineTest::log_text() const {
  std::ifstream in(log_path_);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The search resumes one character after each hit, so overlapping matches count: "aa" occurs twice
// in "aaa".
std::size_t GuestMachineTest::log_count(std::string_view what) const {
  const std::string text = log_text();
  std::size_t count = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
    ++count;
  return count;
}

// Call this before changing the variable. The value is copied because getenv's pointer may not
// survive a later setenv; an unset variable is kept as nullopt, distinct from an empty one.
void GuestMachineTest::save_env(const char* name) {
  const char* value = getenv(name);
  saved_env_.emplace_back(name, value != nullptr ? std::optional<std::string>(value) : std::nullopt);
}

void GuestMachineTest::set_env(const char* name, const char* value) {
  save_env(name);
  setenv(name, value, 1);
}

void GuestMachineTest::unset_env(const char* name) {
  save_env(name);
  unsetenv(name);
}

void poke_bytes(std::uint32_t address, const std::vector<std::uint8_t>& bytes) {
  guest_copy_in(address, bytes.data(), bytes.size());
}

// Writes text.size() + 1 bytes, so the destination needs room for the NUL.
void poke_text(std::uint32_t address, std::string_view text) {
  guest_copy_in(address, text.data(), text.size());
  wr8(address + static_cast<std::uint32_t>(text.size()), 0);
}

void poke_words(std::uint32_t address, const std::vector<std::uint32_t>& words) {
  for (std::size_t i = 0; i < words.size(); ++i)
    wr32(address + 4 * static_cast<std::uint32_t>(i), words[i]);
}

void poke_floats(std::uint32_t address, const std::vector<float>& values) {
  for (std::size_t i = 0; i < values.size(); ++i)
    wrf32(address + 4 * static_cast<std::uint32_t>(i), values[i]);
}

// Reads on until a zero byte, so the text in guest memory must be terminated.
std::string peek_text(std::uint32_t address) {
  std::string text;
  for (char c; (c = static_cast<char>(rd8(address))) != '\0'; ++address) text += c;
  return text;
}

std::vector<std::uint8_t> peek_bytes(std::uint32_t address, std::size_t length) {
  std::vector<std::uint8_t> bytes(length);
  guest_copy_out(bytes.data(), address, length);
  return bytes;
}

std::string peek_string(std::uint32_t address, std::size_t length) {
  std::string bytes(length, '\0');
  guest_copy_out(bytes.data(), address, length);
  return bytes;
}

// Lays the strings end to end, each with its NUL, and closes the block with one more. "A=1" and
// "B=2" take offsets 0 to 3 and 4 to 7, with the closing NUL at 8.
void poke_guest_environment(const std::vector<std::string>& variables) {
  constexpr std::uint32_t kEnvironmentSelectorInPrefix = 0x2C;
  wr16(rt_selector_base(kPspSelector) + kEnvironmentSelectorInPrefix, kEnvironmentSelector);
  std::uint32_t at = rt_selector_base(kEnvironmentSelector);
  for (const std::string& variable : variables) {
    poke_text(at, variable);
    at += static_cast<std::uint32_t>(variable.size()) + 1;
  }
  wr8(at, 0);
}

GeneralRegisters general_registers() {
  return {g_cpu.eax, g_cpu.ecx, g_cpu.edx, g_cpu.ebx, g_cpu.ebp, g_cpu.esi, g_cpu.edi};
}

// Leaves esp alone, so a test can load registers without moving its stack.
void load_general_registers(const GeneralRegisters& registers) {
  g_cpu.eax = registers.eax;
  g_cpu.ecx = registers.ecx;
  g_cpu.edx = registers.edx;
  g_cpu.ebx = registers.ebx;
  g_cpu.ebp = registers.ebp;
  g_cpu.esi = registers.esi;
  g_cpu.edi = registers.edi;
}

std::ostream& operator<<(std::ostream& out, const GeneralRegisters& r) {
  return out << std::hex << "eax=" << r.eax << " ecx=" << r.ecx << " edx=" << r.edx
             << " ebx=" << r.ebx << " ebp=" << r.ebp << " esi=" << r.esi << " edi=" << r.edi;
}

// The values differ from one another, so a routine that swaps two registers is noticed too.
void poison_general_registers() {
  g_cpu.eax = 0xA0A0A0A0;
  g_cpu.ecx = 0xC1C1C1C1;
  g_cpu.edx = 0xD2D2D2D2;
  g_cpu.ebx = 0xB3B3B3B3;
  g_cpu.ebp = 0xE5E5E5E5;
  g_cpu.esi = 0x56565656;
  g_cpu.edi = 0x57575757;
}

// EXPECT rather than ASSERT, so one run reports all the registers that differ.
void expect_general_registers(const GuestCpuState& actual, const GuestCpuState& expected) {
  EXPECT_EQ(actual.eax, expected.eax);
  EXPECT_EQ(actual.ecx, expected.ecx);
  EXPECT_EQ(actual.edx, expected.edx);
  EXPECT_EQ(actual.ebx, expected.ebx);
  EXPECT_EQ(actual.ebp, expected.ebp);
  EXPECT_EQ(actual.esi, expected.esi);
  EXPECT_EQ(actual.edi, expected.edi);
}
