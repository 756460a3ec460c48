// A fresh guest machine for every test: guest memory reserved once per test
// program and zeroed for each test, the CPU record reset, the machine reset
// (which also puts back the guest program's host-side records, such as its
// library's heap and streams), the guest-to-host map bound, first-touch faults served, the log written to a file of the
// test's own, and environment variables that the test sets or removes put
// back as they were after it.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "runtime/machine/cpu_state.h"
#include "runtime/machine/program.h"

class GuestMachineTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Everything the runtime logged since the test began, and how often a
  // text occurs in it.
  std::string log_text() const;
  std::size_t log_count(std::string_view what) const;

  // Sets or removes an environment variable until the end of the test.
  void set_env(const char* name, const char* value);
  void unset_env(const char* name);

  // Guest stack for calls made by the test; esp starts here.
  static constexpr std::uint32_t kTestStackTop = 0x00800000;

 private:
  std::string log_path_;
  // Each variable the test changed, with its value before (none: unset).
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_env_;
  void save_env(const char* name);
};

// Writes bytes or a NUL-terminated text into guest memory.
void poke_bytes(std::uint32_t address, const std::vector<std::uint8_t>& bytes);
void poke_text(std::uint32_t address, std::string_view text);
void poke_words(std::uint32_t address, const std::vector<std::uint32_t>& words);
void poke_floats(std::uint32_t address, const std::vector<float>& values);
std::string peek_text(std::uint32_t address);
// The `length` bytes of guest memory at `address`, as bytes or as a string
// (NULs and all, where peek_text stops at the first).
std::vector<std::uint8_t> peek_bytes(std::uint32_t address, std::size_t length);
std::string peek_string(std::uint32_t address, std::size_t length);
// Runs `call` and expects the game to end inside it; the end leaves the
// guest stack where it was, so esp is put back as it was before the call.
template <typename Call>
void expect_game_end(Call call) {
  const std::uint32_t esp = g_cpu.esp;
  EXPECT_THROW(call(), GuestProgramExit);
  g_cpu.esp = esp;
}

// Makes the variables ("NAME=value" each) the program's environment: the
// block of the environment selector, named in the program segment prefix.
void poke_guest_environment(const std::vector<std::string>& variables);

// The general registers other than esp, as a register routine takes and
// answers them.
struct GeneralRegisters {
  std::uint32_t eax, ecx, edx, ebx, ebp, esi, edi;
  friend bool operator==(const GeneralRegisters&, const GeneralRegisters&) = default;
};
GeneralRegisters general_registers();
void load_general_registers(const GeneralRegisters& registers);
std::ostream& operator<<(std::ostream& out, const GeneralRegisters& registers);

// Sets the general registers other than esp to distinct values that no
// routine writes, so that a test sees which ones a routine changed.
void poison_general_registers();
// Expects the general registers other than esp of `actual` to be those of
// `expected`.
void expect_general_registers(const GuestCpuState& actual, const GuestCpuState& expected);
