// The ships of the space visit: their kinds' models (near and far) with
// texture tables, the picture objects and hit effects every ship gets, the
// projectile, beam and debris models, the effect sprites, and the opponents'
// tactics programs, which fire on a timer.
#include <cstdint>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>
#include <array>

#include "game/binding/game_function.h"
#include "game/records/ai_program_records.h"
#include "game/records/ship_records.h"
#include "game/space/ai/ai_scene_actions.h"
#include "game/space/hits/hit_flash.h"
#include "game/space/scene/space_scene_records.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/pictures/model_files.h"
#include "tests/game/pictures/picture_data.h"
#include "tests/game/pictures/picture_files.h"
#include "tests/game/pictures/ship_model_files.h"
#include "tests/game/space/motion/motion_data.h"
#include "tests/game/support/ship_creation_data.h"
#include "tests/game/support/space_drawing_setup.h"
#include "tests/game/support/space_sprite_builder.h"
#include "tests/game/support/tactics_builder.h"
#include "tools/synthetic_install/guest_image.h"
#include "tools/synthetic_install/install_data.h"

namespace {

// Every ship kind's nearest model reaches this far.
constexpr std::int32_t kNearReach = 40000;
// The kinds of the scene's ships, their files' base names and top speeds:
// the opponents hold their places, beyond the distance that locks the panels.
struct ShipKindFiles {
  std::uint32_t kind;
  const char* base;
  std::int32_t top_speed;
};
constexpr std::uint8_t kRaiderKind = 1, kHeavyKind = 5;
constexpr ShipKindFiles kSceneShipKinds[] = {
    {kPlayerShipKind, "PLAYER", 300}, {kRaiderKind, "RAIDER", 0}, {kHeavyKind, "HEAVY", 0}};

// The size of the picture objects', weapons' and debris' model.
constexpr std::array<float, 3> kSmallModelExtents = {4.0F, 2.0F, 6.0F};

// The picture object and the hit effect of every ship, whose name ends in
// the variant digit of the ship's slot (slots 0 to 4: the fight's scene has
// five ships).
constexpr const char* kHitEffectFileName = "SHIPHIT0";
constexpr const char* kPictureObjectFiles[] = {"SHIPOBJ",  "SHIPHIT1", "SHIPHIT2", "SHIPHIT3",
                                               "SHIPHIT4", "SHIPHIT5", "flash"};
constexpr const char* kHitSpritesName = "HITFX.SPR";
constexpr const char* kShotSpritesName = "SHOTS.SPR";
constexpr const char* kBeamSpritesName = "BEAMS.SPR";
// A beam deals its hits from the fifth frame of its animation on: half of
// its eight.
constexpr std::uint32_t kBeamFrames = 8;
// Where the game's data names the weapon graphics' models and textures: the
// projectiles', then the beams'.
constexpr std::tuple<std::uint32_t, std::uint32_t, const char*> kWeaponModelNames[] = {
    {0x4FBA92, 0x4FBB2B, "SHOT"}, {0x4FBDD6, 0x4FBE6D, "BEAM"}};
// Where the game's data names each kind's debris models, and their base.
constexpr std::uint32_t kDebrisModelNames = 0x565840;
constexpr const char* kDebrisBase = "rook";
// The names a ship's debris pieces are loaded by: the base of the ships
// without their own, the suffix whose fourth character becomes the piece's
// digit, the base and suffix of the piece that stands in for a missing one,
// and the picture object of the pieces' flashes.
constexpr DataText kDebrisTexts[] = {
    {0x4F9987, "rook"}, {0x4F998F, "_pc?"}, {0x56586C, "rook"}, {0x4F99AB, "_pc1"},
    {0x4F9A8E, "flash"},
};
// The names of the effect sprite files.
constexpr std::uint32_t kEffectSpriteNames = 0x565874;

// The AI name table (object id, program name, ..., -1) and the handler
// slots the programs use: a timer condition, the fire action and the
// computer control's action.
constexpr std::uint32_t kAiNameTable = 0x5680B8;
constexpr std::uint32_t kTimerCondition = 2;
constexpr std::uint32_t kFireAction = 20;
constexpr std::uint32_t kComputerControlAction = 31;
constexpr std::int32_t kPlayerObject = 0x100101, kRaiderObject = 0x100102, kHeavyObject = 0x100103;
// The raider opens fire with its beams after the player has had the ship
// view and the mode-9 screen, while the player fires on the heavy, and
// fires up to three times, each after the last beam has ended and its
// mount has recharged. Its program runs only while the player's ship is
// within the lock distance: flown by the computer control, which spares
// the heavy, the player's ship drifts away from the raider from the mode-9
// screen on (4 to 5 s of the clock after the scene starts, less on a
// loaded machine, whose clock loses ticks) at some 500 units a second and
// is past that distance 7 to 8 s later. The first volley comes midway,
// with the player's ship 2000 to 3500 units off; the later ones only while
// it is back within reach.
constexpr std::uint32_t kClockUnitsPerSecond = 291;
constexpr std::uint32_t kRaiderOpensFire = kClockUnitsPerSecond * 8;
constexpr std::uint32_t kRaiderVolleys = 3;
constexpr std::uint32_t kRaiderVolleyPeriod = kClockUnitsPerSecond * 6;
// A timer that never runs out while the scene lasts: it keeps a program
// that has done its part in its rules, and the heavy's beams quiet.
constexpr std::uint32_t kNeverPeriod = 0x40000000;

// The space palette in the eight-bit levels of a picture file's colour
// table.
Bytes space_picture_palette() {
  Bytes palette = space_palette();
  for (std::uint8_t& level : palette) level = static_cast<std::uint8_t>(level * 4);
  return palette;
}

// A program that fires `weapon` every `period` clock units.
Bytes firing_program(std::uint32_t period, std::uint32_t weapon) {
  TacticsBuilder tactics;
  tactics.rule(kTimerCondition, {period, 0});
  tactics.action(kFireAction, {weapon});
  tactics.label("START", 0);
  return tactics.bytes();
}

// The rule `condition` which, when it holds, takes the program once past
// the label that ends the sequence it stands in.
void wait_then_go_on(TacticsBuilder& tactics, std::uint32_t condition,
                     const std::vector<std::uint32_t>& operand, const char* label) {
  tactics.rule(condition, operand);
  const std::uint32_t jump = tactics.jump(0, kAiJumpOnce);
  tactics.label(label, 0);
  tactics.set_operand_word(jump, 1, tactics.next_offset());
}

// The raider's program: it waits, then fires its beams at the player (its
// target) in volleys, and rests after the last.
Bytes raider_program() {
  TacticsBuilder tactics;
  wait_then_go_on(tactics, kTimerCondition, {kRaiderOpensFire, 0}, "START");
  for (std::uint32_t volley = 1; volley < kRaiderVolleys; ++volley) {
    tactics.action(kFireAction, {kAiFireBeams});
    wait_then_go_on(tactics, kTimerCondition, {kRaiderVolleyPeriod, 0}, "VOLLEY");
  }
  tactics.action(kFireAction, {kAiFireBeams});
  tactics.rule(kTimerCondition, {kNeverPeriod, 0});
  tactics.action(kFireAction, {kAiFireBeams});
  tactics.label("REST", 0);
  return tactics.bytes();
}

// A kind's hull, near and far alike, of panels of every material
// (space_materials.cpp), textured with pictures in the space palette: the
// player's ship gives the 3D engine its palette, that of its first texture
// picture.
void lay_out_kind_models(InstallFiles& files, std::uint32_t kind, const char* base,
                         std::int32_t top_speed) {
  poke_ship_kind(kind, add_text(base), {kNearReach, 0}, top_speed);
  const ShipModelFiles hull =
      build_ship_model_files(base, space_picture_palette(), space_hull_panels());
  for (const char* suffix : {".3D", ".3D2"}) files.add_resource(std::string(base) + suffix, hull.model);
  for (const char* suffix : {".TEX", ".TX2"})
    files.add_resource(std::string(base) + suffix, hull.texture_table);
  for (const ShipModelFiles::Member& picture : hull.pictures)
    files.add_resource(picture.name, picture.file);
}

void lay_out_ship_models(InstallFiles& files) {
  poke_picture_library_data();
  poke_render3d_drawing_data();
  poke_ship_creation_texts({.kind_suffixes = {".TEX", ".TX2", ".3D", ".3D2", ".PRT", ".AI"},
                            .picture_textures = ".TEX",
                            .picture_model = ".3D",
                            .picture_object = kPictureObjectFiles[0],
                            .hit_effect = kHitEffectFileName});
  poke_ship_shared_names(
      {add_text(kHitSpritesName), add_text(kBeamSpritesName), add_text(kShotSpritesName), 0, 0});

  const Bytes model = small_model_file(three_part_model());
  const Bytes textures = build_texture_table({.entries = {{}, {}, {}}});
  const auto serve = [&](const std::string& name, const char* model_suffix,
                         const char* texture_suffix) {
    files.add_resource(name + model_suffix, model);
    files.add_resource(name + texture_suffix, textures);
  };
  const std::uint32_t debris = add_text(kDebrisBase);
  for (const auto& [kind, base, top_speed] : kSceneShipKinds) {
    lay_out_kind_models(files, kind, base, top_speed);
    wr32(kDebrisModelNames + 4 * kind, debris);
  }
  for (const char* name : kPictureObjectFiles) serve(name, ".3D", ".TEX");
  for (const auto& [model_name, texture_name, name] : kWeaponModelNames) {
    put_text(model_name, std::string(name) + ".3D");
    put_text(texture_name, std::string(name) + ".TEX");
    serve(name, ".3D", ".TEX");
  }
  put_texts(kDebrisTexts);
  for (char piece = '1'; piece <= '9'; ++piece)
    files.add_resource(std::string(kDebrisBase) + "_pc" + piece, model);
}

std::string effect_sprite_name(std::uint32_t index) {
  return "FX" + std::to_string(index) + ".SPR";
}

void lay_out_sprites(InstallFiles& files) {
  files.add_resource(kHitSpritesName, space_sprite_file(frame_chunks(2, 4, 3)));
  files.add_resource(kShotSpritesName, space_sprite_file(frame_chunks(4, 4, 4)));
  files.add_resource(kBeamSpritesName, space_sprite_file(frame_chunks(kBeamFrames, 8, 2)));
  for (std::uint32_t i = 0; i < kEffectSpriteFiles; ++i) {
    const std::string name = effect_sprite_name(i);
    wr32(kEffectSpriteNames + 4 * i, add_text(name));
    files.add_resource(name, space_sprite_file(frame_chunks(2, 4, 3)));
  }
}

// The player's program: it keeps stepping, then hands the ship over to the
// player.
Bytes player_program() {
  TacticsBuilder tactics;
  tactics.action(kComputerControlAction, {kAiControlKeepStepping});
  tactics.action(kComputerControlAction, {kAiControlHandOver});
  tactics.label("START", 0);
  return tactics.bytes();
}

void lay_out_tactics(InstallFiles& files) {
  put_ship_programs(files, {player_program(), raider_program(),
                            firing_program(kNeverPeriod, kAiFireBeams)},
                    "");
  wr32(kAiConditionTable + 4 * kTimerCondition, guest_address_of(GameFn::ai_timer_elapsed));
  wr32(kAiActionTable + 4 * kFireAction, guest_address_of(GameFn::ai_fire_weapon));
  wr32(kAiActionTable + 4 * kComputerControlAction,
       guest_address_of(GameFn::ai_set_computer_control));
}

// The flight: the motion tables and the flight model, and the distances by
// which the ships' flight steps choose (a beam's reach; the panels unlock
// beyond the first and lock within the second; flight, approaches, close
// range and search). A ship's program runs only while its target is within
// the lock distance and the far approach's, and the opponents keep the
// panels locked while the player's ship is that near: both take in the
// fight's start, until the player's ship has drifted past them (see the
// raider's volleys above).
constexpr std::pair<std::uint32_t, float> kFlightStepDistances[] = {
    {0x4F8F20, 300.0F},  {0x4F8F35, 6000.0F}, {0x4F8F39, 5000.0F},  {0x4F8F3D, 400.0F},
    {0x4F8F8B, 5000.0F}, {0x4F8F8F, 200.0F}, {0x4F8FF4, 100.0F}, {0x4F8FF8, 2000.0F},
};

void lay_out_flight_data() {
  poke_motion_data();
  for (const auto& [address, distance] : kFlightStepDistances) wrf32(address, distance);
}

// The range (f32) beyond which the mode-7 frames cue the selected ship,
// which unlocks the panels: far beyond any distance the ships fly apart (a
// few thousand units), so that the panels, once an opponent's flight step
// has locked them, stay locked while it is near (the leave button with
// them). Were each frame to cue and unlock them after such a lock, each
// would ask for a full redraw and begin a view pass, whose first frame
// steps the scene by one clock unit whatever the frame took: the ships and
// shots would move by frames while beams and timers run on the clock. The
// mode-9 screen's range stays 0: its every step cues the selected ship and
// unlocks the panels.
constexpr std::uint32_t kMode7CueRange = 0x4FB7A6;
constexpr float kCueRange = 1.0E6F;
// The share of the distance to its target within which a guided shot
// steers: beyond the whole distance, every shot steers from its launch
// rather than once its homing delay has run on the clock, by which time it
// may have flown off along its ship's heading. A shot leaves along its
// ship's heading (the second launcher's turned half round): further than
// 800 units from its target it turns toward it by a step at a time, nearer
// it points straight at it and follows it. Only beyond 8000 units (the
// factor of the ships' size, 80), further than the ships fly apart, does a
// shot whose target lies outside its guidance cone seek the first other
// ship inside it, so that a volley keeps its target wherever the computer
// has flown the ship that fires it.
constexpr std::uint32_t kHomingShare = 0x4FBCCC;
constexpr double kSteeringFromLaunch = 1.5;
constexpr float kRetargetBeyondSizes = 100.0F;
constexpr std::uint32_t kRetargetSizeFactor = 0x4FBCE4;

}  // namespace

void lay_out_clock_bound_space() {
  wrf32(kMode7CueRange, kCueRange);
  wrf64(kHomingShare, kSteeringFromLaunch);
  lay_out_shot_retarget_reach(kRetargetBeyondSizes);
}

void lay_out_shot_retarget_reach(float ship_sizes) { wrf32(kRetargetSizeFactor, ship_sizes); }

Bytes small_model_file(const ModelData& model) {
  BuiltModel built = build_model(model);
  built.set_extents(kSmallModelExtents);
  return built.file;
}

void lay_out_ship_kind(InstallFiles& files, std::uint32_t kind, const char* base,
                       std::int32_t top_speed) {
  lay_out_kind_models(files, kind, base, top_speed);
  wr32(kDebrisModelNames + 4 * kind, add_text(kDebrisBase));
}

namespace {

// Each kind's beam mount layout, by the layout's case in the game's code:
// the scene's ships' two mounts.
constexpr std::uint32_t kBeamLayoutTable = 0x488414;
constexpr std::uint32_t kTwoMountLayout = 0x4882D7;
constexpr std::uint32_t kBuoyKind = 6;
constexpr const char* kBuoyBase = "BUOY";

}  // namespace

void lay_out_standing_ship_kind(InstallFiles& files, std::uint32_t kind, const char* base) {
  lay_out_ship_kind(files, kind, base, 0);
  wr32(kBeamLayoutTable + 4 * kind, kTwoMountLayout);
}

void lay_out_buoy_kind(InstallFiles& files) { lay_out_standing_ship_kind(files, kBuoyKind, kBuoyBase); }

void put_ship_programs(InstallFiles& files, const ShipPrograms& programs, std::string_view prefix) {
  const std::string prefixed(prefix);
  const std::pair<std::int32_t, std::pair<std::string, const Bytes*>> ships[] = {
      {kPlayerObject, {prefixed + "PLAYER.TAC", &programs.player}},
      {kRaiderObject, {prefixed + "RAIDER.TAC", &programs.raider}},
      {kHeavyObject, {prefixed + "HEAVY.TAC", &programs.heavy}},
  };
  std::uint32_t entry = kAiNameTable;
  for (const auto& [object, program] : ships) {
    wr32(entry, static_cast<std::uint32_t>(object));
    wr32(entry + 4, add_text(program.first));
    files.add_resource(program.first, *program.second);
    entry += 8;
  }
  wr32(entry, 0xFFFFFFFFu);
  wr32(entry + 4, 0);
}

bool is_space_effect_sprite(std::string_view name) {
  if (name == kHitSpritesName || name == kShotSpritesName || name == kBeamSpritesName) return true;
  for (std::uint32_t i = 0; i < kEffectSpriteFiles; ++i)
    if (name == effect_sprite_name(i)) return true;
  return false;
}

void lay_out_space_ships(InstallFiles& files) {
  lay_out_ship_models(files);
  lay_out_sprites(files);
  lay_out_tactics(files);
  lay_out_flight_data();
}
