/*
 * Gathers the contents of an install in one InstallFiles and packs its archive. The area functions
 * run in a fixed order and share that object for loose files, archive members and initial event
 * records, while some data goes straight into the guest image. The event records pile up until
 * they become a single resource near the end of the layout. Packing checks the sprite files, then
 * turns the members into two more loose files, so a member added afterwards would not reach the
 * archive.
 */
#include "tools/synthetic_install/install_data.h"

#include <algorithm>
#include <stdexcept>

#include "game/records/event_records.h"
#include "tools/synthetic_install/guest_image.h"
#include "tools/synthetic_install/location_tables.h"
#include "tools/synthetic_install/pictures.h"

void InstallFiles::add(const std::string& path, std::vector<std::uint8_t> bytes) {
  // emplace leaves an existing entry alone and reports false, so a second area using the same path
  // fails here instead of losing its bytes unnoticed.
  if (!files.emplace(path, std::move(bytes)).second)
    throw std::logic_error("two files of the install at " + path);
}

void InstallFiles::add(const std::string& path, const std::string& text) {
  add(path, std::vector<std::uint8_t>(text.begin(), text.end()));
}

void InstallFiles::add_resource(const std::string& name, std::vector<std::uint8_t> bytes) {
  if (std::any_of(resources.begin(), resources.end(),
                  [&](const ArchiveMember& member) { return member.name == name; }))
    throw std::logic_error("two resources of the install named " + name);
  resources.push_back({.name = name, .data = std::move(bytes), .method = 8});
}

// The reference points into the resources vector: a later add_resource may reallocate it and leave
// the reference dangling, so finish the change before adding members.
std::vector<std::uint8_t>& InstallFiles::resource(const std::string& name) {
  for (ArchiveMember& member : resources)
    if (member.name == name) return member.data;
  throw std::logic_error("no resource " + name + " of the install");
}

// Records are joined end to end with nothing between them, in the order of the calls.
void InstallFiles::add_initial_event(const std::vector<std::uint8_t>& record) {
  initial_events.insert(initial_events.end(), record.begin(), record.end());
}

namespace {

// The initial events' resource, its name and the runner's table of the
// routines that tell whether a record of each kind is due.
void lay_out_initial_events(InstallFiles& files) {
  // Without records the image gets neither the name nor the routine table, and no empty resource
  // is added.
  if (files.initial_events.empty()) return;
  put_text(kInitialEventsName, "EVENTS.DAT");
  poke_event_kind_routines();
  // The resource takes a copy, so records added after this point do not reach it.
  files.add_resource("EVENTS.DAT", files.initial_events);
}

}  // namespace

void lay_out_install(InstallFiles& files, const InstallVariant& variant) {
  lay_out_startup(files);
  lay_out_loading_animation(files, variant.voices);
  lay_out_settings(files);
  lay_out_interface(files);
  lay_out_world(files, variant.world_story);
  lay_out_locations(files, variant.party_items, variant.world_story);
  lay_out_intro(files, variant.voices);
  lay_out_hub(files);
  lay_out_input(files);
  lay_out_menu(files);
  lay_out_world_screen(files, variant.world_story);
  lay_out_world_texts();
  lay_out_place_texts();
  lay_out_starmap(files);
  lay_out_journeys(files);
  lay_out_ship_system_templates(files);
  lay_out_library(files);
  lay_out_dialog_frames(files);
  lay_out_replay(files);
  lay_out_party_screen(files);
  if (variant.party_items) lay_out_party_items(files);
  // The fight is tested first, so with both flags set its objects are the ones passed; with
  // neither, the span is empty.
  lay_out_space(files, variant.space_fight      ? space_fight_scene_objects()
                       : variant.space_transfer ? space_transfer_scene_objects()
                                                : std::span<const std::int32_t>());
  lay_out_space_texts();
  lay_out_opponent_fire(files);
  lay_out_played_location(files);
  lay_out_object_counters(files, variant.yard_scripts,
                          variant.space_fight ? space_fight_scripted_objects()
                                              : std::span<const std::int32_t>());
  lay_out_debug_monitor(files);
  lay_out_yard_items(files, variant.yard_scripts);
  lay_out_location_play(files);
  lay_out_loft(files);
  lay_out_yard_sounds(files);
  lay_out_landing_site(files, variant.world_story);
  if (variant.world_story) {
    lay_out_world_story(files);
    lay_out_item_bearer(files);
  }
  lay_out_crew_talk(files);
  lay_out_saved_games(files);
  lay_out_space_controls_data(files);
  lay_out_initial_events(files);
  lay_out_svga(files);
  lay_out_ship_lost_scene(files);
}

namespace {

// Every sprite file that the screens' sprites show has frames the sprite
// drawing draws: a picture it left out would show nothing, and no golden
// would tell.
void check_sprite_files(const InstallFiles& files) {
  const auto check = [](const std::string& name, const std::vector<std::uint8_t>& bytes) {
    // The tests run left to right, so bytes are examined only under names that end in .SPR, in
    // capitals, and are not space effects.
    if (name.ends_with(".SPR") && !is_space_effect_sprite(name) && !sprite_frames_drawn(bytes))
      throw std::logic_error("the sprite file " + name + " has a frame the game does not draw");
  };
  for (const ArchiveMember& member : files.resources) check(member.name, member.data);
  for (const auto& [path, bytes] : files.files) check(path, bytes);
}

}  // namespace

void pack_archive(InstallFiles& files) {
  check_sprite_files(files);
  lay_out_archive_packing(files);
  const BuiltArchive archive = build_archive(files.resources);
  // add rejects a taken path, so packing the same files twice throws here.
  files.add("cd/DATA.ZIP", archive.archive);
  files.add("cd/DATA.DIR", archive.directory);
}
