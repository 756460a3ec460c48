/*
 * Prepares and checks the guest memory that tests of the world screen run on. SetUp starts a
 * database and describes one cell's entry tables, then takes one of two paths: serving them as a
 * resource, or placing them in memory and swapping the surrounding functions for recording fakes.
 * The helper methods build controls or read back what those fakes recorded. TearDown checks the
 * heap before the base class takes its own state down.
 */
#include "tests/game/starmap/screen/world_screen_test.h"

#include "game/binding/game_function.h"
#include "game/records/ui_control.h"
#include "game/starmap/database/world_database.h"
#include "game/starmap/database/world_screen_state.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/support/heap_expectations.h"

void WorldScreenTest::SetUp() {
  WorldDatabaseTest::SetUp();
  reset_shell_heap_fakes(true);
  WorldDatabasePlan database;
  database.places = {{kCell, 4}};
  database.flags = {{0, 0x0F}, {1, 0x09}, {2, 0x01}, {3, 0x01}};
  start_world(database);
  WorldEntryPlan world;
  world.cells[kCell] = {"Home",
                        {{.place = 0, .type = 0x21, .seed = 1, .name = "Vela"},
                         {.place = 1, .type = 0x22, .seed = 2, .name = "Orin"}},
                        {{.kind = 'A', .name = "Cache", .place = 2}}};
  world.cell_features = {{.cell = kCell, .type = 0x83, .name = "Cloud"}};
  world.system_features = {{.cell = kCell, .system = 0, .type = 131, .place = 3, .name = "Gate"}};
  fake_bodies();
  // The blob is stored under the same name that is poked into guest memory, so a lookup by that
  // text finds it. The early return keeps the fakes below from being installed.
  if (neighbours_ == ScreenNeighbours::real) {
    poke_text(0x4F65A0, "WORLD.DAT");
    g_resource_blobs.blobs["WORLD.DAT"] = world.resource();
    return;
  }
  place_tables(world);
  kWorldPictures.set(kPictureArray);
  // Items get distinct values, so an argument in a recorded draw shows which picture was asked
  // for: item 5 reads 0x00700005.
  for (std::uint32_t n = 0; n < 100; ++n) wr32(kPictureArray + 4 * n, kPictureBase + n);
  kWorldClickSound.set(kClick);
  kWorldConfirmSound.set(kConfirm);
  poke_text(kCellLine, "Cell line");
  poke_text(kPlanetName, "Planet");
  poke_text(kMoonName, "Moon");
  fake_neighbour(GameFn::get_sound_volume, kVolume);
  fake_neighbour(GameFn::world_text_line, kCellLine);
  fake_neighbour(GameFn::get_field44_or_default, kPlanetName);
  fake_neighbour(GameFn::get_field36_or_default, kMoonName);
  // The entry's fields are copied during the call, because the caller may reuse that memory
  // afterwards. The answer is the number of entries so far, so the first call gets 1, not 0.
  fake_neighbour(GameFn::control_add_handler, [this](const NeighbourCall& call) {
    const UiHandler entry(call.arguments[1]);
    added_entries.push_back(
        {call.arguments[0], entry.kind().get(), entry.caller_value().get(), entry.routine().get()});
    return static_cast<std::uint32_t>(added_entries.size());
  });
  fake_all({GameFn::draw_picture, GameFn::mark_rect_dirty, GameFn::fill_screen_rect,
            GameFn::sound_play, GameFn::N_hr_flush, GameFn::wait_tenths,
            GameFn::world_draw_place_panel, GameFn::world_travel_estimate,
            GameFn::travel_time_breakdown, GameFn::world_cursor_from_place,
            GameFn::world_store_cursor_place_terms});
}

void WorldScreenTest::TearDown() {
  expect_no_heap_overruns();
  EXPECT_TRUE(g_shell_fakes.bad_frees.empty());
  WorldDatabaseTest::TearDown();
}

void WorldScreenTest::fake_highest_speed() {
  fake_neighbour(GameFn::world_refresh_highest_speed, [](const NeighbourCall&) {
    kWorldSettings.highest_drive0_speed().set(kHighestSpeed);
    return 0u;
  });
}

void WorldScreenTest::fake_all(std::initializer_list<GameFn> functions) {
  for (const GameFn function : functions) fake_neighbour(function);
}

std::uint32_t WorldScreenTest::heap_control(std::int32_t x0, std::int32_t y0, std::int32_t x1,
                                            std::int32_t y1) {
  const std::uint32_t block = game_call<GameFn::mem_alloc>(UiControl::kBytes);
  const UiControl control(block);
  control.left().set(static_cast<std::int16_t>(x0));
  control.top().set(static_cast<std::int16_t>(y0));
  control.right().set(static_cast<std::int16_t>(x1));
  control.bottom().set(static_cast<std::int16_t>(y1));
  return block;
}

PlaceWords WorldScreenTest::current_place() { return place_words_at(kCurrentPlace.address()); }

std::vector<std::uint32_t> WorldScreenTest::played_sounds() const {
  std::vector<std::uint32_t> entries;
  // The volume is checked here for each recorded sound, so a test that compares the list covers it
  // too. A mismatch fails the test but the list is still completed.
  for (const NeighbourCall& call : calls_of(GameFn::sound_play)) {
    EXPECT_EQ(call.arguments[1], kVolume);
    entries.push_back(call.arguments[0]);
  }
  return entries;
}
