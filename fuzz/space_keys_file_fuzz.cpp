// The keys file read into the commands' keys and the ship view's settings,
// which are then applied to the space view and the scene's one ship. A file
// with a wrong magic may end the game (its fatal error), but the reader may
// write nothing around the keys and the settings but the live values they
// are applied to.
// Input: the file.
#include <cstdint>
#include <fstream>
#include <set>
#include <utility>

#include "fuzz/fuzz_target.h"
#include "fuzz/game_machine.h"
#include "game/binding/game_function.h"
#include "game/records/render_object_records.h"
#include "game/space/scene/space_scene_records.h"
#include "runtime/machine/guest_memory.h"

namespace {

constexpr std::pair<std::uint32_t, const char*> kKeysFileTexts[] = {
    {0x4FD69C, "%sKEYS.DAT"}, {0x4FD6B3, "rb"},   {0x4FD6B6, "bad keys file %s"},
    {0x4FD6EB, "%s\n"},       {0x4FD6EF, "keys"}, {0x4FD701, "%s %d\n"}};
constexpr std::uint32_t kGameDirectory = 0x589560;

// The areas around the keys and the settings, filled with a guard before
// each read.
constexpr std::pair<std::uint32_t, std::uint32_t> kGuardedAreas[] = {{0x611380, 0x6114A4},
                                                                     {0x568374, 0x568394}};
constexpr std::uint8_t kGuard = 0xA5;

// The scene: a list of one ship whose nearest model takes the shading.
constexpr std::uint32_t kList = 0x00A00000;
constexpr std::uint32_t kShip = 0x00A01000;
constexpr std::uint32_t kObject = 0x00A02000;
constexpr std::uint32_t kModel = 0x00A03000;

// The words the reader may write: the keys, the four settings, and the
// shading flags it applies.
std::set<std::uint32_t> writable_bytes() {
  std::set<std::uint32_t> bytes;
  const auto add_word = [&bytes](std::uint32_t word) {
    for (std::uint32_t b = 0; b < 4; ++b) bytes.insert(word + b);
  };
  for (std::uint32_t c = 0; c < kCommandKeyCount; ++c) add_word(command_key(c).address());
  for (const GuestField<std::uint32_t> setting :
       {ShipViewSettings::detail, ShipViewSettings::points, ShipViewSettings::shading,
        ShipViewSettings::marker, kShipShadingFlags})
    add_word(setting.address());
  return bytes;
}

void set_up_scene() {
  const ShipList list(kList);
  list.count().set(1);
  list.ship(0).set(kShip);
  ShipRecord(kShip).object_pointer().set(kObject);
  Object3D(kObject).lod_table().set(kModel);
}

}  // namespace

FUZZ_TARGET(space_keys_file_fuzz)(const std::uint8_t* data, std::size_t size) {
  static const std::set<std::uint32_t> writable = writable_bytes();
  reset_game_machine();
  for (const auto& [address, text] : kKeysFileTexts) poke_text(address, text);
  poke_text(kGameDirectory, "C:\\");
  for (const auto& [from, to] : kGuardedAreas)
    for (std::uint32_t at = from; at < to; ++at) wr8(at, kGuard);
  kShipListPointer.set(kList);
  set_up_scene();
  {
    std::ofstream file(game_cd_folder().parent_path() / "hd" / "KEYS.DAT", std::ios::binary);
    file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }

  const bool went_on = ran_to_its_end([] { game_call<GameFn::space_keys_load>(); });

  for (const auto& [from, to] : kGuardedAreas)
    for (std::uint32_t at = from; at < to; ++at)
      if (rd8(at) != kGuard && !writable.contains(at) &&
          (at < kShipListPointer.address() || at >= kShipListPointer.address() + 4))
        fail("a write beside the keys and the settings", at);
  if (went_on && ModelListEntry(kModel).draw_flags().get() != ShipViewSettings::shading.get())
    fail("the ship's shading is not the file's", ModelListEntry(kModel).draw_flags().get());
  return 0;
}
