// The areas of the synthetic install: each lays out in the image what its
// part of the game reads there and adds the files it loads.
#pragma once

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "game/space/scene/panel_records.h"
#include "tests/game/pictures/model_files.h"
#include "tests/game/pictures/ship_model_files.h"
#include "tests/game/resources/archive_builder.h"
#include "tests/game/support/description_builder.h"
#include "tests/game/support/span_routing.h"
#include "tools/synthetic_install/install_writer.h"

// The files of the install by their path below the install folder
// ("hd/..." or "cd/..."), and the members of the game's resource archive.
struct InstallFiles {
  std::map<std::string, std::vector<std::uint8_t>> files;
  std::vector<ArchiveMember> resources;

  // The timed event records that the game starts with, from every area: the
  // one resource that holds them is written after all areas.
  std::vector<std::uint8_t> initial_events;

  void add(const std::string& path, std::vector<std::uint8_t> bytes);
  void add(const std::string& path, const std::string& text);
  // A member of the archive, deflated.
  void add_resource(const std::string& name, std::vector<std::uint8_t> bytes);
  // The bytes of the member `name` that an area added, for a variant to
  // change; throws std::logic_error when there is none.
  std::vector<std::uint8_t>& resource(const std::string& name);
  // A record of the initial events.
  void add_initial_event(const std::vector<std::uint8_t>& record);
};

// Start-up: the banner, the CD check, the messages, the settings, the video
// driver's table, the archive's names.
void lay_out_startup(InstallFiles& files);

// The loading animation that the start-up plays while the archive opens;
// `voiced`, it starts the banner's sound stream and plays its voice.
void lay_out_loading_animation(InstallFiles& files, bool voiced);

// The voiced banner's sound: the stream's volume (in percent) and loop word
// of its SNDF commands, their name bytes, the stream's resource, and the
// DAGA command's sample block.
inline constexpr std::int32_t kBannerStreamVolume = 100;
inline constexpr std::int32_t kBannerStreamOnce = 0;
std::vector<std::uint8_t> banner_stream_name();
void lay_out_banner_stream(InstallFiles& files);
std::vector<std::uint8_t> banner_voice();
// The hub's talk history: its hot spot, its chime, its empty line and its
// menu's labels.
void lay_out_talk_history(InstallFiles& files);

// The settings file, its key table and its texts.
void lay_out_settings(InstallFiles& files);

// The interface: cursors, fonts, sprite names.
void lay_out_interface(InstallFiles& files);
// The cursor sets' resources, the pointer set's sizes and hot spots and the
// mouse layer's own shape.
void lay_out_cursors(InstallFiles& files);
// The interface's made-up font as an eight-bit one: its glyphs' cells in the
// colours `ink` and `paper`.
Bytes made_up_eight_bit_font(std::uint8_t ink, std::uint8_t paper);

// The world: its database, its text lines and the numbered texts; with
// `second_story_open`, the world screen's second story event has not yet
// had its visit.
void lay_out_world(InstallFiles& files, bool second_story_open);

// The locations: location 0, where the game starts, with its scenes; with
// `party_items`, the party screen's pool items among its kept items; with
// `item_bearer`, the item bearer among the game's characters and the item
// that it carries (lay_out_item_bearer) among the kept items, last.
void lay_out_locations(InstallFiles& files, bool party_items, bool item_bearer);

// The intro: its two movies, the movie catalogue (with `lost_movie`, a
// movie that the disc does not hold besides), the prompt for such a movie
// and the player's data.
void lay_out_intro(InstallFiles& files, bool lost_movie);

// The hub: its sprites, palettes, bundles and scene records, and the
// library's initial block.
void lay_out_hub(InstallFiles& files);

// A hot spot of the hub: the area whose click performs `action` (for the
// codes that end the hub, the next game mode), labelled while the pointer
// is over it.
struct HubHotSpot {
  std::uint32_t index;
  std::string_view label;
  std::int32_t x, y, width, height;
  std::int32_t action;
};
void put_hub_hot_spot(const HubHotSpot& spot);

// The mouse module's button bits, the keyboard handler's tables of key
// words.
void lay_out_input(InstallFiles& files);

// The game menu, and the closing text screen of the way out through it.
void lay_out_menu(InstallFiles& files);

// The pieces of the world's generated texts: class letters, moon labels,
// planets' numerals and moons' suffixes, and the planets' descriptions by
// kind.
void lay_out_world_texts();
// The place panel's texts: the pieces around its titles and lines, an
// object's travel, and the pieces of the descriptions of the world's
// systems, places, moons and features.
void lay_out_place_texts();

// The world screen: the hub's way to it, its pictures, palette and tables.
// With `cue_buoys`, four more buoys drift beside the journey's course, one
// of each of the object types whose routines play the world's cues
// (kCueBuoyTypes, lay_out_world_story).
void lay_out_world_screen(InstallFiles& files, bool cue_buoys);

// Journeys of the world screen: the drives' speeds and the travel time's
// factors.
void lay_out_journeys(InstallFiles& files);

// The party screen as the hub's menu opens it.
void lay_out_party_screen(InstallFiles& files);

// The items that an install made for choosing them offers in the party
// screen's item pool: their descriptions and pictures with the strip's
// cells, their ids, and the numbered texts that name their pictures (lines
// of the text resource, which every install has).
void lay_out_party_items(InstallFiles& files);
std::vector<std::int32_t> party_pool_items();
std::string party_pool_item_texts();
// The item bearer, a second walker of the party screen, and the item that
// the screen chooses with it as it is called in and puts back as it leaves:
// their descriptions, the bearer's figures (the pilot's) and the item's
// picture, named by lines of party_pool_item_texts.
void lay_out_item_bearer(InstallFiles& files);

// The templates of the ships' system sets: every system whole.
void lay_out_ship_system_templates(InstallFiles& files);

// The entry library: the hub's way to it, its index, pictures and links.
void lay_out_library(InstallFiles& files);
// The library's initial block: the bits of the hidden records.
Bytes initial_library_block();

// The frames of the dialogs: their styles and the interface bundle's
// pieces.
void lay_out_dialog_frames(InstallFiles& files);

// The hub's menu of further screens and the movie replay screen.
void lay_out_replay(InstallFiles& files);

// A world object of the space scene: its id, its class name (which makes it
// a ship of a kind or one of the scene's special objects), its position in
// tenths of the scene's units and the seconds it takes to appear (0 at
// once).
struct SpaceSceneObject {
  std::int32_t id;
  const char* class_name;
  std::int16_t x, y, z;
  std::int16_t appearance_delay = 0;
};
// The description of a space object, with its sections, and the name of
// its resource.
Bytes space_object_description(const SpaceSceneObject& object,
                               const DescriptionBuilder& sections = {});
std::string space_object_name(std::int32_t id);
// The space visit: the hub's way into it, the space scene and its ships
// (and the objects `more_scene_objects`, whose descriptions a variant adds),
// the space screens' data.
void lay_out_space(InstallFiles& files, std::span<const std::int32_t> more_scene_objects);
// The space palette (six-bit DAC levels).
Bytes space_palette();
// A panel item's rectangle: `width` x `height` pixels from (x, y).
void place_panel_rect(const PanelItemRect& rect, std::int32_t x, std::int32_t y, std::int32_t width,
                      std::int32_t height);
// The ships of the space scene: their models, sprites and programs.
void lay_out_space_ships(InstallFiles& files);
// The space scene moved on the game's clock: the mode-7 frames keep the
// panels locked while an opponent is near (no frame of theirs begins a view
// pass, whose first frame steps the scene by one clock unit), and every
// shot steers from its launch.
void lay_out_clock_bound_space();
// The distance, in sizes of its target, beyond which a guided shot whose
// target lies outside its guidance cone seeks another.
void lay_out_shot_retarget_reach(float ship_sizes);
// Whether `name` is a sprite file of the space scene's effects (hits, shots,
// beams), which their own renderer draws from frames of its own.
bool is_space_effect_sprite(std::string_view name);
// A kind of ship of the space scene (`kind` 0 to 9): its files' base name,
// its top speed and its near and far models, textured as every ship's hull.
void lay_out_ship_kind(InstallFiles& files, std::uint32_t kind, const char* base,
                       std::int32_t top_speed);
// A further kind of ship that holds its place (a buoy, a wreck): its files,
// and the two beam mounts of the scene's ships.
void lay_out_standing_ship_kind(InstallFiles& files, std::uint32_t kind, const char* base);
// Kind 6, the buoy, which turns on the spot and carries a ship that comes
// within its reach to a point beside it, its files named "BUOY".
void lay_out_buoy_kind(InstallFiles& files);
// The scene's ships' programs, named by `prefix` and "PLAYER.TAC",
// "RAIDER.TAC" and "HEAVY.TAC": the AI name table and the resources.
struct ShipPrograms {
  Bytes player, raider, heavy;
};
void put_ship_programs(InstallFiles& files, const ShipPrograms& programs, std::string_view prefix);
// The names that the space screens' readouts show: the ships' classes by
// kind, and the directions with the shields that face them.
void lay_out_space_readouts();
// The figures that the space screens write as text: the self-destruct
// countdown's seconds and the volley spread.
void lay_out_space_texts();
// The space screens' command keys, their names and actions, and the keys
// file.
void lay_out_space_keys(InstallFiles& files);
// The opponents' beams on the player's ship: how they start, land and
// hit, and what a hit that a shield holds knocks out.
void lay_out_opponent_fire(InstallFiles& files);
// The panels of the ships' hulls, of every material the space scene draws.
HullPanels space_hull_panels();
// The picture objects', weapons' and debris' model file, small and drawing
// nothing: `model` (parts and drawing script) with the small extents.
Bytes small_model_file(const ModelData& model);

// The location that is played: the way into it from the hub, its
// conversation, its objects, walk areas, panel and sounds.
void lay_out_played_location(InstallFiles& files);

// The objects that have a counter and its threshold: the player character
// and, with `yard_scripts`, the yard's bird; in such an install the sounds
// of the beam that steps a counter and of the player character's pose. The
// table of the objects with a script resource lists `more_scripted_objects`
// too, whose resources their variant writes.
void lay_out_object_counters(InstallFiles& files, bool yard_scripts,
                             std::span<const std::int32_t> more_scripted_objects);

// The debug monitor: its characters, texts and mouse record.
void lay_out_debug_monitor(InstallFiles& files);
// The game's debug flag, set at load as in a build of the game made for
// debugging: with a monochrome adapter beside the VGA the debug monitor
// then sets up.
void set_debug_flag();

// What the space screens' controls reach: the backdrop behind the
// scanner's layout, the case table of the system a described ship faces,
// the box that asks whether to quit, and the picture blits' clip rectangle
// (the whole screen), within which its pictures are drawn.
void lay_out_space_controls_data(InstallFiles& files);
// The space screens' controls on the mode-7 panels, in an install made for
// working them: every view's buttons, gauges and rows in the panels' strip.
void lay_out_space_controls();
// Game mode 254's menu scene, after a space visit whose ship was lost: its
// picture and palette.
void lay_out_ship_lost_scene(InstallFiles& files);
// The space visit made a fight that the player's ship loses: the ship AI's
// tables whole, the opponents' programs that use them and their weapons.
void lay_out_space_fight(InstallFiles& files);
// The fight's objects of the space scene besides the ships of every space
// visit, and those of its objects that have a script resource.
std::span<const std::int32_t> space_fight_scene_objects();
std::span<const std::int32_t> space_fight_scripted_objects();
// Their descriptions, the kinds of the fight's further ships and the script
// resource of the player's ship.
void lay_out_space_fight_objects(InstallFiles& files);
// In the fight, the player's ship starts crippled and recovers under its
// computer control: the power manager's lists, the damage check's and the
// restoration's constants and the player's systems.
void lay_out_fight_power();
// The space visit's transfer buoy: a ship of kind 6 ahead of the player's
// ship that carries it beside itself after the catalogue's movie 19, which
// the disc holds; its reach, and the offset it puts the ship at, beyond it.
std::span<const std::int32_t> space_transfer_scene_objects();
void lay_out_space_transfer(InstallFiles& files);
// In the same install, the ships' power economy (the generators' constants
// and the player's generators' starting levels) and the player's empty
// launchers and the damage pictures of its faces.
void lay_out_controls_ships(InstallFiles& files);

// The things on the yard's lawn: a lamp to take, a crate to open with it and
// a bird that a timed event moves; with `lamp_scripts` the lamp, used, runs
// the yard scripts' instructions instead of being taken, and looked at, the
// game's numbered commands.
void lay_out_yard_items(InstallFiles& files, bool lamp_scripts);

// The yard played further: the garden beyond the path's far left end, with
// a sign to read and a lever that opens a walk area, and the panel's right
// button.
void lay_out_location_play(InstallFiles& files);

// The shed's loft: a bell that rings once only, a rope that gives at its
// second pull and a hatch back down to the shed.
void lay_out_loft(InstallFiles& files);

// The yard's sounds: the tracks of its two scenes.
void lay_out_yard_sounds(InstallFiles& files);
// `samples` samples of a soft tone of `hertz`, raw 16-bit mono at 22,050
// samples a second, as the install's tracks and sounds are.
Bytes tone(std::uint32_t samples, double hertz);

// The landing site: the location that the arrival at the planet names, its
// party as the party screen presets it, and the way there; with
// `harbour_order`, the beacon's use at the arrival also sends out the
// harbour's order (lay_out_world_story).
void lay_out_landing_site(InstallFiles& files, bool harbour_order);
// The world's story: the rolls of the start's cell as the hub finds the
// ship there, and the harbour's order that the world screen takes in after
// an arrival, sent out by the world screen's second story event.
inline constexpr std::uint32_t kHarbourOrderOutEvent = 69;
// The object types of the buoys whose encounters play the world's cues, in
// the order the buoys are met: the two cues that only play, then the two
// that roll the ship's systems, 'D' by its roll and 'E' by its own.
inline constexpr std::uint8_t kCueBuoyTypes[] = {'B', 'C', 'D', 'E'};
void lay_out_world_story(InstallFiles& files);

// The conversation screen: the hub's hot spot that offers the crew, the
// navigator talked with there, and the screen's backdrop.
void lay_out_crew_talk(InstallFiles& files);

// What a load of a saved game reads besides its file: the profiles of the
// player's ship systems.
void lay_out_saved_games(InstallFiles& files);

// The video library's SVGA path: its driver file and the texts and
// constants of its start-up, taken when the settings switch the file on.
void lay_out_svga(InstallFiles& files);

// The star map's planets: their classes and the surface passes' constants.
void lay_out_starmap(InstallFiles& files);

// Every area in the order the game meets them, with what the variant adds.
void lay_out_install(InstallFiles& files, const InstallVariant& variant);
// The archive of the resources the areas (and an install's variant) added,
// packed as lay_out_archive_packing says.
void pack_archive(InstallFiles& files);

// How the archive packs its members: one of them deflated as stored blocks.
void lay_out_archive_packing(InstallFiles& files);

// The drawing variant: the picture blits' clip rectangle set to the screen,
// the player's ship's hull of translucent panels and the other ships' start
// sounds of four-bit samples.
void lay_out_drawing_variant(InstallFiles& files);

// The span routing variant: the 3D engine's second routing of span and
// left-edge routines, or its third with `BlendedFogRow::walked`, the fog
// rows they look up on the fog table's first row, the projection's points
// truncated after -1.5 is added and the heavy at the view's top left corner.
void lay_out_span_routing_variant(InstallFiles& files, BlendedFogRow blended_fog_row);
