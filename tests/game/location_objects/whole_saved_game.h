// A whole saved game over a running game, through save_game and load_game
// with the game's own readers of the object world's, the dialogue engine's,
// the six globals', the area flags' and the entry library's chunks (the
// other chunks' serializers are the saved-game fakes), and what the tests
// of such files share: the running game's two states and where a chunk lies
// in a file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "game/binding/game_function.h"
#include "tests/game/support/game_function_fakes.h"
#include "tests/game/location_objects/scene_state_test.h"
#include "tests/support/guest_machine_test.h"

inline constexpr std::int32_t kLeader = saved_object_id(0x20), kBystander = saved_object_id(0x21),
                              kLatecomer = saved_object_id(0x22),
                              kInThePocket = saved_object_id(0x23),
                              kNewcomer = saved_object_id(0x24);
inline constexpr std::int32_t kFailed = -1;
// The slots: the saved game, the saves of the running game, the damaged file.
inline constexpr std::int32_t kSavedSlot = 0, kRunningSlot = 1, kDamagedSlot = 2;
// The entry library's chunk in the chunk table.
inline constexpr std::uint32_t kLibraryChunk = 7;

// Where the data of a chunk of a saved game's file lies.
struct ChunkPlace {
  std::size_t data, size;
};

std::uint32_t file_word(const std::string& file, std::size_t at);
void set_word(std::string& file, std::size_t at, std::uint32_t value);
ChunkPlace chunk_place(const std::string& file, std::uint32_t chunk);

class WholeSavedGame : public SceneStateTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The game as it is saved: objects placed, waiting and carried, a pool
  // record, a pending action, a recorded text, a pooled conversation with
  // its state bytes and history, an area flag record, the small globals and
  // the library's hidden records and read links.
  void play_the_saved_game();
  // The game played on: another location, clock and lists, other pool
  // records, texts, conversations, flags and globals, and other states of
  // the chunks the fakes keep.
  void play_on();

  std::string file_of(std::int32_t slot) const {
    return host_file("hd/GAME" + std::to_string(slot + 1) + ".SAV");
  }
  std::string save_running_game() const {
    game_call<GameFn::save_game>(kRunningSlot);
    return file_of(kRunningSlot);
  }
  static std::int32_t load(std::int32_t slot) {
    return static_cast<std::int32_t>(game_call<GameFn::load_game>(slot));
  }

 private:
  GameFunctionFakes saved_games_;
};
