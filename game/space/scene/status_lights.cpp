/*
 * Reduces a ship's systems to one condition and level pair per light, then turns the pairs into
 * palette colours. light_groups writes each light's system indices into guest memory, and
 * system_group_status works out the pair from them. status_lights_show takes the filled pairs,
 * scales them into a colour cache and sends the palette when something differs. The cache and the
 * ship word beside it stay in guest memory between calls, and the next showing is compared with
 * them.
 */
#include "game/space/scene/status_lights.h"

#include <array>
#include <initializer_list>

#include "game/binding/game_function.h"
#include "game/shell/palette.h"
#include "game/space/scene/space_scene_records.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/x87_convert.h"

namespace {

constexpr std::int32_t kLightGroupEnd = -1;
// The longest group with its end.
constexpr std::uint32_t kLightGroupListBytes = 5 * 4;

using LightGroup = std::initializer_list<std::int32_t>;

// The player's ship's groups, light 0 first. Lights 0 and 1 check systems 4
// and 3 beside their own, as the game always has.
const std::array<LightGroup, kStatusLights> kPlayerGroups = {{
    {7, 1, 2, 4},
    {6, 0, 3, 4},
    {6, 7, 3},
    {0, 1, 5},
    {32, 33, 34},
    {29, 30, 31},
    {20},
    {14, 16, 18},
    {19},
    {27, 28},
    {13, 15, 17},
}};

const std::array<LightGroup, kStatusLights> kOtherGroups = {{
    {1, 2},
    {4, 3},
    {5},
    {0},
    {17, 18, 19},
    {16, 18},
    {11},
    {9},
    {10},
    {15, 19},
    {8},
}};

// The order in which the lights are worked out.
constexpr std::array<std::uint32_t, kStatusLights> kLightOrder = {5, 9, 10, 7, 4, 8, 6, 3, 2, 1, 0};

// The systems that `ship_panel_bind_systems` stores, for the player's kind
// and for any other.
constexpr std::uint32_t kBoundSystemsField = 16;
constexpr std::array<std::uint32_t, 7> kPlayerBoundSystems = {34, 29, 20, 15, 19, 27, 14};
constexpr std::array<std::uint32_t, 7> kOtherBoundSystems = {19, 16, 11, 9, 10, 15, 8};

// The scale of a light's components, and how far above it a lit one is.
constexpr GuestField<float> kLightScale{0x4FC760};
constexpr std::uint8_t kLitComponentBase = 31;
constexpr std::uint32_t kFirstLightEntry = 245;
constexpr std::uint32_t kLightCacheBytes = 3 * kStatusLights;

long double system_share_ratio(std::int32_t part, std::int32_t whole) {
  return static_cast<long double>(part) / static_cast<long double>(whole);
}

// Both comparisons are false for a value that is not a number, so the negated test sends it to 1;
// a plain value >= 1 would let it through to the cast.
float clamped_share(long double value) {
  if (value <= 0) return 0.0f;
  if (!(value < 1)) return 1.0f;
  return static_cast<float>(value);
}

// The indices are copied into a guest frame because system_group_status takes its list by guest
// address. The frame is reused for each light, and the end mark written after the last index hides
// leftovers of a longer group.
void light_groups(std::uint32_t systems, std::uint32_t out,
                  const std::array<LightGroup, kStatusLights>& groups) {
  const GuestFrame list(kLightGroupListBytes);
  for (const std::uint32_t light : kLightOrder) {
    std::uint32_t at = list.address();
    for (const std::int32_t index : groups[light]) {
      wr32(at, static_cast<std::uint32_t>(index));
      at += 4;
    }
    wr32(at, static_cast<std::uint32_t>(kLightGroupEnd));
    game_call<GameFn::system_group_status>(systems, list.address(),
                                           out + StatusPair::kBytes * light);
  }
}

// A component: the share scaled and cut to its low byte, raised when lit.
std::uint8_t light_component(float share) {
  const auto scaled = static_cast<std::uint8_t>(x87_truncate<std::int32_t>(
      static_cast<long double>(share) * static_cast<long double>(kLightScale.get())));
  // A share small enough to truncate to 0 stays dark; other bytes are lifted by 31, so 1 becomes
  // 32.
  return scaled == 0 ? scaled : static_cast<std::uint8_t>(scaled + kLitComponentBase);
}

void send_light_cache() {
  // The 33 cached bytes go to palette bytes 735 to 767, three per entry from 245 on, before the
  // palette is applied.
  for (std::uint32_t i = 0; i < kLightCacheBytes; ++i)
    wr8(kGamePalette + 3 * kFirstLightEntry + i, rd8(kStatusLightCache + i));
  game_call<GameFn::apply_palette>();
}

void clear_light_cache() {
  for (std::uint32_t i = 0; i < kLightCacheBytes; ++i) wr8(kStatusLightCache + i, 0);
}

// Stores the byte, answering whether it changed.
bool store_light_byte(std::uint32_t address, std::uint8_t value) {
  if (rd8(address) == value) return false;
  wr8(address, value);
  return true;
}

}  // namespace

void system_group_status(std::uint32_t systems, std::uint32_t list, std::uint32_t out) {
  long double condition = 1.0L;
  long double level = 0.0L;
  do {
    const auto index = static_cast<std::int32_t>(rd32(list));
    const ShipSystem system(systems + ShipSystem::kBytes * static_cast<std::uint32_t>(index));
    const long double c = system_share_ratio(system.value().get(), system.maximum().get());
    // Testing for "not greater" also stores an unordered c, which the next ratio then replaces in
    // turn: 0.2, not a number, 0.9 ends at 0.9.
    if (x87_compare(c, condition) != X87Order::greater) condition = c;
    const long double l = system_share_ratio(system.level().get(), system.level_max().get());
    const X87Order order = x87_compare(l, level);
    if (order == X87Order::greater || order == X87Order::equal) level = l;
    list += 4;
  } while (static_cast<std::int32_t>(rd32(list)) != kLightGroupEnd);
  const StatusPair pair(out);
  pair.condition().set(clamped_share(condition));
  pair.level().set(clamped_share(level));
}

void status_lights_player(std::uint32_t systems, std::uint32_t out) {
  light_groups(systems, out, kPlayerGroups);
}

void status_lights_other(std::uint32_t systems, std::uint32_t out) {
  light_groups(systems, out, kOtherGroups);
}

void ship_panel_bind_systems(std::uint32_t record, std::uint32_t systems, std::int32_t kind) {
  const auto& chosen = kind == kPlayerShipKind ? kPlayerBoundSystems : kOtherBoundSystems;
  for (std::uint32_t i = 0; i < chosen.size(); ++i)
    wr32(record + kBoundSystemsField + 4 * i, systems + ShipSystem::kBytes * chosen[i]);
}

void status_lights_show(std::uint32_t ship, std::uint32_t pairs) {
  bool changed = false;
  if (kStatusLightShip.get() != ship) {
    kStatusLightShip.set(ship);
    changed = true;
    clear_light_cache();
  }
  for (std::uint32_t i = 0; i < kStatusLights; ++i) {
    const StatusPair pair(pairs + StatusPair::kBytes * i);
    const std::uint32_t colour = kStatusLightCache + 3 * i;
    // The store stands left of || so that it runs even when changed is already true; swapped,
    // bytes after the first change would stay unwritten.
    changed = store_light_byte(colour, light_component(pair.level().get())) || changed;
    changed = store_light_byte(colour + 1, light_component(pair.condition().get())) || changed;
    wr8(colour + 2, 0);
  }
  if (changed) send_light_cache();
}

// As the ship word is kept while the cache is zeroed, the next status_lights_show for that ship
// sends the palette once a component is not 0.
void status_lights_black() {
  clear_light_cache();
  send_light_cache();
}
