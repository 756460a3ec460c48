// The library state's block as the game starts it, and the hidden bit set
// with the operations that scripts use on it.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "game/binding/game_function.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/screens/entry_library_test.h"
#include "tests/game/support/binding_checks.h"

namespace {

using LibraryHiddenBits = EntryLibraryTest;

// The set opens the saved block: 2048 records at one bit each take bytes 0 to 255, and the
// read-list count follows at byte 256.
constexpr std::uint32_t kHiddenBits = EntryLibraryTest::kState + 300;

}  // namespace

// Surrounds the block with values that must survive: the percentage set to 55 and the 300 zero
// bytes in front. The resource is also released exactly once after its bytes are copied.
TEST_F(LibraryHiddenBits, TheInitialResourceFillsTheSavedBlockAndNothingElse) {
  const Bytes block = library_saved_block({3, 9, 2047}, {{30011, 7}, {50022, 0}});
  Bytes resource = block;
  resource.insert(resource.end(), {0xAA, 0xBB});  // more than the block is not read
  g_resource_blobs.blobs[kInitialResource] = resource;
  state().status_percentage().set(55);

  EXPECT_EQ(game_call<GameFn::library_bits_load>(kState), kState);
  EXPECT_EQ(saved_block(), block);
  EXPECT_EQ(state().status_percentage().get(), 55);
  EXPECT_EQ(peek_bytes(kState, 300), Bytes(300, 0));
  EXPECT_EQ(g_resource_blobs.releases.size(), 1u);
  EXPECT_TRUE(g_service_fakes.fatals.empty());
}

TEST_F(LibraryHiddenBits, AMissingOrDamagedInitialResourceEndsTheGameNamingIt) {
  // Holds bit 1, so if the short resource were copied before its length was checked, the block
  // would no longer be zero.
  const Bytes whole = library_saved_block({1});
  const struct {
    const char* name;
    std::optional<Bytes> resource;
    std::string message;
  } cases[] = {
      {"missing", std::nullopt, "Cannot load resource LIBINIT.DAT"},
      {"a byte short", Bytes(whole.begin(), whole.end() - 1), "Malformed resource LIBINIT.DAT"},
      {"read-list count of 36", library_saved_block({}, {}, 36), "Malformed resource LIBINIT.DAT"},
      {"negative read-list count", library_saved_block({}, {}, -1),
       "Malformed resource LIBINIT.DAT"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // fatal_message accepts exactly one fatal error, so those of the previous case must go first.
    g_service_fakes = {};
    // Removes the previous case's resource, so a case without one finds nothing to load.
    g_resource_blobs.blobs.erase(kInitialResource);
    if (c.resource) g_resource_blobs.blobs[kInitialResource] = *c.resource;
    expect_game_end([] { game_call<GameFn::library_bits_load>(kState); });
    EXPECT_EQ(fatal_message(), c.message);
    // The bad counts of 36 and -1 would show in the block as well, so all zeros means that the
    // checks come before the copy.
    EXPECT_EQ(saved_block(), Bytes(LibraryState::kSavedBlockBytes, 0));
  }
}

// Record n is bit (n & 7) of byte n >> 3: index 9 is bit 1 of the set's
// second byte; the other seven bits of a byte stay as they were.
TEST_F(LibraryHiddenBits, SetAndClearByIdTouchOnlyTheRecordsBit) {
  // The functions take an entry id and look its record up in the id table: id 4 leads to record 9,
  // id 5 to 2047, the last bit of the set (bit 7 of byte 255).
  set_entry_id(4, 9);
  set_entry_id(5, 2047);
  // 0xFD has every bit but bit 1, the one that record 9 uses. Shifted right it is 0x7E, which
  // leaves bit 7 free for record 2047, so setting that gives 0xFE. The two values show that
  // neighbouring bits survive whether they start clear or set.
  for (const std::uint8_t others : {0x00, 0xFD}) {
    SCOPED_TRACE(int{others});
    wr8(kHiddenBits + 1, others);
    wr8(kHiddenBits + 255, static_cast<std::uint8_t>(others >> 1));
    game_call<GameFn::library_entry_set_by_id>(kState, 4);
    EXPECT_EQ(rd8(kHiddenBits + 1), others | 0x02);
    game_call<GameFn::library_entry_set_by_id>(kState, 5);
    EXPECT_EQ(rd8(kHiddenBits + 255), (others >> 1) | 0x80);
    game_call<GameFn::library_entry_clear_by_id>(kState, 4);
    EXPECT_EQ(rd8(kHiddenBits + 1), others);
    game_call<GameFn::library_entry_clear_by_id>(kState, 5);
    EXPECT_EQ(rd8(kHiddenBits + 255), others >> 1);
  }
  // These two checks cover both sides of the set: the 300 bytes before it and the count right
  // after byte 255.
  const Bytes around = peek_bytes(kState, 300);
  EXPECT_EQ(around, Bytes(300, 0));
  EXPECT_EQ(state().read_count().get(), 0);
}

// An index outside the 2048 bits would reach the read list or the bytes
// before the state: the game ends instead.
TEST_F(LibraryHiddenBits, ARecordIndexOutsideTheSetEndsTheGameAndChangesNothing) {
  // Index -1 would fall in the byte before the set, 2048 >> 3 is 256, the first byte of the
  // read-list count, and 32767 is the largest index that a 16-bit table entry can hold.
  for (const std::int32_t index : {-1, 2048, 32767}) {
    SCOPED_TRACE(index);
    g_service_fakes = {};
    set_entry_id(7, static_cast<std::int16_t>(index));
    expect_game_end([] { game_call<GameFn::library_entry_set_by_id>(kState, 7); });
    EXPECT_EQ(fatal_message(), "Library record index outside the hidden set");
    // Compares the whole state and 16 bytes on either side, so a write just outside it is caught
    // too.
    EXPECT_EQ(peek_bytes(kState - 16, LibraryState::kBytes + 32),
              Bytes(LibraryState::kBytes + 32, 0));
  }
}

TEST_F(LibraryHiddenBits, EveryFunctionOfTheLibraryIsBound) {
  // The check covers just the functions named here, so a function added to the library needs its
  // own entry in this list.
  const GameFn functions[] = {GameFn::library_bits_load,         GameFn::library_record_set_hidden,
                              GameFn::library_entry_set_by_id,   GameFn::library_entry_clear_by_id,
                              GameFn::library_save_chunk,        GameFn::library_index_load,
                              GameFn::library_index_free,        GameFn::library_index_prepare,
                              GameFn::library_slots_reset,       GameFn::library_record_at,
                              GameFn::library_link_exists,       GameFn::library_link_record_index,
                              GameFn::library_link_folder_index, GameFn::library_link_id_of_record,
                              GameFn::library_entry_file_read,   GameFn::library_entry_load_by_id,
                              GameFn::library_text_lines_build,  GameFn::draw_text_centred,
                              GameFn::library_page_wrap_text,    GameFn::library_page_draw};
  EXPECT_TRUE(unbound_game_functions(functions).empty());
}
