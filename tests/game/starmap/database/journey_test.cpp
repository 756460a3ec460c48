/*
 * Sets up the guest state shared by the journey tests and reads back what the game did with it.
 * SetUp starts a small world, writes recognisable values for sounds and pictures into guest
 * memory, and replaces the sound functions with recording fakes. The setters write into that
 * world, so they need SetUp to have run first. The sound readers go through the recorded calls,
 * and clearing those calls empties their answers.
 */
#include "tests/game/starmap/database/journey_test.h"

#include "game/binding/game_function.h"
#include "game/starmap/database/world_screen_state.h"
#include "runtime/machine/guest_memory.h"

void JourneyTest::SetUp() {
  WorldDatabaseTest::SetUp();
  WorldDatabasePlan plan;
  plan.places = {{0, 8}};
  start_world(plan);
  kWorldClickSound.set(kClick);
  kWorldConfirmSound.set(kConfirm);
  kWorldRefuseSound.set(kRefuse);
  wr32(kDepartureSoundName, kDepartureName);
  wr32(kSpeedLoweredSoundName, kLoweredName);
  wr32(kNoDriveSoundName, kNoDriveName);
  wr32(kDrive1LimitSoundName, kDrive1LimitName);
  wr32(kDrive1NoDriveSoundName, kDrive1NoDriveName);
  kWorldPictures.set(kPictureArray);
  // Every item gets its own value, so an expected picture can be written as kPictureBase plus its
  // index.
  for (std::uint32_t item = 0; item < 90; ++item) wr32(kPictureArray + 4 * item, kPictureBase + item);
  fake_neighbour(GameFn::get_sound_volume, kWorldVolume);
  fake_neighbour(GameFn::sound_play);
  fake_neighbour(GameFn::play_sound_and_wait);
}

void JourneyTest::set_ship(const Triple& position) {
  for (std::uint32_t axis = 0; axis < 3; ++axis) database().position(axis).set(position[axis]);
}

void JourneyTest::set_destination(const Triple& position) {
  for (std::uint32_t axis = 0; axis < 3; ++axis)
    database().journey_destination(axis).set(position[axis]);
}

Triple JourneyTest::ship() {
  Triple position;
  for (std::uint32_t axis = 0; axis < 3; ++axis) position[axis] = database().position(axis).get();
  return position;
}

void JourneyTest::poke_double(std::uint32_t address, double value) { wrf64(address, value); }

// Fields missing from the vector are written as 0, so nothing remains from an earlier, longer
// time.
void JourneyTest::set_travel_time(const std::vector<std::int32_t>& fields) {
  for (std::uint32_t unit = 0; unit < 6; ++unit)
    kWorldSettings.travel_time(unit).set(unit < fields.size() ? fields[unit] : 0);
}

std::vector<std::uint32_t> JourneyTest::played_entries() const {
  std::vector<std::uint32_t> entries;
  for (const NeighbourCall& call : calls_of(GameFn::sound_play)) {
    // The volume is checked here, so each test that reads the entries checks it too.
    EXPECT_EQ(call.arguments[1], kWorldVolume);
    entries.push_back(call.arguments[0]);
  }
  return entries;
}

std::vector<std::uint32_t> JourneyTest::waited_sounds() const {
  std::vector<std::uint32_t> names;
  for (const NeighbourCall& call : calls_of(GameFn::play_sound_and_wait)) {
    EXPECT_EQ(call.arguments[1], 1u);
    names.push_back(call.arguments[0]);
  }
  return names;
}
