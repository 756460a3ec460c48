/*
 * Prepares the doubled movie output for one movie and undoes that afterwards. `lock_movie_buffers`
 * locks the code region and then the data region, builds the bank table, and stores the frame
 * buffer and the address of the frame routine that suits the pixel depth. The region routines
 * report through the carry flag, and two lock records remember what is held, so an unlock knows
 * its address and size. `unlock_movie_buffers` must come after a successful lock to have anything
 * to release.
 */
#include "game/movies/movie_buffer_locks.h"

#include "game/binding/game_function.h"
#include "game/binding/kept_registers.h"
#include "game/movies/doubled_output.h"
#include "game/video/register_blocks.h"
#include "runtime/machine/guest_memory.h"

namespace {

constexpr std::uint32_t kGetSegmentBase = 0x0006;

// The output code (the frame output call and the four frame output
// routines) and the output state before the lock records.
constexpr std::uint32_t kOutputCodeStart = 0x436304;
constexpr std::uint32_t kOutputCodeBytes = 1212;
// The data region starts at the routine pointer, so the fields that `lock_movie_buffers` fills in
// must stay within these 88 bytes to be covered by the lock.
constexpr std::uint32_t kOutputDataStart = doubled_output::kRoutine;
constexpr std::uint32_t kOutputDataBytes = 88;

// The linear base of `selector` (DPMI 0006h); false when the request failed.
bool output_segment_base(std::uint16_t selector, std::uint32_t& base) {
  // The register block has to lie in guest memory, since the interrupt call takes guest addresses.
  // The same block serves as input and output.
  const GuestFrame block(Regs32::kBytes);
  Regs32 request;
  request.eax = kGetSegmentBase;
  request.ebx = selector;
  request.write(block.address());
  game_call<GameFn::dpmi_int386>(kDpmiCallInterrupt, block.address(), block.address());
  const Regs32 answer = Regs32::read(block.address());
  // The base comes back in two 16-bit halves, high in CX and low in DX: 0x0012 and 0x3400 give
  // 0x00123400. The masks drop whatever the upper register halves hold.
  base = (answer.ecx & 0xFFFF) << 16 | (answer.edx & 0xFFFF);
  return answer.cflag == 0;
}

// The carry of the routine: clear when the region is locked.
void lock_region(const OutputLockRecord& record, std::uint16_t selector, std::uint32_t start,
                 std::uint32_t size) {
  KeptRegisters kept;
  std::uint32_t base = 0;
  bool locked = output_segment_base(selector, base);
  if (locked) {
    const std::uint32_t linear = base + start;
    // The record is filled before the lock is tried, so after a failure it names a region that is
    // not locked; `lock_movie_buffers` resets it in that case.
    record.linear().set(linear);
    record.size().set(size);
    locked = game_call<GameFn::lock_linear_region>(linear, size) != 0;
  }
  kept.answer(&RoutineRegisters::CF, locked ? 0 : 1);
}

// The carry of the routine: clear when a locked region was unlocked.
void unlock_region(const OutputLockRecord& record) {
  KeptRegisters kept;
  const std::uint32_t linear = record.linear().get();
  bool unlocked = false;
  if (linear != OutputLockRecord::kNone) {
    unlocked = game_call<GameFn::unlock_linear_region>(linear, record.size().get()) != 0;
    // Cleared even when the unlock fails, so a second call makes no request and just answers with
    // carry set.
    record.linear().set(OutputLockRecord::kNone);
  }
  kept.answer(&RoutineRegisters::CF, unlocked ? 0 : 1);
}

// The carry that a register routine answered.
template <GameFn Routine>
std::uint32_t carry_of() {
  // The flag must be read straight after the call, before other guest code can change it.
  game_call<Routine>();
  return g_cpu.CF;
}

struct FrameRoutineChoice {
  GameFn routine;
  std::uint32_t staging_after;  // 0: the staging row is not set
};

// Depths other than 8 and -8 take the 16-bit routines: 15 and 16 the plain one, -16 the pitched
// one. Only positive depths get a staging offset.
FrameRoutineChoice frame_routine_for(std::int32_t bits) {
  if (bits > 0)
    return bits == 8 ? FrameRoutineChoice{GameFn::output_movie_frame_8, doubled_output::kStagingAfter8}
                     : FrameRoutineChoice{GameFn::output_movie_frame_16,
                                          doubled_output::kStagingAfter16};
  return {bits == -8 ? GameFn::output_movie_frame_8_pitched : GameFn::output_movie_frame_16_pitched,
          0};
}

}  // namespace

std::uint32_t lock_movie_buffers(std::int32_t bits, std::int32_t first_row, std::uint32_t bank_step,
                                 std::uint32_t frame_buffer) {
  bool locked = carry_of<GameFn::lock_movie_output_code>() == 0;
  if (locked && carry_of<GameFn::lock_movie_output_data>() != 0) {
    // Both regions or neither: the code lock is given back when the data lock fails.
    game_call<GameFn::unlock_movie_output_code>();
    locked = false;
  }
  if (!locked) {
    kLockedOutputCode.linear().set(OutputLockRecord::kNone);
    kLockedOutputData.linear().set(OutputLockRecord::kNone);
    return 0;
  }
  wr16(doubled_output::kBankStep, static_cast<std::uint16_t>(bank_step));
  {
    // The table builder takes its arguments in EAX and EBX; the scope confines the changed
    // registers to this call.
    const KeptRegisters kept;
    g_cpu.eax = static_cast<std::uint32_t>(first_row);
    g_cpu.ebx = static_cast<std::uint32_t>(bits);
    game_call<GameFn::build_movie_bank_table>();
  }
  wr32(doubled_output::kFrameBuffer, frame_buffer);
  const FrameRoutineChoice choice = frame_routine_for(bits);
  if (choice.staging_after != 0)
    wr32(doubled_output::kStagingRow, frame_buffer + choice.staging_after);
  wr32(doubled_output::kRoutine, guest_address_of(choice.routine));
  return 1;
}

std::uint32_t unlock_movie_buffers() {
  // Both unlocks run even if the first fails. 0 means both succeeded, 2 that only the code failed,
  // 1 only the data, 3 both.
  std::uint32_t result = carry_of<GameFn::unlock_movie_output_code>();
  result = 2 * result + carry_of<GameFn::unlock_movie_output_data>();
  return result;
}

void lock_movie_output_code(GuestCpuState& cpu) {
  lock_region(kLockedOutputCode, cpu.cs, kOutputCodeStart, kOutputCodeBytes);
}

void lock_movie_output_data(GuestCpuState& cpu) {
  lock_region(kLockedOutputData, cpu.ds, kOutputDataStart, kOutputDataBytes);
}

void unlock_movie_output_code(GuestCpuState&) { unlock_region(kLockedOutputCode); }

void unlock_movie_output_data(GuestCpuState&) { unlock_region(kLockedOutputData); }
