// A space visit as the game's main loop makes it, in time: the mode-0
// screen asks for the space screens, whose real runner, frame loop, input,
// per-ship frame update, AI, weapons, hits, destruction, debris, camera and
// tear-down run on the scene that the real start-up makes, its ships made by
// the real creator from model files served from memory, paced on the game
// clock that the emulated timer moves; a scripted click arms the player's
// countdown, the player's ship goes when it runs out, and the main loop takes
// the space screens' answer on to the in-game menu. What stays faked says why
// where it is faked: the main loop's neighbours below, the scene's and the
// sound layer's in the visit's fixtures.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <sstream>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "game/binding/game_function.h"
#include "game/pictures/picture_bindings.h"
#include "game/records/game_clock.h"
#include "game/sound/sound_bindings.h"
#include "game/sound/sound_fades.h"
#include "game/space/ai/ai_comparisons.h"
#include "game/records/ai_program_records.h"
#include "game/space/ai/ai_scene_actions.h"
#include "game/space/beams/space_beam_bindings.h"
#include "game/space/combat/space_combat_bindings.h"
#include "game/space/flightstep/flight_step_bindings.h"
#include "game/space/hits/hit_flash.h"
#include "game/space/hits/space_hit_bindings.h"
#include "game/space/scene/panel_records.h"
#include "game/space/scene/space_scene_bindings.h"
#include "game/space/ships/space_ship_bindings.h"
#include "game/space/sprites/space_sprite_bindings.h"
#include "game/records/location_record.h"
#include "game/location_objects/world_bindings.h"
#include "runtime/host/diagnostic_entries.h"
#include "runtime/host/event_pump.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/pictures/model_files.h"
#include "tests/game/pictures/picture_data.h"
#include "tests/game/screen/input_fixtures.h"
#include "tests/game/screen/screen_test.h"
#include "tests/game/space/flightstep/flight_step_test.h"
#include "tests/game/space/hits/hit_test.h"
#include "tests/game/space/motion/motion_data.h"
#include "tests/game/space/power/power_test.h"
#include "tests/game/space/screen7/screen7_test.h"
#include "tests/game/space/visit/visit_test.h"
#include "tests/game/space/weapons/weapon_test.h"
#include "tests/game/support/heap_expectations.h"
#include "tests/game/support/location_data_builder.h"
#include "tests/game/support/memory_resources.h"
#include "tests/game/support/paced_space_visit.h"
#include "tests/game/support/passed_calls.h"
#include "tests/game/support/shell_heap_fakes.h"
#include "tests/game/support/ship_creation_data.h"
#include "tests/game/support/space_drawing_setup.h"
#include "tests/game/support/space_sprite_builder.h"
#include "tests/game/support/tactics_builder.h"

namespace {

constexpr PacedVisitBudget kVisitBudget{.frames = 1500, .host_milliseconds = 120'000};

// The main loop's results: the mode-0 screen asks for the space screens,
// the in-game menu quits; the space screens end with the player's ship lost.
constexpr std::uint32_t kSpaceMode = 7;
constexpr std::uint32_t kQuit = 0xFF;
constexpr std::uint32_t kPlayerLost = 510;

// The scene: the space location's duel scene with a third ship.
constexpr std::int32_t kSpaceLocation = 16;
constexpr std::int32_t kSecondOpponentObject = 0x100103;
constexpr const char* kSecondOpponentClassName = "heavy";
constexpr std::uint32_t kRaiderSlot = 1, kHeavySlot = 2;
constexpr std::int32_t kRaiderStock = 40;
// How often the two ships' programs fire, in clock units.
constexpr std::uint32_t kRaiderPeriod = 2910, kHeavyPeriod = 437;
// The heavy's volleys before it loses its systems.
constexpr std::size_t kHeavyVolleys = 3;
constexpr std::uint32_t kRaiderLaunchers[] = {10, 11};
constexpr std::uint32_t kHeavyBeamSystems[] = {8, 9};
// The player's shields: its first systems, strong enough to hold through
// the fight.
constexpr std::uint32_t kPlayerShields = 8;
constexpr std::int32_t kShieldCategory = 7;
constexpr std::int32_t kShieldStrength = 2000;
constexpr std::int32_t kShieldLevels = 50;
// Enough list nodes that the node pool does not grow during the visit.
constexpr std::uint32_t kNodesGrownBefore = 2000;

// Where the game's data holds the names of each kind's debris models.
constexpr std::uint32_t kDebrisModelNames = 0x565840;
// How far every kind's nearest model is drawn.
constexpr std::int32_t kNearReach = 4000;
// The kinds of the scene's ships, their files' base names and their top
// speeds. The creator builds an opponent's systems from the game's template,
// whose ratings give it its whole top speed: the opponents' kinds are slow
// so that they stay near the player's ship through the fight.
struct VisitShipKind {
  std::uint32_t kind;
  const char* base;
  std::int32_t top_speed;
};
constexpr VisitShipKind kVisitShipKinds[] = {
    {kPlayerShipKind, "PLAYER", 300}, {kOpponentKind, "RAIDER", 45}, {5, "HEAVY", 45}};
// The picture object and the hit effect of every ship, whose name ends in
// the variant digit of the ship's slot.
constexpr const char* kHitEffectFileName = "SHIPHIT0";
constexpr const char* kPictureObjectFiles[] = {"SHIPOBJ", "SHIPHIT1", "SHIPHIT2", "SHIPHIT3",
                                               "flash"};
constexpr const char* kHitSpritesName = "HITFX.SPR";
// The names of the weapon graphics' models and textures in the game's data:
// the projectiles', then the beams'.
constexpr std::tuple<std::uint32_t, std::uint32_t, const char*> kWeaponModelNames[] = {
    {0x4FBA92, 0x4FBB2B, "SHOT"}, {0x4FBDD6, 0x4FBE6D, "BEAM"}};
// The debris models' base name, which the visit's fixture gives the
// opponents' kind.
constexpr const char* kDebrisBase = "rook";
constexpr std::array<float, 3> kShipExtents = {4.0F, 2.0F, 6.0F};

// The slots of the two handler tables that the tactics programs use.
constexpr std::uint32_t kTimerCondition = 2;
constexpr std::uint32_t kFireAction = 20;

// Where the game's data holds the AI name table (object id, name, ...), the
// names of the effect sprite files, the beams' range, the weights by which
// the drive systems give a ship its share of its top speed (the player's,
// then the others'), and the texts a projectile's hit posts.
constexpr std::uint32_t kAiNameTable = 0x5680B8;
constexpr std::uint32_t kEffectSpriteNames = 0x565874;
constexpr std::uint32_t kBeamRange = 0x4FBD0E;
constexpr std::uint32_t kDriveWeights[] = {0x4FC3E8, 0x4FC3F0, 0x4FC3F8, 0x4FC3FC,
                                           0x4FC404, 0x4FC40C, 0x4FC414, 0x4FC41C,
                                           0x4FC424, 0x4FC42C, 0x4FC434, 0x4FC43C};
constexpr std::pair<std::uint32_t, const char*> kProjectileHitTexts[] = {
    {0x4F7F64, "hit: shield holds"}, {0x4F7E6F, "hit: shield weak"},
    {0x4F7EA7, "hit: light damage"}, {0x4F7EC6, "hit: medium damage"},
    {0x4F7EE5, "hit: heavy damage"}, {0x4F7F43, "hit: system damaged"},
    {0x4F7F04, "hit: critical"},     {0x4F7F25, "hit: no damage"}};

// The countdown button of the tactical view and where its hit rectangle
// lies; the click on it, in host milliseconds.
constexpr std::uint32_t kTacticalView = 3;
constexpr std::uint32_t kCountdownElement = 33;
constexpr std::int32_t kCountdownLeft = 380, kCountdownTop = 440, kCountdownRight = 420,
                       kCountdownBottom = 470;
constexpr std::uint32_t kCountdownClickMs = 8030;
// The countdown's length and a paced frame's length, in clock units.
constexpr std::uint32_t kCountdownLength = 5820;
constexpr std::uint32_t kFrameClockUnits = 16;
// A fade's step waits this long on the clock after the one before.
constexpr std::uint32_t kFadeStepClockUnits = 2;

// A program of three records: a rule that holds every `period` clock units
// and fires `weapon`, and the label that starts it.
Bytes firing_program(std::uint32_t period, std::uint32_t weapon) {
  TacticsBuilder tactics;
  tactics.rule(kTimerCondition, {period, 0});
  tactics.action(kFireAction, {weapon});
  tactics.label("START", 0);
  return tactics.bytes();
}

class MainLoopVisit : public SpaceVisitTest {
 protected:
  void SetUp() override {
    armed_ships_ = true;
    SpaceVisitTest::SetUp();
    g_diagnostic_entries = DiagnosticEntryState{};
    set_env("MX_CAMLOG", "1");
    set_env("MX_MSGLOG", "1");
    // The space functions that the scene's fixtures fake run for real here.
    use_real({space_ship_bindings(), picture_cache_bindings()},
             {GameFn::ship_create, GameFn::model_load, GameFn::model_release,
              GameFn::model_load_textured});
    plant_ship_files();
    use_real(
        {space_scene_bindings(), flight_step_bindings(), space_hit_bindings(),
         space_combat_bindings(), space_beam_bindings(), space_sprite_bindings(), sound_bindings()},
        {GameFn::camera_force_shot, GameFn::camera_request_shot, GameFn::ship_find_target,
         GameFn::ship_set_parts_value, GameFn::ship_spawn_effect_sprite,
         GameFn::ship_react_by_condition, GameFn::effect_object_move,
         GameFn::space_volume_by_distance, GameFn::sprite_instance_create,
         GameFn::sprite_instance_draw, GameFn::sprite_instance_free,
         GameFn::sprite_instance_set_sequence, GameFn::fade_sound_and_palette});
    start_screen_machine(PacedSpaceVisit::fresh_host_clock());
    poke_mouse_image();
    serve_panel_bitmaps();
    serve_space_palettes();
    g_resource_blobs.in_game_heap = true;
    // The game's data that the visit's functions read, with round values.
    kTicksPerFrameTime.set(291.0f);
    plant_shot_tables(ShotRoutines::real);
    poke_motion_data();
    poke_flight_step_data();
    WeaponTest::poke_shot_flight_data();
    for (const std::uint32_t weight : kDriveWeights) wrf64(weight, 1.0);
    wrf32(kBeamRange, 300.0f);
    PowerTest::plant_power_constants();
    PowerTest::plant_systems_step_data();
    poke_hit_texts();
    for (const auto& [address, text] : kProjectileHitTexts) poke_text(address, text);
    plant_scene();
    plant_game_code_tables();
    fake_main_loop_neighbours();

    // The game starts without a space scene, camera or screen record.
    kShipListPointer.set(0);
    kSpaceCameraPointer.set(0);
    kCameraShotTable.set(0);
    kMode7ScreenPointer.set(0);
    kSpaceSceneToStart.set(-1);
    wr32(kCurrentLocation, allocate(kLocationRecordBytes));
    // The visit makes the message panels when it first posts a line; the
    // list library's node pool has grown before, and keeps its blocks.
    game_call<GameFn::message_panels_free>();
    std::uint32_t nodes = 0;
    for (std::uint32_t i = 0; i < kNodesGrownBefore; ++i)
      nodes = game_call<GameFn::list_append>(nodes, 1u);
    game_call<GameFn::list_destroy>(nodes, 0u);
    g_fixture = this;
    g_scene_startup = game_function_entry(GameFn::space_mode_startup);
    scene_startup_.emplace(GameFn::space_mode_startup, &start_scene_and_ready_fight);
    g_program_fire = game_function_entry(GameFn::ai_fire_weapon);
    program_fire_note_.emplace(GameFn::ai_fire_weapon, &note_program_fire);
    pacing_.emplace(kVisitBudget);
    kMode7ScreenPointer.set(game_call<GameFn::space_mode7_startup>());
  }

  void TearDown() override {
    pacing_.reset();
    program_fire_note_.reset();
    scene_startup_.reset();
    g_diagnostic_entries = DiagnosticEntryState{};
    SpaceVisitTest::TearDown();
  }

  // Puts the built functions back over the fixtures' fakes.
  void use_real(std::initializer_list<std::span<const GameBinding>> from,
                std::initializer_list<GameFn> functions) {
    for (const std::span<const GameBinding> bindings : from)
      for (const GameBinding& binding : bindings)
        if (std::find(functions.begin(), functions.end(), binding.function) != functions.end())
          real_.install(binding.function, binding.host);
  }

  // The ships' files, served from memory through the game's own model cache
  // and texture tables: every kind, picture object, weapon graphic and
  // debris piece has a small model of three parts whose extents are the
  // ships' size in the fight, and a table of three textures.
  void plant_ship_files() {
    memory_files_.install(memory_resource_bindings());
    g_memory_resources = {};
    poke_picture_library_data();
    poke_render3d_drawing_data();
    poke_ship_creation_texts({.kind_suffixes = {".TEX", ".TX2", ".3D", ".3D2", ".PRT", ".AI"},
                              .picture_textures = ".TEX",
                              .picture_model = ".3D",
                              .picture_object = kPictureObjectFiles[0],
                              .hit_effect = kHitEffectFileName});
    poke_ship_shared_names(
        {text(kHitSpritesName), text(kBeamSpritesName), text(kShotSpritesName), 0, 0});
    g_resource_blobs.blobs[kHitSpritesName] = space_sprite_file(frame_chunks(2, 4, 3));

    BuiltModel built = build_model(three_part_model());
    built.set_extents(kShipExtents);
    const Bytes& model = built.file;
    const Bytes textures = build_texture_table({.entries = {{}, {}, {}}});
    const auto serve = [&](const std::string& name, const char* model_suffix,
                           const char* texture_suffix) {
      g_memory_resources.members[name + model_suffix] = model;
      g_memory_resources.members[name + texture_suffix] = textures;
    };
    for (const auto& [kind, base, top_speed] : kVisitShipKinds) {
      poke_ship_kind(kind, text(base), {kNearReach, 0}, top_speed);
      serve(base, ".3D", ".TEX");
      serve(base, ".3D2", ".TX2");
      // Every kind's debris takes the opponents' debris models.
      wr32(kDebrisModelNames + 4 * kind, rd32(kDebrisModelNames + 4 * kOpponentKind));
    }
    for (const char* name : kPictureObjectFiles) serve(name, ".3D", ".TEX");
    for (const auto& [model_name, texture_name, name] : kWeaponModelNames) {
      poke_text(model_name, std::string(name) + ".3D");
      poke_text(texture_name, std::string(name) + ".TEX");
      serve(name, ".3D", ".TEX");
    }
    for (char piece = '1'; piece <= '9'; ++piece)
      g_memory_resources.members[std::string(kDebrisBase) + "_pc" + piece] = model;
  }

  // Case tables of the game's code that the visit's functions choose
  // through.
  static void plant_game_code_tables() {
    // The class pictures and sound of the info panel, by ship kind.
    poke_words(0x491704, {0x491462, 0x4914BA, 0x4914FA, 0x49153A, 0x49157A, 0x4915D2, 0x491612,
                          0x491652, 0x491692, 0x491462});
    // The beam mount layouts by ship kind: two mounts each.
    for (const std::uint32_t kind : {1u, 2u, 5u}) poke_words(0x488414 + 4 * kind, {0x4882D7});
    // The marks of the direction readout, by direction code.
    poke_words(0x493298,
               {0x49311F, 0x493160, 0x4931A1, 0x4931BB, 0x4931FC, 0x493216, 0x493257, 0x49311F});
  }

  // The player's ship and two opponents, each with a tactics program that
  // fires on a timer: projectiles and beams.
  void plant_scene() {
    add_scene_object({.id = kPlayerObject, .name = kPlayerClassName, .position = {0, 0, 0}});
    add_scene_object({.id = kOpponentObject, .name = kOpponentClassName, .position = {-6, 0, 25}});
    add_scene_object(
        {.id = kSecondOpponentObject, .name = kSecondOpponentClassName, .position = {4, 1, 20}});
    // The space location's scenes come from its data, through the game's
    // own loader.
    for (const auto& [address, format] :
         {std::pair{kSceneInfoNameFormat, "L%d.INF"}, std::pair{kSceneIndexNameFormat, "L%d.IDX"},
          std::pair{kSceneObjectsNameFormat, "L%dS%d.OBL"}})
      poke_text(address, format);
    LocationPlan location;
    location.info.resize(kDuelScene + 1);
    location.index = {kDuelScene};
    location.objects[kDuelScene] = {kPlayerObject, kOpponentObject, kSecondOpponentObject};
    for (auto& [name, bytes] : location_resources(kSpaceLocation, location))
      g_resource_blobs.blobs[name] = bytes;
    use_real({world_bindings()}, {GameFn::location_load});
    poke_words(kAiNameTable, {static_cast<std::uint32_t>(kOpponentObject), text("RAIDER.TAC"),
                              static_cast<std::uint32_t>(kSecondOpponentObject), text("HEAVY.TAC"),
                              0xFFFFFFFFu, 0});
    g_resource_blobs.blobs["RAIDER.TAC"] = firing_program(kRaiderPeriod, kAiFireProjectiles);
    g_resource_blobs.blobs["HEAVY.TAC"] = firing_program(kHeavyPeriod, kAiFireBeams);
    for (std::uint32_t i = 0; i < kEffectSpriteFiles; ++i) {
      const std::string name = "FX" + std::to_string(i) + ".SPR";
      wr32(kEffectSpriteNames + 4 * i, text(name));
      g_resource_blobs.blobs[name] = space_sprite_file(frame_chunks(2, 4, 3));
    }
    g_resource_blobs.blobs[kShotSpritesName] = space_sprite_file(frame_chunks(4, 4, 4));
    g_resource_blobs.blobs[kBeamSpritesName] = space_sprite_file(frame_chunks(2, 8, 2));
    wr32(kAiConditionTable + 4 * kTimerCondition, guest_address_of(GameFn::ai_timer_elapsed));
    wr32(kAiActionTable + 4 * kFireAction, guest_address_of(GameFn::ai_fire_weapon));
  }

  static std::uint32_t text(std::string_view text) {
    const std::uint32_t address = allocate(static_cast<std::uint32_t>(text.size()) + 1);
    poke_text(address, text);
    return address;
  }

  // The main loop's own neighbours that set up the turn around the space
  // screens run for real (its music and volume calls reach the visit's
  // sound layer), but for these.
  void fake_main_loop_neighbours() {
    // The library block and the mode-0 sprite, whose resources the visit
    // does not have.
    fake_neighbour(GameFn::library_bits_load);
    fake_neighbour(GameFn::sprite_create);
    // A fixed time, so that the seed of the game's random numbers, and with
    // it the fight, is the same at every run.
    fake_neighbour(GameFn::time, 0x12345678);
    // The initial saved game is there: the visit writes no saved game.
    fake_neighbour(GameFn::file_exists, 1);
    // The screens around the visit, outside what the test checks: the mode-0
    // screen asks for the space screens, the in-game menu quits.
    fake_neighbour(GameFn::mode0_screen_run, [this](const RecordedCall&) {
      heap_before_ = sorted_live_heap();
      return kSpaceMode;
    });
    fake_neighbour(GameFn::mode254_screen_run, [this](const RecordedCall&) {
      heap_after_ = sorted_live_heap();
      return kQuit;
    });
  }

  static std::vector<std::uint32_t> sorted_live_heap() {
    std::vector<std::uint32_t> blocks = live_heap_addresses();
    std::sort(blocks.begin(), blocks.end());
    return blocks;
  }

  // A click at the centre of the countdown button of the tactical view.
  static std::string countdown_click(std::uint32_t at_millisecond) {
    return std::to_string((kCountdownLeft + kCountdownRight) / 2) + "," +
           std::to_string((kCountdownTop + kCountdownBottom) / 2) + "," +
           std::to_string(at_millisecond);
  }

  // The button's place, which the panel takes from the game's data.
  static void place_countdown_button() {
    const PanelElement button =
        panel_element(mode7_screen().panel(kTacticalView), kCountdownElement);
    const PanelItemRect rect = button.hit_rect();
    rect.left().set(kCountdownLeft);
    rect.top().set(kCountdownTop);
    rect.right().set(kCountdownRight);
    rect.bottom().set(kCountdownBottom);
  }

  // The scene's own start-up, then the fight readied on the ships it made.
  static void start_scene_and_ready_fight(GameFn self) {
    g_scene_startup(self);
    place_countdown_button();
    g_fixture->ready_fight();
  }

  // The player's ship at full power behind its shields; the raider's and the
  // heavy's systems laid out, the raider's launchers stocked.
  void ready_fight() {
    PowerTest::set_up_player_flight(game_clock());
    const ShipList list = ship_list();
    player_ship_ = list.player().get();
    for (std::uint32_t id = 0; id < kPlayerShields; ++id) {
      const ShipSystem shield = player_systems().system(id);
      shield.category().set(kShieldCategory);
      shield.maximum().set(kShieldStrength);
      shield.value().set(kShieldStrength);
      shield.level_max().set(kShieldLevels);
    }
    heavy_ship_ = list.ship(kHeavySlot).get();
    raider_ship_ = list.ship(kRaiderSlot).get();
    const ShipSystemSet raider(ShipRecord(list.ship(kRaiderSlot).get()).systems().get());
    lay_out_other_systems(raider.systems().get());
    game_call<GameFn::ship_setup_systems>(raider.address());
    raider.regulators().store_setting(0).set(kRaiderStock);
    for (const std::uint32_t launcher : kRaiderLaunchers) raider.system(launcher).value().set(1);
    const ShipSystemSet heavy(ShipRecord(heavy_ship_).systems().get());
    lay_out_other_systems(heavy.systems().get());
    game_call<GameFn::ship_setup_systems>(heavy.address());
  }

  // The heavy's systems gone but for its beam mounts', as hits would take
  // them: its countdown starts in its next frame.
  void wreck_heavy() const {
    const ShipSystemSet heavy(ShipRecord(heavy_ship_).systems().get());
    for (std::uint32_t id = 0; id < ShipSystemSet::kOtherSystems; ++id)
      heavy.system(id).value().set(0);
    for (const std::uint32_t mount : kHeavyBeamSystems) heavy.system(mount).value().set(100);
  }

  // Notes the clock of each weapon that a ship's program fires; the heavy is
  // wrecked once its program has fired kHeavyVolleys times.
  static void note_program_fire(GameFn self) {
    const std::uint32_t ship = ai_running_ship().address();
    std::vector<std::uint32_t>& fired = g_fixture->program_fire_[ship];
    fired.push_back(game_clock());
    g_program_fire(self);
    if (ship == g_fixture->heavy_ship_ && fired.size() == kHeavyVolleys) g_fixture->wreck_heavy();
  }

  static inline MainLoopVisit* g_fixture = nullptr;
  static inline HostFunction g_scene_startup = nullptr;
  static inline HostFunction g_program_fire = nullptr;
  std::optional<ScopedGameFunction> scene_startup_;
  std::optional<ScopedGameFunction> program_fire_note_;
  std::map<std::uint32_t, std::vector<std::uint32_t>> program_fire_;
  std::optional<PacedSpaceVisit> pacing_;
  GameFunctionFakes real_;
  GameFunctionFakes memory_files_;

  // The clock of the last camera record that lists `ship`.
  std::uint32_t last_camera_record_with(std::uint32_t ship) const {
    char address[9];
    std::snprintf(address, sizeof address, "%08x", ship);
    std::istringstream lines(log_text());
    std::uint32_t last = 0;
    for (std::string line; std::getline(lines, line);)
      if (line.starts_with("ships t=") && line.find(address) != std::string::npos)
        last = static_cast<std::uint32_t>(std::stoul(line.substr(8)));
    return last;
  }

  // The places at which the camera records show `ship` as the shown ship's
  // target.
  std::set<std::string> camera_target_places(std::uint32_t ship) const {
    char target[13];
    std::snprintf(target, sizeof target, "tgt=%08x", ship);
    std::istringstream lines(log_text());
    std::set<std::string> places;
    for (std::string line; std::getline(lines, line);)
      if (const std::size_t at = line.find(target);
          line.starts_with("cam t=") && at != std::string::npos)
        places.insert(line.substr(at + std::strlen(target)));
    return places;
  }

  // The shot routines that the camera records name.
  std::set<std::string> camera_routines() const {
    std::istringstream lines(log_text());
    std::set<std::string> routines;
    for (std::string line; std::getline(lines, line);)
      if (const std::size_t at = line.find(" fn=");
          line.starts_with("cam t=") && at != std::string::npos)
        routines.insert(line.substr(at + 4, 8));
    return routines;
  }

  std::vector<std::uint32_t> heap_before_, heap_after_;
  std::uint32_t player_ship_ = 0, raider_ship_ = 0, heavy_ship_ = 0;
};

TEST_F(MainLoopVisit, AFightEndsWithThePlayersCountdownAndTheMainLoopEntersTheInGameMenu) {
  // A held button acts again once its repeat delay has passed; pressed a
  // little after a frame's input step, this one comes up before that, so
  // that the one click arms the countdown once.
  set_env("MX_CLICK", countdown_click(kCountdownClickMs).c_str());
  reset_event_pump();
  const PassedCalls<GameFn::ship_destroy> destructions;
  const PassedCalls<GameFn::ship_take_projectile_hit> projectile_hits;
  const PassedCalls<GameFn::ship_update_beams> beam_steps;
  const PassedCalls<GameFn::mode7_countdown_button> countdown_clicks;
  const PassedCalls<GameFn::palette_fade_step> palette_fade_steps;

  ASSERT_TRUE(pacing_->run<GameFn::main_loop>().has_value());

  // The mode-0 screen asked for the space screens; their answer went on to
  // the in-game menu with its parameter 1, which quit.
  const std::vector<RecordedCall> runners =
      calls_among({GameFn::mode0_screen_run, GameFn::mode254_screen_run});
  ASSERT_EQ(runners.size(), 2u);
  EXPECT_EQ(runners[0].function, GameFn::mode0_screen_run);
  EXPECT_EQ(runners[1].function, GameFn::mode254_screen_run);
  EXPECT_EQ(runners[1].arguments[0], kPlayerLost >> 8);
  EXPECT_EQ(log_count("test: click "), 1u);

  // Frames ran paced: each presented four timer interrupts or more after
  // the one before.
  const std::vector<std::uint32_t>& frames = PacedSpaceVisit::loop_frames();
  ASSERT_GT(frames.size(), 2u);
  for (std::size_t i = 1; i < frames.size(); ++i)
    EXPECT_GE(frames[i] - frames[i - 1], kFrameClockUnits) << "frame " << i;

  // The raider flew, once the player's ship had it for its target; shots
  // flew and hit, and beams fired.
  EXPECT_GT(camera_target_places(raider_ship_).size(), 1u);
  EXPECT_GT(projectile_hits.calls().size(), 0u);
  EXPECT_GT(beam_steps.calls().size(), 0u);
  EXPECT_GT(log_count("'hit: "), 0u) << "the hits' texts reach the message log";

  // Both opponents' programs fired on their timers: the raider its
  // projectiles, the heavy its beams until it lost its systems, after which
  // its program rested.
  for (const auto& [ship, period] :
       {std::pair{raider_ship_, kRaiderPeriod}, std::pair{heavy_ship_, kHeavyPeriod}}) {
    const std::vector<std::uint32_t>& fired = program_fire_[ship];
    ASSERT_GE(fired.size(), 2u) << std::hex << ship;
    for (std::size_t i = 1; i < fired.size(); ++i)
      EXPECT_GE(fired[i] - fired[i - 1], period) << std::hex << ship << " volley " << i;
  }
  EXPECT_EQ(program_fire_[heavy_ship_].size(), kHeavyVolleys);

  // The heavy, its systems gone, counted down, exploded and left with its
  // debris ten seconds later; the player's countdown ran out and the
  // player's ship went the same way, which ended the visit.
  ASSERT_EQ(destructions.calls().size(), 2u);
  const auto [heavy_end, heavy] = destructions.calls()[0];
  const auto [player_end, player] = destructions.calls()[1];
  EXPECT_EQ(heavy, heavy_ship_);
  EXPECT_EQ(player, player_ship_);
  EXPECT_GT(log_count("panel=2 'one'"), 0u) << "the heavy's countdown";
  EXPECT_EQ(log_count("panel=2 'destroyed'"), 1u);
  EXPECT_EQ(log_count("panel=0 'destroyed'"), 1u);
  // The camera records a frame before its ships' updates.
  const std::uint32_t heavy_gone = last_camera_record_with(heavy);
  EXPECT_GT(heavy_gone, heavy_end + kDebrisLife);
  EXPECT_LE(heavy_gone, heavy_end + kDebrisLife + kFrameClockUnits);
  ASSERT_EQ(countdown_clicks.calls().size(), 1u);
  const std::uint32_t armed = countdown_clicks.calls()[0].clock;
  EXPECT_GT(player_end, armed + kCountdownLength);
  EXPECT_LE(player_end, armed + kCountdownLength + kFrameClockUnits);
  EXPECT_GT(frames.back(), player_end + kDebrisLife - kFrameClockUnits);
  EXPECT_LE(frames.back(), player_end + kDebrisLife + kFrameClockUnits);

  // The player's end faded the picture out step by step on the clock: from
  // the top level down to each level through 0, then the step that ends it.
  const std::vector<PassedCall>& fade_steps = palette_fade_steps.calls();
  ASSERT_EQ(fade_steps.size(), static_cast<std::size_t>(kFadeTopLevel) + 1);
  EXPECT_GT(fade_steps.front().clock, player_end);
  for (std::size_t i = 1; i < fade_steps.size(); ++i)
    EXPECT_GE(fade_steps[i].clock - fade_steps[i - 1].clock, kFadeStepClockUnits) << "step " << i;
  // The camera log followed every frame and its shots changed.
  EXPECT_GE(log_count("cam t="), frames.size());
  EXPECT_GT(camera_routines().size(), 1u);

  // Nothing of the visit stayed behind.
  EXPECT_EQ(heap_after_, heap_before_);
  EXPECT_TRUE(g_service_fakes.fatals.empty());
  expect_no_heap_overruns();
  EXPECT_TRUE(written_released_heap_blocks().empty());
  for (const std::uint32_t block : g_shell_fakes.bad_frees)
    EXPECT_EQ(block, 0u) << "a release of a block no one had";
}

}  // namespace
