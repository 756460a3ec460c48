/*
 * Gets DMA buffers by one of two routes, chosen by the Windows mode query, and frees them. The VDS
 * route has the request filled in through a temporary DOS block, copies the descriptor to one kept
 * global record and maps its physical address behind a new selector. The DOS route allocates until
 * a block fits the boundary. Freeing hands the kept descriptor back through another DOS block, so
 * the release works on what the latest request left there.
 */
#include "game/sosdriver/dma_buffers.h"

#include "game/sosdriver/library_registers.h"
#include "game/sosdriver/machine_services.h"
#include "game/sosdriver/vds_services.h"

namespace {

constexpr std::uint32_t kVdsRequestParagraphs = 32;  // 512 bytes
constexpr std::uint32_t kVdsRegionSize = 4096;
constexpr std::uint32_t kVdsPageFrameMask = 0xFFFFF000;
constexpr std::uint32_t kDmaBoundaryLastOffset = 0xFFFF;

// Guest addresses of the two u16 locals that `dpmi_alloc_dos` fills for the
// request block: its selector and its real-mode segment.
struct DmaRequestBlock {
  std::uint32_t selector;
  std::uint32_t segment;
};

// A 512-byte DOS block for a VDS request; none when DOS memory is short.
bool alloc_vds_request_block(const DmaRequestBlock& block) {
  const std::uint32_t failed =
      game_call<GameFn::dpmi_alloc_dos>(kVdsRequestParagraphs, block.selector, block.segment);
  return failed == 0;
}

std::uint32_t alloc_vds_dma_buffer(std::uint32_t linear, std::uint32_t second) {
  // Layout of the 16 bytes: the 6-byte far pointer at 0, the second value at 8 and the physical
  // address at 12.
  const GuestFrame locals(16);
  const std::uint32_t far_pointer = locals.address();
  const std::uint32_t second_value = far_pointer + 8;
  const std::uint32_t physical = far_pointer + 12;
  // Only a refusal takes this exit. When the request block could not be had the answer is 0 with
  // cleared outputs, and the lines below then give the null far pointer as well.
  if (game_call<GameFn::vds_alloc_dma_buffer>(far_pointer, second_value, physical) != 0)
    return answer_sos_far_pointer(0, 0);
  wr32(linear, rd32(physical));
  wr32(second, rd32(second_value));
  return answer_sos_far_pointer(rd16(far_pointer + 4), rd32(far_pointer));
}

// DOS blocks until one holds `size` bytes below its next 64 KB boundary;
// the blocks refused stay allocated.
std::uint32_t alloc_dos_dma_buffer(std::uint32_t size, std::uint32_t linear) {
  const GuestFrame locals(4);
  const std::uint32_t selector = locals.address();
  // The division rounds down, and the four extra paragraphs cover the remainder: 4096 bytes ask
  // for 260 paragraphs.
  const std::uint32_t paragraphs = size / 16 + 4;
  std::uint32_t address = game_call<GameFn::dpmi_alloc_dos_linear>(paragraphs, linear, selector);
  // For 4096 bytes the last accepted offset within 64 KB is 0xEFFF, so a block at 0x1E000 is taken
  // and one at 0x1F800 is refused.
  while (address != 0 && (address & 0xFFFF) > kDmaBoundaryLastOffset - size)
    address = game_call<GameFn::dpmi_alloc_dos_linear>(paragraphs, linear, selector);
  return answer_sos_far_pointer(address != 0 ? rd16(selector) : 0, 0);
}

}  // namespace

std::uint32_t alloc_dma_buffer(std::uint32_t size, std::uint32_t linear, std::uint32_t second) {
  const LibraryRegisters kept(KeptByRoutine::callee_saved);
  if (low_byte(game_call<GameFn::query_windows_mode>()) == kSosWindowsEnhancedMode)
    return alloc_vds_dma_buffer(linear, second);
  return alloc_dos_dma_buffer(size, linear);
}

std::uint32_t vds_alloc_dma_buffer(std::uint32_t far_pointer, std::uint32_t second,
                                   std::uint32_t physical) {
  const LibraryRegisters kept(KeptByRoutine::callee_saved);
  // Cleared first, so that every early return leaves null outputs.
  wr32(far_pointer, 0);
  wr16(far_pointer + 4, 0);
  wr32(second, 0);
  wr32(physical, 0);
  const GuestFrame locals(4);
  const DmaRequestBlock block{locals.address(), locals.address() + 2};
  if (!alloc_vds_request_block(block)) return 0;
  const std::uint16_t block_selector = rd16(block.selector);

  wr32(follow_sos_far_pointer(block_selector, 0), kVdsRegionSize);
  // The answer is held while the descriptor is copied out and the DOS block freed, so a refusal
  // gives the block back too.
  const std::uint32_t refused = game_call<GameFn::vds_request_buffer>(rd16(block.segment));
  game_call<GameFn::far_copy>(kSosVdsDmaDescriptor.address(), std::uint32_t{g_cpu.ds},
                              std::uint32_t{0}, std::uint32_t{block_selector},
                              VdsDmaDescriptor::kBytes);
  game_call<GameFn::dpmi_free_dos_block>(std::uint32_t{block_selector});
  if (refused != 0) return kSosVdsRefused;

  const GuestField<std::uint32_t> address = kSosVdsDmaDescriptor.physical_address();
  // An address of 0x00123456 becomes 0x00123000, also in the kept descriptor.
  address.set(address.get() & kVdsPageFrameMask);
  const std::uint16_t selector =
      low_word(game_call<GameFn::dpmi_map_physical_selector>(address.get()));
  // The offset half stays 0, because the selector's base is the mapped address itself.
  wr16(far_pointer + 4, selector);
  wr32(physical, address.get());
  return 0;
}

std::uint32_t free_dma_buffer(std::uint32_t selector) {
  const LibraryRegisters kept(KeptByRoutine::callee_saved);
  game_call<GameFn::dpmi_free_selector>(selector);
  const GuestFrame locals(4);
  const DmaRequestBlock block{locals.address(), locals.address() + 2};
  if (!alloc_vds_request_block(block)) return g_cpu.eax & 0xFFFF0000;
  const std::uint16_t block_selector = rd16(block.selector);
  // The destination pair comes first: this is the reverse of the copy made when the buffer was
  // requested.
  game_call<GameFn::far_copy>(std::uint32_t{0}, std::uint32_t{block_selector},
                              kSosVdsDmaDescriptor.address(), std::uint32_t{g_cpu.ds},
                              VdsDmaDescriptor::kBytes);
  game_call<GameFn::vds_release_buffer>(std::uint32_t{rd16(block.segment)});
  return game_call<GameFn::dpmi_free_dos_block>(std::uint32_t{block_selector});
}
