/*
 * Protected-mode calls gather the segment registers in a SegRegs block and reach the interrupt
 * through call_interrupt_stub, which jumps into the stub table. Real-mode calls build a DPMI
 * real-mode call structure on the guest stack, send it with video_int386x and take the answer from
 * that structure. The DOS vector functions sit on top of real_int86x and hold their blocks in a
 * DosVectorCall. Most steps go through game_call with a GameFn id instead of a direct C++ call.
 */
#include "game/video/video_interrupts.h"

#include <array>
#include <utility>

#include "game/binding/game_function.h"
#include "game/screen/pc_interrupts.h"
#include "game/video/register_blocks.h"
#include "runtime/machine/cpu_state.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/log.h"
#include "runtime/machine/software_interrupt.h"

namespace {

constexpr std::uint32_t kSavedDataSelector = 0x56CF68;
constexpr std::uint32_t kSimulateRealModeInterrupt = 0x0300;

// The second argument is the stub's own guest address, four bytes per entry: N = 0x10 gives
// 0x4C2918 + 0x40 = 0x4C2958.
template <unsigned N>
void raise_stub_interrupt() {
  rt_software_interrupt(N, kInterruptStubTable + 4 * N);
}

// make_stub_bindings finds each id by adding N to int_stub_0, so the 256 ids must stay consecutive
// and in rising order. The check compares the distance between the first and the last.
static_assert(static_cast<std::size_t>(GameFn::int_stub_255) ==
                  static_cast<std::size_t>(GameFn::int_stub_0) + kInterruptStubCount - 1,
              "the registry lists the stubs in order");

template <std::size_t... N>
constexpr std::array<GameBinding, sizeof...(N)> make_stub_bindings(std::index_sequence<N...>) {
  return {GameBinding{
      static_cast<GameFn>(static_cast<std::size_t>(GameFn::int_stub_0) + N),
      &game_function<&raise_stub_interrupt<static_cast<unsigned>(N)>>}...};
}

// Built at compile time with static storage, so the span handed out by interrupt_stub_bindings
// stays valid for the whole run.
constexpr auto kStubBindings = make_stub_bindings(std::make_index_sequence<kInterruptStubCount>{});

// The real-mode interrupt of real_int86 and real_int86x; `segments` is 0
// for real_int86, whose structure keeps its segment fields at zero.
std::uint32_t real_mode_interrupt(std::uint32_t number, std::uint32_t in, std::uint32_t out,
                                  std::uint32_t segments) {
  // The input is copied before anything is written, so `in` and `out` may be the same block, as
  // DosVectorCall::run passes them.
  const Regs16 given = Regs16::read(in);
  // One frame holds three blocks in a row: the call structure, two filler bytes, the Regs32 for
  // the DPMI request and its SegRegs.
  const GuestFrame locals(kRealModeCallBytes + 2 + Regs32::kBytes + kSegRegsBytes);
  const std::uint32_t structure = locals.address();
  const std::uint32_t regs = structure + kRealModeCallBytes + 2;
  const std::uint32_t own_segments = regs + Regs32::kBytes;

  // Zero matters for the fields not filled below: with SS and SP at 0 the DPMI host supplies a
  // real-mode stack itself.
  guest_zero_range(structure, kRealModeCallBytes);
  using Field = RealModeCallField;
  wr32(structure + Field::eax, given.ax);
  wr32(structure + Field::ebx, given.bx);
  wr32(structure + Field::ecx, given.cx);
  wr32(structure + Field::edx, given.dx);
  wr32(structure + Field::esi, given.si);
  wr32(structure + Field::edi, given.di);
  if (segments != 0) {
    wr16(structure + Field::es, rd16(segments + SegRegsField::es));
    wr16(structure + Field::ds, rd16(segments + SegRegsField::ds));
  }

  game_call<GameFn::video_segread>(own_segments);
  // Function 0300h takes the structure at ES:EDI. The structure lies in guest data memory, so ES
  // must hold the same selector as DS.
  wr16(own_segments + SegRegsField::es, rd16(own_segments + SegRegsField::ds));
  Regs32 request;
  request.eax = kSimulateRealModeInterrupt;
  // BL is the interrupt number and BH the flags, which the mask keeps at 0: a number of 0x110
  // raises interrupt 0x10.
  request.ebx = number & 0xFF;
  request.edi = structure;
  request.write(regs);
  game_call<GameFn::video_int386x>(kDpmiCallInterrupt, regs, regs, own_segments);

  // The real-mode results are in the structure; `regs` carries just the DPMI call. Bit 0 of the
  // flags is the carry, so flags of 0x0203 give 1.
  const Regs16 answer{low_word(rd32(structure + Field::eax)),
                      low_word(rd32(structure + Field::ebx)),
                      low_word(rd32(structure + Field::ecx)),
                      low_word(rd32(structure + Field::edx)),
                      low_word(rd32(structure + Field::esi)),
                      low_word(rd32(structure + Field::edi)),
                      static_cast<std::uint16_t>(rd16(structure + Field::flags) & 1)};
  answer.write(out);
  if (segments != 0) {
    wr16(segments + SegRegsField::es, rd16(structure + Field::es));
    wr16(segments + SegRegsField::cs, rd16(structure + Field::cs));
    wr16(segments + SegRegsField::ss, rd16(structure + Field::ss));
    wr16(segments + SegRegsField::ds, rd16(structure + Field::ds));
  }
  return answer.ax;
}

// A DOS vector request in real mode: its Regs16 and SegRegs on the stack.
struct DosVectorCall {
  DosVectorCall() : locals(Regs16::kBytes + 2 + kSegRegsBytes) {
    guest_zero_range(locals.address(), Regs16::kBytes + 2 + kSegRegsBytes);
  }
  std::uint32_t regs() const { return locals.address(); }
  std::uint32_t segments() const { return locals.address() + Regs16::kBytes + 2; }
  void run() const { game_call<GameFn::real_int86x>(kDosCallInterrupt, regs(), regs(), segments()); }

  GuestFrame locals;
};

}  // namespace

std::span<const GameBinding> interrupt_stub_bindings() { return kStubBindings; }

void video_segread(std::uint32_t segments) {
  store_segment_block(segments);
  g_cpu.DF = 0;
}

void call_interrupt_stub(std::uint32_t number) {
  // The check comes before the address is formed; the last valid number, 255, leads to 0x4C2918 +
  // 0x3FC = 0x4C2D14.
  if (number >= kInterruptStubCount)
    rt_fatal("interrupt stub %u is outside the stub table", number);
  leave_by_jump(kInterruptStubTable + 4 * number);
}

std::uint32_t video_int386x(std::uint32_t number, std::uint32_t in, std::uint32_t out,
                            std::uint32_t segments) {
  return raise_with_register_blocks(number, in, out, segments, [](std::uint32_t n) {
    game_call<GameFn::call_interrupt_stub>(n);
  });
}

std::uint32_t video_int386(std::uint32_t number, std::uint32_t in, std::uint32_t out) {
  // The block is local, so the segment values written back by video_int386x are dropped here.
  const GuestFrame segments(kSegRegsBytes);
  game_call<GameFn::video_segread>(segments.address());
  return game_call<GameFn::video_int386x>(number, in, out, segments.address());
}

std::uint32_t real_int86(std::uint32_t number, std::uint32_t in, std::uint32_t out) {
  return real_mode_interrupt(number, in, out, 0);
}

std::uint32_t real_int86x(std::uint32_t number, std::uint32_t in, std::uint32_t out,
                          std::uint32_t segments) {
  return real_mode_interrupt(number, in, out, segments);
}

void save_data_selector() { wr16(kSavedDataSelector, g_cpu.ds); }

void video_dos_get_vector(std::uint32_t number, std::uint32_t out) {
  game_call<GameFn::save_data_selector>();
  const DosVectorCall call;
  // AH is the DOS function and AL the interrupt: vector 0x10 is asked for with AX = 0x3510.
  wr16(call.regs(), static_cast<std::uint16_t>(kDosGetVector << 8 | (number & 0xFF)));
  call.run();
  // DOS answers in ES:BX, and BX is the word at +2 of the Regs16. ES = 0xC000 and BX = 0x1234 are
  // stored as 0xC0001234.
  wr32(out, std::uint32_t{rd16(call.segments() + SegRegsField::es)} << 16 | rd16(call.regs() + 2));
}

void video_dos_set_vector(std::uint32_t number, std::uint32_t far_pointer) {
  game_call<GameFn::save_data_selector>();
  const DosVectorCall call;
  wr16(call.regs(), static_cast<std::uint16_t>(kDosSetVector << 8 | (number & 0xFF)));
  // DOS takes the new vector in DS:DX, and DX is the word at +6. The far pointer 0xC0001234 is
  // split into DX = 0x1234 and DS = 0xC000.
  wr16(call.regs() + 6, low_word(far_pointer));
  wr16(call.segments() + SegRegsField::ds, static_cast<std::uint16_t>(far_pointer >> 16));
  call.run();
}

// Same steps as video_int386, but with segread and int386x in place of the video library's pair.
std::uint32_t dpmi_int386(std::uint32_t number, std::uint32_t in, std::uint32_t out) {
  const GuestFrame segments(kSegRegsBytes);
  game_call<GameFn::segread>(segments.address());
  return game_call<GameFn::int386x>(number, in, out, segments.address());
}
