/*
 * Chooses the kinds of planets and moons and decides which bodies are marked. For a planet,
 * planet_roll_kind turns the distance into a zone, draws a wanted and an alternative kind for it,
 * and lets body_fit_kind settle on one that fits the rows left. That budget is a guest global,
 * filled before a system is generated and lowered planet by planet, so planets must be handled in
 * index order. Moons take no rows, and their kind follows from zone and planet kind.
 */
#include "game/starmap/texts/body_kinds.h"

#include "game/binding/game_function.h"
#include "game/records/world_records.h"
#include "game/shell/fatal_end.h"
#include "game/starmap/texts/body_distances.h"
#include "game/starmap/texts/percent_draws.h"
#include "runtime/machine/guest_memory.h"

namespace {

constexpr std::uint32_t kNoRowsMessage = 0x4F6639;
constexpr std::uint32_t kTooFewRowsMessage = 0x4F6649;
constexpr std::uint32_t kNoBudgetMessage = 0x4F6659;
constexpr std::uint32_t kLayoutExitCode = 1;
// Rows kept for the planets after the next one when a budget is shared.
constexpr std::int32_t kReservedRows = 6;
constexpr std::int32_t kSmallestBudget = 2;
constexpr std::int32_t kFallbackKind = 8;
// Systems above this class with a marked planet have the special kinds.
constexpr std::int16_t kSpecialKindClass = 25;

// The alternative is used only when the wanted kind takes more rows than the planet's budget.
struct KindPair {
  std::int32_t wanted, alternative;
};

// The pair of the inner zones' special places: the first, or the second.
KindPair special_pair(const SystemEntry& system, bool second) {
  const bool special = system.class_code().get() > kSpecialKindClass &&
                       (system.flags().get() & kSystemHasMarkedPlanet) != 0;
  if (!special) return {2, 10};
  return second ? KindPair{13, 10} : KindPair{12, 10};
}

KindPair near_pair() {
  if (percent_draw() >= 47) return {9, 8};
  return percent_draw() < 65 ? KindPair{8, 8} : KindPair{6, 9};
}

KindPair middle_pair(const SystemEntry& system) {
  if (percent_draw() >= 45) return special_pair(system, false);
  if (percent_draw() < 90) {
    if (percent_draw() >= 93) return special_pair(system, true);
    constexpr KindPair kPairs[] = {{3, 10}, {4, 10}, {5, 10}};
    // The bound 2 picks one of the three entries, so bound and table must change together.
    return kPairs[scaled_draw(2)];
  }
  constexpr KindPair kPairs[] = {{2, 10}, {10, 8}, {8, 8}};
  return kPairs[scaled_draw(2)];
}

// Each test makes a fresh draw, reached only if the ones before fell short, so the numbers are not
// cut points of a single roll. Reordering them changes both the odds and the number of draws.
KindPair far_pair() {
  if (percent_draw() >= 50) return {1, 11};
  if (percent_draw() >= 80) return {0, 11};
  if (percent_draw() >= 90) return {8, 8};
  if (percent_draw() >= 95) return {11, 8};
  if (percent_draw() >= 97) return {15, 1};
  constexpr KindPair kPairs[] = {{7, 11}, {14, 0}, {8, 8}};
  return kPairs[scaled_draw(2)];
}

std::int16_t zone_of(const SystemEntry& system, const BodyDistance& distance) {
  return zone_of_light_time(system.class_code().get(), distance.seconds().get(),
                            distance.minutes().get(), distance.hours().get());
}

// Kinds 12 and 13 are marked without a draw; the others take exactly one.
bool marks_planet(std::int8_t kind) {
  switch (kind) {
    case 12:
    case 13:
      return true;
    case 15:
      return percent_draw() >= 50;
    case 0:
    case 7:
      return percent_draw() >= 80;
    case 2:
    case 4:
    case 5:
    case 6:
    case 10:
      return percent_draw() >= 90;
    default:
      return percent_draw() >= 95;
  }
}

}  // namespace

std::int32_t planet_roll_kind(std::uint32_t system, std::uint32_t planet) {
  const SystemEntry entry(system);
  const std::int16_t zone = zone_of(entry, PlanetRecord(planet).distance());
  // In a system of class 20, 498 seconds give 1024 / 1536 = zone 0 and a near pair, while 1494
  // seconds give zone 2 and a middle pair.
  const KindPair pair = zone <= 0 ? near_pair() : zone <= 3 ? middle_pair(entry) : far_pair();
  return static_cast<std::int32_t>(
      game_call<GameFn::body_fit_kind>(system, planet, pair.wanted, pair.alternative));
}

std::int32_t body_fit_kind(std::uint32_t system, std::uint32_t planet, std::int32_t wanted,
                           std::int32_t alternative) {
  const std::int32_t rows = static_cast<std::int8_t>(rd8(kBodyRowsLeft));
  if (rows <= 0) call_fatal_error(GameFn::body_fit_kind, kLayoutExitCode, kNoRowsMessage);
  const auto wanted_rows = static_cast<std::int32_t>(game_call<GameFn::body_kind_rows>(wanted));
  const auto alternative_rows =
      static_cast<std::int32_t>(game_call<GameFn::body_kind_rows>(alternative));
  const PlanetRecord body(planet);
  const std::int32_t remaining = SystemEntry(system).planet_count().get() - body.index().get();
  // No kind takes fewer than 2 rows, so the planets from this one on need at least twice their
  // number.
  if (rows / 2 < remaining)
    call_fatal_error(GameFn::body_fit_kind, kLayoutExitCode, kTooFewRowsMessage);
  std::int32_t kind = wanted;
  // The planet with index 0 gets its wanted kind whatever the rows; only later ones are held to a
  // budget.
  if (body.index().get() != 0) {
    // With 20 rows and 5 planets to go the budget is (20 - 6) / 4 = 3, so a wanted kind 3 with its
    // 4 rows gives way to the alternative 10 with 2.
    const std::int32_t budget = remaining == 1   ? rows
                                : remaining == 2 ? rows >> 1
                                                 : (rows - kReservedRows) / (remaining - 1);
    // A budget of 2 is what the fallback kind takes, so past this check a fitting kind exists.
    if (budget < kSmallestBudget)
      call_fatal_error(GameFn::body_fit_kind, kLayoutExitCode, kNoBudgetMessage);
    kind = wanted_rows <= budget        ? wanted
           : alternative_rows <= budget ? alternative
                                        : kFallbackKind;
  }
  const auto kind_rows = static_cast<std::int32_t>(game_call<GameFn::body_kind_rows>(kind));
  wr8(kBodyRowsLeft, static_cast<std::uint8_t>(rows - kind_rows));
  return kind;
}

std::int32_t body_kind_rows(std::int32_t kind) {
  if (kind >= 8 && kind <= 11) return 2;
  if (kind == 14 || kind == 15) return 6;
  return 4;
}

std::int32_t moon_roll_kind(std::uint32_t system, std::int32_t seconds, std::int32_t minutes,
                            std::int32_t hours, std::int32_t planet_kind) {
  // The zone is that of the moon's own distance, so it can differ from its planet's.
  const std::int16_t zone =
      zone_of_light_time(SystemEntry(system).class_code().get(), seconds, minutes, hours);
  if (zone <= 0) {
    if (planet_kind != 6) return kFallbackKind;
    return percent_draw() < 47 ? 8 : 9;
  }
  if (zone <= 3) {
    switch (planet_kind) {
      case 2:
      case 3:
      case 4:
      case 5:
      case 12:
      case 13:
        return scaled_draw(1) == 1 ? 8 : 10;
      default:
        return kFallbackKind;
    }
  }
  switch (planet_kind) {
    case 0:
    case 14:
    case 15:
      return percent_draw() >= 50 ? 1 : 8;
    case 1:
      if (percent_draw() >= 90) return kFallbackKind;
      return scaled_draw(1) == 1 ? 7 : 11;
    default:
      return kFallbackKind;
  }
}

// Mode 0 marks the planet without a roll and answers 1. In any other mode a marked planet with
// moons answers 1 only if a further draw reaches 95, and then its first moon is marked too; the
// planet's own flag stays set either way.
std::uint32_t body_roll_marked(std::uint32_t planet, std::int32_t mode) {
  const PlanetRecord body(planet);
  // Drawn before anything else and used as the new seed at the end, so the varying number of draws
  // in between does not shift the sequence for the caller.
  const std::uint32_t reseed = scaled_draw(65535);
  bool marked = true;
  if (mode != 0) marked = marks_planet(body.kind().get());
  if (marked) {
    body.flags().set(body.flags().get() | kBodyMarked);
    if (mode != 0 && body.moon_count().get() != 0) {
      marked = percent_draw() >= 95;
      if (marked) {
        const MoonRecord moon(body.moons().get());
        moon.flags().set(moon.flags().get() | kBodyMarked);
      }
    }
  }
  game_call<GameFn::srand>(reseed);
  return marked ? 1 : 0;
}

std::uint32_t roll_four_way() {
  // The first draw chooses between the pairs 0 or 1 and 2 or 3, the second within the pair: 10
  // then 90 gives 1.
  if (percent_draw() < 20) return percent_draw() < 82 ? 0 : 1;
  return percent_draw() < 98 ? 2 : 3;
}

std::uint8_t roll_chance_by_case(std::int32_t case_number, std::int32_t selector) {
  // Drawn before the case is looked at, so each call uses one draw; the selector matters only for
  // cases other than 0 and 1.
  const std::uint32_t roll = percent_draw();
  switch (case_number) {
    case 0:
      return roll >= 60;
    case 1:
      return roll >= 40;
    default:
      return roll >= (static_cast<std::int16_t>(selector) == 0 ? 80 : 95);
  }
}
