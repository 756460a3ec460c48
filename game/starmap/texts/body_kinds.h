// The kinds of generated planets and moons (0 to 15): drawn with odds that
// depend on the zone of the body's distance for its system's class, fitted
// to the display rows left for the system's planets; and the marks that a
// system's flags put on some of its bodies.
#pragma once

#include <cstdint>

// Game functions (arguments and results as the guest sees them).

std::int32_t planet_roll_kind(std::uint32_t system, std::uint32_t planet);
// The wanted kind when its rows fit the planet's share of the rows left, else
// the alternative, else kind 8; the kind's rows are taken from those left.
std::int32_t body_fit_kind(std::uint32_t system, std::uint32_t planet, std::int32_t wanted,
                           std::int32_t alternative);
// Display rows of a kind: 2, 4 or 6.
std::int32_t body_kind_rows(std::int32_t kind);
std::int32_t moon_roll_kind(std::uint32_t system, std::int32_t seconds, std::int32_t minutes,
                            std::int32_t hours, std::int32_t planet_kind);
// Marks the planet (mode 0: without a roll); answers 1 when it was marked,
// or for a planet with moons, when its first moon was marked too. Reseeds the
// generator from its first draw.
std::uint32_t body_roll_marked(std::uint32_t planet, std::int32_t mode);
// Two rolls without callers in the game: 0 to 3, and a chance by case.
std::uint32_t roll_four_way();
std::uint8_t roll_chance_by_case(std::int32_t case_number, std::int32_t selector);

// Rows left for the planets of the system being generated (signed byte).
inline constexpr std::uint32_t kBodyRowsLeft = 0x5604F8;
inline constexpr std::int8_t kSystemBodyRows = 34;
