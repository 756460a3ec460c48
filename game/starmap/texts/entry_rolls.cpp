/*
 * Rolls two values for a system from its seed and answers questions about the flags of its
 * planets. The roll restarts the shared generator, so a caller's own sequence does not continue
 * past it. The two flag queries read the planet array and answer 0 while it is absent, so the
 * bodies have to be generated before them.
 */
#include "game/starmap/texts/entry_rolls.h"

#include <array>

#include "game/binding/game_function.h"
#include "game/records/world_records.h"
#include "game/starmap/texts/percent_draws.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/machine_arithmetic.h"

namespace {

// A 16-bit word per first value, from the game's data.
constexpr std::uint32_t kRowTable = 0x560574;

// One step of the ladder: a draw of at least `reached_at` ends the climb with a value from
// `first_base` to `first_base` + 9.
struct Rung {
  std::uint16_t reached_at;
  std::int32_t first_base;
};
// Each rung draws a percentage; the first one reached gives its base plus
// a drawn 0 to 9.
constexpr std::array<Rung, 4> kLadder = {{{35, 60}, {85, 50}, {92, 40}, {98, 30}}};
constexpr std::uint32_t kRungSpread = 9;
constexpr std::uint32_t kBottomSpread = 29;

// The entry whose place, once named, counts as one marked planet.
constexpr std::int32_t kCountedEntryKey = 88045105;

// Each failed rung costs one more draw, so the order of the rungs is part of the result. Draws of
// 20, 90 and 4 fail the first rung (20 < 35), reach the second (90 >= 85) and give 50 + 4 = 54.
// Failing all four gives 0 to 29.
std::int32_t rolled_first_value() {
  for (const Rung& rung : kLadder)
    if (static_cast<std::uint16_t>(percent_draw()) >= rung.reached_at)
      return rung.first_base + static_cast<std::int32_t>(scaled_draw(kRungSpread));
  return static_cast<std::int32_t>(scaled_draw(kBottomSpread));
}

// Packs three parts into one number: 88, 45 and 105 give 88045105. The sums wrap on overflow.
std::int32_t entry_key(const SystemEntry& system) {
  return wrapping_add(wrapping_add(wrapping_mul(system.key_part(0).get(), 1000000),
                                   wrapping_mul(system.key_part(1).get(), 1000)),
                      system.key_part(2).get());
}

}  // namespace

void roll_seeded_entry_values(std::uint32_t system, std::uint32_t first, std::uint32_t second) {
  const SystemEntry entry(system);
  if ((entry.flags().get() & kSystemFewerPlanets) == 0) return;
  game_call<GameFn::srand>(entry.seed().get());
  wr16(first, static_cast<std::uint16_t>(rolled_first_value()));
  const std::int16_t value = rds16(first);
  // The first value indexes 2-byte words: 54 reads the word at 0x5605E0.
  wr16(second, rd16(kRowTable + 2 * static_cast<std::uint32_t>(std::int32_t{value})));
}

std::uint8_t test_children_flag_bit0(std::uint32_t system) {
  const SystemEntry entry(system);
  if (entry.planets().get() == 0) return 0;
  for (std::int32_t i = 0; i < entry.planet_count().get(); ++i)
    if ((nth_record<PlanetRecord>(entry.planets().get(), i).flags().get() & kBodyPicked) != 0)
      return 1;
  return 0;
}

std::uint32_t count_children_flag_bit4(std::uint32_t system) {
  const SystemEntry entry(system);
  if (entry.planets().get() == 0) return 0;
  std::uint32_t marked = 0;
  for (std::int32_t i = 0; i < entry.planet_count().get(); ++i)
    if ((nth_record<PlanetRecord>(entry.planets().get(), i).flags().get() & kBodyMarked) != 0)
      ++marked;
  // Applies only when no planet is marked, so it never adds to a real count; without a planet
  // array the function has already answered 0.
  if (marked == 0 && entry_key(entry) == kCountedEntryKey &&
      (place_flags(entry.place().get()) & kPlaceNamed) != 0)
    marked = 1;
  return marked;
}
