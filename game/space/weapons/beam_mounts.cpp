/*
 * Fits a ship with the launch points and beam mounts of its kind, and takes the beam parts down
 * again. Setup turns the kind into a layout row, copies that row's vectors into the ship record,
 * then gives each mount a 3D object, a system and perhaps a gauge before it loads the sprite file.
 * Release relies on the mount count that setup stored in the ship.
 */
#include "game/space/weapons/beam_mounts.h"

#include <array>
#include <cstddef>
#include <utility>

#include "game/binding/game_function.h"
#include "game/shell/assertion_end.h"
#include "game/space/scene/space_scene_records.h"
#include "game/space/weapons/weapon_objects.h"
#include "runtime/machine/guest_memory.h"

namespace {

// One layout of the game's data: its case address in the code, its tables
// of `Vec3f` (the launch points first, then one offset per mount) and its
// mount count.
struct BeamLayout {
  // Both table addresses are stored because their distance varies: in the first seven rows the
  // mount table starts 0x24 bytes after the launch table, but in the last two it lies before it.
  std::uint32_t case_address, launch_table, mount_table;
  std::int32_t mounts;
};
// Ten kinds share nine rows, so a kind cannot index this array directly and has to go through the
// layout table. The third and seventh rows use the same vectors but differ in mount count, 6
// against 2.
constexpr std::array<BeamLayout, 9> kBeamLayouts = {{
    {0x4882D7, 0x567858, 0x56787C, 2},
    {0x4882F8, 0x5677EC, 0x567810, 2},
    {0x488319, 0x567780, 0x5677A4, 6},
    {0x48833A, 0x567930, 0x567954, 2},
    {0x48835B, 0x56799C, 0x5679C0, 2},
    {0x48837C, 0x5678C4, 0x5678E8, 2},
    {0x48839D, 0x567780, 0x5677A4, 2},
    {0x4883BE, 0x567A50, 0x567A08, 2},
    {0x4883DF, 0x567ABC, 0x567A74, 2},
}};
// The case address of each kind's layout, kinds 0 to 9.
constexpr std::uint32_t kLayoutTable = 0x488414;
constexpr std::uint8_t kLastLayoutKind = 9;

// The mounts of the player's ship draw on its systems from 13 on, those of
// any other ship from 8 on.
constexpr std::uint32_t kPlayerFirstBeamSystem = 13;
constexpr std::uint32_t kFirstBeamMountSystem = 8;

// Texts of the game's data.
constexpr std::uint32_t kNoLayoutFormat = 0x4FBD56;
constexpr AssertionFailure kNoMountObject = {0x4FBD8F, 0x4FBD85, 0x4FBDA8,
                                             0x4FBD93, 1969,     0x4FBDCC};
constexpr WeaponModel kBeamModel = {
    .caller = GameFn::ship_setup_beam_mounts,
    .model_name = 0x4FBDD6,
    .texture_name = 0x4FBE6D,
    .object = {0x4FBD7E, 0x4FBD69, 1968},
    .levels = {0x4FBE65, 0x4FBE50, 1974},
    .no_object = &kNoMountObject,
    .no_model = {0x4FBDFA, 0x4FBDE1, 0x4FBE13, 0x4FBDFE, 1972, 0x4FBE37},
};
constexpr WeaponRelease kBeamRelease = {0x4FBEFC, 2043, 0x4FBF11, 2044};
constexpr std::uint32_t kBeamDecodeLabel = 0x4FBEF5;
constexpr AssertionFailure kNoBeamSprites = {0x4FBE98, 0x4FBE78, 0x4FBEB1,
                                             0x4FBE9C, 2000,     0x4FBED5};
constexpr std::uint32_t kBeamEndExitCode = 0;

Vec3fValue table_vector(std::uint32_t table, std::uint32_t index) {
  return Vec3f(table + Vec3f::kBytes * index).get();
}

// The layout that the kind's table entry names; none when the entry is no
// layout's case, and then the running function has left through it.
const BeamLayout* choose_layout(std::uint8_t kind) {
  const BeamLayout* chosen = nullptr;
  // Expands to one case per row, so a row added to the array is matched without further code.
  // Table entries are four bytes wide: kind 3 reads its case address at 0x488420.
  [&chosen]<std::size_t... I>(std::index_sequence<I...>, std::uint32_t entry) {
    guest_switch(entry, guest_case(kBeamLayouts[I].case_address,
                                   [&chosen] { chosen = &kBeamLayouts[I]; })...);
  }(std::make_index_sequence<kBeamLayouts.size()>{}, rd32(kLayoutTable + 4u * kind));
  return chosen;
}

void set_up_mount(const ShipRecord& ship, std::uint32_t mount_index, std::uint32_t first_system,
                  bool player) {
  const BeamMount mount = ship.beam_mount(mount_index);
  make_weapon_object(kBeamModel, mount.beam_object());
  // Gauges lie in one array on the mode-7 screen, one per mount in the same order; 0 marks a mount
  // without gauge.
  mount.gauge().set(player ? Mode7Screen(kMode7ScreenPointer.get()).gauge_items().get() +
                                 GaugeItem::kBytes * mount_index
                           : 0);
  // Mount 2 draws on system 15 on the player's ship and on system 10 on any other.
  mount.system().set(ShipSystemSet(ship.systems().get()).system(first_system + mount_index).address());
  // Release frees whatever non-zero instance it finds, so a new mount must start at zero.
  mount.sprite_instance().set(0);
}

}  // namespace

std::uint8_t ship_setup_beam_mounts(std::uint32_t ship_address, std::uint32_t name) {
  const ShipRecord ship(ship_address);
  const std::uint8_t kind = ship.kind().get();
  // The kind is unsigned, so this one comparison keeps the table read in range. It comes before
  // any write, which leaves a refused ship unchanged.
  if (kind > kLastLayoutKind) {
    game_call<GameFn::debug_printf>(kNoLayoutFormat);
    return 0;
  }
  const BeamLayout* layout = choose_layout(kind);
  // Without a layout the function has already left through the table entry, so nothing more may be
  // done to the ship here.
  if (layout == nullptr) return 0;

  for (std::uint32_t i = 0; i < ShipRecord::kLaunchPoints; ++i)
    ship.launch_point(i).set(table_vector(layout->launch_table, i));
  const auto mounts = static_cast<std::uint32_t>(layout->mounts);
  for (std::uint32_t j = 0; j < mounts; ++j)
    ship.beam_mount(j).offset().set(table_vector(layout->mount_table, j));
  // Release loops up to this count, so it has to match the mounts set up below.
  ship.beam_mount_count().set(layout->mounts);

  const bool player = kind == kPlayerShipKind;
  const std::uint32_t first_system = player ? kPlayerFirstBeamSystem : kFirstBeamMountSystem;
  for (std::uint32_t j = 0; j < mounts; ++j) set_up_mount(ship, j, first_system, player);

  const std::uint32_t file = game_call<GameFn::space_load_sprite_file>(name);
  ship.beam_sprite_file().set(file);
  if (file == 0) fail_assertion(GameFn::ship_setup_beam_mounts, kBeamEndExitCode, kNoBeamSprites);
  game_call<GameFn::space_decode_sprite_frames>(file, kBeamDecodeLabel);
  return 1;
}

void ship_free_beam_mounts(std::uint32_t ship_address, std::int32_t keep) {
  const ShipRecord ship(ship_address);
  if (const std::uint32_t file = ship.beam_sprite_file().get(); file != 0)
    game_call<GameFn::space_free_sprite_file>(file);
  // Cleared so that a second release does not free the same file again.
  ship.beam_sprite_file().set(0);
  const std::int32_t mounts = ship.beam_mount_count().get();
  // The count is signed, so zero or less releases no mount.
  for (std::int32_t j = 0; j < mounts; ++j) {
    const BeamMount mount = ship.beam_mount(static_cast<std::uint32_t>(j));
    if (const std::uint32_t instance = mount.sprite_instance().get(); instance != 0) {
      game_call<GameFn::sprite_instance_free>(instance);
      mount.sprite_instance().set(0);
    }
    mount.gauge().set(0);
    free_weapon_object(mount.beam_object().get(), keep, kBeamRelease);
  }
}
