// The place a library page names, as the place button reads it: the input's
// text becomes the place text of the one record of an index, ended by its
// NUL or, without one, by the end of the index. The index is loaded (which
// may refuse it), the record made the page and the place button pressed:
// nothing may be read behind the index and no block written outside, and a
// taken place raises the place-change flag.
// Input: a flag byte (bit 0: the text is terminated), then the text.
#include <cstdint>
#include <string>

#include "fuzz/fuzz_input.h"
#include "fuzz/fuzz_target.h"
#include "fuzz/game_machine.h"
#include "fuzz/world_resources.h"
#include "game/binding/game_function.h"
#include "game/records/library_records.h"
#include "game/screens/library_screen/library_place_text.h"
#include "game/starmap/database/world_database.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/support/library_index_builder.h"
#include "tests/game/support/shell_heap_fakes.h"

namespace {

constexpr std::uint32_t kState = 0x00900000;
constexpr char kIndexName[] = "LIBRARY.IDX";
constexpr std::uint8_t kTerminated = 1;
constexpr std::int32_t kAllShown = 100;

void set_up_library() {
  poke_text(0x4F63B1, kIndexName);
  poke_text(0x4F63D3, "library");
  guest_zero_range(kState, LibraryState::kBytes);
  kLibraryState.set(kState);
  kLibraryRootControl.set(0);
  LibraryState(kState).status_percentage().set(kAllShown);
}

// One record whose place text is the text; without its terminator the text
// runs to the end of the index.
Bytes index_with_place(const std::string& text, bool terminated) {
  Bytes index = library_index({with_place(library_record("P", "T", "B"), text)});
  if (!terminated) {
    index.pop_back();
    // The record, and with it the record area, ends a byte earlier.
    const std::uint32_t end_entry = 8;
    const std::uint32_t end = static_cast<std::uint32_t>(index[end_entry]) |
                              static_cast<std::uint32_t>(index[end_entry + 1]) << 8;
    index[end_entry] = static_cast<std::uint8_t>(end - 1);
    index[end_entry + 1] = static_cast<std::uint8_t>((end - 1) >> 8);
  }
  return index;
}

}  // namespace

FUZZ_TARGET(library_place_text_fuzz)(const std::uint8_t* data, std::size_t size) {
  FuzzInput input(data, size);
  const std::span<const std::uint8_t> flags = input.take_bytes(1);
  const bool terminated = flags.empty() || (flags[0] & kTerminated) != 0;
  const std::string text(input.rest().begin(), input.rest().end());
  if (text.size() > 0xF000) return 0;

  reset_game_machine();
  use_guarded_heap();
  reset_world_resources();
  set_up_library();
  const Bytes index = index_with_place(text, terminated);
  serve_resource(kIndexName, index);

  const LibraryState state(kState);
  const bool loaded = ran_to_its_end([] {
    game_call<GameFn::library_index_load>(kState);
    game_call<GameFn::library_index_prepare>(kState);
  });
  if (loaded) {
    kPlaceChangePending.set(0);
    state.page_record().set(game_call<GameFn::library_record_at>(kState, 0));
    if (game_call<GameFn::library_on_place_button>(0u, 0u, 0u) != 2)
      fail("the place button did not answer 2");
    if (kPlaceChangePending.get() != 1) fail("a taken place without the flag");
    game_call<GameFn::library_index_free>(kState);
  }
  check_nothing_read_behind_resources();
  if (!overrun_heap_blocks().empty()) fail("a write outside a block");
  return 0;
}
