// The video driver file: the library's loader over one file on drive C:,
// with the listing shown (the BIOS clock moves on at each look), then the
// release. The loader's heap block lies between guard bytes and the DOS
// memory above the last block holds a pattern: a write outside the heap
// block or the DOS block is a finding, as is a release that does not put
// the int 10h vector back.
// Input: the driver file.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "fuzz/fuzz_target.h"
#include "fuzz/game_machine.h"
#include "fuzz/scratch_files.h"
#include "runtime/machine/function_table.h"
#include "game/binding/game_function.h"
#include "game/crt/heap.h"
#include "game/video/video_driver_file.h"
#include "runtime/machine/cpu_state.h"
#include "runtime/machine/descriptors.h"
#include "runtime/machine/guest_heap.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/video/driver_image_builder.h"

namespace {

constexpr std::uint16_t kFuzzCodeSelector = 0x10;
constexpr std::uint16_t kFuzzDataSelector = 0x18;
constexpr std::uint32_t kName = 0x4F091A;

// The one heap block of a load, between guards.
constexpr std::uint32_t kImageBlock = 0x20000000;
constexpr std::uint32_t kGuardBytes = 64;
constexpr std::uint32_t kLargestBlock = 0x01000000;
constexpr std::uint8_t kGuard = 0xA5;
std::uint32_t g_block_size = 0;
bool g_block_live = false;

bool guards_hold(std::uint32_t start, std::uint32_t bytes) {
  const std::uint8_t* first = guest_ptr(start);
  return std::all_of(first, first + bytes, [](std::uint8_t byte) { return byte == kGuard; });
}

// The load's own request; the streams that read the file take their records
// and buffers from the library's heap as usual.
bool asked_by_the_load() {
  const GameFunctionFrame* caller = g_current_game_function->outer;
  return caller != nullptr && caller->self == GameFn::video_config_load;
}

std::uint32_t guarded_malloc(std::uint32_t size) {
  if (!asked_by_the_load()) return crt_malloc(size);
  if (g_block_live) fail("a second heap block while the first lives");
  if (size > kLargestBlock) return 0;
  g_block_size = size;
  g_block_live = true;
  std::memset(guest_ptr(kImageBlock - kGuardBytes), kGuard, kGuardBytes);
  std::memset(guest_ptr(kImageBlock + size), kGuard, kGuardBytes);
  return kImageBlock;
}

void guarded_free(std::uint32_t block) {
  if (!asked_by_the_load()) return crt_free(block);
  if (!g_block_live || block != kImageBlock) fail("free of no live block", block);
  g_block_live = false;
}

void check_heap_guards() {
  if (!guards_hold(kImageBlock - kGuardBytes, kGuardBytes) ||
      !guards_hold(kImageBlock + g_block_size, kGuardBytes))
    fail("write outside the heap block", g_block_size);
}

// The BIOS clock read by the listing's wait: 35 ticks on at each look.
std::uint32_t g_ticks = 0;
std::uint32_t moving_far_peek32(std::uint32_t, std::uint32_t) { return g_ticks += 35; }

// The library's globals start at zero in every run of the program: the
// staging block and the selectors it keeps, and the loaded image's records.
void clear_video_library_globals() {
  guest_zero_range(0x568A18, 0x3C);
  guest_zero_range(0x56CF44, 0x28);
  guest_zero_range(0x6115FC, 0x14);
}

}  // namespace

FUZZ_TARGET(video_driver_file_fuzz)(const std::uint8_t* data, std::size_t size) {
  reset_game_machine();
  clear_video_library_globals();
  rt_load_segment(SegmentRegister::cs, kFuzzCodeSelector);
  for (SegmentRegister reg : {SegmentRegister::ds, SegmentRegister::es, SegmentRegister::fs,
                              SegmentRegister::gs, SegmentRegister::ss})
    rt_load_segment(reg, kFuzzDataSelector);
  write_scratch_file(game_cd_folder().parent_path() / "hd" / kTestDriverFileName, data, size);
  for (const DataImageText& text : driver_file_texts()) poke_text(text.address, text.text);
  for (const DataImageWord& word : driver_file_words()) wr32(word.address, word.value);
  wr32(kQuietMarker, 0);
  static const ScopedGameFunction fakes[] = {
      {GameFn::malloc, &game_function<&guarded_malloc>},
      {GameFn::free, &game_function<&guarded_free>},
      {GameFn::far_peek32, &game_function<&moving_far_peek32>},
  };
  g_block_live = false;
  g_block_size = 0;
  const std::uint32_t dos_pattern = g_dos_memory_pointer;
  std::memset(guest_ptr(dos_pattern), kGuard, kDosMemoryEnd - dos_pattern);
  const std::uint32_t bios_vector = g_real_mode_vectors[0x10];

  std::uint32_t loaded = 0;
  ran_to_its_end([&loaded] { loaded = game_call<GameFn::video_config_load>(kName, 1u); });
  if (g_block_size != 0) check_heap_guards();
  if (loaded == 1 && g_block_live) fail("a loaded image's heap block was not released");
  if (!guards_hold(g_dos_memory_pointer, kDosMemoryEnd - g_dos_memory_pointer))
    fail("write outside the DOS blocks", g_dos_memory_pointer);
  if (loaded == 1) {
    game_call<GameFn::video_config_release>();
    if (g_real_mode_vectors[0x10] != bios_vector) fail("the int 10h vector stayed moved");
  }
  return 0;
}
