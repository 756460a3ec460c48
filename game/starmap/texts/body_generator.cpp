/*
 * Builds a system's planets and moons from its seed and frees them again. system_generate_bodies
 * rolls the planet count, resets the running counters, allocates one block for the planets and
 * fills them through planet_generate, which also adds the moons. Picks, marks, the designated name
 * and the final seeds follow once the planets exist. The next planet number, the moon allowance
 * and the rows left are guest globals shared by these steps. The random draws form one sequence,
 * so adding, dropping or moving one can change whatever is generated after it.
 */
#include "game/starmap/texts/body_generator.h"

#include <algorithm>
#include <string>

#include "game/binding/game_function.h"
#include "game/crt/guest_text.h"
#include "game/records/world_records.h"
#include "game/shell/fatal_end.h"
#include "game/shell/memory.h"
#include "game/shell/out_of_memory.h"
#include "game/starmap/texts/body_kinds.h"
#include "game/starmap/texts/percent_draws.h"
#include "runtime/machine/guest_memory.h"

namespace {

constexpr std::uint32_t kNextPlanetNumber = 0x61084E;
// The byte right after the planet number, so that a single little-endian word store of 0x0A00 sets
// the number to 0 and this to 10.
constexpr std::uint32_t kMoonAllowance = 0x61084F;
// Planet number 0 and 10 moons, stored as one word.
constexpr std::uint16_t kFreshCounters = 0x0A00;

constexpr std::uint32_t kUnnamedSystem = 0x4F661E;
constexpr std::uint32_t kPlanetNameSeparator = 0x4F661F;
constexpr std::uint32_t kMoonNameSeparator = 0x4F6637;
// Texts of 5 bytes per planet index and of 2 bytes per moon index.
constexpr std::uint32_t kPlanetNumerals = 0x5604FC;
constexpr std::uint32_t kNumeralBytes = 5;
constexpr std::uint32_t kMoonSuffixes = 0x560530;
constexpr std::uint32_t kSuffixBytes = 2;
// Names are composed in a buffer of 128 bytes.
constexpr std::uint32_t kBodyNameBufferBytes = 128;

constexpr std::uint32_t kBadDesignationMessage = 0x4F65BF;
constexpr std::uint32_t kBadDesignationExitCode = 1;

// Where the generator's blocks and names are accounted to.
constexpr std::uint32_t kPlanetBlockFile = 0x4F65A9;
constexpr std::uint32_t kPlanetBlockLine = 343;
constexpr std::uint32_t kMoonBlockFile = 0x4F6621;
constexpr std::uint32_t kMoonBlockLine = 1069;
constexpr std::uint32_t kMoonNameFreeFile = 0x4F65CF;
constexpr std::uint32_t kMoonNameFreeLine = 442;
constexpr std::uint32_t kPlanetNameFreeFile = 0x4F65E5;
constexpr std::uint32_t kPlanetNameFreeLine = 447;

// A draw of 70 or more picks one planet.
constexpr std::uint32_t kPickChance = 70;
constexpr std::uint32_t kRolledChance = 60;
// The first moon comes below 60; each further one past its threshold.
constexpr std::uint32_t kFirstMoonChance = 60;
constexpr std::uint32_t kFurtherMoonThresholds[] = {64, 78, 87};

PlanetRecord planet_of(const SystemEntry& system, std::int32_t index) {
  return nth_record<PlanetRecord>(system.planets().get(), index);
}

// The block has to start out zeroed: planet_generate and body_roll_marked OR bits into flags that
// nothing has set before. Callers use the result without checking it for 0.
std::uint32_t allocate_zeroed(GameFn caller, std::uint32_t bytes, std::uint32_t file,
                              std::uint32_t line) {
  const std::uint32_t block = game_call<GameFn::mem_alloc_3>(bytes, file, line);
  if (block == 0) fail_out_of_memory(caller, bytes);
  return block;
}

// The caller owns the copy; names hung on a planet or moon are freed by system_free_bodies. The
// size reported on failure is computed in 64 bits and counts the terminating zero.
std::uint32_t duplicate_text(GameFn caller, std::uint32_t text) {
  const std::uint32_t copy = game_call<GameFn::string_duplicate>(text);
  if (copy == 0) fail_out_of_memory(caller, std::uint64_t{guest_text_length(text)} + 1);
  return copy;
}

// An owned copy of a name composed of parts, cut to the name buffer.
std::uint32_t duplicate_name(std::string name) {
  // At most 127 characters remain, which leaves the last byte of the buffer for the terminating
  // zero.
  name.resize(std::min<std::size_t>(name.size(), kBodyNameBufferBytes - 1));
  const GuestFrame buffer(kBodyNameBufferBytes);
  write_guest_text(buffer.address(), name);
  return duplicate_text(GameFn::planet_generate, buffer.address());
}

std::string name_part(std::uint32_t text) {
  return read_guest_text(text, kBodyNameBufferBytes - 1);
}

std::string planet_base_name(const SystemEntry& system) {
  if (system.display_name().get() != 0) return name_part(system.display_name().get());
  if (system.name().get() != 0) return name_part(system.name().get());
  return name_part(kUnnamedSystem);
}

// The planet that the system's designated-planet text names; a digit that
// names none ends the game.
PlanetRecord designated_planet(const SystemEntry& system) {
  // The first character is the planet's index, so '3' names the fourth planet. Callers check first
  // that the text is there, as its address is read at once.
  const std::int32_t digit = static_cast<std::int8_t>(rd8(system.designated_planet().get())) - '0';
  if (digit < 0 || digit >= system.planet_count().get())
    call_fatal_error(GameFn::system_generate_bodies, kBadDesignationExitCode,
                     kBadDesignationMessage);
  return planet_of(system, digit);
}

// Draws of 30, 70 and 75 give two moons: 30 is below 60, 70 reaches 64, and 75 stops short of 78.
// Four moons are the most, and no further draw is made after a failed one.
std::int32_t rolled_moon_count() {
  if (percent_draw() >= kFirstMoonChance) return 0;
  std::int32_t moons = 1;
  for (const std::uint32_t threshold : kFurtherMoonThresholds) {
    if (percent_draw() < threshold) break;
    ++moons;
  }
  return moons;
}

// Reads the planet's distance, name and kind, so planet_generate must have set all three before.
void generate_moon(const SystemEntry& system, const PlanetRecord& planet, std::int32_t index) {
  const MoonRecord moon = nth_record<MoonRecord>(planet.moons().get(), index);
  const BodyDistance from = planet.distance();
  game_call<GameFn::moon_distance_time>(
      from.seconds().get(), from.minutes().get(), from.hours().get(), planet.index().get(),
      system.spacing_base().get(), index, moon.distance().address());
  moon.seed().set(static_cast<std::uint32_t>(game_call<GameFn::rand>()));
  std::string name = name_part(planet.name().get());
  const char last = name.empty() ? '\0' : name.back();
  if (last != 'X' && last != 'V' && last != 'I') name += name_part(kMoonNameSeparator);
  name += name_part(kMoonSuffixes + kSuffixBytes * static_cast<std::uint32_t>(index));
  moon.name().set(duplicate_name(name));
  const BodyDistance at = moon.distance();
  // Rolled last because the kind depends on the zone of the distance stored above.
  moon.kind().set(static_cast<std::int8_t>(
      game_call<GameFn::moon_roll_kind>(system.address(), at.seconds().get(), at.minutes().get(),
                                        at.hours().get(), std::int32_t{planet.kind().get()})));
}

void generate_moons(const SystemEntry& system, const PlanetRecord& planet) {
  const auto allowance = static_cast<std::int8_t>(rd8(kMoonAllowance));
  // The allowance is shared by all planets of the system: with 2 left, a roll of 4 gives 2 moons
  // and later planets get none. Once it is used up no moon draws are made at all, which is part of
  // the draw sequence.
  const std::int32_t moons =
      allowance > 0 ? std::min<std::int32_t>(rolled_moon_count(), allowance) : 0;
  planet.moon_count().set(moons);
  // A planet without moons keeps a null block, which system_free_bodies tests before it walks the
  // moons.
  planet.moons().set(0);
  if (moons == 0) return;
  wr8(kMoonAllowance, static_cast<std::uint8_t>(allowance - moons));
  planet.moons().set(allocate_zeroed(GameFn::planet_generate,
                                     MoonRecord::kBytes * static_cast<std::uint32_t>(moons),
                                     kMoonBlockFile, kMoonBlockLine));
  for (std::int32_t k = 0; k < moons; ++k) generate_moon(system, planet, k);
}

// A designated planet is marked without a roll. Otherwise each planet rolls, and if all answer 0
// one is drawn and marked with mode 0, which cannot fail. The count must be at least 1, as the
// draw's bound is count - 1.
void mark_planets(const SystemEntry& system, std::int32_t count) {
  if (system.designated_planet().get() != 0) {
    game_call<GameFn::body_roll_marked>(designated_planet(system).address(), 0);
    return;
  }
  std::uint32_t marked = 0;
  for (std::int32_t j = 0; j < count; ++j)
    marked += game_call<GameFn::body_roll_marked>(planet_of(system, j).address(), 1);
  if (marked == 0) {
    const auto k = static_cast<std::int32_t>(scaled_draw(static_cast<std::uint32_t>(count - 1)));
    game_call<GameFn::body_roll_marked>(planet_of(system, k).address(), 0);
  }
}

// Runs after the moons have been named, so they keep names built from the generated planet name.
// The old address is fetched before the field is overwritten, and the new copy is owned by the
// planet like the old one.
void give_designated_name(const SystemEntry& system) {
  const PlanetRecord planet = designated_planet(system);
  const std::uint32_t generated = planet.name().get();
  planet.name().set(duplicate_text(GameFn::system_generate_bodies,
                                   text_after_selector(system.designated_planet().get())));
  game_call<GameFn::mem_free>(generated, kNoSourceFile, kNoSourceLine);
}

}  // namespace

void system_generate_bodies(std::uint32_t system, std::uint32_t) {
  const SystemEntry entry(system);
  game_call<GameFn::srand>(entry.seed().get());
  wr8(kBodyRowsLeft, static_cast<std::uint8_t>(kSystemBodyRows));
  // Three draws whose values nothing uses.
  scaled_draw(999);
  scaled_draw(1);
  scaled_draw(9);
  // Tested only after seeding, so a call for a system that has its planets still reseeds the
  // generator and refills the row budget.
  if (entry.planets().get() != 0) return;
  // Seeds the generator again with the same seed, so the draws that follow start from there.
  game_call<GameFn::system_roll_body_count>(system);
  const std::int32_t count = entry.planet_count().get();
  if (count == 0) return;
  game_call<GameFn::system_reset_counters>(system);
  entry.planets().set(allocate_zeroed(GameFn::system_generate_bodies,
                                      PlanetRecord::kBytes * static_cast<std::uint32_t>(count),
                                      kPlanetBlockFile, kPlanetBlockLine));
  for (std::int32_t i = 0; i < count; ++i) {
    const PlanetRecord planet = planet_of(entry, i);
    // The index is needed inside planet_generate, both for the numeral in the name and for
    // counting the planets that still need rows.
    planet.index().set(i);
    game_call<GameFn::planet_generate>(system, planet.address());
  }
  if (percent_draw() >= kPickChance) {
    // With two or more planets the bound count - 2 leaves out the last one: of five, one of the
    // first four is picked. A single planet is handled apart because its bound would wrap to a
    // huge unsigned value. The pick comes after the loop because planet_generate clears
    // kBodyPicked.
    const std::int32_t k =
        count == 1 ? 0
                   : static_cast<std::int32_t>(scaled_draw(static_cast<std::uint32_t>(count - 2)));
    const PlanetRecord picked = planet_of(entry, k);
    picked.flags().set(picked.flags().get() | kBodyPicked);
  }
  if ((entry.flags().get() & kSystemHasMarkedPlanet) != 0) mark_planets(entry, count);
  const std::uint16_t place = place_flags(entry.place().get());
  // Bit kPlanetMarkFirstBit + j of the place's flags stands for planet j; the loop also ends where
  // the 16-bit word does.
  for (std::int32_t j = 0; j < count && kPlanetMarkFirstBit + static_cast<std::uint32_t>(j) < 16;
       ++j) {
    if ((place >> (kPlanetMarkFirstBit + static_cast<std::uint32_t>(j)) & 1) == 0) continue;
    const PlanetRecord planet = planet_of(entry, j);
    planet.place_mark().set(planet.place_mark().get() | kPlanetMarkedByPlace);
  }
  if (entry.designated_planet().get() != 0 && (place & kPlaceNamed) != 0)
    give_designated_name(entry);
  // Replaces the seeds that planet_generate stored. Their draws still count, as they advance the
  // generator for everything after them.
  for (std::int32_t j = 0; j < count; ++j)
    planet_of(entry, j).seed().set(static_cast<std::uint32_t>(game_call<GameFn::rand>()));
}

// Frees from the inside out, since the name addresses lie in the blocks that are released.
// Clearing the planets address at the end makes a second call do nothing and lets
// system_generate_bodies build the bodies anew.
void system_free_bodies(std::uint32_t system) {
  const SystemEntry entry(system);
  if (entry.planets().get() == 0) return;
  for (std::int32_t i = 0; i < entry.planet_count().get(); ++i) {
    const PlanetRecord planet = planet_of(entry, i);
    if (planet.moons().get() != 0) {
      for (std::int32_t k = 0; k < planet.moon_count().get(); ++k)
        game_call<GameFn::mem_free>(nth_record<MoonRecord>(planet.moons().get(), k).name().get(),
                                    kMoonNameFreeFile, kMoonNameFreeLine);
      game_call<GameFn::mem_release>(planet.moons().get());
    }
    game_call<GameFn::mem_free>(planet.name().get(), kPlanetNameFreeFile, kPlanetNameFreeLine);
  }
  game_call<GameFn::mem_release>(entry.planets().get());
  entry.planets().set(0);
}

void system_roll_body_count(std::uint32_t system) {
  const SystemEntry entry(system);
  // Seeding here makes the count the same whether this is called alone or during generation.
  game_call<GameFn::srand>(entry.seed().get());
  const std::uint32_t roll = percent_draw();
  const std::uint8_t flags = entry.flags().get();
  std::int32_t count = 0;
  if ((flags & kSystemFewBodies) != 0) {
    count = roll < 90 ? 0 : 1;
  } else if (roll >= 10) {
    // The bound 5 gives 1 to 6 planets and the bound 9 gives 1 to 10; a first roll below 10 leaves
    // none.
    count = static_cast<std::int32_t>(scaled_draw((flags & kSystemFewerPlanets) != 0 ? 5 : 9)) + 1;
  }
  // A feature or a marked planet needs a planet to belong to, so such a system never stays empty.
  if (count == 0 && (flags & (kSystemHasFeature | kSystemHasMarkedPlanet)) != 0) count = 1;
  entry.planet_count().set(count);
}

std::uint8_t system_reset_counters(std::uint32_t system) {
  wr16(kNextPlanetNumber, kFreshCounters);
  return static_cast<std::uint8_t>(SystemEntry(system).planet_count().get());
}

void planet_generate(std::uint32_t system, std::uint32_t planet) {
  const SystemEntry entry(system);
  const PlanetRecord body(planet);
  body.seed().set(scaled_draw(65535));
  const auto number = static_cast<std::int8_t>(rd8(kNextPlanetNumber));
  body.number().set(number);
  game_call<GameFn::body_distance_time>(body.distance().address(), entry.spacing_base().get(),
                                        std::int32_t{number});
  // The kind is rolled from the zone of the distance just stored, so these two calls cannot change
  // places.
  body.kind().set(static_cast<std::int8_t>(game_call<GameFn::planet_roll_kind>(system, planet)));
  // A system with a feature skips the draw altogether, not just the flag.
  if ((entry.flags().get() & kSystemHasFeature) == 0 && percent_draw() >= kRolledChance)
    body.flags().set(body.flags().get() | kBodyRolled);
  wr8(kNextPlanetNumber, static_cast<std::uint8_t>(number + 1));
  body.name().set(duplicate_name(
      planet_base_name(entry) + name_part(kPlanetNameSeparator) +
      name_part(kPlanetNumerals + kNumeralBytes * static_cast<std::uint32_t>(body.index().get()))));
  generate_moons(entry, body);
  body.flags().set(body.flags().get() & ~kBodyPicked);
}
