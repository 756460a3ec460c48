// The guest machine that a fuzz target runs the game's functions on, set up
// as the tests' fixtures set it up: guest memory with its fault handler, the
// game's functions bound, drives C: and D: in a scratch game root (the `hd`
// and `cd` folders), and fakes of the neighbours that are not built yet: a
// silent sound service and the shell's debug print and fatal error (which
// ends the guest program by throwing GuestProgramExit).
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>

#include "runtime/machine/cpu_state.h"
#include "runtime/machine/program.h"

// Before each input (the first call also sets the machine up): the machine's
// state and the CPU record afresh, no open DOS files, and the library as its
// start-up leaves it, with an empty heap.
void reset_game_machine();

// The game root's folder of drive D:.
std::filesystem::path game_cd_folder();

// A NUL-terminated copy of the text in guest memory, in an area of the
// harness's own that each reset gives back.
std::uint32_t guest_text_copy(std::string_view text);

// Writes the text and a NUL at `address`, where game code reads a text of
// the game's data.
void poke_text(std::uint32_t address, std::string_view text);

// The game's allocation served by the tests' guarded heap fake, started
// afresh (the fakes are installed at the first call): a target then sees a
// write outside a block through overrun_heap_blocks().
void use_guarded_heap();

// The guarded heap's live blocks with their bytes, by address: two of them
// differ when a call allocated, freed or wrote a block in between.
std::map<std::uint32_t, std::string> live_heap_contents();

// Stops the run with a finding: what broke, and the value that shows it.
[[noreturn]] void fail(const char* what);
[[noreturn]] void fail(const char* what, std::uint32_t value);

// Runs `call`; false when the game ended itself (its fatal error), which is
// an answer too.
template <typename Call>
bool ran_to_its_end(Call call) {
  const std::uint32_t esp = g_cpu.esp;
  try {
    call();
    return true;
  } catch (const GuestProgramExit&) {
    g_cpu.esp = esp;
    return false;
  }
}
