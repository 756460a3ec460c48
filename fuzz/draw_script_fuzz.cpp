// The drawing-script interpreter on a program, variables and pending bindings
// as a model file and the game's drawing would give them, at load or draw
// time, with or without a part limit. The target stops when a run leaves a
// pending binding, when the operand stack grows over the interpreter's
// globals, and when a part outside the run's limit, or before the part flags,
// is hidden.
//
// An integer division by 0 ends the program by design, with the game's
// divide error; so the harness turns every division code of the program into
// a multiplication, and keeps what runs inside its program: jumps whose
// target lies outside the room cleared for the program jump to themselves,
// and variable slots (of the program's variable entries and of the bindings)
// stay below a bound, so that no variable write reaches the program or the
// machine's own tables, where any code may stand.
// Input: flags (bit 0: draw time, bit 1: a part limit), the part limit
// (u16), the pending-binding count (i16), the variables' length (u16), the
// variables, the bindings' length (u16), the bindings, the program.
#include <algorithm>
#include <span>

#include "fuzz/fuzz_input.h"
#include "fuzz/fuzz_target.h"
#include "fuzz/game_machine.h"
#include "game/binding/game_function.h"
#include "game/pictures/draw_script_part_limit.h"
#include "game/pictures/model_records.h"
#include "game/render3d/draw_script.h"
#include "runtime/machine/guest_memory.h"

namespace {

constexpr std::uint32_t kFuzzScript = 0x00400000;
constexpr std::uint32_t kFuzzProgram = 0x50000000;
constexpr std::uint32_t kFuzzVariables = 0x60000000;
constexpr std::uint32_t kFuzzPartFlags = 0x70000000;
// Room for the longest variables and program an input holds; slots stay
// within the variables' room.
constexpr std::uint32_t kFuzzInputRoom = 0x10000;
constexpr std::int32_t kFuzzSlots = kFuzzInputRoom / 8;
constexpr std::uint32_t kFuzzBindingBytes = DrawScriptState::kBindingCapacity * 8;
constexpr std::uint32_t kFuzzCheckedFlags = 32;

// The bytes at `address`, in `room` bytes cleared of an earlier input's.
void poke(std::uint32_t address, std::span<const std::uint8_t> bytes, std::uint32_t room) {
  guest_zero_range(address, room);
  bytes = bytes.first(std::min<std::size_t>(bytes.size(), room));
  guest_copy_in(address, bytes.data(), bytes.size());
}

void bound_slot(std::uint32_t slot_address) {
  const std::int32_t slot = rds32(slot_address);
  if (slot >= 0) wr32(slot_address, static_cast<std::uint32_t>(slot % kFuzzSlots));
}

void keep_program_inside(std::size_t bytes) {
  for (std::uint32_t at = 0; at < bytes; at += 8) {
    const std::uint32_t code = kFuzzProgram + at;
    const std::uint32_t operand = code + 4;
    switch (rds32(code)) {
      case DrawScriptCode::divide:
        wr32(code, static_cast<std::uint32_t>(DrawScriptCode::multiply));
        break;
      case DrawScriptCode::integer_variable:
      case DrawScriptCode::float_variable:
        bound_slot(operand);
        break;
      case DrawScriptCode::jump: {
        const std::int64_t target = std::int64_t{at / 8} + rds32(operand);
        if (target < 0 || target * 8 >= kFuzzInputRoom) wr32(operand, 0);
        break;
      }
      default:
        break;
    }
  }
}

void expect_flags_clear(std::uint32_t first) {
  for (std::uint32_t n = 0; n < kFuzzCheckedFlags; ++n)
    if (rd8(first + n) != 0) fail("a part outside the limit hidden");
}

}  // namespace

FUZZ_TARGET(draw_script_fuzz)(const std::uint8_t* data, std::size_t size) {
  FuzzInput input(data, size);
  const std::span<const std::uint8_t> flags = input.take_bytes(1);
  const std::uint8_t options = flags.empty() ? 0 : flags[0];
  const std::uint16_t part_limit = input.take_u16();
  const auto binding_count = static_cast<std::int16_t>(input.take_u16());
  const std::span<const std::uint8_t> variables = input.take_bytes(input.take_u16());
  const std::span<const std::uint8_t> bindings = input.take_bytes(input.take_u16());
  const std::span<const std::uint8_t> program = input.rest();

  reset_game_machine();
  const DrawScript script(kFuzzScript);
  script.part_flags().set(kFuzzPartFlags);
  script.variables().set(kFuzzVariables);
  script.load_code().set(kFuzzProgram);
  script.draw_code().set(kFuzzProgram);
  poke(kFuzzVariables, variables, kFuzzInputRoom);
  poke(DrawScriptState::kBindings, bindings, kFuzzBindingBytes);
  for (std::uint32_t n = 0; n < DrawScriptState::kBindingCapacity; ++n)
    bound_slot(DrawScriptState::binding(n).kind().address());
  poke(kFuzzProgram, program, kFuzzInputRoom);
  keep_program_inside(program.size());
  DrawScriptState::binding_count.set(binding_count);
  // Earlier inputs may have hidden parts anywhere above the flags.
  guest_zero_range(kFuzzPartFlags - kFuzzCheckedFlags, kFuzzCheckedFlags);
  guest_zero_range(kFuzzPartFlags + part_limit, kFuzzCheckedFlags);

  const std::int32_t mode = (options & 1) != 0 ? 1 : 0;
  if ((options & 2) != 0) {
    const DrawScriptPartLimit limit(part_limit);
    game_call<GameFn::run_draw_script>(kFuzzScript, mode);
    expect_flags_clear(kFuzzPartFlags + part_limit);
  } else {
    game_call<GameFn::run_draw_script>(kFuzzScript, mode);
  }
  expect_flags_clear(kFuzzPartFlags - kFuzzCheckedFlags);
  if (DrawScriptState::binding_count.get() != 0) fail("a pending binding left");
  if (DrawScriptState::part_flags.get() != kFuzzPartFlags ||
      DrawScriptState::variables.get() != kFuzzVariables ||
      DrawScriptState::program.get() != kFuzzProgram)
    fail("the operand stack over the interpreter's globals");
  return 0;
}
