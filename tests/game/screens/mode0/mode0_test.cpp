/*
 * Builds a guest machine for the mode-0 screen by writing records at fixed guest addresses and
 * installing fake answers for the game functions around it. Most fakes read their recorded
 * arguments and then answer from the fixture's queues and maps at the time of the call, so a test
 * can fill those after SetUp. Sprites, child lists, handler entries, drawn text and menus are
 * noted as the fakes run and read back by the query methods or from the members. SetUp must come
 * first, then build_controls, which runs mode0_controls_build through these fakes.
 */
#include "tests/game/screens/mode0/mode0_test.h"

#include <algorithm>

#include "game/binding/game_function.h"
#include "game/records/ui_control.h"
#include "game/records/sprite_record.h"
#include "game/screen/frame_globals.h"
#include "game/screens/interface_sounds.h"
#include "game/screens/mode0/mode0_state.h"
#include "game/records/location_record.h"
#include "game/location_objects/location_scene.h"
#include "game/records/object_records.h"
#include "game/starmap/database/world_database.h"
#include "runtime/machine/guest_memory.h"

namespace {

// Answer for fakes whose caller goes on with the address it passed in: the result is argument 0
// unchanged.
std::uint32_t first_word(const RecordedCall& call) { return call.arguments[0]; }

}  // namespace

void Mode0Test::SetUp() {
  WorldTest::SetUp();
  reset_shell_heap_fakes(true);
  wr32(kCurrentLocation, kLocation);
  kWorldImage.set(kWorld);
  wr32(kScreenFrame, kFrame);
  wr32(kScreenPitch, kFrameWidth);
  wr32(kScreenHeight, kFrameHeight);
  for (std::uint32_t i = 0; i < kMode0HotSpotCount; ++i) {
    const HotSpotRecord spot = mode0_hot_spot(i);
    // Spots are 40 apart and 30 wide, so neighbours never overlap: spot 2 starts at 80 and ends
    // before 110, spot 3 starts at 120. The layers differ too, so a value read back identifies its
    // spot.
    spot.x().set(static_cast<std::int32_t>(40 * i));
    spot.y().set(10);
    spot.width().set(30);
    spot.height().set(20);
    spot.layer().set(static_cast<std::int32_t>(100 + i));
  }
  for (std::uint32_t j = 0; j < kMode0SceneSpriteCount; ++j) {
    const SceneSpriteRecord record = mode0_scene_sprite(j);
    record.object().set(object_id(j));
    // Each record gets a file name address of its own, which lets sprites_named tell the sprites
    // made from them apart.
    record.file_name().set(0x004F7000 + j);
    record.layer().set(static_cast<std::int32_t>(20 + j));
  }
  kMode0ViewPicture.set(-1);
  wr16(kMarkerRecord + kMarkerPictureWord, static_cast<std::uint16_t>(kNoMarkerPicture));

  // Sprites: made in their block, shown and hidden through the flag word.
  fake_neighbour(GameFn::sprite_create, [this](const RecordedCall& call) {
    const std::uint32_t sprite = call.arguments[0];
    // The file address depends on how many sprites were made before, so it is set before the new
    // one is added: the first sprite gets kSpriteFiles, the second kSpriteFiles + 0x100.
    Sprite(sprite).file().set(kSpriteFiles + kSpriteFileBytes * created_sprites_.size());
    created_sprites_.emplace_back(call.arguments[1], sprite);
    return sprite;
  });
  fake_neighbour(GameFn::sprite_show, [](const RecordedCall& call) {
    Sprite(call.arguments[0]).set_flags(Sprite::kShown);
    return call.arguments[0];
  });
  fake_neighbour(GameFn::sprite_hide, [](const RecordedCall& call) {
    Sprite(call.arguments[0]).clear_flags(Sprite::kShown);
    return 0u;
  });
  fake_neighbour(GameFn::sprite_delete, first_word);
  fake_neighbour(GameFn::sprite_set_sequence);

  // The control tree.
  fake_neighbour(GameFn::create_control, [this](const RecordedCall& call) {
    children_[call.arguments[1]].push_back(call.arguments[0]);
    return call.arguments[0];
  });
  // A button keeps its three pictures at +56, +60 and +64.
  buttons_.fake(GameFn::create_button, 10, [this](const RecordedCall& call) {
    const std::uint32_t button = call.arguments[0];
    children_[call.arguments[1]].push_back(button);
    // Arguments 6, 7 and 8 are the pictures.
    for (std::uint32_t i = 0; i < 3; ++i) wr32(button + 56 + 4 * i, call.arguments[6 + i]);
    return button;
  });
  // Destroying a control releases the blocks of its children.
  fake_neighbour(GameFn::destroy_control, [this](const RecordedCall& call) {
    const std::uint32_t control = call.arguments[0];
    // The control leaves its parent's list before its own children go. The loop below depends on
    // this: with children a and b, the nested call for b removes b from the list, then a goes, and
    // the empty list ends the loop. Without the removal the last child would be destroyed again
    // and again. The control's own block is not released here; its address is answered to the
    // caller.
    for (auto& [parent, children] : children_) std::erase(children, control);
    while (!children_of(control).empty())
      game_call<GameFn::mem_release>(
          game_call<GameFn::destroy_control>(children_of(control).back()));
    children_.erase(control);
    return control;
  });
  fake_neighbour(GameFn::control_get_last_child, [this](const RecordedCall& call) {
    const auto found = children_.find(call.arguments[0]);
    return found == children_.end() || found->second.empty() ? 0u : found->second.back();
  });
  fake_neighbour(GameFn::control_add_handler, [this](const RecordedCall& call) {
    // The three fields are copied out during the call, so what entries_of reports does not change
    // if the caller reuses the record.
    const UiHandler entry(call.arguments[1]);
    entries_[call.arguments[0]].push_back(
        {entry.kind().get(), entry.caller_value().get(), entry.routine().get()});
    return next_handler_id_++;
  });
  fake_neighbour(GameFn::control_remove_handler);
  fake_neighbour(GameFn::load_bundle, first_word);
  fake_neighbour(GameFn::free_bundle, first_word);
  fake_neighbour(GameFn::get_bundle_item, [](const RecordedCall& call) {
    const std::uint32_t n = call.arguments[1];
    // The bundle is compared with the current value of kMode0BundleA, and every other address
    // answers as bundle B. Item 2 of bundle A is 0x00D00020.
    return call.arguments[0] == kMode0BundleA.get() ? bundle_a_item(n) : bundle_b_item(n);
  });

  // The dialog loop and the screen's other neighbours.
  fake_neighbour(GameFn::run_modal_dialog, [this](const RecordedCall& call) {
    // The callback runs before either queue is read, so it can still queue the answer for this
    // very call.
    if (on_dialog_pass_) on_dialog_pass_(call.arguments[0], call.arguments[1]);
    if (call.arguments[1] == kMenuLoop) {
      const std::int32_t answer = menu_answers_.empty() ? -3 : menu_answers_.front();
      if (!menu_answers_.empty()) menu_answers_.pop_front();
      return static_cast<std::uint32_t>(answer);
    }
    // Only the run-until-result mode takes from dialog_results_. A single pass answers -1 and
    // leaves the queue as it was.
    if (call.arguments[1] != kLoopUntilResult || dialog_results_.empty()) return 0xFFFFFFFFu;
    const std::int32_t result = dialog_results_.front();
    dialog_results_.pop_front();
    return static_cast<std::uint32_t>(result);
  });
  fake_neighbour(GameFn::rand, [this](const RecordedCall&) {
    if (random_.empty()) return 0u;
    const std::uint32_t value = random_.front();
    random_.pop_front();
    return value;
  });
  fake_neighbour(GameFn::sound_is_playing, [this](const RecordedCall& call) {
    // Looking up an unknown sound adds it with 0, which counts as not playing. A count of 2
    // answers 1, 1 and then 0.
    int& left = plays_left_[call.arguments[0]];
    if (left <= 0) return 0u;
    --left;
    return 1u;
  });
  fake_neighbour(GameFn::object_resolve, [this](const RecordedCall& call) {
    const auto id = static_cast<std::int32_t>(call.arguments[0]);
    // The test's own objects come first and resolve even when marker_resolves_ is false; that
    // switch covers only the marker and the scene objects. Id 0x7002, for example, resolves to
    // object_record(2).
    for (const auto* objects : {&loaded_, &loadable_})
      if (const auto found = objects->find(id); found != objects->end()) return found->second;
    if (!marker_resolves_) return 0u;
    if (id == kJourneyMarkerObject) return kMarkerRecord;
    for (std::uint32_t j = 0; j < kMode0SceneSpriteCount; ++j)
      if (id == object_id(j)) return object_record(j);
    return 0u;
  });
  fake_neighbour(GameFn::world_current_place_kind, [this](const RecordedCall& call) {
    wr32(call.arguments[0], static_cast<std::uint32_t>(place_kind_));
    // With kind -1 there are no colours and the second output gets 0. The result is the address of
    // that output, not the colours themselves.
    wr32(call.arguments[1], place_kind_ == -1 ? 0 : kPlaceColours);
    return call.arguments[1];
  });
  fake_neighbour(GameFn::sprite_file_name, [](const RecordedCall& call) {
    return picture_name(static_cast<std::int32_t>(call.arguments[1]));
  });
  fake_neighbour(GameFn::ring_table_word, [this](const RecordedCall& call) {
    const auto found = cell_entries_.find(static_cast<std::int32_t>(call.arguments[0]));
    // A negative entry is sign-extended, so -2 is answered as 0xFFFFFFFE. A cell without an entry
    // answers 0.
    return found == cell_entries_.end() ? 0u : static_cast<std::uint32_t>(found->second);
  });
  // Text drawing.
  fake_neighbour(GameFn::measure_text, [](const RecordedCall& call) {
    // Argument 1 counts glyphs: 5 of them measure 30 pixels.
    return static_cast<std::uint32_t>(kGlyphPixels) * call.arguments[1];
  });
  fake_neighbour(GameFn::draw_text, [this](const RecordedCall& call) {
    drawn_.push_back({static_cast<std::int32_t>(call.arguments[0]),
                      static_cast<std::int32_t>(call.arguments[1]), peek_text(call.arguments[2])});
    return 0u;
  });
  fake_neighbour(GameFn::truncate_text_to_width, [this](const RecordedCall& call) {
    const std::string text = peek_text(call.arguments[0]);
    // The length is noted before the cut, which is made in guest memory by writing a zero byte.
    // For a width of 40, 40 / 6 gives 6 characters, so a text of 10 ends after its sixth.
    truncated_lengths_.push_back(text.size());
    const auto fits = static_cast<std::size_t>(static_cast<std::int32_t>(call.arguments[1]) /
                                               kGlyphPixels);
    if (text.size() > fits) wr8(call.arguments[0] + static_cast<std::uint32_t>(fits), 0);
    return call.arguments[0];
  });

  // Menu dialogs.
  fake_neighbour(GameFn::open_menu_dialog, [this](const RecordedCall& call) {
    std::vector<ShownEntry> entries;
    for (std::uint32_t i = 0; i < call.arguments[4]; ++i) {
      // An entry is 8 bytes: the address of its text, then a signed value. The texts are copied
      // now, so the caller may reuse its buffers after the call.
      const std::uint32_t entry = call.arguments[3] + 8 * i;
      entries.push_back({peek_text(rd32(entry)), rds32(entry + 4)});
    }
    menus_.push_back(entries);
    return call.arguments[0];
  });
  fake_neighbour(GameFn::close_menu_dialog, first_word);

  // The object world.
  fake_neighbour(GameFn::object_find, [this](const RecordedCall& call) {
    const auto found = loaded_.find(static_cast<std::int32_t>(call.arguments[0]));
    return found == loaded_.end() ? 0u : found->second;
  });
  fake_neighbour(GameFn::object_load, [this](const RecordedCall& call) {
    // Loading does not move the object into loaded_, so object_find keeps answering 0 for it
    // unless the test adds it there.
    const auto found = loadable_.find(static_cast<std::int32_t>(call.arguments[0]));
    return found == loadable_.end() ? 0u : found->second;
  });
  fake_neighbour(GameFn::location_load, [this](const RecordedCall&) {
    // Each call allocates new records, one per group in ascending group number because groups_ is
    // an ordered map. A group of three ids takes the header plus 12 bytes. Without groups the
    // answer is 0, the empty list.
    std::uint32_t list = 0;
    for (const auto& [group, ids] : groups_) {
      const auto count = static_cast<std::uint32_t>(ids.size());
      const std::uint32_t record =
          game_call<GameFn::mem_alloc>(kSceneHeaderBytes + 4 * count, 0u, 0u, 0u);
      wr32(record + kSceneNumber, static_cast<std::uint32_t>(group));
      wr32(record + kSceneObjectCount, count);
      for (std::uint32_t k = 0; k < count; ++k)
        wr32(record + kSceneObjects + 4 * k, static_cast<std::uint32_t>(ids[k]));
      list = game_call<GameFn::list_append>(list, record);
    }
    return list;
  });

  // These calls need no particular answer; they are faked so that tests can count them and inspect
  // their arguments. A test that needs an answer installs its own fake afterwards, as the travel
  // step tests do for sound_open_stream.
  for (const GameFn quiet :
       {GameFn::fill_screen_rect, GameFn::save_text_state, GameFn::restore_text_state,
        GameFn::select_font, GameFn::object_deactivate, GameFn::objects_commit_all,
        GameFn::get_sound_volume, GameFn::sprite_wait_script_end, GameFn::dialogue_play_voice,
        GameFn::apply_palette_resource, GameFn::apply_palette, GameFn::mark_rect_dirty,
        GameFn::set_blit_key_colour, GameFn::set_conversation_anchor, GameFn::music_play,
        GameFn::music_set_active, GameFn::debug_noop, GameFn::debug_noop_alt, GameFn::file_exists,
        GameFn::run_game_menu, GameFn::object_do_action, GameFn::push_pop_cursor,
        GameFn::set_cursor_kind, GameFn::free_control_buffers, GameFn::mode2_4_screen_run,
        GameFn::N_hr_flush, GameFn::sound_play, GameFn::sound_service, GameFn::sound_load,
        GameFn::sound_release, GameFn::sound_open_stream, GameFn::sound_set_master_volume,
        GameFn::fade_sound_and_palette, GameFn::world_update_travel,
        GameFn::mark_entry_places_scanned, GameFn::world_roll_event_variant,
        GameFn::world_travel_tick, GameFn::object_moves_update, GameFn::events_run_due,
        GameFn::ship_systems_step, GameFn::dialogue_run})
    fake_neighbour(quiet);
}

void Mode0Test::build_controls() {
  // The two bundle addresses must differ and be in place before the build, because the
  // get_bundle_item fake tells the bundles apart by them.
  kMode0BundleA.set(kTestData + 0x6200);
  kMode0BundleB.set(kTestData + 0x6300);
  game_call<GameFn::mode0_controls_build>(kRoot);
  for (const GuestField<std::uint32_t> sprite : {kMode0SceneSpriteA, kMode0SceneSpriteB}) {
    // These blocks are allocated directly and not through sprite_create, so sprites_named does not
    // list them.
    sprite.set(game_call<GameFn::mem_alloc_2>(Sprite::kBytes, 0u, 0u));
    Sprite(sprite.get()).set_flags(Sprite::kShown);
  }
  interface_sound_slot(static_cast<std::uint32_t>(InterfaceSound::click)).set(kClickSound);
  // Comes last, so that calls made while building do not enter a test's counts.
  clear_neighbour_calls();
}

// Filters the creation list, so the order of creation is kept. Deleted sprites still appear, since
// the sprite_delete fake removes nothing from that list.
std::vector<std::uint32_t> Mode0Test::sprites_named(std::uint32_t name) const {
  std::vector<std::uint32_t> sprites;
  for (const auto& [made_from, sprite] : created_sprites_)
    if (made_from == name) sprites.push_back(sprite);
  return sprites;
}

// Reads the flag word that the sprite_show and sprite_hide fakes change.
bool Mode0Test::shown(std::uint32_t sprite) { return Sprite(sprite).has_flag(Sprite::kShown); }

// Answers a copy, empty for an unknown control, so the result stays valid while the
// destroy_control fake changes the lists.
std::vector<std::uint32_t> Mode0Test::children_of(std::uint32_t control) const {
  const auto found = children_.find(control);
  return found == children_.end() ? std::vector<std::uint32_t>{} : found->second;
}

// Entries are kept after their control is destroyed or a handler is removed; the result is
// everything added so far.
std::vector<Mode0Test::AddedEntry> Mode0Test::entries_of(std::uint32_t control) const {
  const auto found = entries_.find(control);
  return found == entries_.end() ? std::vector<AddedEntry>{} : found->second;
}

// Writes the world record only; the screen notices at its next step. Coordinates left out are
// written as 0, so a call that only changes the travelling flag also moves the position to the
// origin.
void Mode0Test::set_world(bool travelling, std::uint8_t drive_picture, std::int32_t x,
                          std::int32_t y, std::int32_t z) {
  const WorldDatabase world(kWorld);
  world.travelling().set(travelling ? 1 : 0);
  world.saved_drive().set(drive_picture);
  world.position(0).set(x);
  world.position(1).set(y);
  world.position(2).set(z);
}

// Only writes the record. To be found, loaded or resolved, its address must also be put in loaded_
// or loadable_. The slot picks the place in memory, so using one slot twice overwrites the earlier
// object.
std::uint32_t Mode0Test::make_object(std::uint32_t slot, std::int32_t id, bool present,
                                     std::int16_t word_14, const std::string& name) {
  const std::uint32_t record = kObjectRecords + kObjectRecordBytes * slot;
  wr32(record + kObjectId, static_cast<std::uint32_t>(id));
  // The whole flag word is replaced, so no other flag survives.
  wr32(record + kObjectFlags, present ? kObjectPresent : 0);
  wr16(record + kObjectSpriteNumber, static_cast<std::uint16_t>(word_14));
  poke_text(record + kObjectName, name);
  return record;
}
