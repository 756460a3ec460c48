// The object loader: a compiled object description read into an
// `ObjectRecord` with its dialogue entries and script sections, and an
// object script resource read into the object's companion, each served as
// the resource of the name that the game's format makes. The game may end
// itself with its fatal error, but nothing may be read behind a resource.
// Input: the description's length (u16), the description, the script
// resource (none when empty).
#include <cstdint>
#include <span>

#include "fuzz/fuzz_input.h"
#include "fuzz/fuzz_target.h"
#include "fuzz/game_machine.h"
#include "fuzz/world_resources.h"
#include "game/binding/game_function.h"
#include "runtime/machine/cpu_state.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/program.h"

namespace {

constexpr std::uint32_t kId = 0x30012;
// The formats of the two names in the game's data.
constexpr std::uint32_t kDescriptionNameFormat = 0x50052F;
constexpr std::uint32_t kScriptNameFormat = 0x4FEB54;

template <GameFn Loader, typename Argument>
void load(Argument argument) {
  const std::uint32_t esp = g_cpu.esp;
  try {
    game_call<Loader>(argument);
  } catch (const GuestProgramExit&) {
    // The game ended itself, as it does for a malformed resource.
    g_cpu.esp = esp;
  }
}

}  // namespace

FUZZ_TARGET(object_description_fuzz)(const std::uint8_t* data, std::size_t size) {
  FuzzInput input(data, size);
  const std::span<const std::uint8_t> description = input.take_bytes(input.take_u16());
  const std::span<const std::uint8_t> script = input.rest();

  reset_game_machine();
  reset_world_resources();
  poke_text(kDescriptionNameFormat, "%X.OBJ");
  poke_text(kScriptNameFormat, "%X.SCR");
  serve_resource("30012.OBJ", description);
  if (!script.empty()) serve_resource("30012.SCR", script);
  load<GameFn::object_desc_load>(guest_text_copy("30012.OBJ"));
  load<GameFn::object_companion_load>(kId);
  check_nothing_read_behind_resources();
  return 0;
}
