#include "tests/game/space/hits/hit_test.h"

#include <string>

#include "game/binding/game_function.h"
#include "runtime/machine/guest_memory.h"

void HitTest::SetUp() {
  ShipTest::SetUp();
  set_game_clock(kNow);
  SpaceFrameState::elapsed_ticks.set(kTenFramesElapsed);
  fake_named(GameFn::N_dbg_msg, 1);
  fake_named(GameFn::sound_play_effect_kind, 0);
  fake_neighbour(GameFn::get_sound_volume_2, kVolume);
  for (const GameFn neighbour :
       {GameFn::sound_play_effect, GameFn::sound_queue_effect, GameFn::ship_play_system_hit_sound,
        GameFn::ship_react_by_condition, GameFn::ship_attach_damage_picture,
        GameFn::camera_request_shot, GameFn::ship_destroy})
    fake_neighbour(neighbour);

  poke_hit_texts();
}

void lay_out_other_systems(std::uint32_t first) {
  constexpr std::int32_t kClasses[] = {0, 1, 2, 3, 0, 1, 2};
  for (std::uint32_t id = 0; id < ShipSystemSet::kOtherSystems; ++id) {
    const ShipSystem system(first + ShipSystem::kBytes * id);
    poke_text(system.address(), "system " + std::to_string(id));
    system.category().set(id < 6 ? 7 : 12);
    system.hit_code().set(9);
    system.weight().set(10);
    system.maximum().set(60);
    system.value().set(id < 6 ? 60 : 30);
    system.value2().set(system.value().get());
    system.level_max().set(50);
    system.level3().set(2);
  }
  for (std::size_t i = 0; i < std::size(kSystemsBehindFirstShield); ++i) {
    const ShipSystem system(first + ShipSystem::kBytes * kSystemsBehindFirstShield[i]);
    system.category().set(3);
    system.hit_code().set(kClasses[i]);
    system.weight().set(20);
  }
}

void poke_hit_texts() {
  // Formats and texts of the hits on ships.
  poke_text(0x4F7E0C, "%s holds %.1f");
  wrf64(0x4F7E27, 10.0);
  poke_text(0x4F7E49, "%s broken");
  poke_text(0x4F7E5F, "%s damaged");
  poke_text(0x4F7F83, "%s out");
  poke_text(0x4F7E2F, "break1");
  poke_text(0x4F7E3C, "break2");
  // Curve 0: 2 x (50 - x) - 10.
  wrf64(0x4F800E, 50.0);
  wrf64(0x4F8016, 2.0);
  wrf32(0x4F801E, -10.0f);
  // The critical events.
  poke_text(0x4F7FA2, "shields down");
  poke_text(0x4F7FBE, "weapons down");
  poke_text(0x4F7FCE, "all systems");
  poke_text(0x4F7FE8, "last system");
  poke_text(0x4F7FFA, "next to last");
  // The projectile hits.
  poke_text(0x4F7F64, "%s at %d");
  poke_text(0x4F7E6F, "%s weak");
  poke_text(0x4F7EA7, "light %d");
  poke_text(0x4F7EC6, "medium %d");
  poke_text(0x4F7EE5, "heavy %d");
  poke_text(0x4F7F43, "%s hit");
  poke_text(0x4F7F04, "critical");
  poke_text(0x4F7F25, "no damage");
  poke_text(0x4F7E8D, "weak1");
  poke_text(0x4F7E9A, "weak2");
}

void HitTest::fake_critical_hit_and_flash() {
  fake_neighbour(GameFn::ship_critical_hit);
  fake_neighbour(GameFn::ship_spawn_effect_sprite);
}

ShipSystem HitTest::plan_system(const ShipSystemSet& set, std::uint32_t id,
                                const SystemPlan& plan) {
  const ShipSystem system = set.system(id);
  poke_text(system.address(), plan.name);
  system.category().set(plan.category);
  system.hit_code().set(plan.hit_code);
  system.value().set(plan.value);
  system.value2().set(plan.value);
  system.weight().set(plan.weight);
  system.level3().set(plan.least_step);
  system.level_max().set(plan.most_level);
  system.level().set(plan.level);
  return system;
}

void HitTest::plan_bench(const ShipSystemSet& set, std::int32_t shield) {
  for (std::uint32_t id = 0; id < static_cast<std::uint32_t>(set.count().get()); ++id)
    plan_system(set, id, {.category = 12});
  plan_system(set, 1, {.name = "fore shield", .category = 7, .value = shield, .most_level = 40});
  plan_system(set, 2, {.name = "aft shield", .category = 7, .value = shield, .most_level = 40});
  const char* names[] = {"engine", "laser", "sensor", "reactor"};
  const std::int32_t categories[] = {3, 1, 4, 5};
  for (std::int32_t damage_class = 0; damage_class < 4; ++damage_class)
    plan_system(set, kEngine + static_cast<std::uint32_t>(damage_class),
                {.name = names[damage_class],
                 .category = categories[damage_class],
                 .hit_code = damage_class,
                 .weight = 10,
                 .least_step = 2,
                 .most_level = 100});
  link_behind(set, kForeShield, {3, 4, 5, 6});
}

void HitTest::link_behind(const ShipSystemSet& set, std::uint32_t id,
                          std::initializer_list<std::uint32_t> ids) {
  std::uint32_t head = 0;
  // Pushing puts each node first: push in the reverse order.
  for (auto it = std::rbegin(ids); it != std::rend(ids); ++it)
    head = game_call<GameFn::list_push>(head, set.system(*it).address());
  wr32(set.address() + 40 + 4 * id, head);
}

std::uint32_t HitTest::give_entry(const ShipSystem& system) {
  const std::uint32_t entry = guest_buffer(48);
  poke_words(entry, {0x11, 0x22, 0x33});
  system.gauge_a().set(entry);
  return entry;
}

std::uint32_t HitTest::give_part_pictures(const ShipRecord& ship, std::int32_t count) {
  const ShipPartPictureSet parts(guest_buffer(ShipPartPictureSet::kBytes));
  parts.count().set(count);
  ship.model_parts().set(parts.address());
  return parts.address();
}

std::vector<std::string> HitTest::messages() const {
  std::vector<std::string> out;
  const std::vector<std::string> texts = names_of(GameFn::N_dbg_msg);
  const std::vector<NeighbourCall> calls = calls_of(GameFn::N_dbg_msg);
  for (std::size_t i = 0; i < calls.size(); ++i)
    out.push_back(std::to_string(static_cast<std::int32_t>(calls[i].arguments[0])) + ":" +
                  texts[i]);
  return out;
}

std::vector<std::int32_t> HitTest::effects() const {
  std::vector<std::int32_t> out;
  for (const NeighbourCall& call : calls_of(GameFn::sound_play_effect)) {
    EXPECT_EQ(call.arguments[1] & 0xFF, 0u) << "the hit code plays effects without take-over";
    out.push_back(static_cast<std::int32_t>(call.arguments[0]));
  }
  return out;
}

std::vector<std::vector<std::uint32_t>> HitTest::queued() const {
  std::vector<std::vector<std::uint32_t>> out;
  for (const NeighbourCall& call : calls_of(GameFn::sound_queue_effect))
    out.push_back({call.arguments[0], call.arguments[1] & 0xFF});
  return out;
}

std::vector<std::vector<std::uint32_t>> HitTest::shots() const {
  std::vector<std::vector<std::uint32_t>> out;
  for (const NeighbourCall& call : calls_of(GameFn::camera_request_shot))
    out.push_back({call.arguments[0], call.arguments[1], call.arguments[2]});
  return out;
}

std::vector<std::int32_t> HitTest::draw_bounds() const {
  std::vector<std::int32_t> out;
  for (const NeighbourCall& call : calls_of(GameFn::random_range))
    out.push_back(static_cast<std::int32_t>(call.arguments[0]));
  return out;
}
