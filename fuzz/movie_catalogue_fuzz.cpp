// The movie catalogue read from its text, then its seen flags read from a
// saved game's chunk by a load's checking pass and its applying pass. Nothing
// may be read behind the text, the catalogue holds at most one entry for each
// line with every name and title ended inside its block, the seen list stays
// in its room, a chunk is refused by both passes or by neither (the checking
// pass changes no flag) and never ends the game, the reader stays inside the
// chunk, and the free gives every block back.
// Input: a 16-bit length, the text of that length, then the chunk.
#include <algorithm>
#include <cstdint>
#include <fstream>
#include <optional>
#include <span>
#include <vector>

#include "fuzz/fuzz_input.h"
#include "fuzz/fuzz_target.h"
#include "fuzz/game_machine.h"
#include "fuzz/world_resources.h"
#include "game/binding/game_function.h"
#include "game/movies/movie_catalogue.h"
#include "game/shell/saved_game_check.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/support/shell_heap_fakes.h"

namespace {

constexpr std::uint32_t kSeenListRoom = 40;
constexpr std::uint32_t kFoundCount = 0x00800000;
constexpr std::uint32_t kSeenList = 0x00800010;

std::vector<std::uint8_t> seen_flags() {
  std::vector<std::uint8_t> flags;
  for (std::int32_t i = 0; i < movie_catalogue_size(); ++i)
    flags.push_back(movie_catalogue_entry(i).seen().get());
  return flags;
}

bool text_ends_before(std::uint32_t text, std::uint32_t end) {
  for (std::uint32_t at = text; at < end; ++at)
    if (rd8(at) == 0) return true;
  return false;
}

void check_catalogue(std::size_t lines) {
  const std::int32_t count = movie_catalogue_size();
  if (static_cast<std::size_t>(count) > lines) fail("more entries than lines", static_cast<std::uint32_t>(count));
  if (count == 0) return;
  const std::uint32_t block = kMovieCatalogueEntries.get();
  const std::vector<HeapBlock> live = live_heap_blocks();
  const auto held = std::find_if(live.begin(), live.end(),
                                 [block](const HeapBlock& b) { return b.address == block; });
  if (held == live.end()) fail("the entries lie in no block");
  const std::uint32_t end = block + held->size;
  for (std::int32_t i = 0; i < count; ++i) {
    const MovieCatalogueEntry entry = movie_catalogue_entry(i);
    for (const std::uint32_t text : {entry.file_name().get(), entry.title().get()})
      if (text < block + 16 * static_cast<std::uint32_t>(count) || !text_ends_before(text, end))
        fail("a text outside the catalogue's block", text);
  }
}

void check_seen_list() {
  for (std::uint32_t i = 0; i < 8 * (kSeenListRoom + 1); ++i) wr8(kSeenList + i, 0xEE);
  game_call<GameFn::movie_catalogue_list_seen>(kFoundCount, kSeenList, kSeenListRoom);
  if (rd32(kFoundCount) > kSeenListRoom) fail("a seen list beyond its room", rd32(kFoundCount));
  if (rd8(kSeenList + 8 * kSeenListRoom) != 0xEE) fail("a write past the seen list's room");
}

// The serializer on the chunk's file: its result, or none when the game ended.
std::optional<std::int32_t> read_chunk(std::size_t size) {
  const std::uint32_t stream =
      game_call<GameFn::fopen>(guest_text_copy("C:\\SEEN.DAT"), guest_text_copy("rb"));
  if (stream == 0) fail("the chunk's file does not open");
  std::int32_t result = 0;
  const bool ran = ran_to_its_end([&] {
    result = static_cast<std::int32_t>(
        game_call<GameFn::movie_catalogue_serialize>(stream, static_cast<std::uint32_t>(size)));
  });
  if (!ran) return std::nullopt;
  const auto position = static_cast<std::size_t>(game_call<GameFn::ftell>(stream));
  game_call<GameFn::fclose>(stream);
  if (position > size) fail("the reader passed the chunk's end");
  if (result != 0 && result != -1) fail("a result other than 0 or -1", static_cast<std::uint32_t>(result));
  if (result == 0 && position != size) fail("a chunk taken without being read to its end");
  return result;
}

}  // namespace

FUZZ_TARGET(movie_catalogue_fuzz)(const std::uint8_t* data, std::size_t size) {
  FuzzInput input(data, size);
  const std::span<const std::uint8_t> text = input.take_bytes(input.take_u16());
  const std::span<const std::uint8_t> chunk = input.rest();

  reset_game_machine();
  use_guarded_heap();
  reset_world_resources();
  poke_text(kMovieCatalogueName, "MOVIES.TXT");
  serve_resource("MOVIES.TXT", text);
  {
    std::ofstream file(game_cd_folder().parent_path() / "hd" / "SEEN.DAT", std::ios::binary);
    file.write(reinterpret_cast<const char*>(chunk.data()), static_cast<std::streamsize>(chunk.size()));
  }

  game_call<GameFn::movie_catalogue_load>();
  check_nothing_read_behind_resources();
  check_catalogue(static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1);
  game_call<GameFn::movie_mark_seen>(guest_text_copy("intro.fvf"));
  check_seen_list();

  // An empty chunk never reaches its reader.
  if (!chunk.empty()) {
    const std::vector<std::uint8_t> before = seen_flags();
    std::optional<std::int32_t> checked;
    {
      const SavedGameCheckingPass checking;
      checked = read_chunk(chunk.size());
    }
    if (seen_flags() != before) fail("the checking pass changed a flag");
    if (!checked) fail("the check ended the game");
    const std::optional<std::int32_t> applied = read_chunk(chunk.size());
    if (applied != checked) fail("the two passes disagree");
    if (*applied != 0 && seen_flags() != before) fail("a refused chunk changed a flag");
  }
  if (!overrun_heap_blocks().empty()) fail("a write outside a block");
  game_call<GameFn::movie_catalogue_free>();
  if (!live_heap_blocks().empty()) fail("a block left allocated");
  return 0;
}
