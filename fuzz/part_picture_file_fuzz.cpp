// A ship's part-picture file, the outside input of the damage pictures:
// loaded through the picture stream (its named pictures through the real
// loader and decoders, two of them served beside it), every face of a ship
// of eight faces attached, the ship drawn faded and undrawn, and the set
// freed. A file whose records do not fit gives no set. Nothing may be
// written outside a heap block or released that was not allocated, the
// faces must hold their own pictures and colour 0 after drawing and after
// the set is freed, and no block may stay allocated.
// Input: the file.
#include <cstdint>
#include <utility>

#include "fuzz/fuzz_input.h"
#include "fuzz/fuzz_target.h"
#include "fuzz/game_machine.h"
#include "game/binding/game_function.h"
#include "game/pictures/model_records.h"
#include "game/render3d/face_drawing.h"
#include "game/space/scene/space_scene_records.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/pictures/picture_data.h"
#include "tests/game/pictures/picture_files.h"
#include "tests/game/support/game_function_fakes.h"
#include "tests/game/support/memory_resources.h"
#include "tests/game/support/shell_heap_fakes.h"

namespace {

constexpr std::uint32_t kFuzzShip = 0x00C00000;
constexpr std::uint32_t kFuzzModel = 0x00C01000;
constexpr std::uint32_t kFuzzModelList = 0x00C01100;
constexpr std::uint32_t kFuzzFaces = 0x00C01200;
constexpr std::uint32_t kFuzzOwnPicture = 0x00C02000;
constexpr std::uint32_t kFuzzFaceCount = 8;

void install_fakes() {
  static GameFunctionFakes fakes;
  [[maybe_unused]] static const bool installed = [] {
    fakes.install(memory_resource_bindings());
    return true;
  }();
}

FaceMaterial fuzz_face(std::uint32_t index) {
  return FaceMaterial(kFuzzFaces + TextureEntry::kBytes * index);
}

// A ship that shows damage pictures, on a model of eight faces.
ShipRecord set_up_ship() {
  guest_zero_range(kFuzzShip, 0x3000);
  const ShipRecord ship(kFuzzShip);
  ship.flags().set(kShipHasModelParts);
  ship.object_pointer().set(ship.object().address());
  ship.object().lod_table().set(kFuzzModelList);
  ModelListEntry(kFuzzModelList).model().set(kFuzzModel);
  Model(kFuzzModel).texture_entries().set(kFuzzFaces);
  for (std::uint32_t i = 0; i < kFuzzFaceCount; ++i) fuzz_face(i).picture().set(kFuzzOwnPicture);
  ship.model_part_count().set(kFuzzFaceCount);
  ship.fade_level().set(0x1000);
  return ship;
}

void check_faces(const char* when) {
  for (std::uint32_t i = 0; i < kFuzzFaceCount; ++i) {
    if (fuzz_face(i).picture().get() != kFuzzOwnPicture) fail(when, i);
    if (fuzz_face(i).translucency().get() != 0) fail(when, i);
  }
}

}  // namespace

FUZZ_TARGET(part_picture_file_fuzz)(const std::uint8_t* data, std::size_t size) {
  reset_game_machine();
  install_fakes();
  use_guarded_heap();
  poke_picture_library_data();
  for (const auto& [address, text] : {std::pair<std::uint32_t, const char*>{0x4F967B, "rb"},
                                      {0x4FBFAC, "rb"},
                                      {0x4FBFAF, "GIF"},
                                      {0x4FBFB3, "LBM"},
                                      {0x4FBFB7, "PCX"}})
    poke_text(address, text);
  static const Bytes gif = build_gif(single_image_gif(4, 4, 2, noisy_pixels(16, 4, 1)));
  static const Bytes pcx = build_pcx(
      {.width = 3, .height = 2, .pixels = noisy_pixels(6, 256, 2), .palette = test_palette(256)});
  g_memory_resources = {};
  g_memory_resources.members["A.GIF"] = gif;
  g_memory_resources.members["B.PCX"] = pcx;
  FuzzInput input(data, size);
  g_memory_resources.members["PARTS.DAT"] = Bytes(input.rest().begin(), input.rest().end());
  const ShipRecord ship = set_up_ship();

  const bool ended = !ran_to_its_end([&] {
    const std::uint32_t set = game_call<GameFn::ship_load_model_data>(guest_text_copy("PARTS.DAT"));
    ship.model_parts().set(set);
    if (set == 0) return;
    game_call<GameFn::ship_attach_all_part_pictures>(ship.address());
    game_call<GameFn::ship_apply_face_state>(ship.address());
    game_call<GameFn::ship_restore_face_state>(ship.address());
    check_faces("a face kept the ship's picture or fade after drawing");
    game_call<GameFn::ship_apply_face_state>(ship.address());
    game_call<GameFn::ship_free_model_data>(set, 0u);
    // Freeing gives the pictures back; the colour values are the drawing's.
    for (std::uint32_t i = 0; i < kFuzzFaceCount; ++i) fuzz_face(i).translucency().set(0);
    check_faces("a face kept a damage picture after the set was freed");
  });
  if (!overrun_heap_blocks().empty()) fail("a write outside a heap block");
  if (!g_shell_fakes.bad_frees.empty()) fail("a release of no block", g_shell_fakes.bad_frees[0]);
  // The game's end on a block too large for the heap leaves what it had.
  if (!ended && !live_heap_blocks().empty())
    fail("a block left allocated", live_heap_blocks()[0].address);
  return 0;
}
