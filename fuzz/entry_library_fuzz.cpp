// The entry library's outside input: a saved chunk read by its serializer
// (a load's checking pass, then its applying pass) and an index resource
// loaded, prepared and walked: its slots, the page lines and text lines of
// its first records, and those records read again through links. The game
// may end itself for a malformed index, but nothing may be read behind the
// index, no block written outside, and a chunk may change the state only
// when it is taken, with a read-list count of 0 to 35.
// Input: a u16 count n, n bytes of chunk, then the index resource.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "fuzz/fuzz_input.h"
#include "fuzz/fuzz_target.h"
#include "fuzz/game_machine.h"
#include "fuzz/world_resources.h"
#include "game/binding/game_function.h"
#include "game/records/library_records.h"
#include "game/shell/saved_game_check.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/support/memory_resources.h"
#include "tests/game/support/shell_heap_fakes.h"

namespace {

constexpr std::uint32_t kState = 0x00900000;
constexpr char kIndexName[] = "LIBRARY.IDX";
// Records whose lines are made and that are read through links.
constexpr std::int32_t kWalkedRecords = 16;
constexpr std::int32_t kLineWidth = 214;
constexpr std::int32_t kFirstLinkId = 1000;

void set_up_library() {
  static const auto streams = [] {
    std::vector<std::unique_ptr<ScopedGameFunction>> installed;
    for (const GameBinding& fake : memory_resource_bindings())
      installed.push_back(std::make_unique<ScopedGameFunction>(fake.function, fake.host));
    return installed;
  }();
  g_memory_resources = {};
  for (const std::uint32_t name : {0x4F63B1u, 0x4F642Au}) poke_text(name, kIndexName);
  for (const std::uint32_t message : {0x4F624Cu, 0x4F625Cu, 0x4F626Cu, 0x4F63D3u, 0x4F641Au})
    poke_text(message, "library");
  guest_zero_range(kState, LibraryState::kBytes);
  kLibraryState.set(kState);
  kLibraryRootControl.set(0);
  // Link i names record i in folder 0.
  for (std::uint32_t i = 0; i < LibraryLink::kCount; ++i) {
    const LibraryLink link = LibraryLink::at(i);
    link.id().set(kFirstLinkId + static_cast<std::int32_t>(i));
    link.folder_index().set(0);
    link.record_index().set(static_cast<std::int32_t>(i));
  }
}

std::string block_of_state() {
  std::string bytes(LibraryState::kSavedBlockBytes, '\0');
  guest_copy_out(bytes.data(), kState + LibraryState::kSavedBlockOffset, bytes.size());
  return bytes;
}

// Reads the chunk from a file in both passes of a load.
void read_chunk(std::span<const std::uint8_t> chunk) {
  {
    std::ofstream file(game_cd_folder().parent_path() / "hd" / "LIBRARY.DAT", std::ios::binary);
    file.write(reinterpret_cast<const char*>(chunk.data()),
               static_cast<std::streamsize>(chunk.size()));
  }
  const std::string before = block_of_state();
  const auto read = [&](bool checking) {
    const std::uint32_t stream =
        game_call<GameFn::fopen>(guest_text_copy("C:\\LIBRARY.DAT"), guest_text_copy("rb"));
    if (stream == 0) fail("the chunk's file does not open");
    std::int32_t result;
    if (checking) {
      const SavedGameCheckingPass pass;
      result = static_cast<std::int32_t>(game_call<GameFn::library_save_chunk>(
          stream, static_cast<std::uint32_t>(LibraryState::kSavedBlockBytes)));
    } else {
      result = static_cast<std::int32_t>(game_call<GameFn::library_save_chunk>(
          stream, static_cast<std::uint32_t>(LibraryState::kSavedBlockBytes)));
    }
    game_call<GameFn::fclose>(stream);
    return result;
  };
  const std::int32_t checked = read(true);
  if (block_of_state() != before) fail("the check changed the state");
  const std::int32_t applied = read(false);
  if (checked != applied)
    fail("the check and the load answered differently", static_cast<std::uint32_t>(checked));
  if (applied == -1 && block_of_state() != before) fail("a refused chunk changed the state");
  if (applied != -1) {
    const std::int32_t count = LibraryState(kState).read_count().get();
    if (count < 0 || count > LibraryState::kReadListCapacity)
      fail("a read-list count past the list", static_cast<std::uint32_t>(count));
    if (block_of_state() !=
        std::string(chunk.begin(), chunk.begin() + LibraryState::kSavedBlockBytes))
      fail("a taken chunk is not in the state");
  }
}

void free_lines(std::uint32_t array) {
  for (std::uint32_t at = array; rd32(at) != 0; at += 4)
    game_call<GameFn::mem_free>(rd32(at), 0u, 0u);
  game_call<GameFn::mem_free>(array, 0u, 0u);
}

// Loads and walks the index, as far as the game does not end itself.
void walk_index() {
  const LibraryState state(kState);
  const bool loaded = ran_to_its_end([] {
    game_call<GameFn::library_index_load>(kState);
    game_call<GameFn::library_index_prepare>(kState);
    game_call<GameFn::library_slots_reset>(kState, 1u, 0u);
  });
  if (!loaded) return;
  const std::int32_t walked = std::min(state.record_count().get(), kWalkedRecords);
  for (std::int32_t i = 0; i < walked; ++i) {
    const std::uint32_t record = game_call<GameFn::library_record_at>(kState, i);
    game_call<GameFn::library_page_wrap_text>(kState, record);
    free_lines(game_call<GameFn::library_text_lines_build>(kState, record, kLineWidth));
  }
  ran_to_its_end([&] {
    for (std::int32_t i = 0; i < walked; ++i) {
      const std::uint32_t copy =
          game_call<GameFn::library_entry_file_read>(kState, kFirstLinkId + i);
      free_lines(game_call<GameFn::library_text_lines_build>(kState, copy, kLineWidth));
      game_call<GameFn::mem_free>(copy, 0u, 0u);
    }
  });
  game_call<GameFn::library_index_free>(kState);
}

}  // namespace

FUZZ_TARGET(entry_library_fuzz)(const std::uint8_t* data, std::size_t size) {
  FuzzInput input(data, size);
  const std::span<const std::uint8_t> chunk = input.take_bytes(input.take_u16());

  reset_game_machine();
  use_guarded_heap();
  reset_world_resources();
  set_up_library();
  read_chunk(chunk);

  serve_resource(kIndexName, input.rest());
  g_memory_resources.members[kIndexName] = Bytes(input.rest().begin(), input.rest().end());
  walk_index();

  check_nothing_read_behind_resources();
  if (!overrun_heap_blocks().empty()) fail("a write outside a block");
  return 0;
}
