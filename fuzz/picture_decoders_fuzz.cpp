// The picture library's decoders as the picture cache runs them: the file is
// a resource member opened through the picture stream, and the decoder fills
// a record. The decoders' blocks come from a heap that keeps guard bytes
// around each block; the target stops on a write past a block or into the
// guarded bytes around the decoders' work areas, on a release of something
// not allocated, on a failure that leaves a block allocated, and on a decoded
// picture whose pixel block holds fewer than width x height bytes.
// Input: the decoder (GIF, IFF ILBM or PCX by the first byte modulo 3), then
// the file.

#include "fuzz/fuzz_input.h"
#include "fuzz/fuzz_target.h"
#include "fuzz/game_machine.h"
#include "game/binding/game_function.h"
#include "game/pictures/decoded_image.h"
#include "game/pictures/gif_decoder.h"
#include "game/pictures/pcx_decoder.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/program.h"
#include "tests/game/pictures/picture_data.h"
#include "tests/game/support/game_function_fakes.h"
#include "tests/game/support/memory_resources.h"
#include "tests/game/support/shell_heap_fakes.h"

namespace {

constexpr GameFn kDecoders[] = {GameFn::picture_decode_gif, GameFn::picture_decode_ilbm,
                                GameFn::picture_decode_pcx};
constexpr std::uint32_t kRecord = 0x40000;
constexpr std::uint32_t kRecordBytes = 20;
constexpr std::uint8_t kUntouched = 0xCC;

// Bytes around the work areas (the PCX header, the line buffer and the GIF
// dictionary and stack, which lie together) that no decoder writes.
struct Watched {
  std::uint32_t address, size;
};
constexpr Watched kWatched[] = {{kPcxHeader - 64, 64}, {kGifStack + kGifDictionarySize, 64}};
constexpr std::uint8_t kWatchedByte = 0x5A;

void install_fakes() {
  static GameFunctionFakes fakes;
  [[maybe_unused]] static const bool installed = [] {
    fakes.install(memory_resource_bindings());
    fakes.install(shell_heap_fake_bindings());
    return true;
  }();
}

const HeapBlock* live_block(std::uint32_t address) {
  for (const HeapBlock& block : g_shell_fakes.blocks)
    if (block.address == address && !block.freed) return &block;
  return nullptr;
}

void check(std::uint32_t status) {
  if (!overrun_heap_blocks().empty()) fail("a write outside a heap block");
  if (!g_shell_fakes.bad_frees.empty()) fail("a release of a block not allocated");
  for (const Watched& watched : kWatched)
    for (std::uint32_t i = 0; i < watched.size; ++i)
      if (rd8(watched.address + i) != kWatchedByte) fail("a write outside the work areas");
  if (status != 0) {
    if (!live_heap_blocks().empty()) fail("a failed decode left a block allocated");
    return;
  }
  // A file without an image leaves the record's pixels untouched.
  const HeapBlock* pixels = live_block(rd32(kRecord + kImagePixels));
  if (pixels == nullptr) return;
  const std::uint64_t shown =
      std::uint64_t{rd16(kRecord + kImageWidth)} * rd16(kRecord + kImageHeight);
  if (pixels->size < shown) fail("fewer pixel bytes than width x height");
}

}  // namespace

FUZZ_TARGET(picture_decoders_fuzz)(const std::uint8_t* data, std::size_t size) {
  FuzzInput input(data, size);
  const std::span<const std::uint8_t> choice = input.take_bytes(1);
  const GameFn decoder = kDecoders[choice.empty() ? 0 : choice[0] % 3];
  const std::span<const std::uint8_t> file = input.rest();

  reset_game_machine();
  install_fakes();
  g_memory_resources = {};
  g_memory_resources.members["PICTURE.DAT"] = Bytes(file.begin(), file.end());
  reset_shell_heap_fakes(true);
  poke_picture_library_data();
  for (const Watched& watched : kWatched)
    for (std::uint32_t i = 0; i < watched.size; ++i) wr8(watched.address + i, kWatchedByte);
  for (std::uint32_t i = 0; i < kRecordBytes; ++i) wr8(kRecord + i, kUntouched);

  try {
    if (game_call<GameFn::picture_stream_open>(guest_text_copy("D:\\ART\\PICTURE.DAT"),
                                               kReadModeText) != 1)
      fail("the member did not open");
    const std::uint32_t status =
        game_call_address(game_function_info(decoder).guest_address, kRecord) & 0xFFFF;
    game_call<GameFn::picture_stream_close>();
    check(status);
  } catch (const GuestProgramExit&) {
    fail("the game ended");
  }
  return 0;
}
