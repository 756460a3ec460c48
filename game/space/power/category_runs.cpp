/*
 * Applies a percentage to the systems of one category, by a shared walk that finds the first run
 * of that category and hands each system in it to a small visitor. The fraction is worked out
 * once, before the walk.
 */
#include "game/space/power/category_runs.h"

#include <algorithm>

#include "game/space/scene/space_scene_records.h"
#include "game/space/ships/system_arithmetic.h"
#include "game/space/ships/system_set_walk.h"
#include "runtime/machine/guest_memory.h"

namespace {

constexpr std::uint32_t kAllotmentDivisor = 0x4F8655;
constexpr std::uint32_t kTargetDivisor = 0x4F864D;

// Runs `visit` on the first run of `category`'s systems, serving the poll at
// the back edge of every turn.
template <typename Visit>
void for_each_in_category_run(const ShipSystemSet& set, std::int32_t category, Visit visit) {
  // With categories 2, 5, 5, 3, 5 and category 5 wanted, systems 1 and 2 are visited and system 4
  // is not. If the category is absent, `id` reaches the count and nothing is visited.
  const std::int32_t count = set.count().get();
  std::int32_t id = 0;
  while (id < count && set.system(static_cast<std::uint32_t>(id)).category().get() != category) {
    ++id;
    rt_poll_if_requested();
  }
  for (; id < count; ++id) {
    const ShipSystem system = set.system(static_cast<std::uint32_t>(id));
    if (system.category().get() != category) return;
    visit(system);
    rt_poll_if_requested();
  }
}

}  // namespace

void ship_cap_category_auto_allotment(std::uint32_t set, std::int32_t category,
                                      std::int32_t percentage) {
  const long double fraction = percentage / static_cast<long double>(rdf64(kAllotmentDivisor));
  for_each_in_category_run(ShipSystemSet(set), category, [fraction](const ShipSystem& system) {
    // Returning from the visitor skips this system only; the walk goes on.
    if (system.level().get() == 0) return;
    const std::int32_t limit = scaled_value(system.level_max().get(), fraction);
    // With a limit of 20, a request of 30 becomes 20 and one of 10 stays.
    if (system.allotment_request().get() >= limit) system.allotment_request().set(limit);
  });
}

void ship_set_category_auto_target(std::uint32_t set, std::int32_t category,
                                   std::int32_t percentage) {
  const long double fraction = percentage / static_cast<long double>(rdf64(kTargetDivisor));
  for_each_in_category_run(ShipSystemSet(set), category, [fraction](const ShipSystem& system) {
    if (system.level().get() == 0)
      system.condition().set(scaled_value(system.maximum().get(), fraction));
    // This runs after the target is set, so a new target of 80 under a ceiling of 60 ends as 60.
    // It also holds for systems with an outage, whose target is otherwise kept. A ceiling of 0
    // means none.
    if (system.effective().get() != 0)
      system.condition().set(std::min(system.condition().get(), system.effective().get()));
  });
}
