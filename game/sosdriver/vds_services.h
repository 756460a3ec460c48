// The driver library's Windows queries (int 2Fh, AX = 1600h) and its Virtual
// DMA Services calls, made directly (int 4Bh) or as a simulated real-mode
// interrupt through DPMI 0300h with the library's real-mode call structure.
#pragma once

#include <cstdint>

#include "runtime/machine/guest_record.h"

// The DPMI real-mode call structure of the library (guest 0x5877A8), as far
// as the VDS calls set it; its other fields keep what they hold.
class SosRealModeRegisters : public GuestRecord {
 public:
  using GuestRecord::GuestRecord;
  GuestField<std::uint32_t> edi() const { return field<std::uint32_t>(0); }
  GuestField<std::uint32_t> edx() const { return field<std::uint32_t>(20); }
  GuestField<std::uint32_t> eax() const { return field<std::uint32_t>(28); }
  GuestField<std::uint16_t> flags() const { return field<std::uint16_t>(32); }
  GuestField<std::uint16_t> es() const { return field<std::uint16_t>(34); }
};
inline constexpr SosRealModeRegisters kSosRealModeRegisters{0x5877A8};

// The multiplex query: eax as int 2Fh answers AX = 1600h, AL =
// kSosWindowsEnhancedMode under the enhanced mode of Windows 3.x.
std::uint32_t query_windows_mode();
inline constexpr std::uint8_t kSosWindowsEnhancedMode = 3;

// Makes the query; sets the zero flag when AX came back 0A03h (Windows 3.10
// in enhanced mode) and answers its fourth argument.
std::uint32_t check_windows_31(std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t answer);

// Under the enhanced mode: VDS 810Bh / 810Ch for `channel` (BX, DX = 0),
// answering ax = 0; otherwise the query's answer.
std::uint32_t vds_disable_dma_remap(std::uint32_t channel);
std::uint32_t vds_enable_dma_remap(std::uint32_t channel);

// VDS 8107h (request a DMA buffer) for the DMA descriptor at segment:0:
// answers the carry of the VDS answer, 1 when it refused.
std::uint32_t vds_request_buffer(std::uint32_t segment);
// VDS 8108h (release the buffer): answers eax of the DPMI host.
std::uint32_t vds_release_buffer(std::uint32_t segment);
