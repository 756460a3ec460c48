// The video library's own interrupt calls: protected-mode interrupts with
// full register and segment blocks, real-mode interrupts through the DPMI
// host's simulation (function 0300h) with 16-bit register blocks, the DOS
// interrupt-vector functions built on them, and the table of 256 stubs that
// raise one interrupt each.
#pragma once

#include <cstdint>
#include <span>

#include "runtime/machine/function_table.h"

// Stub n of the table raises interrupt n.
inline constexpr std::uint32_t kInterruptStubTable = 0x4C2918;
inline constexpr std::uint32_t kInterruptStubCount = 256;

// The bindings of the 256 stubs, entry n raising interrupt n.
std::span<const GameBinding> interrupt_stub_bindings();

// Stores ES, CS, SS, DS, FS and GS in the SegRegs at `segments` and clears
// the direction flag.
void video_segread(std::uint32_t segments);

// Continues at stub n with every register as it was; the stub returns to
// this routine's caller. A number outside the table is fatal.
void call_interrupt_stub(std::uint32_t number);

// Raises interrupt n through its stub with the registers of the Regs32 `in`
// and DS, ES, FS and GS of the SegRegs `segments`; fills the Regs32 `out`
// (the carry as 0 or 1) and the segment fields back. The caller's ebx, esi,
// edi, ebp and segment registers are kept; the result is eax.
std::uint32_t video_int386x(std::uint32_t number, std::uint32_t in, std::uint32_t out,
                            std::uint32_t segments);
// video_int386x with the segment registers as they stand.
std::uint32_t video_int386(std::uint32_t number, std::uint32_t in, std::uint32_t out);

// Real-mode interrupt n through DPMI 0300h with the Regs16 `in`; fills the
// Regs16 `out` and answers out.ax. real_int86x also passes ES and DS of the
// SegRegs `segments` and writes ES, CS, SS and DS back into it.
std::uint32_t real_int86(std::uint32_t number, std::uint32_t in, std::uint32_t out);
std::uint32_t real_int86x(std::uint32_t number, std::uint32_t in, std::uint32_t out,
                          std::uint32_t segments);

// The word at guest 0x56CF68 takes DS.
void save_data_selector();

// DOS functions 35h and 25h in real mode: the vector of interrupt n as
// segment << 16 | offset, read into the u32 at `out`, or set.
void video_dos_get_vector(std::uint32_t number, std::uint32_t out);
void video_dos_set_vector(std::uint32_t number, std::uint32_t far_pointer);

// The run-time library's segread and int386x, for DPMI requests.
std::uint32_t dpmi_int386(std::uint32_t number, std::uint32_t in, std::uint32_t out);
