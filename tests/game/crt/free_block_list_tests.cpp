#include "game/crt/free_block_list.h"

#include <gtest/gtest.h>

namespace {

void expect_block(FreeBlockList::Block block, std::uint32_t header, std::uint32_t size) {
  EXPECT_EQ(block.header, header);
  EXPECT_EQ(block.size, size);
}

}  // namespace

// Blocks on both sides of 2 GB keep their address order: compared as signed
// numbers, the upper ones would come first.
TEST(FreeBlockList, BlocksOnBothSidesOfTwoGigabytesKeepTheirAddressOrder) {
  FreeBlockList list;
  expect_block(list.release(0x80000100, 0x40), 0x80000100, 0x40);
  expect_block(list.release(0x7FFFFF00, 0x20), 0x7FFFFF00, 0x20);
  expect_block(list.release(0x7FFFFFC0, 0x40), 0x7FFFFFC0, 0x40);
  // Meets the block below it at 2 GB and the one above it.
  expect_block(list.release(0x80000000, 0x100), 0x7FFFFFC0, 0x180);

  const FreeBlockList::Taken whole = list.take_first_fit(0x20, 0x10);
  expect_block(whole.block, 0x7FFFFF00, 0x20);
  EXPECT_EQ(whole.rest.size, 0u);
  const FreeBlockList::Taken part = list.take_first_fit(0x100, 0x10);
  expect_block(part.block, 0x7FFFFFC0, 0x100);
  expect_block(part.rest, 0x800000C0, 0x80);
  EXPECT_EQ(list.take_first_fit(0x100, 0x10).block.size, 0u);
}
