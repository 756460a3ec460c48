// A guest machine for the picture library: the library's data poked, picture
// files served as resource members from host memory, the shell's heap fake,
// guarded, in place of the game's allocation (so that a write past a block or
// a block left allocated shows), and the shell service fakes. After every
// test no block's guard bytes may have changed and nothing may have been
// released that was not allocated.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "game/registry/registry.h"
#include "tests/game/crt/guest_scratch.h"
#include "tests/game/support/game_function_fakes.h"
#include "tests/game/support/memory_resources.h"
#include "tests/game/support/shell_heap_fakes.h"
#include "tests/game/support/shell_service_fakes.h"
#include "tests/support/bytes.h"
#include "tests/support/guest_machine_test.h"

// A decoder's record after the decode, with copies of the blocks it names.
struct DecodedPicture {
  std::uint32_t status = 0;
  std::int16_t width = 0, height = 0, bits = 0, flags = 0, background = 0;
  std::uint32_t palette_address = 0, pixels_address = 0;
  Bytes palette, pixels;  // whole blocks of the heap; empty when the field names none
};

// A file that a decoder refuses: the status it gives, and which allocations
// fail (none when empty).
struct RefusedFile {
  const char* name;
  Bytes file;
  std::uint32_t status;
  std::function<bool(std::uint32_t size)> alloc_fails;
};

// What a record's fields hold before a decode.
inline constexpr std::uint8_t kUntouchedRecordByte = 0xCC;
inline constexpr std::uint32_t kUntouchedRecordWord = 0xCCCCCCCC;

class PictureTest : public GuestMachineTest, protected GuestScratch {
 protected:
  PictureTest() : GuestScratch(0x30000) {}
  void SetUp() override;
  void TearDown() override;

  static void add_member(const std::string& name, const Bytes& bytes);
  // `picture_stream_open` of the path with the read mode.
  std::uint32_t open(std::string_view path);
  static void close();
  // Serves `file` as a member, opens it, runs the decoder (`picture_decode_gif`,
  // `_ilbm` or `_pcx`) on a fresh record and closes the stream.
  DecodedPicture decode(GameFn decoder, const Bytes& file);
  // Decodes each file with an empty heap: its status, and nothing that the
  // decode allocated is left.
  void expect_refused(GameFn decoder, std::span<const RefusedFile> files);

  // The bytes of a heap block from its start.
  static Bytes block_bytes(std::uint32_t address);

 private:
  GameFunctionFakes fakes_;
};
