// The ships of the install made for working the space screens' controls:
// their power economy, the two generators' constants, from which each set's
// generators fill its store and drift their levels toward their condition,
// and the player's generators' starting levels (without the constants a
// generator's level over a divisor of 0 made no fraction, and no level ever
// changed); the player's empty launchers; the damage pictures of the player's
// ship's faces; the player's program, which fills the display slots; and
// the scanner's scale, with the selected ship's marker on; and a keys file
// that binds two commands to one key.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "game/binding/game_function.h"
#include "game/records/ai_program_records.h"
#include "game/space/ai/ai_scene_actions.h"
#include "game/space/scanner/scanner_records.h"
#include "game/space/scene/space_scene_records.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/pictures/ship_model_files.h"
#include "tests/game/support/space_sprite_builder.h"
#include "tests/game/support/tactics_builder.h"
#include "tools/synthetic_install/guest_image.h"
#include "tools/synthetic_install/install_data.h"

namespace {

// Each generator's constants: the shortest interval (f32, clock units) and
// the interval that gives a whole output, the divisor that makes a level
// (0 to 95) a fraction, the condition from which the curve lifts it, the
// curve, the output of a whole generator at a whole level over a whole
// interval, the rise test's factor (f32) and the factor of the warnings'
// measure. A whole generator's curved condition (1.1) is above any level's
// fraction, so that the levels drop one at a time; at the first drop the
// measure (1.1 x 0.94 x 50 = 51.7) is low enough for a warning.
struct GeneratorData {
  std::uint32_t shortest_interval, full_interval, level_divisor, condition_threshold,
      curve_offset, curve_factor, output_factor, rise_factor, warning_factor;
};
constexpr GeneratorData kGenerators[] = {
    {0x4F8559, 0x4F855D, 0x4F8565, 0x4F856D, 0x4F8575, 0x4F857D, 0x4F8585, 0x4F858D, 0x4F8591},
    {0x4F8599, 0x4F859D, 0x4F85A5, 0x4F85AD, 0x4F85B5, 0x4F85BD, 0x4F85C5, 0x4F85DD, 0x4F85E1},
};
constexpr float kShortestInterval = 1.0F;
constexpr double kFullInterval = 291.0;
constexpr double kLevelDivisor = 100.0;
constexpr double kConditionThreshold = 0.5;
constexpr double kCurveOffset = -0.5;
constexpr double kCurveFactor = 0.2;
constexpr double kOutputFactor = 100.0;
constexpr float kRiseFactor = 1.0F;
constexpr double kWarningFactor = 50.0;
// Generator B waits (100 - level) x 4 clock units less after a drop, as A
// does; the store's gauge shows the store as a percentage of its maximum.
constexpr std::uint32_t kGeneratorBDelayTop = 0x4F85CD;
constexpr std::uint32_t kGeneratorBDelayStep = 0x4F85D5;
constexpr double kDelayTop = 100.0;
constexpr double kDelayStep = 4.0;
constexpr std::uint32_t kStoreGaugeScale = 0x4F85E9;
constexpr double kStoreGaugePct = 100.0;

// The player's generators A and B (systems 34 and 33) start at level 95,
// the highest: a level drops about every 4 s of the game's clock, so that
// the failure at level 1, which loses the ship, comes some 400 s into the
// visit, later than the session that works the controls may run, however
// long a loaded machine takes for its steps.
constexpr std::uint32_t kPlayerTemplateSystems = 0x562A28;
constexpr std::int32_t kPlayerGenerators[] = {34, 33};
constexpr std::int32_t kStartingLevel = 95;
// The player's launchers (systems 19 and 20) hold no projectile, as the
// opponents' do not: the ship, flown by its program through the session's
// long visit, fires none whose hits could end the visit otherwise than by
// the leave button.
constexpr std::int32_t kPlayerLaunchers[] = {19, 20};

// The player's ship's kind takes its faces' damage pictures from its part
// pictures file: the first faces show the hull's own plate pictures, loaded
// afresh, once a hit marks them. The loader's open mode and the extensions
// by which it picks a picture's decoder.
constexpr const char* kPlayerPartPictures = "PLAYER.PRT";
constexpr DataText kPictureLoaderTexts[] = {
    {0x4FBFAC, "rb"}, {0x4FBFAF, "GIF"}, {0x4FBFB3, "LBM"}, {0x4FBFB7, "PCX"}};
constexpr const char* kPlayerHull = "PLAYER";

Bytes player_part_pictures() {
  std::vector<std::string> names;
  for (const ShipModelFiles::Member& picture : build_ship_model_files(kPlayerHull).pictures)
    names.push_back(picture.name);
  return part_picture_file(names);
}

// The player's program, which the AI name table's first entry (the player's
// ship's object) names: it puts two groups into the display slots, the
// second with an entry, and a third group that it takes out again, with an
// entry it never put there; then it keeps stepping and hands the ship over
// as the common install's does. The action table's slots of the groups'
// action and of the computer control's.
constexpr std::uint32_t kPlayerProgramName = 0x5680B8 + 4;
constexpr const char* kPlayerProgram = "CPLAYER.TAC";
constexpr std::uint32_t kSlotGroupAction = 17, kControlModeAction = 31;
constexpr std::uint32_t kShownGroups[] = {7, 8};
constexpr std::uint32_t kRemovedGroup = 9;

// A group's operand: its key and whether the action adds or removes it.
std::vector<std::uint32_t> slot_group(std::uint32_t key, bool adds, std::string_view name) {
  std::vector<std::uint32_t> words = {0, key, 0, adds ? 1U : 0U};
  std::string text(name);
  text.resize((text.size() / 4 + 1) * 4, '\0');
  for (std::size_t i = 0; i < text.size(); i += 4)
    words.push_back(static_cast<std::uint8_t>(text[i]) |
                    static_cast<std::uint32_t>(static_cast<std::uint8_t>(text[i + 1])) << 8 |
                    static_cast<std::uint32_t>(static_cast<std::uint8_t>(text[i + 2])) << 16 |
                    static_cast<std::uint32_t>(static_cast<std::uint8_t>(text[i + 3])) << 24);
  return words;
}

Bytes slot_filling_program() {
  TacticsBuilder tactics;
  tactics.action(kSlotGroupAction, slot_group(kShownGroups[0], true, "Patrol"));
  tactics.action(kSlotGroupAction, slot_group(kShownGroups[1], true, "Tactics"));
  const std::uint32_t entry = tactics.menu_entry(kAiJump, 0, true, "Evade");
  tactics.action(kSlotGroupAction, slot_group(kRemovedGroup, true, "Retreat"));
  tactics.action(kSlotGroupAction, slot_group(kRemovedGroup, false, "Retreat"));
  tactics.menu_entry(kAiJump, 0, false, "Flee");
  tactics.action(kControlModeAction, {kAiControlKeepStepping});
  tactics.action(kControlModeAction, {kAiControlHandOver});
  const std::uint32_t start = tactics.next_offset();
  tactics.set_operand_word(entry, 2, start);
  tactics.label("START", 0);
  return tactics.bytes();
}

// The scanner's cube, 16000 units a side around the player's ship, on its
// display: a ship anywhere in it is marked, and its track is drawn behind
// the mark. The 3D view marks the selected ship (around it, or at the
// view's edge toward it while it is out of sight).
constexpr std::int32_t kScannerRange = 16000;
constexpr std::int32_t kScannerGridSpacing = 16;
constexpr float kScannerDivisors[ScannerScale::kDivisors] = {100.0F, 100.0F, 200.0F, 200.0F};
constexpr float kScannerZoom = 1.0F;
constexpr std::int32_t kScannerMarkHalfSize = 3;
constexpr std::uint8_t kMarkerOn = 1;

void lay_out_scanner_scale() {
  const ScannerScale scale = ScannerState::scale;
  scale.range().set(kScannerRange);
  scale.grid_spacing().set(kScannerGridSpacing);
  for (std::uint32_t i = 0; i < ScannerScale::kDivisors; ++i)
    scale.divisor(i).set(kScannerDivisors[i]);
  scale.zoom_factor().set(kScannerZoom);
  scale.mark_half_size().set(kScannerMarkHalfSize);
  kSelectedShipMarker.set(kMarkerOn);
}

// The keys file binds the full stop to T, the next target's key, as well:
// the ship view refuses its OK until one of them is bound anew. The file's
// magic and four settings come before the commands' keys.
constexpr const char* kKeysFile = "hd/KEYS.DAT";
constexpr std::uint32_t kFirstCommandKey = 4 * 5;
constexpr std::uint32_t kFullStopCommand = 8;
constexpr std::uint32_t kNextTargetKey = 0x14 << 8;

void bind_full_stop_to_next_target_key(InstallFiles& files) {
  Bytes& keys = files.files.at(kKeysFile);
  const std::uint32_t at = kFirstCommandKey + 4 * kFullStopCommand;
  for (std::uint32_t i = 0; i < 4; ++i)
    keys.at(at + i) = static_cast<std::uint8_t>(kNextTargetKey >> (8 * i));
}

ShipSystem player_template_system(std::int32_t id) {
  return ShipSystem(kPlayerTemplateSystems + ShipSystem::kBytes * static_cast<std::uint32_t>(id));
}

}  // namespace

void lay_out_controls_ships(InstallFiles& files) {
  lay_out_scanner_scale();
  bind_full_stop_to_next_target_key(files);
  put_texts(kPictureLoaderTexts);
  wr32(kPlayerProgramName, add_text(kPlayerProgram));
  files.add_resource(kPlayerProgram, slot_filling_program());
  wr32(kAiActionTable + 4 * kSlotGroupAction, guest_address_of(GameFn::ai_toggle_secondary_slot));
  files.add_resource(kPlayerPartPictures, player_part_pictures());
  for (const GeneratorData& generator : kGenerators) {
    wrf32(generator.shortest_interval, kShortestInterval);
    wrf64(generator.full_interval, kFullInterval);
    wrf64(generator.level_divisor, kLevelDivisor);
    wrf64(generator.condition_threshold, kConditionThreshold);
    wrf64(generator.curve_offset, kCurveOffset);
    wrf64(generator.curve_factor, kCurveFactor);
    wrf64(generator.output_factor, kOutputFactor);
    wrf32(generator.rise_factor, kRiseFactor);
    wrf64(generator.warning_factor, kWarningFactor);
  }
  wrf64(kGeneratorBDelayTop, kDelayTop);
  wrf64(kGeneratorBDelayStep, kDelayStep);
  wrf64(kStoreGaugeScale, kStoreGaugePct);
  for (const std::int32_t id : kPlayerGenerators)
    player_template_system(id).share().set(kStartingLevel);
  for (const std::int32_t id : kPlayerLaunchers) {
    player_template_system(id).value().set(0);
    player_template_system(id).value2().set(0);
  }
}
