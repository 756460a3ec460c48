// A real save of a running scene, every one of its nine chunks written and
// read by the game's own serializer, damaged byte by byte: each damaged file
// either loads as a game that saves and loads again, or is refused with the
// running game exactly as it was. No damage may end the game, in the check or
// after it. The ship systems' set-up, the profile selection and the loading
// of objects are fakes (objects have descriptions only for the ids the game
// saved); everything the chunks' readers decide is real.
#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <set>
#include <string>

#include "game/binding/game_function.h"
#include "game/movies/movie_catalogue.h"
#include "game/screens/message_log.h"
#include "game/scripts/event_list.h"
#include "game/records/event_records.h"
#include "game/shell/saved_games.h"
#include "game/space/flight/space_state_chunk.h"
#include "game/space/scene/space_scene_records.h"
#include "game/starmap/database/world_chunk.h"
#include "game/starmap/database/world_database.h"
#include "game/records/world_records.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/program.h"
#include "tests/game/shell/saved_game_test.h"
#include "tests/game/support/game_function_fakes.h"
#include "tests/game/support/shell_heap_fakes.h"
#include "tests/game/support/message_log_bytes.h"
#include "tests/game/support/shell_service_fakes.h"
#include "tests/game/support/world_database_builder.h"
#include "tests/game/location_objects/whole_saved_game.h"

namespace {

constexpr std::uint32_t kPlayerSet = 0x00A50000;
constexpr std::uint32_t kGauges = 0x00A58000;
constexpr std::uint32_t kCatalogue = 0x00A5C000;
constexpr std::int32_t kMovies = 4;
constexpr std::uint32_t kWorldImageAddress = 0x00A60000;
// The length of the name text in the created event's data area.
constexpr std::uint32_t kEventNameBytes = 8;

GaugeItem gauge_of(std::uint32_t system, std::uint32_t which) {
  return GaugeItem(kGauges + 2 * GaugeItem::kBytes * system + GaugeItem::kBytes * which);
}

void hang_gauges(std::uint32_t set_address, bool hung) {
  const ShipSystemSet set(set_address);
  for (std::uint32_t i = 0; i < ShipSystemSet::kPlayerSystems; ++i) {
    set.system(i).gauge_a().set(hung ? gauge_of(i, 0).address() : 0);
    set.system(i).gauge_b().set(hung ? gauge_of(i, 1).address() : 0);
  }
}

// The player's set as the template makes it: the old set is shut down
// first, so the same place serves.
std::uint32_t fresh_player_set() {
  const ShipSystemSet set(kPlayerSet);
  guest_zero_range(kPlayerSet,
                   ShipSystemSet::kBytes + ShipSystem::kBytes * ShipSystemSet::kPlayerSystems);
  set.systems().set(kPlayerSet + ShipSystemSet::kBytes);
  set.count().set(ShipSystemSet::kPlayerSystems);
  return kPlayerSet;
}

class EveryChunkSavedGame : public WholeSavedGame {
 protected:
  void SetUp() override {
    WholeSavedGame::SetUp();
    // Thousands of loads and saves: the heap hands released places out again.
    g_shell_fakes.reuse_released = true;
    real_.install(GameFn::space_state_serializer, &game_function<&space_state_serializer>);
    real_.install(GameFn::world_serialize_chunk, &game_function<&world_serialize_chunk>);
    real_.install(GameFn::movie_catalogue_serialize, &game_function<&movie_catalogue_serialize>);
    real_.install(GameFn::message_log_serialize, &game_function<&message_log_serialize>);
    // A load frees the created events before it appends the saved ones.
    real_.install(GameFn::events_free, &game_function<&events_free>);
    set_up_space();
    set_up_world();
    set_up_catalogue();
    describe_only([](std::int32_t id) {
      return std::set<std::int32_t>{kLeader, kBystander, kLatecomer, kInThePocket, kNewcomer}
          .contains(id);
    });
  }
  void TearDown() override {
    real_.clear();
    WholeSavedGame::TearDown();
  }

  void set_up_space() {
    fake(GameFn::ship_systems_startup, [](const RecordedCall&) { return fresh_player_set(); });
    fake(GameFn::ship_systems_shutdown, [](const RecordedCall&) { return 0u; });
    fake(GameFn::ship_setup_systems, [](const RecordedCall& call) {
      hang_gauges(call.arguments[0], true);
      return 0u;
    });
    fake(GameFn::ship_clear_systems, [](const RecordedCall& call) {
      hang_gauges(call.arguments[0], false);
      return 0u;
    });
    fake(GameFn::ship_select_system_profile_click, [](const RecordedCall& call) {
      kCurrentSystemProfile.set(static_cast<std::int32_t>(call.arguments[0]));
      return 0u;
    });
    kPlayerShipSystemsPointer.set(fresh_player_set());
  }

  void set_up_world() {
    WorldDatabasePlan plan;
    plan.places = {{0, 2}, {100, 3}};
    plan.flags = {{4, 0x0101}};
    const Bytes image = plan.image();
    poke_bytes(kWorldImageAddress, image);
    kWorldImage.set(kWorldImageAddress);
    kWorldImageSize.set(static_cast<std::uint32_t>(image.size()));
    wr32(kPlaceFlagsPointer, kWorldImageAddress + WorldDatabase::kPlaceFlagsOffset);
  }

  static void set_up_catalogue() {
    guest_zero_range(kCatalogue, MovieCatalogueEntry::kBytes * kMovies);
    kMovieCatalogueEntries.set(kCatalogue);
    kMovieCatalogueCount.set(kMovies);
  }

  // The running game of the whole fixture, and the newer chunks' states: a
  // player's set with its systems and profile, a created event that looks
  // at the leader, movies seen and one entry in the message log.
  void play_every_chunk() {
    play_the_saved_game();
    const ShipSystemSet set(kPlayerShipSystemsPointer.get());
    for (std::uint32_t i = 0; i < ShipSystemSet::kPlayerSystems; ++i)
      set.system(i).value().set(static_cast<std::int32_t>(10 + i));
    kCurrentSystemProfile.set(2);
    const EventRecord event(
        game_call<GameFn::event_create>(kProximityEventKind, kEventBodyBytes + kEventNameBytes));
    event.kind().set(kProximityEventKind);
    event.active().set(1);
    event.mover().set(kLeader);
    event.target().set(kNoEventTarget);
    event.radius().set(30);
    poke_text(event.address() + kEventNameOffset, "station");
    movie_catalogue_entry(1).seen().set(1);
    const Bytes log = message_log_chunk({{"first", "second", true, {}, {}}});
    install_file("LOG.CHK", std::string(log.begin(), log.end()));
    const std::uint32_t stream =
        game_call<GameFn::fopen>(guest_text("C:\\LOG.CHK"), guest_text("rb"));
    ASSERT_EQ(static_cast<std::int32_t>(game_call<GameFn::message_log_serialize>(
                  stream, static_cast<std::int32_t>(log.size()))),
              1);
    game_call<GameFn::fclose>(stream);
  }

  void install_file(const std::string& name, const std::string& bytes) const {
    make_file("hd/" + name, bytes);
  }

  // Loads the damaged slot's file over the running game, whose save is
  // `running`: either it is refused and the game saves as before, or it
  // loads a game whose save loads again. The running game's save after it.
  std::string load_damaged(const std::string& file, const std::string& running,
                           const std::string& what, std::size_t& refused) {
    const std::string damaged = "GAME" + std::to_string(kDamagedSlot + 1) + ".SAV";
    install_file(damaged, file);
    g_events.clear();
    const char* stage = "the load";
    try {
      if (load(kDamagedSlot) == kFailed) {
        ++refused;
        EXPECT_EQ(rd8(kMenuState), 1) << what;
        EXPECT_EQ(g_events, (std::vector<std::string>{"busy 1", "busy 0"})) << what;
        stage = "the save after the refusal";
        const std::string after = save_running_game();
        EXPECT_EQ(after, running) << what << " changed the refused game";
        return after;
      }
      stage = "the save of the loaded game";
      install_file(damaged, save_running_game());
      stage = "the load of the loaded game's save";
      EXPECT_NE(load(kDamagedSlot), kFailed) << what << " loaded a game whose save is refused";
      stage = "the save of the game loaded again";
      return save_running_game();
    } catch (const GuestProgramExit&) {
      ADD_FAILURE() << what << ": the game ended in " << stage << ": "
                    << (g_service_fakes.fatal_messages.empty() ? std::string("no message")
                                                               : g_service_fakes.fatal_messages.back());
      return running;
    }
  }

  GameFunctionFakes real_;
};

TEST_F(EveryChunkSavedGame, EveryByteFlippedAndEveryCutLoadsAGameOrIsRefusedWithTheGameUnchanged) {
  play_every_chunk();
  game_call<GameFn::save_game>(kSavedSlot);
  const std::string saved = file_of(kSavedSlot);
  play_on();
  std::string running = save_running_game();
  wr8(kMenuState, 0);

  const auto start = std::chrono::steady_clock::now();
  std::size_t flipped = 0, refused = 0;
  for (std::uint32_t chunk = 0; chunk < kSaveChunkCount; ++chunk) {
    const ChunkPlace place = chunk_place(saved, chunk);
    ASSERT_NE(place.size, 0u) << "chunk " << chunk << " holds nothing";
    for (std::size_t at = place.data; at < place.data + place.size; ++at) {
      std::string file = saved;
      file[at] = static_cast<char>(file[at] ^ 0xFF);
      const std::string what =
          "chunk " + std::to_string(chunk) + " byte " + std::to_string(at - place.data);
      running = load_damaged(file, running, what, refused);
      ++flipped;
      if (HasFailure()) return;
    }
  }
  // Cut at every chunk's start and in front of the end: fewer than nine
  // chunks, or the last one short.
  std::size_t cuts_refused = 0;
  for (std::uint32_t chunk = 0; chunk < kSaveChunkCount; ++chunk) {
    const std::size_t start_of_chunk = chunk_place(saved, chunk).data - 2 * kSaveWordBytes;
    running = load_damaged(saved.substr(0, start_of_chunk), running,
                           "a cut before chunk " + std::to_string(chunk), cuts_refused);
  }
  running = load_damaged(saved.substr(0, saved.size() - 1), running, "a cut in the last chunk",
                         cuts_refused);
  EXPECT_EQ(cuts_refused, kSaveChunkCount + 1);

  const auto seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("%zu bytes flipped: %zu loaded, %zu refused, in %.1f s\n", flipped,
              flipped - refused, refused, seconds);
  EXPECT_TRUE(g_service_fakes.fatals.empty());
}

}  // namespace
