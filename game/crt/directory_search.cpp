/*
 * Runs DOS file searches that leave their result in the caller's record. Both entries use one
 * helper, which lends the record to DOS as transfer area and puts the old area back whether or not
 * a file was found. DOS keeps the search's state in that area, so a next search needs the record
 * of the one before.
 */
#include "game/crt/directory_search.h"

#include "game/crt/services.h"
#include "runtime/machine/cpu_state.h"
#include "runtime/machine/descriptors.h"

namespace {

constexpr std::uint32_t kSetTransferArea = 0x1A00;
constexpr std::uint32_t kGetTransferArea = 0x2F00;
constexpr std::uint32_t kFindFirst = 0x4E00;
constexpr std::uint32_t kFindNext = 0x4F00;

void set_transfer_area(std::uint32_t address) {
  ServiceRegisters registers{.eax = kSetTransferArea, .edx = address};
  crt_dos_service(registers);
}

// Runs one search call with `record` as the transfer area, then gives the
// caller's area back; the DOS answer's error code, or 0.
std::uint32_t search_in(std::uint32_t record, ServiceRegisters registers) {
  const std::uint16_t kept_es = g_cpu.es;
  ServiceRegisters query{.eax = kGetTransferArea};
  crt_dos_service(query);
  // The answer comes in es:ebx, so this sum must be made before es is restored.
  const std::uint32_t callers_area = g_cpu.es_base + query.ebx;
  if (g_cpu.es != kept_es) rt_load_segment(SegmentRegister::es, kept_es);

  set_transfer_area(record);
  const bool found = crt_dos_service(registers);
  set_transfer_area(callers_area);
  return found ? 0 : registers.eax & 0xFFFF;
}

}  // namespace

std::uint32_t crt_dos_findfirst(std::uint32_t pattern, std::uint32_t attributes,
                                std::uint32_t record) {
  return search_in(record, {.eax = kFindFirst, .ecx = attributes & 0xFFFF, .edx = pattern});
}

std::uint32_t crt_dos_findnext(std::uint32_t record) {
  return search_in(record, {.eax = kFindNext});
}
