// A sprite's animation script, the outside input that a sprite file carries:
// the script is stepped as the scene update steps it, up to a number of
// steps, with a linked record, a path record and a saved background for its
// commands to write. Every step must end (no divide error, no endless loop),
// and the commands may write nothing but the sprite and those records; an
// end of the game (a refused bit number) is an answer too.
// Input: the script's bytes.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "fuzz/fuzz_input.h"
#include "fuzz/fuzz_target.h"
#include "fuzz/game_machine.h"
#include "game/binding/game_function.h"
#include "game/records/sprite_record.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/program.h"
#include "tests/game/pictures/sprite_scripts.h"

namespace {

constexpr std::uint32_t kFuzzSprite = 0x00C01000;
constexpr std::uint32_t kFuzzLinkedRecord = 0x00C02000;
constexpr std::uint32_t kFuzzPath = 0x00C02100;
constexpr std::uint32_t kFuzzBackground = 0x00C02200;
constexpr std::uint32_t kFuzzScript = 0x00C10000;
// Words written behind each record, which no command may change.
constexpr std::uint32_t kFuzzGuardWord = 0xA5A5A5A5;
constexpr int kFuzzSteps = 32;

std::uint32_t fake_any() { return 0; }
std::uint32_t fake_rand() { return 0x1234; }

void install_script_fakes() {
  static std::vector<std::unique_ptr<ScopedGameFunction>> fakes;
  if (!fakes.empty()) return;
  for (const GameFn fn :
       {GameFn::sprite_sync_record, GameFn::invalidate_control, GameFn::set_palette_range,
        GameFn::sound_release, GameFn::sound_stop, GameFn::sound_play,
        GameFn::sound_play_sprite_sample, GameFn::get_sound_volume, GameFn::sound_open_stream,
        GameFn::sound_is_playing, GameFn::sound_entry_name})
    fakes.push_back(std::make_unique<ScopedGameFunction>(fn, &game_function<&fake_any>));
  fakes.push_back(
      std::make_unique<ScopedGameFunction>(GameFn::rand, &game_function<&fake_rand>));
}

[[noreturn]] void stop(const char* what) {
  std::fprintf(stderr, "merix fuzz: %s\n", what);
  std::abort();
}

struct GuardedRecord {
  std::uint32_t address, bytes;
};
constexpr GuardedRecord kFuzzRecords[] = {
    {kFuzzSprite, Sprite::kBytes}, {kFuzzLinkedRecord, 16}, {kFuzzPath, 8}, {kFuzzBackground, 12}};

}  // namespace

FUZZ_TARGET(sprite_script_fuzz)(const std::uint8_t* data, std::size_t size) {
  reset_game_machine();
  install_script_fakes();
  poke_sprite_script_opcode_table();
  FuzzInput input(data, size);
  const auto script = input.rest();
  for (std::uint32_t i = 0; i < script.size(); ++i) wr8(kFuzzScript + i, script[i]);
  for (const GuardedRecord& record : kFuzzRecords) {
    for (std::uint32_t i = 0; i < record.bytes; ++i) wr8(record.address + i, 0);
    wr32(record.address + record.bytes, kFuzzGuardWord);
    wr32(record.address - 4, kFuzzGuardWord);
  }
  const Sprite sprite(kFuzzSprite);
  sprite.script_position().set(kFuzzScript);
  sprite.flags().set(Sprite::kShown);
  sprite.linked_record().set(kFuzzLinkedRecord);
  sprite.path().set(kFuzzPath);
  sprite.control().background().set(kFuzzBackground);

  const std::uint32_t esp = g_cpu.esp;
  try {
    for (int n = 0; n < kFuzzSteps && !sprite.has_flag(Sprite::kScriptEnded); ++n) {
      sprite.clear_flags(Sprite::kWaiting);
      game_call<GameFn::sprite_run_script>(kFuzzSprite);
    }
  } catch (const GuestProgramExit&) {
    g_cpu.esp = esp;
  }
  for (const GuardedRecord& record : kFuzzRecords) {
    if (rd32(record.address + record.bytes) != kFuzzGuardWord ||
        rd32(record.address - 4) != kFuzzGuardWord)
      stop("a write beside a record the script may change");
  }
  return 0;
}
