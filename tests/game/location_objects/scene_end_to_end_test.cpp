/*
 * Prepares in guest memory and on disk what the game code reads when a location is entered, its
 * scenes set up and left again. SetUp writes the file-name formats and starting numbers first,
 * then puts recorders in place of neighbouring functions, then installs the guarded heap, and adds
 * the files last. Two plans become files: location 0 without objects, and the tested location with
 * two scenes that share no object.
 */
#include "tests/game/location_objects/scene_end_to_end_test.h"

#include "game/binding/game_function.h"
#include "game/records/location_record.h"
#include "game/location_objects/location_scene.h"
#include "game/location_objects/scene_setup.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/support/object_test.h"
#include "tests/game/support/shell_heap_fakes.h"
#include "tests/game/location_objects/object_action_test.h"
#include "tests/game/location_objects/scene_test.h"

namespace {

// Starts from the header made for the id and overwrites fields, each given as offset, width in
// bytes and value. A 0xFFFF word reads as -1 when taken as signed.
Bytes object_description(std::uint32_t id, std::uint8_t flags, std::uint8_t scene) {
  FieldBytes header = header_item(id);
  header.set(4, 1, scene).set(32, 1, flags).set(10, 2, 50).set(12, 2, 60);
  header.set(26, 2, static_cast<std::uint16_t>(kSceneObjectSprite));
  header.set(6, 2, 0xFFFF).set(8, 2, 0xFFFF).set(86, 2, 0xFFFF).set(22, 2, 0xFFFF);
  return description_with(header);
}

}  // namespace

void SceneEndToEnd::SetUp() {
  ResourceTest::SetUp();
  use_loose_file_paths();
  poke_location_name_formats();
  poke_text(0x50052F, "%X.OBJ");
  poke_text(0x4FEB54, "%X.SCR");
  poke_text(0x4FED68, "OBJECTS.TXT");
  poke_text(0x4FEDF5, "%d");
  // Neither number matches a location or scene used here, so the first entry cannot pass for a
  // repeated one.
  wr32(kLoadedLocationNumber, 0xFFFFFFFF);
  wr32(kLastSceneNumber, 0xFFFFFFFF);
  wr32(kEntryActionKinds, 2);
  poke_action_tables();
  const auto answer_zero = [](const RecordedCall&) { return 0u; };
  if (sprites_ == SceneSprites::faked) {
    fake_scene_drawing([this](GameFn function, GameCallRecorder::Action action) {
      neighbours_.fake(function, 6, std::move(action));
    });
    for (const GameFn neighbour : {GameFn::free_control_buffers, GameFn::mark_rect_dirty})
      neighbours_.fake(neighbour, 4, answer_zero);
  } else {
    // Object scripts and the location's texts are not this fixture's
    // business even with real sprites; the script value is not built.
    for (const GameFn neighbour : {GameFn::object_activate, GameFn::set_location_text_entry,
                                   GameFn::sprite_set_script_value})
      neighbours_.fake(neighbour, 6, answer_zero);
  }
  for (const GameFn neighbour :
       {GameFn::load_location_areas, GameFn::music_set_active, GameFn::sound_set_master_volume})
    neighbours_.fake(neighbour, 4, answer_zero);
  heap_.install(shell_heap_fake_bindings());
  reset_shell_heap_fakes(true);
  // Lets the test ask at its end whether a block was written to after its release.
  g_shell_fakes.fill_released = true;

  LocationPlan everywhere;
  // The index below names entry 112, so the table needs 113 entries.
  everywhere.info.resize(113);
  everywhere.index = {0, 112};
  everywhere.objects[0] = {};
  everywhere.objects[112] = {};
  add_location_files(0, everywhere);

  LocationPlan location;
  location.views = {{kShownScene, 2}};
  location.texts = "TEXTS";
  location.info.resize(6);
  location.info[4].id = 4;
  // The test meets these values again: the lamp and actor 3 in the deferred request, 7 and 8 as
  // the arguments of the text call.
  location.info[4].action_object = static_cast<std::int32_t>(kLamp);
  location.info[4].actor = 3;
  location.info[4].first_text = 7;
  location.info[4].second_text = 8;
  location.info[5].id = 5;
  location.index = {4, 5};
  location.objects[4] = {static_cast<std::int32_t>(kFollower), -1,
                         static_cast<std::int32_t>(kLamp)};
  location.objects[5] = {static_cast<std::int32_t>(kStool)};
  add_location_files(kEndToEndLocation, location);
  // The names must be what "%X.OBJ" makes of the ids: 0x30020 gives 30020.OBJ.
  add_file("30020.OBJ", object_description(kFollower, 0xA0, 4));
  add_file("30021.OBJ", object_description(kLamp, 0x20, 4));
  add_file("30022.OBJ", object_description(kStool, 0x20, 5));
  const std::string table = "# no companions\n";
  add_file("OBJECTS.TXT", Bytes(table.begin(), table.end()));
}

void SceneEndToEnd::add_file(const std::string& name, const Bytes& bytes) {
  add_loose_file("hd/GAME/" + name, name, 0x40, bytes);
}

void SceneEndToEnd::add_location_files(std::int32_t number, const LocationPlan& plan) {
  for (const auto& [name, bytes] : location_resources(number, plan)) add_file(name, bytes);
}
