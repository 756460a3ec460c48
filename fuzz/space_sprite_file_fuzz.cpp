// A sprite file of the space screens, the outside input of the space sprites:
// loaded by name and walked into its record, an instance of it created and
// drawn over a number of clock steps (each frame decoded by a stand-in
// decoder that fills its whole Bitmap) and freed, its frames decoded into
// one block and the record freed. A damaged file may end the game, which is
// an answer too; nothing may be read behind the resource, nothing written
// outside a heap block, a loaded record must keep its frames inside its data
// and its count within the frame slots, and an instance shows one of the
// file's frames.
// Input: the clock step between draws (u16), the file.
#include <cstdint>
#include <memory>
#include <vector>

#include "fuzz/fuzz_input.h"
#include "fuzz/fuzz_target.h"
#include "fuzz/game_machine.h"
#include "fuzz/world_resources.h"
#include "game/binding/game_function.h"
#include "game/records/game_clock.h"
#include "game/space/scene/space_scene_records.h"
#include "game/space/sprites/space_sprite_files.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/support/shell_heap_fakes.h"

namespace {

// Writes what the real decoder writes into memory: the Bitmap header and
// width x height pixels.
void fill_bitmap(std::int32_t width, std::int32_t height, std::uint32_t, std::uint32_t dst) {
  wr16(dst, static_cast<std::uint16_t>(width));
  wr16(dst + 2, static_cast<std::uint16_t>(height));
  const std::uint64_t pixels =
      std::uint64_t{static_cast<std::uint32_t>(width)} * static_cast<std::uint32_t>(height);
  static std::vector<std::uint8_t> filled;
  if (filled.size() < pixels) filled.assign(pixels, 0x77);
  guest_copy_in(dst + 4, filled.data(), pixels);
}

void check_loaded(const SpaceSpriteFile& file) {
  const std::int32_t count = file.frame_count().get();
  if (count < 0 || count > static_cast<std::int32_t>(SpaceSpriteFile::kMostFrames))
    fail("a frame count outside the slots", static_cast<std::uint32_t>(count));
  for (std::uint32_t i = 0; i < static_cast<std::uint32_t>(count); ++i) {
    const std::uint32_t frame = file.frame(i).get();
    if (frame < file.data().get() || frame > file.data_end().get())
      fail("a frame outside the data", frame);
  }
}

constexpr std::uint32_t kDraws = 12;

// An instance of the file drawn kDraws times, the clock moved on by `step`
// before each draw; its picture shows a frame of the file or, for a file
// whose frames are decoded, the decode buffer.
void play_instance(const SpaceSpriteFile& file, std::uint32_t step) {
  const SpriteInstance instance(game_call<GameFn::sprite_instance_create>(file.address(), 0u, 0u));
  if (instance.address() == 0) return;
  for (std::uint32_t draw = 0; draw < kDraws; ++draw) {
    wr32(kGameClock, rd32(kGameClock) + step);
    const auto frame = static_cast<std::int32_t>(
        game_call<GameFn::sprite_instance_draw>(instance.address()));
    if (frame < 0 || frame >= file.frame_count().get())
      fail("an instance past the file's frames", static_cast<std::uint32_t>(frame));
  }
  game_call<GameFn::sprite_instance_free>(instance.address());
}

}  // namespace

FUZZ_TARGET(space_sprite_file_fuzz)(const std::uint8_t* data, std::size_t size) {
  static const auto decoder = std::make_unique<ScopedGameFunction>(GameFn::decode_packed_picture,
                                                                   &game_function<&fill_bitmap>);
  reset_game_machine();
  reset_world_resources();
  use_guarded_heap();
  FuzzInput input(data, size);
  const std::uint32_t step = input.take_u16();
  wr32(kGameClock, 0);
  serve_resource("FUZZ.SPR", input.rest());
  const std::uint32_t name = guest_text_copy("FUZZ.SPR");

  ran_to_its_end([&] {
    const SpaceSpriteFile file(game_call<GameFn::space_load_sprite_file>(name));
    check_loaded(file);
    play_instance(file, step);
    game_call<GameFn::space_sprite_frame_slot>(file.address(), 0);
    game_call<GameFn::space_decode_sprite_frames>(file.address(), 0u);
    game_call<GameFn::space_free_sprite_file>(file.address());
  });
  check_nothing_read_behind_resources();
  if (!overrun_heap_blocks().empty()) fail("a write outside a heap block");
  return 0;
}
