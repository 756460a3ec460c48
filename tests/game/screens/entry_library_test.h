// A guest machine for the entry library: the world tests' fakes (a guarded
// bump heap, the debug print and fatal error, resources loaded whole from
// blobs) with the resource streams served from the same bytes, a zeroed
// library state in `library_state`, the texts of the game's data that the
// library names (its resources and its fatal messages), and a link table and
// id table that a test fills.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "game/records/library_records.h"
#include "tests/game/support/library_index_builder.h"
#include "tests/game/support/world_test.h"

// The names of the library's resources as the data image gives them.
inline constexpr char kIndexResource[] = "LIBRARY.IDX";
inline constexpr char kInitialResource[] = "LIBINIT.DAT";

// A link of the program's table: its id, folder and record indexes.
struct LinkPlan {
  std::int32_t id, folder, record;
};

class EntryLibraryTest : public WorldTest {
 public:
  // Where the library state lies.
  static constexpr std::uint32_t kState = 0x00A00000;

 protected:
  void SetUp() override;
  void TearDown() override;

  static LibraryState state() { return LibraryState(kState); }

  // Serves the index for loading whole and for reading through a stream.
  static void serve_index(const Bytes& index);
  static void serve_index(const std::vector<LibraryRecordPlan>& records) {
    serve_index(library_index(records));
  }
  // The links, in table order; the rest of the 35 carry ids no test asks for.
  static void set_links(const std::vector<LinkPlan>& links);
  static void set_entry_id(std::int32_t id, std::int16_t record);
  static void set_saved_block(const Bytes& block);
  static Bytes saved_block();

  // Which records of the loaded, prepared index carry the hidden flag.
  static std::vector<std::int32_t> hidden_records();
  // The read list's link ids, newest first.
  static std::vector<std::int32_t> read_links();

  // The message of the one fatal error since the test began (its exit code
  // must be `code`).
  static std::string fatal_message(std::uint32_t code = 1);

 private:
  GameFunctionFakes streams_;
};
