// System profiles, outside input of the player's ship systems: five profile
// resources, each selected silently and by a click over a player's set of
// systems, then the category-7 group switched on and the profiles released.
// A profile's values go into every system's automatic target and bound;
// nothing may be read behind a resource, nothing written outside the set,
// its systems and the heap's blocks, and a profile too short for the set
// changes nothing.
// Input: the set's system count (u16, at most the player's 35), then each
// system's category and level (u8 each), then five times a profile's length
// (u16) and its bytes.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "fuzz/fuzz_input.h"
#include "fuzz/fuzz_target.h"
#include "fuzz/game_machine.h"
#include "fuzz/world_resources.h"
#include "game/binding/game_function.h"
#include "game/space/scene/space_scene_records.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/support/shell_heap_fakes.h"

namespace {

// The name texts of the game's data: prefixes, then the digit, then the
// suffix.
constexpr std::uint32_t kSilentPrefix = 0x4F953F;
constexpr std::uint32_t kSilentSuffix = 0x4F9545;
constexpr std::uint32_t kClickPrefix = 0x4F9534;
constexpr std::uint32_t kClickSuffix = 0x4F953A;
constexpr std::uint32_t kSet = 0x00C00000;
constexpr std::uint32_t kSystems = 0x00C01000;
constexpr std::uint32_t kGuardBytes = 256;
constexpr std::uint8_t kGuardByte = 0xCD;

void silent_sound(std::uint32_t, std::uint32_t) {}

void guard_behind(std::uint32_t address, std::uint32_t bytes) {
  for (std::uint32_t i = 0; i < kGuardBytes; ++i) wr8(address + bytes + i, kGuardByte);
}

void check_guard(std::uint32_t address, std::uint32_t bytes) {
  for (std::uint32_t i = 0; i < kGuardBytes; ++i)
    if (rd8(address + bytes + i) != kGuardByte) fail("a write behind the systems", address);
}

std::vector<std::int32_t> targets(std::int32_t count) {
  std::vector<std::int32_t> values;
  const ShipSystemSet set(kSet);
  for (std::int32_t i = 0; i < count; ++i)
    values.push_back(set.system(static_cast<std::uint32_t>(i)).condition().get());
  return values;
}

}  // namespace

FUZZ_TARGET(system_profile_fuzz)(const std::uint8_t* data, std::size_t size) {
  static const auto sound = std::make_unique<ScopedGameFunction>(
      GameFn::sound_play_effect, &game_function<&silent_sound>);
  reset_game_machine();
  reset_world_resources();
  use_guarded_heap();
  FuzzInput input(data, size);
  const auto count = static_cast<std::int32_t>(
      input.take_u16() % (ShipSystemSet::kPlayerSystems + 1));

  const std::uint32_t array_bytes = ShipSystem::kBytes * ShipSystemSet::kPlayerSystems;
  guest_zero_range(kSet, ShipSystemSet::kBytes);
  guest_zero_range(kSystems, array_bytes);
  const ShipSystemSet set(kSet);
  set.systems().set(kSystems);
  set.count().set(count);
  for (std::int32_t i = 0; i < count; ++i) {
    const auto traits = input.take_bytes(2);
    const ShipSystem system = set.system(static_cast<std::uint32_t>(i));
    system.category().set(traits.empty() ? 0 : traits[0] % 16);
    system.level().set(traits.size() < 2 ? 0 : traits[1] % 3);
    system.maximum().set(100);
  }
  guard_behind(kSet, ShipSystemSet::kBytes);
  guard_behind(kSystems, array_bytes);
  kPlayerShipSystemsPointer.set(kSet);
  kMode7ScreenPointer.set(0);
  kCurrentSystemProfile.set(-1);
  kCategory7On.set(0);
  kCategory7Applied.set(0);
  for (std::uint32_t profile = 0; profile < kSystemProfiles; ++profile)
    system_profile_slot(profile).set(0);
  poke_text(kSilentPrefix, "SP");
  poke_text(kClickPrefix, "CP");
  poke_text(kSilentSuffix, ".PRF");
  poke_text(kClickSuffix, ".PRF");
  for (std::uint32_t profile = 0; profile < kSystemProfiles; ++profile) {
    const auto bytes = input.take_bytes(input.take_u16());
    const std::string digit = std::to_string(profile);
    serve_resource("SP" + digit + ".PRF", bytes);
    serve_resource("CP" + digit + ".PRF", bytes);
  }

  for (std::int32_t profile = -1; profile <= static_cast<std::int32_t>(kSystemProfiles); ++profile) {
    const std::vector<std::int32_t> before = targets(count);
    game_call<GameFn::ship_select_system_profile>(profile);
    if (kCurrentSystemProfile.get() != profile && targets(count) != before)
      fail("a profile that was not selected changed the targets",
           static_cast<std::uint32_t>(profile));
  }
  for (std::int32_t profile = static_cast<std::int32_t>(kSystemProfiles) - 1; profile >= 0;
       --profile) {
    game_call<GameFn::ship_select_system_profile_click>(profile);
  }
  game_call<GameFn::ship_apply_group7_state>();
  game_call<GameFn::ship_release_system_profiles>();
  check_nothing_read_behind_resources();
  check_guard(kSet, ShipSystemSet::kBytes);
  check_guard(kSystems, array_bytes);
  if (!overrun_heap_blocks().empty()) fail("a write outside a heap block");
  return 0;
}
