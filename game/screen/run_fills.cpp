#include "game/screen/run_fills.h"

#include <array>
#include <optional>

#include "game/binding/game_function.h"
#include "game/screen/frame_globals.h"
#include "game/screen/guest_runs.h"
#include "runtime/machine/cpu_state.h"
#include "runtime/machine/guest_memory.h"

namespace {

// The unrolled stores: 32 word stores of 3 instruction bytes each, an entry
// before every store and one after the last.
constexpr std::uint32_t kUnrolledStores = 32;
constexpr std::uint32_t kStoreEntryBytes = 3;
constexpr std::int64_t kStoreBlockBytes = 4 * kUnrolledStores;


// The unrolled-store entry that leaves `stores` word stores.
std::uint32_t entry_storing(std::uint32_t stores) {
  return guest_address_of(GameFn::store_words_unrolled_32) +
         kStoreEntryBytes * (kUnrolledStores - stores);
}

// The bytes after the 128-byte blocks of a run of `count` bytes (1 or more):
// 1 to 128.
std::int64_t tail_of(std::int64_t count) {
  return count - (count - 1) / kStoreBlockBytes * kStoreBlockBytes;
}

// A run as a fill takes it from eax, edi and ecx.
struct Run {
  std::uint32_t pattern;
  std::uint32_t to;
  std::int64_t count;
};

// The run, with edi answered past it; none for a count of 0 or less. The
// fills change only the registers they answer in, so they answer straight
// into the CPU record.
std::optional<Run> take_run() {
  const auto count = static_cast<std::int32_t>(g_cpu.ecx);
  if (count <= 0) return std::nullopt;
  const Run run{g_cpu.eax, g_cpu.edi, count};
  g_cpu.edi += g_cpu.ecx;
  return run;
}

}  // namespace

void fill_run_words() {
  const std::optional<Run> run = take_run();
  if (!run) return;
  const std::uint32_t pattern = run->pattern;
  std::uint32_t to = run->to;
  std::int64_t left = run->count;
  if (const std::uint32_t head = bytes_to_alignment(to); head != 0) {
    wr32(to, pattern);
    left -= head;
    if (left <= 0) {
      g_cpu.ebx = register_of(run->count);
      g_cpu.ecx = register_of(left);
      return;
    }
    to += head;
  }
  const std::int64_t tail = tail_of(left);
  const std::int64_t tail_words = (tail + 3) / 4;
  store_pattern_words(to, pattern, static_cast<std::uint64_t>((left - tail) / 4 + tail_words));
  g_cpu.ebx = register_of(tail);
  g_cpu.ecx = entry_storing(register_of(tail_words));
}

void fill_run_exact() {
  const std::optional<Run> run = take_run();
  if (!run) return;
  const std::uint32_t pattern = run->pattern;
  std::uint32_t to = run->to;
  std::int64_t left = run->count;
  if (left > 3) {
    if (const std::uint32_t head = bytes_to_alignment(to); head != 0) {
      wr32(to, pattern);
      to += head;
      left -= head;
    }
    const std::int64_t tail = tail_of(left);
    store_pattern_words(to, pattern, static_cast<std::uint64_t>(left / 4));
    to += register_of(left & ~std::int64_t{3});
    g_cpu.edx = register_of(tail);
    g_cpu.esi = entry_storing(register_of(tail / 4));
    left &= 3;
  }
  g_cpu.ecx = register_of(left);
  // The last bytes: a 16-bit store for two or three, then a byte for one or
  // three, each starting with the pattern's low byte.
  if (left >= 2) wr16(to, static_cast<std::uint16_t>(pattern));
  if (left == 3) wr8(to + 2, static_cast<std::uint8_t>(pattern));
  if (left == 1) wr8(to, static_cast<std::uint8_t>(pattern));
}

void store_words_unrolled() {
  const std::uint32_t entry = guest_address_of(g_current_game_function->self);
  const std::uint32_t skipped = (entry - entry_storing(kUnrolledStores)) / kStoreEntryBytes;
  store_pattern_words(g_cpu.edi, g_cpu.eax, kUnrolledStores - skipped);
}

void remap_frame(std::uint32_t table) {
  std::array<std::uint8_t, 256> map{};
  guest_copy_out(map.data(), table, map.size());
  const std::int64_t bytes = std::int64_t{rds32(kScreenPitch)} * rds32(kScreenHeight);
  if (bytes <= 0) return;
  const std::uint32_t frame = rd32(kScreenFrame);
  std::uint8_t* pixel = guest_ptr(frame);
  std::uint8_t* const end = pixel + guest_length_within(frame, static_cast<std::uint64_t>(bytes));
  for (; pixel != end; ++pixel) *pixel = map[*pixel];
}
