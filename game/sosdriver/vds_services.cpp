/*
 * Issues Virtual DMA Services calls by two routes, loading their arguments into the emulated
 * registers first. Translation changes raise the VDS interrupt directly, and only after the mode
 * query has answered enhanced mode. Buffer request and release make no such query and go through
 * the DPMI real-mode simulation, which reads and answers in one fixed guest structure, so an
 * answer there must be read before the next simulated call.
 */
#include "game/sosdriver/vds_services.h"

#include "game/sosdriver/library_registers.h"
#include "game/sosdriver/machine_services.h"

namespace {

constexpr std::uint16_t kWindowsModeQuery = 0x1600;
constexpr std::uint16_t kWindows310EnhancedMode = 0x0A03;

constexpr std::uint16_t kVdsRequestBuffer = 0x8107;
constexpr std::uint16_t kVdsReleaseBuffer = 0x8108;
constexpr std::uint16_t kVdsDisableTranslation = 0x810B;
constexpr std::uint16_t kVdsEnableTranslation = 0x810C;
constexpr std::uint16_t kVdsInterrupt = 0x4B;
constexpr std::uint16_t kSosDpmiSimulateRealModeInterrupt = 0x0300;
constexpr std::uint16_t kSosCarryFlag = 1;

// The low word of a successful answer is forced to 0, whatever the service left there: an eax of
// 0x00128100 comes back as 0x00120000.
std::uint32_t change_dma_translation(std::uint16_t function, std::uint32_t channel) {
  const LibraryRegisters kept(KeptByRoutine::with_ecx_and_segments);
  const std::uint32_t mode = game_call<GameFn::query_windows_mode>();
  if (low_byte(mode) != kSosWindowsEnhancedMode) return mode;
  set_low_word(g_cpu.eax, function);
  set_low_word(g_cpu.ebx, low_word(channel));
  set_low_word(g_cpu.edx, 0);
  raise_sos_virtual_dma();
  return g_cpu.eax & 0xFFFF0000;
}

// The VDS function through DPMI 0300h: ES:DI of the real-mode call point at
// segment:0, no flags, no stack words.
void simulate_vds_call(std::uint16_t function, std::uint32_t segment) {
  kSosRealModeRegisters.eax().set(function);
  kSosRealModeRegisters.edx().set(0);
  kSosRealModeRegisters.edi().set(0);
  kSosRealModeRegisters.es().set(low_word(segment));
  set_low_word(g_cpu.ebx, kVdsInterrupt);
  set_low_word(g_cpu.ecx, 0);
  // The service takes the structure at ES:EDI, and its address is an offset in the data segment,
  // so es must equal ds here.
  rt_load_segment(SegmentRegister::es, g_cpu.ds);
  g_cpu.edi = kSosRealModeRegisters.address();
  raise_sos_dpmi(kSosDpmiSimulateRealModeInterrupt);
}

}  // namespace

std::uint32_t query_windows_mode() {
  const LibraryRegisters kept(KeptByRoutine::with_ecx_and_segments);
  set_low_word(g_cpu.eax, kWindowsModeQuery);
  raise_sos_multiplex();
  return g_cpu.eax;
}

std::uint32_t check_windows_31(std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t answer) {
  const LibraryRegisters kept(KeptByRoutine::with_ecx_and_segments);
  const std::uint32_t mode = game_call<GameFn::query_windows_mode>();
  // The comparison takes all of AX, so 0x0B03 clears the flag although its low byte is also 3.
  g_cpu.ZF = low_word(mode) == kWindows310EnhancedMode ? 1 : 0;
  return answer;
}

std::uint32_t vds_disable_dma_remap(std::uint32_t channel) {
  return change_dma_translation(kVdsDisableTranslation, channel);
}

std::uint32_t vds_enable_dma_remap(std::uint32_t channel) {
  return change_dma_translation(kVdsEnableTranslation, channel);
}

std::uint32_t vds_request_buffer(std::uint32_t segment) {
  const LibraryRegisters kept(KeptByRoutine::with_ecx_and_segments);
  simulate_vds_call(kVdsRequestBuffer, segment);
  // Only bit 0 survives, in the result and in the structure alike: flags of 0x0203 become 1,
  // 0x0202 become 0.
  const std::uint16_t refused = kSosRealModeRegisters.flags().get() & kSosCarryFlag;
  kSosRealModeRegisters.flags().set(refused);
  return refused;
}

std::uint32_t vds_release_buffer(std::uint32_t segment) {
  const LibraryRegisters kept(KeptByRoutine::with_ecx_and_segments);
  simulate_vds_call(kVdsReleaseBuffer, segment);
  return g_cpu.eax;
}
