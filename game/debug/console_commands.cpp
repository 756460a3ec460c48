/*
 * Prints figures from fixed guest addresses on the debug console, each with its own format text
 * from the data image. The counters are read as they stand, while the memory figures are first
 * requested from DPMI through the library's int386x and then read from the record it fills.
 */
#include "game/debug/console_commands.h"

#include <array>
#include <cstdint>

#include "game/binding/game_function.h"
#include "game/crt/interrupt_calls.h"
#include "runtime/machine/cpu_state.h"
#include "runtime/machine/guest_memory.h"

namespace {

// Both members are guest addresses: the word is read when the command runs, the format is passed
// on as it is.
struct PrintedWord {
  std::uint32_t word;
  std::uint32_t format;
};

// Three words that nothing in the game writes, with their formats.
constexpr std::array<PrintedWord, 3> kCounters = {{
    {0x60FA50, 0x4F2474},
    {0x60FA54, 0x4F2490},
    {0x60FA58, 0x4F24AC},
}};

// The 48-byte record that DPMI function 0500h fills: nine figures, then
// reserved bytes.
constexpr std::uint32_t kFreeMemoryRecord = 0x60FA1C;
// Entry i prints the figure at byte 4 * i of the record, so the order matters: the ninth reads
// offset 32, and the bytes from 36 on are not printed.
constexpr std::array<std::uint32_t, 9> kFreeMemoryFormats = {
    0x4F24C8, 0x4F24F5, 0x4F2522, 0x4F254F, 0x4F257C, 0x4F25A9, 0x4F25D6, 0x4F2603, 0x4F2630,
};

constexpr std::uint32_t kDpmiVector = 0x31;
constexpr std::uint32_t kGetFreeMemoryInformation = 0x0500;
// Places in the library's register and segment blocks.
constexpr std::uint32_t kBlockEax = 0;
constexpr std::uint32_t kBlockEdi = 20;
constexpr std::uint32_t kSegmentsEs = 0;

// The register block and the segment block lie back to back in one guest frame, so a single memset
// clears both and no stale stack bytes reach the interrupt.
void ask_free_memory_information() {
  GuestFrame frame(kRegisterBlockBytes + kSegmentBlockBytes);
  const std::uint32_t registers = frame.address();
  const std::uint32_t segments = registers + kRegisterBlockBytes;
  game_call<GameFn::memset>(registers, 0u, kRegisterBlockBytes + kSegmentBlockBytes);
  wr32(registers + kBlockEax, kGetFreeMemoryInformation);
  // DPMI takes the address of the record in ES:EDI, so EDI holds its offset and ES, set below, the
  // program's data segment.
  wr32(registers + kBlockEdi, kFreeMemoryRecord);
  wr16(segments + kSegmentsEs, g_cpu.ds);
  // The same block serves as input and output, so the returned registers overwrite the request.
  game_call<GameFn::int386x>(kDpmiVector, registers, registers, segments);
}

}  // namespace

void debug_show_counters() {
  for (const PrintedWord& counter : kCounters)
    game_call<GameFn::debug_printf>(counter.format, rd32(counter.word));
}

void debug_show_dpmi_memory() {
  // Must come first: the loop only reads what this call left in the record.
  ask_free_memory_information();
  for (std::uint32_t i = 0; i < kFreeMemoryFormats.size(); ++i)
    game_call<GameFn::debug_printf>(kFreeMemoryFormats[i], rd32(kFreeMemoryRecord + 4 * i));
}
