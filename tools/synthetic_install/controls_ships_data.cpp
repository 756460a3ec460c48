// The ships of the install made for working the space screens' controls:
// their power economy, the two generators' constants, from which each set's
// generators fill its store and drift their levels toward their condition,
// and the player's generators' starting levels (without the constants a
// generator's level over a divisor of 0 made no fraction, and no level ever
// changed); the player's empty launchers; and the mode-7 range within which
// the selected ship needs no cue.
#include <cstdint>

#include "game/space/scene/space_scene_records.h"
#include "runtime/machine/guest_memory.h"
#include "tools/synthetic_install/install_data.h"

namespace {

// Each generator's constants: the shortest interval (f32, clock units) and
// the interval that gives a whole output, the divisor that makes a level
// (0 to 95) a fraction, the condition from which the curve lifts it, the
// curve, the output of a whole generator at a whole level over a whole
// interval, the rise test's factor (f32) and the factor of the warnings'
// measure. A whole generator's curved condition (1.1) is above any level's
// fraction, so that the levels drop one at a time; at the first drop the
// measure (1.1 x 0.59 x 80 = 51.9) is low enough for a warning.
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
constexpr double kWarningFactor = 80.0;
// Generator B waits (100 - level) x 4 clock units less after a drop, as A
// does; the store's gauge shows the store as a percentage of its maximum.
constexpr std::uint32_t kGeneratorBDelayTop = 0x4F85CD;
constexpr std::uint32_t kGeneratorBDelayStep = 0x4F85D5;
constexpr double kDelayTop = 100.0;
constexpr double kDelayStep = 4.0;
constexpr std::uint32_t kStoreGaugeScale = 0x4F85E9;
constexpr double kStoreGaugePct = 100.0;

// The player's generators A and B (systems 34 and 33) start at level 60: a
// level drops about every 4 s, far from the failure at level 1 within a
// visit.
constexpr std::uint32_t kPlayerTemplateSystems = 0x562A28;
constexpr std::int32_t kPlayerGenerators[] = {34, 33};
constexpr std::int32_t kStartingLevel = 60;
// The player's launchers (systems 19 and 20) hold no projectile, as the
// opponents' do not: the ship, flown by its program through the session's
// long visit, fires none whose hits could end the visit otherwise than by
// the leave button.
constexpr std::int32_t kPlayerLaunchers[] = {19, 20};

// The range (f32) beyond which the mode-7 frames cue the selected ship, which
// unlocks the panels: far beyond any distance the visit's ships fly apart (a
// few thousand units), so the panels, once locked by the opponents' flight,
// stay locked and the mode-7 frames draw the view's panels. The mode-9
// screen's range stays 0: its every step cues the selected ship and unlocks
// the panels, so that its leave button takes a click whatever the opponents
// do.
constexpr std::uint32_t kMode7CueRange = 0x4FB7A6;
constexpr float kCueRange = 1.0E6F;

ShipSystem player_template_system(std::int32_t id) {
  return ShipSystem(kPlayerTemplateSystems + ShipSystem::kBytes * static_cast<std::uint32_t>(id));
}

}  // namespace

void lay_out_controls_ships() {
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
  wrf32(kMode7CueRange, kCueRange);
  for (const std::int32_t id : kPlayerLaunchers) {
    player_template_system(id).value().set(0);
    player_template_system(id).value2().set(0);
  }
}
