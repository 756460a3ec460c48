// The driver library's calls into a loaded driver image. An image has one
// entry at offset 0 of its code alias; the library far-calls it with the
// driver function's number in eax, parameters in registers and, mostly, the
// driver's data block in FS:EDI. A loaded image is code read from a file at
// run time, so the far call reaches the guest-to-host map at the image's
// linear address and stops there unless something is bound at it.
//
// Arguments a1, a2 are the entry far pointer (offset, selector); a3, a4 most
// often the driver's data far pointer. Every call keeps ebx, ecx, esi, edi,
// ebp, ES, FS and GS and answers the driver's eax and edx unless said.
#pragma once

#include <cstdint>

#include "runtime/machine/guest_record.h"

// The capability record of a detection image, as far as the calls touch it:
// four far pointers (u32 offset, u16 selector) that the driver gives
// relative to its own data.
inline constexpr std::uint32_t kSosDeviceCapsBytes = 106;
inline constexpr std::uint32_t kSosDeviceCapsPointers[] = {64, 72, 80, 88};

// Where the settings query leaves its answers (the low 16 bits of each u32).
inline constexpr GuestField<std::uint16_t> kSosReplyPort{0x5877F8};
inline constexpr GuestField<std::uint16_t> kSosReplyDma{0x5877FC};
inline constexpr GuestField<std::uint16_t> kSosReplyIrq{0x587800};
inline constexpr GuestField<std::uint16_t> kSosReplyParameter{0x587804};

// A detection image's environment tables: names (u32 offsets of 80-byte
// name records, ended by 0xFFFFFFFF) and values (far pointers).
inline constexpr GuestField<std::uint32_t> kSosEnvNameTable{0x58775C};
inline constexpr GuestField<std::uint16_t> kSosEnvNameSelector{0x587760};
inline constexpr GuestField<std::uint32_t> kSosEnvValueTable{0x587764};
inline constexpr GuestField<std::uint16_t> kSosEnvValueSelector{0x587768};
inline constexpr std::uint32_t kSosEnvNameBuffer = 0x58770C;
inline constexpr std::uint32_t kSosEnvNameBytes = 80;
inline constexpr std::uint32_t kSosEnvNamesEnd = 0xFFFFFFFF;

// Function 8; the 106 bytes at a4:edx (edx as the driver answered) go to
// a6:a5. The caps form then puts a4 into the record's four selectors.
std::uint32_t sos_driver_copy_record_8(std::uint32_t a1, std::uint32_t a2, std::uint32_t a3,
                                       std::uint32_t a4, std::uint32_t a5, std::uint32_t a6);
std::uint32_t sos_driver_get_caps_8(std::uint32_t a1, std::uint32_t a2, std::uint32_t a3,
                                    std::uint32_t a4, std::uint32_t a5, std::uint32_t a6);
// Function 2, as `sos_driver_get_caps_8`.
std::uint32_t sos_driver_get_caps(std::uint32_t a1, std::uint32_t a2, std::uint32_t a3,
                                  std::uint32_t a4, std::uint32_t a5, std::uint32_t a6);

// Functions 5, 0 (detect: eax 0 is no device) and 1 with FS:EDI = a4:a3.
std::uint32_t sos_driver_call_5(std::uint32_t a1, std::uint32_t a2, std::uint32_t a3,
                                std::uint32_t a4);
std::uint32_t sos_driver_detect(std::uint32_t a1, std::uint32_t a2, std::uint32_t a3,
                                std::uint32_t a4);
std::uint32_t sos_driver_call_1(std::uint32_t a1, std::uint32_t a2, std::uint32_t a3,
                                std::uint32_t a4);

// Function 1: stores AX (port), CL and CH sign-extended (DMA channel, IRQ)
// and DX in the reply; answers ax = CL sign-extended.
std::uint32_t sos_driver_query_settings(std::uint32_t a1, std::uint32_t a2, std::uint32_t a3,
                                        std::uint32_t a4);

// Function 3 with EBX = port, CH = IRQ, CL = DMA channel, FS:EDI = a7:a6.
std::uint32_t sos_driver_verify_settings(std::uint32_t a1, std::uint32_t a2, std::uint32_t port,
                                         std::uint32_t irq, std::uint32_t dma, std::uint32_t a6,
                                         std::uint32_t a7);

// Function 0Ah with FS:EDI = a4:a5, ES = a6, ECX = a7, EDX = a8, EBX = a9
// and GS = DS; stores {EDI, a2}, {ECX, a4}, {ESI, a4} at data offset a10 and
// answers ax = a4.
std::uint32_t sos_driver_call_10(std::uint32_t a1, std::uint32_t a2, std::uint32_t a3,
                                 std::uint32_t a4, std::uint32_t a5, std::uint32_t a6,
                                 std::uint32_t a7, std::uint32_t a8, std::uint32_t a9,
                                 std::uint32_t a10);
// Function 0 with FS:EDI = a4:a3, BX = a5, CL = a6, DX = a7, CH = a7's low
// byte and SI = a10.
std::uint32_t sos_driver_call_0_ext(std::uint32_t a1, std::uint32_t a2, std::uint32_t a3,
                                    std::uint32_t a4, std::uint32_t a5, std::uint32_t a6,
                                    std::uint32_t a7, std::uint32_t a8, std::uint32_t a9,
                                    std::uint32_t a10);
// Function 4 with FS:EDI = a4:a5, ECX = a6.
std::uint32_t sos_driver_call_4_ext(std::uint32_t a1, std::uint32_t a2, std::uint32_t a3,
                                    std::uint32_t a4, std::uint32_t a5, std::uint32_t a6);
// Function 2 with FS:EDI = a4:a3, EBX = a5.
std::uint32_t sos_driver_call_2_ext(std::uint32_t a1, std::uint32_t a2, std::uint32_t a3,
                                    std::uint32_t a4, std::uint32_t a5);
// Function 3 with FS:EDI = a4:a3, BX = 8.
std::uint32_t sos_driver_call_3_bx8(std::uint32_t a1, std::uint32_t a2, std::uint32_t a3,
                                    std::uint32_t a4);
// Function 4: the driver answers its name table in ESI and its value table
// in EDI, both in segment a4; answers ax = a4.
std::uint32_t sos_driver_get_env_tables(std::uint32_t a1, std::uint32_t a2, std::uint32_t a3,
                                        std::uint32_t a4);
// Joins two drivers: function 0Bh of the entry a5:a6 with FS:EDI = a8:a7
// answers a far pointer (DX:EAX), handed in ES:ESI to function 0Ch of the
// entry a1:a2 with FS:EDI = a4:a3; answers that call's eax and edx.
std::uint32_t sos_driver_link(std::uint32_t a1, std::uint32_t a2, std::uint32_t a3,
                              std::uint32_t a4, std::uint32_t a5, std::uint32_t a6,
                              std::uint32_t a7, std::uint32_t a8);

// Copies name record n into the name buffer and answers its address; 0 at
// the end of the name table.
std::uint32_t sos_driver_env_name(std::uint32_t n);
// Stores {offset, DS} as value n; answers offset.
std::uint32_t sos_driver_set_env_value(std::uint32_t n, std::uint32_t offset);
