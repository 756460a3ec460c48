#include "game/space/motion/ship_performance.h"

#include "game/space/scene/space_scene_records.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/x87_convert.h"

namespace {

// The two ratings of a system set that weigh the drive.
constexpr std::uint32_t kFirstRating = 108;
constexpr std::uint32_t kSecondRating = 136;

// A ship with a working drive but no rating keeps this share.
constexpr float kLeastShare = 0.15f;

// The systems and the weights of the game's data for each kind of set.
struct PerformanceWeights {
  std::uint32_t drive_a, drive_b, drive_c;
  std::uint32_t rated_a, rated_b;
  std::uint32_t weight_drive_a, weight_drive_b, weight_drive_c;
  std::uint32_t weight_rated_a, weight_rated_b;
  std::uint32_t offset_rated_a;  // an f32 of the data; 0: none
  std::uint32_t rating_divisor, overall_factor;
};

constexpr PerformanceWeights kPlayerWeights{
    29, 30, 31, 33, 34, 0x4FC3E8, 0x4FC3F0, 0x4FC3F0, 0x4FC3F0, 0x4FC404, 0x4FC3F8,
    0x4FC3FC, 0x4FC40C};
// Other ships weigh two drive systems only: the third weight is unused.
constexpr PerformanceWeights kOtherWeights{
    16, 15, 0, 18, 19, 0x4FC414, 0x4FC41C, 0, 0x4FC424, 0x4FC434, 0, 0x4FC42C, 0x4FC43C};

long double drive_system_condition(const ShipSystemSet& set, std::uint32_t id) {
  const ShipSystem system = set.system(id);
  return static_cast<long double>(system.value().get()) / system.maximum().get();
}

float weighted(const ShipSystemSet& set, std::uint32_t id, std::uint32_t weight) {
  return static_cast<float>(drive_system_condition(set, id) * rdf64(weight));
}

long double rating(const ShipSystemSet& set, std::uint32_t offset, std::uint32_t divisor) {
  const auto value = static_cast<std::int32_t>(rd32(set.address() + offset));
  return static_cast<long double>(value) / rdf64(divisor);
}

}  // namespace

void ship_update_performance(std::uint32_t ship_address) {
  const ShipRecord ship(ship_address);
  const ShipSystemSet set(ship.systems().get());
  const PerformanceWeights& w = ship.kind().get() == kPlayerShipKind ? kPlayerWeights : kOtherWeights;

  long double drive = static_cast<long double>(weighted(set, w.drive_a, w.weight_drive_a)) +
                      weighted(set, w.drive_b, w.weight_drive_b);
  if (w.weight_drive_c != 0) drive += weighted(set, w.drive_c, w.weight_drive_c);

  long double rated_a = weighted(set, w.rated_a, w.weight_rated_a);
  if (w.offset_rated_a != 0) rated_a += rdf32(w.offset_rated_a);
  const float a = static_cast<float>(rated_a * rating(set, kFirstRating, w.rating_divisor));
  const float b = static_cast<float>(weighted(set, w.rated_b, w.weight_rated_b) *
                                     rating(set, kSecondRating, w.rating_divisor));

  float share = static_cast<float>(drive * rdf64(w.overall_factor) * (static_cast<long double>(a) + b));
  // Above 1, exactly 1 and undefined all give the full share.
  if (x87_compare(share, 1.0L) != X87Order::less) share = 1.0f;
  if (share == 0.0f && drive > 0.0L) share = kLeastShare;
  ship.performance().set(static_cast<float>(static_cast<long double>(ship.base_performance().get()) * share));
}
