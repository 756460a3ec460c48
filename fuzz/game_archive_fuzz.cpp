// The game's archive reader: opening the archive walks its directory file
// and registers the members, and then every member is loaded as the game
// loads a resource (stored members read, deflated ones through the game's
// inflate), and every stored member is opened as a stream whose first bytes
// are read, as D:\DATA.ZIP with its directory file D:\DATA.DIR.
// Input: the directory file's length (u16), the directory file, the archive.
#include <cstdint>
#include <string>

#include "fuzz/fuzz_input.h"
#include "fuzz/fuzz_target.h"
#include "fuzz/game_machine.h"
#include "fuzz/scratch_files.h"
#include "game/binding/game_function.h"
#include "game/records/resource_layout.h"
#include "game/resources/zip_archive.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/program.h"
#include "tests/game/resources/inflate_member.h"

namespace {

// The texts of the game's data that the reader reads: the central-directory
// signature (whose first byte the reader writes itself) and the directory
// file's extension, or its suffix for an archive name without one.
constexpr std::uint32_t kSignatureTexts[] = {0x502CA4, 0x502CAC, 0x502CB4};
constexpr std::uint32_t kDirectoryExtension = 0x4F0C91;
constexpr std::uint32_t kDirectorySuffix = 0x4F0C96;

// Larger members are not loaded: their blocks only cost time.
constexpr std::uint32_t kLargestLoadedMember = 1 << 20;

void no_progress(std::uint32_t /*records_after*/) {}

// Bytes read from the start of each member opened as a stream.
constexpr std::uint32_t kStreamedBytes = 64;

void load_every_member() {
  const std::uint32_t entries = rd32(kResourceSet + kSetEntries);
  const std::uint32_t count = rd32(kResourceSet + kSetCount);
  const std::uint32_t block = guest_text_copy("");  // room for the block's address
  const std::uint32_t streamed = guest_text_copy(std::string(kStreamedBytes, ' '));
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::uint32_t entry = entries + i * kEntrySize;
    if (rd32(entry + kEntrySizeField) > kLargestLoadedMember) continue;
    if (static_cast<std::int32_t>(game_call<GameFn::resource_load_member>(
            kResourceSet, entry + kEntryName, block, 0u)) == 0)
      game_call<GameFn::mem_free>(rd32(block));
    // A deflated member opened as a stream is loaded once more: only stored
    // ones are read from the archive itself.
    if (rd16(entry + kEntryMethod) != 0) continue;
    const auto slot = static_cast<std::int32_t>(
        game_call<GameFn::stream_open_slot>(kResourceSet, entry + kEntryName, block));
    if (slot < 0) continue;
    game_call<GameFn::stream_read_slot>(kResourceSet, slot, streamed, kStreamedBytes);
    game_call<GameFn::stream_close_slot>(kResourceSet, slot);
  }
}

}  // namespace

FUZZ_TARGET(game_archive_fuzz)(const std::uint8_t* data, std::size_t size) {
  FuzzInput input(data, size);
  const std::span<const std::uint8_t> directory = input.take_bytes(input.take_u16());
  const std::span<const std::uint8_t> archive = input.rest();
  write_scratch_file(game_cd_folder() / "DATA.DIR", directory.data(), directory.size());
  write_scratch_file(game_cd_folder() / "DATA.ZIP", archive.data(), archive.size());

  reset_game_machine();
  static const ScopedGameFunction progress(GameFn::run_ui_pass_and_flush,
                                           &game_function<&no_progress>);
  for (const std::uint32_t text : kSignatureTexts) poke_text(text, "?K\x01\x02");
  poke_text(kDirectoryExtension, ".DIR");
  poke_text(kDirectorySuffix, ".CAT");
  poke_inflate_tables();
  try {
    const std::uint32_t opened = game_call<GameFn::zip_open_archive>(
        kResourceSet, guest_text_copy("D:\\DATA.ZIP"),
        game_function_info(GameFn::run_ui_pass_and_flush).guest_address);
    if (opened != kArchiveOpened) return 0;
    load_every_member();
    game_call<GameFn::zip_close_archive>(kResourceSet);
  } catch (const GuestProgramExit&) {
    // The game ended itself with its fatal error, as it may for a bad archive.
  }
  return 0;
}
