// The sprite module's outside input: the sprite-name list, with a file name
// made from each of its names, and a sprite file, from which a sprite is made
// (its first script step faked) and every sequence started; a file of at
// least its header is then given loaded to a second sprite, which must read
// it as the first did; both are deleted. Nothing may be read behind the
// resources, a file name stays inside its buffer, and the sequence table and
// the script start lie inside the file; a bad list or file ends the game.
// Input: the name list's size (u16) and bytes, then the sprite file.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "fuzz/fuzz_input.h"
#include "fuzz/fuzz_target.h"
#include "fuzz/game_machine.h"
#include "fuzz/world_resources.h"
#include "game/binding/game_function.h"
#include "game/pictures/sprite_globals.h"
#include "game/records/sprite_record.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/program.h"
#include "tests/game/support/resource_blob_fakes.h"
#include "tests/game/support/shell_heap_fakes.h"

namespace {

constexpr std::uint32_t kNameListName = 0x4F1C78;
constexpr std::uint32_t kSpriteFileName = 0x00C00000;
constexpr std::uint32_t kMadeSprite = 0x00C01000;
constexpr std::uint32_t kAttachedSprite = 0x00C02000;
// The tag, two words and the "LIST" block's tag, length and count.
constexpr std::uint32_t kHeaderBytes = 24;
// More sequences than a sprite file of the game holds.
constexpr std::int32_t kSequencesTried = 512;

// Stand-ins of the control framework, the layer, the script step and the
// path release: the sprite code only needs them called.
std::uint32_t fake_create_control(std::uint32_t control) { return control; }
std::uint32_t fake_add_handler(std::uint32_t, std::uint32_t) { return 1; }
std::int32_t fake_set_layer(std::uint32_t, std::int32_t layer) { return layer; }
std::uint32_t fake_destroy_control(std::uint32_t control) { return control; }
void fake_sprite_step(std::uint32_t) {}

void install_fakes() {
  static std::vector<std::unique_ptr<ScopedGameFunction>> fakes;
  if (!fakes.empty()) return;
  const GameBinding neighbours[] = {
      {GameFn::create_control, &game_function<&fake_create_control>},
      {GameFn::control_add_handler, &game_function<&fake_add_handler>},
      {GameFn::control_set_layer, &game_function<&fake_set_layer>},
      {GameFn::destroy_control, &game_function<&fake_destroy_control>},
      {GameFn::sprite_run_script, &game_function<&fake_sprite_step>},
      {GameFn::sprite_free_path, &game_function<&fake_sprite_step>},
  };
  for (const GameBinding& fake : neighbours)
    fakes.push_back(std::make_unique<ScopedGameFunction>(fake.function, fake.host));
}

[[noreturn]] void stop(const char* what) {
  std::fprintf(stderr, "merix fuzz: %s\n", what);
  std::abort();
}

void make_file_names() {
  constexpr std::uint32_t kGlobalBehind = 0x5A5A5A5A;
  wr32(kSceneUpdateRunning, kGlobalBehind);
  const std::uint32_t count = std::min<std::uint32_t>(rd32(kSpriteNameCount), 64);
  for (std::uint32_t n = 0; n < count; ++n) {
    for (const std::uint32_t variant : {0u, 3u})
      game_call<GameFn::sprite_file_name>(kSpriteModuleContext, n, variant);
  }
  if (rd32(kSceneUpdateRunning) != kGlobalBehind) stop("a file name written past its buffer");
}

void check_layout(const Sprite& sprite, std::uint32_t file, std::uint32_t size) {
  const std::uint64_t end = std::uint64_t{file} + size;
  const std::uint64_t table_end =
      std::uint64_t{sprite.sequence_table().get()} +
      4 * std::uint64_t{static_cast<std::uint32_t>(sprite.sequence_count().get())};
  if (sprite.sequence_table().get() != 0 && table_end > end) stop("a sequence table past the file");
  if (sprite.script_position().get() < file || sprite.script_position().get() > end)
    stop("a script start outside the file");
}

void play_sprite_file() {
  poke_text(kSpriteFileName, "FUZZ.SPR");
  if (!ran_to_its_end([] { game_call<GameFn::sprite_create>(kMadeSprite, kSpriteFileName, 0u); }))
    return;
  const Sprite sprite(kMadeSprite);
  const BlobLoad& load = g_resource_blobs.loads.back();
  check_layout(sprite, load.block, load.size);
  const std::int32_t count = std::min(sprite.sequence_count().get(), kSequencesTried);
  for (std::int32_t n = -1; n <= count; ++n) game_call<GameFn::sprite_set_sequence>(kMadeSprite, n);

  // A loaded file handed over carries no size: its caller vouches for the
  // header words, which a good file has.
  if (load.size >= kHeaderBytes) {
    const Sprite attached(game_call<GameFn::sprite_create>(kAttachedSprite, 0u, 0u));
    game_call<GameFn::sprite_attach_file>(kAttachedSprite, sprite.file().get());
    if (attached.sequence_table().get() != sprite.sequence_table().get() ||
        attached.sequence_count().get() != sprite.sequence_count().get())
      stop("an attached file read otherwise than a loaded one");
    game_call<GameFn::sprite_delete>(kAttachedSprite, 0u);
  }
  game_call<GameFn::sprite_delete>(kMadeSprite, 0u);
}

}  // namespace

FUZZ_TARGET(sprite_files_fuzz)(const std::uint8_t* data, std::size_t size) {
  reset_game_machine();
  reset_world_resources();
  install_fakes();
  use_guarded_heap();
  poke_text(kNameListName, "SPRITES.LST");
  FuzzInput input(data, size);
  const std::uint16_t list_bytes = input.take_u16();
  serve_resource("SPRITES.LST", input.take_bytes(list_bytes));
  serve_resource("FUZZ.SPR", input.rest());

  if (ran_to_its_end([] { game_call<GameFn::sprite_names_load>(); })) {
    make_file_names();
    game_call<GameFn::sprite_names_free>();
  }
  play_sprite_file();

  check_nothing_read_behind_resources();
  if (!overrun_heap_blocks().empty()) stop("a write outside a heap block");
  return 0;
}
