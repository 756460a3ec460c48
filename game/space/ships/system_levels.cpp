/*
 * Changes and reports the levels of the systems in a set. The setters split a mode two ways:
 * either its low byte supplies the number, or a small mode is looked up in a table held in guest
 * memory, whose entry is matched against known case addresses. Both setters share change_level but
 * pass their own table and fractions. The set is resolved first through set_or_players, and a
 * missing one ends the operation quietly. The readers walk the same records without changing them.
 */
#include "game/space/ships/system_levels.h"

#include "game/binding/game_function.h"
#include "game/shell/source_debug_line.h"
#include "game/space/scene/space_scene_records.h"
#include "game/space/ships/system_arithmetic.h"
#include "game/space/ships/system_set_walk.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/interrupts.h"
#include "runtime/machine/machine_arithmetic.h"

namespace {

constexpr SourceDebugLine kBadCategoryLine{0x4F807A, 0x4F8065, 0x4F804E, 1114};
constexpr SourceDebugLine kAllCategoriesLine{0x4F80E5, 0x4F80AE, 0x4F8097, 1143};
constexpr SourceDebugLine kNoSuchSystemLine{0x4F8146, 0x4F8121, 0x4F810A, 1218};

constexpr std::int32_t kHighestCategory = 13;

// A mode with a bit here carries a level in its low byte.
constexpr std::int32_t kLevelInMode = 0xF00;
constexpr std::int32_t kModeLevelMask = 0xFF;
// Mode 0x132 has 0x100 set, so it carries 0x32, which is 50; mode 3 has no such bit and goes to
// the table.
bool carries_level(std::int32_t mode) { return (mode & kLevelInMode) != 0; }

// Modes 1 to 4 pick their change through a table.
constexpr std::int32_t kTableModes = 4;
bool is_table_mode(std::int32_t mode) { return mode >= 1 && mode <= kTableModes; }

// A table of the game's code with the four level changes it may name: the
// guest address of each case, and the floats of the game's data by which
// raising and lowering scale the maximum.
struct LevelCases {
  // The table is read at run time, while the four addresses say which entries are understood; they
  // must match the contents of the table.
  std::uint32_t table;
  std::uint32_t clear, to_maximum, raise, lower;
  std::uint32_t raise_fraction, lower_fraction;
};

constexpr LevelCases kCategoryLevelCases{0x46EECC, 0x46EE39, 0x46EE4F, 0x46EE6E,
                                         0x46EE9B, 0x4F8046, 0x4F804A};
constexpr LevelCases kOneLevelCases{0x46F0C8, 0x46F06B, 0x46F07A, 0x46F088,
                                    0x46F0A7, 0x4F8102, 0x4F8106};

// The product is truncated toward zero: a maximum of 50 with a fraction of 0.25 gives 12.
std::int32_t fraction_of_maximum(const ShipSystem& system, std::uint32_t fraction) {
  return scaled_value(system.level_max().get(), rdf32(fraction));
}

// Changes the level of `system` by the case that the table names for
// `mode`; false when the entry is no case of the table and the running
// function has left through it.
bool change_level(const LevelCases& cases, std::int32_t mode, const ShipSystem& system) {
  // Stays false unless one of the four cases runs, which is how the caller learns that control
  // left by another way.
  bool changed = false;
  const auto level_case = [&changed, &system](std::uint32_t address, auto new_level) {
    // The new level is worked out inside the case, so the fractions are read just for the case
    // that is chosen.
    return guest_case(address, [&changed, &system, new_level] {
      system.level().set(new_level());
      changed = true;
    });
  };
  const std::int32_t level = system.level().get();
  // Table entries are four bytes and modes start at 1, so mode 3 reads the word at offset 8. With
  // level 60, maximum 100 and a fraction of 0.25, raising gives 85 and lowering gives 35.
  guest_switch(
      rd32(cases.table + 4 * static_cast<std::uint32_t>(mode - 1)),
      level_case(cases.clear, [] { return 0; }),
      level_case(cases.to_maximum, [&] { return system.level_max().get(); }),
      level_case(
          cases.raise,
          [&] { return wrapping_add(level, fraction_of_maximum(system, cases.raise_fraction)); }),
      level_case(cases.lower, [&] {
        return wrapping_sub(level, fraction_of_maximum(system, cases.lower_fraction));
      }));
  return changed;
}

bool is_level_category(std::int32_t category) {
  return (category >= 1 && category <= kHighestCategory) || category == kAllSystemCategories;
}

bool has_system(const ShipSystemSet& set, std::int32_t id) {
  // The id is tested while still signed; a negative one cast to unsigned would index far beyond
  // the set.
  return set.address() != 0 && id >= 0 && id < set.count().get();
}

}  // namespace

void ship_set_system_levels(std::uint32_t set_address, std::int32_t category, std::int32_t mode) {
  if (!is_level_category(category)) {
    print_source_debug_line(kBadCategoryLine);
    return;
  }
  const ShipSystemSet set = set_or_players(set_address);
  if (set.address() == 0) return;
  if (carries_level(mode)) {
    for_each_system_in(set, category, [mode](const ShipSystem& system) {
      system.level().set(mode & kModeLevelMask);
      system.value().set(0);
    });
    return;
  }
  for (std::uint32_t id = 0; id < system_count(set); ++id) {
    if (const ShipSystem system = set.system(id); in_category(system, category)) {
      // The value is cleared before the table is consulted, so it is 0 even for a mode that
      // changes no level.
      system.value().set(0);
      // A false result means the running function has already left, so the walk must stop at once,
      // without polling or touching later systems.
      if (is_table_mode(mode) && !change_level(kCategoryLevelCases, mode, system)) return;
    }
    rt_poll_if_requested();
  }
}

void ship_set_system_level(std::uint32_t set_address, std::int32_t id, std::int32_t mode) {
  const ShipSystemSet set = set_or_players(set_address);
  // A missing system is passed over silently here, whereas ship_get_system_level prints a debug
  // line for it.
  if (!has_system(set, id)) return;
  const ShipSystem system = set.system(static_cast<std::uint32_t>(id));
  if (carries_level(mode))
    system.level().set(scaled_value(system.level_max().get(), mode & kModeLevelMask));
  else if (is_table_mode(mode))
    change_level(kOneLevelCases, mode, system);
}

std::int32_t ship_get_system_level(std::uint32_t set_address, std::int32_t id) {
  const ShipSystemSet set = set_or_players(set_address);
  if (has_system(set, id)) return set.system(static_cast<std::uint32_t>(id)).level().get();
  print_source_debug_line(kNoSuchSystemLine);
  return 0;
}

std::int32_t ship_average_system_level(std::uint32_t set_address, std::int32_t category) {
  // Printing doesn't end the call: the walk below still runs and compares the category exactly,
  // rather than taking it to mean every system.
  if (category == kAllSystemCategories) print_source_debug_line(kAllCategoriesLine);
  const ShipSystemSet set = set_or_players(set_address);
  if (set.address() == 0) return 0;
  std::int32_t sum = 0;
  std::int32_t systems = 0;
  for_each_system(set, [&](const ShipSystem& system) {
    if (system.category().get() != category) return;
    sum = wrapping_add(sum, system.level().get());
    ++systems;
  });
  // Guards the division when nothing matched. Levels 5, 6 and 6 sum to 17 and give 5.
  return systems == 0 ? 0 : sum / systems;
}

std::uint32_t ship_list_leveled_systems(std::uint32_t set_address) {
  const ShipSystemSet set = set_or_players(set_address);
  if (set.address() == 0) return 0;
  std::uint32_t head = 0;
  for_each_system(set, [&head](const ShipSystem& system) {
    if (system.level().get() != 0) head = game_call<GameFn::list_push>(head, system.address());
  });
  return head;
}
