/*
 * Prepares the guest machine for picture tests and runs decoders from a member file to a host copy
 * of their result. Set-up goes from the machine to the fakes to the library's data, and teardown
 * checks the heap before it removes the fakes. Members and heap blocks are kept in global fakes,
 * which is why the static helpers can reach them.
 */
#include "tests/game/pictures/picture_test.h"

#include <algorithm>

#include "game/binding/game_function.h"
#include "game/pictures/decoded_image.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/pictures/picture_data.h"
#include "tests/game/support/heap_expectations.h"

void PictureTest::SetUp() {
  GuestMachineTest::SetUp();
  install_shell_fakes(fakes_);
  reset_shell_heap_fakes(true);
  g_memory_resources = {};
  fakes_.install(memory_resource_bindings());
  poke_picture_library_data();
}

void PictureTest::TearDown() {
  expect_no_heap_overruns();
  EXPECT_TRUE(g_shell_fakes.bad_frees.empty());
  fakes_.clear();
  GuestMachineTest::TearDown();
}

void PictureTest::add_member(const std::string& name, const Bytes& bytes) {
  // A name used again replaces the earlier bytes, so decode can reuse one name.
  g_memory_resources.members[name] = bytes;
}

std::uint32_t PictureTest::open(std::string_view path) {
  return game_call<GameFn::picture_stream_open>(guest_text(path), kReadModeText);
}

void PictureTest::close() { game_call<GameFn::picture_stream_close>(); }

Bytes PictureTest::block_bytes(std::uint32_t address) {
  const auto& blocks = g_shell_fakes.blocks;
  const auto block = std::find_if(blocks.begin(), blocks.end(),
                                  [address](const HeapBlock& b) { return b.address == address; });
  // Just the exact start of a block matches; other addresses, such as that of an unset field, give
  // no bytes.
  return block == blocks.end() ? Bytes{} : peek_bytes(address, block->size);
}

DecodedPicture PictureTest::decode(GameFn decoder, const Bytes& file) {
  add_member("PICTURE.DAT", file);
  EXPECT_EQ(open("PICTURE.DAT"), 1u);
  const std::uint32_t record = guest_buffer(20);
  // The filler makes a field that the decoder did not write recognisable.
  for (std::uint32_t i = 0; i < 20; ++i) wr8(record + i, kUntouchedRecordByte);
  DecodedPicture decoded;
  decoded.status = game_call_address(game_function_info(decoder).guest_address, record);
  // The stream's own buffer is freed here, so what remains on the heap comes from the decoder.
  close();
  decoded.width = rds16(record + kImageWidth);
  decoded.height = rds16(record + kImageHeight);
  decoded.bits = rds16(record + kImageBits);
  decoded.flags = rds16(record + kImageFlags);
  decoded.background = rds16(record + kImageBackground);
  decoded.palette_address = rd32(record + kImagePalette);
  decoded.pixels_address = rd32(record + kImagePixels);
  decoded.palette = block_bytes(decoded.palette_address);
  decoded.pixels = block_bytes(decoded.pixels_address);
  return decoded;
}

void PictureTest::expect_refused(GameFn decoder, std::span<const RefusedFile> files) {
  for (const RefusedFile& refused : files) {
    SCOPED_TRACE(refused.name);
    reset_shell_heap_fakes(true);
    // The rule also applies to the stream's buffer, so it must let that size through; otherwise
    // the open ends the game before the decoder runs.
    g_shell_fakes.alloc_fails_for = refused.alloc_fails;
    EXPECT_EQ(decode(decoder, refused.file).status, refused.status);
    EXPECT_TRUE(live_heap_blocks().empty());
  }
}
