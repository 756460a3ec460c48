// The DMA buffer under the enhanced mode of Windows and its release: the
// Windows query and the VDS requests faked, the video library's far copy,
// DOS memory and selectors from the runtime.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "game/binding/game_function.h"
#include "game/sosdriver/dma_buffers.h"
#include "runtime/machine/descriptors.h"
#include "runtime/machine/guest_heap.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/sosdriver/sosdriver_test.h"
#include "tests/game/support/game_call_recorder.h"

namespace {

constexpr std::uint32_t kFarOut = kSosOutFirst;
constexpr std::uint32_t kSecondOut = kSosOutSecond;
constexpr std::uint32_t kPhysicalOut = kSosOutThird;
// Deliberately not at the start of a page, so that the tests can see the address rounded down to
// 0x345000.
constexpr std::uint32_t kGrantedPhysical = 0x00345ABC;

class DmaBuffers : public SosDriverTest {
 protected:
  void SetUp() override {
    SosDriverTest::SetUp();
  }

  // VDS answers a request with `refused` as the carry, filling the
  // descriptor in the request block when it grants the buffer; the first u32
  // of the block as the request found it is kept.
  void answer_vds_request(std::uint32_t refused) {
    // The request passes the block as a real-mode segment, so its linear address is the argument
    // times 16.
    recorder_.fake(GameFn::vds_request_buffer, 1, [this, refused](const RecordedCall& call) {
      const VdsDmaDescriptor block(call.arguments[0] * 16);
      // Read during the call, because the test can no longer rely on the block's contents once the
      // wrapper has released it.
      region_size_at_request_ = block.region_size().get();
      if (refused == 0) block.physical_address().set(kGrantedPhysical);
      return refused;
    });
  }

  GameCallRecorder recorder_;
  std::uint32_t region_size_at_request_ = 0;
};

TEST_F(DmaBuffers, AllocUnderTheEnhancedModeTakesTheVdsBufferOrNothing) {
  struct Case {
    std::uint32_t status;
    AnsweredFarPointer answer;
    std::uint32_t linear, second;
  };
  for (const Case c : {Case{0, {0, 0x77}, 0x123000, 0x55},
                       Case{kSosVdsRefused, {0, 0}, kSosUnwritten, kSosUnwritten}}) {
    // The low byte 3 selects the VDS path; the runtime's own answer, 0x1600, leads to the DOS path
    // instead.
    recorder_.fake(GameFn::query_windows_mode, 0, [](const RecordedCall&) { return 0x1603u; });
    // The fake fills its outputs even when it refuses, so the caller has to go by the status. When
    // granted, the third output, 0x123000, ends up in kFarOut and the second, 0x55, in kSecondOut;
    // when refused, neither may be written.
    recorder_.fake(GameFn::vds_alloc_dma_buffer, 3, [c](const RecordedCall& call) {
      poke_far_pointer(call.arguments[0], 0, 0x77);
      wr32(call.arguments[1], 0x55);
      wr32(call.arguments[2], 0x123000);
      return c.status;
    });
    // Refilled for each case, since the granted case has written both outputs.
    wr32(kFarOut, kSosUnwritten);
    wr32(kSecondOut, kSosUnwritten);
    game_call<GameFn::alloc_dma_buffer>(4096u, kFarOut, kSecondOut);
    EXPECT_EQ(answered_far_pointer(), c.answer);
    EXPECT_EQ(rd32(kFarOut), c.linear);
    EXPECT_EQ(rd32(kSecondOut), c.second);
  }
}

TEST_F(DmaBuffers, VdsAllocRequestsThroughA512ByteBlockAndMapsThePageOfTheBuffer) {
  answer_vds_request(0);
  // DOS memory is handed out from this pointer upwards, so its value before the call is the
  // address the request block will get.
  const std::uint32_t block = g_dos_memory_pointer;
  const unsigned frees = g_memory_free_counts.dos;
  EXPECT_EQ(game_call<GameFn::vds_alloc_dma_buffer>(kFarOut, kSecondOut, kPhysicalOut), 0u);

  EXPECT_EQ(recorder_.calls_of(GameFn::vds_request_buffer),
            (std::vector<RecordedCall>{{GameFn::vds_request_buffer, {block / 16}}}));
  EXPECT_EQ(region_size_at_request_, 4096u);
  // The pointer stays behind the 512 bytes although the block is freed: a free shows only in the
  // count checked next.
  EXPECT_EQ(g_dos_memory_pointer, block + 512);
  EXPECT_EQ(g_memory_free_counts.dos, frees + 1);

  EXPECT_EQ(kSosVdsDmaDescriptor.region_size().get(), 4096u);
  // The granted 0x345ABC is cut to its page, 0x345000. The kept descriptor, the selector's base
  // and the physical output must all agree on that value.
  EXPECT_EQ(kSosVdsDmaDescriptor.physical_address().get(), 0x345000u);
  // The far pointer is a 32-bit offset followed by a 16-bit selector, which is why the selector is
  // read at +4.
  EXPECT_EQ(rd32(kFarOut), 0u);
  EXPECT_EQ(rt_selector_base(rd16(kFarOut + 4)), 0x345000u);
  EXPECT_EQ(rd32(kSecondOut), 0u);
  EXPECT_EQ(rd32(kPhysicalOut), 0x345000u);
}

TEST_F(DmaBuffers, VdsAllocRefusedAnswersFiveWithNullOutputs) {
  answer_vds_request(1);
  // Faked only to record calls: after a refusal nothing may be mapped.
  recorder_.fake(GameFn::dpmi_map_physical_selector, 1);
  const unsigned frees = g_memory_free_counts.dos;
  EXPECT_EQ(game_call<GameFn::vds_alloc_dma_buffer>(kFarOut, kSecondOut, kPhysicalOut), 5u);
  EXPECT_EQ(recorder_.calls_of(GameFn::dpmi_map_physical_selector).size(), 0u);
  // The descriptor is copied back from the request block even after a refusal, so the size that
  // was asked for shows up here.
  EXPECT_EQ(kSosVdsDmaDescriptor.region_size().get(), 4096u) << "the request came back";
  // The request block has to be released on the refusal path too.
  EXPECT_EQ(g_memory_free_counts.dos, frees + 1);
  // Six bytes cover the whole far pointer, offset and selector.
  EXPECT_EQ(peek_bytes(kFarOut, 6), std::vector<std::uint8_t>(6, 0));
  EXPECT_EQ(rd32(kSecondOut), 0u);
  EXPECT_EQ(rd32(kPhysicalOut), 0u);
}

TEST_F(DmaBuffers, VdsAllocWithoutDosMemoryAnswersZeroWithNullOutputs) {
  answer_vds_request(0);
  // With the pointer at the end there is no room for the request block, so VDS is not even asked.
  // The answer is 0, as for a granted buffer; only the null outputs tell the two apart.
  g_dos_memory_pointer = kDosMemoryEnd;
  EXPECT_EQ(game_call<GameFn::vds_alloc_dma_buffer>(kFarOut, kSecondOut, kPhysicalOut), 0u);
  EXPECT_EQ(recorder_.calls().size(), 0u);
  EXPECT_EQ(peek_bytes(kFarOut, 6), std::vector<std::uint8_t>(6, 0));
  EXPECT_EQ(rd32(kSecondOut), 0u);
  EXPECT_EQ(rd32(kPhysicalOut), 0u);
}

TEST_F(DmaBuffers, FreeReleasesTheKeptDescriptorThroughVdsAndFreesTheSelector) {
  // This is a view of guest memory, not a copy: the setters below change the descriptor that the
  // release will read.
  const VdsDmaDescriptor kept = kSosVdsDmaDescriptor;
  kept.region_size().set(4096);
  kept.buffer_id().set(9);
  kept.physical_address().set(0x345000);
  const std::vector<std::uint8_t> descriptor = peek_bytes(kept.address(), VdsDmaDescriptor::kBytes);
  std::vector<std::uint8_t> block_at_release;
  // Copies the block while the call runs, to compare what VDS would see with the kept descriptor.
  // The nonzero answer must not show in the low word that free_dma_buffer returns.
  recorder_.fake(GameFn::vds_release_buffer, 1, [&](const RecordedCall& call) {
    block_at_release = peek_bytes(call.arguments[0] * 16, VdsDmaDescriptor::kBytes);
    return 0x0300u;
  });
  const std::uint16_t buffer = allocate_descriptor(0x345000, 0xFFFFFFFF);
  const unsigned frees = g_memory_free_counts.dos;

  const std::uint32_t block = g_dos_memory_pointer;
  EXPECT_EQ(game_call<GameFn::free_dma_buffer>(std::uint32_t{buffer}) & 0xFFFF, 0u);
  // The buffer's selector went first: the request block's selector took its
  // entry.
  EXPECT_EQ(rt_selector_base(buffer), block);
  EXPECT_EQ(recorder_.calls_of(GameFn::vds_release_buffer),
            (std::vector<RecordedCall>{{GameFn::vds_release_buffer, {block / 16}}}));
  EXPECT_EQ(block_at_release, descriptor);
  EXPECT_EQ(g_memory_free_counts.dos, frees + 1);
}

TEST_F(DmaBuffers, FreeWithoutDosMemoryOnlyFreesTheSelector) {
  recorder_.fake(GameFn::vds_release_buffer, 1);
  const std::uint16_t buffer = allocate_descriptor(0x345000, 0xFFFFFFFF);
  // Without room for a request block the VDS release is skipped, yet the selector must still be
  // freed and the answer stays 0.
  g_dos_memory_pointer = kDosMemoryEnd;
  EXPECT_EQ(game_call<GameFn::free_dma_buffer>(std::uint32_t{buffer}) & 0xFFFF, 0u);
  EXPECT_FALSE(descriptor_of(buffer).present);
  EXPECT_EQ(recorder_.calls().size(), 0u);
}

}  // namespace
