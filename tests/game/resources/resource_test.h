// A guest machine for the resource layer: drives C: (`hd`) and D: (`cd`) in
// a temporary game root, the run-time library, the game's memory allocation
// and `string_duplicate` as they are, and fakes for what the layer calls in
// other subsystems: the sound service (counted, with an optional action run
// inside it), the shell service fakes (debug print, fatal error), and an
// allocation that a test can make fail.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "game/binding/game_function.h"
#include "tests/game/crt/crt_test.h"
#include "tests/game/resources/archive_builder.h"
#include "tests/game/support/game_function_fakes.h"
#include "tests/game/support/shell_service_fakes.h"
#include "tests/support/deflate_data.h"

struct ResourceFakes {
  int sound_calls = 0;
  // Run inside the sound service, as a streamed sound would read there; not
  // run again by a sound service that it causes itself.
  std::function<void()> inside_sound;
  // Every size asked of mem_alloc, mem_alloc_2 and mem_alloc_3, in order.
  std::vector<std::uint32_t> alloc_sizes;
  // The blocks they gave, in order.
  std::vector<std::uint32_t> allocated;
  // When set, an allocation for which it answers true gives 0.
  std::function<bool(std::uint32_t size)> alloc_fails;
};

extern ResourceFakes g_resource_fakes;

class ResourceTest : public CrtTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The settings' CD and installation directory texts, for example "D:\\"
  // and "C:\\GAME\\".
  static void set_directories(std::string_view cd, std::string_view installation);
  // A file with these bytes below the game root, with the folders above it.
  void write_file(std::string_view relative, const Bytes& bytes) const;
  // Loose files of the CD directory (code 0x20) lie in `cd`, those of the
  // installation directory (code 0x40) in `hd/GAME`.
  static void use_loose_file_paths();
  // The archive of `members` written to the CD folder as `name` and opened
  // as the reader leaves it after reading its directory: input buffer and
  // window allocated, the archive handle open, every member in the set.
  BuiltArchive install_archive(const std::vector<ArchiveMember>& members,
                               std::string_view name = "DATA.ZIP");
  // A file with these bytes below the game root, registered in the set as a
  // loose file under `name` with the location code (0x20 the CD directory,
  // 0x40 the installation directory).
  void add_loose_file(std::string_view relative, std::string_view name, std::uint8_t code,
                      const Bytes& bytes);

 private:
  GameFunctionFakes fakes_;
};
