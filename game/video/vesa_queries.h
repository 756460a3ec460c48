// The video library's questions to the video BIOS: the VESA version, a
// resident copy of the library's own VESA driver, the DAC width, and the
// window layout of one VESA mode for bank switching.
#pragma once

#include <cstdint>

// What the last vesa_get_mode_info left for the bank routine.
inline constexpr std::uint32_t kWindowAUsable = 0x586973;  // byte, 3 or 0
inline constexpr std::uint32_t kWindowBUsable = 0x586974;  // byte, 3 or 0
inline constexpr std::uint32_t kBankShift = 0x586975;      // byte
// The first 109 bytes of the mode information block of the last query.
inline constexpr std::uint32_t kModeInfoCopy = 0x611742;
inline constexpr std::uint32_t kModeInfoCopyBytes = 109;
inline constexpr std::uint32_t kModeInfoWindowFunction = kModeInfoCopy + 12;

// The resident driver's record, copied by vesa_driver_query.
inline constexpr std::uint32_t kResidentDriverRecord = 0x611610;
inline constexpr std::uint32_t kResidentDriverRecordBytes = 242;

// The 18-byte signature of the library's VESA driver: the OEM string of a
// resident copy and the first bytes of the video driver file.
inline constexpr std::uint32_t kDriverSignature = 0x501778;
inline constexpr std::uint32_t kDriverSignatureBytes = 18;

// Raises int 10h in real mode with the Regs16 at `regs`, ES:DI pointing at a
// DOS copy of the `length` (at most 512) bytes at `buffer`, and copies the
// DOS block back afterwards. The DOS block is allocated on first use and kept.
void vesa_call_with_buffer(std::uint32_t regs, std::uint32_t buffer, std::uint32_t length);
// 0 without a VESA BIOS, else its version (0x0102 for a BIOS above 2.0 whose
// OEM string begins with "VORT").
std::uint32_t vesa_version();
// kResidentDriverRecord when a resident copy of the driver answered, else 0.
std::uint32_t vesa_driver_query();
// 4F08h with BH = bits: 1 when the BIOS answered 004Fh, else 0.
std::uint32_t vesa_set_dac_width(std::uint32_t bits);
// 4F01h for `mode` through the DPMI host: the AX it answered; the copy of the
// mode information, the bank shift and the usable windows filled whatever
// the answer.
std::uint32_t vesa_get_mode_info(std::uint32_t mode);
