#include "tests/game/resources/inflate_member.h"

#include <algorithm>
#include <array>

#include "game/binding/game_function.h"
#include "game/resources/archive_state.h"
#include "game/resources/inflate_state.h"
#include "runtime/machine/guest_memory.h"

MemberSource g_member_source;

namespace {

constexpr std::int32_t kDynamicLiteralRootWidth = 9;
constexpr std::int32_t kDynamicDistanceRootWidth = 6;
constexpr std::uint16_t kInvalidRow = 99;

template <std::size_t N, typename T>
void poke_table(std::uint32_t address, const std::array<T, N>& values) {
  for (std::size_t i = 0; i < N; ++i) guest_write<T>(address + sizeof(T) * i, values[i]);
}

}  // namespace

void poke_inflate_tables() {
  poke_table(kCodeLengthOrder, std::array<std::uint32_t, 19>{16, 17, 18, 0, 8, 7, 9, 6, 10, 5,
                                                             11, 4, 12, 3, 13, 2, 14, 1, 15});
  poke_table(kLengthBases,
             std::array<std::uint16_t, 31>{3,  4,  5,  6,  7,  8,  9,   10,  11,  13,  15,
                                           17, 19, 23, 27, 31, 35, 43,  51,  59,  67,  83,
                                           99, 115, 131, 163, 195, 227, 258, 0, 0});
  poke_table(kLengthExtraBits,
             std::array<std::uint16_t, 31>{0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2,
                                           3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0,
                                           kInvalidRow, kInvalidRow});
  poke_table(kDistanceBases,
             std::array<std::uint16_t, 30>{1,    2,    3,    4,    5,    7,     9,     13,
                                           17,   25,   33,   49,   65,   97,    129,   193,
                                           257,  385,  513,  769,  1025, 1537,  2049,  3073,
                                           4097, 6145, 8193, 12289, 16385, 24577});
  poke_table(kDistanceExtraBits,
             std::array<std::uint16_t, 30>{0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                           6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13});
  for (std::uint32_t n = 0; n < kMaskCount; ++n)
    wr16(kBitMasks + 2 * n, static_cast<std::uint16_t>((1u << n) - 1));
  wr32(kDynamicLiteralWidth, static_cast<std::uint32_t>(kDynamicLiteralRootWidth));
  wr32(kDynamicDistanceWidth, static_cast<std::uint32_t>(kDynamicDistanceRootWidth));
}

std::int32_t fill_input_from_member_source() {
  ++g_member_source.refills;
  const std::uint32_t buffer = rd32(kInputBuffer);
  const std::size_t chunk = std::min<std::size_t>(
      rd32(kInputRefillSize), g_member_source.stream.size() - g_member_source.served);
  if (chunk == 0) {
    wr32(kInputUnread, 0);
    return -1;
  }
  guest_copy_in(buffer, g_member_source.stream.data() + g_member_source.served, chunk);
  g_member_source.served += chunk;
  wr32(kInputReadPointer, buffer + 1);
  wr32(kInputUnread, static_cast<std::uint32_t>(chunk - 1));
  return rd8(buffer);
}

InflateMember::InflateMember()
    : window_(game_call<GameFn::malloc>(kInflateWindowSize)),
      input_(game_call<GameFn::malloc>(kInputBufferSize)) {
  wr32(kInflateWindow, window_);
  wr32(kInputBuffer, input_);
}

void InflateMember::prepare(const Bytes& stream, std::uint32_t output_size,
                            std::uint32_t compressed_size) {
  if (output_size > output_capacity_) {
    if (output_ != 0) game_call<GameFn::free>(output_);
    output_capacity_ = output_size;
    output_ = game_call<GameFn::malloc>(output_capacity_);
  }
  g_member_source.stream = stream;
  g_member_source.served = 0;
  wr32(kInputReadPointer, input_);
  wr32(kInputUnread, 0);
  wr32(kInputRefillSize, std::min(compressed_size, kInputBufferSize));
  wr32(kCompressedLeft, compressed_size);
  wr32(kOutputBlock, output_);
  wr32(kOutputCount, 0);
  g_output_block_size = output_size;
}

Bytes InflateMember::output() const {
  Bytes bytes(rd32(kOutputCount));
  if (!bytes.empty()) guest_copy_out(bytes.data(), output_, bytes.size());
  return bytes;
}
