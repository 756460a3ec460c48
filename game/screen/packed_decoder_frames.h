// The guest stack frames in which the compressed-picture decoders keep their
// state (ebp is the frame pointer, [ebp + 8] the first argument), and the
// decoders' prologue and epilogue. A decoder's state lives in host variables
// while it runs and goes into its frame and registers whenever other code
// may continue the decoder from there: the decoder's loop heads take it up.
#pragma once

#include <cstdint>

#include "game/screen/packed_codes.h"
#include "runtime/machine/cpu_state.h"
#include "runtime/machine/guest_record.h"

// Where a stack routine's argument `index` lies before its frame is built.
inline std::uint32_t argument_slot(std::uint32_t index) { return g_cpu.esp + 4 + 4 * index; }

// push ebp; mov ebp, esp; sub esp, 4 x locals; push ebx; push esi; push edi.
inline void enter_decoder_frame(std::uint32_t locals) {
  g_cpu.esp -= 4;
  wr32(g_cpu.esp, g_cpu.ebp);
  g_cpu.ebp = g_cpu.esp;
  g_cpu.esp -= 4 * locals;
  for (const std::uint32_t kept : {g_cpu.ebx, g_cpu.esi, g_cpu.edi}) {
    g_cpu.esp -= 4;
    wr32(g_cpu.esp, kept);
  }
}

// pop edi; pop esi; pop ebx; mov esp, ebp; pop ebp. The return follows.
inline void leave_decoder_frame() {
  g_cpu.edi = rd32(g_cpu.esp);
  g_cpu.esi = rd32(g_cpu.esp + 4);
  g_cpu.ebx = rd32(g_cpu.esp + 8);
  g_cpu.esp = g_cpu.ebp;
  g_cpu.ebp = rd32(g_cpu.esp);
  g_cpu.esp += 4;
}

// Locals: the frames' dwords below ebp.
constexpr std::uint32_t local_offset(std::uint32_t index) { return 0u - 4 * index; }
// Arguments: the frames' dwords from ebp + 8 on.
constexpr std::uint32_t argument_offset(std::uint32_t index) { return 8 + 4 * index; }

// The frame of the decoders into memory, from decode_packed_picture's six
// locals; decode_two_bit_picture's three locals suit the kind-2 decoder.
inline constexpr std::uint32_t kPackedDecodeLocals = 6;
inline constexpr std::uint32_t kTwoBitDecodeLocals = 3;
// The frame of the decoders onto the frame.
inline constexpr std::uint32_t kDrawLocals = 8;

// Kind 1 into memory: locals, the width argument; edi is the output cursor.
class PrefixMemoryFrame : public GuestRecord {
 public:
  using GuestRecord::GuestRecord;
  constexpr GuestField<std::uint32_t> accumulator() const { return local(1); }
  constexpr GuestField<std::uint32_t> count() const { return local(2); }
  constexpr GuestField<std::uint32_t> source() const { return local(3); }
  constexpr GuestField<std::uint32_t> remaining() const { return local(4); }
  constexpr GuestField<std::uint32_t> current_colour() const { return local(5); }
  constexpr GuestField<std::uint32_t> base_colour() const { return local(6); }
  constexpr GuestField<std::uint32_t> width() const {
    return field<std::uint32_t>(argument_offset(0));
  }

 private:
  constexpr GuestField<std::uint32_t> local(std::uint32_t index) const {
    return field<std::uint32_t>(local_offset(index));
  }
};

// Kind 2 into memory: locals; esi is the accumulator, edx the count of its
// bits, edi the output cursor.
class TwoBitMemoryFrame : public GuestRecord {
 public:
  using GuestRecord::GuestRecord;
  constexpr GuestField<std::uint32_t> source() const {
    return field<std::uint32_t>(local_offset(1));
  }
  constexpr GuestField<std::uint32_t> remaining() const {
    return field<std::uint32_t>(local_offset(2));
  }
  constexpr GuestField<std::uint32_t> base_colour() const {
    return field<std::uint32_t>(local_offset(3));
  }
};

// Both kinds onto the frame: locals, the x and width arguments; edi is the
// output cursor.
class DrawFrame : public GuestRecord {
 public:
  using GuestRecord::GuestRecord;
  constexpr GuestField<std::uint32_t> accumulator() const { return local(1); }
  constexpr GuestField<std::uint32_t> count() const { return local(2); }
  constexpr GuestField<std::uint32_t> source() const { return local(3); }
  // Kind 1: the current colour; kind 2: the colour of the run being placed.
  constexpr GuestField<std::uint32_t> colour() const { return local(4); }
  constexpr GuestField<std::uint32_t> base_colour() const { return local(5); }
  constexpr GuestField<std::uint32_t> rows_left() const { return local(6); }
  // The current row's entry of the row-start table.
  constexpr GuestField<std::uint32_t> row_entry() const { return local(7); }
  constexpr GuestField<std::uint32_t> columns_left() const { return local(8); }
  constexpr GuestField<std::uint32_t> x() const { return field<std::uint32_t>(argument_offset(0)); }
  constexpr GuestField<std::uint32_t> width() const {
    return field<std::uint32_t>(argument_offset(2));
  }

 private:
  constexpr GuestField<std::uint32_t> local(std::uint32_t index) const {
    return field<std::uint32_t>(local_offset(index));
  }
};
