// A walking sprite, whose animation script comes from a sprite file and whose
// waypoints come from a route search over the location's data: the sprite
// follows the waypoints and is brought on by scene updates in the given
// mode while the game clock runs. Every update must end; the walk must never
// aim past its waypoints, and nothing beside the sprite, its linked record
// and the path's blocks (on the guarded heap) may change.
// Input: the scene mode (a signed byte), a byte whose low 3 bits give the
// number of waypoints (bit 3: scales from the walk areas, bit 4: the sprite
// is scaled), the sprite's point and scale (three 16-bit words), the
// waypoints (16 bytes each), then the script's bytes.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "fuzz/fuzz_input.h"
#include "fuzz/fuzz_target.h"
#include "fuzz/game_machine.h"
#include "game/binding/game_function.h"
#include "game/records/ui_control.h"
#include "game/pictures/scene_update.h"
#include "game/pictures/sprite_file.h"
#include "game/pictures/sprite_globals.h"
#include "game/pictures/sprite_path.h"
#include "game/screen/frame_globals.h"
#include "game/records/game_clock.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/pictures/sprite_scripts.h"
#include "tests/game/support/shell_heap_fakes.h"

namespace {

constexpr std::uint32_t kWalkFuzzSprite = 0x00C01000;
constexpr std::uint32_t kWalkFuzzRecord = 0x00C02000;
constexpr std::uint32_t kWalkFuzzRecordBytes = 200;
constexpr std::uint32_t kWalkFuzzSequences = 0x00C03000;
constexpr std::uint32_t kWalkFuzzWaypoints = 0x00C04000;
constexpr std::uint32_t kWalkFuzzScript = 0x00C10000;
constexpr std::int32_t kWalkFuzzSequenceCount = 80;
constexpr std::uint32_t kWalkFuzzGuard = 0xA5A5A5A5;
constexpr int kWalkFuzzUpdates = 48;
constexpr std::uint32_t kWalkFuzzClockStep = 8;
constexpr GameFn kWalkFuzzCallback = GameFn::object_walk_ended;

std::uint32_t walk_fuzz_zero() { return 0; }
std::uint32_t walk_fuzz_rand() { return 0x1234; }
// An object stands at every odd key.
std::uint32_t walk_fuzz_find_object(std::int32_t key) { return (key & 1) != 0 ? 0x00C05000 : 0; }
// Every point lies in an area whose scale follows its x.
std::int32_t walk_fuzz_area(std::int32_t, std::int32_t x, std::int32_t, std::uint32_t,
                            std::uint32_t scale_address) {
  if (scale_address != 0) wr32(scale_address, static_cast<std::uint32_t>(x & 0x1FF));
  return 1;
}

void install_walk_fakes() {
  static std::vector<std::unique_ptr<ScopedGameFunction>> fakes;
  if (!fakes.empty()) return;
  for (const GameFn fn :
       {GameFn::invalidate_control, GameFn::mark_rect_dirty, GameFn::set_palette_range,
        GameFn::sound_release, GameFn::sound_stop, GameFn::sound_play,
        GameFn::sound_play_sprite_sample, GameFn::get_sound_volume, GameFn::sound_open_stream,
        GameFn::sound_is_playing, GameFn::sound_entry_name, kWalkFuzzCallback})
    fakes.push_back(std::make_unique<ScopedGameFunction>(fn, &game_function<&walk_fuzz_zero>));
  fakes.push_back(
      std::make_unique<ScopedGameFunction>(GameFn::rand, &game_function<&walk_fuzz_rand>));
  fakes.push_back(std::make_unique<ScopedGameFunction>(
      GameFn::location_find_object, &game_function<&walk_fuzz_find_object>));
  fakes.push_back(std::make_unique<ScopedGameFunction>(GameFn::locate_walk_area,
                                                       &game_function<&walk_fuzz_area>));
}

[[noreturn]] void walk_fuzz_stop(const char* what) {
  std::fprintf(stderr, "merix fuzz: %s\n", what);
  std::abort();
}

// Zeroes the record and guards the words on either side of it.
void guard(std::uint32_t address, std::uint32_t bytes) {
  guest_zero_range(address, bytes);
  wr32(address - 4, kWalkFuzzGuard);
  wr32(address + bytes, kWalkFuzzGuard);
}
bool guarded(std::uint32_t address, std::uint32_t bytes) {
  return rd32(address - 4) == kWalkFuzzGuard && rd32(address + bytes) == kWalkFuzzGuard;
}

// Every sequence of the table starts at the script.
void point_sequences_at_script() {
  for (std::int32_t k = 0; k < kWalkFuzzSequenceCount; ++k)
    wr32(kWalkFuzzSequences + 4 * static_cast<std::uint32_t>(k),
         kWalkFuzzScript + kSpriteFileBodyOffset - kWalkFuzzSequences);
}

// The image's mode table: mode k names the k-th path case.
void poke_walk_mode_table() {
  const GameFn cases[] = {GameFn::scene_update_case_stand, GameFn::scene_update_case_hold,
                          GameFn::scene_update_case_face_if_walking,
                          GameFn::scene_update_case_face, GameFn::scene_update_case_move};
  for (std::uint32_t k = 0; k < kScenePathModeCount; ++k)
    wr32(kScenePathModeTable + 4 * k, guest_address_of(cases[k]));
}

// A walk that aims at a waypoint it does not have.
bool aims_past_its_waypoints(const Sprite& sprite) {
  if (sprite.path().get() == 0) return false;
  const SpritePath path(sprite.path().get());
  return path.target().get() < 1 || path.target().get() >= path.count().get();
}

}  // namespace

FUZZ_TARGET(sprite_walk_fuzz)(const std::uint8_t* data, std::size_t size) {
  reset_game_machine();
  use_guarded_heap();
  install_walk_fakes();
  poke_sprite_script_opcode_table();
  point_sequences_at_script();
  poke_walk_mode_table();
  FuzzInput input(data, size);
  const auto mode_byte = input.take_bytes(1);
  const std::int8_t mode = mode_byte.empty() ? 0 : static_cast<std::int8_t>(mode_byte[0]);
  const auto shape = input.take_bytes(1);
  const std::uint8_t bits = shape.empty() ? 0 : shape[0];
  const auto x = static_cast<std::int16_t>(input.take_u16());
  const auto y = static_cast<std::int16_t>(input.take_u16());
  const auto scale = static_cast<std::int16_t>(input.take_u16());
  const std::int32_t count = bits & 7;
  const auto waypoints =
      input.take_bytes(static_cast<std::size_t>(count) * SpritePathPoint::kBytes);
  for (std::uint32_t i = 0; i < waypoints.size(); ++i) wr8(kWalkFuzzWaypoints + i, waypoints[i]);
  const auto script = input.rest();
  for (std::uint32_t i = 0; i < script.size(); ++i) wr8(kWalkFuzzScript + i, script[i]);
  wr32(kGameClock, 1000);
  wr32(kScreenPitch, kFrameWidth);

  guard(kWalkFuzzSprite, Sprite::kBytes);
  guard(kWalkFuzzRecord, kWalkFuzzRecordBytes);
  const Sprite sprite(kWalkFuzzSprite);
  const std::uint32_t scaled = (bits & 0x10) != 0 ? Sprite::kScaled : 0;
  sprite.flags().set(Sprite::kShown | Sprite::kFileNotOwned | scaled);
  sprite.x().set(x);
  sprite.y().set(y);
  sprite.scale().set(scale);
  sprite.script_position().set(kWalkFuzzScript);
  sprite.sequence_table().set(kWalkFuzzSequences);
  sprite.sequence_count().set(kWalkFuzzSequenceCount);
  sprite.sequence().set(-1);
  sprite.linked_record().set(kWalkFuzzRecord);
  wr32(kSpriteListHead, kWalkFuzzSprite);

  ran_to_its_end([&] {
    game_call<GameFn::sprite_follow_path>(kWalkFuzzSprite, count, kWalkFuzzWaypoints,
                                          std::uint32_t{(bits & 0x08) != 0});
    game_call<GameFn::sprite_path_set_callback>(kWalkFuzzSprite, 0u,
                                                guest_address_of(kWalkFuzzCallback));
    for (int n = 0; n < kWalkFuzzUpdates; ++n) {
      game_call<GameFn::scene_update>(kSpriteModuleContext, std::int32_t{mode});
      if (aims_past_its_waypoints(sprite)) walk_fuzz_stop("a walk aims past its waypoints");
      sprite.control().flags().set(sprite.control().flags().get() & kControlPassMask);
      wr32(kGameClock, game_clock() + kWalkFuzzClockStep);
    }
  });
  if (!guarded(kWalkFuzzSprite, Sprite::kBytes) || !guarded(kWalkFuzzRecord, kWalkFuzzRecordBytes))
    walk_fuzz_stop("a write beside the sprite or its linked record");
  if (!overrun_heap_blocks().empty()) walk_fuzz_stop("a write outside a heap block");
  return 0;
}
