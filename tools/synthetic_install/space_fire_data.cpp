// The opponents' beams on the player's ship: the constants by which a beam
// starts on its target, lands its hits and how hard, and the chance that a
// hit a shield holds still knocks out a system behind it.
//
// A computer-controlled beam deals at each step what its mount's power
// system holds (at most 100: the time factor makes the draw on it larger),
// scaled by the square of the loudness of its distance over 250. The
// loudness is the steps of 714 units nearer than 11250 (0 to 15) plus the
// falloff's addend, -7: between -7 and 8 at any distance, so a hit is worth
// at most 8 * 8 * 100 / 250 = 25 (6 to 10 at the fight's 2000 to 3000
// units).
// A shield that takes hits of at most 26 is never broken: it holds every
// hit while it has 40 or more (and keeps at least 15), and ignores every
// hit while it has less but at least half the hit. So the opponents' beams
// never reach the random damage behind a broken shield (nor the critical
// damage that can end a ship); each hit the shield holds knocks out a
// system of the first damage class behind it, two times in three.
#include <cstdint>
#include <iterator>

#include "runtime/machine/guest_memory.h"
#include "tools/synthetic_install/install_data.h"

namespace {

// The range within which a beam starts, from the attacker's centre.
constexpr std::uint32_t kBeamRange = 0x4FBD0E;  // f32
constexpr float kBeamReach = 5000.0F;
// The ticks' factor of a step's damage: the damage is then what the power
// system holds.
constexpr std::uint32_t kDamageTimeFactor = 0x4FBD4E;  // f64
constexpr double kDrawsWholeSystem = 1000.0;
// The chance that a beam lands at all (the eight factors of its formula):
// the target's speed counts for nothing, its size and nearness give 1, so
// every beam is aimed true.
constexpr std::uint32_t kChanceFactors = 0x4FBF6C;  // f64 each
constexpr double kLandingFactors[] = {1.0E30, 1.0, 0.0, 0.0, 1.0, 0.0, 0.0, 100.0};
// The chance of each step's hit, by distance and the target's speed: every
// step within the reach hits.
constexpr std::uint32_t kRollReach = 0x4FBF4C;  // f64
constexpr std::uint32_t kRollSpeed = 0x4FBF54;  // f64
constexpr std::uint32_t kRollScale = 0x4FBF5C;  // f64
constexpr double kRollReachUnits = 1.0E6, kRollFastest = 1.0E6, kRollPercent = 1000.0;
// The falloff's addend to the steps of loudness (15 within 714 units).
constexpr std::uint32_t kFalloffAddend = 0x4FBF64;  // f64
constexpr double kLoudnessAddend = -7.0;
// The bleed curve (base, slope): the chance in percent that a hit the
// shield holds knocks out a system behind it, 200 less what the shield has
// left: always.
constexpr std::uint32_t kBleedBase = 0x4F800E;   // f64
constexpr std::uint32_t kBleedSlope = 0x4F8016;  // f64
constexpr double kAlwaysBleeds = 200.0;

}  // namespace

void lay_out_opponent_fire(InstallFiles&) {
  wrf32(kBeamRange, kBeamReach);
  wrf64(kDamageTimeFactor, kDrawsWholeSystem);
  for (std::uint32_t i = 0; i < std::size(kLandingFactors); ++i)
    wrf64(kChanceFactors + 8 * i, kLandingFactors[i]);
  wrf64(kRollReach, kRollReachUnits);
  wrf64(kRollSpeed, kRollFastest);
  wrf64(kRollScale, kRollPercent);
  wrf64(kFalloffAddend, kLoudnessAddend);
  wrf64(kBleedBase, kAlwaysBleeds);
  wrf64(kBleedSlope, 1.0);
}
